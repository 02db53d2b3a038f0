#pragma once
// The arm64 stage runs the test programs under qemu-user, which sets
// TETRAPOD_EMULATOR for them. A few tests cannot run there: a forked child
// deadlocks inside the emulator before its first system call, seconds of
// float-heavy sound synthesis take many minutes, and fixed input scripts
// timed against the x86-64 simulation land elsewhere on arm64's (Bullet
// parts between the processors). They skip with the reason; the host stages
// run them in full.
#include <gtest/gtest.h>

#include <cstdlib>

#define TETRAPOD_SKIP_UNDER_EMULATION(reason)                                  \
    do {                                                                       \
        if (std::getenv("TETRAPOD_EMULATOR"))                                  \
            GTEST_SKIP() << "skipped under emulation: " << (reason);           \
    } while (0)
