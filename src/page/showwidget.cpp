#include "page/showwidget.h"

#include "camera/mycamera.h"
#include "imaging/imageconvert.h"
#include "measure/base.h"
#include "measure/graphicsconnect.h"
#include "measure/graphicspoint.h"
#include "measure/graphicstext.h"
#include "measure/graphicsview.h"
#include "measure/mainscene.h"
#include "measure/measuresettings.h"
#include "page/measurelist.h"
#include "imaging/pictureio.h"
#include "page/measuretable.h"
#include "page/resultswindow.h"
#include "page/showlabel.h"
#include "page/videowidget.h"
#include "ui_showwidget.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QResizeEvent>
#include <QSet>
#include <QScrollBar>
#include <QStyle>
#include <QShortcut>
#include <QTimer>
#include <QUndoStack>
#include <QWheelEvent>
#include <cmath>

namespace {
// Also serves itemUpdate(), which compares this text with the row's present one to tell a real
// change from a repeated signal.
QString rowText(Base *b)
{
    return b->typeName() + "\n" + b->plainText();
}

// Measurements are painted in colour, whatever the picture's own format.
QImage paintable(const QImage &picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return picture;
    default: return convertedImage(picture, QImage::Format_RGB32);
    }
}
}  // namespace

ShowWidget::ShowWidget(QMenu *menu, bool theLive, QWidget *parent)
    : QWidget(parent), itemMenu(menu), live(theLive), fitMode(0), ui(new Ui::ShowWidget)
{
    ui->setupUi(this);
    videoWidget = new VideoWidget(this);
    // On the live page the view sits on the picture label and lets it show through.
    view = new GraphicsView(theLive ? static_cast<QWidget *>(videoWidget->showLabel()) : videoWidget);
    view->setStyleSheet("border: none; background: transparent;");
    scene = new MainScene();

    connect(scene, &MainScene::itemInsert, this, &ShowWidget::itemInsert);
    connect(scene, &MainScene::itemUpdate, this, &ShowWidget::itemUpdate);
    connect(scene, &MainScene::caliOver, this, &ShowWidget::caliOver);
    connect(scene, &MainScene::ltextEdit, this, &ShowWidget::ltextEdit);
    connect(scene, &MainScene::blinkArea, this, &ShowWidget::blinkArea);
    connect(scene, &MainScene::changeProperty, this, &ShowWidget::changeProperty);
    connect(scene, &MainScene::crossStatusChanged, this, &ShowWidget::crossStatusChanged);
    connect(scene, &MainScene::clearDrawType, this, &ShowWidget::clearDrawType);
    connect(scene, &MainScene::collinearPoints, this, &ShowWidget::collinearPoints);
    connect(scene, &MainScene::shapeRemoved, this, [this](int i) {
        if (i >= 0 && i < ui->listWidget->count())
            delete ui->listWidget->takeItem(i);
    });
    // During a restore rows beyond the listed ones come with the next slice.
    connect(scene, &MainScene::shapeInserted, this, [this](int i, Base *b) {
        if (i >= 0 && i <= ui->listWidget->count())
            ui->listWidget->insertRow(i, rowText(b));
    });
    connect(scene, &MainScene::shapesEdited, this, &ShowWidget::markUserChange);
    connect(scene, &MainScene::drawProgress, this, &ShowWidget::drawProgress);
    connect(scene->undoStack(), &QUndoStack::canUndoChanged, this, &ShowWidget::undoAvailable);
    connect(scene->undoStack(), &QUndoStack::canRedoChanged, this, &ShowWidget::undoAvailable);
    // Rows of restored shapes are listed a slice at a time: a list growing row by
    // row lays all its rows out again each time.
    connect(scene, &MainScene::restoreProgress, this, &ShowWidget::listRestoredRows);
    connect(scene, &MainScene::restoreFinished, this, &ShowWidget::listRestoredRows);
    ui->listWidget->setLayoutMode(QListView::Batched);
    // One box for a refused part of a document; open() runs no loop of its own
    // inside the restore.
    connect(scene, &MainScene::restoreRefused, this, [this](const QString &reason) {
        auto *box = new QMessageBox(QMessageBox::Information, tr("提醒"), reason, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    view->setScene(scene);
    followSettings();

    auto *deleteKey = new QShortcut(QKeySequence::Delete, this);
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, &ShowWidget::deleteSelected);

    ui->listWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->listWidget, &QListWidget::customContextMenuRequested, this, &ShowWidget::menuRequest);
}

ShowWidget::~ShowWidget()
{
    // The table follows the scene: it goes before the scene's shapes do.
    delete results;
    // The view goes with its parent widget; the scene has none.
    view->setScene(nullptr);
    delete scene;
    delete ui;
}

QSize ShowWidget::frameSize() const
{
    // Without a camera the size given to setFrameSize() stands in.
    if (camera)
        return QSize(camera->frameWidth(), camera->frameHeight());
    return standInFrame;
}

void ShowWidget::setFrameSize(const QSize &size)
{
    standInFrame = size;
    relayout();
}

void ShowWidget::setCamera(MyCamera *c)
{
    armed = true;
    if (camera) {
        disconnect(camera, nullptr, this, nullptr);
        disconnect(this, nullptr, camera, nullptr);
    }
    if (c) {
        connect(c, &MyCamera::putpix, this, &ShowWidget::showLatestFrame);
        connect(c, &MyCamera::cappix, this, &ShowWidget::cappix);
        connect(this, &ShowWidget::captureRequested, c, &MyCamera::requestCapture);
    }
    camera = c;
    live = true;
    relayout();
}

MyCamera *ShowWidget::liveCamera() const
{
    return camera;
}

void ShowWidget::setLiveFrame(QPixmap *frame)
{
    if (frame)
        videoWidget->showLabel()->setPixmap(*frame);
}

void ShowWidget::showLatestFrame()
{
    const QImage frame = camera ? camera->latestFrame() : QImage();
    if (frame.isNull())
        return;
    if (!framesArrive && camera->isCameraOpen()) {
        framesArrive = true;
        emit framesArriving();
    }
    QPixmap shown = QPixmap::fromImage(frame);
    setLiveFrame(&shown);
}

void ShowWidget::setLiveStopped()
{
    // A capture for a new page still takes the first frame after the camera reopens.
    pending.savePath.clear();
    framesArrive = false;
    videoWidget->showLabel()->setStale(true);
}

void ShowWidget::setPixmap(const QPixmap &p)
{
    pixmap = p;
    // There are no records to restore here, so changes count as modifications at once.
    armed = true;
    live = false;
    relayout();
}

int ShowWidget::displayWidth() const
{
    return videoWidget->showLabel()->width();
}

bool ShowWidget::loadImage(const QString &path, QString *error)
{
    PictureFile file;
    // A picture that cannot be read leaves the page as it was.
    if (!readPictureFile(path, &file, error))
        return false;
    loadPicture(path, file);
    return true;
}

void ShowWidget::loadPicture(const QString &path, const PictureFile &file)
{
    filePath = path;
    pixmap = QPixmap::fromImage(file.picture);
    originalBytes = file.encoded;
    live = false;
    const QByteArray document = file.measurements;
    editableFile = !document.isEmpty();
    if (!document.isEmpty()) {
        // Rebuilt once the page is laid out, in slices (the scene says when it is
        // done); the arming timer below may fire before then.
        restoring = true;
        pendingDocument = document;
        QTimer::singleShot(0, this, &ShowWidget::startRestore);
    }
    relayout();
    QTimer::singleShot(50, this, [this] { armed = true; });
}

void ShowWidget::startRestore()
{
    // Reached from the timer and from completeRestore(); whichever comes first clears the flag,
    // and the other returns here. Flag and document are reset before fromJson(), so a call made
    // during it cannot start the same restore again.
    if (!restoring)
        return;
    restoring = false;
    const QByteArray document = pendingDocument;
    pendingDocument.clear();
    scene->fromJson(document);
}

void ShowWidget::completeRestore()
{
    startRestore();
    scene->recordRestore()->finish();
}

bool ShowWidget::save(const QString &path, QString *error, bool editable)
{
    // Whatever is saved holds every record of the file, also those not yet shown.
    completeRestore();
    QString target = path.isEmpty() ? filePath : path;
    if (target.isEmpty()) {
        const QString dir = QDir::currentPath();
        const QString name = nextCaptureName(dir);
        if (name.isEmpty()) {
            if (error)
                *error = QStringLiteral("No capture number is left in %1").arg(dir);
            return false;
        }
        target = dir + QLatin1Char('/') + name;
    }
    if (editable || hasOriginal()) {
        // The picture's own bytes go out again unchanged; a picture without them
        // (captured, fused) is encoded once and then kept as it was written.
        QByteArray encoded = originalBytes;
        if (encoded.isEmpty()) {
            QByteArray format = QFileInfo(target).suffix().toLower().toLatin1();
            if (!encodePicture(pixmap.toImage(), format, 100, &encoded, error))
                return false;
        }
        if (!writeEncodedPicture(target, encoded, measurementDocument(), error))
            return false;
        originalBytes = encoded;
        filePath = target;
        editableFile = true;
        return true;
    }
    // Painted into a copy: a failed write leaves picture and measurements as they were.
    QImage picture = paintable(pixmap.toImage());
    scene->renderItems(&picture);
    if (!writePicture(picture, target, 100, error))
        return false;
    filePath = target;
    editableFile = false;
    pixmap = QPixmap::fromImage(picture);
    scene->clearItems();
    ui->listWidget->clear();
    relayout();
    return true;
}

bool ShowWidget::exportAnnotated(const QString &path, QString *error)
{
    completeRestore();
    QImage picture = paintable(pixmap.toImage());
    scene->renderItems(&picture);
    return writePicture(picture, path, 100, error);
}

QByteArray ShowWidget::measurementDocument() const
{
    // No records, no trailer: the file is then an ordinary picture.
    return scene->itemList().isEmpty() ? QByteArray() : scene->toJson();
}

void ShowWidget::quickSave(const QString &path, bool editable)
{
    pending.savePath = path;
    pending.editable = editable;
    emit captureRequested();
}

void ShowWidget::capture()
{
    pending.newPage = true;
    emit captureRequested();
}

void ShowWidget::cappix(const QImage &frame)
{
    if (pending.newPage && !frame.isNull()) {
        pending.newPage = false;
        emit captured(frame);
    }
    if (pending.savePath.isEmpty())
        return;
    // One frame per save: a later request (a capture) must not write it again.
    const QString path = pending.savePath;
    pending.savePath.clear();
    QString error;
    bool written;
    if (pending.editable) {
        // Records in frame pixels, as the scene keeps them for a still page.
        written = writePicture(frame, path, 100, &error, QByteArray(), measurementDocument());
    } else {
        QImage picture = paintable(frame);
        scene->renderItems(&picture);
        written = writePicture(picture, path, 100, &error);
    }
    if (written)
        emit frameSaved(path);
    else
        emit saveFailed(path, error);
    relayout();
}

bool ShowWidget::grabView(const QString &path, QString *error)
{
    // The viewport is the picture area: scroll bars and frame stay out.
    const QImage shot = view->viewport()->grab().toImage();
    // The format is given, so the file is a JPEG whatever the suffix of `path`.
    return writePicture(shot, path, 95, error, "jpg");
}

bool ShowWidget::exportCsv(const QString &path, QString *error)
{
    completeRestore();
    QList<CsvRow> rows;
    for (Base *b : scene->itemList())
        rows.append(CsvRow{b->typeName(), b->plainText(), measuredValues(b)});
    return writeCsv(path, rows, error, csvCalibrationOf(*scene));
}

void ShowWidget::showResults(UserAnswers *answers)
{
    if (!results) {
        results = new ResultsWindow(scene, view, this);
        connect(results, &ResultsWindow::aboutToExport, this, &ShowWidget::completeRestore);
    }
    results->setAnswers(answers);
    results->show();
    results->raise();
    results->activateWindow();
}

ResultsWindow *ShowWidget::resultsWindow() const
{
    return results;
}

void ShowWidget::setZoomLevel(double z)
{
    if (live)
        return;
    imageZoom = z;
    // relayout() fits the picture again only for modes 0 to 2. A zoom chosen here, stored as 3 or
    // -1, therefore survives a resize of the window.
    fitMode = z == 1.0 ? 3 : -1;
    relayout();
}

void ShowWidget::zoomStep(bool in)
{
    // The limits are applied in relayoutLive(): a step in from 0.98 gives 1.01, which is cut to 1,
    // and a step out ends at the fit scale.
    liveScale += in ? 0.03 : -0.03;
    fitMode = -1;
    relayout();
}

void ShowWidget::setFitMode(int mode)
{
    if (mode >= 0 && mode <= 3)
        fitMode = mode;
    if (!live) {
        imageZoom = stillFitZoom(mode);
        relayout();
        return;
    }
    const QSize frame = frameSize();
    switch (mode) {
    case 0:
        lastFit = fitScale();
        followFit = true;
        liveScale = lastFit;
        break;
    case 1:
    case 2: {
        lastFit = fitScale();
        const double fitted =
            mode == 1 ? double(ui->widget->width()) / frame.width() : double(ui->widget->height()) / frame.height();
        liveScale = fitted;
        if (liveScale > 1)
            liveScale = 1;
        else if (liveScale == lastFit)
            followFit = true;
        break;
    }
    case 3:
        followFit = false;
        liveScale = 1;
        break;
    default: break;
    }
    relayout();
}

double ShowWidget::fitScale() const
{
    const QSize frame = frameSize();
    if (frame.width() <= 0 || frame.height() <= 0)
        return 1.0;
    const double aw = ui->widget->width();
    const double ah = ui->widget->height();
    double w = frame.width();
    double h = frame.height();
    // Each side only ever shrinks, so the result never exceeds 1. A 1600×1200 frame in an 800×500
    // area first becomes 800×600, then about 667×500, a scale of about 0.417.
    if (aw < w) {
        h = h * aw / w;
        w = aw;
    }
    if (ah < h)
        w = w * ah / h;
    return w / frame.width();
}

void ShowWidget::setModified(bool m)
{
    // modified() is emitted only on the step from unmodified to modified; clearing the state sends
    // nothing.
    if (modifiedState == m)
        return;
    modifiedState = m;
    if (m)
        emit modified(this);
}

bool ShowWidget::hasFilePath() const
{
    // True for a live page even when `filePath` is empty.
    return live || !filePath.isEmpty();
}

bool ShowWidget::hasRows() const
{
    return ui->listWidget->count() > 0;
}

void ShowWidget::markModified()
{
    if (armed && !restoring && !scene->recordRestore()->isApplying() && !modifiedState)
        setModified(true);
}

void ShowWidget::markUserChange()
{
    // A change the user made counts however early it came.
    if (!modifiedState)
        setModified(true);
}

void ShowWidget::listRestoredRows()
{
    const QList<Base *> &shapes = scene->itemList();
    // Starts at the first shape without a row, so repeated calls list nothing twice. This relies
    // on rows and shapes having the same order.
    for (int i = ui->listWidget->count(); i < shapes.size(); ++i)
        ui->listWidget->addRow(rowText(shapes.at(i)));
}

void ShowWidget::itemInsert(Base *b)
{
    if (scene->recordRestore()->isActive()) {
        if (!scene->recordRestore()->isApplying())
            markUserChange();  // the user's shape, drawn between two slices
        return;                // listed by listRestoredRows()
    }
    ui->listWidget->addRow(rowText(b));
    markModified();
}

void ShowWidget::itemUpdate(Base *b)
{
    const int i = scene->indexOf(b);
    if (i < 0 || i >= ui->listWidget->count())
        return;
    const QString text = rowText(b);
    QListWidgetItem *row = ui->listWidget->item(i);
    if (row->text() == text)
        return;
    ui->listWidget->setRowText(row, text);
    if (!scene->isRefreshingResults())
        markModified();
}

void ShowWidget::delItem()
{
    // -1 when no row is current. The row itself is not deleted here; the connection to
    // shapeRemoved() does that.
    const int row = ui->listWidget->currentRow();
    if (row < 0)
        return;
    // What the user acts on is what is listed; a restore under way goes on with
    // the records still to come.
    if (row < scene->itemList().size())
        scene->removeShapes({scene->itemList().at(row)});
    markUserChange();
}

void ShowWidget::delAllItem()
{
    // All means all: the records not yet restored go too.
    scene->recordRestore()->cancel();
    restoring = false;
    pendingDocument.clear();
    scene->removeAllShapes();
    ui->listWidget->clear();
    markUserChange();
}

void ShowWidget::undo()
{
    scene->undoStack()->undo();
}

void ShowWidget::redo()
{
    scene->undoStack()->redo();
}

bool ShowWidget::canUndo() const
{
    return scene->undoStack()->canUndo();
}

bool ShowWidget::canRedo() const
{
    return scene->undoStack()->canRedo();
}

void ShowWidget::deleteSelected()
{
    QSet<Base *> chosen;
    for (Base *b : scene->selectedShapes())
        chosen.insert(b);
    for (QListWidgetItem *row : ui->listWidget->selectedItems()) {
        const int i = ui->listWidget->row(row);
        if (i >= 0 && i < scene->itemList().size())
            chosen.insert(scene->itemList().at(i));
    }
    QList<Base *> listed;
    for (Base *b : scene->itemList()) {
        if (chosen.contains(b))
            listed.append(b);
    }
    if (listed.isEmpty())
        return;
    scene->removeShapes(listed);
    markUserChange();
}

void ShowWidget::menuRequest(const QPoint &pos)
{
    if (itemMenu && !ui->listWidget->selectedItems().isEmpty())
        itemMenu->exec(ui->listWidget->mapToGlobal(pos));
}

void ShowWidget::setMeasureSettings(MeasureSettings *settings)
{
    disconnect(scene->settings(), nullptr, this, nullptr);
    scene->setSettings(settings);
    followSettings();
}

void ShowWidget::followSettings()
{
    MeasureSettings *s = scene->settings();
    auto antialias = [this, s] { view->setRenderHint(QPainter::Antialiasing, s->drawProperty(Antialiasing).toBool()); };
    connect(s, &MeasureSettings::drawPropertiesReplaced, this, antialias);
    connect(s, &MeasureSettings::drawPropertyChanged, this, [antialias](DrawProperty key) {
        if (key == Antialiasing)
            antialias();
    });
    antialias();
}

QSize ShowWidget::pictureSize() const
{
    return live ? frameSize() : pixmap.size();
}

void ShowWidget::setLastText(const QString &text)
{
    scene->setLastText(text);
}

void ShowWidget::blinkChange(bool clickFocus, bool big, bool show)
{
    scene->setFocusAreaMode(clickFocus, big, show);
}

void ShowWidget::retranslate()
{
    ui->retranslateUi(this);
    // Comes after retranslateUi(), which sets the form's texts again.
    ui->pushButton->setText(QString());
}

// Connected by its name through setupUi(), so renaming the slot or the button breaks the
// connection.
void ShowWidget::on_pushButton_clicked()
{
    // isHidden() tells whether the list itself was hidden; isVisible() would also be false while
    // the page as a whole is not shown.
    const bool show = ui->listWidget->isHidden();
    ui->label_2->setVisible(show);
    ui->listWidget->setVisible(show);
    // The display area changes size only once the layout has run.
    QTimer::singleShot(0, this, &ShowWidget::relayout);
}

void ShowWidget::wheelEvent(QWheelEvent *event)
{
    // A sideways swipe is no zoom step in either direction.
    if (event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    // The picture point under the pointer stays under it through the zoom step.
    QWidget *viewport = view->viewport();
    const QPoint global = event->globalPosition().toPoint();
    const QPoint at = viewport->mapFromGlobal(global);
    const bool anchored = !live && viewport->rect().contains(at);
    const QPointF anchor = view->mapToScene(at);
    const QPointer<ShowWidget> self = this;
    emit wheelAdd(event->angleDelta().y() < 0);
    if (self && anchored) {
        const QPoint now = view->mapFromScene(anchor);
        const QPoint wanted = viewport->mapFromGlobal(global);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + now.x() - wanted.x());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + now.y() - wanted.y());
    }
    event->ignore();
}

void ShowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ShowWidget::relayout()
{
    // A new picture or frame size changes what a calibrated pixel measures.
    scene->setPictureSize(pictureSize());
    // The live picture repaints the view with every frame; still pictures do not.
    view->setOverlayCache(live);
    if (live) {
        relayoutLive();
        return;
    }
    // A fitted picture stays fitted as the window changes.
    if (fitMode >= 0 && fitMode <= 2)
        imageZoom = stillFitZoom(fitMode);
    relayoutStill();
}

void ShowWidget::relayoutLive()
{
    const QSize frame = frameSize();
    const int W = frame.width();
    const int H = frame.height();
    const int aw = ui->widget->width();
    const int ah = ui->widget->height();

    const double fit = fitScale();
    // A difference means that the area or the frame has changed size. A page at the fit scale
    // moves along with it; one zoomed in keeps its scale.
    if (fit != lastFit) {
        lastFit = fit;
        if (followFit)
            liveScale = fit;
    }
    // The live zoom never goes below the fit scale nor above 100 %.
    if (fit >= liveScale) {
        // Zooming out as far as the fit scale makes the page follow the window again: with a fit
        // of 0.5, a scale of 0.48 becomes 0.5.
        liveScale = fit;
        followFit = true;
    } else {
        followFit = false;
    }
    // Cannot undo the lower limit, as fitScale() never returns more than 1.
    if (liveScale > 1)
        liveScale = 1;

    // dw×dh is the whole scaled frame, cw×ch the part there is room for. A 4000×3000 frame at 0.25
    // is 1000×750; in an 800×600 area the video widget gets 800×600 and its content stays
    // 1000×750.
    const int dw = int(W * liveScale);
    const int dh = int(H * liveScale);
    const int cw = qMin(dw, aw);
    const int ch = qMin(dh, ah);
    videoWidget->setGeometry((aw - cw) / 2, (ah - ch) / 2, cw, ch);
    videoWidget->setContentSize(dw, dh);
    view->setGeometry(0, 0, dw, dh);
    // Frames come already scaled to the label, so painting them costs no scaling.
    if (camera)
        camera->setDisplaySize(videoWidget->showLabel()->size());

    // The scene learns the displayed width and the frame width first; the shapes are rescaled
    // after that.
    scene->setDisplayWidth(dw, W);
    scene->setSceneRect(0, 0, dw, dh);
    scene->rescaleItems();
}

int ShowWidget::scrollBarExtent() const
{
    return view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
}

double ShowWidget::stillFitZoom(int mode) const
{
    const int aw = ui->widget->width();
    const int ah = ui->widget->height();
    if (pixmap.isNull() || aw <= 0 || ah <= 0)
        return imageZoom;
    const double iw = pixmap.width();
    const double ih = pixmap.height();
    const int bar = scrollBarExtent();
    double z = imageZoom;
    switch (mode) {
    case 0: z = qMin(aw / iw, ah / ih); break;
    case 1:
        z = aw / iw;
        // The other direction then scrolls, and its bar takes room across.
        if (std::ceil(ih * z) > ah)
            z = (aw - bar) / iw;
        break;
    case 2:
        z = ah / ih;
        if (std::ceil(iw * z) > aw)
            z = (ah - bar) / ih;
        break;
    case 3: z = 1.0; break;
    default: return imageZoom;
    }
    return qBound(0.001, z, 1.0);
}

void ShowWidget::relayoutStill()
{
    const int aw = ui->widget->width();
    const int ah = ui->widget->height();
    videoWidget->setGeometry(0, 0, aw, ah);

    // Without a picture the scene takes the size of the area.
    const int iw = pixmap.isNull() ? aw : pixmap.width();
    const int ih = pixmap.isNull() ? ah : pixmap.height();

    // Whole pixels, rounded up, so that the last column and row can be reached.
    const int cw = int(std::ceil(iw * imageZoom - 1e-6));
    // Taking off 1e-6 keeps a product that is whole but for rounding error from gaining a pixel,
    // which could bring up a scroll bar on a fitted picture.
    const int ch = int(std::ceil(ih * imageZoom - 1e-6));
    // A scroll bar in one direction takes room from the other; two passes settle it.
    const int bar = scrollBarExtent();
    bool hBar = false, vBar = false;
    // Example: 790×700 in an 800×600 area with bars of 16. The first pass finds only the vertical
    // bar; the second sees 790 > 784 and adds the horizontal one.
    for (int pass = 0; pass < 2; ++pass) {
        hBar = cw > aw - (vBar ? bar : 0);
        vBar = ch > ah - (hBar ? bar : 0);
    }
    const int frame = 2 * view->frameWidth();
    // The view is only as large as picture, bars and frame need, so a small picture sits centred
    // in the area.
    const int vw = qMin(aw, cw + (vBar ? bar : 0) + frame);
    const int vh = qMin(ah, ch + (hBar ? bar : 0) + frame);
    const int x = (aw - vw) / 2;
    const int y = (ah - vh) / 2;
    // Both policies are fixed, so that the view cannot decide on bars other than those its size
    // was worked out for.
    view->setHorizontalScrollBarPolicy(hBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(vBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view->setGeometry(x, y, vw, vh);

    // The picture is the scene background, so measurements live in image pixels.
    scene->setSceneRect(0, 0, iw, ih);
    scene->setBackgroundBrush(QBrush(pixmap));
    // The zoom lies in the view alone; unlike in relayoutLive(), the shapes keep their
    // coordinates.
    view->setTransform(QTransform::fromScale(imageZoom, imageZoom));
}

void ShowWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
