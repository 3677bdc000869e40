// 2D drawing: images by cells, the draw state, rectangles, lines and text.
#pragma once
#include <string>
#include <vector>

namespace platform {

using ImageHandle = int;  // 0 = empty: draws nothing
using FontHandle = int;   // 0 = empty

enum class Blend { Solid = 0, Alpha = 1, Shade = 2, Light = 3 };

// The draw state, kept by the platform and used by every draw call.
void SetColour(int r, int g, int b);  // 0..255 each
void SetAlpha(float alpha);           // 0..1
void GetColour(int& r, int& g, int& b);
float GetAlpha();
void SetBlend(Blend blend);
void SetScale(float sx, float sy);  // negative mirrors
void SetRotation(float degrees);    // about the image's handle; rectangles turn about (x, y)

// New images get their handle at their centre while this is on (otherwise top-left).
void SetCentreHandles(bool on);
// Loads a PNG. With cellWidth > 0 the picture is cut into cellCount cells (at most) of that
// size, read left to right and top to bottom; otherwise it is one frame. Returns 0 on failure.
ImageHandle LoadImage(const std::string& path, int cellWidth = 0, int cellHeight = 0,
                      int cellCount = 0, bool filtered = true);
// The picture presented so far in this frame (the back buffer), as a one-frame image of the
// given size with its handle at the centre; free it with FreeImage. 0 when there is no picture.
ImageHandle GrabFrameImage(int width, int height);
void FreeImage(ImageHandle image);
int ImageWidth(ImageHandle image);  // one cell
int ImageHeight(ImageHandle image);
int ImageFrames(ImageHandle image);
void DrawImage(ImageHandle image, float x, float y, int frame = 0);

// Pixel-exact overlap of two frames, each placed with its handle at (x, y), turned by `angle`
// degrees and scaled (negative mirrors). Pixels with at least half alpha count.
struct Placement {
    ImageHandle image = 0;
    int frame = 0;
    float x = 0, y = 0, angle = 0, scaleX = 1, scaleY = 1;
};
bool ImagesOverlap(const Placement& a, const Placement& b);

void DrawRect(float x, float y, float width, float height);
void DrawLine(float x1, float y1, float x2, float y2);

// Offscreen pictures of the whole virtual canvas, at the display's own resolution, for what is
// costly to draw and seldom changes. A picture goes with the display (CloseDisplay,
// FreeAllGraphics) and goes stale when the canvas or the display size changes; handles are never
// reused, so a lost one just reads as not current.
using PictureHandle = int;  // 0 = none
// Sends drawing into the picture, cleared to black, until EndPicture; a missing or stale picture
// is made anew first. Returns its handle, or 0 when nothing can be drawn offscreen (no renderer,
// or one without render targets; the old picture is gone then): draw on the frame instead. One
// picture at a time: 0 while another is being drawn.
PictureHandle BeginPicture(PictureHandle picture);
void EndPicture();
bool PictureIsCurrent(PictureHandle picture);
// Copies a current picture over the whole canvas as it was drawn, whatever the draw state.
void DrawPicture(PictureHandle picture);
void FreePicture(PictureHandle picture);

FontHandle LoadFont(const std::string& path, int pixelSize);
void FreeFont(FontHandle font);
void SetFont(FontHandle font);
FontHandle CurrentFont();
int TextWidth(const std::string& text);  // unscaled pixels in the current font
int TextHeight(const std::string& text);
void DrawText(float x, float y, const std::string& text);  // top-left at (x, y)

// One character of a TrueType face as an 8-bit coverage map, for tools that build pictures of
// text (the glow font, labels). Pen-relative: `left` right of the pen, `top` above the baseline.
struct GlyphBitmap {
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    int ascent = 0, descent = 0;  // of the face at this size (descent is positive)
    std::vector<unsigned char> coverage;
};
bool RasteriseGlyph(const std::string& fontPath, int pixelSize, int code, GlyphBitmap& out);

// Frees every image, font and picture (the display is closing).
void FreeAllGraphics();

}  // namespace platform
