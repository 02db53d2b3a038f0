/*
 * Runs delayed and repeating calls from two heaps, one for scaled and one for real time.
 * schedule() queues a call and, for an invoke, also lists its id under the owner. cancel() works
 * from that list and only marks the id; runHeap() drops marked calls once they reach the top.
 */
#include "engine/core/timers.h"

#include <algorithm>

namespace tp {

uint64_t Timers::schedule(Call c, TimeKind kind, double now) {
    c.seq = nextSeq_++;
    c.id = nextId_++;
    // c.due comes in as a delay and is stored as a clock reading: delay 2 at now 10 gives 12, and
    // a negative delay counts as 0.
    c.due = now + std::max(0.0, c.due);
    if (c.isInvoke) owners_[key(c.owner.id())].calls.emplace_back(c.id, c.name);
    uint64_t id = c.id;
    (kind == TimeKind::Scaled ? scaled_ : real_).push(std::move(c));
    return id;
}

void Timers::forget(const Call& c) {
    if (!c.isInvoke) return;
    auto it = owners_.find(key(c.owner.id()));
    if (it == owners_.end()) return;
    auto& v = it->second.calls;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.first == c.id; }), v.end());
    if (v.empty()) owners_.erase(it);
}

void Timers::cancel(SlotId owner, const std::string* name) {
    auto it = owners_.find(key(owner));
    if (it == owners_.end()) return;
    auto& v = it->second.calls;
    for (auto p = v.begin(); p != v.end();) {
        if (!name || p->second == *name) {
            // priority_queue cannot remove from its middle, so the id is marked and the entry
            // stays queued.
            cancelled_[p->first] = true;
            p = v.erase(p);
        } else {
            ++p;
        }
    }
    if (v.empty()) owners_.erase(it);
}

bool Timers::isInvoking(SlotId owner, const std::string* name) const {
    auto it = owners_.find(key(owner));
    if (it == owners_.end()) return false;
    if (!name) return !it->second.calls.empty();
    for (auto& p : it->second.calls)
        if (p.second == *name) return true;
    return false;
}

void Timers::runHeap(Heap& heap, TimeKind kind, double now,
                     const std::function<void(Component&, const std::string&)>& byName) {
    // Calls scheduled while running (including repeats) with a due time still
    // in the past run in this same pass only if they were due before it began;
    // a zero-delay repeat would otherwise loop forever.
    uint64_t seqLimit = nextSeq_;
    while (!heap.empty() && heap.top().due <= now && heap.top().seq < seqLimit) {
        // Copied out before the pop because the callback may push onto this heap.
        Call c = heap.top();
        heap.pop();
        auto cit = cancelled_.find(c.id);
        if (cit != cancelled_.end()) {
            cancelled_.erase(cit);
            continue;
        }
        Component* owner = c.owner.get();
        if (!owner) {
            forget(c);
            continue;
        }
        bool repeats = c.repeat >= 0;
        // A one-shot leaves the owner list before it runs, so cancelling from its own callback
        // cannot mark an id that is no longer queued.
        if (!repeats) forget(c);
        if (c.fn) c.fn();
        else byName(*owner, c.name);
        // The call may have cancelled itself or destroyed its owner.
        if (repeats) {
            auto again = cancelled_.find(c.id);
            if (again != cancelled_.end()) {
                cancelled_.erase(again);
                continue;
            }
            if (!c.owner.get()) {
                forget(c);
                continue;
            }
            // Counts from the previous due time, so lateness does not add up: due 1.0, repeat 0.5,
            // run at 1.2 gives 1.5. The 1e-4 floor moves the due time on even for repeat 0.
            c.due += std::max(c.repeat, 1e-4);
            c.seq = nextSeq_++;
            heap.push(std::move(c));
        }
    }
    (void)kind;
}

void Timers::run(double scaledNow, double realNow,
                 const std::function<void(Component&, const std::string&)>& byName) {
    runHeap(scaled_, TimeKind::Scaled, scaledNow, byName);
    runHeap(real_, TimeKind::Real, realNow, byName);
}

void Timers::clear() {
    scaled_ = {};
    real_ = {};
    cancelled_.clear();
    owners_.clear();
}

}  // namespace tp
