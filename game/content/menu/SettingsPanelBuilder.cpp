#include "game/content/menu/SettingsPanelBuilder.h"

#include <cctype>

#include "game/chair/ChairControl.h"
#include "game/chair/KeyRebinding.h"
#include "game/menu/PanelFit.h"
#include "game/menu/SettingPanel.h"

namespace tetrapod {

namespace {
using menuui::Box;
using tp::UiVec2;

constexpr float kColumn = 620;
constexpr float kRowHeight = 46;
constexpr float kHeadingHeight = 38;
constexpr float kKeyColumn = 520;
constexpr float kKeysHeight = 280;   // the key section's headings and buttons
constexpr float kPanelHeight = 700;  // title, rows, hint and back

// Row text keys in row order (SettingPanel::Row).
constexpr const char* kRowKeys[SettingPanel::kRowCount] = {"fullscreen",  "quality",     "musicvolume", "soundvolume",
                                                          "autocentrey", "sensitivity", "invertX",     "invertY"};

// The default key of a rebindable action as the panel shows it ("W").
std::string defaultKeyLabel(int key) {
    auto rec = keybind::fromJson(ChairControl::defaultRemapping(key));
    if (!rec || rec->bindings.empty() || rec->bindings[0].path.size() <= 11) return {};
    std::string label = rec->bindings[0].path.substr(11);
    for (char& c : label) c = char(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

void addRow(tp::GameObject& column, SettingPanel& sp, int row, float top) {
    SettingPanel* target = &sp;
    tp::Button& b = menuui::button(column, kRowKeys[row], kRowKeys[row],
                                   {{0.5f, 0}, {0, top}, {kColumn - 20, kRowHeight - 6}}, 24, nullptr);
    // Left and right step the value; they never move the selection off the row.
    b.navigation.selectOnLeft = &b;
    b.navigation.selectOnRight = &b;
    tp::GameObject& obj = b.gameObject();
    // The row's text at the left, its value between the arrows at the right.
    if (tp::Text* text = menuui::buttonLabel(b)) {
        text->hAlign = tp::HAlign::Left;
        tp::rectOf(text->gameObject()).place({0, 0.5f}, {18, 0}, {340, kRowHeight - 6});
    }
    const bool translated = row == SettingPanel::kFullScreen || row == SettingPanel::kQuality ||
                            row == SettingPanel::kAutoCentreY || row == SettingPanel::kInvertX ||
                            row == SettingPanel::kInvertY;
    tp::Text& value = menuui::label(obj, "Value", translated ? "on" : "", {{1, 0.5f}, {-50, 0}, {130, kRowHeight - 6}},
                                    24, menuui::kValue);
    for (int dir = 0; dir < 2; ++dir) {
        const bool right = dir == 1;
        tp::Button& arrow = menuui::button(obj, right ? "More" : "Less", "",
                                           {{1, 0.5f}, {right ? -8.0f : -186.0f, 0}, {36, kRowHeight - 14}}, 22,
                                           [target, row, right] { target->stepRow(row, right); });
        // Pointer-only: keyboard and gamepad step with left and right.
        arrow.navigation.mode = tp::NavigationMode::None;
        if (tp::Text* t = menuui::buttonLabel(arrow)) t->setText(right ? ">" : "<");
    }
    sp.settinglabels.push_back(&obj);
    sp.theitems.push_back(&value);
}

tp::GameObject& addKeys(tp::GameObject& panel, SettingPanel& sp, float left) {
    tp::GameObject& keys = menuui::group(panel, "Keys", {{0, 0}, {left, 90}, {kKeyColumn, kKeysHeight}});
    SettingPanel* target = &sp;
    sp.remapkeys.resize(SettingPanel::kKeyCount);
    auto keyButton = [&](int key, UiVec2 at) {
        tp::Button& b = menuui::button(keys, "Key" + std::to_string(key), "", {{0.5f, 0}, at, {104, 46}}, 24,
                                       [target, key] { target->keyrebind(key); });
        tp::Text* t = menuui::buttonLabel(b);
        if (t) t->setText(defaultKeyLabel(key));
        sp.remapkeys[size_t(key)] = t;
    };
    // Legs as the chair stands, seen from behind: front legs in the upper row.
    // Key order: LBF LFF RFF RBF, then the same legs backwards.
    struct Group {
        const char* heading;
        int first;
        float x;
    } groups[] = {{"legsforward", 0, -130}, {"legsbackward", 4, 130}};
    for (const Group& g : groups) {
        menuui::label(keys, std::string(g.heading) + "Heading", g.heading, {{0.5f, 0}, {g.x, 0}, {250, 36}}, 24,
                      menuui::kDim);
        keyButton(g.first + 1, {g.x - 58, 46});   // left front
        keyButton(g.first + 2, {g.x + 58, 46});   // right front
        keyButton(g.first + 0, {g.x - 58, 100});  // left back
        keyButton(g.first + 3, {g.x + 58, 100});  // right back
    }
    menuui::label(keys, "abilitiesHeading", "abilities", {{0.5f, 0}, {0, 176}, {300, 36}}, 24, menuui::kDim);
    keyButton(8, {-58, 222});
    keyButton(9, {58, 222});
    return keys;
}
}  // namespace

float settingsPanelWidth(bool withKeys) { return withKeys ? kColumn + kKeyColumn + 40 : kColumn + 20; }

SettingPanel& buildSettingsPanel(tp::GameObject& parent, const SettingsPanelOptions& options) {
    Box box = options.box;
    box.size.x = settingsPanelWidth(options.withKeys);
    tp::GameObject& panel = menuui::panel(parent, options.name, box);
    auto* sp = panel.addComponent<SettingPanel>();
    menuui::label(panel, "Title", "settings", {{0.5f, 0}, {0, 14}, {box.size.x - 40, 52}}, 40, menuui::kAccent);

    tp::GameObject& column = menuui::group(panel, "Rows", {{0, 0}, {10, 70}, {kColumn, 560}});
    struct Section {
        const char* heading;
        int first, count;
    } sections[] = {{"graphics", 0, 2}, {"sound", 2, 2}, {"controls", 4, 4}};
    float y = 0;
    for (const Section& s : sections) {
        menuui::label(column, std::string(s.heading) + "Heading", s.heading, {{0, 0}, {24, y}, {400, kHeadingHeight}},
                      24, menuui::kDim, tp::HAlign::Left);
        y += kHeadingHeight;
        for (int row = s.first; row < s.first + s.count; ++row, y += kRowHeight) addRow(column, *sp, row, y);
    }
    auto* fit = panel.addComponent<PanelFit>();
    fit->landscape = {box.size, {kColumn + 20, 90}};
    fit->portrait = fit->landscape;
    if (options.withKeys) {
        // Beside the rows in a wide window, below them in a tall one.
        fit->side = &addKeys(panel, *sp, kColumn + 20);
        const float below = 70 + 3 * kHeadingHeight + 8 * kRowHeight + 14;  // under the last row
        fit->portrait = {{kColumn + 20, kPanelHeight + kKeysHeight + 30}, {(kColumn + 20 - kKeyColumn) / 2, below}};
    }
    menuui::label(panel, "Hint", "usearrow", {{0.5f, 1}, {0, -78}, {box.size.x - 40, 32}}, 22, menuui::kDim);
    std::function<void()> back = options.onBack;
    menuui::button(panel, "Back", "back", {{0.5f, 1}, {0, -16}, {240, 50}}, 28, [back] {
        if (back) back();
    });
    sp->settingmenufirst = sp->settinglabels.empty() ? tp::Ref<tp::GameObject>() : sp->settinglabels[0];
    return *sp;
}

}  // namespace tetrapod
