#include "stacking/filestack.h"

#include "fusion/framealigner.h"
#include "imaging/imageconvert.h"
#include "imaging/pictureio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
QString sizeText(const QSize &s)
{
    return QStringLiteral("%1×%2").arg(s.width()).arg(s.height());
}

QString truncatedReason()
{
    return QCoreApplication::translate("FileStack", "图片不完整（文件在图片结束前中断）");
}

// A picture of one colour (a lens cap, a dead sensor, a file of zeros): its
// reduced copy's grey levels hardly vary. Averaging takes the noise out.
bool isBlank(const QImage &picture)
{
    const QImage grey = convertedImage(picture, QImage::Format_Grayscale8);
    if (grey.isNull())
        return true;
    const cv::Mat full(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                       size_t(grey.bytesPerLine()));
    cv::Mat small;
    cv::resize(full, small, cv::Size(64, 64), 0, 0, cv::INTER_AREA);
    cv::Scalar mean, deviation;
    cv::meanStdDev(small, mean, deviation);
    return deviation[0] * deviation[0] < 1.0;
}

// A reduced copy for a quick look; the file's header has been checked already.
// libjpeg reduces by 2, 4 or 8 while it decodes (a fraction of the work); the
// rest is done here, since any scaling left to the reader Qt would do on its
// thread pool (see convertedImage).
cv::Mat reducedPicture(const QString &path, int width)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    if (reader.format() == "jpeg" && full.isValid())
        for (int d : {8, 4, 2})
            if (full.width() % d == 0 && full.height() % d == 0 && full.width() / d >= width) {
                reader.setScaledSize(full / d);
                break;
            }
    const QImage picture = reader.read();
    if (picture.isNull())
        return cv::Mat();
    cv::Mat m = imageToMat(convertedImage(picture, QImage::Format_RGB888));
    if (m.cols > width) {
        cv::Mat reduced;
        const int height = std::max(1, int(std::lround(double(m.rows) * width / m.cols)));
        cv::resize(m, reduced, cv::Size(width, height), 0, 0, cv::INTER_AREA);
        m = reduced;
    }
    return m;
}

// How much the picture grows from the first file to the last: the log of the
// scale of a few neighbour steps spread over the series, as fitted even where
// a single step is too small to apply. Lenses magnify as they focus nearer or
// farther, so this tells which end of the series is the most magnified.
double growthAlong(const QStringList &files)
{
    const int n = files.size();
    constexpr int probes = 8;
    std::set<int> firsts;
    for (int p = 0; p < probes; ++p)
        firsts.insert(int(std::lround(double(n - 2) * p / (probes - 1))));
    FrameAligner aligner;
    double growth = 0;
    int measured = 0;
    for (int i : firsts) {
        if (i < 0 || i + 1 >= n)
            continue;
        const cv::Mat a = reducedPicture(files.at(i), 960), b = reducedPicture(files.at(i + 1), 960);
        if (a.empty() || b.empty() || a.size() != b.size())
            continue;
        const FrameAlignment step = aligner.estimate(aligner.describe(a), aligner.describe(b));
        if (step.found && step.fittedScale > 0) {
            growth += std::log(step.fittedScale);
            ++measured;
        }
    }
    // Per step measured, times the steps of the series.
    return measured ? growth / measured * (n - 1) : 0.0;
}
}  // namespace

FileStack::FileStack(QObject *parent) : QObject(parent)
{
    connect(&worker, &QThread::finished, this, &FileStack::stepDone, Qt::QueuedConnection);
}

FileStack::~FileStack()
{
    // A step in flight must not report to a half destroyed job.
    disconnect(&worker, nullptr, this, nullptr);
    worker.wait();
}

QStringList FileStack::nameOrder(const QStringList &paths)
{
    QStringList sorted = paths;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const int byName = QString::compare(QFileInfo(a).fileName(), QFileInfo(b).fileName(), Qt::CaseSensitive);
        if (byName != 0)
            return byName < 0;
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return sorted;
}

QString FileStack::sizeReason(const QSize &got) const
{
    return QCoreApplication::translate("FileStack", "%1 像素，第一张图片 %2 为 %3 像素")
        .arg(sizeText(got), QFileInfo(order.first()).fileName(), sizeText(size));
}

bool FileStack::refuse(Failure f, const QString &path, const QString &reason, const QSize &got)
{
    failed = f;
    failedPath = path;
    failedPictureSize = got;
    why = reason;
    return false;
}

bool FileStack::open(int index, QImage *picture, Failure *f, QString *reason, QSize *got) const
{
    PictureFile file;
    if (!readPictureFile(order.at(index), &file, reason)) {
        *f = Failure::Unreadable;
        return false;
    }
    if (!file.complete) {
        *f = Failure::Unreadable;
        *reason = truncatedReason();
        return false;
    }
    if (isBlank(file.picture)) {
        *f = Failure::Unreadable;
        *reason = QCoreApplication::translate("FileStack", "图片是空白的（整张图片没有任何细节）");
        return false;
    }
    // The file may have been replaced since its header was checked.
    if (file.picture.size() != size) {
        *f = Failure::MixedSizes;
        *got = file.picture.size();
        *reason = sizeReason(*got);
        return false;
    }
    *picture = file.picture;
    return true;
}

bool FileStack::start(const QStringList &paths, bool alignFrames)
{
    if (running)
        return false;
    fused = QImage();
    seriesCounts = SeriesCounts();
    failed = Failure::None;
    failedPath.clear();
    failedPictureSize = QSize();
    why.clear();
    cancelRequested = false;
    size = QSize();
    order = nameOrder(paths);
    if (order.size() < 2)
        return refuse(Failure::TooFew, QString(), QString());

    // Every header first: a bad file at the end must not cost the whole run.
    for (const QString &path : order) {
        QSize s;
        QString reason;
        bool complete = true;
        if (!readPictureSize(path, &s, &reason, &complete))
            return refuse(Failure::Unreadable, path, reason);
        if (!complete)
            return refuse(Failure::Unreadable, path, truncatedReason());
        if (!size.isValid())
            size = s;
        else if (s != size)
            return refuse(Failure::MixedSizes, path, sizeReason(s), s);
    }

    // The result takes the geometry of the first frame fused: the most
    // magnified one, so that no frame's detail is shrunk away. Both orders of
    // the same files are then fused alike.
    if (alignFrames && growthAlong(order) > minGrowth)
        std::reverse(order.begin(), order.end());

    QImage first;
    Failure f = Failure::None;
    QString reason;
    QSize got;
    if (!open(0, &first, &f, &reason, &got))
        return refuse(f, order.first(), reason, got);

    worker.reset();
    worker.alignFrames = alignFrames;
    running = true;
    current = 0;
    worker.setInput(first);
    prefetch(1);
    return true;
}

void FileStack::prefetch(int index)
{
    next = QImage();
    nextFailure = Failure::None;
    nextReason.clear();
    nextSize = QSize();
    if (index < order.size())
        open(index, &next, &nextFailure, &nextReason, &nextSize);
}

QImage FileStack::takeResult()
{
    QImage taken = fused;
    fused = QImage();
    return taken;
}

void FileStack::cancel()
{
    if (running)
        cancelRequested = true;
}

void FileStack::stepDone()
{
    if (!running)
        return;
    const int index = current;
    emit frameDone(index, order.at(index), worker.lastReport());
    if (cancelRequested) {
        end(Failure::Cancelled);
        return;
    }
    if (index + 1 >= order.size()) {
        fused = worker.result();
        if (cropToCommonArea) {
            const QRect common = worker.commonArea();
            if (!common.isEmpty() && common != fused.rect())
                fused = fused.copy(common);
        }
        end(Failure::None);
        return;
    }
    if (nextFailure != Failure::None) {
        failedPath = order.at(index + 1);
        why = nextReason;
        failedPictureSize = nextSize;
        end(nextFailure);
        return;
    }
    current = index + 1;
    const QImage frame = next;
    next = QImage();
    worker.setInput(frame);
    // Decoding the next file overlaps with the step just started.
    prefetch(current + 1);
}

void FileStack::end(Failure f)
{
    seriesCounts = worker.counts();
    failed = f;
    running = false;
    current = -1;
    next = QImage();
    if (f != Failure::None)
        fused = QImage();
    // The worker's result and registration buffers are not needed any more.
    worker.reset();
    emit finished(f == Failure::None);
}

QString FileStack::errorText() const
{
    const QString file = QDir::toNativeSeparators(failedPath);
    switch (failed) {
    case Failure::None: return QString();
    case Failure::TooFew: return QCoreApplication::translate("FileStack", "请至少选择两张图片");
    case Failure::Unreadable: return QCoreApplication::translate("FileStack", "无法打开图片：%1\n%2").arg(file, why);
    case Failure::MixedSizes: return QCoreApplication::translate("FileStack", "图片尺寸不同：%1\n%2").arg(file, why);
    case Failure::Cancelled: return QCoreApplication::translate("FileStack", "已取消");
    }
    return QString();
}
