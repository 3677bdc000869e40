/*
 * Draws images, rectangles, lines, text and kept offscreen pictures through the SDL renderer, and
 * tests whether two placed images touch. Setters fill one shared state (colour, alpha, blend,
 * scale, rotation), which a draw call reads at the moment it is made. Images and fonts sit in
 * tables addressed by handles, and closing the display empties those tables, so they must be
 * loaded after it opens. Without video, images keep their sizes and collision masks and fonts keep
 * their advances, so measuring and overlap tests still work while nothing is drawn. Overlap tests
 * use the masks and the placements given, not the shared state.
 */
#include "platform/draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/internal.h"
#include "platform/play_math.h"

namespace platform {

using namespace internal;

namespace {

// Stays in force until a setter changes it; drawing does not reset it. A caller that needs other
// values for one draw has to put the old ones back itself.
struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    Blend blend = Blend::Alpha;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
} state;

bool centreHandles = false;

// A slot in the image table. A frame count of 0 marks a slot that has been freed, which is how
// FindImage tells it from a live one. The struct has no destructor, so the texture must be
// destroyed explicitly before a slot is cleared.
struct Image {
    SDL_Texture* texture = nullptr;
    int sheetWidth = 0, sheetHeight = 0;
    int cellWidth = 0, cellHeight = 0, columns = 1, frames = 0;
    float handleX = 0, handleY = 0;
    float reach = 0;  // farthest cell corner from the handle
    // Collision mask of the whole sheet: a bit per pixel whose alpha is at least half.
    int maskWords = 0;  // 64-bit words per row
    // Pixel (x, y) of the sheet is bit x % 64 of word y * maskWords + x / 64. Pixel (70, 2) with
    // two words per row is therefore bit 6 of word 5.
    std::vector<uint64_t> mask;
};
// Freeing an image clears its slot but does not erase it, since erasing would shift the handles
// after it. Adding an image may move the table, so a pointer into it must not be held across a
// load.
std::vector<Image> images;  // handle = index + 1

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;
    int bearingX = 0, bearingY = 0, advance = 0;
};
// A height of 0 marks a free slot. A loaded font has a positive height even when its atlas is
// null, in which case it can measure text but not draw it.
struct Font {
    // Indexed by the byte value of the character. Codes that were skipped or failed to load keep
    // zeros, so they take no room and draw nothing.
    Glyph glyphs[256];
    int ascent = 0, height = 0;
    SDL_Texture* atlas = nullptr;
};
std::vector<Font> fonts;  // handle = index + 1
FontHandle currentFont = 0;
// Rectangles are drawn as a white texture so that they take the blend mode like images do.
SDL_Texture* whiteTexture = nullptr;
// Carries its own handle because pictures are erased from the table when freed, so a position in
// the table would not identify them for long.
struct Picture {
    PictureHandle handle = 0;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;              // pixels
    int canvasWidth = 0, canvasHeight = 0;  // the virtual canvas it covers
};
std::vector<Picture> pictures;
// Keeps counting even when all graphics are released, so the handle of a freed picture does not
// come to mean a later one.
PictureHandle lastPicture = 0;
PictureHandle drawingPicture = 0;  // the picture drawing goes into, if any
FT_Library freeType = nullptr;
// Tools ask for many glyphs of one face in a row: the last face stays open.
FT_Face toolFace = nullptr;
std::string toolFacePath;
int toolFaceSize = 0;

// Alpha leaves the switch and shares the final return, which also gives any unexpected value
// ordinary alpha blending.
SDL_BlendMode SdlBlend(Blend blend) {
    switch (blend) {
        case Blend::Solid: return SDL_BLENDMODE_NONE;
        case Blend::Shade: return SDL_BLENDMODE_MUL;
        case Blend::Light: return SDL_BLENDMODE_ADD;
        case Blend::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}

// Clamped here because SetAlpha stores what it is given; a value above 1 would otherwise wrap in
// the byte. An alpha of 0.5 becomes 127.5, rounded to 128.
Uint8 AlphaByte() {
    return static_cast<Uint8>(std::lround(std::clamp(state.alpha, 0.0f, 1.0f) * 255));
}

// The pixels must be tightly packed rows of width * 4 bytes. The caller owns the texture returned
// and gets null when there is no renderer or the texture cannot be made.
SDL_Texture* MakeTexture(const uint8_t* rgba, int width, int height, bool filtered) {
    if (!renderer) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
}

// Draws the rectangle from (localX, localY) to (localX + w, localY + h) about `origin`, turned by
// the state's rotation, with the part `uv` of the texture (in texture fractions) stretched over
// it; a negative w or h mirrors. It goes out as a grid of pieces about `piece` wide and the pieces
// off the canvas are dropped: the software renderer scans the whole bounding box of every triangle,
// and it would make a turned copy of the whole picture for a turned copy call.
void DrawTurnedPieces(SDL_Texture* texture, SDL_FPoint origin, float localX, float localY, float w,
                      float h, SDL_FRect uv, SDL_Color colour, float piece) {
    const float radians = state.rotation * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    // A width of 1000 with pieces of 128 makes 8 columns of 125 each. The lower bound of 1 keeps
    // the divisions below from dividing by zero, and the upper bound limits the work for huge
    // rectangles.
    const int across = std::clamp(static_cast<int>(std::ceil(std::fabs(w) / piece)), 1, 512);
    const int down = std::clamp(static_cast<int>(std::ceil(std::fabs(h) / piece)), 1, 512);
    const float canvasWidth = static_cast<float>(VirtualResolutionWidth());
    const float canvasHeight = static_cast<float>(VirtualResolutionHeight());
    // Static so that the storage is reused from call to call; both must be cleared before use.
    static std::vector<SDL_Vertex> vertices;
    static std::vector<int> indices;
    vertices.clear();
    indices.clear();
    // Turns an offset from the origin into a canvas position. Neighbouring pieces compute a shared
    // corner from the same grid indices, so their edges meet exactly and leave no seam.
    auto corner = [&](int i, int j) {
        const float u = localX + w * i / across, v = localY + h * j / down;
        return SDL_FPoint{origin.x + u * c - v * s, origin.y + u * s + v * c};
    };
    // A zero-sized uv gives the same texture point at every corner, which DrawRect relies on for a
    // plain colour.
    auto texel = [&](int i, int j) {
        return SDL_FPoint{uv.x + uv.w * i / across, uv.y + uv.h * j / down};
    };
    for (int j = 0; j < down; ++j) {
        for (int i = 0; i < across; ++i) {
            const SDL_FPoint points[4] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1),
                                          corner(i, j + 1)};
            // The piece's upright bounding box. It can only be larger than the turned piece, so
            // dropping by it never loses a visible piece.
            float left = points[0].x, right = left, top = points[0].y, bottom = top;
            for (const SDL_FPoint& point : points) {
                left = std::min(left, point.x);
                right = std::max(right, point.x);
                top = std::min(top, point.y);
                bottom = std::max(bottom, point.y);
            }
            // With no virtual resolution set there is no canvas size to compare with, so every
            // piece is kept.
            if (canvasWidth > 0 &&
                (right < 0 || bottom < 0 || left > canvasWidth || top > canvasHeight)) {
                continue;
            }
            const int first = static_cast<int>(vertices.size());
            const SDL_FPoint texels[4] = {texel(i, j), texel(i + 1, j), texel(i + 1, j + 1),
                                          texel(i, j + 1)};
            for (int k = 0; k < 4; ++k)
                vertices.push_back(SDL_Vertex{points[k], colour, texels[k]});
            // Two triangles share the diagonal from corner 0 to corner 2. Indices are relative to
            // the vertices already collected, since dropped pieces add none.
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
        }
    }
    if (vertices.empty()) return;
    // The vertices carry the colour and alpha.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SdlBlend(state.blend));
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

// Draws the part `source` of a texture whose top-left sits at the unscaled offset (localX, localY)
// from the origin (originX, originY), with the state's scale (negative mirrors) and its rotation
// about the origin.
void DrawTexturePart(SDL_Texture* texture, const SDL_Rect& source, float localX, float localY,
                     float originX, float originY) {
    // Without a clock that sees drawing time an invisible sprite can only cost test time.
    if (backend != Backend::Real && state.alpha <= 0 && state.blend != Blend::Solid) return;
    const float sx = state.scaleX, sy = state.scaleY;
    // A negative scale puts x1 to the right of x2, so the target is rebuilt from the smaller edge
    // and the absolute size. With an offset of 0, a width of 32 and a scale of -1 the edges are 0
    // and -32: the target starts 32 left of the origin, and the flip below mirrors the pixels.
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
    // A large turned picture (the paused game's backdrop) goes out in pieces; small sprites take
    // the turned copy, which is cheap for them.
    constexpr float LargeArea = 512.0f * 512.0f;
    // The area is measured after scaling: 640 x 480 is 307200 and goes out in pieces, while
    // exactly 512 x 512 still takes the turned copy. If the texture's size cannot be read, the
    // turned copy below is used as well.
    if (state.rotation != 0 && target.w * target.h > LargeArea) {
        int textureWidth = 0, textureHeight = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
        if (textureWidth > 0 && textureHeight > 0) {
            const SDL_FRect uv{static_cast<float>(source.x) / textureWidth,
                               static_cast<float>(source.y) / textureHeight,
                               static_cast<float>(source.w) / textureWidth,
                               static_cast<float>(source.h) / textureHeight};
            const SDL_Color colour{static_cast<Uint8>(state.r), static_cast<Uint8>(state.g),
                                   static_cast<Uint8>(state.b), AlphaByte()};
            // The signed scaled sizes go in, not the target's absolute ones, so a mirrored picture
            // needs no flip flag on this path.
            DrawTurnedPieces(texture, SDL_FPoint{originX, originY}, localX * sx, localY * sy,
                             source.w * sx, source.h * sy, uv, colour, 128);
            return;
        }
    }
    // SDL takes the turning point relative to the target's top-left corner, so the origin is
    // converted. Passing the canvas position itself would swing the sprite about a distant point.
    SDL_FPoint centre{originX - target.x, originY - target.y};
    SDL_RenderCopyExF(renderer, texture, &source, &target, state.rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

// A hidden frame draws nothing onto the screen; an offscreen picture is drawn whole whenever
// it is made, since it is kept and shown later.
bool Undrawn() { return internal::FrameHidden() && !drawingPicture; }

// The pointer is good only until a picture is added or freed, as both can move the entries of the
// table.
Picture* FindPicture(PictureHandle handle) {
    if (handle <= 0) return nullptr;
    for (Picture& picture : pictures) {
        if (picture.handle == handle) return &picture;
    }
    return nullptr;
}

// The canvas at the frame's scale: the size in pixels a picture needs to be copied 1:1.
bool PictureSize(int& width, int& height) {
    // A 640 x 480 canvas at a scale of 1.5 needs 960 x 720 pixels. Inside BeginPicture and
    // EndPicture the scale read here is the one BeginPicture copied to the target, so the answer
    // stays the same.
    const int canvasWidth = VirtualResolutionWidth(), canvasHeight = VirtualResolutionHeight();
    if (!renderer || canvasWidth <= 0 || canvasHeight <= 0) return false;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    // Rounded, never short of the letterboxed viewport; a spare pixel row is clipped.
    width = static_cast<int>(std::lround(canvasWidth * scaleX));
    height = static_cast<int>(std::lround(canvasHeight * scaleY));
    return width > 0 && height > 0;
}

// The canvas size is compared besides the pixel size, because different canvases at different
// scales can come to the same number of pixels while the contents would be laid out differently.
bool PictureFits(const Picture& picture) {
    int width = 0, height = 0;
    return PictureSize(width, height) && picture.width == width && picture.height == height &&
           picture.canvasWidth == VirtualResolutionWidth() &&
           picture.canvasHeight == VirtualResolutionHeight();
}

// Returns null for 0, negative, out-of-range and freed handles, which lets the public calls answer
// 0 or do nothing for them.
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

// The limits make the later casts to a byte exact; 300 is stored as 255 and would otherwise wrap
// to 44.
void SetColour(int r, int g, int b) {
    state.r = std::clamp(r, 0, 255);
    state.g = std::clamp(g, 0, 255);
    state.b = std::clamp(b, 0, 255);
}
// Stored unclamped so that GetAlpha returns just what was set; the limit is applied when drawing.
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
// Read when LoadImage runs, so a change affects images loaded afterwards and leaves existing
// handles where they are.
void SetCentreHandles(bool on) { centreHandles = on; }

namespace {
// A sheet from pixels in memory, cut into cells as LoadImage says; 0 when the cells do not fit.
ImageHandle AddImage(const std::vector<uint8_t>& rgba, int width, int height, int cellWidth,
                     int cellHeight, int cellCount, bool filtered, bool centred) {
    Image image;
    image.sheetWidth = width;
    image.sheetHeight = height;
    if (cellWidth > 0 && cellHeight > 0) {
        // A sheet must be whole cells: anything else is not the picture we expect.
        if (width % cellWidth != 0 || height % cellHeight != 0) return 0;
        image.cellWidth = cellWidth;
        image.cellHeight = cellHeight;
        image.columns = width / cellWidth;
        // A 256 x 128 sheet of 64 x 64 cells has 4 columns and 8 cells. A count of 6 limits it to
        // 6 frames, while 0 or 20 both give 8, so a frame number cannot point outside the sheet.
        int available = image.columns * (height / cellHeight);
        image.frames = cellCount > 0 ? std::min(cellCount, available) : available;
    } else {
        image.cellWidth = width;
        image.cellHeight = height;
        image.frames = 1;
    }
    if (centred) {
        image.handleX = image.cellWidth / 2.0f;
        image.handleY = image.cellHeight / 2.0f;
    }
    // For a centred 64 x 64 cell both distances are 32 and the reach is about 45.3; with the
    // handle at the corner they are 64 and the reach is about 90.5. ImagesOverlap depends on no
    // corner lying farther out than this.
    const float farX = std::max(image.handleX, image.cellWidth - image.handleX);
    const float farY = std::max(image.handleY, image.cellHeight - image.handleY);
    image.reach = std::sqrt(farX * farX + farY * farY);
    // Rounded up to whole words, so a sheet 100 pixels wide takes 2 words per row and each row
    // starts on a fresh word.
    image.maskWords = (width + 63) / 64;
    image.mask.assign(static_cast<size_t>(image.maskWords) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] >= 128) {
                image.mask[static_cast<size_t>(y) * image.maskWords + x / 64] |= uint64_t{1}
                                                                                 << (x % 64);
            }
        }
    }
    // Without video the image is still added, with a null texture: DrawImage skips it, but its
    // size, frames and mask remain usable.
    if (HasVideo()) {
        image.texture = MakeTexture(rgba.data(), width, height, filtered);
        if (!image.texture) return 0;
    }
    // The table takes over the texture pointer; FreeImage or ReleaseGraphics destroys it.
    images.push_back(image);
    return static_cast<ImageHandle>(images.size());
}
}  // namespace

ImageHandle LoadImage(const std::string& path, int cellWidth, int cellHeight, int cellCount,
                      bool filtered) {
    Pixmap picture;
    if (!LoadPng(path, picture)) return 0;
    return AddImage(picture.rgba, picture.width, picture.height, cellWidth, cellHeight, cellCount,
                    filtered, centreHandles);
}

// Returns 0 for a size that is not positive or when there is no back buffer to read, which
// includes a hidden frame.
ImageHandle GrabFrameImage(int width, int height) {
    Pixmap frame;
    if (width <= 0 || height <= 0 || !ReadBackBuffer(frame)) return 0;
    // The back buffer is at the display's size; the image is wanted at the canvas's, so it draws
    // over the canvas it was taken from. Nearest pixels are plenty for a backdrop.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Scales the row number down to the frame and truncates. For 480 rows from 1080, row 479
        // reads row 1077, and since y is below height the result stays below the frame's height.
        // The wider type keeps the product from overflowing.
        const int fromY = static_cast<int>(static_cast<long long>(y) * frame.height / height);
        for (int x = 0; x < width; ++x) {
            const int fromX = static_cast<int>(static_cast<long long>(x) * frame.width / width);
            std::memcpy(&rgba[(static_cast<size_t>(y) * width + x) * 4],
                        &frame.rgba[(static_cast<size_t>(fromY) * frame.width + fromX) * 4], 4);
        }
    }
    // Cell sizes of 0 make the whole picture one frame. The handle is centred whatever
    // SetCentreHandles says, so the image must be drawn at the middle of the canvas to cover it.
    return AddImage(rgba, width, height, 0, 0, 0, true, true);
}

// Clearing the slot makes a second call with the same handle harmless, as FindImage no longer
// finds it. New images are appended, so the freed number is not given out again before
// ReleaseGraphics.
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
    if (Undrawn()) return;
    Image* image = FindImage(handle);
    if (!image || !image->texture || frame < 0 || frame >= image->frames) return;
    // Frames run along the rows: with 4 columns, frame 5 is column 1 of row 1.
    SDL_Rect source{(frame % image->columns) * image->cellWidth,
                    (frame / image->columns) * image->cellHeight, image->cellWidth,
                    image->cellHeight};
    // The negated handle shifts the cell so that the handle lands on (x, y), which is also the
    // point it scales and turns about.
    DrawTexturePart(image->texture, source, -image->handleX, -image->handleY, x, y);
}

void DrawRect(float x, float y, float width, float height) {
    if (!renderer || Undrawn()) return;
    // The scale is applied here, so the position itself is not scaled. A negative result extends
    // the rectangle left of or above (x, y), and the turn is about that same point.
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
    // Made on first use and kept until ReleaseGraphics, which must clear it because it belongs to
    // the current renderer. One white pixel is enough: every vertex reads its middle and the
    // vertex colour supplies the rest.
    if (!whiteTexture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture = MakeTexture(white, 1, 1, false);
        if (!whiteTexture) return;
    }
    // Small pieces: a long thin bar on the diagonal would scan much empty box otherwise.
    DrawTurnedPieces(whiteTexture, SDL_FPoint{x, y}, 0, 0, w, h, SDL_FRect{0.5f, 0.5f, 0, 0},
                     colour, 32);
}

// Takes colour, alpha and blend from the state, but not scale or rotation; both ends are used as
// given.
void DrawLine(float x1, float y1, float x2, float y2) {
    if (!renderer || Undrawn()) return;
    SDL_SetRenderDrawBlendMode(renderer, SdlBlend(state.blend));
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(state.r), static_cast<Uint8>(state.g),
                           static_cast<Uint8>(state.b), AlphaByte());
    SDL_RenderDrawLineF(renderer, x1, y1, x2, y2);
}

// Redirects drawing into a kept texture until EndPicture. A picture that still fits is reused
// under its old handle; otherwise it is replaced and the caller must keep the new handle returned.
// On 0 nothing has been redirected, and the old handle may have been freed.
PictureHandle BeginPicture(PictureHandle handle) {
    // Pictures do not nest, since EndPicture goes straight back to the frame and not to an outer
    // picture.
    if (drawingPicture) return 0;
    int width = 0, height = 0;
    const bool possible = PictureSize(width, height) && SDL_RenderTargetSupported(renderer);
    Picture* picture = FindPicture(handle);
    // A picture made for another display or canvas size cannot be copied 1:1 any more, so it is
    // freed before a new one is made.
    if (picture && (!possible || !PictureFits(*picture))) {
        FreePicture(handle);
        picture = nullptr;
    }
    if (!possible) return 0;
    if (!picture) {
        // The display's own format makes the copy to the frame a plain row copy in software.
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window),
                                                 SDL_TEXTUREACCESS_TARGET, width, height);
        if (!texture) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, width, height);
        }
        if (!texture) return 0;
        // The picture is opaque and replaces what lies under it, so the copy to the frame needs no
        // blending.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        pictures.push_back(Picture{++lastPicture, texture, width, height, VirtualResolutionWidth(),
                                   VirtualResolutionHeight()});
        picture = &pictures.back();
    }
    // A target starts at scale 1; the frame's scale keeps every edge on the pixels it would
    // take drawn straight onto the frame.
    float scaleX = 1, scaleY = 1;
    // Must be read before the target changes, because afterwards the renderer reports the target's
    // own scale and the frame's is out of reach.
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (SDL_SetRenderTarget(renderer, picture->texture) != 0) {
        FreePicture(picture->handle);
        return 0;
    }
    SDL_RenderSetScale(renderer, scaleX, scaleY);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Set only once the target is in place. From here Undrawn lets drawing through even in a
    // hidden frame.
    drawingPicture = picture->handle;
    return drawingPicture;
}

// Does nothing when no picture is being drawn, so FreePicture and ReleaseGraphics can use it to
// back out of an unfinished one.
void EndPicture() {
    if (!drawingPicture) return;
    drawingPicture = 0;
    SDL_SetRenderTarget(renderer, nullptr);  // brings back the frame's viewport and scale
}

bool PictureIsCurrent(PictureHandle handle) {
    const Picture* picture = FindPicture(handle);
    return picture && PictureFits(*picture);
}

// Draws nothing while another picture is being drawn or when the size no longer fits. Callers can
// ask PictureIsCurrent first and draw the picture anew with BeginPicture. Colour, alpha, scale and
// rotation of the state have no effect on the copy.
void DrawPicture(PictureHandle handle) {
    const Picture* picture = FindPicture(handle);
    if (drawingPicture || !picture || !PictureFits(*picture) || Undrawn()) return;
    // At scale 1 the target rectangle is in display pixels from the viewport's corner: 1:1.
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_RenderSetScale(renderer, 1, 1);
    const SDL_Rect target{0, 0, picture->width, picture->height};
    SDL_RenderCopy(renderer, picture->texture, nullptr, &target);
    SDL_RenderSetScale(renderer, scaleX, scaleY);
}

// An unknown handle matches nothing and is ignored. Erasing shifts the later entries, so pointers
// from FindPicture must not be used after this call.
void FreePicture(PictureHandle handle) {
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].handle != handle) continue;
        // Drawing has to return to the frame first, or the renderer would be left aimed at a
        // destroyed texture.
        if (drawingPicture == handle) EndPicture();
        SDL_DestroyTexture(pictures[i].texture);
        pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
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
    // FreeType gives these metrics in 64ths of a pixel, and the descender is negative below the
    // baseline. An ascender of 1216 and a descender of -320 give an ascent of 19 and a height of
    // 1536 / 64 = 24.
    font.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    font.height =
        static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    if (font.height <= 0) font.height = pixelSize;

    // Every single-byte character (read as Latin-1) goes into one atlas, packed in rows.
    constexpr int AtlasWidth = 2048;
    std::vector<uint8_t> atlas;
    // The pen starts one pixel in, and a pixel is left between glyphs and between rows. The atlas
    // is drawn with linear filtering, which would otherwise blend in the edge of a neighbouring
    // glyph.
    int penX = 1, penY = 1, rowHeight = 0;
    for (int code = 32; code < 256; ++code) {
        // Skips the control codes from 127 to 159, which have no printable shape.
        if (code >= 127 && code < 160) continue;
        // Without video only the advances are wanted (text is measured, never drawn).
        if (FT_Load_Char(face, static_cast<FT_ULong>(code),
                         HasVideo() ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) {
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        Glyph& glyph = font.glyphs[code];
        // Stored before the size checks below, so a space, which has no pixels, still moves the
        // pen.
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        glyph.bearingX = slot->bitmap_left;
        glyph.bearingY = slot->bitmap_top;
        if (!HasVideo()) continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        if (w <= 0 || h <= 0 || w >= AtlasWidth - 2) continue;
        // With the pen at 2000 a glyph 50 wide would need 2051 columns, so it starts a new row
        // below the tallest glyph of the current one.
        if (penX + w + 1 > AtlasWidth) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        const size_t needed = static_cast<size_t>(AtlasWidth) * (penY + h + 1) * 4;
        // Growing may move the buffer, so the target pointer is taken afterwards, inside the loop.
        // The size is a whole number of atlas rows each time, and the texture height is later
        // worked out from it.
        if (atlas.size() < needed) atlas.resize(needed, 0);
        for (int row = 0; row < h; ++row) {
            const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
            uint8_t* target =
                atlas.data() + (static_cast<size_t>(penY + row) * AtlasWidth + penX) * 4;
            for (int column = 0; column < w; ++column) {
                // One-bit bitmaps hold eight pixels per byte with the leftmost in the highest bit:
                // column 0 is shifted down by 7 and column 7 by 0. A set bit becomes 255.
                uint8_t coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                       ? ((source[column / 8] >> (7 - column % 8)) & 1) * 255
                                       : source[column];
                // The colour is white throughout and the shape lies in the alpha, so the state's
                // colour can tint the text when it is drawn.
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

// Drops the selection too if this font was current; text then measures 0 and draws nothing until
// SetFont is called again.
void FreeFont(FontHandle handle) {
    Font* font = FindFont(handle);
    if (!font) return;
    if (font->atlas) SDL_DestroyTexture(font->atlas);
    *font = Font();
    if (currentFont == handle) currentFont = 0;
}

void SetFont(FontHandle font) { currentFont = font; }
FontHandle CurrentFont() { return currentFont; }

// Measures in unscaled pixels, so a caller drawing with SetScale has to multiply the result
// itself. Each byte counts as one character, so text must be Latin-1; a UTF-8 letter of two bytes
// would be measured as two.
int TextWidth(const std::string& text) {
    Font* font = FindFont(currentFont);
    if (!font) return 0;
    int width = 0;
    for (unsigned char c : text) width += font->glyphs[c].advance;
    return width;
}

// The height of a whole line in the current font, the same for every text, even an empty one.
int TextHeight(const std::string&) {
    Font* font = FindFont(currentFont);
    return font ? font->height : 0;
}

namespace {
// Turned text goes out as one batch of glyph quads: a turned copy per glyph costs the software
// renderer a new picture each.
void DrawTurnedText(const Font& font, float x, float y, const std::string& text) {
    // Solid is excepted because it overwrites pixels regardless of alpha, so even at alpha 0 it
    // changes the canvas.
    if (backend != Backend::Real && state.alpha <= 0 && state.blend != Blend::Solid) return;
    int atlasWidth = 0, atlasHeight = 0;
    SDL_QueryTexture(font.atlas, nullptr, nullptr, &atlasWidth, &atlasHeight);
    if (atlasWidth <= 0 || atlasHeight <= 0) return;
    const float radians = state.rotation * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float sx = state.scaleX, sy = state.scaleY;
    const SDL_Color colour{static_cast<Uint8>(state.r), static_cast<Uint8>(state.g),
                           static_cast<Uint8>(state.b), AlphaByte()};
    static std::vector<SDL_Vertex> vertices;
    static std::vector<int> indices;
    vertices.clear();
    indices.clear();
    int pen = 0;
    for (unsigned char ch : text) {
        const Glyph& glyph = font.glyphs[ch];
        if (glyph.width > 0) {
            // y is the top of the line and the baseline lies at the ascent. With an ascent of 19
            // and a bearing of 14 the glyph starts 5 pixels down. The pen stays unscaled and is
            // scaled here, so spacing grows with the glyphs.
            const float left = (pen + glyph.bearingX) * sx,
                        top = (font.ascent - glyph.bearingY) * sy;
            const float right = left + glyph.width * sx, bottom = top + glyph.height * sy;
            const float u0 = static_cast<float>(glyph.x) / atlasWidth;
            const float v0 = static_cast<float>(glyph.y) / atlasHeight;
            const float u1 = static_cast<float>(glyph.x + glyph.width) / atlasWidth;
            const float v1 = static_cast<float>(glyph.y + glyph.height) / atlasHeight;
            const float corners[4][4] = {{left, top, u0, v0},
                                         {right, top, u1, v0},
                                         {right, bottom, u1, v1},
                                         {left, bottom, u0, v1}};
            const int first = static_cast<int>(vertices.size());
            for (const auto& corner : corners) {
                // Every corner turns about the text's own start (x, y), so the line turns as one
                // and the letters keep their spacing. A negative scale mirrors by itself, as it
                // swaps the corners.
                vertices.push_back(SDL_Vertex{SDL_FPoint{x + corner[0] * c - corner[1] * s,
                                                         y + corner[0] * s + corner[1] * c},
                                              colour, SDL_FPoint{corner[2], corner[3]}});
            }
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
        }
        pen += glyph.advance;
    }
    if (vertices.empty()) return;
    // The vertices already carry colour and alpha. Upright text leaves its own tint on the same
    // atlas, which would be multiplied in a second time without this reset.
    SDL_SetTextureColorMod(font.atlas, 255, 255, 255);
    SDL_SetTextureAlphaMod(font.atlas, 255);
    SDL_SetTextureBlendMode(font.atlas, SdlBlend(state.blend));
    SDL_RenderGeometry(renderer, font.atlas, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}
}  // namespace

void DrawText(float x, float y, const std::string& text) {
    if (Undrawn()) return;
    Font* font = FindFont(currentFont);
    if (!font || !font->atlas) return;
    // Upright text goes glyph by glyph through DrawTexturePart, which applies the scale about (x,
    // y) to the pen offset as well as to the glyph.
    if (state.rotation != 0) {
        DrawTurnedText(*font, x, y, text);
        return;
    }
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

namespace {
// Where a frame lies: its cell in the sheet, and the map from world pixels back to the cell.
struct Footprint {
    // Points into the image table, so a footprint must not outlive the overlap test that made it.
    const Image* image;
    int cellX, cellY;
    float left, top, right, bottom;  // world box
    float originX, originY;          // cell coordinates of world point (0, 0)
    float stepXx, stepXy;            // cell step for one world pixel to the right
    float stepYx, stepYy;            // cell step for one world pixel down
};

// Fails for a missing image, a frame out of range or a scale of 0, which would make the divisions
// below impossible. ImagesOverlap counts each of these as not touching.
bool MakeFootprint(const Placement& placement, Footprint& out) {
    const Image* image = FindImage(placement.image);
    if (!image || placement.frame < 0 || placement.frame >= image->frames) return false;
    if (placement.scaleX == 0 || placement.scaleY == 0) return false;
    out.image = image;
    out.cellX = (placement.frame % image->columns) * image->cellWidth;
    out.cellY = (placement.frame / image->columns) * image->cellHeight;
    float c = 1, s = 0;
    if (placement.angle != 0) {
        // Whether two frames touch decides play: the same bits in every build.
        const float radians = placement.angle * static_cast<float>(M_PI) / 180.0f;
        c = static_cast<float>(PlayCosine(radians));
        s = static_cast<float>(PlaySine(radians));
    }
    // World = position + R * S * (cell - handle); the inverse walks back from world to cell.
    const float sx = placement.scaleX, sy = placement.scaleY;
    // The rotation is undone first, then the scale. At 90 degrees and a scale of 2, c is 0 and s
    // is 1: one world pixel to the right moves the cell position by -0.5 vertically and not at all
    // horizontally.
    out.stepXx = c / sx;
    out.stepXy = -s / sy;
    out.stepYx = s / sx;
    out.stepYy = c / sy;
    // The cell point for a world point is the handle plus the steps times the distance from the
    // placement. Working it out once for world (0, 0) leaves only additions and products with the
    // steps for each sample.
    out.originX = image->handleX - (placement.x * out.stepXx + placement.y * out.stepYx);
    out.originY = image->handleY - (placement.x * out.stepXy + placement.y * out.stepYy);
    // Starts inside out, so the first corner sets all four sides.
    out.left = out.top = 1e30f;
    out.right = out.bottom = -1e30f;
    const float w = static_cast<float>(image->cellWidth), h = static_cast<float>(image->cellHeight);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto& corner : corners) {
        const float u = (corner[0] - image->handleX) * sx, v = (corner[1] - image->handleY) * sy;
        const float x = placement.x + u * c - v * s, y = placement.y + u * s + v * c;
        out.left = std::min(out.left, x);
        out.right = std::max(out.right, x);
        out.top = std::min(out.top, y);
        out.bottom = std::max(out.bottom, y);
    }
    return true;
}

// Looks up a cell position; anything outside the cell counts as empty. Negative values are refused
// before the cast, which truncates toward zero and would turn -0.5 into pixel 0. The limits are
// the cell's, not the sheet's, so a neighbouring frame cannot be hit.
inline bool MaskAt(const Footprint& f, float u, float v) {
    if (u < 0 || v < 0) return false;
    const int x = static_cast<int>(u), y = static_cast<int>(v);
    if (x >= f.image->cellWidth || y >= f.image->cellHeight) return false;
    const int sheetX = f.cellX + x;
    return (f.image->mask[static_cast<size_t>(f.cellY + y) * f.image->maskWords + sheetX / 64] >>
            (sheetX % 64)) &
           1;
}
}  // namespace

bool ImagesOverlap(const Placement& a, const Placement& b) {
    // First a test that needs no trigonometry: the circles the frames can turn in.
    const Image* imageA = FindImage(a.image);
    const Image* imageB = FindImage(b.image);
    if (!imageA || !imageB) return false;
    // The larger of the two scales bounds the stretch in any direction: a reach of 45 at scales 2
    // and 1 becomes 90. Absolute values are needed because a negative scale only mirrors.
    const float reachA = imageA->reach * std::max(std::fabs(a.scaleX), std::fabs(a.scaleY));
    const float reachB = imageB->reach * std::max(std::fabs(b.scaleX), std::fabs(b.scaleY));
    // Frames farther apart than both reaches on a single axis cannot touch. Passing this test
    // proves nothing yet; the masks decide.
    if (std::fabs(a.x - b.x) > reachA + reachB || std::fabs(a.y - b.y) > reachA + reachB) {
        return false;
    }
    Footprint fa, fb;
    if (!MakeFootprint(a, fa) || !MakeFootprint(b, fb)) return false;
    // Rounded outward to whole pixels: a shared span from 10.3 to 14.2 is sampled from 10 up to
    // but not including 15. Samples just outside a cell are refused by MaskAt, so the extra margin
    // adds no false hits.
    const int x0 = static_cast<int>(std::floor(std::max(fa.left, fb.left)));
    const int x1 = static_cast<int>(std::ceil(std::min(fa.right, fb.right)));
    const int y0 = static_cast<int>(std::floor(std::max(fa.top, fb.top)));
    const int y1 = static_cast<int>(std::ceil(std::min(fa.bottom, fb.bottom)));
    if (x0 >= x1 || y0 >= y1) return false;
    // Sample every world pixel centre of the shared box in both cells.
    for (int y = y0; y < y1; ++y) {
        const float wy = y + 0.5f, wx = x0 + 0.5f;
        // Each row starts from the full formula and then advances by additions, so rounding errors
        // build up over one row at most. The order of these sums affects the bits of the result
        // and so, at the edges, whether two frames touch.
        float ua = fa.originX + wx * fa.stepXx + wy * fa.stepYx;
        float va = fa.originY + wx * fa.stepXy + wy * fa.stepYy;
        float ub = fb.originX + wx * fb.stepXx + wy * fb.stepYx;
        float vb = fb.originY + wx * fb.stepXy + wy * fb.stepYy;
        for (int x = x0; x < x1; ++x) {
            // One pixel centre that is solid in both masks is enough, so the search ends at the
            // first.
            if (MaskAt(fa, ua, va) && MaskAt(fb, ub, vb)) return true;
            ua += fa.stepXx;
            va += fa.stepXy;
            ub += fb.stepXx;
            vb += fb.stepXy;
        }
    }
    return false;
}

// Gives one glyph's coverage and metrics without needing a renderer or a loaded font. The open
// face is shared between calls and is reopened only for another path and resized only for another
// size.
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
        // A newly opened face has no size chosen yet, so the remembered one is cleared to make the
        // size check below set it.
        faceSize = 0;
        if (FT_New_Face(freeType, fontPath.c_str(), 0, &face) != 0) {
            face = nullptr;
            return false;
        }
        // Recorded only after the face has opened. After a failure the face is null, so the next
        // call tries again whatever path is stored.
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
    // Turned into a positive distance below the baseline. The shift rounds down, so a fraction
    // makes the descent larger: -320 gives 5 and -330 gives 6.
    out.descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    // Rows are stored tightly, one byte per pixel, without the padding that the bitmap's pitch may
    // include. A glyph without pixels, such as a space, gives an empty array and still succeeds.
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
// Destroys every texture and empties the tables, after which no earlier handle may be used: image
// and font numbers start again at 1 and would name whatever is loaded next. CloseDisplay calls
// this before it destroys the renderer, which owns the textures. The drawing state and the
// FreeType library are left as they are.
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
    if (drawingPicture) EndPicture();
    for (Picture& picture : pictures) SDL_DestroyTexture(picture.texture);
    pictures.clear();
}

// Loaded fonts are not affected, since LoadFont closes its face once the glyphs are copied.
// Clearing the pointers lets LoadFont or RasteriseGlyph start the library again later.
void ShutdownFonts() {
    if (freeType) FT_Done_FreeType(freeType);  // closes the tool face too
    freeType = nullptr;
    toolFace = nullptr;
    toolFacePath.clear();
    toolFaceSize = 0;
}
}  // namespace internal

}  // namespace platform
