// Object-graph format: round trips, layout checks and hostile input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "engine/storage/crc32.h"
#include "engine/storage/object_graph.h"
#include "engine/storage/record_schema.h"

using namespace tp;

namespace {

struct Inner {
    // Inner serves both as a required nested record and as an optional one, so the same layout is
    // tested with and without null.
    int32_t level = 0;
    std::string label;
    bool operator==(const Inner&) const = default;
};

struct Outer {
    std::string name = "x";
    bool on = false;
    int32_t count = 0;
    float speed = 0;
    std::array<float, 3> times{};
    std::vector<float> samples;
    // The optional keeps a null text apart from an empty one; a plain std::string member has no
    // way to hold null.
    std::optional<std::string> note;
    std::optional<std::vector<std::string>> keys;
    Inner inner;
    std::optional<Inner> extra;
    // Floats compare by value, so -0.0f equals 0.0f here. The round-trip test therefore checks the
    // sign bit separately.
    bool operator==(const Outer&) const = default;
};

RecordSchema<Inner> innerSchema() {
    RecordSchema<Inner> s("Inner");
    s.member("level", &Inner::level).member("label", &Inner::label);
    return s;
}

RecordSchema<Outer> outerSchema() {
    RecordSchema<Outer> s("Outer");
    // The order of these calls is the order in the file. Nested records take their own schema as a
    // third argument.
    s.member("name", &Outer::name)
        .member("on", &Outer::on)
        .member("count", &Outer::count)
        .member("speed", &Outer::speed)
        .member("times", &Outer::times)
        .member("samples", &Outer::samples)
        .member("note", &Outer::note)
        .member("keys", &Outer::keys)
        .member("inner", &Outer::inner, innerSchema())
        .member("extra", &Outer::extra, innerSchema());
    return s;
}

Outer fullOuter() {
    Outer o;
    // The name mixes characters of two, three and four UTF-8 bytes, so a length counted in
    // characters instead of bytes would cut it short.
    o.name = "Zoë 椅子 🪑";
    o.on = true;
    o.count = -123456;
    o.speed = -0.0f;
    o.times = {1.5f, 35.2f, 1e-30f};
    // An empty array, and below it an empty but present text, must come back as empty and not as
    // null.
    o.samples = {};
    o.note = "";
    o.keys = std::vector<std::string>{"a", "", "{\"bindings\":[]}"};
    o.inner = {7, "in"};
    o.extra = Inner{-1, ""};
    return o;
}

// Hand-built payloads, wrapped in a header with a correct checksum so the
// structural checks (not the checksum) must catch them.
struct Bytes {
    // Each helper appends to this string and returns the same object, so a payload reads left to
    // right as one chain that ends in .b.
    std::string b;
    Bytes& u8(uint8_t v) { b.push_back(static_cast<char>(v)); return *this; }
    // Copies the machine's own byte order. On a little-endian host the low byte comes first, as in
    // the version bytes that wrap writes.
    Bytes& u32(uint32_t v) { char c[4]; std::memcpy(c, &v, 4); b.append(c, 4); return *this; }
    // A text is its byte length followed by its bytes with no terminator, so "R" becomes 1, 0, 0,
    // 0, 'R'.
    Bytes& str(std::string_view s) { u32(static_cast<uint32_t>(s.size())); b.append(s); return *this; }
    // A record with one member of the given type and raw value bytes.
    Bytes& record(std::string_view cls, std::string_view member, MemberType t) {
        // Kind 1 marks a record, followed by its class name, a member count of 1, the member's
        // name and its type. The caller must append the value.
        return u8(1).str(cls).u32(1).str(member).u8(static_cast<uint8_t>(t));
    }
};

// Puts a 16-byte header before the payload: four bytes of magic, two of version, two of flags,
// four of payload length and four of checksum.
std::string wrap(const std::string& payload) {
    Bytes h;
    h.b = "TPOG";
    h.b.push_back(1); h.b.push_back(0);  // version
    h.b.push_back(0); h.b.push_back(0);  // flags
    // The checksum covers the payload only, so faults in the header have to be caught by checks of
    // their own.
    h.u32(static_cast<uint32_t>(payload.size())).u32(crc32(payload));
    return h.b + payload;
}

}  // namespace

TEST(Crc32, MatchesTheStandardCheckValue) {
    // The writer, the reader and wrap could share a wrong checksum and still agree with each
    // other; this fixed number would show it.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32(""), 0u);
}

TEST(ObjectGraph, FullRecordRoundTripsThroughBytes) {
    Outer o = fullOuter();
    std::string bytes = outerSchema().write(o);
    // The writer reports failure by returning an empty string.
    ASSERT_FALSE(bytes.empty());
    Outer back;
    std::string err;
    ASSERT_TRUE(outerSchema().read(bytes, back, &err)) << err;
    EXPECT_EQ(back, o);
    EXPECT_TRUE(std::signbit(back.speed)) << "float bits are kept exactly";

    // Null references come back as null, not as empty values.
    Outer nulls;
    // back still holds the values of the first read, so this also shows that nulls clear optionals
    // that were set before.
    ASSERT_TRUE(outerSchema().read(outerSchema().write(nulls), back, &err)) << err;
    EXPECT_FALSE(back.note.has_value());
    EXPECT_FALSE(back.keys.has_value());
    EXPECT_FALSE(back.extra.has_value());
    EXPECT_EQ(back, nulls);
}

TEST(ObjectGraph, FileDescribesClassAndMembersInOrder) {
    GraphReadResult g = readObjectGraph(outerSchema().write(fullOuter()));
    ASSERT_TRUE(g) << g.error;
    EXPECT_EQ(g.root->className, "Outer");
    // The fixed array and the vector are both FloatArray, and optional members have the same type
    // as required ones. Size and null rules therefore come from the reading schema, not from the
    // file.
    std::vector<std::pair<std::string, MemberType>> want = {
        {"name", MemberType::Text},        {"on", MemberType::Bool},         {"count", MemberType::Int32},
        {"speed", MemberType::Float32},    {"times", MemberType::FloatArray}, {"samples", MemberType::FloatArray},
        {"note", MemberType::Text},        {"keys", MemberType::TextArray},  {"inner", MemberType::Record},
        {"extra", MemberType::Record}};
    // The loop indexes both lists with one counter, so their sizes must match first.
    ASSERT_EQ(g.root->members.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(g.root->members[i].name, want[i].first);
        EXPECT_EQ(g.root->members[i].value.type, want[i].second) << want[i].first;
    }
    EXPECT_EQ(g.root->find("inner")->record->className, "Inner");
}

TEST(ObjectGraph, RecordOfAnotherLayoutIsRejectedAndTargetUntouched) {
    std::string bytes = outerSchema().write(fullOuter());
    struct Case {
        const char* what;
        RecordSchema<Outer> schema;
    };
    auto base = [] { return RecordSchema<Outer>("Outer"); };
    std::vector<Case> cases;
    cases.push_back({"other class name", RecordSchema<Outer>("Other")});
    {
        auto s = outerSchema();
        // Reuses Outer::count under a new name, so the schema expects 11 members where the file
        // has 10.
        s.member("more", &Outer::count);
        cases.push_back({"extra member", s});
    }
    {
        auto s = base();
        s.member("name", &Outer::name).member("on", &Outer::on).member("total", &Outer::count);
        cases.push_back({"renamed member", s});
    }
    {
        auto s = base();
        s.member("name", &Outer::name).member("on", &Outer::on).member("count", &Outer::speed);
        cases.push_back({"changed member type", s});
    }
    for (auto& c : cases) {
        Outer target;
        // 99 is neither the default 0 nor the stored -123456, so a read that wrote to the target
        // before failing would show up.
        target.count = 99;
        std::string err;
        EXPECT_FALSE(c.schema.read(bytes, target, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_EQ(target.count, 99) << c.what;
    }

    // Fixed-size arrays demand their size; required texts and records demand a value.
    struct Wide { std::array<float, 4> times{}; };
    struct Narrow { std::vector<float> times; };
    // Both schemas use class "R" and member "times", so the records differ only in length: three
    // floats against four.
    RecordSchema<Narrow> narrow("R");
    narrow.member("times", &Narrow::times);
    RecordSchema<Wide> wide("R");
    wide.member("times", &Wide::times);
    Wide w;
    std::string err;
    EXPECT_FALSE(wide.read(narrow.write(Narrow{{1, 2, 3}}), w, &err));
    EXPECT_NE(err.find("expected 4"), std::string::npos) << err;

    struct Opt { std::optional<std::string> s; std::optional<Inner> in; };
    struct Req { std::string s; Inner in; };
    RecordSchema<Opt> opt("R");
    opt.member("s", &Opt::s).member("in", &Opt::in, innerSchema());
    RecordSchema<Req> req("R");
    req.member("s", &Req::s).member("in", &Req::in, innerSchema());
    Req r;
    // Opt{} holds a null text, which the required std::string in Req cannot take.
    EXPECT_FALSE(req.read(opt.write(Opt{}), r, &err));
    EXPECT_NE(err.find("null"), std::string::npos) << err;
    // The text is present this time, so the null nested record is what has to cause the refusal.
    EXPECT_FALSE(req.read(opt.write(Opt{"x", std::nullopt}), r, &err)) << "null nested record";
}

TEST(ObjectGraph, EveryTruncationAndEveryBitFlipIsRejected) {
    Outer small;
    small.name = "ab";
    small.keys = std::vector<std::string>{"k"};
    std::string good = outerSchema().write(small);
    // Without this check, a reader that refused everything would pass the loops below.
    ASSERT_TRUE(readObjectGraph(good));
    for (size_t n = 0; n < good.size(); ++n) {
        // n starts at 0, so empty input is included, and it stops one byte short of the whole
        // file.
        GraphReadResult r = readObjectGraph(std::string_view(good).substr(0, n));
        EXPECT_FALSE(r) << "truncated to " << n;
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_FALSE(readObjectGraph(good + '\0')) << "a trailing byte";
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            // CRC-32 detects a single flipped bit in the payload; flips in the header must fail on
            // the magic, version, flags, length or stored checksum.
            bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
            EXPECT_FALSE(readObjectGraph(bad)) << "byte " << i << " bit " << bit;
        }
}

TEST(ObjectGraph, HeaderFaultsNameTheirCause) {
    std::string good = outerSchema().write(Outer{});
    // Works on a copy, so each case differs from the good file in one byte.
    auto patched = [&](size_t at, char v) { std::string s = good; s[at] = v; return s; };
    struct Case { std::string bytes; const char* expect; };
    // Byte 4 is the low byte of the version and byte 6 that of the flags. The last byte belongs to
    // the payload, so the header stays well formed and only the checksum can object.
    std::vector<Case> cases = {
        {"", "truncated"},
        {patched(0, 'X'), "magic"},
        {patched(4, 2), "version 2"},
        {patched(6, 1), "flags"},
        {patched(good.size() - 1, static_cast<char>(good.back() ^ 0x10)), "checksum"},
    };
    for (auto& c : cases) {
        GraphReadResult r = readObjectGraph(c.bytes);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
    }
}

TEST(ObjectGraph, StructuralFaultsWithValidChecksumAreRejected) {
    struct Case { const char* what; std::string payload; const char* expect; };
    // Starts a payload of two objects with root 1: a record "R" with one member "m". The case then
    // appends the reference and object 2.
    auto one = [](MemberType t) { return Bytes().u32(2).u32(1).record("R", "m", t); };
    // A payload is the object count, the root's id and then the objects, numbered from 1;
    // reference 0 means null. Kinds 2, 3 and 4 are text, float array and text array. Sizes must be
    // checked without 32-bit overflow: 0x40000000 floats take 4 GiB, which wraps to 0. In the
    // unreachable cycle, objects 2 and 3 point at each other while the root holds only a number,
    // so a walk from the root would miss them.
    std::vector<Case> cases = {
        {"absurd object count", Bytes().u32(0xFFFFFFFFu).u32(1).u8(2).str("x").b, "object count"},
        {"zero objects", Bytes().u32(0).u32(1).b, "object count"},
        {"absurd class-name length", Bytes().u32(1).u32(1).u8(1).u32(0xFFFFFFF0u).b, "class name length"},
        {"absurd member count", Bytes().u32(1).u32(1).u8(1).str("R").u32(0x7FFFFFFFu).b, "member count"},
        {"absurd text length", Bytes().u32(2).u32(1).record("R", "m", MemberType::Text).u32(2).u8(2).u32(1000).b, "text length"},
        {"absurd float array", one(MemberType::FloatArray).u32(2).u8(3).u32(0x40000000u).b, "float array size"},
        {"absurd text array", one(MemberType::TextArray).u32(2).u8(4).u32(0x40000000u).b, "text array size"},
        {"unknown object kind", Bytes().u32(1).u32(1).u8(9).u32(0).b, "unknown kind"},
        {"unknown member type", Bytes().u32(1).u32(1).u8(1).str("R").u32(1).str("m").u8(8).u8(0).b, "unknown type"},
        {"bool value 2", Bytes().u32(1).u32(1).record("R", "m", MemberType::Bool).u8(2).b, "bool value"},
        {"root out of range", Bytes().u32(1).u32(5).record("R", "m", MemberType::Int32).u32(0).b, "root"},
        {"root is a text", Bytes().u32(1).u32(1).u8(2).str("x").b, "root"},
        {"reference out of range", one(MemberType::Text).u32(3).u8(2).str("x").b, "object 3 of 2"},
        {"reference of the wrong kind", one(MemberType::FloatArray).u32(2).u8(2).str("x").b, "wrong kind"},
        {"reference to the root", Bytes().u32(1).u32(1).record("R", "self", MemberType::Record).u32(1).b, "more than once"},
        {"shared text", Bytes().u32(2).u32(1).u8(1).str("R").u32(2).str("a").u8(4).str("b").u8(4)
                            .u32(2).u32(2).u8(2).str("x").b, "more than once"},
        {"null element in a text array", one(MemberType::TextArray).u32(2).u8(4).u32(1).u32(0).b, "null"},
        {"unreachable cycle", Bytes().u32(3).u32(1).record("R", "m", MemberType::Int32).u32(0)
                                  .record("A", "b", MemberType::Record).u32(3)
                                  .record("B", "a", MemberType::Record).u32(2).b, "cycle"},
        {"stray payload bytes", Bytes().u32(1).u32(1).record("R", "m", MemberType::Int32).u32(0).u8(0).b, "stray"},
    };
    for (auto& c : cases) {
        GraphReadResult r = readObjectGraph(wrap(c.payload));
        EXPECT_FALSE(r) << c.what;
        // Matching the message shows that the intended check refused the payload, not some other
        // one.
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << c.what << ": " << r.error;
    }
    // The helper itself builds readable files.
    EXPECT_TRUE(readObjectGraph(wrap(Bytes().u32(1).u32(1).record("R", "m", MemberType::Int32).u32(7).b)));
}

TEST(ObjectGraph, NestingIsBoundedOnBothSides) {
    auto chain = [](size_t depth) {
        GraphRecord r;
        r.className = "Leaf";
        // Builds from the leaf outwards. It starts at 1 because the leaf is itself a level: depth
        // 1 gives just the leaf, depth 3 gives Node, Node, Leaf.
        for (size_t i = 1; i < depth; ++i) {
            GraphRecord up;
            up.className = "Node";
            // Moves the chain built so far into its new parent; r is given a new value on the next
            // line before it is read again.
            up.add("child", GraphValue::ofRecord(std::move(r)));
            r = std::move(up);
        }
        return r;
    };
    std::string err;
    // The limit is inclusive: a chain of exactly this depth must be written and read back, and one
    // more level must fail.
    std::string ok = writeObjectGraph(chain(kObjectGraphMaxDepth), &err);
    ASSERT_FALSE(ok.empty()) << err;
    EXPECT_TRUE(readObjectGraph(ok));
    EXPECT_TRUE(writeObjectGraph(chain(kObjectGraphMaxDepth + 1), &err).empty());
    EXPECT_NE(err.find("deeper"), std::string::npos);

    // A hand-made chain one deeper than allowed is refused by the reader.
    const uint32_t n = kObjectGraphMaxDepth + 1;
    Bytes p;
    p.u32(n).u32(1);
    // Each record points to the next id and the last holds 0, so the chain ends in null without a
    // cycle and depth is its only fault.
    for (uint32_t id = 1; id <= n; ++id) p.record("Node", "child", MemberType::Record).u32(id < n ? id + 1 : 0);
    GraphReadResult r = readObjectGraph(wrap(p.b));
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("deeper"), std::string::npos) << r.error;
}
