// `--host [PORT]`: a dedicated server's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/runtime_options.h"

namespace tp {
namespace {

std::optional<std::string> parse(std::vector<std::string> args, RuntimeOptions& o, int& code) {
    // The program name takes argv[0]. It goes in before the pointers are taken, because an insert
    // could move the strings they point into.
    args.insert(args.begin(), "tetrapod");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return RuntimeOptions::parse(int(argv.size()), argv.data(), o, code);
}

TEST(HostOption, PortIsOptionalAndImpliesAHeadlessRealTimeRun) {
    // A following word that starts with -- is the next option, so the port falls back to 7777. A
    // given 0 is a port like the others and still sets hostPort.
    struct Case {
        std::vector<std::string> args;
        uint16_t port;
    } cases[] = {{{"--host"}, 7777}, {{"--host", "0"}, 0}, {{"--host", "27015", "--scene", "NetDemo"}, 27015},
                 {{"--host", "--scene", "NetDemo"}, 7777}};
    for (auto& c : cases) {
        RuntimeOptions o;
        int code = -1;
        EXPECT_FALSE(parse(c.args, o, code));
        ASSERT_TRUE(o.hostPort);
        EXPECT_EQ(*o.hostPort, c.port);
        EXPECT_TRUE(o.headless);
        EXPECT_TRUE(o.realTime);
    }
}

TEST(HostOption, APortOutOfRangeIsRefused) {
    // One past the 16-bit limit, digits with a tail, and a number too big for 32 bits.
    for (const char* bad : {"65536", "7777x", "99999999999"}) {
        RuntimeOptions o;
        // Starts at 0, so the non-zero value checked below must come from the parser.
        int code = 0;
        auto message = parse({"--host", bad}, o, code);
        ASSERT_TRUE(message) << bad;
        EXPECT_NE(message->find("--host expects a port"), std::string::npos) << *message;
        EXPECT_NE(code, 0);
        EXPECT_FALSE(o.hostPort);
    }
}

}  // namespace
}  // namespace tp
