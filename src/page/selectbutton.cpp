#include "page/selectbutton.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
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
    // Not exec(): a loop of its own would run inside the click.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void SelectButton::mousePressEvent(QMouseEvent *event)
{
    // A right click anywhere on the button opens the list too.
    if (event->button() == Qt::RightButton) {
        menuShow();
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void SelectButton::actionTrigged()
{
    // Null when the slot is called directly instead of by an action.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    setIcon(action->icon());
    currentValue = action->data();
    emit selectChange(currentValue);
}

void SelectButton::resizeEvent(QResizeEvent *event)
{
    // Half the button: a corner a finger or a quick pointer hits.
    const int s = qMin(width(), height()) / 2;
    arrowButton->setGeometry(width() - s - 1, height() - s - 1, s, s);
    // Only the corner triangle is visible and clickable.
    arrowButton->setMask(QRegion(QPolygon({QPoint(s, 0), QPoint(0, s), QPoint(s, s)})));
    QPushButton::resizeEvent(event);
}
