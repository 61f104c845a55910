/*
 * Draws single-byte dialog text with FreeType. The constructor finds a font file, asking for bold
 * when the weight is 600 or more, and opens the face at a pixel size. From the face it takes the
 * ascent and the line height. GlyphOf renders each byte's glyph on first use and caches its
 * metrics and coverage, and Width, Draw and Wrap all measure or paint through that cache. Draw
 * blends coverage into a 32-bit pixel buffer inside a clip rectangle.
 */
#include "platform/backends/sdl/SdlDialogFace.h"

#include "platform/backends/sdl/TextWrap.h"
#include "platform/process/Log.h"
#include "platform/storage/FontFiles.h"
#include "platform/windows/TextCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace Platform {

namespace {

// Mixes the low three bytes of each colour separately by coverage/255; for example under 0, over
// 255 and coverage 128 give (0*127 + 255*128)/255 = 128.
uint32_t Blend(uint32_t under, uint32_t over, uint32_t coverage)
{
    // The top byte is never mixed, so every blended pixel comes out opaque.
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (under >> shift) & 0xFF;
        const uint32_t b = (over >> shift) & 0xFF;
        out |= ((a * (255 - coverage) + b * coverage) / 255) << shift;
    }
    return out;
}

} // namespace

SdlDialogFace::SdlDialogFace(const std::string& faceName, int32_t height, int32_t weight)
{
    std::string path;
    int index = 0;
    // The index picks a face within a font collection file; when no file is found, FreeType is
    // never initialised.
    if (!FindFontFile(faceName, weight >= 600, &path, &index) || FT_Init_FreeType(&mLibrary) != 0) {
        LogLine("Dialog font: no face for " + faceName);
        return;
    }
    if (FT_New_Face(mLibrary, path.c_str(), index, &mFace) != 0) {
        mFace = nullptr;
        return;
    }
    // A negative height is the character height; a positive one the cell's.
    FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(std::max(1, std::abs(height))));
    // FreeType metrics are 26.6 fixed point; adding 63 before the shift rounds up, so an ascender
    // of 1000 (15.625 px) gives 16.
    mAscent = int32_t((mFace->size->metrics.ascender + 63) >> 6);
    // The descender is negative, so it is negated before the same rounding up.
    mLineHeight = mAscent + int32_t((-mFace->size->metrics.descender + 63) >> 6);
}

SdlDialogFace::~SdlDialogFace()
{
    if (mFace)
        FT_Done_Face(mFace);
    if (mLibrary)
        FT_Done_FreeType(mLibrary);
}

const SdlDialogFace::Glyph& SdlDialogFace::GlyphOf(char c)
{
    // Indexing by unsigned char keeps bytes above 127 off negative slots, with one slot for each
    // byte value.
    std::optional<Glyph>& slot = mGlyphs[static_cast<unsigned char>(c)];
    if (slot)
        return *slot;
    // The slot is filled before loading, so a byte whose glyph fails to load is cached and not
    // tried again.
    slot = Glyph();
    if (mFace && FT_Load_Char(mFace, CodePointOf(static_cast<unsigned char>(c)), FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot glyph = mFace->glyph;
        slot->left = glyph->bitmap_left;
        slot->top = glyph->bitmap_top;
        slot->width = int32_t(glyph->bitmap.width);
        slot->height = int32_t(glyph->bitmap.rows);
        // The advance is rounded to the nearest pixel by adding half of 64.
        slot->advance = int32_t((glyph->advance.x + 32) >> 6);
        slot->coverage.resize(size_t(slot->width) * size_t(slot->height));
        // Copied row by row because FreeType's pitch may include padding, while coverage is packed
        // at width bytes a row.
        for (int32_t row = 0; row < slot->height; ++row)
            std::copy_n(glyph->bitmap.buffer + row * glyph->bitmap.pitch, slot->width,
                        slot->coverage.begin() + row * slot->width);
    }
    return *slot;
}

int32_t SdlDialogFace::Width(const std::string& text)
{
    int32_t width = 0;
    for (char c : text)
        width += GlyphOf(c).advance;
    return width;
}

void SdlDialogFace::Draw(const std::string& text, int32_t x, int32_t y, const RECT& clip, uint32_t color,
                         uint32_t* pixels, int32_t pitch)
{
    const int32_t baseline = y + mAscent;
    for (char c : text) {
        const Glyph& glyph = GlyphOf(c);
        for (int32_t row = 0; row < glyph.height; ++row) {
            // bitmap_top is measured upward from the baseline, so the glyph's first row lies top
            // pixels above it.
            const int32_t py = baseline - glyph.top + row;
            if (py < clip.top || py >= clip.bottom)
                continue;
            for (int32_t col = 0; col < glyph.width; ++col) {
                const int32_t px = x + glyph.left + col;
                const uint32_t coverage = glyph.coverage[size_t(row * glyph.width + col)];
                // The clip is half-open, with right and bottom excluded, and it is the only bound
                // checked against the buffer.
                if (px < clip.left || px >= clip.right || coverage == 0)
                    continue;
                // The pitch counts pixels, not bytes.
                uint32_t& pixel = pixels[size_t(py) * size_t(pitch) + size_t(px)];
                pixel = Blend(pixel, color, coverage);
            }
        }
        // The pen moves on even when the whole glyph was clipped, so later characters keep their
        // places.
        x += glyph.advance;
    }
}

std::vector<std::string> SdlDialogFace::Wrap(const std::string& text, int32_t width)
{
    // Wrapping measures with the same cached advances that Draw paints with.
    return WrapText(text, width, [this](char c) { return GlyphOf(c).advance; });
}

} // namespace Platform
