#pragma once

#include <string>
#include <vector>

struct Observation {
    double ms = 0;
    int objects = 0;
};

// Starts the program and watches the display (DISPLAY) until its mapped top-level
// window shows a non-black pixel; false when it ended or never did within 30 s.
bool observeStart(const std::vector<std::string> &argv, Observation &out);
