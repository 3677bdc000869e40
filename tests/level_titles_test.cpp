#include "world/level_titles.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/random_source.h"
#include "world/level_builder.h"
#include "world/level_tools.h"

namespace {

class LevelTitlesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetForLevelBuild(); }
    void TearDown() override { ResetForLevelBuild(); }
};

// Titles of real levels, each with the roster its level build chooses.
TEST_F(LevelTitlesTest, LevelsGetTheirTitles) {
    const struct {
        int difficulty, level;
        const char* title;
    } cases[] = {
        {0, 1, "The Hat"},
        {1, 1, "Blobby Has Gone"},
        {1, 3, "Tragic Blobby Goes Forth"},
        {2, 3, "The Colourful Block of Ice"},
        {0, 4, "The Fantastic Floor"},
    };
    for (const auto& c : cases) {
        ChooseRoster(c.difficulty, c.level, c.difficulty + 1);
        EXPECT_EQ(LevelTitle(c.difficulty, c.level), c.title);
        EXPECT_EQ(BuildLevel(c.difficulty, c.level).title, c.title);
    }
}

TEST_F(LevelTitlesTest, SubjectIsTheFirstRosterKindAndCostsADrawEitherWay) {
    // "Blobby Has Gone": template 7, an ending and then a subject draw that picked the roster.
    ChooseRoster(1, 1, 2);
    const std::string blobby = LevelTitle(1, 1);
    const int stateAfter = RandomState;
    EnemyRoster[1] = 1;
    EXPECT_EQ(LevelTitle(1, 1), "Bat Has Gone");
    EXPECT_EQ(RandomState, stateAfter);
    EnemyRoster[1] = 9;
    EXPECT_EQ(LevelTitle(1, 1), "Gilbert Has Gone");
    EXPECT_EQ(blobby, "Blobby Has Gone");

    // Whatever the generator held before, the title is the same.
    for (int i = 0; i < 321; ++i) RandomInt(1, 6);
    EXPECT_EQ(LevelTitle(1, 1), "Gilbert Has Gone");
}

// Template 12 draws its noun before the subject; with subject draw 0 the name is Chumpo.
TEST_F(LevelTitlesTest, TemplateTwelveWithSubjectZeroAndNounEightIsChumposHat) {
    const int difficulty = 1, level = 2235;  // a seed that makes exactly these draws
    SeedRandom(difficulty * 43 + level * 56);
    for (int i = 0; i < 50; ++i) RandomInt(1, 1);
    ASSERT_EQ(RandomInt(1, 13), 12);
    ASSERT_EQ(RandomInt(1, 8), 8);
    ASSERT_EQ(RandomInt(0, 26), 0);
    const int stateAfter = RandomState;
    EnemyRoster[1] = 3;
    EXPECT_EQ(LevelTitle(difficulty, level), "Chumpo's Hat");
    EXPECT_EQ(RandomState, stateAfter);
}

}  // namespace
