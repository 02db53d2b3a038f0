#pragma once
// UTF-8 helpers for labels and text fields. Malformed bytes decode as U+FFFD,
// so damaged text still shows (as boxes) instead of stopping the layout.

#include <cstdint>
#include <string>
#include <string_view>

namespace tp::utf8 {

// Decodes the character at `i` and moves `i` past it.
uint32_t next(std::string_view s, size_t& i);
void append(std::string& out, uint32_t cp);
size_t length(std::string_view s);  // in characters
// Byte offset of character `index` (the size for index >= length).
size_t offset(std::string_view s, size_t index);
// CJK ideographs, kana, Hangul and full-width forms: lines may break on either side.
bool breaksAnywhere(uint32_t cp);

}  // namespace tp::utf8
