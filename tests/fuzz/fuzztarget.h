#pragma once
// One fuzz target: libFuzzer calls LLVMFuzzerTestOneInput with each input. The
// replay program (replay.cpp) calls the same function with the files of the seed
// corpus and the reproducers, so the normal test run checks them as regressions.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {
// A QApplication on the offscreen platform, made once (scenes and pictures need one),
// and a private working directory, since the INI readers open files by relative path.
void setUp();
// Frees both again (the replay program's end; libFuzzer never returns).
void tearDown();
}  // namespace fuzz
