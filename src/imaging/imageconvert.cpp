/*
 * Moves pixels between QImage and cv::Mat in both directions, changing the channel order on the
 * way. The functions that fill a caller's object do the work, and those that return a value call
 * them with an empty target. Images to be written go through prepareImage, which keeps a fitting
 * buffer and unshares it first. The display path scales, then converts straight into the image,
 * while convertedImage cuts a Qt conversion into strips to keep it in the calling thread.
 */
#include "imaging/imageconvert.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

namespace {

// A matrix header over the image's bytes; no copy.
cv::Mat wrapImage(const QImage &image, int type)
{
    // cv::Mat takes only a mutable pointer, hence the cast; constBits() avoids the detach that
    // bits() could cause. The header is valid only while `image` keeps its buffer, and must only
    // be read from.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar *>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

QVector<QRgb> greyTable()
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

// Makes `image` a writable, unshared image of the given geometry, keeping its
// buffer when it already fits.
void prepareImage(QImage &image, int width, int height, QImage::Format format)
{
    // A newly allocated image has uninitialised pixels, so the caller has to fill the whole
    // picture.
    if (image.width() != width || image.height() != height || image.format() != format)
        image = QImage(width, height, format);
    // bits() detaches when the buffer is shared (e.g. with a pixmap made from it).
    image.bits();
}

}  // namespace

bool imageIntoMat(const QImage &image, cv::Mat &mat)
{
    if (image.isNull()) {
        mat.release();
        return false;
    }
    switch (image.format()) {
    case QImage::Format_Indexed8: wrapImage(image, CV_8UC1).copyTo(mat); return true;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // Little-endian memory order of these formats is blue, green, red, alpha.
        cv::cvtColor(wrapImage(image, CV_8UC4), mat, cv::COLOR_BGRA2BGR);
        return true;
    case QImage::Format_RGB888: cv::cvtColor(wrapImage(image, CV_8UC3), mat, cv::COLOR_RGB2BGR); return true;
    default: mat.release(); return false;
    }
}

void ownBuffer(cv::Mat &mat)
{
    // Adding 0 reads the count atomically. At 2 there is one other holder: releasing leaves the
    // pixels to it, and the next write allocates afresh. `u` is null for a header over foreign
    // memory, which has no count.
    if (mat.u && CV_XADD(&mat.u->refcount, 0) > 1)
        mat.release();
}

cv::Mat imageToMat(const QImage &image)
{
    cv::Mat mat;
    imageIntoMat(image, mat);
    return mat;
}

bool matIntoImage(const cv::Mat &mat, QImage &image)
{
    if (mat.dims > 2 || mat.empty()) {
        image = QImage();
        return false;
    }
    switch (mat.type()) {
    case CV_8UC1: {
        prepareImage(image, mat.cols, mat.rows, QImage::Format_Indexed8);
        static const QVector<QRgb> table = greyTable();
        if (image.colorTable() != table)
            image.setColorTable(table);
        // Copied row by row because the strides can differ: QImage pads lines to 4 bytes, so a
        // 5-pixel grey row takes 8 bytes there but 5 in a continuous matrix.
        const size_t rowBytes = size_t(mat.cols);
        for (int y = 0; y < mat.rows; ++y)
            std::memcpy(image.scanLine(y), mat.ptr(y), rowBytes);
        return true;
    }
    case CV_8UC3: {
        prepareImage(image, mat.cols, mat.rows, QImage::Format_RGB888);
        // Convert straight into the image's buffer: one pass, no temporary.
        cv::Mat dst(mat.rows, mat.cols, CV_8UC3, image.bits(), size_t(image.bytesPerLine()));
        cv::cvtColor(mat, dst, cv::COLOR_BGR2RGB);
        return true;
    }
    case CV_8UC4: {
        prepareImage(image, mat.cols, mat.rows, QImage::Format_ARGB32);
        const size_t rowBytes = size_t(mat.cols) * 4;
        for (int y = 0; y < mat.rows; ++y)
            std::memcpy(image.scanLine(y), mat.ptr(y), rowBytes);
        return true;
    }
    default: image = QImage(); return false;
    }
}

QImage matToImage(const cv::Mat &mat)
{
    QImage image;
    matIntoImage(mat, image);
    return image;
}

void scaleIntoBgra(const cv::Mat &mat, cv::Mat &dst, cv::Mat &scaled)
{
    const cv::Mat *source = &mat;
    if (mat.size() != dst.size()) {
        cv::resize(mat, scaled, dst.size(), 0, 0, cv::INTER_NEAREST_EXACT);
        source = &scaled;
    }
    switch (mat.channels()) {
    case 1: cv::cvtColor(*source, dst, cv::COLOR_GRAY2BGRA); break;
    case 3: cv::cvtColor(*source, dst, cv::COLOR_BGR2BGRA); break;
    default:
        // RGB32 wants an opaque alpha byte whatever the frame carried.
        cv::bitwise_or(*source, cv::Scalar(0, 0, 0, 255), dst);
        break;
    }
}

bool matIntoRgb32(const cv::Mat &mat, QImage &image, const QSize &size)
{
    if (mat.dims > 2 || mat.empty() || (mat.type() != CV_8UC3 && mat.type() != CV_8UC1)) {
        image = QImage();
        return false;
    }
    // A default QSize is invalid and one like 0x10 is empty; both fall back to the matrix's own
    // size.
    const bool scale = size.isValid() && !size.isEmpty();
    const int width = scale ? size.width() : mat.cols;
    const int height = scale ? size.height() : mat.rows;
    prepareImage(image, width, height, QImage::Format_RGB32);
    cv::Mat dst(height, width, CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    cv::Mat scaled;
    scaleIntoBgra(mat, dst, scaled);
    return true;
}

QImage convertedImage(const QImage &image, QImage::Format format)
{
    if (image.isNull() || image.format() == format)
        return image;
    // Qt threads a conversion once the source holds two 64 KiB segments.
    constexpr qsizetype serialBytes = 64 * 1024;
    const qsizetype line = image.bytesPerLine();
    // A line of 16000 bytes gives 65536 / 16000 = 4 rows. A line above 64 KiB would give 0, so the
    // outer max keeps one row and the loop below advancing.
    const int rowsPerStrip = int(std::max<qsizetype>(1, serialBytes / std::max<qsizetype>(1, line)));
    // Conversions to palette formats build one colour table for the whole
    // picture; Qt does them serially anyway.
    const bool palette =
        format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    if (palette || qsizetype(image.height()) <= rowsPerStrip)
        return image.convertToFormat(format);

    QImage out;
    for (int y = 0; y < image.height(); y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, image.height() - y);
        // Wraps the source rows without copying them, at the source's stride. Raw memory brings no
        // colour table, so an indexed source needs its own set on the strip.
        QImage strip(image.constScanLine(y), image.width(), rows, int(line), image.format());
        if (!image.colorTable().isEmpty())
            strip.setColorTable(image.colorTable());
        const QImage converted = strip.convertToFormat(format);
        if (converted.isNull())
            return QImage();
        if (out.isNull()) {
            out = QImage(image.width(), image.height(), converted.format());
            if (out.isNull())
                return QImage();
            out.setColorTable(converted.colorTable());
        }
        const size_t rowBytes = size_t(converted.bytesPerLine());
        for (int r = 0; r < rows; ++r)
            std::memcpy(out.scanLine(y + r), converted.constScanLine(r),
                        std::min(rowBytes, size_t(out.bytesPerLine())));
    }
    // The strips carry none of the source's resolution or pixel ratio, so these are copied from
    // `image`.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}
