#pragma once
// The measurements of one image page: turns clicks into shapes of the selected
// tool, keeps the finished ones, and paints them into saved pictures.
#include "common/types.h"
#include "measure/crossgrid.h"
#include "measure/crossstore.h"
#include "measure/measurecontext.h"
#include "measure/measureevents.h"
#include "measure/recordrestore.h"
#include "measure/shapecommands.h"

#include <QByteArray>
#include <QGraphicsScene>
#include <QList>
#include <QMap>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QVariant>

class Base;
class GraphicsPoint;
class GraphicsText;
class GraphicsConnect;
class GraphicsCross;
class MeasureSettings;
class QGraphicsRectItem;
class QPaintDevice;
class QUndoStack;
class ScaleBar;

class MainScene : public QGraphicsScene, public MeasureContext
{
    Q_OBJECT
public:
    explicit MainScene(QObject *parent = nullptr);
    ~MainScene() override;

    // The settings the page measures with: a window's, shared by its pages, or
    // the scene's own while it has none. The scene follows their changes.
    MeasureSettings *settings() const;
    void setSettings(MeasureSettings *settings);
    // Size of the picture as taken (the camera frame's on a live page): the
    // settings' scale is turned into this page's scale for it.
    void setPictureSize(const QSize &size);

    // The text of the newest shape; undoable unless it is part of drawing it.
    void setLastText(const QString &s);
    int indexOf(Base *b) const;
    // Not undoable: the undo history is dropped with the shapes.
    void clearItems();

    // The page's undo history: drawing, deleting, dragging shapes, handles and
    // labels, text and pen changes, calibrations made on the page. A restore adds
    // nothing to it and starts it afresh.
    QUndoStack *undoStack() const { return undo; }
    // Undoable deletions; removeAllShapes() also drops the records not yet restored.
    void removeShapes(const QList<Base *> &shapes);
    void removeAllShapes();
    // The item dialog changed a shape's pen or lock.
    void recordPenChange(Base *shape, const QPen &oldPen, bool oldMovable);
    // Used by the undo commands: a detached shape is hidden and out of the list,
    // its owner is then the command that holds it.
    int detachShape(Base *b);
    void attachShape(Base *b, int index);
    void placeHandles(Base *b, const QList<QPointF> &positions);
    void placeLabel(Base *b, const QPointF &pos, const QPointF &offset);
    void applyText(Base *b, const QString &text);
    // Drops the shape being drawn (Esc); the tool stays chosen.
    void cancelDrawing();
    void setFocusAreaMode(bool click, bool big, bool show);
    void setDisplayWidth(double dw, double frameWidth);
    void rescaleItems();
    // Paints the shapes, their labels and the scale bar into a picture of the
    // page's picture size (the camera frame's on a live page).
    void renderItems(QPaintDevice *target);
    // The scale bar of this page's picture; invalid while it is switched off or
    // no calibration holds for the picture.
    ScaleBar scaleBar() const;
    // Pixels of a painted picture `pictureWidth` wide per pixel of the bar's lettering.
    static double scaleBarDot(int pictureWidth);
    void updateFocusArea();

    // The picture the shapes are kept in. Until a rectangle is set the scene's
    // own rectangle only grows around its items and is no edge to stop at.
    void setSceneRect(const QRectF &rect);
    void setSceneRect(qreal x, qreal y, qreal w, qreal h) { setSceneRect(QRectF(x, y, w, h)); }
    bool hasPicture() const override { return pictureSet; }
    QRectF pictureBounds() const override { return sceneRect(); }
    bool holds(const QGraphicsItem *item) const override;
    // Where the page's items report; the scene repeats their updates as its own.
    MeasureEvents *events() const override { return itemEvents; }

    // Crosshair grid, kept in the page's cross pen and display ratio.
    CrossGrid *crossGrid() { return &grid; }
    const CrossGrid *crossGrid() const { return &grid; }
    bool ownsItem(const QGraphicsItem *item) const;

    // A new model of `type` in the page's unit and drawing properties, or null
    // for types without a shape.
    Base *createShape(int type);
    // The text size labels get for the drawing default `size`: never less than
    // what reads at fit zoom on this page's picture.
    QVariant readableTextSize(const QVariant &size) const;

    // Measurement document: a JSON array of records in list order.
    QByteArray toJson() const;
    // Rebuilds the records of `data` (see RecordRestore), until restoreFinished().
    // Deleting single shapes meanwhile leaves the rest coming; clearing stops it.
    // Records beyond the bounds are refused with one restoreRefused().
    void fromJson(const QByteArray &data);
    // The restore under way: whether one is, whether it is applying records
    // (changes then are not the user's), dropping or finishing what is left (a
    // save must hold every record).
    RecordRestore *recordRestore() const { return restore; }
    // True only while results are shown anew for another unit or scale: the
    // measurements themselves did not change.
    bool isRefreshingResults() const { return refreshingResults; }

    int currentDrawType() const;
    int clicksLeft() const { return shownClicks; }
    Base *currentShape() const { return current; }
    const QList<Base *> &itemList() const { return shapeItems; }
    // The listed shapes whose item, handle or label is selected, in list order.
    QList<Base *> selectedShapes() const;
    const QMap<DrawProperty, QVariant> &drawProperties() const;
    // Micrometres per pixel of this page's picture: the settings' scale at its
    // size; 1.0 where none holds, and results are then in pixels.
    double calibration() const override;
    // The unit results are shown in: the settings' unit, or pixels where no
    // calibration holds for this picture.
    int currentUnit() const override;
    // A calibration is chosen, but it was made at another aspect ratio.
    bool calibrationRefused() const;
    double currentDisplayRatio() const { return displayRatio; }
    double currentFrameRatio() const override { return frameRatio; }
    QGraphicsRectItem *focusArea() const { return focusRect; }
    QPointF focusPoint() const { return QPointF(areaX, areaY); }

    bool selectionMoveLimits(MoveLimits *limits) override;

signals:
    void itemInsert(Base *b);
    void itemUpdate(Base *b);
    void caliOver(double length);
    void ltextEdit();
    void blinkArea(int column, int row);
    void changeProperty(void *item);
    void crossStatusChanged(void *item);
    void clearDrawType();
    // A shape left or rejoined the list at `index` through undo or redo, or an
    // undoable deletion.
    void shapeRemoved(int index);
    void shapeInserted(int index, Base *b);
    // clearItems() emptied the list.
    void shapesCleared();
    // The user changed the measurements through the undo history.
    void shapesEdited();
    // The circle-based shape being drawn (or just finished) has its defining
    // points on one line and so shows nothing; false once it has a circle again.
    void collinearPoints(bool collinear);
    // Clicks the selected tool still needs to finish a shape (-1: no tool or
    // no shape, -2: clicks pick a focus area instead); a polygon counts up to
    // its most points.
    void drawProgress(int type, int clicksLeft);
    // A slice of a restore is done: the shapes so far are in itemList().
    void restoreProgress();
    void restoreFinished();
    // Whether a calibration holds for this picture, or the unit shown, changed.
    void calibrationStateChanged();
    // Part of a document was not loaded; `reason` is the text for the user.
    void restoreRefused(const QString &reason);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    friend class RecordRestore;
    // A restored shape joins the list (told before it is listed, as drawn ones are).
    void appendRestored(Base *b);
    void labelEdited(GraphicsText *label, const QString &before, const QString &after);
    void follow(MeasureSettings *settings);
    // New crosshair lines take the cross pen of the current drawing properties.
    void followCrossPen();
    void applyTool();
    // True when the results were refreshed for a new scale or unit.
    bool applyScale();
    // Every shape shows its results in the current unit, scale and frame ratio.
    void refreshResults();
    void applyDrawProperty(DrawProperty key, const QVariant &value);
    void finishCurrent();
    void discardCurrent();
    void updateCollinearHint(Base *b);
    void announceProgress();

    MeasureEvents *itemEvents;
    MeasureSettings *ownSettings = nullptr;
    QPointer<MeasureSettings> shared;
    QSize pictureSize{0, 0};
    Base *current = nullptr;
    // Finished shapes in creation order (not `items`, which would hide QGraphicsScene::items).
    QList<Base *> shapeItems;
    // The scale the results were last refreshed for: a calibration change that
    // leaves this page's scale as it was refreshes nothing.
    double refreshedScale = 1.0;
    int refreshedUnit = UnitPixel;
    CrossGrid grid;
    QGraphicsRectItem *focusRect = nullptr;
    double displayRatio = 1.0;
    double frameRatio = 1.0;
    bool clickFocus = false;
    bool bigArea = false;
    bool showArea = false;
    double areaX = -1;
    double areaY = -1;
    bool pictureSet = false;
    bool collinearShown = false;
    bool refreshingResults = false;
    int shownType = 0;
    int shownClicks = -1;
    // The press that placed a two-point shape's first point; a drag from it draws the shape.
    bool pressPlacedFirst = false;
    // One mouse move of a selection drag: its common limits, computed once.
    bool selectionDrag = false;
    bool dragLimitsValid = false;
    MoveLimits dragLimits;
    RecordRestore *restore;
    QUndoStack *undo;
    // Handle and label positions of every shape when a press in select mode began.
    QList<MoveShapesCommand::Move> pressPositions;
};
