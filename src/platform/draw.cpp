#include "platform/draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/internal.h"

namespace platform {

using namespace internal;

namespace {

struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    Blend blend = Blend::Alpha;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
} state;

bool centreHandles = false;

struct Image {
    SDL_Texture* texture = nullptr;
    int sheetWidth = 0, sheetHeight = 0;
    int cellWidth = 0, cellHeight = 0, columns = 1, frames = 0;
    float handleX = 0, handleY = 0;
};
std::vector<Image> images;  // handle = index + 1

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;
    int bearingX = 0, bearingY = 0, advance = 0;
};
struct Font {
    Glyph glyphs[256];
    int ascent = 0, height = 0;
    SDL_Texture* atlas = nullptr;
};
std::vector<Font> fonts;  // handle = index + 1
FontHandle currentFont = 0;
// Rectangles are drawn as a white texture so that they take the blend mode like images do.
SDL_Texture* whiteTexture = nullptr;
FT_Library freeType = nullptr;
// Tools ask for many glyphs of one face in a row: the last face stays open.
FT_Face toolFace = nullptr;
std::string toolFacePath;
int toolFaceSize = 0;

SDL_BlendMode SdlBlend(Blend blend) {
    switch (blend) {
        case Blend::Solid: return SDL_BLENDMODE_NONE;
        case Blend::Shade: return SDL_BLENDMODE_MUL;
        case Blend::Light: return SDL_BLENDMODE_ADD;
        case Blend::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}

Uint8 AlphaByte() {
    return static_cast<Uint8>(std::lround(std::clamp(state.alpha, 0.0f, 1.0f) * 255));
}

SDL_Texture* MakeTexture(const uint8_t* rgba, int width, int height, bool filtered) {
    if (!renderer) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
}

// Draws the part `source` of a texture whose top-left sits at the unscaled offset (localX, localY)
// from the origin (originX, originY), with the state's scale (negative mirrors) and its rotation
// about the origin.
void DrawTexturePart(SDL_Texture* texture, const SDL_Rect& source, float localX, float localY,
                     float originX, float originY) {
    const float sx = state.scaleX, sy = state.scaleY;
    const float x1 = localX * sx, x2 = (localX + source.w) * sx;
    const float y1 = localY * sy, y2 = (localY + source.h) * sy;
    SDL_FRect target{originX + std::min(x1, x2), originY + std::min(y1, y2), std::fabs(x2 - x1),
                     std::fabs(y2 - y1)};
    if (target.w <= 0 || target.h <= 0) return;
    int flip = SDL_FLIP_NONE;
    if (sx < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (sy < 0) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(texture, static_cast<Uint8>(state.r), static_cast<Uint8>(state.g),
                           static_cast<Uint8>(state.b));
    SDL_SetTextureAlphaMod(texture, AlphaByte());
    SDL_SetTextureBlendMode(texture, SdlBlend(state.blend));
    if (state.rotation == 0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer, texture, &source, &target);
        return;
    }
    SDL_FPoint centre{originX - target.x, originY - target.y};
    SDL_RenderCopyExF(renderer, texture, &source, &target, state.rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

Image* FindImage(ImageHandle image) {
    if (image <= 0 || image > static_cast<int>(images.size())) return nullptr;
    Image& found = images[image - 1];
    return found.frames > 0 ? &found : nullptr;
}

Font* FindFont(FontHandle font) {
    if (font <= 0 || font > static_cast<int>(fonts.size())) return nullptr;
    Font& found = fonts[font - 1];
    return found.height > 0 ? &found : nullptr;
}

}  // namespace

void SetColour(int r, int g, int b) {
    state.r = std::clamp(r, 0, 255);
    state.g = std::clamp(g, 0, 255);
    state.b = std::clamp(b, 0, 255);
}
void SetAlpha(float alpha) { state.alpha = alpha; }
void GetColour(int& r, int& g, int& b) {
    r = state.r;
    g = state.g;
    b = state.b;
}
float GetAlpha() { return state.alpha; }
void SetBlend(Blend blend) { state.blend = blend; }
void SetScale(float sx, float sy) {
    state.scaleX = sx;
    state.scaleY = sy;
}
void SetRotation(float degrees) { state.rotation = degrees; }
void SetCentreHandles(bool on) { centreHandles = on; }

ImageHandle LoadImage(const std::string& path, int cellWidth, int cellHeight, int cellCount,
                      bool filtered) {
    Pixmap picture;
    if (!LoadPng(path, picture)) return 0;
    const int width = picture.width, height = picture.height;
    const std::vector<uint8_t>& rgba = picture.rgba;
    Image image;
    image.sheetWidth = width;
    image.sheetHeight = height;
    if (cellWidth > 0 && cellHeight > 0) {
        if (width < cellWidth || height < cellHeight) return 0;
        image.cellWidth = cellWidth;
        image.cellHeight = cellHeight;
        image.columns = width / cellWidth;
        int available = image.columns * (height / cellHeight);
        image.frames = cellCount > 0 ? std::min(cellCount, available) : available;
    } else {
        image.cellWidth = width;
        image.cellHeight = height;
        image.frames = 1;
    }
    if (centreHandles) {
        image.handleX = image.cellWidth / 2.0f;
        image.handleY = image.cellHeight / 2.0f;
    }
    if (HasVideo()) {
        image.texture = MakeTexture(rgba.data(), width, height, filtered);
        if (!image.texture) return 0;
    }
    images.push_back(image);
    return static_cast<ImageHandle>(images.size());
}

void FreeImage(ImageHandle handle) {
    Image* image = FindImage(handle);
    if (!image) return;
    if (image->texture) SDL_DestroyTexture(image->texture);
    *image = Image();
}

int ImageWidth(ImageHandle handle) {
    Image* image = FindImage(handle);
    return image ? image->cellWidth : 0;
}
int ImageHeight(ImageHandle handle) {
    Image* image = FindImage(handle);
    return image ? image->cellHeight : 0;
}
int ImageFrames(ImageHandle handle) {
    Image* image = FindImage(handle);
    return image ? image->frames : 0;
}

void DrawImage(ImageHandle handle, float x, float y, int frame) {
    Image* image = FindImage(handle);
    if (!image || !image->texture || frame < 0 || frame >= image->frames) return;
    SDL_Rect source{(frame % image->columns) * image->cellWidth,
                    (frame / image->columns) * image->cellHeight, image->cellWidth,
                    image->cellHeight};
    DrawTexturePart(image->texture, source, -image->handleX, -image->handleY, x, y);
}

void DrawRect(float x, float y, float width, float height) {
    if (!renderer) return;
    const float w = width * state.scaleX, h = height * state.scaleY;
    const SDL_Color colour{static_cast<Uint8>(state.r), static_cast<Uint8>(state.g),
                           static_cast<Uint8>(state.b), AlphaByte()};
    if (state.rotation == 0) {
        // Upright rectangles take the plain fill, which every renderer blends as asked.
        SDL_FRect rect{std::min(x, x + w), std::min(y, y + h), std::fabs(w), std::fabs(h)};
        SDL_SetRenderDrawBlendMode(renderer, SdlBlend(state.blend));
        SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRectF(renderer, &rect);
        return;
    }
    // A turned rectangle goes out as a grid of small pieces, and the pieces off the canvas are
    // dropped: the software renderer scans the whole bounding box of every triangle, and a
    // long diagonal bar would otherwise cost the area of the screen.
    const float radians = state.rotation * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    constexpr float Piece = 32;
    const int across = std::clamp(static_cast<int>(std::ceil(std::fabs(w) / Piece)), 1, 512);
    const int down = std::clamp(static_cast<int>(std::ceil(std::fabs(h) / Piece)), 1, 512);
    const float canvasWidth = static_cast<float>(VirtualResolutionWidth());
    const float canvasHeight = static_cast<float>(VirtualResolutionHeight());
    static std::vector<SDL_Vertex> vertices;
    static std::vector<int> indices;
    vertices.clear();
    indices.clear();
    auto corner = [&](int i, int j) {
        const float u = w * i / across, v = h * j / down;
        return SDL_FPoint{x + u * c - v * s, y + u * s + v * c};
    };
    for (int j = 0; j < down; ++j) {
        for (int i = 0; i < across; ++i) {
            const SDL_FPoint points[4] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1),
                                          corner(i, j + 1)};
            float left = points[0].x, right = left, top = points[0].y, bottom = top;
            for (const SDL_FPoint& point : points) {
                left = std::min(left, point.x);
                right = std::max(right, point.x);
                top = std::min(top, point.y);
                bottom = std::max(bottom, point.y);
            }
            if (canvasWidth > 0 &&
                (right < 0 || bottom < 0 || left > canvasWidth || top > canvasHeight)) {
                continue;
            }
            const int first = static_cast<int>(vertices.size());
            for (const SDL_FPoint& point : points) {
                vertices.push_back(SDL_Vertex{point, colour, SDL_FPoint{0.5f, 0.5f}});
            }
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
        }
    }
    if (vertices.empty()) return;
    if (!whiteTexture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture = MakeTexture(white, 1, 1, false);
        if (!whiteTexture) return;
    }
    SDL_SetTextureBlendMode(whiteTexture, SdlBlend(state.blend));
    SDL_RenderGeometry(renderer, whiteTexture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void DrawLine(float x1, float y1, float x2, float y2) {
    if (!renderer) return;
    SDL_SetRenderDrawBlendMode(renderer, SdlBlend(state.blend));
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(state.r), static_cast<Uint8>(state.g),
                           static_cast<Uint8>(state.b), AlphaByte());
    SDL_RenderDrawLineF(renderer, x1, y1, x2, y2);
}

FontHandle LoadFont(const std::string& path, int pixelSize) {
    if (pixelSize <= 0) return 0;
    if (!freeType && FT_Init_FreeType(&freeType) != 0) {
        freeType = nullptr;
        return 0;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(freeType, path.c_str(), 0, &face) != 0) return 0;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        return 0;
    }
    Font font;
    font.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    font.height =
        static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    if (font.height <= 0) font.height = pixelSize;

    // Every single-byte character (read as Latin-1) goes into one atlas, packed in rows.
    constexpr int AtlasWidth = 2048;
    std::vector<uint8_t> atlas;
    int penX = 1, penY = 1, rowHeight = 0;
    for (int code = 32; code < 256; ++code) {
        if (code >= 127 && code < 160) continue;
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        Glyph& glyph = font.glyphs[code];
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        glyph.bearingX = slot->bitmap_left;
        glyph.bearingY = slot->bitmap_top;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        if (w <= 0 || h <= 0 || w >= AtlasWidth - 2) continue;
        if (penX + w + 1 > AtlasWidth) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        const size_t needed = static_cast<size_t>(AtlasWidth) * (penY + h + 1) * 4;
        if (atlas.size() < needed) atlas.resize(needed, 0);
        for (int row = 0; row < h; ++row) {
            const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
            uint8_t* target =
                atlas.data() + (static_cast<size_t>(penY + row) * AtlasWidth + penX) * 4;
            for (int column = 0; column < w; ++column) {
                uint8_t coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                       ? ((source[column / 8] >> (7 - column % 8)) & 1) * 255
                                       : source[column];
                target[column * 4 + 0] = 255;
                target[column * 4 + 1] = 255;
                target[column * 4 + 2] = 255;
                target[column * 4 + 3] = coverage;
            }
        }
        glyph.x = penX;
        glyph.y = penY;
        glyph.width = w;
        glyph.height = h;
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
    FT_Done_Face(face);
    if (HasVideo() && !atlas.empty()) {
        font.atlas = MakeTexture(atlas.data(), AtlasWidth,
                                 static_cast<int>(atlas.size() / 4 / AtlasWidth), true);
    }
    fonts.push_back(font);
    return static_cast<FontHandle>(fonts.size());
}

void FreeFont(FontHandle handle) {
    Font* font = FindFont(handle);
    if (!font) return;
    if (font->atlas) SDL_DestroyTexture(font->atlas);
    *font = Font();
    if (currentFont == handle) currentFont = 0;
}

void SetFont(FontHandle font) { currentFont = font; }
FontHandle CurrentFont() { return currentFont; }

int TextWidth(const std::string& text) {
    Font* font = FindFont(currentFont);
    if (!font) return 0;
    int width = 0;
    for (unsigned char c : text) width += font->glyphs[c].advance;
    return width;
}

int TextHeight(const std::string&) {
    Font* font = FindFont(currentFont);
    return font ? font->height : 0;
}

void DrawText(float x, float y, const std::string& text) {
    Font* font = FindFont(currentFont);
    if (!font || !font->atlas) return;
    int pen = 0;
    for (unsigned char c : text) {
        const Glyph& glyph = font->glyphs[c];
        if (glyph.width > 0) {
            SDL_Rect source{glyph.x, glyph.y, glyph.width, glyph.height};
            DrawTexturePart(font->atlas, source, static_cast<float>(pen + glyph.bearingX),
                            static_cast<float>(font->ascent - glyph.bearingY), x, y);
        }
        pen += glyph.advance;
    }
}

bool RasteriseGlyph(const std::string& fontPath, int pixelSize, int code, GlyphBitmap& out) {
    FT_Face& face = toolFace;
    std::string& facePath = toolFacePath;
    int& faceSize = toolFaceSize;
    if (!freeType && FT_Init_FreeType(&freeType) != 0) {
        freeType = nullptr;
        return false;
    }
    if (!face || facePath != fontPath) {
        if (face) FT_Done_Face(face);
        face = nullptr;
        faceSize = 0;
        if (FT_New_Face(freeType, fontPath.c_str(), 0, &face) != 0) {
            face = nullptr;
            return false;
        }
        facePath = fontPath;
    }
    if (faceSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        faceSize = pixelSize;
    }
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<int>(slot->advance.x >> 6);
    out.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    out.descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int row = 0; row < out.height; ++row) {
        for (int column = 0; column < out.width; ++column) {
            const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
            out.coverage[static_cast<size_t>(row) * out.width + column] =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                    ? ((source[column / 8] >> (7 - column % 8)) & 1) * 255
                    : source[column];
        }
    }
    return true;
}

void FreeAllGraphics() { internal::ReleaseGraphics(); }

namespace internal {
void ReleaseGraphics() {
    for (Image& image : images) {
        if (image.texture) SDL_DestroyTexture(image.texture);
    }
    images.clear();
    for (Font& font : fonts) {
        if (font.atlas) SDL_DestroyTexture(font.atlas);
    }
    fonts.clear();
    currentFont = 0;
    if (whiteTexture) SDL_DestroyTexture(whiteTexture);
    whiteTexture = nullptr;
}

void ShutdownFonts() {
    if (freeType) FT_Done_FreeType(freeType);  // closes the tool face too
    freeType = nullptr;
    toolFace = nullptr;
    toolFacePath.clear();
    toolFaceSize = 0;
}
}  // namespace internal

}  // namespace platform
