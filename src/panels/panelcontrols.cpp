/*
 * Adapts standard Qt controls for use in scrolling side panels. The spin box splits its work
 * between validate(), which lets an out-of-range number stand while it is typed, and fixup(),
 * which clamps it afterwards; both read the text through typedNumber(). The two free functions
 * work on a finished panel, one by filtering its controls' events and one by extending its style
 * sheet.
 */
#include "panels/panelcontrols.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

ClampSpinBox::ClampSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

// Parses in the widget's locale and in 64 bits, so a number too large for int still counts as one.
// With the suffix " %", "250 %" gives 250. `number` is written only on success.
bool ClampSpinBox::typedNumber(const QString &input, qlonglong *number) const
{
    QString text = input;
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    text = text.trimmed();
    bool ok = false;
    const qlonglong n = locale().toLongLong(text, &ok);
    if (!ok)
        return false;
    *number = n;
    return true;
}

QValidator::State ClampSpinBox::validate(QString &input, int &pos) const
{
    // With a range of 0 to 100, typing 250 is Invalid to QSpinBox, which would drop the last
    // digit. Here it becomes Intermediate, and fixup() later makes it 100.
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Out of range but a number: let it stand until the editing ends.
    qlonglong n = 0;
    return typedNumber(input, &n) ? QValidator::Intermediate : QValidator::Invalid;
}

void ClampSpinBox::fixup(QString &input) const
{
    qlonglong n = 0;
    // Empty text or a lone minus sign is no number; the base class deals with it.
    if (!typedNumber(input, &n)) {
        QSpinBox::fixup(input);
        return;
    }
    // Clamped before the cast: 5000000000 becomes the maximum instead of a wrapped int.
    const qlonglong clamped = qBound<qlonglong>(minimum(), n, maximum());
    input = prefix() + textFromValue(int(clamped)) + suffix();
}

namespace {
// One filter object serves all the controls of a panel. It casts what it watches to QWidget, so it
// may only be installed on widgets.
class WheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto *widget = static_cast<QWidget *>(watched);
            if (!widget->hasFocus()) {
                // Not taken: the event goes on to the parents (the scroll area).
                event->ignore();
                // True keeps the control's own wheel handling from running and changing its value.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

void wheelNeedsFocus(QWidget *panel)
{
    auto *guard = new WheelGuard(panel);
    // Takes the children that exist now, so the panel has to be built before this is called.
    const QList<QWidget *> children = panel->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!qobject_cast<QAbstractSlider *>(w) && !qobject_cast<QAbstractSpinBox *>(w)
            && !qobject_cast<QComboBox *>(w))
            continue;
        // The wheel gives no focus; a click or the tab key does.
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(guard);
    }
}

void styleSliders(QWidget *panel)
{
    // Appended, so that rules the panel already has stay in force.
    panel->setStyleSheet(
        panel->styleSheet()
        + QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: #c5ccd6; }"
                         "QSlider::sub-page:horizontal { border-radius: 2px; background: #f3a41b; }"
                         "QSlider::handle:horizontal { width: 14px; margin: -5px 0; border-radius: 7px;"
                         " background: #f3a41b; border: 1px solid #d68a0c; }"
                         "QSlider::groove:horizontal:disabled { background: #e2e2e2; }"
                         "QSlider::sub-page:horizontal:disabled { background: #c8c8c8; }"
                         "QSlider::handle:horizontal:disabled { background: #b4b4b4; border: 1px solid #a0a0a0; }"));
}
