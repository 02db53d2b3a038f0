#pragma once
// The addresses the main menu's four link buttons open, in button order:
//   0 the maker's social-network page
//   1 the maker's video channel
//   2 the maker's donation page
//   3 the course's speedrun leaderboard page
// Edit MenuLinks.cpp to set them. An empty address makes its button play the
// confirm sound and open nothing; only http:// and https:// addresses are
// ever opened, in the system browser, and never through a shell.

#include <array>
#include <string>

namespace tetrapod {

const std::array<std::string, 4>& menuLinks();

}  // namespace tetrapod
