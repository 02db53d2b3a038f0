/*
 * Assembles the main menu around one MainMenuControl. Each panel builder creates its widgets under
 * the shared area, gives them lambdas that call the control, and stores in the control the
 * pointers it will need, such as labels, buttons and the first selection. The control must
 * therefore exist before the canvas is built and live as long as the buttons do. Panels are
 * addressed by their index in menupanels, and several parallel lists in the control rely on the
 * order in which things are built here.
 */
#include "game/content/menu/MainMenuScene.h"

#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/content/menu/MenuLinks.h"
#include "game/content/menu/MenuStage.h"
#include "game/content/menu/MenuWidgets.h"
#include "game/content/menu/PersistentObjects.h"
#include "game/content/menu/SettingsPanelBuilder.h"
#include "game/content/publishing/MainMenuPublishing.h"
#include "game/menu/MainMenuControl.h"
#include "game/menu/MenuLayout.h"
#include "game/menu/MenuSelection.h"
#include "game/menu/PlayerDataControl.h"
#include "game/menu/SettingPanel.h"
#include "game/menu/TextCode.h"
#include "game/menu/Translation.h"

namespace tetrapod {

namespace {
using menuui::Box;
using tp::UiVec2;

constexpr UiVec2 kPanelArea{760, 900};
constexpr float kWide = 560;  // main panel buttons

// A null titleKey gives a panel without a heading. The heading is 40 narrower than the panel,
// which leaves 20 at each side.
tp::GameObject& titled(tp::GameObject& area, const char* name, const char* titleKey, UiVec2 size) {
    tp::GameObject& p = menuui::panel(area, name, {{0.5f, 0.5f}, {0, 0}, size});
    if (titleKey) menuui::label(p, "Title", titleKey, {{0.5f, 0}, {0, 16}, {size.x - 40, 56}}, 42, menuui::kAccent);
    return p;
}

// Anchored to the bottom edge, so it fits a panel of any height. It only switches to panel 0 and
// saves nothing; a panel with something to save needs its own handler, as the settings panel has.
tp::Button& backButton(tp::GameObject& panel, MainMenuControl& mm) {
    MainMenuControl* m = &mm;
    return menuui::button(panel, "Back", "back", {{0.5f, 1}, {0, -20}, {260, 58}}, 30, [m] { m->setPanel(0); });
}

// Panel 0: the entries of the menu.
tp::GameObject& mainPanel(tp::GameObject& area, MainMenuControl& mm) {
    // The panel is 7 * 82 + 30 + 40 = 644 high: seven entries, the hint line and the margins.
    // Change the 7 when an entry is added or removed, or the last button will no longer fit the
    // panel.
    constexpr float kStep = 82, kHint = 30;
    tp::GameObject& p = menuui::panel(area, "Main", {{0.5f, 0.5f}, {0, 0}, {kWide + 60, 7 * kStep + kHint + 40}});
    MainMenuControl* m = &mm;
    float y = 24;
    // Captures y by reference and advances it on each call, so the order of the calls below is the
    // order on screen. A button is 68 high in a step of 82, which leaves a gap of 14.
    auto entry = [&](const char* name, const char* key, std::function<void()> fn) -> tp::Button& {
        tp::Button& b = menuui::button(p, name, key, {{0.5f, 0}, {0, y}, {kWide, kStep - 14}}, 34, std::move(fn));
        y += kStep;
        return b;
    };
    tp::Button& levels = entry("Levels", "levels", [m] { m->setPanel(MainMenuControl::kLevelPanel); });
    mm.multiplayerButton = &entry("Multiplayer", "multiplayer", [m] { m->MultiPlayer(); });
    // After two entries y is 188, but the button above already ends at 174. Moving the hint up by
    // 12 starts it at 176, close under the button it explains, and it ends at 206, clear of the
    // next entry at 218.
    tp::Text& hint = menuui::label(p, "MultiplayerHint", "multiplayersoon", {{0.5f, 0}, {0, y - 12}, {kWide, kHint}},
                                   22, menuui::kDim);
    mm.multiplayerHint = &hint.gameObject();
    y += kHint;
    entry("Name", "yourname", [m] { m->setPanel(MainMenuControl::kNamePanel); });
    entry("Settings", "settings", [m] { m->setPanel(MainMenuControl::kSettingsPanel); });
    entry("Language", "languages", [m] { m->ChangeLanguage(); });
    entry("About", "aboutme", [m] { m->setPanel(MainMenuControl::kAboutPanel); });
    entry("Quit", "quit", [m] { m->QuitGame(); });
    // Every panel builder adds exactly one object to firstselected, so that list keeps the same
    // indices as menupanels. Skipping or doubling an entry would shift the first selection of the
    // panels after it.
    mm.firstselected.push_back(&levels.gameObject());
    return p;
}

// Panel 1: the twelve levels with their best times, the total and the reset.
tp::GameObject& levelPanel(tp::GameObject& area, MainMenuControl& mm) {
    constexpr int kColumns = 3;
    constexpr float kCellW = 214, kCellH = 100, kGapX = 14, kGapY = 12;
    tp::GameObject& p = titled(area, "Levels", "levels", {720, 744});
    tp::GameObject& grid = menuui::group(p, "Grid", {{0.5f, 0}, {0, 80}, {kColumns * (kCellW + kGapX), 4 * (kCellH + kGapY)}});
    MainMenuControl* m = &mm;
    for (int level = 0; level < MainMenuControl::kCourseLevels; ++level) {
        // The column gives -1, 0 or 1 steps of 228 from the grid's centre line, and the row gives
        // steps of 112 downwards. Level 7, for example, is column 1 of row 2, at x 0 and y 224.
        const float x = (float(level % kColumns) - 1) * (kCellW + kGapX);
        const float y = float(level / kColumns) * (kCellH + kGapY);
        // The button's name is its level number: the unlock marks are keyed by it.
        tp::Button& b = menuui::button(grid, std::to_string(level), "", {{0.5f, 0}, {x, y}, {kCellW, kCellH}}, 46,
                                       [m, level] { m->setLevel(level); });
        if (tp::Text* number = menuui::buttonLabel(b)) {
            // Players count from 1 while the code counts from 0: the button named "0" shows 1. The
            // number is moved to the top of the cell to make room for the time below it.
            number->setText(std::to_string(level + 1));
            tp::rectOf(number->gameObject()).place({0.5f, 0}, {0, 4}, {kCellW - 16, 56});
        }
        tp::Text& time = menuui::label(b.gameObject(), "Time", "", {{0.5f, 1}, {0, -6}, {kCellW - 12, 34}}, 26,
                                       menuui::kValue);
        // Both lists grow once per pass, so entry i belongs to level i. Keep the pushes
        // unconditional.
        mm.timetext.push_back(&time);
        mm.levelButtons.push_back(&b);
        if (level == 0) mm.firstselected.push_back(&b.gameObject());
    }
    // The grid's four rows end at 80 + 448 = 528. The total starts there, the reset button runs
    // from 580 to 636, and Back starts at 666 in the panel's 744. Another row of levels would need
    // a taller panel.
    const float below = 80 + 4 * (kCellH + kGapY);
    mm.btttext = &menuui::label(p, "BestTotal", "", {{0.5f, 0}, {0, below}, {660, 44}}, 30);
    // Untranslated: the reset's confirmation state is its label's text, filled
    // when the panel opens.
    tp::Button& reset = menuui::button(p, "Reset", "", {{0.5f, 0}, {0, below + 52}, {400, 56}}, 28,
                                       [m] { m->ResetButton(); });
    mm.resetrecordtext = menuui::buttonLabel(reset);
    backButton(p, mm);
    return p;
}

// Panel 2: the player's name.
tp::GameObject& namePanel(tp::GameObject& area, MainMenuControl& mm) {
    tp::GameObject& p = titled(area, "Name", "yourname", {640, 330});
    tp::GameObject& boxObj = menuui::group(p, "NameBox", {{0.5f, 0}, {0, 104}, {540, 76}});
    boxObj.addComponent<tp::Image>();  // white: the field's tints are its colours
    // The field shares its object with the image, so the whole box is the control, and boxObj is
    // also what gets selected first.
    auto* field = boxObj.addComponent<tp::InputField>();
    field->characterLimit = 24;
    tp::ColorBlock colors;
    colors.normalColor = {0.12f, 0.15f, 0.21f, 1};
    colors.highlightedColor = {0.18f, 0.22f, 0.3f, 1};
    colors.selectedColor = {0.45f, 0.3f, 0.12f, 1};
    colors.pressedColor = {0.55f, 0.38f, 0.16f, 1};
    field->colors = colors;
    tp::Text& text = menuui::label(boxObj, "Text", "", {{0.5f, 0.5f}, {0, 0}, {500, 70}}, 36, menuui::kText,
                                   tp::HAlign::Left);
    tp::Text& placeholder = menuui::label(boxObj, "Placeholder", "unnamed", {{0.5f, 0.5f}, {0, 0}, {500, 70}}, 36,
                                          menuui::kDim, tp::HAlign::Left);
    // The typed text and the placeholder occupy the same rectangle, so they replace each other in
    // place; the field needs both pointers to manage them.
    field->textComponent = &text;
    field->placeholder = &placeholder;
    MainMenuControl* m = &mm;
    // Listens for the end of editing, so the name is not changed at each keystroke.
    field->onEndEdit.addListener([m](const std::string& name) { m->changeplayername(name); });
    mm.nametext = field;
    mm.firstselected.push_back(&boxObj);
    backButton(p, mm);
    return p;
}

// Panel 3: the settings (the rows only; the keys are set in a level).
tp::GameObject& settingsPanel(tp::GameObject& area, MainMenuControl& mm) {
    SettingsPanelOptions options;
    options.name = "Settings";
    MainMenuControl* m = &mm;
    // Saves before it leaves the panel. This is why the settings do not use backButton, which
    // would switch panels without saving.
    options.onBack = [m] {
        m->saveusersetting();
        m->setPanel(0);
    };
    SettingPanel& sp = buildSettingsPanel(area, options);
    mm.settingpanel = &sp;
    // settingmenufirst is read from the finished panel, so buildSettingsPanel has to run first.
    mm.firstselected.push_back(sp.settingmenufirst);
    return sp.gameObject();
}

// Panel 4: the maker's pages and the support button.
tp::GameObject& aboutPanel(tp::GameObject& area, MainMenuControl& mm) {
    tp::GameObject& p = titled(area, "About", "aboutme", {680, 640});
    MainMenuControl* m = &mm;
    struct Link {
        const char* name;
        const char* mark;
        // A member function pointer lets one loop wire all the buttons; it is called on the
        // control captured beside it.
        void (MainMenuControl::*open)();
    };
    const Link links[] = {{"Social", "@", &MainMenuControl::socialpage},
                          {"Video", "\xE2\x96\xB6", &MainMenuControl::videochannel},
                          {"Donate", "\xE2\x99\xA5", &MainMenuControl::donationpage},
                          {"Speedrun", "\xE2\x98\x85", &MainMenuControl::leaderboardpage}};
    tp::Button* first = nullptr;
    for (size_t i = 0; i < std::size(links); ++i) {
        // Copied out of links because that array is gone once this function returns, while the
        // button keeps the lambda.
        auto open = links[i].open;
        // Subtracting 1.5 centres four buttons: x is -204, -68, 68 and 204, with 20 between widths
        // of 116. A different number of links needs a different offset.
        tp::Button& b = menuui::button(p, links[i].name, "", {{0.5f, 0}, {(float(i) - 1.5f) * 136, 96}, {116, 96}}, 52,
                                       [m, open] { (m->*open)(); });
        if (tp::Text* t = menuui::buttonLabel(b)) t->setText(links[i].mark);
        if (!first) first = &b;
    }
    menuui::label(p, "Message1", "supportmessage1", {{0.5f, 0}, {0, 214}, {600, 80}}, 26, menuui::kDim);
    menuui::label(p, "Message2", "supportmessage2", {{0.5f, 0}, {0, 290}, {600, 60}}, 26, menuui::kDim);
    menuui::button(p, "Support", "support", {{0.5f, 0}, {0, 372}, {300, 60}}, 30, [m] { m->smallsupport(); });
    menuui::label(p, "Message3", "supportmessage3", {{0.5f, 0}, {0, 448}, {600, 44}}, 28);
    mm.firstselected.push_back(&first->gameObject());
    backButton(p, mm);
    return p;
}

void buildCanvas(tp::World& world, MainMenuControl& mm, const MenuStage& stage) {
    tp::GameObject* root = world.createObject(MainMenuScene::kCanvasName);
    auto* canvas = root->addComponent<tp::Canvas>();
    tp::rectOf(*root);
    root->addComponent<MenuSelection>();

    tp::GameObject& title = menuui::gameTitle(*root, {{0, 0}, {90, 60}, {760, 170}});
    tp::Text& version = menuui::label(title, "Version", "version", {{0.5f, 0}, {0, 118}, {760, 40}}, 26,
                                      {0.3f, 0.22f, 0.3f, 0.9f});
    version.gameObject().getComponent<TextCode>()->extratext = true;
    // The label was created before extratext was set, so its text is produced again with the flag
    // on. Both lines assume that the label carries a TextCode.
    version.gameObject().getComponent<TextCode>()->LanguageChange();

    tp::GameObject& area = menuui::group(*root, "Panels", {{0, 0.5f}, {90, 60}, kPanelArea});
    // A braced list is evaluated from left to right, so the builders run in panel order and fill
    // firstselected in that same order. The position here is the number setPanel takes.
    mm.menupanels = {&mainPanel(area, mm), &levelPanel(area, mm), &namePanel(area, mm), &settingsPanel(area, mm),
                     &aboutPanel(area, mm)};
    // Starts at 1 so that panel 0 stays visible as the opening panel.
    for (size_t i = 1; i < mm.menupanels.size(); ++i) mm.menupanels[i]->hide();
    // Pop-ups of other modules go above everything.
    tp::GameObject& overlay = menuui::group(*root, "Overlay", {});
    tp::rectOf(overlay).stretch();
    mm.overlaySlot = &overlay;

    auto* layout = root->addComponent<MenuLayout>();
    layout->canvas = canvas;
    layout->title = &title;
    // The layout gets the shared area, not a single panel, so one placement moves all five
    // together.
    layout->panels = &area;
    layout->camera = stage.camera;
    // Landscape: title and panels at the left, the chair at the right.
    layout->landscape = {{1920, 1080}, 0.5f, {{0, 0}, {90, 50}}, {{0, 0.5f}, {90, 70}},
                         MenuStage::kLandscapeEye, MenuStage::kLandscapeTarget};
    // Portrait (a phone held upright): the title at the top, the chair below
    // it, the panels at the bottom; 900 units span the width, so a phone
    // shows the menu a fifth larger than a landscape window of that width.
    layout->portrait = {{900, 1950}, 0, {{0.5f, 0}, {0, 90}}, {{0.5f, 1}, {0, -50}},
                        MenuStage::kPortraitEye, MenuStage::kPortraitTarget};
}
}  // namespace

void MainMenuScene::build(tp::World& world) {
    PersistentObjects::ensure(world);
    // Opened directly (--scene Main), nobody has chosen the table's language yet.
    if (!Translation::TD) {
        // The record has to be loaded before languageid is read from it. A negative id is raised
        // to 0 before it reaches setLanguageFirst.
        PlayerDataControl::ensureLoaded();
        Translation::setLanguageFirst(std::max(0, PlayerDataControl::playerdata.usersetting.languageid));
    }
    MenuStage stage = buildMenuStage(world, true);
    tp::GameObject* control = world.createObject(kControllerName);
    auto* mm = control->addComponent<MainMenuControl>();
    // Keeps the stage's order, in which a chair's index is its type.
    for (tp::GameObject* chair : stage.chairs) mm->DisplayChair.push_back(chair);
    const auto& links = menuLinks();
    mm->links.assign(links.begin(), links.end());
    buildCanvas(world, *mm, stage);
    // Comes last because it receives the control, whose panels, level buttons and overlay slot are
    // set only by buildCanvas.
    addMainMenuPublishing(world, *mm);
}

void MainMenuScene::install(tp::World& world, tp::Console&) {
    world.registerScene(kSceneName, [](tp::World& w) { build(w); });
}

}  // namespace tetrapod
