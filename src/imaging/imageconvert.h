#pragma once
#include <QImage>
#include <opencv2/core.hpp>

// Conversions between Qt images and OpenCV matrices (matrices in blue-green-red
// order). Every result owns its pixels; row strides of the source are honoured.

// Indexed8 -> CV_8UC1 (indices), RGB32/ARGB32/ARGB32_Premultiplied -> CV_8UC3
// (alpha dropped), RGB888 -> CV_8UC3. Any other format gives an empty matrix.
cv::Mat imageToMat(const QImage &image);

// CV_8UC1 -> Indexed8 with a grey colour table, CV_8UC3 -> RGB888,
// CV_8UC4 -> ARGB32 (bytes unchanged). Any other type gives a null image.
QImage matToImage(const cv::Mat &mat);

// Same conversion as imageToMat, but writes into `mat`, reusing its buffer when
// it already has the right size and type (for per-frame paths; the caller must
// not share that buffer elsewhere). Returns false and releases `mat` for
// unsupported formats or a null image.
bool imageIntoMat(const QImage &image, cv::Mat &mat);

// Lets go of `mat`'s buffer when another matrix still shares it, so that a
// per-frame buffer written into next never changes pixels someone else holds
// (any thread: the count is atomic).
void ownBuffer(cv::Mat &mat);

// Same conversion as matToImage, but writes into `image`, reusing its buffer when
// it already has the right size and format and is not shared with another
// QImage/QPixmap (for per-frame paths). Returns false and nulls `image` for
// unsupported types.
bool matIntoImage(const cv::Mat &mat, QImage &image);

// Scales `mat` (8-bit, 1, 3 or 4 channels, blue-green-red) to the size of `dst`
// with nearest-neighbour sampling and converts it into `dst`, an allocated
// CV_8UC4 matrix (the memory layout of Format_RGB32), alpha made opaque. Scaling
// comes first, so the conversion touches only the pixels that are shown;
// `scaled` keeps the scaled copy's buffer between calls.
void scaleIntoBgra(const cv::Mat &mat, cv::Mat &dst, cv::Mat &scaled);

// Live-display conversion: a CV_8UC3 (BGR) or CV_8UC1 matrix into a
// Format_RGB32 image (which QPixmap::fromImage takes over without converting),
// scaled to `size` with nearest-neighbour sampling when `size` is valid and
// differs from the matrix's size. Reuses `image`'s buffer like matIntoImage.
// Returns false and nulls `image` for other types or an empty matrix.
bool matIntoRgb32(const cv::Mat &mat, QImage &image, const QSize &size = QSize());

// QImage::convertToFormat done wholly in the calling thread. Qt 5 hands a
// conversion of more than 128 KiB to its global thread pool and waits on a
// semaphore on the caller's stack; a pool thread still inside release() can
// then clear the top bit of a word that the caller's next call already uses
// (seen as "stack smashing detected" in the next function, or as a silently
// changed value). Converted in strips below that size, Qt never uses the pool.
QImage convertedImage(const QImage &image, QImage::Format format);
