/*
 * Loads font faces from disk and resolves characters to atlas glyphs through a primary face and
 * its fallbacks. FontFace::load() checks a file's structure, picks a face by family name and keeps
 * it in a process-wide registry, so equal requests share one face. A Font holds plain pointers to
 * those faces in search order. Its glyph() takes the first face that has the character, gets the
 * image from the shared atlas and caches the result by character and size.
 */
#include "engine/ui/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/ui/glyph_atlas.h"

namespace tp {

namespace {
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr size_t kMaxFontFileBytes = 128u << 20;

// Font files store numbers high byte first: the bytes 01 02 read as 258.
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// stb_truetype trusts the offsets a file states. Check a face's table
// directory, every table it lists and the character map's subtables against
// the file size first, so a truncated or damaged file is refused instead of
// read past its end.
bool faceTablesInside(const uint8_t* d, size_t size, size_t off) {
    // Testing off > size first keeps the unsigned subtraction from wrapping. The 12 bytes are the
    // directory header, followed by 16 bytes for each table.
    if (off > size || size - off < 12) return false;
    const size_t tables = be16(d + off + 4);
    // Dividing the space left avoids overflow in a product: 100 bytes from the face's start leave
    // 88, room for 5 records at most.
    if (tables == 0 || (size - off - 12) / 16 < tables) return false;
    bool hasCmap = false;
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* rec = d + off + 12 + 16 * i;
        // 64-bit values, so the sum of two 32-bit fields can't wrap past the size test.
        const uint64_t start = be32(rec + 8), length = be32(rec + 12);
        if (start + length > size) return false;
        if (std::memcmp(rec, "cmap", 4) != 0) continue;
        hasCmap = true;
        if (length < 4) return false;
        const uint64_t subtables = be16(d + start + 2);
        // The map begins with 4 bytes, the last two being the subtable count, then has 8 bytes for
        // each subtable. A subtable's offset is the second half of its record and counts from the
        // start of the map.
        if (4 + 8 * subtables > length) return false;
        for (uint64_t k = 0; k < subtables; ++k)
            if (be32(d + start + 4 + 8 * k + 4) + uint64_t(8) > length) return false;
    }
    return hasCmap;
}

// Owns the loaded faces. Nothing here removes one, so the raw pointers in byRef and in each Font
// stay valid and a face's index can serve as its id. A failed request is remembered too, so it is
// logged once and not tried again. Files are held weakly; the faces keep them alive.
struct FaceRegistry {
    std::vector<std::unique_ptr<FontFace>> faces;
    std::map<std::pair<std::string, std::string>, FontFace*> byRef;
    std::map<std::pair<std::string, std::string>, bool> failed;
    std::map<std::string, std::weak_ptr<const FileBytes>> files;
};
FaceRegistry& registry() {
    static FaceRegistry r;
    return r;
}

// A name-table entry as plain text: UTF-16BE (Windows/Unicode platforms) or bytes.
std::string nameString(const stbtt_fontinfo& f, int nameId) {
    static const int kPlatforms[][3] = {{STBTT_PLATFORM_ID_MICROSOFT, STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH},
                                        {STBTT_PLATFORM_ID_UNICODE, 0, 0},
                                        {STBTT_PLATFORM_ID_MAC, 0, 0}};
    for (auto& p : kPlatforms) {
        int len = 0;
        const char* s = stbtt_GetFontNameString(&f, &len, p[0], p[1], p[2], nameId);
        if (!s || len <= 0) continue;
        std::string out;
        if (p[0] == STBTT_PLATFORM_ID_MAC) {
            out.assign(s, size_t(len));
        } else {
            for (int i = 0; i + 1 < len; i += 2) {
                unsigned ch = (unsigned(uint8_t(s[i])) << 8) | uint8_t(s[i + 1]);
                // Units outside ASCII become '?', so a family with such a name in UTF-16 can't be
                // matched by its real spelling.
                out += ch < 0x80 ? char(ch) : '?';
            }
        }
        return out;
    }
    return {};
}
}  // namespace

FontFaceRef FontFaceRef::dejaVuSans() { return {kDejaVu, "DejaVu Sans"}; }
FontFaceRef FontFaceRef::notoSansCjkSc() { return {kNotoCjk, "Noto Sans CJK SC"}; }
FontFaceRef FontFaceRef::notoSansCjkJp() { return {kNotoCjk, "Noto Sans CJK JP"}; }

FontFace::~FontFace() = default;

FontFace* FontFace::load(const FontFaceRef& want) {
    auto& r = registry();
    auto key = std::make_pair(want.file, want.family);
    if (auto it = r.byRef.find(key); it != r.byRef.end()) return it->second;
    if (r.failed.count(key)) return nullptr;

    auto fail = [&](const std::string& why) -> FontFace* {
        Log::error("font: " + why);
        r.failed[key] = true;
        return nullptr;
    };
    // Faces of one collection share one mapping of the file; it goes away with
    // the last face that uses it.
    std::shared_ptr<const FileBytes> file = r.files[want.file].lock();
    if (!file) {
        std::string error;
        file = FileBytes::open(want.file, &error, kMaxFontFileBytes);
        if (!file) return fail("cannot read " + error);
    }
    const uint8_t* bytes = file->data();
    const size_t size = file->size();
    // Files under 12 bytes count as holding no font, so the parser never reads a header that isn't
    // there.
    int count = size < 12 ? 0 : stbtt_GetNumberOfFonts(bytes);
    if (count <= 0) return fail(want.file + " is not a font file");
    // A collection lists one 4-byte offset per face after a 12-byte header; a 20-byte file has
    // room for at most 2.
    if (size_t(count) > (size - 12) / 4) return fail(want.file + " is damaged (its face list runs past the end)");

    int chosen = -1, damaged = 0;
    std::string family;
    for (int i = 0; i < count && chosen < 0; ++i) {
        int off = stbtt_GetFontOffsetForIndex(bytes, i);
        stbtt_fontinfo probe;
        // The order matters: the tables are checked before stbtt_InitFont() follows their offsets.
        // A damaged face is skipped, so a sound one later in the same collection can still be
        // chosen.
        if (off < 0 || !faceTablesInside(bytes, size, size_t(off)) || !stbtt_InitFont(&probe, bytes, off)) {
            ++damaged;
            continue;
        }
        std::string fam = nameString(probe, 1), typo = nameString(probe, 16);
        // Either family name may match, and an empty request takes the first sound face.
        if (want.family.empty() || fam == want.family || typo == want.family) {
            chosen = i;
            family = fam.empty() ? typo : fam;
        }
    }
    if (chosen < 0 && damaged == count) return fail(want.file + " is damaged (truncated or corrupt tables)");
    if (chosen < 0) return fail("no face of family '" + want.family + "' in " + want.file);

    auto face = std::unique_ptr<FontFace>(new FontFace());
    auto info = std::make_shared<stbtt_fontinfo>();
    // The face is parsed again into storage that lasts, as the probe was local to the loop. The
    // result points into the file's bytes, so file_ must be kept as long as info_.
    stbtt_InitFont(info.get(), bytes, stbtt_GetFontOffsetForIndex(bytes, chosen));
    face->file_ = file;
    face->info_ = info;
    face->family_ = family;
    // Must be taken before the push below, so that the id equals the index byId() looks up.
    face->id_ = int(r.faces.size());
    stbtt_GetFontVMetrics(info.get(), &face->ascent_, &face->descent_, &face->lineGap_);
    r.files[want.file] = file;
    FontFace* raw = face.get();
    r.faces.push_back(std::move(face));
    r.byRef[key] = raw;
    return raw;
}

const FileBytes* FontFace::fileBytes() const { return file_.get(); }

FontFace* FontFace::byId(int id) {
    auto& r = registry();
    return id >= 0 && size_t(id) < r.faces.size() ? r.faces[size_t(id)].get() : nullptr;
}

int FontFace::glyphIndex(uint32_t cp) const {
    return stbtt_FindGlyphIndex(static_cast<const stbtt_fontinfo*>(info_.get()), int(cp));
}
bool FontFace::hasGlyph(uint32_t cp) const { return glyphIndex(cp) != 0; }
float FontFace::scaleForPixels(int px) const {
    // The pixel size is that of the em square, not the distance from ascent to descent.
    return stbtt_ScaleForMappingEmToPixels(static_cast<const stbtt_fontinfo*>(info_.get()), float(px));
}
float FontFace::ascent(int px) const { return float(ascent_) * scaleForPixels(px); }
float FontFace::descent(int px) const { return float(descent_) * scaleForPixels(px); }
float FontFace::lineGap(int px) const { return float(lineGap_) * scaleForPixels(px); }

Font::Font(FontFaceRef primary, std::vector<FontFaceRef> fallbacks)
    : primary_(std::move(primary)), fallbacks_(std::move(fallbacks)) {
    resolveFaces();
}

std::shared_ptr<Font> Font::defaultFont() {
    static std::shared_ptr<Font> f = std::make_shared<Font>(FontFaceRef::dejaVuSans(), defaultFallbacks());
    return f;
}
std::vector<FontFaceRef> Font::defaultFallbacks() { return {FontFaceRef::notoSansCjkSc()}; }
std::vector<FontFaceRef> Font::japaneseFallbacks() { return {FontFaceRef::notoSansCjkJp()}; }

void Font::setFallbackFonts(std::vector<FontFaceRef> list) {
    // An unchanged list returns early and keeps the glyph cache.
    if (list == fallbacks_) return;
    fallbacks_ = std::move(list);
    resolveFaces();
}

void Font::resolveFaces() {
    // Faces that fail to load are left out, so the first fallback can end up in front and supply
    // the metrics. The cache is dropped because its glyphs may come from a face no longer in the
    // list.
    faces_.clear();
    if (FontFace* f = FontFace::load(primary_)) faces_.push_back(f);
    for (auto& s : fallbacks_)
        if (FontFace* f = FontFace::load(s)) faces_.push_back(f);
    cache_.clear();
    ++version_;
}

const GlyphInfo& Font::glyph(uint32_t cp, int pixelSize) {
    // The clamp also keeps the size within the low 16 bits of the key: character 0x41 at 16 pixels
    // gives 0x410010.
    pixelSize = std::clamp(pixelSize, 1, 2048);
    uint64_t key = (uint64_t(cp) << 16) | uint64_t(pixelSize);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    GlyphInfo g;
    FontFace* face = nullptr;
    int index = 0;
    for (FontFace* f : faces_) {
        if ((index = f->glyphIndex(cp)) != 0) {
            face = f;
            break;
        }
    }
    if (!face && !faces_.empty()) face = faces_.front();  // its missing-glyph box
    if (face) g = GlyphAtlas::instance().get(*face, index, pixelSize);
    // With no face loaded, the default GlyphInfo is cached. The reference points into cache_, so
    // it is good only until resolveFaces() clears it.
    return cache_.emplace(key, g).first->second;
}

// Without a face, estimates stand in so that layout still works: at 20 pixels, an ascent of 16 and
// a line height of 24.
float Font::ascent(int px) const { return faces_.empty() ? float(px) * 0.8f : faces_.front()->ascent(px); }
float Font::lineHeight(int px) const {
    if (faces_.empty()) return float(px) * 1.2f;
    const FontFace* f = faces_.front();
    // Descent is normally negative, so subtracting it adds height: 20, -5 and a gap of 1 make 26.
    return f->ascent(px) - f->descent(px) + f->lineGap(px);
}

}  // namespace tp
