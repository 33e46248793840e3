#pragma once
// Controls shared by the side panels.
#include <QSpinBox>

class QWidget;

// A spin box that takes any typed number and clamps it to its range when the
// editing ends, instead of refusing the keystroke that leaves the range.
class ClampSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit ClampSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    bool typedNumber(const QString &input, qlonglong *number) const;
};

// Sliders whose groove and handle turn grey while disabled, so a slider that
// cannot be moved does not look like one that can.
void styleSliders(QWidget *panel);

// The wheel over a side panel scrolls it: its sliders, spin boxes and combo
// boxes take the wheel only while they have the focus (a click gives it), so
// scrolling past them changes no setting.
void wheelNeedsFocus(QWidget *panel);
