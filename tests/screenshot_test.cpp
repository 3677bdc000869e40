#include "engine/screenshot.h"

#include <gtest/gtest.h>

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

}  // namespace
