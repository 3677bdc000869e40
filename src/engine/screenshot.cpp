/*
 * Copies the back buffer, shows a notice while the copy is written as a PNG, then posts how it
 * went. The file's name is built from the game's name and the date and time texts. One result,
 * true only if grab, folder and write all succeed, picks the closing message and whether the file
 * is offered to the player.
 */
#include "engine/screenshot.h"

#include <cstring>

#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/identity.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/page.h"

std::string ScreenshotName(const std::string& dateText, const std::string& timeText) {
    const std::string raw = std::string(GameName) + " " + GameSubtitle + " (Screenshot_" +
                            dateText + "_" + timeText + ")";
    std::string name;
    // A time given as "12:34:56" comes out as "123456"; dots go too, so the extension is added
    // after the loop.
    for (char c : raw) {
        // Beyond the listed characters, control bytes never belong in a file name either.
        if (std::strchr("#',`.\\/:|*?\"", c) || static_cast<unsigned char>(c) < 32) continue;
        name += c;
    }
    return name + ".png";
}

void TakeScreenshot() {
    LogLine("");
    LogLine("\tScreenshot");
    // Screenshots go to the player's "Files/" folder.
    LogLine("\tGrabbing Screenshot");
    platform::Pixmap picture;
    // Must come before the notice is drawn, or the notice would be in the picture.
    const bool grabbed = platform::ReadBackBuffer(picture);

    ResetDrawState();
    platform::SetFont(FontTable[5]);
    DrawTextAt(VirtualWidth / 2, VirtualHeight / 2 - 30, "Saving Screenshot", 1, 1);
    platform::SetFont(FontTable[6]);
    DrawTextAt(VirtualWidth / 2, VirtualHeight / 2 + 30, "Sometimes, this takes a while!", 1, 1);
    platform::PresentFrame();
    platform::PresentFrame();

    const std::string name = ScreenshotName(platform::DateText(), platform::TimeText());
    LogLine("\tSaving Screenshot : " + name);
    // Stops at the first failure, so a failed grab never writes a file.
    const bool saved = grabbed && PlayerFilesWritable() &&
                       platform::SavePng(picture, PlayerFilesFolder + name, 9);
    LogLine(std::string("\tSaved Screenshot ") + (saved ? "1" : "0"));
    if (saved) platform::OfferFileToPlayer(PlayerFilesFolder + name);
    LogLine("");
    // A picture that did not reach the disk is not told as saved.
    PostMessage(saved ? "Saved Screenshot" : "Screenshot not saved", 1);
}
