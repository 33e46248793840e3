#include "camera/framehandoff.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
constexpr int maxSide = 16384;
constexpr size_t keptBuffers = 4;
}  // namespace

// Nearest-neighbour scaling (the pixel choice of OpenCV's INTER_NEAREST_EXACT)
// and conversion to opaque BGRA in one serial pass. The work is too small to
// gain from OpenCV's thread pool, whose workers would spin after every frame.
void scaleIntoBgraSerial(const cv::Mat &src, cv::Mat &dst, std::vector<int> &columns)
{
    const int sw = src.cols, sh = src.rows, dw = dst.cols, dh = dst.rows;
    const int cn = src.channels();
    // 16.16 fixed point, sampling at pixel centres.
    const int ifx = int(((int64_t(sw) << 16) + dw / 2) / dw), ifx0 = ifx / 2 - sw % 2;
    const int ify = int(((int64_t(sh) << 16) + dh / 2) / dh), ify0 = ify / 2 - sh % 2;
    columns.resize(size_t(dw));
    for (int x = 0; x < dw; ++x)
        columns[size_t(x)] = std::min(int((int64_t(ifx) * x + ifx0) >> 16), sw - 1) * cn;
    for (int y = 0; y < dh; ++y) {
        const int sy = std::min(int((int64_t(ify) * y + ify0) >> 16), sh - 1);
        const uchar *in = src.ptr(sy);
        uint32_t *out = dst.ptr<uint32_t>(y);
        const int *col = columns.data();
        if (cn == 3) {
            for (int x = 0; x < dw; ++x) {
                const uchar *p = in + col[x];
                out[x] = 0xff000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        } else if (cn == 4) {
            for (int x = 0; x < dw; ++x) {
                const uchar *p = in + col[x];
                out[x] = 0xff000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        } else {
            for (int x = 0; x < dw; ++x) {
                const uint32_t g = in[col[x]];
                out[x] = 0xff000000u | g << 16 | g << 8 | g;
            }
        }
    }
}

// Frame buffers of one size. Buffers of a large frame come as fresh pages from
// the kernel on every allocation, so they are kept and handed out again.
struct FrameHandoff::Pool {
    std::mutex lock;
    std::vector<uchar *> spare;
    size_t bytes = 0;
    int alive = 0;

    ~Pool()
    {
        for (uchar *p : spare)
            std::free(p);
    }

    uchar *take(size_t size)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (size != bytes) {
            for (uchar *p : spare)
                std::free(p);
            alive -= int(spare.size());
            spare.clear();
            bytes = size;
        }
        if (!spare.empty()) {
            uchar *p = spare.back();
            spare.pop_back();
            return p;
        }
        uchar *p = static_cast<uchar *>(std::malloc(size));
        if (p)
            ++alive;
        return p;
    }

    void give(uchar *p, size_t size)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (size == bytes && spare.size() < keptBuffers) {
            spare.push_back(p);
        } else {
            std::free(p);
            --alive;
        }
    }
};

// Rides along with each image; when the last copy of the image goes (in
// whatever thread), the buffer returns to the pool.
struct FrameHandoff::Lease {
    std::shared_ptr<Pool> pool;
    uchar *data;
    size_t bytes;
};

void FrameHandoff::returnLease(void *info)
{
    auto *lease = static_cast<Lease *>(info);
    lease->pool->give(lease->data, lease->bytes);
    delete lease;
}

FrameHandoff::FrameHandoff() : pool(std::make_shared<Pool>()) { }

FrameHandoff::~FrameHandoff() = default;

void FrameHandoff::setDisplaySize(const QSize &size)
{
    std::lock_guard<std::mutex> guard(sizeLock);
    display = size;
}

QSize FrameHandoff::displaySize() const
{
    std::lock_guard<std::mutex> guard(sizeLock);
    return display;
}

bool FrameHandoff::publish(const cv::Mat &frame)
{
    if (frame.empty() || frame.dims != 2 || frame.depth() != CV_8U)
        return false;
    const int channels = frame.channels();
    if (channels != 1 && channels != 3 && channels != 4)
        return false;

    QSize target = displaySize();
    if (target.isEmpty())
        target = QSize(frame.cols, frame.rows);
    const cv::Size size(std::min(target.width(), maxSide), std::min(target.height(), maxSide));

    const size_t stride = size_t(size.width) * 4;
    const size_t bytes = stride * size_t(size.height);
    uchar *data = pool->take(bytes);
    if (!data)
        return false;
    cv::Mat out(size, CV_8UC4, data, stride);
    scaleIntoBgraSerial(frame, out, columns);

    auto *lease = new Lease{pool, data, bytes};
    QImage image(data, size.width, size.height, int(stride), QImage::Format_RGB32, returnLease, lease);
    {
        std::lock_guard<std::mutex> guard(slotLock);
        slot.swap(image);
    }
    // `image` now holds the previous frame and lets it go here, outside the lock.
    return !noticePending.exchange(true);
}

void FrameHandoff::acknowledge()
{
    noticePending = false;
}

QImage FrameHandoff::latest() const
{
    std::lock_guard<std::mutex> guard(slotLock);
    return slot;
}

void FrameHandoff::clear()
{
    QImage old;
    std::lock_guard<std::mutex> guard(slotLock);
    slot.swap(old);
}

int FrameHandoff::bufferCount() const
{
    std::lock_guard<std::mutex> guard(pool->lock);
    return pool->alive;
}
