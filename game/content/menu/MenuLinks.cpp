#include "game/content/menu/MenuLinks.h"

namespace tetrapod {

const std::array<std::string, 4>& menuLinks() {
    // No pages are published yet: every button stays quiet until one is.
    static const std::array<std::string, 4> links{
        "",  // social-network page
        "",  // video channel
        "",  // donation page
        "",  // speedrun leaderboard page
    };
    return links;
}

}  // namespace tetrapod
