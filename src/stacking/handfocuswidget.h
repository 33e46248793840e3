#pragma once
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

// The hand-focus series' part of the fusion panel: the user turns the focus
// through the specimen while the program stacks the live picture. Usable on
// every camera, also one without a focus control. One button starts and
// stops; "无新细节时自动停止" ends a series by itself once no frame has brought
// new detail for the chosen time.
class HandFocusWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultAutoStopSeconds = 5;

    explicit HandFocusWidget(QWidget *parent = nullptr);

    // Seconds without new detail after which a series stops by itself; 0 when off.
    int autoStopSeconds() const;
    // The button reads "停止" while a series runs, and stays usable then
    // whatever page is current.
    void setRunning(bool running);
    bool isRunning() const { return running; }
    // Whether a series can be started (a camera streams on the live page).
    void setStartAllowed(bool allowed);
    void retranslate();

signals:
    void startRequested();
    void stopRequested();

protected:
    // Texts built in code follow the interface language.
    void changeEvent(QEvent *event) override;

private:
    void updateEnabled();

    QGroupBox *box;
    QCheckBox *autoStop;
    QSpinBox *autoStopTime;
    QPushButton *button;
    bool running = false;
    bool startAllowed = false;
};
