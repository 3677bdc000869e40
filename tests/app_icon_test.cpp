// The application icon assetgen draws for the desktop's menus: a picture of each size of the
// hicolor theme, and a scalable version a desktop can parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "test_support.h"

namespace {

RunResult DrawIcons(const std::string& folder) {
    return RunCommand(std::string(GLOWHOP_ASSETGEN) + " --app-icon '" + folder + "' 2>&1");
}

// The element names of a well-formed XML text in document order, or "" when it is not
// well-formed (a tag unclosed or closed out of order, an attribute value unquoted, stray text
// outside the root).
std::string ElementsOf(const std::string& xml, std::string& root) {
    std::vector<std::string> open;
    std::string names;
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        if (xml.compare(at, 2, "<?") == 0 || xml.compare(at, 4, "<!--") == 0) {
            const size_t end = xml.find(xml[at + 1] == '?' ? "?>" : "-->", at);
            if (end == std::string::npos) return "";
            at = end + 2;
            continue;
        }
        size_t end = at + 1;
        char quote = 0;
        while (end < xml.size() && (quote || xml[end] != '>')) {
            if (quote && xml[end] == quote)
                quote = 0;
            else if (!quote && (xml[end] == '"' || xml[end] == '\''))
                quote = xml[end];
            else if (!quote && xml[end] == '=' && xml[end + 1] != '"' && xml[end + 1] != '\'')
                return "";
            ++end;
        }
        if (end >= xml.size()) return "";
        const std::string tag = xml.substr(at + 1, end - at - 1);
        const bool closing = tag[0] == '/', empty = tag.back() == '/';
        const std::string name =
            tag.substr(closing, tag.find_first_of(" \t\n/>", closing) - closing);
        if (closing) {
            if (open.empty() || open.back() != name) return "";
            open.pop_back();
        } else {
            if (open.empty() && !root.empty()) return "";  // a second root
            if (open.empty()) root = tag;
            names += name + " ";
            if (!empty) open.push_back(name);
        }
        at = end + 1;
    }
    return open.empty() ? names : "";
}

TEST(AppIcon, EverySizeIsAPictureOfThatSizeAndTheScalableOneParses) {
    const std::string folder = MakeTempFolder("app_icon");
    const RunResult run = DrawIcons(folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const std::string dimension = std::to_string(size);
        platform::Pixmap icon;
        ASSERT_TRUE(platform::LoadPng(
            folder + "/hicolor/" + dimension + "x" + dimension + "/apps/glowhop.png", icon));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // A dark tile over most of the square (the large sizes leave a margin), neon on it.
        int opaque = 0, bright = 0, dark = 0;
        for (size_t i = 0; i < icon.rgba.size(); i += 4) {
            const uint8_t* p = &icon.rgba[i];
            if (p[3] < 250) continue;
            ++opaque;
            const int top = std::max({p[0], p[1], p[2]});
            bright += top > 200;
            dark += top < 60;
        }
        EXPECT_GT(opaque, size * size * 3 / 4);
        EXPECT_GT(bright, size * size / 20);
        EXPECT_GT(dark, size * size / 20);
    }
    std::string root;
    const std::string names =
        ElementsOf(ReadBytes(folder + "/hicolor/scalable/apps/glowhop.svg"), root);
    EXPECT_NE(names, "");
    EXPECT_EQ(root.rfind("svg ", 0), 0u) << root;
    EXPECT_NE(root.find("viewBox=\"0 0 512 512\""), std::string::npos) << root;
    EXPECT_NE(names.find("path "), std::string::npos);
    RemoveTree(folder);
}

// The build takes a missing icon as a failed step, never as done.
TEST(AppIcon, AFolderThatCannotBeMadeFailsTheRun) {
    const std::string folder = MakeTempFolder("app_icon_blocked");
    std::ofstream(folder + "/hicolor") << "a file where the theme's folder should be";
    const RunResult run = DrawIcons(folder);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("could not write"), std::string::npos) << run.output;
    RemoveTree(folder);
}

}  // namespace
