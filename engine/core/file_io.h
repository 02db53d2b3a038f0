#pragma once
// File helpers. Writes go to a temporary file in the same folder, are flushed
// to disk and then renamed over the target, so a crash mid-write leaves the
// previous content readable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

std::optional<std::string> readFile(const std::string& path, size_t maxBytes = 64u << 20);
// Returns false (and logs why) when the file cannot be written; the old file stays.
bool writeFileAtomic(const std::string& path, std::string_view bytes);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);
// Creates the folder and its parents; true if it exists afterwards.
bool makeDirectories(const std::string& path);
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace tp
