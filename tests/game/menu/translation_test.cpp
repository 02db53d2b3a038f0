// Translation service, text table and translated labels: look-ups in every
// language, bad keys and language ids, the language switch and its listeners,
// labels that follow the language.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/menu/TextCode.h"
#include "game/menu/Translation.h"

using namespace tetrapod;

namespace {

// Exercises the static Translation service first on its own, then through the TextCode labels that
// listen to it. The language id, the text table and the listener list are static and shared, so
// the fixture resets them before and after a test. Errors written to the log are collected in a
// list, which lets a test count the look-ups and ids that were refused. The label tests add a
// world, and a language switch then flows from Translation through its listeners into the text of
// the labels.
class TranslationTest : public ::testing::Test {
protected:
    std::vector<std::string> errors;
    int logListener = 0;

    void SetUp() override {
        tp::Log::setPrintToStderr(false);
        Translation::reset();
        logListener = tp::Log::addListener([this](tp::LogLevel l, std::string_view t) {
            // Only errors are kept, so messages of other levels do not disturb the counts. The
            // text is copied into a string, so the list does not depend on what the view points
            // to.
            if (l == tp::LogLevel::Error) errors.emplace_back(t);
        });
    }
    void TearDown() override {
        // The listener captures this fixture. It has to go before the fixture is destroyed, or a
        // later log line would write into a dead vector.
        tp::Log::removeListener(logListener);
        Translation::reset();
    }
};

struct Row {
    const char* key;
    // Indexed by language id: 0 English, 1 traditional Chinese, 2 simplified Chinese, 3 Japanese.
    std::array<const char*, 4> texts;
};

// Rows whose four columns are fixed, and served-language rows that are easy
// to get subtly wrong (trailing space, the one-character ellipsis).
const Row kRows[] = {
    {"languages", {"English", "繁體中文", "简体中文", "日本語"}},
    {"levels", {"Levels", "關卡", "关卡", "レベル"}},
    {"unnamed", {"unnamed", "未命名", "未命名", "noname"}},
    {"room", {"Room: ", "房間: ", "房间: ", "部屋: "}},
    {"yes", {"Yes", "是", "是", "はい"}},
    {"on", {"On", "開", "开", "オン"}},
    {"done", {"OK, Done.", "好吧", "好吧", "わかったよ。"}},
    {"Resume", {"Resume", "继续游戏", "继续游戏", "继续游戏"}},
    {"STTS", {"6036", "6036", "6036", "6036"}},
};

TEST_F(TranslationTest, TableHoldsEveryKeyInFourLanguages) {
    TranslationData td;
    auto keys = TranslationData::keys();
    EXPECT_EQ(keys.size(), 124u);
    EXPECT_EQ(keys.front(), "languages");
    EXPECT_EQ(keys.back(), "multiplayersoon");
    // A key listed twice would collapse in the set and make it smaller than the list.
    std::set<std::string_view> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    for (auto key : keys) {
        const auto* texts = td.field(key);
        ASSERT_NE(texts, nullptr) << key;
        for (const auto& t : *texts) EXPECT_FALSE(t.empty()) << key;
    }
    for (const Row& r : kRows) {
        const auto* texts = td.field(r.key);
        ASSERT_NE(texts, nullptr) << r.key;
        // Reads the table directly, not through getstring, so columns 1 and 3 are checked although
        // look-ups do not serve them.
        for (int lang = 0; lang < 4; ++lang) EXPECT_EQ((*texts)[lang], r.texts[lang]) << r.key << " " << lang;
    }
    // Look-ups are by exact field name.
    EXPECT_EQ(td.field("Levels"), nullptr);
    EXPECT_EQ(td.field("invertY")->at(0), "Invert Y");
    EXPECT_EQ(td.field("searchroom")->at(0), "Search Room By Name\u2026");
    EXPECT_EQ(td.field("hostmessage")->at(2), "你将成为房主，如果你离开了游戏，房间就会自动关闭。");
}

TEST_F(TranslationTest, LookUpsServeEnglishOrSimplifiedChinese) {
    struct Case {
        int32_t chosen;
        const char* levels;
        // The language id after a look-up, which can differ from the chosen one.
        int32_t servedAs;
    };
    for (Case c : {Case{0, "Levels", 0}, Case{1, "关卡", 2}, Case{2, "关卡", 2}, Case{3, "关卡", 2}}) {
        Translation::setLanguageFirst(c.chosen);
        // setLanguageFirst stores the id as given; the look-up is what changes it. With 1 chosen,
        // the id stays 1 here, getstring answers with column 2 and leaves the id at 2.
        EXPECT_EQ(Translation::LanguageID, c.chosen);
        EXPECT_EQ(Translation::getstring("levels"), c.levels) << c.chosen;
        EXPECT_EQ(Translation::LanguageID, c.servedAs) << "the switch to a served language sticks";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TranslationTest, BadKeysAndLanguageIdsAnswerSafelyAndAreLogged) {
    Translation::setLanguageFirst(2);
    // An unknown key comes back as its own text, so a label shows something. The empty key follows
    // the same rule and counts as the second error.
    EXPECT_EQ(Translation::getstring("nosuchkey"), "nosuchkey");
    EXPECT_EQ(Translation::getstring(""), "");
    EXPECT_EQ(errors.size(), 2u);

    errors.clear();
    // Ids outside 0 to 3 fall back to 0 when they are set, with one error for each. The look-up
    // after that finds a valid id and adds none, hence three errors for three ids.
    for (int32_t bad : {-1, 4, 1000}) {
        Translation::setLanguageFirst(bad);
        EXPECT_EQ(Translation::LanguageID, 0) << bad;
        EXPECT_EQ(Translation::getstring("yes"), "Yes");
    }
    EXPECT_EQ(errors.size(), 3u);

    // An index written straight into the field (console) is served in English.
    errors.clear();
    // Writing the field skips the range check in setLanguageFirst, so getstring has to catch the
    // bad index itself before it picks a column.
    Translation::LanguageID = 42;
    EXPECT_EQ(Translation::getstring("yes"), "Yes");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TranslationTest, LookUpBeforeTheTableExistsStillGivesTheText) {
    // reset leaves no table, and no language is set here: the look-up has to create the table
    // itself and answer in English.
    ASSERT_EQ(Translation::TD, nullptr);
    EXPECT_EQ(Translation::getstring("back"), "Back");
    EXPECT_NE(Translation::TD, nullptr);
}

TEST_F(TranslationTest, ChangeLanguageTogglesAndNotifiesInOrder) {
    std::vector<int> calls;
    int second = 0;
    // The id is captured by reference because it is only known after the next line. Listener 1
    // thus removes listener 2 while the notification is still running.
    Translation::addListener([&] { calls.push_back(1); Translation::removeListener(second); });
    second = Translation::addListener([&] { calls.push_back(2); });
    Translation::addListener([&] { calls.push_back(3); });

    Translation::setLanguageFirst(0);
    EXPECT_TRUE(calls.empty()) << "setting the first language notifies nobody";
    Translation::ChangeLanguage();
    EXPECT_EQ(Translation::LanguageID, 2);
    EXPECT_EQ(calls, (std::vector<int>{1, 3})) << "a listener removed by an earlier one is not called";
    Translation::ChangeLanguage();
    EXPECT_EQ(Translation::LanguageID, 0);
    // Three were added and one removed. The second switch made listener 1 remove the same id
    // again, which took nobody else off the list.
    EXPECT_EQ(Translation::listenerCount(), 2u);

    // Only 0 switches to 2; a stored 1 or 3 goes to English just as 2 does.
    for (int32_t stored : {1, 3}) {
        Translation::setLanguageFirst(stored);
        Translation::ChangeLanguage();
        EXPECT_EQ(Translation::LanguageID, 0) << "from a stored " << stored;
    }
}

// Labels: a TextCode filled from its keys when created and at every change.
class LabelTest : public TranslationTest {
protected:
    // This member outlives TearDown, so labels still in it are destroyed after Translation::reset
    // has run.
    tp::World world;

    // The keys are set inside the instantiate callback, in time for the label's first fill: the
    // tests read the finished text right after this returns.
    TextCode* label(std::vector<std::string> keys, bool extratext = false) {
        tp::GameObject* obj = world.instantiate(
            [&](tp::GameObject& root) {
                root.addComponent<tp::Text>();
                auto* code = root.addComponent<TextCode>();
                code->textname = keys;
                code->extratext = extratext;
            },
            "Label");
        return obj->getComponent<TextCode>();
    }
    static const std::string& text(TextCode* c) { return c->label()->text(); }
};

TEST_F(LabelTest, LabelsJoinTheirKeysAndFollowLanguageChanges) {
    Translation::setLanguageFirst(0);
    TextCode* two = label({"legsforward", "abilities"});
    TextCode* version = label({"version"}, true);
    TextCode* empty = label({});
    TextCode* emptyWithVersion = label({}, true);
    // Several keys are joined with a line break, in the order of the list.
    EXPECT_EQ(text(two), "Legs (forward)\nAbilities");
    EXPECT_EQ(text(version), "Version " + tp::Application::version());
    EXPECT_EQ(text(empty), "");
    // The version follows a space even when there are no keys, which leaves the space in front.
    EXPECT_EQ(text(emptyWithVersion), " " + tp::Application::version());

    Translation::ChangeLanguage();
    EXPECT_EQ(text(two), "腿 (向前)\n能力");
    EXPECT_EQ(text(version), "版本 " + tp::Application::version());

    // Replacing key 0 shows on the next refill; settext shows a text as it is.
    two->settextname("legsbackward");
    two->LanguageChange();
    EXPECT_EQ(text(two), "腿 (向后)\n能力");
    two->settext("free text");
    EXPECT_EQ(text(two), "free text");
    // settext replaced only the shown text and left the keys alone, so the next switch fills the
    // label from them again.
    Translation::ChangeLanguage();
    EXPECT_EQ(text(two), "Legs (backward)\nAbilities");
    EXPECT_TRUE(errors.empty());
}

TEST_F(LabelTest, DestroyedLabelsStopListening) {
    Translation::setLanguageFirst(0);
    TextCode* keep = label({"yes"});
    TextCode* gone = label({"no"});
    ASSERT_EQ(Translation::listenerCount(), 2u);
    // Destroyed immediately, not at a later frame, because the count is checked on the next line.
    world.destroyImmediate(&gone->gameObject());
    EXPECT_EQ(Translation::listenerCount(), 1u);
    Translation::ChangeLanguage();  // must not touch the destroyed label
    EXPECT_EQ(text(keep), "是");

    // A TextCode without a label on its object does nothing harmful.
    tp::GameObject* bare = world.createObject("Bare");
    TextCode* code = bare->addComponent<TextCode>();
    code->textname = {"yes"};
    // The switch still notifies this TextCode, which then has no Text to write to.
    Translation::ChangeLanguage();
    EXPECT_EQ(code->label(), nullptr);
}

}  // namespace
