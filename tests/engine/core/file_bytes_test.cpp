// Whole-file reads that are mapped or read once, never copied: the same bytes
// either way, and a clear error for what cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/file_io.h"
#include "support/temp_dir.h"

using tp::FileBytes;

// Opens files through both access modes and compares the bytes, then checks that each kind of
// failure returns nothing and explains itself.
TEST(FileBytesTest, MappedAndReadOnceGiveTheFileAsItIs) {
    const std::string dir = tp::testing::freshTempDir("file_bytes");
    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after "font".
    std::string content("font\0data\xff\x01", 12);
    // The file comes to 5012 bytes, more than one page of 4096.
    for (int i = 0; i < 5000; ++i) content += char(i * 31);  // spans pages
    ASSERT_TRUE(tp::writeFileAtomic(dir + "/f.bin", content));
    ASSERT_TRUE(tp::writeFileAtomic(dir + "/empty.bin", ""));
    for (auto access : {FileBytes::Access::MapOrRead, FileBytes::Access::ReadOnce}) {
        const bool map = access == FileBytes::Access::MapOrRead;
        SCOPED_TRACE(map ? "mapped" : "read once");
        auto f = FileBytes::open(dir + "/f.bin", nullptr, 1u << 20, access);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->view(), content);
        EXPECT_EQ(f->mapped(), map);
        // A mapping of length zero is refused by the system, so an empty file needs its own
        // handling; it has to open as a success.
        auto empty = FileBytes::open(dir + "/empty.bin", nullptr, 1u << 20, access);
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->size(), 0u);
    }
}

TEST(FileBytesTest, UnreadableFilesGiveAnErrorNamingThem) {
    const std::string dir = tp::testing::freshTempDir("file_bytes_errors");
    ASSERT_TRUE(tp::writeFileAtomic(dir + "/big.bin", std::string(100, 'x')));
    struct Case {
        std::string path;
        size_t maxBytes;
        const char* why;
    };
    // The last case is off by one on purpose: 100 bytes against a limit of 99.
    for (const Case& c : {Case{dir + "/missing.bin", 1000, "No such file"}, Case{dir, 1000, "not a regular file"},
                          Case{dir + "/big.bin", 99, "larger than 99 bytes"}}) {
        std::string error;
        EXPECT_FALSE(FileBytes::open(c.path, &error, c.maxBytes)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}
