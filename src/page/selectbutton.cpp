#include "page/selectbutton.h"

#include <QAction>
#include <QMenu>
#include <QPolygon>
#include <QRegion>
#include <QResizeEvent>

SelectButton::SelectButton(QWidget *parent)
    : QPushButton(parent), arrowButton(new QPushButton(this)), menu(new QMenu(this))
{
    arrowButton->setStyleSheet("QPushButton { border: none; background-color: #f3a41b;}");
    arrowButton->setFocusPolicy(Qt::NoFocus);
    connect(arrowButton, &QPushButton::clicked, this, &SelectButton::menuShow);
}

void SelectButton::addAction(const QIcon &icon, const QString &text, const QVariant &value)
{
    auto *action = new QAction(icon, text, this);
    action->setData(value);
    connect(action, &QAction::triggered, this, &SelectButton::actionTrigged);
    menu->addAction(action);
    currentValue = value;
    setIcon(icon);
}

void SelectButton::menuShow()
{
    QPoint topLeft = parentWidget() ? parentWidget()->mapToGlobal(pos()) : mapToGlobal(QPoint());
    menu->exec(topLeft + QPoint(0, height()));
}

void SelectButton::actionTrigged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    setIcon(action->icon());
    currentValue = action->data();
    emit selectChange(currentValue);
}

void SelectButton::resizeEvent(QResizeEvent *event)
{
    const int s = qMin(width(), height()) / 3;
    arrowButton->setGeometry(width() - s - 1, height() - s - 1, s, s);
    // Only the corner triangle is visible and clickable.
    arrowButton->setMask(QRegion(QPolygon({QPoint(s, 0), QPoint(0, s), QPoint(s, s)})));
    QPushButton::resizeEvent(event);
}
