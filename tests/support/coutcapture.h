#pragma once
// The fusion writes its stage timings to standard output; this collects them
// while it lives, so tests can read them and keep them out of their reports.
#include <iostream>
#include <sstream>
#include <string>

class CoutCapture
{
public:
    CoutCapture() : old(std::cout.rdbuf(buffer.rdbuf())) { }
    ~CoutCapture() { std::cout.rdbuf(old); }
    CoutCapture(const CoutCapture &) = delete;
    CoutCapture &operator=(const CoutCapture &) = delete;
    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf *old;
};
