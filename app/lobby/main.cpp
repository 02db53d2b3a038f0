// tetrapod-lobby: the lobby service. Listens on loopback by default (the
// game starts one on demand); with --address it serves a LAN or the internet.
// Ends cleanly on SIGTERM or SIGINT, or after --idle-exit seconds without clients.

#include <csignal>
#include <cstdio>

#include "app/lobby/service_config.h"
#include "engine/core/log.h"
#include "engine/lobby/lobby_service.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
    tp::ServiceOptions options;
    if (auto e = tp::parseServiceOptions(argc, argv, options); !e.empty()) {
        std::fprintf(stderr, "tetrapod-lobby: %s\n%s", e.c_str(), tp::serviceUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(tp::serviceUsage(), stdout);
        return 0;
    }
    struct sigaction sa {};
    sa.sa_handler = requestStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    tp::LobbyService service(options.settings);
    if (auto e = service.start(); !e.empty()) {
        std::fprintf(stderr, "tetrapod-lobby: %s\n", e.c_str());
        return 1;
    }
    std::printf("tetrapod-lobby listening on %s:%u\n", options.settings.address.c_str(), unsigned(service.port()));
    std::fflush(stdout);
    while (!stopRequested && !service.wantsExit()) service.poll(200);
    tp::Log::info(stopRequested ? "lobby service stopping" : "lobby service idle; stopping");
    return 0;
}
