// Feeds arbitrary bytes to the lobby protocol reader, as one message body
// and as a stream of frames. Any crash or sanitizer report is a fault; an
// accepted body must write back to exactly its own bytes (the encoding is
// canonical) and read again to the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/lobby/lobby_protocol.h"

namespace {

void checkBody(std::span<const uint8_t> body) {
    std::string why;
    auto m = tp::decodeLobbyBody(body, why);
    if (!m) {
        if (why.empty()) std::abort();  // every refusal says why
        return;
    }
    std::vector<uint8_t> again = tp::encodeLobbyBody(*m);
    if (again.size() != body.size() || !std::equal(again.begin(), again.end(), body.begin())) std::abort();
    auto back = tp::decodeLobbyBody(again, why);
    if (!back || !(*back == *m)) std::abort();
    std::vector<uint8_t> frame;
    tp::writeLobbyFrame(*m, frame);
    if (frame.size() != body.size() + tp::kFrameHeaderBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    checkBody(in);
    // The same bytes as frames, the way both ends split their stream.
    size_t pos = 0;
    while (size - pos >= tp::kFrameHeaderBytes) {
        size_t len = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
        if (size - pos - tp::kFrameHeaderBytes < len) break;
        checkBody(in.subspan(pos + tp::kFrameHeaderBytes, len));
        pos += tp::kFrameHeaderBytes + len;
    }
    return 0;
}
