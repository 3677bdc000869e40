/*
 * Checks how PNG files become image strips, how bad or oversized ones are refused, which font face
 * and size go with a display width, and how wide the loading bar grows. The image tests share a
 * fixture: they write PNG files into a temporary folder, load them through the platform layer and
 * look at the handle, the pixels or the drawn frame. The other tests set up what display state
 * they need themselves.
 */
#include "engine/assets.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>

#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/loading_screen.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "test_support.h"

namespace {

// Gives each test an 800 x 600 headless display, a temporary folder and centred handles;
// afterwards the graphics are freed and the folder is removed.
class ImageLoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseHeadlessDisplay(800, 600);
        folder = MakeTempFolder("images");
        platform::SetCentreHandles(true);
    }
    void TearDown() override {
        platform::FreeAllGraphics();
        RemoveTree(folder);
    }

    // A sheet of 3 x 2 cells of 8 x 8, each filled with its own colour (red = 40 x cell).
    std::string WriteCells(int width = 24, int height = 16) {
        platform::Pixmap sheet;
        sheet.width = width;
        sheet.height = height;
        // Starting from 255 leaves every alpha byte opaque; the loop below rewrites only the
        // colours.
        sheet.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Cells count row by row: pixel (9, 8) of the 24-wide sheet is in cell 1 * 3 + 1 =
                // 4, red 160. The last cell, 5, gives 200, which still fits a byte.
                const int cell = (y / 8) * (width / 8) + x / 8;
                sheet.rgba[(y * width + x) * 4 + 0] = static_cast<uint8_t>(40 * cell);
                sheet.rgba[(y * width + x) * 4 + 1] = 0;
                sheet.rgba[(y * width + x) * 4 + 2] = 0;
            }
        }
        const std::string path = folder + "/cells.png";
        EXPECT_TRUE(platform::SavePng(sheet, path, 6));
        return path;
    }

    std::string folder;
};

TEST_F(ImageLoadingTest, StripsAreCutLeftToRightTopToBottomWithCentredHandles) {
    const platform::ImageHandle image = platform::LoadImage(WriteCells(), 8, 8, 6, false);
    ASSERT_NE(image, 0);
    EXPECT_EQ(platform::ImageFrames(image), 6);
    EXPECT_EQ(platform::ImageWidth(image), 8);
    EXPECT_EQ(platform::ImageHeight(image), 8);
    for (int frame = 0; frame < 6; ++frame) {
        platform::ClearFrame();
        platform::SetColour(255, 255, 255);
        platform::SetAlpha(1);
        platform::SetBlend(platform::Blend::Solid);
        platform::SetScale(1, 1);
        platform::SetRotation(0);
        platform::DrawImage(image, 100, 100, frame);
        const platform::Pixmap shot = ReadFrame();
        // The centre handle puts the cell's 8 x 8 square at 96..103.
        EXPECT_EQ(PixelAt(shot, 96, 96).r, 40 * frame) << "frame " << frame;
        EXPECT_EQ(PixelAt(shot, 103, 103).r, 40 * frame) << "frame " << frame;
        EXPECT_EQ(PixelAt(shot, 95, 100).r, 0);
        EXPECT_EQ(PixelAt(shot, 104, 100).r, 0);
    }
    // Asking for fewer cells than the sheet holds keeps only those.
    EXPECT_EQ(platform::ImageFrames(platform::LoadImage(WriteCells(), 8, 8, 4)), 4);
}

TEST_F(ImageLoadingTest, BadFilesGiveEmptyHandles) {
    const std::string good = WriteCells();
    std::ifstream in(good, std::ios::binary);
    // The bytes are copied out now because the later WriteCells(20, 16) writes over the same
    // cells.png.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::string content;
    };
    // 8 bytes are just the PNG signature, while 40 take in the signature and the whole IHDR chunk
    // (8 + 25 = 33), so in the damaged file the header is intact and the chunk after it is not.
    const Case cases[] = {
        {"truncated.png", bytes.substr(0, bytes.size() / 2)},
        {"header-only.png", bytes.substr(0, 8)},
        {"not-a-png.png", "GIF89a this is not what it claims to be"},
        {"empty.png", ""},
        {"damaged.png", bytes.substr(0, 40) + std::string(bytes.size() - 40, '\x5a')},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_EQ(platform::LoadImage(path, 8, 8, 6), 0) << c.name;
        EXPECT_EQ(platform::LoadImage(path), 0) << c.name;
    }
    EXPECT_EQ(platform::LoadImage(folder + "/missing.png", 8, 8, 6), 0);
    // Not whole cells: 20 x 16 cannot be cut into 8 x 8 cells.
    EXPECT_EQ(platform::LoadImage(WriteCells(20, 16), 8, 8, 6), 0);
    // Drawing an empty handle does nothing (and does not crash).
    platform::DrawImage(0, 10, 10, 0);
    platform::DrawImage(12345, 10, 10, 0);
}

// A black picture of one-bit grey: its header's size is real, yet the file stays a few
// kilobytes however many pixels it holds.
std::string OneBitPng(uint32_t width, uint32_t height) {
    auto bigEndian = [](uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    // A PNG chunk is length, type, data and checksum: the length counts the data alone, the
    // checksum covers type and data.
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
        return bigEndian(static_cast<uint32_t>(data.size())) + body +
               bigEndian(static_cast<uint32_t>(crc));
    };
    // 1 bit, grey, no interlace.
    const std::string header = bigEndian(width) + bigEndian(height) + std::string("\1\0\0\0\0", 5);
    // Each row is one filter byte, 0, then its pixels packed eight to a byte, rounded up: 4097
    // wide takes 1 + 513 = 514 bytes.
    const std::string rows(static_cast<size_t>(height) * (1 + (width + 7) / 8), '\0');
    // Room for the worst case; compress puts the true size into packedSize, and the buffer is cut
    // to it.
    std::string packed(compressBound(rows.size()), '\0');
    uLongf packedSize = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(rows.data()), rows.size());
    packed.resize(packedSize);
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

TEST_F(ImageLoadingTest, PicturesOfMoreThanTheLargestSizeAreRefusedUnread) {
    // The pixels are allocated from the header alone: a header may not ask for more than the
    // largest picture, even when its rows are all there.
    struct Case {
        uint32_t width, height;
        bool loads;
    };
    // The pixel count decides, not the longer side: 16384 x 1024 is 16,777,216 and loads, one more
    // row is refused, and so is 4097 x 4096, which is 4,096 pixels over.
    const Case cases[] = {{16384, 1024, true}, {16384, 1025, false}, {4097, 4096, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string path = folder + "/large.png";
        std::ofstream(path, std::ios::binary) << OneBitPng(c.width, c.height);
        platform::Pixmap picture;
        EXPECT_EQ(platform::LoadPng(path, picture), c.loads);
        // Four bytes a pixel once loaded; a refusal must leave the pixmap empty.
        EXPECT_EQ(picture.rgba.size(), c.loads ? size_t{4} * c.width * c.height : 0u);
    }
}

TEST(FontFaces, FacesAndSizesFollowTheDisplayWidth) {
    struct Case {
        int width;
        const char* primary;
        int slot1, slot2, slot5, table0, table8;
    };
    // Mostly the wide sizes times 1.2 at 800 and 1.5 at 590, cut to whole pixels: 96 becomes 115
    // and 144, 8 becomes 9 and 12. Slot 2 has its own steps, 16 to 22 and 32.
    const Case cases[] = {
        {800, PrimaryFaceNarrow, 28, 22, 115, 9, 115},
        {1024, PrimaryFaceWide, 24, 16, 96, 8, 96},
        {1920, PrimaryFaceWide, 24, 16, 96, 8, 96},
        {590, PrimaryFaceNarrow, 36, 32, 144, 12, 144},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FontSlotChoice(1, c.width).face, c.primary) << c.width;
        EXPECT_EQ(FontSlotChoice(1, c.width).pixelSize, c.slot1) << c.width;
        EXPECT_EQ(FontSlotChoice(2, c.width).pixelSize, c.slot2) << c.width;
        EXPECT_STREQ(FontSlotChoice(5, c.width).face, SecondaryFace);
        EXPECT_EQ(FontSlotChoice(5, c.width).pixelSize, c.slot5) << c.width;
        EXPECT_EQ(FontSlotChoice(10, c.width).pixelSize, 112);  // the display face never scales
        EXPECT_EQ(FontTableChoice(1, 0, c.width).pixelSize, c.table0) << c.width;
        // In the table the display face does follow the width, unlike the fixed 112 of slot 10.
        EXPECT_EQ(FontTableChoice(3, 8, c.width).pixelSize, c.table8) << c.width;
        EXPECT_STREQ(FontTableChoice(3, 8, c.width).face, DisplayFace);
    }
}

TEST(FontFaces, EveryFaceLoadsFromTheCommonFolder) {
    UseHeadlessDisplay(800, 600);
    for (const char* face : {PrimaryFaceNarrow, PrimaryFaceWide, SecondaryFace, DisplayFace}) {
        const platform::FontHandle font =
            platform::LoadFont(RunTreeCommonFolder() + "/" + face, 24);
        EXPECT_NE(font, 0) << face;
        platform::SetFont(font);
        // The width is measured with the font set just before, so a face that loads but has no
        // usable letters fails here.
        EXPECT_GT(platform::TextWidth("Glowhop"), 40) << face;
    }
    platform::FreeAllGraphics();
}

TEST(LoadingScreen, BarSpansSixTenthsOfTheCanvasAtTheEnd) {
    ResetDisplay();
    ChooseCanvas(1920, 1080);
    EXPECT_EQ(LoadingBarWidth(25), 960);
    // One step of 25 is 960 / 25 = 38.4, cut to 38.
    EXPECT_EQ(LoadingBarWidth(1), 38);
    ChooseCanvas(800, 600);
    // At six tenths, 768 means a canvas 1280 wide, so the bar is measured in canvas units and not
    // in the 800 pixels of the display.
    EXPECT_EQ(LoadingBarWidth(25), 768);
}

}  // namespace
