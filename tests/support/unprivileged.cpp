/*
 * Clears the effective capabilities that bypass file permissions and puts the saved sets back on
 * destruction. Without root nothing changes and the object still counts as active; a failed system
 * call leaves it inactive with nothing to restore.
 */
#include "unprivileged.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

struct Unprivileged::Saved {
#ifdef Q_OS_LINUX
    __user_cap_data_struct data[2] = {};
#endif
};

Unprivileged::Unprivileged()
{
#ifdef Q_OS_LINUX
    if (geteuid() != 0) {
        active = true;
        return;
    }
    auto before = std::make_unique<Saved>();
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &header, before->data) != 0)
        return;
    // Version 3 splits each set into two 32-bit words; these capabilities are numbered 1 to 3, so
    // all sit in the first.
    __user_cap_data_struct reduced[2] = {before->data[0], before->data[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        reduced[0].effective &= ~(1u << cap);
    if (syscall(SYS_capset, &header, reduced) != 0)
        return;
    saved = std::move(before);
    active = true;
#else
    active = true;
#endif
}

Unprivileged::~Unprivileged()
{
#ifdef Q_OS_LINUX
    if (saved) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, saved->data);
    }
#endif
}
