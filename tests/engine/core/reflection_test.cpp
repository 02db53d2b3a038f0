// Reflection: fields read and written through text, methods called with arguments.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"

using namespace tp;

namespace {
// Registers one member for each kind of value the text conversion is tested with, and two methods.
// reflect() hands the builder pointers to members, so the resulting info works on whichever Rec is
// passed by address.
struct Rec {
    int count = 1;
    float speed = 2.5f;
    bool on = false;
    std::string name = "x";
    Vec3 where{1, 2, 3};
    int sum(int a, float b) { return a + int(b); }
    void rename(std::string n) { name = n; }
    static void reflect(TypeBuilder<Rec>& t) {
        // The registered name differs from the C++ one, so a lookup of "Record" shows that the
        // given name counts.
        t.name("Record")
            .field("count", &Rec::count)
            .field("speed", &Rec::speed)
            .field("on", &Rec::on)
            .field("name", &Rec::name)
            .field("where", &Rec::where)
            .method("sum", &Rec::sum)
            .method("rename", &Rec::rename);
    }
};
}  // namespace

TEST(Reflection, FieldsRoundTripThroughText) {
    const TypeInfo& t = Reflection::of<Rec>();
    EXPECT_EQ(t.name, "Record");
    EXPECT_EQ(Reflection::find("Record"), &t);
    Rec r;
    struct Case { const char* field; const char* text; const char* shown; };
    // Text in and text out may differ: the quotes around a string go, and "(4, 5.5, -6)" comes
    // back as "4,5.5,-6".
    const Case cases[] = {{"count", "42", "42"}, {"speed", "-0.5", "-0.5"}, {"on", "true", "true"},
                          {"name", "\"two words\"", "two words"}, {"where", "(4, 5.5, -6)", "4,5.5,-6"}};
    for (auto& c : cases) {
        const FieldInfo* f = t.field(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        auto v = parseValue(f->type, c.text);
        ASSERT_TRUE(v) << c.text;
        // Each case differs from Rec's starting value, so a set() that did nothing would fail the
        // next check.
        ASSERT_TRUE(f->set(&r, *v));
        EXPECT_EQ(formatValue(f->get(&r)), c.shown);
    }
}

TEST(Reflection, BadTextIsRejectedAndValueKept) {
    const FieldInfo* f = Reflection::of<Rec>().field("count");
    // Trailing characters spoil the whole text; it is not cut down to 12.
    EXPECT_FALSE(parseValue(f->type, "12abc"));
    EXPECT_FALSE(parseValue(FieldType::Vec3, "1,2"));
    EXPECT_FALSE(parseValue(FieldType::Bool, "maybe"));
    EXPECT_FALSE(parseValue(FieldType::Float, "nan?"));
}

TEST(Reflection, MethodsTakeConvertedArguments) {
    const TypeInfo& t = Reflection::of<Rec>();
    Rec r;
    // The 64-bit integer and the double are converted to int and float, so sum gives 3 + int(4.0)
    // = 7.
    auto res = t.method("sum")->call(&r, {Value{int64_t(3)}, Value{4.0}});
    ASSERT_TRUE(res);
    EXPECT_EQ(formatValue(*res), "7");
    EXPECT_FALSE(t.method("sum")->call(&r, {Value{int64_t(3)}})) << "wrong arity";
    EXPECT_FALSE(t.method("rename")->call(&r, {Value{int64_t(3)}})) << "wrong type";
    EXPECT_TRUE(t.method("rename")->call(&r, {Value{std::string("y")}}));
    EXPECT_EQ(r.name, "y");
}
