#pragma once
// Delayed and repeating calls owned by components, in scaled or real time.
// Two min-heaps (one per clock) keyed by due time and a sequence number, so
// calls due at the same moment run in the order they were scheduled.

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace tp {

class Timers {
public:
    struct Call {
        Ref<Component> owner;
        std::string name;            // invoke name (empty for waits)
        std::function<void()> fn;    // empty: call the owner's reflected method `name`
        double due = 0;
        double repeat = -1;          // seconds between repeats; < 0 runs once
        bool isInvoke = true;        // invokes can be cancelled by name; waits cannot
        uint64_t seq = 0;
        uint64_t id = 0;
    };

    uint64_t schedule(Call c, TimeKind kind, double now);
    // Cancels the owner's invokes (all of them, or those named `name`).
    void cancel(SlotId owner, const std::string* name);
    bool isInvoking(SlotId owner, const std::string* name) const;
    // Runs every call due at or before the given clock readings.
    // `byName` runs a call without a callback on its owner.
    void run(double scaledNow, double realNow, const std::function<void(Component&, const std::string&)>& byName);
    size_t pending() const { return scaled_.size() + real_.size() - cancelled_.size(); }
    void clear();

private:
    struct Later {
        bool operator()(const Call& a, const Call& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    using Heap = std::priority_queue<Call, std::vector<Call>, Later>;
    void runHeap(Heap& heap, TimeKind kind, double now, const std::function<void(Component&, const std::string&)>& byName);
    static uint64_t key(SlotId s) { return (uint64_t(s.index) << 32) | s.generation; }

    Heap scaled_, real_;
    uint64_t nextSeq_ = 1;
    uint64_t nextId_ = 1;
    // Ids of calls cancelled while still in a heap; skipped when they come due.
    std::unordered_map<uint64_t, bool> cancelled_;
    // Live invoke ids per owner, for cancel and isInvoking without a heap scan.
    struct OwnerCalls { std::vector<std::pair<uint64_t, std::string>> calls; };
    std::unordered_map<uint64_t, OwnerCalls> owners_;
    void forget(const Call& c);
};

}  // namespace tp
