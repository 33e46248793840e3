#pragma once
// While alive, the calling thread gives up the privilege to ignore file
// permissions, so that permission tests mean the same when the suite runs as
// root. The privilege stays permitted and comes back on destruction.
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

class Unprivileged
{
public:
    Unprivileged()
    {
#ifdef Q_OS_LINUX
        if (geteuid() != 0) {
            active = true;
            return;
        }
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[0].effective &= ~(1u << cap);
        dropped = syscall(SYS_capset, &header, reduced) == 0;
        active = dropped;
#else
        active = true;
#endif
    }
    ~Unprivileged()
    {
#ifdef Q_OS_LINUX
        if (dropped) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &header, saved);
        }
#endif
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // False when the privilege could not be given up.
    bool isActive() const { return active; }

private:
    bool active = false;
    bool dropped = false;
#ifdef Q_OS_LINUX
    __user_cap_data_struct saved[2] = {};
#endif
};
