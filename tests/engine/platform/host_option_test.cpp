// `--host [PORT]`: a dedicated server's command line; and the options a host
// program adds, with a value or as flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/runtime_options.h"

namespace tp {
namespace {

// Feeds command lines to the runtime option parser through one helper, which returns the parser's
// message, empty when parsing succeeded. The helper adds the program name first and only then
// collects pointers into the strings, since inserting afterwards could leave them dangling.
std::optional<std::string> parse(std::vector<std::string> args, RuntimeOptions& o, int& code,
                                 const std::vector<HostOption>& host = {}) {
    args.insert(args.begin(), "tetrapod");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return RuntimeOptions::parse(int(argv.size()), argv.data(), o, code, host);
}

TEST(HostOption, PortIsOptionalAndImpliesAHeadlessRealTimeRun) {
    // A following word that is another option is not taken as the port, so the last case keeps
    // 7777. Port 0 is accepted as given.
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
    // One past the 16-bit range, digits with a trailing letter, and a number too large for 32
    // bits.
    for (const char* bad : {"65536", "7777x", "99999999999"}) {
        RuntimeOptions o;
        int code = 0;
        auto message = parse({"--host", bad}, o, code);
        ASSERT_TRUE(message) << bad;
        EXPECT_NE(message->find("--host expects a port"), std::string::npos) << *message;
        EXPECT_NE(code, 0);
        EXPECT_FALSE(o.hostPort);
    }
}

TEST(HostOption, AFlagTakesNoValueAndAValuedOptionStillNeedsOne) {
    const std::vector<HostOption> host = {{"--touch", "", "on-screen buttons", nullptr},
                                          {"--chair", "N", "chair type", nullptr}};
    RuntimeOptions o;
    int code = -1;
    EXPECT_FALSE(parse({"--touch", "--chair", "3", "--touch", "--headless"}, o, code, host));
    // Host options are passed on in order with repeats kept, while --headless is consumed by the
    // parser itself.
    EXPECT_EQ(o.extra, (std::vector<std::string>{"--touch", "--chair", "3", "--touch"}));
    EXPECT_TRUE(o.headless) << "an option after the flag is its own";

    RuntimeOptions bad;
    // The next word is an option, so it must not be swallowed as the value.
    auto message = parse({"--chair", "--touch"}, bad, code, host);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("--chair needs a value"), std::string::npos) << *message;

    const std::string usage = RuntimeOptions::usage(host);
    EXPECT_NE(usage.find("  --touch "), std::string::npos) << usage;
    EXPECT_NE(usage.find("  --chair N "), std::string::npos) << usage;
}

}  // namespace
}  // namespace tp
