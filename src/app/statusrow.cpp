/*
 * Shows one notice at a time in a label that a single-shot timer empties and hides.
 */
#include "app/statusrow.h"

#include <QLabel>

StatusRow::StatusRow(QLabel *noticeLabel, QObject *parent) : QObject(parent), label(noticeLabel)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &StatusRow::clear);
    label->hide();
}

void StatusRow::notify(const QString &text, int ms)
{
    label->setText(text);
    label->setToolTip(text);  // a long path may not fit the row
    label->show();
    // Restarts a running countdown: with 6000 ms, notices at 0 s and 4 s clear at 10 s.
    timer.start(ms);
}

QString StatusRow::notice() const
{
    return label->isHidden() ? QString() : label->text();
}

void StatusRow::clear()
{
    label->clear();
    label->setToolTip(QString());
    label->hide();
}
