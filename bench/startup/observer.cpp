// The outside observer: starts a program with nothing preloaded and watches the
// X display for its window, taking the time from just before exec to the first
// non-black pixel of its mapped top-level window. The server's root must be
// black (Xvfb -br) so that a window nothing has been drawn in yet reads black.
#include "observer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if defined(ZORVAT_STARTUP_XSHM)
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr long long kPollNs = 2000000;
constexpr long long kGiveUpNs = 30000000000LL;

long long nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void sleepUntil(long long ns)
{
    timespec t{time_t(ns / 1000000000LL), long(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) { }
}

// A window that goes away between two requests is no failure: it is looked for again.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

int sharedObjects(pid_t pid)
{
    FILE *maps = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "r");
    if (!maps)
        return -1;
    std::set<std::string> paths;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        const char *path = std::strchr(line, '/');
        if (!path || !std::strstr(path, ".so"))
            continue;
        std::string p(path);
        while (!p.empty() && (p.back() == '\n' || p.back() == ' '))
            p.pop_back();
        paths.insert(p);
    }
    std::fclose(maps);
    return int(paths.size());
}

bool ownedBy(Display *display, Window window, Atom pidAtom, pid_t pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool owned =
        XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1 && pid_t(*reinterpret_cast<unsigned long *>(data)) == pid;
    if (data)
        XFree(data);
    return owned;
}

// The program's viewable top-level window, or None. Without a window manager its
// top-level windows are the root's children.
Window mappedWindow(Display *display, Atom pidAtom, pid_t pid, XWindowAttributes &attributes)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = count; i-- > 0 && found == None;) {
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width > 1 && attributes.height > 1 && ownedBy(display, children[i], pidAtom, pid))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// The root as the screen shows it, read through shared memory where the server
// offers it: a poll then costs the server a copy, not a 5 MB reply on the socket.
class ScreenReader
{
public:
    explicit ScreenReader(Display *server) : display(server)
    {
#if defined(ZORVAT_STARTUP_XSHM)
        const int screen = DefaultScreen(display);
        if (!XShmQueryExtension(display))
            return;
        shared = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                 ZPixmap, nullptr, &segment, unsigned(DisplayWidth(display, screen)),
                                 unsigned(DisplayHeight(display, screen)));
        if (!shared)
            return;
        segment.shmid = shmget(IPC_PRIVATE, size_t(shared->bytes_per_line) * size_t(shared->height), IPC_CREAT | 0600);
        void *memory = segment.shmid < 0 ? reinterpret_cast<void *>(-1) : shmat(segment.shmid, nullptr, 0);
        if (memory == reinterpret_cast<void *>(-1)) {
            XDestroyImage(shared);
            shared = nullptr;
            return;
        }
        segment.shmaddr = shared->data = static_cast<char *>(memory);
        segment.readOnly = False;
        XShmAttach(display, &segment);
        XSync(display, False);
        // Gone with the last detach, whatever happens to this process.
        shmctl(segment.shmid, IPC_RMID, nullptr);
#endif
    }
    ~ScreenReader()
    {
#if defined(ZORVAT_STARTUP_XSHM)
        if (shared) {
            XShmDetach(display, &segment);
            XSync(display, False);
            shmdt(segment.shmaddr);
            shared->data = nullptr;
            XDestroyImage(shared);
        }
#endif
    }
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // Whether the part of the window on the screen has a pixel that is not black.
    bool showsNonBlack(const XWindowAttributes &a)
    {
        const int screenWidth = DisplayWidth(display, DefaultScreen(display));
        const int screenHeight = DisplayHeight(display, DefaultScreen(display));
        const int x = std::max(0, a.x), y = std::max(0, a.y);
        const int w = std::min(screenWidth, a.x + a.width) - x, h = std::min(screenHeight, a.y + a.height) - y;
        if (w <= 0 || h <= 0)
            return false;
#if defined(ZORVAT_STARTUP_XSHM)
        if (shared) {
            if (!XShmGetImage(display, DefaultRootWindow(display), shared, 0, 0, AllPlanes))
                return false;
            return anyNonBlack(shared, x, y, w, h);
        }
#endif
        XImage *image =
            XGetImage(display, DefaultRootWindow(display), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!image)
            return false;
        const bool found = anyNonBlack(image, 0, 0, w, h);
        XDestroyImage(image);
        return found;
    }

private:
    static bool anyNonBlack(XImage *image, int x, int y, int w, int h)
    {
        for (int row = y; row < y + h; ++row) {
            if (image->bits_per_pixel == 32) {
                const auto *pixels = reinterpret_cast<const uint32_t *>(image->data + row * image->bytes_per_line);
                for (int col = x; col < x + w; ++col)
                    if (pixels[col] & 0xffffff)
                        return true;
            } else {
                for (int col = x; col < x + w; ++col)
                    if (XGetPixel(image, col, row) & 0xffffff)
                        return true;
            }
        }
        return false;
    }

    Display *display;
#if defined(ZORVAT_STARTUP_XSHM)
    XShmSegmentInfo segment{};
    XImage *shared = nullptr;
#endif
};

// One start watched on `display`.
bool watch(Display *display, const std::vector<std::string> &argv, Observation &out)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    ScreenReader screen(display);
    // The child writes its clock here just before exec.
    auto *start = static_cast<long long *>(
        mmap(nullptr, sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (start == MAP_FAILED)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        munmap(start, sizeof(long long));
        return false;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char *> args;
        for (auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        *start = nowNs();
        execvp(args[0], args.data());
        _exit(127);
    }
    bool seen = false, ended = false;
    const long long deadline = nowNs() + kGiveUpNs;
    for (long long next = nowNs(); next < deadline; next += kPollNs) {
        sleepUntil(next);
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = true;
            break;
        }
        XWindowAttributes attributes;
        if (mappedWindow(display, pidAtom, pid, attributes) != None && screen.showsNonBlack(attributes)) {
            const long long now = nowNs();
            out.ms = double(now - *start) / 1e6;
            out.objects = sharedObjects(pid);
            seen = true;
            break;
        }
        // A poll that took longer than the period is followed by the next at once.
        if (nowNs() > next + kPollNs)
            next = nowNs() - kPollNs;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    munmap(start, sizeof(long long));
    return seen;
}
}  // namespace

bool observeStart(const std::vector<std::string> &argv, Observation &out)
{
    // The server's socket is there a moment before it answers.
    Display *display = XOpenDisplay(nullptr);
    for (int i = 0; !display && i < 50; ++i) {
        usleep(100000);
        display = XOpenDisplay(nullptr);
    }
    if (!display) {
        std::fprintf(stderr, "no X display to observe\n");
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    const bool seen = watch(display, argv, out);
    XCloseDisplay(display);
    return seen;
}
