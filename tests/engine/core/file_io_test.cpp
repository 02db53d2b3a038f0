// Atomic writes: concurrent writers of one file, planted links, leftovers.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "support/temp_dir.h"
#include "support/emulation.h"

namespace fs = std::filesystem;

// Two child processes rewrite the same path while the parent keeps reading it; each read must
// equal one of the two contents in full.
TEST(FileIo, ConcurrentWritersOfOneFileLeaveOneWholeContentAtEveryMoment) {
    tp::Log::setPrintToStderr(false);
    const std::string dir = tp::testing::freshTempDir("file-io-concurrent");
    const std::string path = dir + "/target";
    // Contents long enough that an interleaved or truncated write shows.
    const std::string contents[2] = {std::string(40000, 'a'), std::string(30000, 'b')};
    // The file has to exist before the race starts, because a failed read is counted as torn.
    ASSERT_TRUE(tp::writeFileAtomic(path, contents[0]));
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            bool ok = true;
            for (int n = 0; n < 20000 && std::chrono::steady_clock::now() < until; ++n)
                ok = tp::writeFileAtomic(path, contents[k]) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    int reads = 0, torn = 0;
    // Reading goes on for 450 ms against the writers' 400 ms, so it spans roughly their whole run.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(450);
    while (std::chrono::steady_clock::now() < until && reads < 100000) {
        auto got = tp::readFile(path);
        ++reads;
        if (!got || (*got != contents[0] && *got != contents[1])) ++torn;
    }
    // Both writers must have ended before the directory is listed below, or a temporary still in
    // use could show up there.
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write succeeded";
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "target");
}

TEST(FileIo, WritesNeverGoThroughAPlantedLinkAndOnlyOwnLeftoversAreRemoved) {
    tp::Log::setPrintToStderr(false);
    const std::string dir = tp::testing::freshTempDir("file-io-links");
    const std::string outside = tp::testing::freshTempDir("file-io-outside") + "/victim";
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is linked to.
        std::ofstream(outside) << "precious";
    }
    const std::string path = dir + "/save.sa";
    // Links where a temporary could be looked for, old fixed name and new pattern.
    fs::create_symlink(outside, path + ".tmp");
    fs::create_symlink(outside, path + ".tmp-1-1");
    ASSERT_TRUE(tp::writeFileAtomic(path, "new"));
    EXPECT_EQ(tp::readFile(path), "new");
    EXPECT_EQ(tp::readFile(outside), "precious");

    // Leftovers of a crash are regular files of the pattern; nothing else goes.
    for (const char* name : {"save.sa.tmp-123-0", "savebackup.sa.tmp-9-77"}) std::ofstream(dir + "/" + name) << "x";
    // Each name but the target misses the pattern in one way: no numbers at all, a link instead of
    // a regular file, a letter for the first number, only one number, or an empty second number.
    const std::vector<std::string> kept = {"save.sa", "save.sa.tmp", "save.sa.tmp-1-1", "notes.tmp-x-1",
                                           "save.sa.tmp-12", "other.tmp-1-"};
    for (const char* name : {"notes.tmp-x-1", "save.sa.tmp-12", "other.tmp-1-"}) std::ofstream(dir + "/" + name) << "x";
    fs::create_directory(dir + "/folder.tmp-5-5");
    // The count covers just the two regular files ending in -123-0 and -9-77; the folder has a
    // fitting name but is not a file.
    EXPECT_EQ(tp::removeStaleTempFiles(dir), 2);
    // symlink_status looks at the link itself, where a plain exists would follow it and report on
    // the victim file.
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(dir + "/" + name))) << name;
    EXPECT_TRUE(fs::is_directory(dir + "/folder.tmp-5-5"));
    EXPECT_FALSE(fs::exists(dir + "/save.sa.tmp-123-0"));
    EXPECT_EQ(tp::readFile(outside), "precious");
}
