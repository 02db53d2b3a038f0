// Writes seed corpora for the network fuzzers from real encodings: one
// message of every kind, a batch of them, and a spawn with a full state.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/protocol.h"
#include "net_fuzz_probe.h"

using namespace tp::net;

namespace {

// Creates the directory on each call, so no caller has to prepare it before its first file.
void write(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(dir);
    if (FILE* f = std::fopen((dir / name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_net_seeds MESSAGE_DIR SPAWN_DIR\n");
        return 2;
    }
    tp::World world;
    auto* probe = world.createObject("P")->addComponent<fuzzing::FuzzProbe>();
    probe->number = -7;
    probe->real = 1.5f;
    probe->flag = true;
    probe->name = std::string("player one");
    probe->colour = NetColor{1, 0.5f, 0.5f, 1};
    probe->place = tp::Vec3{1, 2, 3};
    probe->words = std::vector<std::string>{"Alice", "00:12.345"};
    probe->big = 76561198000000001ull;
    // The reference is given a bare number, so no second object has to exist in the world for this
    // field to hold a non-default value.
    probe->other.setId(3);
    Bytes state;
    WireWriter w(state);
    // The spawn fuzzer reads with the same all-fields mask, so the bytes must hold the full set of
    // fields; a narrower mask here would make its reader run out of input or take one field's
    // bytes for another's.
    probe->writeFields(w, probe->allFieldsMask());

    SpawnMsg spawn{4, 1, 2, true, true, {1, 0, 2}, {0, 0, 0, 1}, state};
    NetMessage all[] = {
        HelloMsg{kProtocolVersion, 76561198000000001ull, Bytes{'t', 'i', 'c', 'k', 'e', 't'}, 0x1234567890abcdefull},
        WelcomeMsg{3}, RefuseMsg{"registration tables differ"}, SpawnBeginMsg{2}, SpawnEndMsg{}, spawn,
        DestroyMsg{4}, FieldsMsg{4, Bytes{1, 0, 3, 14, 0}}, OwnerMsg{4, kNoConnection, false},
        CommandMsg{{4, 0, 0xdeadbeef, Bytes{5, 'h', 'e', 'l', 'l', 'o'}}}, ClientCallMsg{{4, 0, 42, Bytes{2}}},
        UserMsg{7, Bytes{1, 2, 3}}, PlayerRequestMsg{},
    };
    Bytes batch;
    int i = 0;
    for (const NetMessage& m : all) {
        Bytes one;
        encodeMessage(m, one);
        // The running index keeps names distinct even if two entries share a kind name, and shows
        // the array position: the hello message ends in -0 and the player request in -12.
        write(argv[1], std::string("kind-") + messageKindName(m) + "-" + std::to_string(i++), one);
        // The same encoding goes out bare in its own file and framed in the batch, matching the
        // two ways the message fuzzer reads its input.
        appendFrame(batch, one);
    }
    write(argv[1], "batch", batch);
    Bytes spawnBytes;
    encodeMessage(spawn, spawnBytes);
    write(argv[2], "spawn", spawnBytes);
    // The spawn fuzzer tries its input both as a message and as a bare state, so the state is also
    // saved without the message around it.
    write(argv[2], "state", state);
    return 0;
}
