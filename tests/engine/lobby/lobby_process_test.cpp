// The tetrapod-lobby program itself: started by hand and by a client that
// finds none, its options, and a clean end on SIGTERM.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/lobby/service_launcher.h"
#include "tests/engine/lobby/lobby_harness.h"
#include "tests/support/emulation.h"
#include "tests/support/temp_dir.h"

using namespace tp;
using namespace tp::testing;

// The environment of this test process; Daemon passes it to posix_spawn, so the program runs under
// the same variables as the test.
extern char** environ;

namespace {

// A port nothing listens on right now.
uint16_t freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind lets the kernel pick an unused port; getsockname then
    // reads back which one it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Waits up to `seconds` for the child to end; its exit status, or -1 if it still runs.
int waitExit(pid_t pid, double seconds) {
    // Looks once every 10 ms, so 3 seconds allow 300 looks and 0.01 exactly one. Anything shorter
    // than 0.01 gives no look at all and returns -1.
    for (int i = 0; i < int(seconds * 100); ++i) {
        int st = 0;
        pid_t r = ::waitpid(pid, &st, WNOHANG);
        // A child ended by a signal gives 128 plus the signal's number, so SIGKILL (9) reads as
        // 137 and cannot be mistaken for a clean 0. This waitpid also collects the child: asking
        // again for the same pid gives -2.
        if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        if (r < 0) return -2;  // not our child (any more)
        usleep(10000);
    }
    return -1;
}

// Owns one running child process. A test that has already collected the exit status sets pid to 0,
// and the destructor then does nothing.
struct Daemon {
    pid_t pid = 0;
    // Stays 0 when the first line names no address, as when the program refuses its options.
    uint16_t port = 0;
    std::string output;
    // Runs tetrapod-lobby with `args`; reads its first line to learn the port.
    explicit Daemon(std::vector<std::string> args) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // stdout and stderr share the pipe, so an error message reaches `output` just as the
        // listening line does.
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, out[1], 2);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string program = runnableProgram(TETRAPOD_LOBBY_BINARY);
        // The program's own name goes first, as argv[0]. It must be inserted before the pointers
        // below are taken, since inserting moves the strings.
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        // These pointers lead into `args`, which must stay unchanged until the spawn; the null
        // pointer marks the end of the array.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        // The parent's write end had to be closed first: only then does read return 0 once the
        // child has exited, which ends the loop for a program that never prints a newline.
        char c;
        while (output.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) output += c;
        ::close(out[0]);
        auto at = output.find("127.0.0.1:");
        if (at != std::string::npos) port = uint16_t(std::stoi(output.substr(at + 10)));
    }
    ~Daemon() {
        // One look without a real wait: only -1, still running, calls for a kill. An exit status
        // or -2 means there is nothing left to end.
        if (pid > 0 && waitExit(pid, 0.01) == -1) {
            ::kill(pid, SIGKILL);
            // Collects the killed child, so that it does not linger as a zombie.
            waitExit(pid, 5);
        }
    }
};

}  // namespace

TEST(LobbyProcess, TwoClientsMeetThroughTheDaemonAndItEndsOnSigterm) {
    Daemon d({"--port", "0"});
    ASSERT_NE(d.port, 0) << d.output;
    LobbyClient host(clientSettings(d.port)), joiner(clientSettings(d.port));
    ASSERT_TRUE(host.init()) << host.lastError();
    ASSERT_TRUE(joiner.init()) << joiner.lastError();
    EXPECT_NE(host.userId(), joiner.userId());
    uint64_t lobby = 0;
    LobbyCallbacks cb;
    cb.created = [&](const LobbyCreated& n) {
        lobby = n.lobby;
        host.setLobbyData(lobby, "Code", "PROC01");
    };
    host.addCallbacks(cb);
    host.createLobby(LobbyType::Public, 4);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return lobby != 0; }));
    // -1 means the current search has no answer yet, 0 an answer without lobbies, and 1 or more a
    // match to join.
    int matches = -1;
    bool entered = false;
    LobbyCallbacks jc;
    jc.matchList = [&](const LobbyMatchList& n) {
        matches = int(n.lobbiesMatching);
        if (matches) joiner.joinLobby(joiner.getLobbyByIndex(0));
    };
    jc.entered = [&](const LobbyEnter& n) { entered = n.response == LobbyEnterResponse::Success; };
    joiner.addCallbacks(jc);
    for (int i = 0; i < 100 && matches < 1; ++i) {  // the code lands a moment after the lobby
        joiner.addRequestLobbyListStringFilter("Code", "PROC01");
        joiner.requestLobbyList();
        ASSERT_TRUE(pumpUntil({&host, &joiner}, [&] { return matches >= 0; }));
        // An empty answer is set back to "no answer yet"; otherwise the next round's wait would
        // pass at once on the old 0.
        if (matches < 1) matches = -1;
    }
    ASSERT_TRUE(pumpUntil({&host, &joiner}, [&] { return entered; }));
    // The host confirms the joiner's ticket, and refuses a forged one.
    int good = -1, forged = -1;
    // The bool lands in an int that starts at -1, so the wait below can tell a refusal (0) from an
    // answer still to come.
    host.verifyTicket(joiner.userId(), joiner.ticket(), [&](bool ok, const std::string&) { good = ok; });
    // As long as kTicketBytes says, so a check of the length alone would not refuse it.
    std::vector<uint8_t> fake(kTicketBytes, 0x5A);
    host.verifyTicket(joiner.userId(), fake, [&](bool ok, const std::string&) { forged = ok; });
    ASSERT_TRUE(pumpUntil({&host}, [&] { return good >= 0 && forged >= 0; }));
    EXPECT_EQ(good, 1);
    EXPECT_EQ(forged, 0);

    ASSERT_EQ(::kill(d.pid, SIGTERM), 0);
    // Needs the program to handle the signal and exit by itself; dying from SIGTERM (15) would
    // give 128 + 15 = 143.
    EXPECT_EQ(waitExit(d.pid, 3), 0);
    d.pid = 0;
    // The client hears that its service is gone, and says so.
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.initialised(); }));
    EXPECT_NE(host.lastError(), "");
}

TEST(LobbyProcess, AClientStartsTheServiceWhenNoneAnswers) {
    // Both clients share this port: nothing answers the first one there, so it starts the service
    // that the second one then finds.
    LobbyClientSettings s = clientSettings(freePort());
    s.startService = true;
    s.serviceProgram = runnableProgram(TETRAPOD_LOBBY_BINARY);
    s.serviceIdleExitSeconds = 0.5;
    // Declared outside the block because the pid is needed after both clients are destroyed, and
    // the idle time only runs out without them.
    pid_t started = 0;
    {
        LobbyClient client(s);
        ASSERT_TRUE(client.init()) << client.lastError();
        // The service is a child of this test process, which is what lets waitExit collect its
        // status at the end.
        started = client.startedServicePid();
        EXPECT_GT(started, 0);
        // A second client finds the running one and starts none.
        LobbyClient second(s);
        ASSERT_TRUE(second.init()) << second.lastError();
        EXPECT_EQ(second.startedServicePid(), 0);
        EXPECT_NE(second.userId(), client.userId());
    }
    // Without clients it ends by itself after its idle time.
    EXPECT_EQ(waitExit(started, 5), 0);
}

TEST(LobbyProcess, ClearErrorsWhenTheServiceCannotBeStartedOrReached) {
    LobbyClientSettings s = clientSettings(freePort());
    s.startService = true;
    // The directory is new and holds no such program, so starting it must fail with the system's
    // own "No such file" text.
    s.serviceProgram = freshTempDir("nolobby") + "/tetrapod-lobby";
    LobbyClient client(s);
    EXPECT_FALSE(client.init());
    EXPECT_NE(client.lastError().find("cannot start the lobby service"), std::string::npos) << client.lastError();
    EXPECT_NE(client.lastError().find("No such file"), std::string::npos) << client.lastError();
    // Not on loopback: nothing is started, the error names the address.
    LobbyClientSettings remote = clientSettings(freePort());
    remote.address = "not-an-address";
    LobbyClient r(remote);
    EXPECT_FALSE(r.init());
    EXPECT_NE(r.lastError().find("not a dotted IPv4 address"), std::string::npos);
}

TEST(LobbyProcess, OptionsAndConfigAreCheckedAndTheCommandLineWins) {
    std::string dir = freshTempDir("lobbyconfig");
    // Each temporary stream is destroyed at the end of its statement, so the files are written and
    // closed before a program reads them.
    std::ofstream(dir + "/good.json") << R"({"address": "127.0.0.1", "port": 1, "maxLobbies": 5})";
    std::ofstream(dir + "/bad.json") << R"({"port": "many"})";
    std::ofstream(dir + "/unknown.json") << R"({"colour": 3})";
    struct Case {
        std::vector<std::string> args;
        int status;
        // A fragment that must appear in the program's first line of output, on whichever of the
        // two streams it was printed.
        const char* says;
    } cases[] = {
        {{"--port", "70000"}, 2, "--port expects a whole number from 0 to 65535"},
        {{"--address", "localhost; rm -rf /"}, 2, "--address expects a dotted IPv4 address"},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--port"}, 2, "--port expects a value"},
        {{"--config", dir + "/bad.json"}, 2, "config port expects a whole number"},
        {{"--config", dir + "/unknown.json"}, 2, "unknown setting 'colour'"},
        {{"--config", dir + "/missing.json"}, 2, "cannot read config"},
        // The config's port 1 is overridden by the command line's 0 (a free one).
        {{"--config", dir + "/good.json", "--port", "0", "--idle-exit", "0.2"}, 0, "listening on 127.0.0.1:"},
    };
    for (auto& c : cases) {
        // The constructor returns after the first line or the end of output, so the message can be
        // checked before the exit status.
        Daemon d(c.args);
        EXPECT_NE(d.output.find(c.says), std::string::npos) << d.output;
        // The refused cases exit with 2 by themselves. The last one really serves, and ends with 0
        // because no client comes within its idle time of 0.2 s.
        EXPECT_EQ(waitExit(d.pid, 5), c.status) << d.output;
        d.pid = 0;
    }
}
