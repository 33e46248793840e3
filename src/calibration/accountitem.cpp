/*
 * Builds one row of the calibration list from a record and turns mouse input on it into signals
 * that carry the row itself. The record's fields are copied at construction and record() puts them
 * together again, so the selector can write its rows back to the file. The row deletes nothing
 * itself: whoever receives the signals acts on them.
 */
#include "calibration/accountitem.h"

#include "calibration/calibrationstore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

AccountItem::AccountItem(const CalibrationRecord &record, QWidget *parent)
    : QWidget(parent),
      name(record.name),
      length(record.length),
      unit(record.unit),
      real(record.real),
      calibrationWidth(record.width),
      calibrationHeight(record.height),
      displayText(displayTextFor(record))
{
    label = new QLabel(displayText, this);
    button = new QPushButton(this);
    const QPixmap icon = QPixmap(QStringLiteral(":/pic/del.png"));
    if (!icon.isNull())
        button->setIcon(icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(20, 20);
    button->setStyleSheet(QStringLiteral("border: none;"));
    button->setCursor(Qt::PointingHandCursor);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(button);
    setFixedWidth(120);

    // The signal and the slot share the name removeAccount, so qOverload<>() picks the slot
    // without arguments, which then emits the signal with this row.
    connect(button, &QPushButton::clicked, this, qOverload<>(&AccountItem::removeAccount));
}

CalibrationRecord AccountItem::record() const
{
    CalibrationRecord r;
    r.name = name;
    r.length = length;
    r.unit = unit;
    r.real = real;
    r.width = calibrationWidth;
    r.height = calibrationHeight;
    return r;
}

QString AccountItem::displayTextFor(const CalibrationRecord &record)
{
    // Six significant digits: 1234.567 shows as "1234.57", while record() still returns the full
    // value.
    return record.name + QStringLiteral(", ") + QString::number(record.length, 'g', 6) + record.unit;
}

void AccountItem::removeAccount()
{
    emit removeAccount(this);
}

void AccountItem::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the row, so a right click on its own chooses nothing on release.
    if (event->button() == Qt::LeftButton)
        pressed = true;
    event->accept();
}

void AccountItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressed) {
        pressed = false;
        emit showAccount(this);
    }
    event->accept();
}
