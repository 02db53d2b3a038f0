// Feeds arbitrary bytes to the save-file reader. Any crash, sanitizer report
// or runaway allocation is a fault; accepted input must survive a re-encode.
// Random bytes rarely carry a matching checksum, so each input is tried twice:
// as a whole file, and (when it looks like one) with its header's size and
// checksum recomputed so the mutations reach the structure behind them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/storage/crc32.h"
#include "engine/storage/object_graph.h"
#include "game/menu/PlayerData.h"

namespace {

void check(std::string_view bytes) {
    std::string error;
    auto rec = tetrapod::PlayerData::deserialize(bytes, &error);
    if (rec) {
        // What was read writes back and reads to the same record.
        auto again = tetrapod::PlayerData::deserialize(rec->serialize());
        if (!again) std::abort();
        // Compare bit patterns through a second encode: NaN times compare unequal.
        if (again->serialize() != rec->serialize()) std::abort();
        // Sanitising leaves nothing for a second pass to replace.
        tetrapod::PlayerData clean = *rec;
        clean.sanitize();
        if (!clean.sanitize().empty()) std::abort();
    } else if (error.empty()) {
        std::abort();  // a rejection always says why
    }
    // The generic reader on its own, for graphs of any shape.
    tp::GraphReadResult g = tp::readObjectGraph(bytes);
    if (g && !tp::readObjectGraph(tp::writeObjectGraph(*g.root))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    if (size >= tp::kObjectGraphHeaderSize) {
        std::string fixed(bytes);
        uint32_t payload = static_cast<uint32_t>(size - tp::kObjectGraphHeaderSize);
        uint32_t sum = tp::crc32(std::string_view(fixed).substr(tp::kObjectGraphHeaderSize));
        std::memcpy(fixed.data() + 8, &payload, 4);
        std::memcpy(fixed.data() + 12, &sum, 4);
        check(fixed);
    }
    return 0;
}
