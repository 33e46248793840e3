// Decodes a video file as a player does and prints what it found:
// "<frames> <width> <height> <fps>". Exit status 1 when it cannot be opened.
// A program of its own, so that the tests that call it keep the capture library
// out of their process.
#include <cstdio>
#include <opencv2/videoio.hpp>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    cv::VideoCapture video(argv[1]);
    if (!video.isOpened())
        return 1;
    int frames = 0;
    cv::Mat frame;
    cv::Size size;
    while (video.read(frame)) {
        ++frames;
        size = frame.size();
    }
    std::printf("%d %d %d %.6f\n", frames, size.width, size.height, video.get(cv::CAP_PROP_FPS));
    return 0;
}
