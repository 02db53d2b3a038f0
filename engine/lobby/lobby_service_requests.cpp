// The lobby service's requests: what each one does to the table and who
// hears of it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "engine/lobby/lobby_service.h"
#include "engine/lobby/lobby_service_connection.h"

namespace tp {

namespace {

// Compares without stopping at the first difference, so timing tells nothing.
bool sameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // A length mismatch returns early; otherwise each differing byte leaves a bit in diff, so it
    // is 0 only for equal contents.
    if (a.size() != b.size()) return false;
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

// The address this end of a connection has (the one the other side reached us by).
uint32_t localAddressOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohl(a.sin_addr.s_addr);
}

}  // namespace

uint32_t addressAsSeenBy(uint32_t peer, uint32_t requester, uint32_t serviceForRequester) {
    auto loopback = [](uint32_t a) { return (a >> 24) == 127; };
    // A peer on the service's own machine is reached from elsewhere by the
    // address that requester used to reach the service.
    if (loopback(peer) && !loopback(requester) && serviceForRequester) return serviceForRequester;
    return peer;
}

LobbyInfo LobbyService::infoOf(uint64_t lobby) const {
    const LobbyTable::Lobby* l = table_.find(lobby);
    return l ? l->info : LobbyInfo{};
}

// Sends the lobby's current state to its members, encoded once. member is the lobby's own id after
// a data change, or the user who came or went. User ids are never 0, so the default except leaves
// nobody out.
void LobbyService::notifyMembers(uint64_t lobby, uint64_t member, uint64_t except) {
    const LobbyTable::Lobby* l = table_.find(lobby);
    if (!l) return;
    LobbyMessage u;
    u.type = LobbyMsg::LobbyDataUpdate;
    u.lobby = lobby;
    u.user = member;
    u.lobbies = {l->info};
    std::vector<uint8_t> frame;
    writeLobbyFrame(u, frame);
    for (uint64_t id : l->members) {
        if (id == except) continue;
        if (Connection* c = online(id)) {
            c->out.insert(c->out.end(), frame.begin(), frame.end());
            // Only marks the connection: drop() would make the user leave its lobbies and so
            // change or free l->members under this loop.
            if (c->out.size() > settings_.maxPendingOutputBytes) c->closing = true;
        }
    }
}

// Runs only for signed-in clients, so c.user is set. Table calls that return a string use "" for
// success and otherwise put the reason in code.
void LobbyService::handleRequest(Connection& c, const LobbyMessage& m) {
    LobbyMessage a;
    a.request = m.request;
    LobbyErrorCode code = LobbyErrorCode::Refused;
    switch (m.type) {
        case LobbyMsg::CreateLobby: {
            auto r = table_.create(c.user, LobbyType(m.code), m.number);
            a.type = LobbyMsg::LobbyCreated;
            a.code = uint8_t(r.result);
            // A success sends two frames with the same request number, LobbyCreated and then
            // LobbyEnter; a failure sends only the first, with the result in code.
            if (r.result == LobbyResult::Ok) a.lobbies = {infoOf(r.lobby)};
            send(c, a);
            if (r.result == LobbyResult::Ok) {
                LobbyMessage e;
                e.type = LobbyMsg::LobbyEnter;
                e.request = m.request;
                e.lobby = r.lobby;
                e.code = uint8_t(LobbyEnterResponse::Success);
                e.lobbies = {infoOf(r.lobby)};
                send(c, e);
            }
            return;
        }
        case LobbyMsg::SetLobbyData: {
            std::string why = table_.setData(c.user, m.lobby, m.key, m.value, code);
            if (!why.empty()) return sendError(c, m.request, code, why);
            // No separate answer on success: the owner is a member and gets the update like the
            // rest.
            return notifyMembers(m.lobby, m.lobby);
        }
        case LobbyMsg::SetLobbyJoinable: {
            std::string why = table_.setJoinable(c.user, m.lobby, m.code != 0, code);
            if (!why.empty()) return sendError(c, m.request, code, why);
            return notifyMembers(m.lobby, m.lobby);
        }
        case LobbyMsg::JoinLobby: {
            auto r = table_.join(c.user, m.lobby);
            a.type = LobbyMsg::LobbyEnter;
            a.lobby = m.lobby;
            a.code = uint8_t(r);
            if (r == LobbyEnterResponse::Success) a.lobbies = {infoOf(m.lobby)};
            send(c, a);
            // The joiner already got the state in its own answer and is left out. Joining a lobby
            // one is already in also succeeds and notifies the others again.
            if (r == LobbyEnterResponse::Success) notifyMembers(m.lobby, c.user, c.user);
            return;
        }
        case LobbyMsg::LeaveLobby: {
            auto r = table_.leave(c.user, m.lobby);
            if (!r.wasMember) return sendError(c, m.request, LobbyErrorCode::NotMember, "not a member of that lobby");
            // Success is not answered. When the last member left, the lobby is gone and nobody
            // remains to tell.
            if (!r.removed) notifyMembers(m.lobby, c.user);
            return;
        }
        case LobbyMsg::RequestLobbyList: {
            a.type = LobbyMsg::LobbyMatchList;
            // As many matches as one frame holds (lobbies with large data may cut the list short).
            size_t budget = kMaxFrameBody - 16;
            for (uint64_t id : table_.search(m.filters)) {
                LobbyInfo info = infoOf(id);
                size_t bytes = encodedLobbyInfoBytes(info);
                // Stops at the first entry that does not fit: with 1000 bytes left, entries of 600
                // and 300 go in, and one of 200 ends the list at the 100 left.
                if (bytes > budget) break;
                budget -= bytes;
                a.lobbies.push_back(std::move(info));
            }
            return send(c, a);
        }
        case LobbyMsg::InviteUser: {
            // Checked before table_.invite(), so an offline user never takes up an invitation
            // slot.
            Connection* to = online(m.user);
            if (!to || !to->user) return sendError(c, m.request, LobbyErrorCode::Refused, "that user is not online");
            std::string why = table_.invite(c.user, m.lobby, m.user, code);
            if (!why.empty()) return sendError(c, m.request, code, why);
            LobbyMessage j;
            j.type = LobbyMsg::JoinRequested;
            j.lobby = m.lobby;
            j.user = c.user;
            return send(*to, j);
        }
        case LobbyMsg::ResolvePeer: {
            // Only one's own address or that of someone sharing a lobby: the
            // service does not hand out addresses to strangers.
            a.type = LobbyMsg::PeerAddress;
            a.user = m.user;
            Connection* p = online(m.user);
            // An offline user, one without a port and a stranger all give the same answer, with
            // code, address and port left at their defaults, so the asker cannot tell them apart.
            if (p && p->peerPort && (m.user == c.user || table_.shareLobby(c.user, m.user))) {
                a.code = 1;
                a.address = addressAsSeenBy(p->address, c.address, localAddressOf(c.fd.get()));
                a.port = p->peerPort;
            }
            return send(c, a);
        }
        case LobbyMsg::VerifyTicket: {
            a.type = LobbyMsg::TicketVerdict;
            a.user = m.user;
            // online() finds a user only while connected, so a ticket stops verifying once its
            // owner disconnects; until then it can be checked repeatedly.
            Connection* p = online(m.user);
            if (!p)
                a.value = "no such user is signed in";
            else if (!sameBytes(p->ticket, m.bytes))
                a.value = "the ticket was not issued to that user";
            else
                a.code = 1;
            return send(c, a);
        }
        case LobbyMsg::SetPeerPort:
            // A port of 0 makes ResolvePeer withhold this user's address.
            c.peerPort = m.port;
            return;
        default:
            // Reached only for a type that isLobbyRequest() accepts but no case above handles.
            return sendError(c, m.request, LobbyErrorCode::BadRequest, "not a request");
    }
}

}  // namespace tp
