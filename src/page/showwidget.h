#pragma once
// One tab of the main window: a picture (live camera or still image) with its
// measurement scene on top and the list of measurements beside it.
#include "common/types.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

class Base;
struct PictureFile;
class GraphicsView;
class MainScene;
class MeasureSettings;
class MyCamera;
class QMenu;
class ResultsWindow;
class UserAnswers;
class VideoWidget;

namespace Ui {
class ShowWidget;
}

class ShowWidget : public QWidget
{
    Q_OBJECT
public:
    ShowWidget(QMenu *menu, bool live, QWidget *parent = nullptr);
    ~ShowWidget() override;

    bool isLive() const { return live; }

    // Size of the camera frames the live page lays itself out for: the camera's
    // requested frame size once one is attached, before that a stand-in
    // (1920x1080 unless set).
    QSize frameSize() const;
    void setFrameSize(const QSize &size);

    // Makes this the camera's page: it shows the camera's live frames, its
    // requested frames come to cappix(), and the camera scales live frames to the
    // size the picture is shown at.
    void setCamera(MyCamera *c);
    MyCamera *liveCamera() const;
    void setLiveFrame(QPixmap *frame);
    // Live page: the camera closed; the last frame stays, shown as not live, until
    // the next frame. A save still waiting for a frame is dropped.
    void setLiveStopped();
    // Live page: the camera (re)opened or closed; frames count as arriving again
    // from the next one shown.
    void expectFrames() { framesArrive = false; }
    // A frame of the open camera has been shown since expectFrames().
    bool liveFramesArrive() const { return framesArrive; }
    void setPixmap(const QPixmap &p);
    const QPixmap &picture() const { return pixmap; }
    // Width of the live picture as shown (the label), in display pixels.
    int displayWidth() const;

    // Still page: the picture of `path` and the measurements stored at its end,
    // from one read of the file (readPictureFile). False with the reason when the
    // file was refused; the page is then unchanged.
    bool loadImage(const QString &path, QString *error = nullptr);
    // Restored measurements do not mark the page modified.
    void loadPicture(const QString &path, const PictureFile &file);
    // Still page: writes to `path`, else to the page's own file, else to the next
    // free capture name in the working directory. A page with a picture of its
    // own (opened, or saved editable before) and `editable` writes the picture's
    // own bytes with the measurement records after them; the measurements stay
    // editable. Otherwise the measurements are painted in, and only once the file
    // is written do they become part of the picture (list and scene emptied).
    // False with a reason when nothing was written.
    bool save(const QString &path, QString *error = nullptr, bool editable = false);
    // The picture as opened or last saved editable, whose pixels a save keeps.
    bool hasOriginal() const { return !originalBytes.isEmpty(); }
    // Still page: the picture with the measurements painted in, written to `path`;
    // the page itself is unchanged.
    bool exportAnnotated(const QString &path, QString *error = nullptr);
    // The page's file keeps its measurements editable (it was opened with records
    // or saved that way), so saving it again keeps them so.
    bool keepsMeasurements() const { return editableFile; }
    // Live page: the next frame delivered to cappix() is saved to `path`, with the
    // measurements painted in or, `editable`, as records at the end of the file.
    void quickSave(const QString &path, bool editable = false);
    QString pendingSave() const { return pending.savePath; }
    // Live page: the next full-size frame delivered to cappix() also goes out
    // through captured(), once however often this is asked before it comes.
    void capture();
    // A save or a capture waits for the next frame delivered to cappix().
    bool isCapturePending() const { return pending.newPage || !pending.savePath.isEmpty(); }
    // The visible part of the picture, as shown, without scroll bars, as a JPEG.
    bool grabView(const QString &path, QString *error = nullptr);
    // The measurement list as CSV.
    bool exportCsv(const QString &path, QString *error = nullptr);
    // Opens (or raises) the page's results table; `answers` asks for its CSV file.
    void showResults(UserAnswers *answers);
    // Null until showResults().
    ResultsWindow *resultsWindow() const;

    double zoomLevel() const { return imageZoom; }
    void setZoomLevel(double z);
    double liveZoom() const { return liveScale; }
    void zoomStep(bool in);
    // 0 fit the window, 1 the width, 2 the height, 3 100 %; on still pages too
    // (never above 100 %).
    void setFitMode(int mode);
    // The fit mode the picture is shown in (pages open fitted to the window),
    // -1 after a zoom of its own.
    int fitChoice() const { return fitMode; }
    // Largest live zoom (at most 1) at which the whole frame fits the display area.
    double fitScale() const;

    bool isModified() const { return modifiedState; }
    // Measurement changes count as modifications (set once a page is built or loaded).
    bool isArmed() const { return armed; }
    void setModified(bool m);
    bool hasFilePath() const;
    bool hasRows() const;
    QString currentFilePath() const { return filePath; }

    void delItem();
    void delAllItem();
    // Steps through the page's undo history.
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    // The measurements selected in the picture (shape, handle or label) or in
    // the list; the Delete key.
    void deleteSelected();

    // The measurement settings the page reads: its window's, given when the page
    // joins it, or the page's own until then.
    void setMeasureSettings(MeasureSettings *settings);
    void setLastText(const QString &text);

    MainScene *measureScene() const { return scene; }
    GraphicsView *graphicsView() const { return view; }
    VideoWidget *display() const { return videoWidget; }

    void retranslate();

signals:
    void wheelAdd(bool down);
    void caliOver(double length);
    void modified(ShowWidget *self);
    void ltextEdit();
    void blinkArea(int column, int row);
    void changeProperty(void *item);
    void crossStatusChanged(void *line);
    void clearDrawType();
    // quickSave() or capture() wants the camera's next full-size frame delivered to cappix().
    void captureRequested();
    // The frame capture() asked for, to become a page of its own.
    void captured(const QImage &frame);
    // The first frame shown since expectFrames() while the camera is open.
    void framesArriving();
    // A frame delivered to cappix() could not be written to `path`.
    void saveFailed(const QString &path, const QString &reason);
    // A frame delivered to cappix() was written to `path`.
    void frameSaved(const QString &path);
    // The circle tool's points lie on one line (see MainScene::collinearPoints).
    void collinearPoints(bool collinear);
    // The page's undo history has (or no longer has) a step to undo, or to redo.
    void undoAvailable(bool available);
    // See MainScene::drawProgress.
    void drawProgress(int type, int clicksLeft);

public slots:
    void blinkChange(bool clickFocus, bool big, bool show);
    void itemInsert(Base *b);
    void itemUpdate(Base *b);
    void menuRequest(const QPoint &pos);
    void relayout();
    // Lists the shapes restored from a file that have no row yet.
    void listRestoredRows();
    // A requested frame: saved with the live measurements painted in, and/or
    // handed on as captured().
    void cappix(const QImage &frame);

protected:
    // Texts built in code follow the interface language.
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

protected slots:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_pushButton_clicked();
    // The camera's newest frame, scaled to the display.
    void showLatestFrame();

private:
    void relayoutLive();
    void relayoutStill();
    // The still picture's zoom in fit mode `mode`; the current zoom while there
    // is no picture or no room.
    double stillFitZoom(int mode) const;
    int scrollBarExtent() const;
    void markModified();
    void markUserChange();
    // The measurements of a loaded file: handed to the scene from the event loop,
    // or at once (and entirely) when a save needs them.
    void startRestore();
    void completeRestore();
    QByteArray measurementDocument() const;

    GraphicsView *view;
    MainScene *scene;
    VideoWidget *videoWidget;
    QPointer<ResultsWindow> results;
    QPointer<MyCamera> camera;  // owned by the main window
    QMenu *itemMenu;
    QPixmap pixmap;
    bool live;
    double imageZoom = 1.0;
    double liveScale = -1.0;
    double lastFit = -1.0;
    bool followFit = false;
    int fitMode;
    QString filePath;
    // The encoded bytes of the page's own picture, without measurements.
    QByteArray originalBytes;
    // What the next frame delivered to cappix() is for.
    struct PendingCapture {
        QString savePath;
        bool editable = false;
        bool newPage = false;
    } pending;
    bool framesArrive = false;
    bool editableFile = false;
    bool modifiedState = false;
    bool armed = false;
    bool restoring = false;  // measurements of a file wait to be handed to the scene
    QByteArray pendingDocument;
    QSize standInFrame{1920, 1080};
    Ui::ShowWidget *ui;

    // The picture's size: the camera frame's on the live page, the picture's own
    // (as captured or opened) on a still page.
    QSize pictureSize() const;
    void followSettings();
};
