#pragma once
// A self-describing binary object-graph format for saved records.
//
// Every record is written with its class name and its member names and types
// in order, then the values; texts and arrays are objects of their own that
// members refer to by object id (0 = null). A header with a magic, a format
// version and a CRC-32 of the payload lets the reader detect damage. The
// reader accepts only a tree (every object referred to exactly once, the root
// never) and caps every length by the bytes that remain, so hostile input can
// neither loop nor allocate without bound.
//
// Layout, little-endian:
//   header  "TPOG" | u16 version | u16 flags (0) | u32 payload size | u32 crc32(payload)
//   payload u32 object count | u32 root id | objects with ids 1..count in order
//   object  u8 kind, then
//     record      str class | u32 n | n x (str name, u8 type) | n values
//     text        str
//     float array u32 n | n x f32
//     text array  u32 n | n x u32 text id
//   value   bool u8 (0/1) | int32 i32 | float32 f32 | other types u32 object id
//   str     u32 size | bytes

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

enum class MemberType : uint8_t {
    Bool = 1,
    Int32 = 2,
    Float32 = 3,
    Text = 4,        // reference to a text object, may be null
    FloatArray = 5,  // reference to a float array, may be null
    TextArray = 6,   // reference to an array of texts, may be null
    Record = 7,      // reference to another record, may be null
};

std::string_view memberTypeName(MemberType t);

struct GraphRecord;

// One member's value; only the field that matches `type` is meaningful. For
// reference types an empty optional / null pointer is a null reference.
struct GraphValue {
    MemberType type = MemberType::Int32;
    bool boolean = false;
    int32_t integer = 0;
    float number = 0;
    std::optional<std::string> text;
    std::optional<std::vector<float>> floats;
    std::optional<std::vector<std::string>> texts;
    std::unique_ptr<GraphRecord> record;

    static GraphValue ofBool(bool v);
    static GraphValue ofInt(int32_t v);
    static GraphValue ofFloat(float v);
    static GraphValue ofText(std::optional<std::string> v);
    static GraphValue ofFloats(std::optional<std::vector<float>> v);
    static GraphValue ofTexts(std::optional<std::vector<std::string>> v);
    static GraphValue ofRecord(std::optional<GraphRecord> v);
};

struct GraphMember {
    std::string name;
    GraphValue value;
};

struct GraphRecord {
    std::string className;
    std::vector<GraphMember> members;

    GraphRecord& add(std::string name, GraphValue v);
    const GraphValue* find(std::string_view name) const;
};

inline constexpr uint16_t kObjectGraphVersion = 1;
// Deepest record nesting either side accepts; keeps the reader's recursion bounded.
inline constexpr size_t kObjectGraphMaxDepth = 32;
inline constexpr size_t kObjectGraphHeaderSize = 16;

// Returns the encoded bytes, or an empty string (with *error set) when the
// graph nests deeper than kObjectGraphMaxDepth or a length exceeds 2^31 - 1.
std::string writeObjectGraph(const GraphRecord& root, std::string* error = nullptr);

struct GraphReadResult {
    std::optional<GraphRecord> root;  // set on success
    std::string error;                // why the bytes were rejected
    explicit operator bool() const { return root.has_value(); }
};

GraphReadResult readObjectGraph(std::string_view bytes);

}  // namespace tp
