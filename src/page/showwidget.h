#pragma once
// One tab of the main window: a picture (live camera or still image) with its
// measurement scene on top and the list of measurements beside it.
#include "common/types.h"

#include <QPixmap>
#include <QSize>
#include <QWidget>

class Base;
class GraphicsView;
class MainScene;
class QMenu;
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

    // Size of the camera frames the live page lays itself out for. Until a camera
    // is attached this is a stand-in, 1920x1080 unless set.
    QSize frameSize() const;
    void setFrameSize(const QSize &size);

    void setLiveFrame(QPixmap *frame);
    void setPixmap(const QPixmap &p);
    const QPixmap &picture() const { return pixmap; }

    double zoomLevel() const { return imageZoom; }
    void setZoomLevel(double z);
    double liveZoom() const { return liveScale; }
    void zoomStep(bool in);
    void setFitMode(int mode);
    // Largest live zoom (at most 1) at which the whole frame fits the display area.
    double fitScale() const;

    bool isModified() const { return modifiedState; }
    void setModified(bool m);
    bool hasFilePath() const;
    bool hasRows() const;
    QString currentFilePath() const { return filePath; }

    void delItem();
    void delAllItem();
    void undo();

    void setDrawType(int type);
    void setDrawProperties(const QMap<DrawProperty, QVariant> &properties);
    void setDrawProperty(DrawProperty key, const QVariant &value);
    void setCalibration(double scale);
    void setUnit(int unit);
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

public slots:
    void blinkChange(bool clickFocus, bool big, bool show);
    void itemInsert(Base *b);
    void itemUpdate(Base *b);
    void menuRequest(const QPoint &pos);
    void relayout();

protected:
    void wheelEvent(QWheelEvent *event) override;

protected slots:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_pushButton_clicked();

private:
    void relayoutLive();
    void relayoutStill();
    void markModified();

    GraphicsView *view;
    MainScene *scene;
    VideoWidget *videoWidget;
    QMenu *itemMenu;
    QPixmap pixmap;
    bool live;
    double imageZoom = 1.0;
    double liveScale = -1.0;
    double lastFit = -1.0;
    bool followFit = false;
    QString filePath;
    QString pendingSavePath;
    bool modifiedState = false;
    bool armed = false;
    QSize standInFrame{1920, 1080};
    Ui::ShowWidget *ui;
};
