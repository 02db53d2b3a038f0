// The console's lobby commands. Answers from the service arrive in later
// frames as lobby_* events; a command only replies with what it asked for.
#include <cctype>

#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/lobby/lobby_module.h"

#include <nlohmann/json.hpp>

namespace tp {

namespace {

constexpr const char* kCodeAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kDefaultMembers = 10;

// A room code as the join screen keeps it: the first six characters, upper
// case; "" when anything but letters and digits remains.
std::string normaliseCode(const std::string& text) {
    // The cut comes before the check, so what follows the sixth character is not looked at:
    // "ab12cd-x" gives "AB12CD", while "ab-12c" gives "". Fewer than six characters pass here;
    // create checks the size itself, and list and join search for the short code as it is.
    std::string code = text.substr(0, 6);
    for (char& ch : code) {
        // The casts matter because toupper and isalnum are undefined for negative values, which a
        // plain char above 127 may hold.
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (!std::isalnum(static_cast<unsigned char>(ch)) || static_cast<unsigned char>(ch) > 127) return "";
    }
    return code;
}

std::string drawCode() {
    std::string code;
    for (int i = 0; i < 6; ++i) code += kCodeAlphabet[Random::range(0, 36)];
    return code;
}

// Needs the exact name, case included, and writes t only when one matches.
bool parseType(const std::string& s, LobbyType& t) {
    for (uint8_t i = 0; i < kLobbyTypeCount; ++i)
        if (s == lobbyTypeName(LobbyType(i))) {
            t = LobbyType(i);
            return true;
        }
    return false;
}

// By the time an answer shows a failure, the command that asked has returned and can no longer
// report it, so the text goes to the log and out as an event.
void asyncError(const std::string& text) {
    Log::warning(text);
    EventStream::emit("lobby_error", {{"text", text}});
}

}  // namespace

// The handler returns an error text, or "" when the command was accepted; what it has to tell on
// success goes through con->reply. World and console are captured by address, so both must outlive
// the registered command.
void registerLobbyCommands(World& world, Console& console) {
    World* w = &world;
    Console* con = &console;
    console.registerCommand(
        "lobby", "lobby status|list [CODE]|create [TYPE] [MAX] [CODE]|join CODE|leave|invite USER|wait [SECONDS]",
        "lobbies on the lobby service (started on first use when none answers); TYPE public, friends, private or "
        "invisible; answers arrive as lobby_* events",
        [w, con](const Console::Args& a) -> std::string {
            if (a.empty()) return "expected status, list, create, join, leave, invite or wait";
            const std::string& sub = a[0];
            // This makes the client object for any subcommand, but status and wait are answered
            // before the init call below, so neither of them signs in.
            LobbyClient& client = lobbyClient(*w);
            LobbyConsoleState& st = w->context<LobbyContext>().console;
            if (sub == "status") {
                if (a.size() != 1) return "status takes no arguments";
                if (!client.initialised()) {
                    con->reply("not signed in");
                    return "";
                }
                std::string text = "user " + std::to_string(client.userId());
                // current only remembers a lobby that was entered, so the client is asked whether
                // the membership still holds. Leave and invite make the same double test.
                if (st.current && client.isInLobby(st.current))
                    text += " lobby " + std::to_string(st.current) + " code " + client.getLobbyData(st.current, "Code") +
                            " members " + std::to_string(client.getNumLobbyMembers(st.current));
                con->reply(text);
                return "";
            }
            if (sub == "wait") {
                if (a.size() > 2) return "expected: lobby wait [SECONDS]";
                // The default is spelled again as "5" in the message below; change both together.
                double seconds = 5;
                if (a.size() == 2)
                    if (auto e = readNumber("lobby wait SECONDS", a[1], 0, 60, seconds); !e.empty()) return e;
                // A join by code's join is asked from its search's answer, so it is waited for too.
                if (!client.waitForAnswers(seconds))
                    return "lobby answers still missing after " + std::string(a.size() == 2 ? a[1] : "5") + " s";
                return "";
            }
            // All that follows needs an initialised client, so even an unknown subcommand gets the
            // init error first when signing in fails.
            if (!client.initialised() && !client.init()) return client.lastError();
            // Zero means the callbacks are not registered yet. They capture only w and look the
            // state up again when they run, because this handler's locals are gone by then.
            if (!st.callbacks) {
                LobbyCallbacks cb;
                cb.created = [w](const LobbyCreated& n) {
                    auto& s = w->context<LobbyContext>().console;
                    // An empty createCode means no console create is waiting, so a lobby made by
                    // another user of the client is left without a code.
                    if (s.createCode.empty() || n.result != LobbyResult::Ok) return;
                    lobbyClient(*w).setLobbyData(n.lobby, "Code", s.createCode);
                    s.createCode.clear();
                };
                cb.entered = [w](const LobbyEnter& n) {
                    if (n.response == LobbyEnterResponse::Success) w->context<LobbyContext>().console.current = n.lobby;
                };
                cb.matchList = [w](const LobbyMatchList& n) {
                    auto& s = w->context<LobbyContext>().console;
                    // The answer to a plain list comes through here too; with no joinCode waiting
                    // it must not cause a join.
                    if (s.joinCode.empty()) return;
                    std::string code = std::move(s.joinCode);
                    // A moved-from string has unspecified content, so it is cleared explicitly;
                    // otherwise a later list answer could be taken for this join's.
                    s.joinCode.clear();
                    if (n.lobbiesMatching == 0) return asyncError("no lobby has the code " + code);
                    // Nothing here keeps codes unique, so several lobbies may match; the first one
                    // in the answer is joined.
                    lobbyClient(*w).joinLobby(lobbyClient(*w).getLobbyByIndex(0));
                };
                st.callbacks = client.addCallbacks(cb);
            }
            if (sub == "list") {
                if (a.size() > 2) return "expected: lobby list [CODE]";
                if (a.size() == 2) {
                    std::string code = normaliseCode(a[1]);
                    if (code.empty()) return "a code has letters and digits, got '" + printable(a[1]) + "'";
                    client.addRequestLobbyListStringFilter("Code", code);
                }
                client.requestLobbyList();
                return "";
            }
            if (sub == "create") {
                if (a.size() > 4) return "expected: lobby create [TYPE] [MAX] [CODE]";
                LobbyType type = LobbyType::Public;
                if (a.size() > 1 && !parseType(a[1], type))
                    return "lobby type is public, friends, private or invisible, got '" + printable(a[1]) + "'";
                int64_t max = kDefaultMembers;
                if (a.size() > 2)
                    if (auto e = readInteger("lobby create MAX", a[2], 1, kMaxLobbyMembers, max); !e.empty()) return e;
                std::string code = a.size() > 3 ? normaliseCode(a[3]) : drawCode();
                // A drawn code has six characters, so this error is reached only when a[3] exists.
                // "AB1" fails with size 3 and "AB-123" with size 0.
                if (code.size() != 6) return "a code has six letters and digits, got '" + printable(a[3]) + "'";
                // Stored before the request so that the created callback finds it. The reply below
                // shows the code before the service has confirmed the lobby.
                st.createCode = code;
                client.createLobby(type, int(max));
                con->reply("code " + code);
                return "";
            }
            if (sub == "join") {
                if (a.size() != 2) return "expected: lobby join CODE";
                std::string code = normaliseCode(a[1]);
                if (code.empty()) return "a code has letters and digits, got '" + printable(a[1]) + "'";
                // This is what turns the coming list answer into a join, so it has to be set
                // before the request goes out.
                st.joinCode = code;
                client.addRequestLobbyListStringFilter("Code", code);
                client.requestLobbyList();
                return "";
            }
            if (sub == "leave") {
                if (a.size() != 1) return "leave takes no arguments";
                if (!st.current || !client.isInLobby(st.current)) return "not in a lobby";
                client.leaveLobby(st.current);
                // Cleared only after leaveLobby has been given the id.
                st.current = 0;
                return "";
            }
            if (sub == "invite") {
                if (a.size() != 2) return "expected: lobby invite USER";
                int64_t id = 0;
                // Read as a signed number, so ids above INT64_MAX cannot be typed; the lower bound
                // of 0 keeps the cast to uint64_t exact.
                if (auto e = readInteger("lobby invite USER", a[1], 0, INT64_MAX, id); !e.empty()) return e;
                if (!isUserId(uint64_t(id))) return "'" + a[1] + "' is not a user id";
                if (!st.current || !client.isInLobby(st.current)) return "not in a lobby";
                if (!client.inviteUserToLobby(st.current, uint64_t(id))) return "cannot invite from here";
                return "";
            }
            return "unknown lobby command '" + printable(sub) + "'";
        });
}

}  // namespace tp
