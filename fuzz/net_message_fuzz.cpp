// The reliable channel's reader: a packet as a batch of frames and as one
// message. Whatever it accepts must write back to the same bytes, and read
// back to the same message (write, read, write).
#include <cstdlib>
#include <string>

#include "engine/net/protocol.h"

namespace {

using namespace tp::net;

void roundTrip(ByteView bytes) {
    std::string error;
    std::optional<NetMessage> msg = decodeMessage(bytes, error);
    if (!msg) {
        if (error.empty()) std::abort();  // a refusal always says why
        return;
    }
    Bytes once;
    encodeMessage(*msg, once);
    if (once != Bytes(bytes.begin(), bytes.end())) std::abort();  // only canonical encodings are read
    std::optional<NetMessage> again = decodeMessage(once, error);
    if (!again || !(*again == *msg)) std::abort();
    Bytes twice;
    encodeMessage(*again, twice);
    if (twice != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteView in(data, size);
    std::string error;
    Bytes rebuilt;
    bool whole = forEachFrame(in, error, [&](ByteView m) {
        roundTrip(m);
        appendFrame(rebuilt, m);
    });
    if (whole && rebuilt != Bytes(in.begin(), in.end())) std::abort();
    roundTrip(in);
    return 0;
}
