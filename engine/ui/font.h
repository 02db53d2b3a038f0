#pragma once
// Fonts: an ordered list of faces searched for each character, so one label
// mixes Latin and CJK text. Faces are found in font files by family name (a
// .ttc collection holds several) and are loaded once per process; a font file
// is mapped (or read once), never copied, and its faces share that one copy.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tp {

struct FontFaceRef {
    std::string file;
    std::string family;  // "" takes the file's first face
    bool operator==(const FontFaceRef&) const = default;

    static FontFaceRef dejaVuSans();
    static FontFaceRef notoSansCjkSc();
    static FontFaceRef notoSansCjkJp();
};

class FileBytes;
class FontFace;

// Where one character of one size sits in the glyph atlas.
struct GlyphInfo {
    int page = -1;            // atlas page; -1 for characters with no ink (space)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels relative to the pen on the baseline
    float advance = 0;        // pixels
    int faceId = -1;          // the face that supplied it; -1: no face has it
};

class Font {
public:
    // The primary face plus the fallback list.
    Font(FontFaceRef primary, std::vector<FontFaceRef> fallbacks);

    // The shared interface font: DejaVu Sans, then Noto Sans CJK SC.
    static std::shared_ptr<Font> defaultFont();
    static std::vector<FontFaceRef> defaultFallbacks();   // {Noto Sans CJK SC}
    static std::vector<FontFaceRef> japaneseFallbacks();  // {Noto Sans CJK JP}

    const FontFaceRef& primary() const { return primary_; }
    const std::vector<FontFaceRef>& fallbackFonts() const { return fallbacks_; }
    // Replaces the fallback list; every label using this font lays out again.
    void setFallbackFonts(std::vector<FontFaceRef> list);
    uint64_t version() const { return version_; }

    // The glyph of `codepoint` at `pixelSize` (em size in pixels), rasterised into
    // the atlas on first use. Characters no face has come out as the first face's
    // missing-glyph box.
    const GlyphInfo& glyph(uint32_t codepoint, int pixelSize);
    // Line metrics of the primary face at `pixelSize`.
    float ascent(int pixelSize) const;
    float lineHeight(int pixelSize) const;

    // The loaded faces in search order (missing files are skipped and logged once).
    const std::vector<FontFace*>& faces() const { return faces_; }

private:
    void resolveFaces();

    FontFaceRef primary_;
    std::vector<FontFaceRef> fallbacks_;
    std::vector<FontFace*> faces_;
    std::unordered_map<uint64_t, GlyphInfo> cache_;  // (codepoint, size) -> glyph
    uint64_t version_ = 1;
};

// One loaded face of a font file.
class FontFace {
public:
    // Loads (once) the face a reference names; null with a logged error when the
    // file or the family is missing.
    static FontFace* load(const FontFaceRef& face);
    static FontFace* byId(int id);

    int id() const { return id_; }
    const std::string& family() const { return family_; }
    bool hasGlyph(uint32_t codepoint) const;
    int glyphIndex(uint32_t codepoint) const;
    float scaleForPixels(int pixelSize) const;  // em-based
    float ascent(int pixelSize) const;
    float descent(int pixelSize) const;  // negative
    float lineGap(int pixelSize) const;
    const void* info() const { return info_.get(); }  // stbtt_fontinfo
    // The font file's bytes, shared by every face of the same file.
    const FileBytes* fileBytes() const;

    ~FontFace();

private:
    FontFace() = default;
    int id_ = -1;
    std::string family_;
    std::shared_ptr<const FileBytes> file_;
    std::shared_ptr<void> info_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

}  // namespace tp
