#pragma once
// The arm64 stage runs the test programs under qemu-user, which sets
// TETRAPOD_EMULATOR for them. A few tests cannot run there: a forked child
// deadlocks inside the emulator before its first system call, and seconds of
// float-heavy sound synthesis take many minutes. They skip with the reason;
// the host stages run them in full.
#include <gtest/gtest.h>

#include <cstdlib>

#define TETRAPOD_SKIP_UNDER_EMULATION(reason)                                  \
    do {                                                                       \
        if (std::getenv("TETRAPOD_EMULATOR"))                                  \
            GTEST_SKIP() << "skipped under emulation: " << (reason);           \
    } while (0)
