#pragma once
// While alive, the calling thread gives up the privilege to ignore file
// permissions, so that permission tests mean the same when the suite runs as
// root. The privilege stays permitted and comes back on destruction.
#include <memory>

class Unprivileged
{
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // False when the privilege could not be given up.
    bool isActive() const { return active; }

private:
    struct Saved;
    bool active = false;
    std::unique_ptr<Saved> saved;  // set while the privilege is given up
};
