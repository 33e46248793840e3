#pragma once
// "录像" and "延时拍摄" on the toolbar: records the live picture into the
// pictures' folder while the live view goes on, shows the time and the size,
// and tells when a recording stopped by itself and what it kept.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class MeasureSettings;
class MyCamera;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QWidget;
class UserAnswers;
class VideoRecorder;

class RecordFlow : public QObject
{
    Q_OBJECT
public:
    // Recordings go to the quick-save folder of `settings`, read at each start.
    RecordFlow(MyCamera *camera, UserAnswers *answers, MeasureSettings *settings, QObject *parent = nullptr);

    // The controls, for the window's toolbar row (which then owns them).
    QWidget *controls() const { return row; }
    VideoRecorder *videoRecorder() const { return recorder; }

signals:
    // A success for the status row.
    void notice(const QString &text);

protected:
    // The texts it built follow the interface language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle(bool timeLapse);
    void ended(const QString &path, const QString &problem);
    void refresh();
    void retranslate();

    MyCamera *camera;
    UserAnswers *answers;
    MeasureSettings *settings;
    VideoRecorder *recorder;
    QWidget *row;
    QPushButton *recordButton;
    QComboBox *format;
    QPushButton *timeLapseButton;
    QToolButton *optionsButton;  // format, interval and what a time-lapse makes
    QLabel *formatLabel;
    QLabel *intervalLabel;
    QLabel *outputLabel;
    QSpinBox *interval;
    QComboBox *output;
    QLabel *status;
    QTimer ticker;  // the status while recording
    bool cameraOpen = false;
};
