#pragma once
// Temporary folders for tests. Every test process gets its own folder (tests
// of one program run as parallel processes under ctest), and the engine's data
// folder points into it from the start, so no test ever touches the player's
// real data folder or another test's files.

#include <string>

namespace tp::testing {

// This process's own scratch folder (created on first use, removed at exit).
const std::string& processTempDir();
// A fresh, empty folder `name` inside the process's scratch folder.
std::string freshTempDir(const std::string& name);

}  // namespace tp::testing
