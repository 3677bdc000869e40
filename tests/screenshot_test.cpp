#include "engine/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/folders.h"
#include "engine/frame.h"
#include "test_support.h"

namespace {

TEST(Screenshot, NamesKeepOnlySafeCharacters) {
    struct Case {
        std::string date, time, name;
    };
    const Case cases[] = {
        {"15 JUN 2026", "12:04:59",
         "Glowhop Hats of the Four Worlds (Screenshot_15 JUN 2026_120459).png"},
        {"01/02/2026", "1.2.3", "Glowhop Hats of the Four Worlds (Screenshot_01022026_123).png"},
        {"../../etc", "a\\b|c*d?e\"f'g,h`i#j",
         "Glowhop Hats of the Four Worlds (Screenshot_etc_abcdefghij).png"},
        {"x\ny", "\t", "Glowhop Hats of the Four Worlds (Screenshot_xy_).png"},
    };
    for (const Case& c : cases) {
        const std::string name = ScreenshotName(c.date, c.time);
        EXPECT_EQ(name, c.name);
        // Before the extension: no dot, colon, slash, comma or quote can survive.
        const std::string stem = name.substr(0, name.size() - 4);
        EXPECT_EQ(stem.find_first_of(".:/\\,'\""), std::string::npos) << name;
    }
}

// F11 tells the player whether the picture was saved: a folder that cannot take it, or a
// player's folder the game must not write (another copy uses it), is no "Saved Screenshot".
TEST(Screenshot, TheMessageSaysWhetherThePictureWasSaved) {
    UseHeadlessDisplay();
    const std::string root = MakeTempFolder("screenshot");
    ASSERT_FALSE(root.empty());
    const struct {
        const char* what;
        std::string folder;
        PlayerFolderState state;
        const char* message;
    } cases[] = {
        {"saved", root + "/", PlayerFolderState::Usable, "Saved Screenshot"},
        {"no such folder", root + "/missing/", PlayerFolderState::Usable, "Screenshot not saved"},
        {"held by another copy", root + "/", PlayerFolderState::ReadOnly,
         "Screenshot not saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root);
        std::filesystem::create_directory(root);
        ResetFrameCycle();
        PlayerFilesFolder = c.folder;
        PlayerFolderStatus = c.state;
        TakeScreenshot();
        ASSERT_FALSE(Messages.empty());
        EXPECT_EQ(Messages.back().txt, c.message);
        const bool saved = std::string(c.message) == "Saved Screenshot";
        EXPECT_EQ(std::filesystem::is_empty(root), !saved);
    }
    ResetFolders();
    RemoveTree(root);
}

}  // namespace
