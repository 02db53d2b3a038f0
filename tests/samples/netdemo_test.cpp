// The NetDemo scene end to end over loopback: a host and a client in one
// process (the client steers its pusher through the host, the host's props
// show on the client through snapshots), and a dedicated server process
// (`tetrapod --host`) that a client joins.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_identity.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "samples/netdemo_scene.h"
#include "support/temp_dir.h"

// Runs the network demo with real sockets on loopback, first with two worlds in one process, then
// against spawned copies of the game binary. In-process peers advance only when pump() runs their
// frames, so a test sets something in motion and pumps until the effect arrives or time runs out.
// Spawned processes run by themselves and are watched through their log and event files. A server
// must be listening before a client joins: startHost() returning shows it in the first test, a
// line in the server's log in the others.
extern char** environ;

namespace tp {
namespace {

struct DemoPeer {
    std::unique_ptr<World> world = std::make_unique<World>();
    NetDemoManager* manager = nullptr;
    DemoPeer() {
        WorldScope scope(*world);
        installPhysics(*world);
        registerNetDemoScene(*world);
        world->loadSceneNow("NetDemo");
        manager = world->findRoot("Network")->getComponent<NetDemoManager>();
        // One frame runs before a test touches the manager, so the freshly loaded scene has been
        // through an update.
        world->runFrame(1.0f / 60.0f);
    }
    void frame() { world->runFrame(1.0f / 60.0f); }
    std::vector<NetDemoPusher*> pushers() const {
        std::vector<NetDemoPusher*> out;
        // The list is rebuilt from the manager's objects at each call, so it follows spawns and
        // despawns; callers should not keep it across frames.
        for (net::NetworkIdentity* id : manager->objects())
            if (auto* p = id->gameObject().getComponent<NetDemoPusher>()) out.push_back(p);
        return out;
    }
    NetDemoPusher* own() const {
        for (NetDemoPusher* p : pushers())
            if (p->isLocalPlayer()) return p;
        return nullptr;
    }
    GameObject* prop(const std::string& name) const { return world->findByPath("Props/" + name); }
};

// Steps the peers in turn, then tests the condition, until it holds or the time is up. The limit
// is real time, while each pass advances a world by 1/60 second, so simulated time may run faster
// than the clock.
bool pump(std::vector<DemoPeer*> peers, const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        for (DemoPeer* p : peers) p->frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look, which also gives an answer when the time allowed no pass at all.
    return done();
}

TEST(NetDemo, ClientSteersItsPusherAndSeesTheHostsProps) {
    Log::setPrintToStderr(false);
    DemoPeer host, client;
    host.manager->settings().address = "127.0.0.1";
    // Port 0 lets the system pick a free port; the client asks the host for the real one after
    // startHost().
    host.manager->settings().port = 0;
    std::string error;
    ASSERT_TRUE(host.manager->startHost(error)) << error;
    ASSERT_TRUE(client.manager->startClient("127.0.0.1", host.manager->port(), error)) << error;
    std::vector<DemoPeer*> both{&host, &client};
    ASSERT_TRUE(pump(both, [&] { return client.pushers().size() == 2 && client.own(); }));
    ASSERT_NE(host.own(), nullptr);

    // The client's keys reach the host as a command; the host moves the pusher for everyone.
    NetDemoPusher* mine = client.own();
    // The same net id finds the host's copy of the client's pusher, a separate object in the other
    // world.
    net::NetworkIdentity* onHost = host.manager->find(mine->netId());
    ASSERT_NE(onHost, nullptr);
    float startX = onHost->transform().position().x;
    mine->drive(1, 0);
    ASSERT_TRUE(pump(both, [&] { return onHost->transform().position().x > startX + 1; }));
    // The client may trail the host by a snapshot or more, so it needs to have covered only half
    // of the distance asked of the host.
    EXPECT_GT(mine->transform().position().x, startX + 0.5f) << "the client shows where the host put it";

    // A box knocked on the host shows on the client where the host has it.
    host.prop("Box0")->getComponent<RigidBody>()->setVelocity({0, 4, 3});
    // The condition never holds, so this simply runs both peers for 1.5 seconds while the box
    // flies and lands; the result is of no interest.
    pump(both, [] { return false; }, 1.5);
    // Read once, so the client is compared with a fixed point and gets up to 5 more seconds to
    // come within 5 cm of it.
    Vec3 there = host.prop("Box0")->transform().position();
    ASSERT_TRUE(pump(both, [&] { return distance(client.prop("Box0")->transform().position(), there) < 0.05f; }, 5));
    EXPECT_TRUE(client.prop("Box0")->getComponent<RigidBody>()->isKinematic()) << "clients do not simulate props";
    EXPECT_GT(host.manager->rates().snapshotBytes, 0u);
    client.manager->stop();
    host.manager->stop();
}

// Starts the game binary with `args`, its output into `log`; ended (SIGTERM, then SIGKILL) when it goes.
struct Process {
    pid_t pid = 0;
    Process(std::vector<std::string> args, const std::string& log) {
        args.insert(args.begin(), TETRAPOD_BINARY);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so nothing may be added to args from here
        // on. The null that follows ends the list, as posix_spawn requires.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Descriptor 2 becomes a copy of 1, so errors land in the same log; the file must be
        // opened on 1 first.
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        EXPECT_EQ(posix_spawn(&pid, TETRAPOD_BINARY, &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
    }
    // Waits up to `seconds` for it to end by itself; its exit code, or -1.
    int wait(double seconds) {
        // One poll each 10 ms: 5 seconds make 500 polls.
        for (int i = 0; i < int(seconds * 100); ++i) {
            int st = 0;
            if (::waitpid(pid, &st, WNOHANG) == pid) {
                // The child is reaped and its pid may be reused, so zero tells the destructor
                // there is nothing left to signal.
                pid = 0;
                // Death by a signal gives 128 plus its number, as in a shell: SIGTERM, 15, gives
                // 143.
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
            usleep(10000);
        }
        return -1;
    }
    ~Process() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        if (wait(5) == -1) {
            ::kill(pid, SIGKILL);
            wait(5);
        }
    }
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A free UDP port on loopback right now.
uint16_t freePort() {
    net::Transport probe;
    std::string error;
    // Zero stands for failure here, and the tests check for it before starting a server.
    if (!probe.listen("127.0.0.1", 0, error)) return 0;
    return probe.port();
}

TEST(NetDemo, ADedicatedServerProcessHasNoPlayerOfItsOwn) {
    Log::setPrintToStderr(false);
    uint16_t port = freePort();
    ASSERT_NE(port, 0);
    std::string dir = testing::freshTempDir("netdemo_server");
    std::string log = dir + "/server.log";
    Process server({"--host", std::to_string(port), "--scene", "NetDemo", "--data-dir", dir}, log);
    auto serverSaid = [&](const std::string& piece) { return fileText(log).find(piece) != std::string::npos; };
    // Declared after the server, so it is destroyed first, while the server process still runs.
    DemoPeer client;
    ASSERT_TRUE(pump({&client}, [&] { return serverSaid("listening on port"); }, 20)) << "the server did not start";
    std::string error;
    ASSERT_TRUE(client.manager->startClient("127.0.0.1", port, error)) << error;
    ASSERT_TRUE(pump({&client}, [&] { return client.own() != nullptr; }));
    EXPECT_EQ(client.pushers().size(), 1u) << "a dedicated server spawns no player for itself";
    NetDemoPusher* mine = client.own();
    float startZ = mine->transform().position().z;
    mine->drive(0, 1);
    ASSERT_TRUE(pump({&client}, [&] { return mine->transform().position().z > startZ + 1; }));
    client.manager->stop();
}

// Three processes: a dedicated server and two clients driven by console scripts.
TEST(NetDemo, TwoClientProcessesMeetOnADedicatedServer) {
    uint16_t port = freePort();
    ASSERT_NE(port, 0);
    std::string dir = testing::freshTempDir("netdemo_three");
    Process server({"--host", std::to_string(port), "--scene", "NetDemo", "--data-dir", dir + "/server"}, dir + "/server.log");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fileText(dir + "/server.log").find("listening on port") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        usleep(20000);
    std::vector<std::unique_ptr<Process>> clients;
    for (int i = 0; i < 2; ++i) {
        std::string me = dir + "/client" + std::to_string(i);
        // Each lists the objects while both are in, then stays a second before leaving.
        std::string script = me + ".console";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the client starts. The second client runs about 0.3 seconds
        // behind: the first lists at about 3 seconds and leaves at about 4, the second lists at
        // about 3.3, while both are in.
        std::ofstream(script) << "join 127.0.0.1:" << port << "\nseconds 3\nobjects\nnetstats\nseconds 1\nleave\nquit\n";
        clients.push_back(std::make_unique<Process>(
            std::vector<std::string>{"--headless", "--real-time", "--scene", "NetDemo", "--data-dir", me, "--script", script,
                                     "--events", me + ".jsonl", "--quiet"},
            me + ".log"));
        usleep(300000);  // the second joins while the first plays
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(clients[size_t(i)]->wait(30), 0) << fileText(dir + "/client" + std::to_string(i) + ".log");
        std::string events = fileText(dir + "/client" + std::to_string(i) + ".jsonl");
        size_t pushers = 0;
        // Counts the text in the whole event file, so any further event that names the template
        // would raise the count above 2.
        for (size_t at = events.find("Pusher template"); at != std::string::npos; at = events.find("Pusher template", at + 1))
            ++pushers;
        EXPECT_EQ(pushers, 2u) << "both players' pushers, listed by objects\n" << events;
        EXPECT_NE(events.find("\"net_spawn\""), std::string::npos);
        EXPECT_NE(events.find("client peers 1"), std::string::npos) << "netstats while connected";
    }
}

}  // namespace
}  // namespace tp
