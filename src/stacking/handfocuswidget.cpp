/*
 * Shows the hand series' controls and turns button presses into requests; it runs no series
 * itself. Two flags, running and startAllowed, decide the button's text and whether it can be
 * pressed. A press changes neither: it emits startRequested() or stopRequested(), and the button
 * turns over only when the owner calls setRunning(). The texts are set in retranslate(), which
 * therefore runs again on a change of running as well as of the language.
 */
#include "stacking/handfocuswidget.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

HandFocusWidget::HandFocusWidget(QWidget *parent)
    : QWidget(parent),
      box(new QGroupBox(this)),
      autoStop(new QCheckBox(box)),
      autoStopTime(new QSpinBox(box)),
      button(new QPushButton(box))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto *layout = new QVBoxLayout(box);
    autoStop->setObjectName(QStringLiteral("handAutoStop"));
    autoStopTime->setObjectName(QStringLiteral("handAutoStopTime"));
    autoStopTime->setRange(1, 600);
    autoStopTime->setValue(defaultAutoStopSeconds);
    autoStopTime->setMaximumWidth(80);
    // Matches the check box, which starts unchecked: toggled() fires only on a change, so the
    // first state has to be set here.
    autoStopTime->setEnabled(false);
    layout->addWidget(autoStop);
    auto *row = new QHBoxLayout;
    button->setObjectName(QStringLiteral("handStartButton"));
    button->setMinimumSize(80, 20);
    row->addWidget(autoStopTime);
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    // As tall as its rows: the motor series below takes the rest of the panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    box->setObjectName(QStringLiteral("handFocusBox"));

    connect(autoStop, &QCheckBox::toggled, autoStopTime, &QWidget::setEnabled);
    // The flag is read at the press, so one connection serves both meanings of the button.
    connect(button, &QPushButton::clicked, this, [this] {
        if (running)
            emit stopRequested();
        else
            emit startRequested();
    });
    retranslate();
    updateEnabled();
}

int HandFocusWidget::autoStopSeconds() const
{
    // 0 lies outside the field's range of 1 to 600, so it cannot be confused with a chosen time.
    return autoStop->isChecked() ? autoStopTime->value() : 0;
}

void HandFocusWidget::setRunning(bool on)
{
    running = on;
    retranslate();
    updateEnabled();
}

void HandFocusWidget::setStartAllowed(bool allowed)
{
    startAllowed = allowed;
    updateEnabled();
}

void HandFocusWidget::updateEnabled()
{
    // Stop stays within reach while the result page is the current one.
    button->setEnabled(running || startAllowed);
}

void HandFocusWidget::retranslate()
{
    box->setTitle(tr("手动调焦合成"));
    box->setToolTip(tr("开始后，用调焦旋钮把焦点慢慢转过样品（任意方向，可来回）；按停止或 Esc 结束"));
    autoStop->setText(tr("无新细节时自动停止"));
    autoStopTime->setSuffix(tr(" 秒"));
    button->setText(running ? tr("停止") : tr("开始"));
}

void HandFocusWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
