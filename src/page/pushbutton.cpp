/*
 * Shows its text in a child label laid over the button, which is placed anew at each resize.
 */
#include "page/pushbutton.h"

#include <QLabel>
#include <QResizeEvent>

PushButton::PushButton(QWidget *parent) : QPushButton(parent), caption(new QLabel(this))
{
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    caption->setStyleSheet("color: #435165");
    // Clicks on the caption belong to the button.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PushButton::setText(const QString &text)
{
    caption->setText(text);
}

QString PushButton::text() const
{
    return caption->text();
}

void PushButton::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    // Subtracting the rounded third keeps the caption flush with the bottom: for a height of 100
    // it starts at 67 and is 33 high.
    caption->setGeometry(0, h - h / 3, w, h / 3);
    QPushButton::resizeEvent(event);
}
