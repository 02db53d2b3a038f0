#pragma once
// Generational handles. Every scene object and component registers a slot in one
// process-wide table; a Ref holds the slot index and the generation it saw. Once
// the target is destroyed the slot's generation moves on and the Ref reads empty,
// so "call it if it still exists" is a plain `if (auto* p = ref.get())`.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tp {

class Object;

struct SlotId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool operator==(const SlotId&) const = default;
};

class SlotTable {
public:
    static SlotId acquire(Object* obj);
    static void release(SlotId id);
    static Object* lookup(SlotId id) {
        auto& s = slots();
        if (id.index >= s.size()) return nullptr;
        const Slot& e = s[id.index];
        return e.generation == id.generation ? e.object : nullptr;
    }
    static size_t liveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeList();
};

// Base of everything a handle can point to.
class Object {
public:
    Object() : slot_(SlotTable::acquire(this)) {}
    virtual ~Object() { SlotTable::release(slot_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    SlotId slotId() const { return slot_; }

private:
    SlotId slot_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) id_ = static_cast<const Object*>(p)->slotId();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return static_cast<T*>(SlotTable::lookup(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { id_ = {}; }
    SlotId id() const { return id_; }

private:
    SlotId id_;
};

}  // namespace tp
