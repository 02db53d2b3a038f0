/*
 * Converts between UTF-8 bytes and code points. next does the decoding, and length and offset walk
 * the text through it, so a malformed sequence counts as one character in both. append goes the
 * other way and picks one to four bytes by the size of the code point.
 */
#include "engine/ui/utf8.h"

namespace tp::utf8 {

// i must be below s.size(), because the lead byte is read unchecked. Each path moves i forward, so
// loops over it end.
uint32_t next(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // A lead of 0xF5 or more also yields 2 here, hence the second test below.
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0 || (c >= 0xF5)) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = c & (0x3F >> extra);
    size_t k = i + 1;
    for (int n = 0; n < extra; ++n, ++k) {
        // The byte that breaks a sequence is left unread, so 0xE2 0x41 gives U+FFFD and then 'A'.
        if (k >= s.size() || (byte(k) & 0xC0) != 0x80) {
            i = k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    i = k;
    // Overlong forms, surrogates and out-of-range values are not characters.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

void append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) next(s, i);
    return n;
}

size_t offset(std::string_view s, size_t index) {
    size_t i = 0;
    for (size_t n = 0; n < index && i < s.size(); ++n) next(s, i);
    return i;
}

bool breaksAnywhere(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x3FFFF);
}

}  // namespace tp::utf8
