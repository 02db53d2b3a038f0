// Writes the lobby fuzzer's seeds: one body of every message type, as the
// writer makes them, so the seeds follow the format as it changes.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/lobby/lobby_protocol.h"

using namespace tp;

// Builds the whole list first, then writes each message in the two forms the fuzzer reads: a bare
// body in its own file, and a frame in one shared stream.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_lobby_seeds FOLDER\n");
        return 2;
    }
    const uint64_t user = kUserIdBase | 7, lobby = kLobbyIdBase | 3;
    LobbyInfo info;
    info.id = lobby;
    info.owner = user;
    info.members = 2;
    info.memberLimit = 16;
    // HostAddress carries the owner's id as decimal text, not a network address.
    info.data = {{"Code", "ABC123"}, {"HostAddress", std::to_string(user)}, {"name", "chair"}};
    std::vector<LobbyMessage> all;
    // The returned reference holds only until the next add, since emplace_back may move the
    // elements. Each message is therefore filled in before another is added.
    auto add = [&](LobbyMsg t) -> LobbyMessage& {
        all.emplace_back();
        all.back().type = t;
        all.back().request = 9;
        return all.back();
    };
    add(LobbyMsg::Hello).number = kLobbyProtocolVersion;
    auto& c = add(LobbyMsg::CreateLobby);
    c.code = 2, c.number = 16;
    auto& d = add(LobbyMsg::SetLobbyData);
    d.lobby = lobby, d.key = "Code", d.value = "ABC123";
    auto& j = add(LobbyMsg::SetLobbyJoinable);
    j.lobby = lobby, j.code = 1;
    add(LobbyMsg::JoinLobby).lobby = lobby;
    add(LobbyMsg::LeaveLobby).lobby = lobby;
    auto& l = add(LobbyMsg::RequestLobbyList);
    // Two filters of different kinds put both a string comparison and a distance filter into one
    // body.
    l.filters.push_back({LobbyFilter::Kind::StringEqual, "Code", "ABC123"});
    LobbyFilter dist;
    dist.kind = LobbyFilter::Kind::Distance;
    l.filters.push_back(dist);
    auto& inv = add(LobbyMsg::InviteUser);
    inv.lobby = lobby, inv.user = user;
    add(LobbyMsg::ResolvePeer).user = user;
    auto& v = add(LobbyMsg::VerifyTicket);
    v.user = user, v.bytes.assign(32, 7);
    add(LobbyMsg::SetPeerPort).port = 7777;
    auto& w = add(LobbyMsg::Welcome);
    w.user = user, w.bytes.assign(32, 1);
    auto& e = add(LobbyMsg::Error);
    e.code = 6, e.value = "only the lobby's owner writes its data";
    auto& cr = add(LobbyMsg::LobbyCreated);
    cr.code = 1, cr.lobbies = {info};
    auto& en = add(LobbyMsg::LobbyEnter);
    en.lobby = lobby, en.code = 1, en.lobbies = {info};
    // Two entries make this the seed whose lobby list repeats, so the reader has to find where one
    // lobby ends and the next begins.
    add(LobbyMsg::LobbyMatchList).lobbies = {info, info};
    auto& u = add(LobbyMsg::LobbyDataUpdate);
    // The user field holds the lobby's own id here, not a member's.
    u.lobby = lobby, u.user = lobby, u.lobbies = {info};
    auto& jr = add(LobbyMsg::JoinRequested);
    jr.lobby = lobby, jr.user = user;
    auto& pa = add(LobbyMsg::PeerAddress);
    pa.user = user, pa.code = 1, pa.address = 0x7f000001, pa.port = 7777;
    auto& tv = add(LobbyMsg::TicketVerdict);
    tv.user = user, tv.value = "the ticket was not issued to that user";
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < all.size(); ++i) {
        std::vector<uint8_t> body = encodeLobbyBody(all[i]);
        // The index keeps file names apart even if a type is added twice. Binary mode stops
        // newline translation from changing body bytes on Windows, and the temporary stream closes
        // its file at the end of the statement.
        std::ofstream(std::string(argv[1]) + "/" + lobbyMsgName(all[i].type) + "-" + std::to_string(i),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
        writeLobbyFrame(all[i], stream);
    }
    // With the frames back to back in list order, a single input takes the fuzzer's splitting loop
    // through many messages.
    std::ofstream(std::string(argv[1]) + "/stream", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    return 0;
}
