// Layer names and the collision matrix of one world, and the scene-wide
// lookups on the current world's table.
#include "engine/physics/layer_table.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace tp {

namespace {
// Stores the layer names as 32 strings and the collision pairs as 32 rows of bits, where bit b of
// row a tells whether a and b collide. LayerTable throws on a bad index or name when registering,
// while the Layers functions at the end answer from the current world's table with return values
// or a log line. Name searches go through find, whose -1 becomes an exception in index and a
// logged error in Layers::mask.
void checkIndex(int index, const char* what) {
    if (index < 0 || index >= LayerTable::kCount)
        throw LayerError(std::string(what) + ": layer " + std::to_string(index) + " is out of range (0..31)");
}
}  // namespace

LayerTable::LayerTable() {
    collide_.fill(0xffffffffu);
    names_[size_t(Layers::kDefault)] = "Default";
    names_[size_t(Layers::kIgnoreRaycast)] = "Ignore Raycast";
}

void LayerTable::add(int index, std::string_view name) {
    checkIndex(index, "registering a physics layer");
    if (name.empty()) throw LayerError("registering physics layer " + std::to_string(index) + ": empty name");
    int other = find(name);
    if (other >= 0 && other != index)
        throw LayerError("physics layer '" + std::string(name) + "' is already layer " + std::to_string(other));
    const std::string& current = names_[size_t(index)];
    if (!current.empty() && current != name)
        throw LayerError("physics layer " + std::to_string(index) + " is already named '" + current + "'");
    // Written only after the checks above, so a throw leaves the table as it was.
    names_[size_t(index)] = std::string(name);
}

int LayerTable::find(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this an empty name would match the first
    // unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[size_t(i)] == name) return i;
    return -1;
}

int LayerTable::index(std::string_view name) const {
    int i = find(name);
    if (i < 0) throw LayerError("unknown physics layer '" + std::string(name) + "' (known: " + names() + ")");
    return i;
}

std::string_view LayerTable::name(int index) const {
    if (index < 0 || index >= kCount) return {};
    return names_[size_t(index)];
}

uint32_t LayerTable::mask(std::initializer_list<std::string_view> names) const {
    uint32_t m = 0;
    // "Default" and "Ignore Raycast" give 1 | 4 = 5; an empty list gives 0.
    for (auto n : names) m |= 1u << index(n);
    return m;
}

std::string LayerTable::names() const {
    std::string out;
    for (const std::string& n : names_) {
        if (n.empty()) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

void LayerTable::setCollides(int a, int b, bool collide) {
    checkIndex(a, "layer collision");
    checkIndex(b, "layer collision");
    // Both rows are kept equal so that collides can read just one: switching off 3 and 5 clears
    // bit 5 of row 3 and bit 3 of row 5.
    auto set = [&](int x, int y) {
        if (collide) collide_[size_t(x)] |= 1u << y;
        else collide_[size_t(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Stays set even when the pair is switched on again.
    if (!collide) edited_ = true;
}

// ------------------------------------------------------------------ current world

namespace {
const LayerTable& currentTable() {
    static const LayerTable builtIn;  // without physics: the engine's own names only
    auto* p = PhysicsWorld::current();
    return p ? p->layers() : builtIn;
}
}  // namespace

int Layers::nameToLayer(std::string_view name) { return currentTable().find(name); }

// The view points into the table's own string, so it must not outlive the table.
std::string_view Layers::layerToName(int layer) { return currentTable().name(layer); }

uint32_t Layers::mask(std::initializer_list<std::string_view> names) {
    const LayerTable& t = currentTable();
    uint32_t m = 0;
    for (auto n : names) {
        int l = t.find(n);
        if (l < 0) Log::error("unknown physics layer '" + std::string(n) + "' (known: " + t.names() + ")");
        else m |= 1u << l;
    }
    return m;
}

}  // namespace tp
