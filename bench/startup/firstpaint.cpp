// Preloaded into a program by the start-up harness: at the first paint in a main
// window it writes the time since the harness started the process and the number
// of shared objects mapped, then ends the process. The program needs no hook.
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <unistd.h>

namespace {
long long nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int sharedObjects()
{
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return -1;
    std::set<std::string> paths;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        const char *path = std::strchr(line, '/');
        if (!path || !std::strstr(path, ".so") || std::strstr(path, "startup_firstpaint"))
            continue;
        std::string p(path);
        while (!p.empty() && (p.back() == '\n' || p.back() == ' '))
            p.pop_back();
        paths.insert(p);
    }
    std::fclose(maps);
    return int(paths.size());
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && qobject_cast<QMainWindow *>(static_cast<QWidget *>(watched)->window())) {
            const long long now = nowNs();
            const char *start = std::getenv("ZORVAT_STARTUP_T0");
            const char *fd = std::getenv("ZORVAT_STARTUP_FD");
            if (start && fd) {
                char out[128];
                const int n =
                    std::snprintf(out, sizeof out, "%.3f %d\n", double(now - std::atoll(start)) / 1e6, sharedObjects());
                if (n > 0 && write(std::atoi(fd), out, size_t(n)) != n)
                    std::_Exit(3);
            }
            std::_Exit(0);
        }
        return false;
    }
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
