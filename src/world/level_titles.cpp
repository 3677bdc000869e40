/*
 * Turns a difficulty, a level and the first roster entry into a short title. LevelTitle seeds the
 * shared generator, throws away some draws, draws a pattern number and hands it to Compose, which
 * fills the pattern with words from Pick and a name from Subject. Subject reads EnemyRoster[1], so
 * the roster must be filled before the call. The text depends on the number and order of the
 * draws, so moving a draw changes titles.
 */
#include "world/level_titles.h"

#include "engine/random_source.h"
#include "world/enemy_table.h"
#include "world/level_builder.h"

namespace {

// Each list is drawn with one RandomInt over its length, so its order is part of every title.
constexpr const char* Nouns[] = {"Sphere", "Flower", "Block of Ice", "Wall",
                                 "Floor",  "Ladder", "Platform",     "Hat"};
constexpr const char* Adjectives[] = {"Glowing",   "Shining",  "Magical",  "Tragic",    "Flawed",
                                      "Colourful", "Stunning", "Terrific", "Fantastic", "Hovering",
                                      "Happy",     "Sad",      "Confused", "Twinkling", "Moving",
                                      "Twisted",   "Broken",   "Cold",     "Warm",      "New"};
// Where a verb needs an article or pronoun, it is part of the entry, since Compose adds only a
// space before the next word.
constexpr const char* Verbs[] = {"Grabs a",   "Drops his",  "Gets a",       "Loses a",  "With his",
                                 "Has a",     "Misses the", "Watching the", "and his",  "Without a",
                                 "Sits Upon", "Wants a",    "Finds the",    "Loves his"};
constexpr const char* Endings[] = {"Returns", "Has Gone",    "is Missing", "on Holiday",
                                   "Begins",  "Freefalling", "Goes Forth"};
// The list lengths are the bounds of the draws in Pick, so a word added or dropped would change
// existing titles; these checks make such an edit fail to build.
static_assert(sizeof Nouns / sizeof Nouns[0] == 8, "eight nouns");
static_assert(sizeof Adjectives / sizeof Adjectives[0] == 20, "twenty adjectives");
static_assert(sizeof Verbs / sizeof Verbs[0] == 14, "fourteen verbs");
static_assert(sizeof Endings / sizeof Endings[0] == 7, "seven endings");

constexpr int TitleDiscards = 50;
// Patterns run from 1 to 13; Compose has no case for 13 and builds it in its default branch.
constexpr int TemplateCount = 13;

// N is taken from the array itself, so the draw fits the list: for the eight nouns, draws 1 to 8
// become indexes 0 to 7.
template <int N>
std::string Pick(const char* const (&list)[N]) {
    return list[RandomInt(1, N) - 1];
}

std::string Noun() { return Pick(Nouns); }
std::string Adjective() { return Pick(Adjectives); }
std::string Verb() { return Pick(Verbs); }
std::string Ending() { return Pick(Endings); }

// The draw is made first, whatever it decides, so every subject costs one draw.
std::string Subject() {
    if (RandomInt(0, 26) == 0) return "Chumpo";
    return EnemyName(EnemyRoster[1]);
}

// Each template draws its words in its own order, which is not the order they are printed in.
std::string Compose(int pattern) {
    // C++ does not fix the order in which the operands of + are evaluated, so each return holds a
    // single drawing call and the earlier draws go into locals first.
    switch (pattern) {
        case 1: return "The " + Noun();
        case 2: {
            const std::string noun = Noun();
            return "The " + Adjective() + " " + noun;
        }
        case 3: {
            const std::string ending = Ending();
            return "The " + Noun() + " " + ending;
        }
        case 4: {
            const std::string ending = Ending();
            const std::string noun = Noun();
            return "The " + Adjective() + " " + noun + " " + ending;
        }
        case 5: return Subject();
        case 6: {
            const std::string subject = Subject();
            return Adjective() + " " + subject;
        }
        case 7: {
            const std::string ending = Ending();
            return Subject() + " " + ending;
        }
        case 8: {
            const std::string ending = Ending();
            const std::string subject = Subject();
            return Adjective() + " " + subject + " " + ending;
        }
        case 9: {
            const std::string noun = Noun();
            const std::string verb = Verb();
            return Subject() + " " + verb + " " + noun;
        }
        case 10: {
            const std::string noun = Noun();
            const std::string adjective = Adjective();
            const std::string verb = Verb();
            return Subject() + " " + verb + " " + adjective + " " + noun;
        }
        case 11: {
            const std::string noun = Noun();
            const std::string adjective = Adjective();
            return Subject() + "'s " + adjective + " " + noun;
        }
        case 12: {
            const std::string noun = Noun();
            return Subject() + "'s " + noun;
        }
        // Pattern 13: noun draw 8, verb draw 2, subject draw 0 and adjective draw 11 give "Happy
        // Chumpo Drops his Hat".
        default: {
            const std::string noun = Noun();
            const std::string verb = Verb();
            const std::string subject = Subject();
            return Adjective() + " " + subject + " " + verb + " " + noun;
        }
    }
}

}  // namespace

std::string LevelTitle(int difficulty, int level) {
    SeedRandom(difficulty * 43 + level * 56);
    for (int i = 0; i < TitleDiscards; ++i) RandomInt(1, 1);
    std::string title = Compose(RandomInt(1, TemplateCount));
    // A title that opens with an enemy name may start in lower case. The empty check comes first
    // because an empty name under pattern 5 leaves no letter to raise.
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = title[0] - 'a' + 'A';
    return title;
}
