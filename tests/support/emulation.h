#pragma once
// The arm64 stage runs the test programs under qemu-user, which sets
// TETRAPOD_EMULATOR for them. A few tests cannot run there: seconds of
// float-heavy sound synthesis take many minutes, and fixed input scripts
// timed against the x86-64 simulation land elsewhere on arm64's (Bullet
// parts between the processors). They skip with the reason; the host stages
// run them in full.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

#define TETRAPOD_SKIP_UNDER_EMULATION(reason)                                  \
    do {                                                                       \
        if (std::getenv("TETRAPOD_EMULATOR"))                                  \
            GTEST_SKIP() << "skipped under emulation: " << (reason);           \
    } while (0)

// A path that starts `program`, one of this build's binaries: the program
// itself, or under emulation a small script that runs it in the emulator
// (the machine runs no foreign binaries by itself), for tests that spawn a
// program or hand its path to code that does.
inline std::string runnableProgram(const std::string& program) {
    const char* emulator = std::getenv("TETRAPOD_EMULATOR");
    if (!emulator) return program;
    const std::string script = tp::testing::freshTempDir("emulated") + "/" + program.substr(program.rfind('/') + 1);
    {
        // "-L /": the multiarch runtime, as the cross build's emulator runs it.
        std::ofstream out(script);
        out << "#!/bin/sh\nexec " << emulator << " -L / -E TETRAPOD_EMULATOR=" << emulator << " '" << program
            << "' \"$@\"\n";
    }
    ::chmod(script.c_str(), 0755);
    return script;
}
