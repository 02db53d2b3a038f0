// Spawn payloads: a spawn message's full state read into a replicated
// component with a field of every kind. Accepted state must write back to the
// same bytes and read back to the same values (write, read, write).
#include <cstdlib>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/protocol.h"
#include "net_fuzz_probe.h"

namespace {

using namespace tp::net;
using tp::net::fuzzing::FuzzProbe;

struct Probes {
    tp::World world;
    FuzzProbe* a;
    FuzzProbe* b;
    Probes() {
        tp::Log::setPrintToStderr(false);
        a = world.createObject("A")->addComponent<FuzzProbe>();
        b = world.createObject("B")->addComponent<FuzzProbe>();
    }
};

void checkState(ByteView state) {
    static Probes p;
    WireReader r(state);
    if (!p.a->readFields(r, p.a->allFieldsMask()) || !r.expectEnd("state")) {
        if (r.error().empty()) std::abort();
        return;
    }
    Bytes once;
    WireWriter w(once);
    p.a->writeFields(w, p.a->allFieldsMask());
    if (once != Bytes(state.begin(), state.end())) std::abort();
    WireReader again(once);
    if (!p.b->readFields(again, p.b->allFieldsMask()) || !again.expectEnd("state")) std::abort();
    Bytes twice;
    WireWriter w2(twice);
    p.b->writeFields(w2, p.b->allFieldsMask());
    if (twice != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteView in(data, size);
    std::string error;
    if (std::optional<NetMessage> msg = decodeMessage(in, error))
        if (auto* spawn = std::get_if<SpawnMsg>(&*msg)) checkState(spawn->state);
    checkState(in);  // the state on its own
    return 0;
}
