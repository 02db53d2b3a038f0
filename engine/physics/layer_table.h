#pragma once
// The 32 physics layers of one world: their names and which pairs collide.
// The engine names only "Default" (0) and "Ignore Raycast" (2); a game
// registers its own layers on each world's physics before building scenes.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tp {

// A layer name that is unknown, taken or out of range.
class LayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LayerTable {
public:
    static constexpr int kCount = 32;

    LayerTable();

    // Names layer `index`. Naming a layer again with its own name is allowed;
    // an index outside 0..31, an empty name, a name used by another layer or a
    // layer named otherwise throws LayerError and changes nothing.
    void add(int index, std::string_view name);
    // The layer with the name, or -1.
    int find(std::string_view name) const;
    // The layer with the name; throws LayerError (listing the known names) when none has it.
    int index(std::string_view name) const;
    // "" for unnamed or out of range.
    std::string_view name(int index) const;
    // Mask of the named layers; throws LayerError on an unknown name.
    uint32_t mask(std::initializer_list<std::string_view> names) const;
    // "Default, Ignore Raycast, ..." in index order.
    std::string names() const;

    // Collision matrix (symmetric; every pair collides until told otherwise).
    // Indices outside 0..31 throw LayerError.
    void setCollides(int a, int b, bool collide);
    bool collides(int a, int b) const { return (collide_[size_t(a & 31)] >> (b & 31)) & 1u; }
    // Whether any pair was ever switched off (the contact filter skips its
    // per-part check until then).
    bool edited() const { return edited_; }

private:
    std::array<std::string, kCount> names_;
    std::array<uint32_t, kCount> collide_;
    bool edited_ = false;
};

}  // namespace tp
