#pragma once
// The privacy lists the app stores ask for, built into the binary from
// game/content/publishing/privacy/ (the definitions are generated from the
// files): the permissions the game uses, the personal information it keeps,
// and what it shares with third parties.

#include <string_view>

namespace tetrapod {

std::string_view PrivacyPermissionsText();
std::string_view PrivacyPersonalInfoText();
std::string_view PrivacySharedInfoText();

}  // namespace tetrapod
