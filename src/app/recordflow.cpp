/*
 * Drives one recorder from two buttons, one for plain recording and one for time-lapse, and shows
 * its progress in a label. A click goes to toggle(), which starts or stops; the recorder's
 * finished signal comes back queued to ended(), which halts the status timer and reports the
 * outcome. In between, the recorder may still be active without recording. Button states and texts
 * are derived afresh in refresh() from the recorder and the camera flag, so a change to either has
 * to be followed by a call to it.
 */
#include "app/recordflow.h"

#include "camera/mycamera.h"
#include "camera/videorecorder.h"
#include "measure/measuresettings.h"
#include "page/useranswers.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <QWidgetAction>

namespace {
// Translated at each use, so a box opens in the language chosen by then.
const char *const kInformation = "提醒";

// Part seconds are dropped: 3725999 ms is 3725 s and reads 01:02:05. Two digits are a minimum, so
// 100 hours read 100:00:00.
QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A megabyte is 1048576 bytes here: 1572864 bytes read 1.5 MB.
QString sizeText(qint64 bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MB");
}
}  // namespace

RecordFlow::RecordFlow(MyCamera *theCamera, UserAnswers *theAnswers, MeasureSettings *theSettings, QObject *parent)
    : QObject(parent),
      camera(theCamera),
      answers(theAnswers),
      settings(theSettings),
      recorder(new VideoRecorder(theCamera, this)),
      row(new QWidget)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    recordButton = new QPushButton(row);
    recordButton->setObjectName(QStringLiteral("recordButton"));
    timeLapseButton = new QPushButton(row);
    timeLapseButton->setObjectName(QStringLiteral("timeLapseButton"));
    // The choices sit in a popup: on the toolbar they would push the unit
    // selector off a window 1600 pixels wide.
    optionsButton = new QToolButton(row);
    optionsButton->setObjectName(QStringLiteral("recordOptions"));
    optionsButton->setArrowType(Qt::DownArrow);
    optionsButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(optionsButton);
    // Made without a parent because setDefaultWidget() below hands it to the action, which then
    // owns it.
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    format = new QComboBox(panel);
    format->setObjectName(QStringLiteral("recordFormat"));
    format->addItems({QStringLiteral("AVI"), QStringLiteral("MP4")});
    interval = new QSpinBox(panel);
    interval->setObjectName(QStringLiteral("timeLapseInterval"));
    // From one second to one day. toggle() multiplies by 1000, and the largest result, 86400000,
    // still fits an int.
    interval->setRange(1, 24 * 3600);
    interval->setValue(10);
    output = new QComboBox(panel);
    output->setObjectName(QStringLiteral("timeLapseOutput"));
    // Two empty places, filled by retranslate(). toggle() goes by the index, so their order
    // carries the meaning: 0 makes pictures, 1 a video.
    output->addItems({QString(), QString()});
    // Room for the longest item in either language.
    for (QComboBox *box : {format, output})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    formatLabel = new QLabel(panel);
    intervalLabel = new QLabel(panel);
    outputLabel = new QLabel(panel);
    form->addRow(formatLabel, format);
    form->addRow(intervalLabel, interval);
    form->addRow(outputLabel, output);
    auto *choices = new QWidgetAction(menu);
    choices->setDefaultWidget(panel);
    menu->addAction(choices);
    optionsButton->setMenu(menu);
    status = new QLabel(row);
    status->setObjectName(QStringLiteral("recordStatus"));
    for (QWidget *w : {static_cast<QWidget *>(recordButton), static_cast<QWidget *>(timeLapseButton),
                       static_cast<QWidget *>(optionsButton), static_cast<QWidget *>(status)})
        layout->addWidget(w);
    // Ends in refresh(), which touches the buttons, the choices and the status label, so all of
    // them must exist by now.
    retranslate();
    row->installEventFilter(this);

    connect(recordButton, &QPushButton::clicked, this, [this] { toggle(false); });
    connect(timeLapseButton, &QPushButton::clicked, this, [this] { toggle(true); });
    // Queued: a box runs its own loop, which must not run inside the recorder's call.
    connect(recorder, &VideoRecorder::finished, this, &RecordFlow::ended, Qt::QueuedConnection);
    connect(recorder, &VideoRecorder::notice, this, &RecordFlow::notice);
    // The flag starts false and changes only here, so an opening announced before this connection
    // would leave both start buttons disabled.
    connect(camera, &MyCamera::cameraStatusChange, this, [this](bool open) {
        cameraOpen = open;
        refresh();
    });
    // Twice a second keeps the shown seconds from lagging noticeably behind the recording.
    ticker.setInterval(500);
    connect(&ticker, &QTimer::timeout, this, &RecordFlow::refresh);
    refresh();
}

void RecordFlow::retranslate()
{
    optionsButton->setToolTip(tr("录像设置"));
    formatLabel->setText(tr("录像格式"));
    intervalLabel->setText(tr("延时拍摄间隔"));
    outputLabel->setText(tr("延时拍摄保存为"));
    format->setToolTip(tr("录像格式"));
    interval->setSuffix(tr(" 秒"));
    interval->setToolTip(tr("延时拍摄间隔"));
    output->setItemText(0, tr("图片"));
    output->setItemText(1, tr("视频"));
    output->setToolTip(tr("延时拍摄保存为"));
    refresh();
}

// While a recording runs, a call stops it whatever the argument says; the argument matters only
// for a start. refresh() keeps the other kind's button disabled meanwhile.
void RecordFlow::toggle(bool timeLapse)
{
    if (recorder->isRecording()) {
        // The ticker runs on after this, so the status stays current until ended() stops it.
        recorder->stop();
        refresh();
        return;
    }
    VideoRecorder::Options options;
    if (timeLapse) {
        // Only the options of the chosen kind are set; the others keep their defaults.
        options.mode =
            output->currentIndex() == 1 ? VideoRecorder::Mode::TimeLapseVideo : VideoRecorder::Mode::TimeLapsePictures;
        options.intervalMs = interval->value() * 1000;
    } else {
        options.container =
            format->currentIndex() == 1 ? VideoFileWriter::Container::Mp4 : VideoFileWriter::Container::Avi;
    }
    QString error;
    // The lambda below copies the error text, since this local is gone when the box opens.
    if (!recorder->start(settings->drawProperty(QuickSavePath).toString(), options, answers->currentTime(), &error)) {
        // After the click's slot: the box runs its own loop.
        QTimer::singleShot(0, this, [this, error] { answers->information(tr(kInformation), error); });
        return;
    }
    ticker.start();
    refresh();
}

// Without a problem, a path gives a notice and an empty path gives nothing. With a problem a box
// opens, and names the kept file if there is one.
void RecordFlow::ended(const QString &path, const QString &problem)
{
    ticker.stop();
    // Done before any box opens, so the row behind it already shows the recorder's present state.
    refresh();
    const QString where = QDir::toNativeSeparators(path);
    if (problem.isEmpty()) {
        if (!path.isEmpty())
            emit notice(tr("已保存：%1").arg(where));
        return;
    }
    // A recording that never got a frame written has only its reason to tell.
    if (path.isEmpty())
        answers->information(tr(kInformation), problem);
    else
        answers->information(tr(kInformation), tr("录像已停止：%1").arg(problem) + QLatin1Char('\n')
                                                   + tr("已录制的部分保存在：%1").arg(where));
}

// Tells three states apart: idle, recording, and active but no longer recording, when the recorder
// is finishing and both buttons are disabled.
void RecordFlow::refresh()
{
    const bool recording = recorder->isRecording();
    const bool timeLapse = recorder->mode() != VideoRecorder::Mode::Video;
    // A recording that is being finished takes no new start until it is.
    const bool idle = !recorder->isActive();
    recordButton->setText(recording && !timeLapse ? tr("停止") : tr("录像"));
    timeLapseButton->setText(recording && timeLapse ? tr("停止") : tr("延时拍摄"));
    // Starting needs an idle recorder and an open camera. Stopping needs only a running recording
    // of the button's own kind, so it stays possible after the camera closes.
    recordButton->setEnabled((idle && cameraOpen) || (recording && !timeLapse));
    timeLapseButton->setEnabled((idle && cameraOpen) || (recording && timeLapse));
    // toggle() reads these choices only at a start, so a change during a recording would have no
    // effect on it.
    for (QWidget *w :
         {static_cast<QWidget *>(format), static_cast<QWidget *>(interval), static_cast<QWidget *>(output)})
        w->setEnabled(idle);
    if (idle) {
        status->clear();
    } else if (!recording) {
        status->setText(tr("正在结束录像…"));
    } else if (timeLapse) {
        status->setText(tr("延时拍摄 %1  %2 张  %3")
                            .arg(clockText(recorder->elapsedMs()))
                            .arg(recorder->framesWritten())
                            .arg(sizeText(recorder->bytesWritten())));
    } else {
        QString text = tr("录像 %1  %2").arg(clockText(recorder->elapsedMs()), sizeText(recorder->bytesWritten()));
        // Lost frames are mentioned only once there are some.
        if (const quint64 dropped = recorder->framesDropped())
            text += tr("  丢帧 %1").arg(dropped);
        status->setText(text);
    }
}

bool RecordFlow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}
