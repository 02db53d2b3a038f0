#include "engine/ui/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <map>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/ui/glyph_atlas.h"

namespace tp {

namespace {
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct FaceRegistry {
    std::vector<std::unique_ptr<FontFace>> faces;
    std::map<std::pair<std::string, std::string>, FontFace*> byRef;
    std::map<std::pair<std::string, std::string>, bool> failed;
    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files;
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
    // Several references may name faces of one collection; read each file once.
    auto& bytesRef = r.files[want.file];
    if (!bytesRef) {
        auto text = readFile(want.file, 128u << 20);
        if (!text) return fail("cannot read " + want.file);
        bytesRef = std::make_shared<std::vector<uint8_t>>(text->begin(), text->end());
    }
    const std::vector<uint8_t>& bytes = *bytesRef;
    int count = bytes.size() < 12 ? 0 : stbtt_GetNumberOfFonts(bytes.data());
    if (count <= 0) return fail(want.file + " is not a font file");

    auto info = std::make_shared<stbtt_fontinfo>();
    int chosen = -1;
    std::string family;
    for (int i = 0; i < count && chosen < 0; ++i) {
        int off = stbtt_GetFontOffsetForIndex(bytes.data(), i);
        stbtt_fontinfo probe;
        if (off < 0 || !stbtt_InitFont(&probe, bytes.data(), off)) continue;
        std::string fam = nameString(probe, 1), typo = nameString(probe, 16);
        if (want.family.empty() || fam == want.family || typo == want.family) {
            chosen = i;
            family = fam.empty() ? typo : fam;
        }
    }
    if (chosen < 0) return fail("no face of family '" + want.family + "' in " + want.file);

    auto face = std::unique_ptr<FontFace>(new FontFace());
    face->data_ = bytesRef;
    stbtt_InitFont(info.get(), bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), chosen));
    face->info_ = info;
    face->family_ = family;
    face->id_ = int(r.faces.size());
    stbtt_GetFontVMetrics(info.get(), &face->ascent_, &face->descent_, &face->lineGap_);
    FontFace* raw = face.get();
    r.faces.push_back(std::move(face));
    r.byRef[key] = raw;
    return raw;
}

FontFace* FontFace::byId(int id) {
    auto& r = registry();
    return id >= 0 && size_t(id) < r.faces.size() ? r.faces[size_t(id)].get() : nullptr;
}

int FontFace::glyphIndex(uint32_t cp) const {
    return stbtt_FindGlyphIndex(static_cast<const stbtt_fontinfo*>(info_.get()), int(cp));
}
bool FontFace::hasGlyph(uint32_t cp) const { return glyphIndex(cp) != 0; }
float FontFace::scaleForPixels(int px) const {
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
    if (list == fallbacks_) return;
    fallbacks_ = std::move(list);
    resolveFaces();
}

void Font::resolveFaces() {
    faces_.clear();
    if (FontFace* f = FontFace::load(primary_)) faces_.push_back(f);
    for (auto& s : fallbacks_)
        if (FontFace* f = FontFace::load(s)) faces_.push_back(f);
    cache_.clear();
    ++version_;
}

const GlyphInfo& Font::glyph(uint32_t cp, int pixelSize) {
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
    return cache_.emplace(key, g).first->second;
}

float Font::ascent(int px) const { return faces_.empty() ? float(px) * 0.8f : faces_.front()->ascent(px); }
float Font::lineHeight(int px) const {
    if (faces_.empty()) return float(px) * 1.2f;
    const FontFace* f = faces_.front();
    return f->ascent(px) - f->descent(px) + f->lineGap(px);
}

}  // namespace tp
