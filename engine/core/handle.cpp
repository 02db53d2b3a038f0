/*
 * Hands out numbered slots for live objects and recycles them. Releasing a slot advances its
 * generation before the index goes on the free list, so ids from the earlier use no longer match.
 */
#include "engine/core/handle.h"

namespace tp {

std::vector<SlotTable::Slot>& SlotTable::slots() {
    static std::vector<Slot> s;
    return s;
}

std::vector<uint32_t>& SlotTable::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

SlotId SlotTable::acquire(Object* obj) {
    auto& s = slots();
    auto& f = freeList();
    uint32_t index;
    if (!f.empty()) {
        // The slot freed last is reused first, with the generation release left in it.
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].object = obj;
    return {index, s[index].generation};
}

void SlotTable::release(SlotId id) {
    auto& s = slots();
    // A repeated release fails the generation test, so an index cannot enter the free list twice.
    if (id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].object = nullptr;
    // Generation 0 is never handed out, so a default Ref never matches a slot.
    if (++s[id.index].generation == 0) s[id.index].generation = 1;
    freeList().push_back(id.index);
}

size_t SlotTable::liveCount() {
    return slots().size() - freeList().size();
}

}  // namespace tp
