// The event stream written to a file that fails (a full disk).
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/event_stream.h"

// Emits three events into /dev/full, where writes fail for want of space, and expects a single
// message on standard error.
TEST(EventStreamFile, AFailingFileIsReportedOnceOnStderr) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full here";
    int id = tp::EventStream::addSink(tp::EventStream::fileSink(full));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) tp::EventStream::emit("tick");
    std::string err = ::testing::internal::GetCapturedStderr();
    // The sink writes to this FILE, so it goes before the file is closed.
    tp::EventStream::removeSink(id);
    std::fclose(full);
    EXPECT_NE(err.find("cannot write the event stream: No space left on device"), std::string::npos) << err;
    // The second search starts one past the first match.
    EXPECT_EQ(err.find("cannot write", err.find("cannot write") + 1), std::string::npos) << "once: " << err;
}
