/*
 * Turns a tree of GraphRecord values into bytes and back. Writing first counts the objects and
 * checks lengths and depth, then emits the payload in one pass and puts a header with its size and
 * checksum in front. Reading checks that header, parses the payload into a flat list of raw
 * objects, checks the references between them, and only then builds nested records by moving data
 * out of the list. Parsing, linking and building must stay in that order, since building indexes
 * the list by ids that linking has checked. The first failure ends the work and supplies the error
 * message.
 */
#include "engine/storage/object_graph.h"

#include <bit>
#include <cstring>
#include <utility>

#include "engine/storage/crc32.h"

namespace tp {

namespace {

// Written without a terminating zero, so compare or append exactly four bytes.
constexpr char kMagic[4] = {'T', 'P', 'O', 'G'};

// Every number in the file is little-endian, whatever the processor, so a
// record written on one device loads on any other.
void appendLE(std::string& out, uint64_t v, int bytes) {
    // The cast keeps only the low byte of the shifted value: 0x0102 with bytes = 2 becomes 02,
    // then 01.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(uint8_t(v >> (8 * i))));
}
// Does no bounds check; the caller must know that `bytes` bytes exist from `at` on.
uint64_t readLE(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    // char may be signed, so the byte goes through uint8_t before widening. Otherwise 0xFF would
    // widen to all ones and overwrite the higher bytes.
    for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<uint8_t>(in[at + size_t(i)])) << (8 * i);
    return v;
}

// These numbers are stored in the file, so changing one makes existing files unreadable.
enum class Kind : uint8_t { Record = 1, Text = 2, FloatArray = 3, TextArray = 4 };

// Relies on the reference types being contiguous in MemberType, from Text to Record. A scalar type
// added between them would be taken for a reference.
bool isReference(MemberType t) { return t >= MemberType::Text && t <= MemberType::Record; }

// Meaningful only for types that pass isReference; a scalar would fall through to Record.
Kind kindFor(MemberType t) {
    switch (t) {
        case MemberType::Text: return Kind::Text;
        case MemberType::FloatArray: return Kind::FloatArray;
        case MemberType::TextArray: return Kind::TextArray;
        default: return Kind::Record;
    }
}

// ---- writing ---------------------------------------------------------------

class Writer {
public:
    // Also bounds the object count, which the format stores in 32 bits too.
    static constexpr size_t kMaxLength = 0x7FFFFFFFu;

    // Objects are numbered in the order they are written: a record first, then
    // (depth first) whatever its members refer to. Ids are known up front by
    // counting, so each object is written in one pass.
    bool write(const GraphRecord& root, std::string& out, std::string* error) {
        // Counting also does all the refusing, and it runs before the first byte is appended, so a
        // refused graph leaves `out` as it was.
        if (!countRecord(root, 1, error)) return false;
        if (count_ > kMaxLength) {
            if (error) *error = "too many objects";
            return false;
        }
        putU32(out, static_cast<uint32_t>(count_));
        // The root is written first, so its id is 1.
        putU32(out, 1);
        next_ = 1;
        writeRecord(root, out);
        return true;
    }

private:
    // Adds up over the whole countRecord walk and is not reset by write, so each graph needs a
    // Writer of its own.
    size_t count_ = 0;
    // The id that the next object written will have. It must advance once per object, or the ids
    // stored in references drift away from the real positions.
    uint32_t next_ = 1;

    // Walks the tree before writing. The root has depth 1, so 32 nested records pass and a 33rd is
    // refused; this also bounds the recursion of subtreeSize and writeRecord, which have no depth
    // check.
    bool countRecord(const GraphRecord& r, size_t depth, std::string* error) {
        if (depth > kObjectGraphMaxDepth) {
            if (error) *error = "records nest deeper than " + std::to_string(kObjectGraphMaxDepth);
            return false;
        }
        ++count_;
        // Lengths are stored as 32-bit counts; refuse rather than wrap.
        auto tooLong = [&](size_t n, const std::string& what) {
            if (n <= kMaxLength) return false;
            if (error) *error = what + " is too long to store";
            return true;
        };
        // The class name is cut to 32 characters so that the message stays short even when the
        // name itself is what is too long.
        if (tooLong(r.className.size(), "class name " + r.className.substr(0, 32)) ||
            tooLong(r.members.size(), "member list of " + r.className))
            return false;
        for (const auto& m : r.members) {
            const GraphValue& v = m.value;
            // Looks at whichever fields are filled, not at v.type.
            if (tooLong(m.name.size(), "member name") || (v.text && tooLong(v.text->size(), m.name)) ||
                (v.floats && tooLong(v.floats->size(), m.name)) || (v.texts && tooLong(v.texts->size(), m.name)))
                return false;
            if (v.texts)
                for (const auto& t : *v.texts)
                    if (tooLong(t.size(), "element of " + m.name)) return false;
            // These counts must agree with subtreeSize and with what writeRecord emits, as the
            // total goes into the payload's first field. A text array of three strings counts as
            // four objects, the array and its texts; a null reference counts as none.
            switch (v.type) {
                case MemberType::Text: count_ += v.text ? 1 : 0; break;
                case MemberType::FloatArray: count_ += v.floats ? 1 : 0; break;
                case MemberType::TextArray:
                    if (v.texts) count_ += 1 + v.texts->size();
                    break;
                case MemberType::Record:
                    // The nested call counts the record itself, so nothing is added here.
                    if (v.record && !countRecord(*v.record, depth + 1, error)) return false;
                    break;
                default: break;
            }
        }
        return true;
    }

    static void putU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
    static void putU32(std::string& out, uint32_t v) { appendLE(out, v, 4); }
    // Stores the bit pattern, so negative zero and infinities come back unchanged.
    static void putF32(std::string& out, float v) { putU32(out, std::bit_cast<uint32_t>(v)); }
    static void putStr(std::string& out, std::string_view s) {
        // The cast loses nothing, because countRecord has already refused longer strings.
        putU32(out, static_cast<uint32_t>(s.size()));
        out.append(s);
    }

    // Size of the subtree a reference member points at, in objects.
    static uint32_t subtreeSize(const GraphValue& v) {
        // Uses the same counting rules as countRecord. Each ancestor walks a nested record again
        // when it assigns ids, so the cost grows with depth, which countRecord has limited.
        switch (v.type) {
            case MemberType::Text: return v.text ? 1 : 0;
            case MemberType::FloatArray: return v.floats ? 1 : 0;
            case MemberType::TextArray: return v.texts ? 1 + static_cast<uint32_t>(v.texts->size()) : 0;
            case MemberType::Record: {
                if (!v.record) return 0;
                uint32_t n = 1;
                for (const auto& m : v.record->members) n += subtreeSize(m.value);
                return n;
            }
            default: return 0;
        }
    }

    void writeRecord(const GraphRecord& r, std::string& out) {
        // After this step next_ is the id of the record's first child, if it has one.
        ++next_;  // this record's id was handed out by the referrer
        putU8(out, static_cast<uint8_t>(Kind::Record));
        putStr(out, r.className);
        putU32(out, static_cast<uint32_t>(r.members.size()));
        // All names and types come before the first value. Reader::object reads them in the same
        // two passes, so both sides must change together.
        for (const auto& m : r.members) {
            putStr(out, m.name);
            putU8(out, static_cast<uint8_t>(m.value.type));
        }
        // Children follow this record in member order, so their ids are the
        // running id plus the sizes of the subtrees before them.
        uint32_t childId = next_;
        // Gives each child its id before the child is written. For a root with a text, an array of
        // two texts and a record, childId starts at 2: the text gets 2, the array 3 (its texts
        // take 4 and 5) and the record 3 + 3 = 6.
        for (const auto& m : r.members) {
            const GraphValue& v = m.value;
            switch (v.type) {
                case MemberType::Bool: putU8(out, v.boolean ? 1 : 0); break;
                case MemberType::Int32: putU32(out, static_cast<uint32_t>(v.integer)); break;
                case MemberType::Float32: putF32(out, v.number); break;
                default: {
                    uint32_t n = subtreeSize(v);
                    // The size is 0 exactly when the reference is null, so 0 is stored as the id
                    // and childId does not move.
                    putU32(out, n ? childId : 0);
                    childId += n;
                }
            }
        }
        // Writes the children themselves, in the same member order in which the loop above gave
        // out ids. Another order would make references point at the wrong objects.
        for (const auto& m : r.members) {
            const GraphValue& v = m.value;
            switch (v.type) {
                case MemberType::Text:
                    if (v.text) {
                        // The id is not needed here, but a record written later starts its own
                        // child ids from next_.
                        ++next_;
                        putU8(out, static_cast<uint8_t>(Kind::Text));
                        putStr(out, *v.text);
                    }
                    break;
                case MemberType::FloatArray:
                    if (v.floats) {
                        ++next_;
                        putU8(out, static_cast<uint8_t>(Kind::FloatArray));
                        putU32(out, static_cast<uint32_t>(v.floats->size()));
                        for (float f : *v.floats) putF32(out, f);
                    }
                    break;
                case MemberType::TextArray:
                    if (v.texts) {
                        // The array takes this id and its texts follow at once, so their ids can
                        // be listed before they are written: array 3 with two texts lists 4 and 5.
                        uint32_t arrayId = next_++;
                        putU8(out, static_cast<uint8_t>(Kind::TextArray));
                        putU32(out, static_cast<uint32_t>(v.texts->size()));
                        for (uint32_t i = 0; i < v.texts->size(); ++i) putU32(out, arrayId + 1 + i);
                        for (const auto& s : *v.texts) {
                            ++next_;
                            putU8(out, static_cast<uint8_t>(Kind::Text));
                            putStr(out, s);
                        }
                    }
                    break;
                case MemberType::Record:
                    // No increment here, since writeRecord advances next_ for the record it
                    // writes.
                    if (v.record) writeRecord(*v.record, out);
                    break;
                default: break;
            }
        }
    }
};

// ---- reading ---------------------------------------------------------------

struct RawMember {
    std::string name;
    // Has no default; Reader::object sets it once the stored byte is known to be a valid type.
    MemberType type;
    bool boolean = false;
    int32_t integer = 0;
    float number = 0;
    // Object id as read from the file, 0 for null. It must not be used as an index until link has
    // accepted it.
    uint32_t ref = 0;
};

// One object as parsed, before references are resolved. Only the fields for its kind are filled,
// and build later moves them out.
struct RawObject {
    Kind kind = Kind::Record;
    std::string className;      // record
    std::vector<RawMember> members;
    std::string text;           // text
    std::vector<float> floats;  // float array
    std::vector<uint32_t> refs; // text array
    // How many references point here. link refuses a second one, which lets build move the
    // contents out instead of copying them.
    uint32_t parents = 0;
    // Set when build reaches the object; one still unset afterwards hangs from nothing that the
    // root leads to.
    bool visited = false;
};

// Parses one payload from front to back. The helpers return false after setting error_, so each
// caller just passes the failure up and run turns it into a result.
class Reader {
public:
    explicit Reader(std::string_view payload) : data_(payload) {}

    // Parses every object, then links, then builds. A reference may point forward to an object not
    // read yet, which is why none can be checked during parsing.
    GraphReadResult run() {
        GraphReadResult res;
        uint32_t count = 0, root = 0;
        if (!u32(count, "object count") || !u32(root, "root id")) return fail();
        // Every object takes at least five bytes (kind and a length or count).
        if (count == 0 || count > remaining() / 5) {
            error_ = "object count " + std::to_string(count) + " does not fit the " +
                     std::to_string(remaining()) + " bytes left";
            return fail();
        }
        // The check above keeps this allocation in proportion to the input: a 100-byte payload has
        // 92 bytes left after the two numbers, so at most 18 objects are accepted.
        objects_.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            if (!object(objects_[i], i + 1)) return fail();
        // The objects must use up the payload exactly; leftover bytes mean the count and the
        // contents disagree.
        if (pos_ != data_.size()) {
            error_ = std::to_string(data_.size() - pos_) + " stray bytes after the last object";
            return fail();
        }
        if (!link(root)) return fail();
        GraphRecord out;
        if (!build(root, out, 1)) return fail();
        // link alone does not prove that everything hangs from the root. If objects 2 and 3 are
        // records that refer to each other, each has one parent and passes, yet build starting at
        // 1 never meets them. An object that nothing refers to is caught here as well.
        for (uint32_t i = 0; i < count; ++i)
            if (!objects_[i].visited) {
                error_ = "object " + std::to_string(i + 1) + " is not reachable from the root (a cycle)";
                return fail();
            }
        res.root = std::move(out);
        return res;
    }

private:
    // A view, so the caller's bytes must outlive the Reader. Strings are copied out of it during
    // parsing.
    std::string_view data_;
    size_t pos_ = 0;
    std::vector<RawObject> objects_;
    std::string error_;

    // Leaves root empty, which makes the result test as false.
    GraphReadResult fail() const {
        GraphReadResult r;
        r.error = error_;
        return r;
    }
    size_t remaining() const { return data_.size() - pos_; }
    bool truncated(const char* what) {
        // pos_ has not moved yet, so the message names the offset where the missing field begins.
        error_ = std::string("truncated reading ") + what + " at payload byte " + std::to_string(pos_);
        return false;
    }
    bool u8(uint8_t& v, const char* what) {
        if (remaining() < 1) return truncated(what);
        v = static_cast<uint8_t>(data_[pos_++]);
        return true;
    }
    bool u32(uint32_t& v, const char* what) {
        // Must come before readLE, which does not check bounds itself.
        if (remaining() < 4) return truncated(what);
        v = uint32_t(readLE(data_, pos_, 4));
        pos_ += 4;
        return true;
    }
    bool f32(float& v, const char* what) {
        uint32_t bits = 0;
        if (!u32(bits, what)) return false;
        v = std::bit_cast<float>(bits);
        return true;
    }
    bool str(std::string& s, const char* what) {
        uint32_t n = 0;
        if (!u32(n, what)) return false;
        // Compared before the assign, so a damaged length cannot cause an allocation larger than
        // the input left.
        if (n > remaining()) {
            error_ = std::string(what) + " length " + std::to_string(n) + " exceeds the " +
                     std::to_string(remaining()) + " bytes left";
            return false;
        }
        s.assign(data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // Reads an element count and checks that at least n elements of the given minimum size can
    // still follow. It divides rather than multiplies so that a large n cannot overflow; with 10
    // bytes left and 4-byte elements, 2 is the most accepted. elementSize must not be 0.
    bool count(uint32_t& n, size_t elementSize, const char* what) {
        if (!u32(n, what)) return false;
        if (n > remaining() / elementSize) {
            error_ = std::string(what) + " " + std::to_string(n) + " exceeds the " +
                     std::to_string(remaining()) + " bytes left";
            return false;
        }
        return true;
    }

    // Reads one object at the current position. The id serves only error messages, and references
    // are stored unchecked for link.
    bool object(RawObject& o, uint32_t id) {
        uint8_t kind = 0;
        if (!u8(kind, "object kind")) return false;
        switch (kind) {
            case static_cast<uint8_t>(Kind::Record): {
                o.kind = Kind::Record;
                uint32_t n = 0;
                if (!str(o.className, "class name")) return false;
                // A member takes at least six bytes: an empty name, a type, a bool value.
                if (!count(n, 6, "member count")) return false;
                o.members.resize(n);
                for (auto& m : o.members) {
                    uint8_t t = 0;
                    if (!str(m.name, "member name") || !u8(t, "member type")) return false;
                    // The range of MemberType. It has to be tested before the cast, and it must
                    // grow when a type is added.
                    if (t < 1 || t > 7) {
                        error_ = "member " + m.name + " of object " + std::to_string(id) +
                                 " has unknown type " + std::to_string(t);
                        return false;
                    }
                    m.type = static_cast<MemberType>(t);
                }
                // Values follow only after the whole list of names and types, so the types from
                // the first loop decide how many bytes each value takes.
                for (auto& m : o.members) {
                    switch (m.type) {
                        case MemberType::Bool: {
                            uint8_t b = 0;
                            if (!u8(b, "bool value")) return false;
                            // Only 0 and 1 are accepted, so each bool has a single encoding.
                            if (b > 1) {
                                error_ = "member " + m.name + " holds bool value " + std::to_string(b);
                                return false;
                            }
                            m.boolean = b == 1;
                            break;
                        }
                        case MemberType::Int32: {
                            uint32_t v = 0;
                            if (!u32(v, "int value")) return false;
                            // Restores negative numbers: 0xFFFFFFFF becomes -1.
                            m.integer = static_cast<int32_t>(v);
                            break;
                        }
                        case MemberType::Float32:
                            if (!f32(m.number, "float value")) return false;
                            break;
                        default:
                            // Covers the four reference types, which are all stored as an id.
                            if (!u32(m.ref, "reference")) return false;
                    }
                }
                return true;
            }
            case static_cast<uint8_t>(Kind::Text):
                o.kind = Kind::Text;
                return str(o.text, "text");
            case static_cast<uint8_t>(Kind::FloatArray): {
                o.kind = Kind::FloatArray;
                uint32_t n = 0;
                if (!count(n, 4, "float array size")) return false;
                o.floats.resize(n);
                // The result can be ignored because count has already made sure that 4 bytes per
                // element remain.
                for (auto& f : o.floats) f32(f, "float");
                return true;
            }
            case static_cast<uint8_t>(Kind::TextArray): {
                o.kind = Kind::TextArray;
                uint32_t n = 0;
                if (!count(n, 4, "text array size")) return false;
                o.refs.resize(n);
                // Cannot run short either, for the same reason as the floats above.
                for (auto& r : o.refs) u32(r, "text id");
                return true;
            }
            default:
                error_ = "object " + std::to_string(id) + " has unknown kind " + std::to_string(kind);
                return false;
        }
    }

    // Checks one reference and counts it on its target. `where` describes the referrer and opens
    // most of the messages.
    bool refer(uint32_t ref, Kind want, bool nullable, const std::string& where) {
        if (ref == 0) {
            if (nullable) return true;
            error_ = where + " is a null reference";
            return false;
        }
        if (ref > objects_.size()) {
            error_ = where + " refers to object " + std::to_string(ref) + " of " + std::to_string(objects_.size());
            return false;
        }
        // Ids start at 1 and the list at 0.
        RawObject& target = objects_[ref - 1];
        if (target.kind != want) {
            error_ = where + " refers to object " + std::to_string(ref) + " of the wrong kind";
            return false;
        }
        // The second reference to an object fails here, so sharing is refused even where it would
        // not form a cycle.
        if (++target.parents > 1) {
            error_ = "object " + std::to_string(ref) + " is referred to more than once";
            return false;
        }
        return true;
    }

    // Checks every reference's range and kind, and that the objects form a tree.
    bool link(uint32_t root) {
        // The range tests must come before the index, which would otherwise run outside the list
        // for a root id of 0 or one too large.
        if (root == 0 || root > objects_.size() || objects_[root - 1].kind != Kind::Record) {
            error_ = "root id " + std::to_string(root) + " is not a record";
            return false;
        }
        // Counts as the root's one parent, so any member that refers back to the root is refused.
        // With single parents everywhere else, build cannot come round to an object twice.
        objects_[root - 1].parents = 1;
        for (size_t i = 0; i < objects_.size(); ++i) {
            const RawObject& o = objects_[i];
            std::string id = std::to_string(i + 1);
            if (o.kind == Kind::Record) {
                for (const auto& m : o.members)
                    if (isReference(m.type) && !refer(m.ref, kindFor(m.type), true, "member " + m.name + " of object " + id))
                        return false;
            } else if (o.kind == Kind::TextArray) {
                // An element may not be null, unlike a member, because the result is a vector of
                // plain strings with no way to mark a missing one.
                for (uint32_t r : o.refs)
                    if (!refer(r, Kind::Text, false, "element of text array " + id)) return false;
            }
        }
        return true;
    }

    // Needs link to have succeeded, since ids are used as indexes without a check. It empties the
    // raw objects as it goes, so each can be built only once.
    bool build(uint32_t id, GraphRecord& out, size_t depth) {
        // The same limit as in the writer, counted from 1 at the root; it keeps a long chain of
        // records from exhausting the stack.
        if (depth > kObjectGraphMaxDepth) {
            error_ = "records nest deeper than " + std::to_string(kObjectGraphMaxDepth);
            return false;
        }
        RawObject& o = objects_[id - 1];
        o.visited = true;
        out.className = std::move(o.className);
        out.members.reserve(o.members.size());
        for (auto& m : o.members) {
            GraphValue v;
            v.type = m.type;
            // A null reference fills no field, but v.type is still set, so the member stays in the
            // record with its type.
            switch (m.type) {
                case MemberType::Bool: v.boolean = m.boolean; break;
                case MemberType::Int32: v.integer = m.integer; break;
                case MemberType::Float32: v.number = m.number; break;
                case MemberType::Text:
                    if (m.ref) {
                        objects_[m.ref - 1].visited = true;
                        v.text = std::move(objects_[m.ref - 1].text);
                    }
                    break;
                case MemberType::FloatArray:
                    if (m.ref) {
                        objects_[m.ref - 1].visited = true;
                        v.floats = std::move(objects_[m.ref - 1].floats);
                    }
                    break;
                case MemberType::TextArray:
                    if (m.ref) {
                        RawObject& arr = objects_[m.ref - 1];
                        arr.visited = true;
                        // Done before the loop so that an array without elements stays different
                        // from a null one.
                        v.texts.emplace();
                        v.texts->reserve(arr.refs.size());
                        for (uint32_t r : arr.refs) {
                            objects_[r - 1].visited = true;
                            v.texts->push_back(std::move(objects_[r - 1].text));
                        }
                    }
                    break;
                case MemberType::Record:
                    if (m.ref) {
                        v.record = std::make_unique<GraphRecord>();
                        // A failure leaves `out` partly built; run then discards it and returns
                        // only the error.
                        if (!build(m.ref, *v.record, depth + 1)) return false;
                    }
                    break;
            }
            out.members.push_back({std::move(m.name), std::move(v)});
        }
        return true;
    }
};

// The caller must have checked that four bytes exist at `at`.
uint32_t getU32(std::string_view b, size_t at) { return uint32_t(readLE(b, at, 4)); }

}  // namespace

std::string_view memberTypeName(MemberType t) {
    switch (t) {
        case MemberType::Bool: return "bool";
        case MemberType::Int32: return "int32";
        case MemberType::Float32: return "float32";
        case MemberType::Text: return "text";
        case MemberType::FloatArray: return "float array";
        case MemberType::TextArray: return "text array";
        case MemberType::Record: return "record";
    }
    // Reached only by a value outside the enum, for instance one made by a cast.
    return "unknown";
}

// These factories set the type together with its matching field, so the two cannot disagree.
GraphValue GraphValue::ofBool(bool v) { GraphValue g; g.type = MemberType::Bool; g.boolean = v; return g; }
GraphValue GraphValue::ofInt(int32_t v) { GraphValue g; g.type = MemberType::Int32; g.integer = v; return g; }
GraphValue GraphValue::ofFloat(float v) { GraphValue g; g.type = MemberType::Float32; g.number = v; return g; }
// An empty optional becomes a null reference, while an empty string is a text object of length 0.
GraphValue GraphValue::ofText(std::optional<std::string> v) {
    GraphValue g; g.type = MemberType::Text; g.text = std::move(v); return g;
}
GraphValue GraphValue::ofFloats(std::optional<std::vector<float>> v) {
    GraphValue g; g.type = MemberType::FloatArray; g.floats = std::move(v); return g;
}
GraphValue GraphValue::ofTexts(std::optional<std::vector<std::string>> v) {
    GraphValue g; g.type = MemberType::TextArray; g.texts = std::move(v); return g;
}
GraphValue GraphValue::ofRecord(std::optional<GraphRecord> v) {
    GraphValue g;
    g.type = MemberType::Record;
    // Without a value the pointer stays null, which is how a null record reference is expressed.
    if (v) g.record = std::make_unique<GraphRecord>(std::move(*v));
    return g;
}

// Appends without looking for an existing member of that name. It returns the record so that calls
// can be chained.
GraphRecord& GraphRecord::add(std::string name, GraphValue v) {
    members.push_back({std::move(name), std::move(v)});
    return *this;
}

// Returns the first match, or null if there is none. The pointer goes into members, so a later add
// may leave it dangling.
const GraphValue* GraphRecord::find(std::string_view name) const {
    for (const auto& m : members)
        if (m.name == name) return &m.value;
    return nullptr;
}

std::string writeObjectGraph(const GraphRecord& root, std::string* error) {
    std::string payload;
    Writer w;
    // An empty result always means failure, since a successful one holds at least the 16-byte
    // header.
    if (!w.write(root, payload, error)) return {};
    std::string out;
    out.reserve(kObjectGraphHeaderSize + payload.size());
    out.append(kMagic, 4);
    uint16_t version = kObjectGraphVersion, flags = 0;
    // The fields from here on must keep the order and widths that readObjectGraph expects at
    // offsets 4, 6, 8 and 12.
    appendLE(out, version, 2);
    appendLE(out, flags, 2);
    appendLE(out, static_cast<uint32_t>(payload.size()), 4);
    appendLE(out, crc32(payload), 4);
    out += payload;
    return out;
}

GraphReadResult readObjectGraph(std::string_view bytes) {
    GraphReadResult res;
    // Must come first, because the reads below use fixed offsets inside the header.
    if (bytes.size() < kObjectGraphHeaderSize) {
        res.error = "truncated header: " + std::to_string(bytes.size()) + " bytes";
        return res;
    }
    if (std::memcmp(bytes.data(), kMagic, 4) != 0) {
        res.error = "not an object-graph file (bad magic)";
        return res;
    }
    const auto version = uint16_t(readLE(bytes, 4, 2));
    const auto flags = uint16_t(readLE(bytes, 6, 2));
    // Only the exact version is accepted, neither older nor newer ones.
    if (version != kObjectGraphVersion) {
        res.error = "unsupported format version " + std::to_string(version);
        return res;
    }
    if (flags != 0) {
        res.error = "unknown header flags " + std::to_string(flags);
        return res;
    }
    uint32_t size = getU32(bytes, 8), sum = getU32(bytes, 12);
    size_t have = bytes.size() - kObjectGraphHeaderSize;
    // Tested before the checksum, so a cut-off file is reported as truncated rather than as
    // damaged.
    if (size != have) {
        res.error = size > have ? "truncated: payload of " + std::to_string(size) + " bytes, " + std::to_string(have) + " present"
                                : std::to_string(have - size) + " stray bytes after the payload";
        return res;
    }
    std::string_view payload = bytes.substr(kObjectGraphHeaderSize);
    // Covers the payload only, not the header fields.
    if (crc32(payload) != sum) {
        res.error = "checksum mismatch (damaged file)";
        return res;
    }
    // A matching checksum does not prove the structure is valid, so the Reader still checks every
    // length and reference.
    return Reader(payload).run();
}

}  // namespace tp
