#pragma once
// The first scene of a run: the language screen. Its LanguageSelection loads
// the player record; a first run shows the two served languages as buttons
// ("LanguageScreen/Panel/English", ".../Chinese"), a later run goes on to the
// main menu at once. It also makes the objects that live through the run
// (music, split marker, ad facade).

namespace tp {
class World;
class Console;
}  // namespace tp

namespace tetrapod {

class LanguageScreen {
public:
    static constexpr const char* kSceneName = "Language";
    static constexpr const char* kCanvasName = "LanguageScreen";

    static void install(tp::World& world, tp::Console& console);
    static void build(tp::World& world);
};

}  // namespace tetrapod
