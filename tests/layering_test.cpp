// The source tree's one rule: a folder includes only itself and the folders below it, and only
// the platform layer includes a library's headers. Checked over every #include line of src/.
// The leaderboard server (server/) is a program of its own: it includes only its own files and
// no game code, and the game includes nothing of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every folder of src/ and the folders it may include besides itself, top to bottom.
const std::map<std::string, std::set<std::string>> AllowedIncludes = {
    {"app", {"frontend", "gameplay", "scores", "world", "audio", "input", "engine", "platform"}},
    {"frontend", {"gameplay", "scores", "world", "audio", "input", "engine", "platform"}},
    {"gameplay", {"scores", "world", "audio", "input", "engine", "platform"}},
    {"scores", {"world", "audio", "input", "engine", "platform"}},
    {"world", {"audio", "input", "engine", "platform"}},
    {"audio", {"input", "engine", "platform"}},
    {"input", {"engine", "platform"}},
    {"engine", {"platform"}},
    {"platform", {}},
};

// Headers of the libraries under the platform layer.
const char* const LibraryHeaders[] = {"SDL",   "AL/",      "al.h",     "alc.h",
                                      "png.h", "ft2build", "freetype", "zlib.h", "curl/"};

struct Include {
    std::string file;  // relative to src/
    int line;
    std::string target;  // what the quotes or angle brackets hold
    bool quoted;
};

std::vector<Include> IncludesOf(const fs::path& path, const std::string& name) {
    std::vector<Include> found;
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const size_t hash = text.find_first_not_of(" \t");
        if (hash == std::string::npos || text.compare(hash, 8, "#include") != 0) continue;
        const size_t open = text.find_first_of("\"<", hash + 8);
        if (open == std::string::npos) continue;
        const size_t close = text.find(text[open] == '"' ? '"' : '>', open + 1);
        if (close == std::string::npos) continue;
        found.push_back({name, line, text.substr(open + 1, close - open - 1), text[open] == '"'});
    }
    return found;
}

// Every source file of src/ as its path relative to src/, with its includes.
std::vector<Include> TreeIncludes(const fs::path& source, std::vector<std::string>& files) {
    std::vector<Include> all;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        const std::string name = fs::relative(entry.path(), source).generic_string();
        files.push_back(name);
        for (Include& include : IncludesOf(entry.path(), name)) all.push_back(include);
    }
    return all;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// What breaks the rule, one line per include.
std::vector<std::string> Breaches(const std::vector<Include>& includes) {
    std::vector<std::string> breaches;
    for (const Include& include : includes) {
        const std::string from = FolderOf(include.file);
        const std::string where = include.file + ":" + std::to_string(include.line) + " ";
        const auto allowed = AllowedIncludes.find(from);
        if (allowed == AllowedIncludes.end()) {
            breaches.push_back(where + "is in no known folder (add it to the table and the map)");
            continue;
        }
        if (include.quoted) {
            const std::string to = FolderOf(include.target);
            if (to != from && allowed->second.count(to) == 0) {
                breaches.push_back(where + "includes \"" + include.target + "\" from above");
            }
        } else if (from != "platform") {
            for (const char* library : LibraryHeaders) {
                if (include.target.find(library) != std::string::npos) {
                    breaches.push_back(where + "includes the library header <" + include.target +
                                       ">");
                }
            }
        }
    }
    return breaches;
}

// What breaks the server's rule: a quoted include that is not one of the server's own files
// (found beside the including file), or a header of the game's libraries. `files` are the
// server's files relative to server/.
std::vector<std::string> ServerBreaches(const std::vector<Include>& includes,
                                        const std::set<std::string>& files) {
    std::vector<std::string> breaches;
    for (const Include& include : includes) {
        const std::string where =
            "server/" + include.file + ":" + std::to_string(include.line) + " ";
        if (include.quoted) {
            const fs::path folder = fs::path(include.file).parent_path();
            const std::string own = (folder / include.target).lexically_normal().generic_string();
            if (include.target.find("..") != std::string::npos || files.count(own) == 0) {
                breaches.push_back(where + "includes \"" + include.target +
                                   "\", not a file of the server's");
            }
            continue;
        }
        for (const char* library : LibraryHeaders) {
            // From the start of the name: <signal.h> is not OpenAL's <al.h>.
            if (include.target.rfind(library, 0) == 0) {
                breaches.push_back(where + "includes the game's library header <" + include.target +
                                   ">");
            }
        }
    }
    return breaches;
}

TEST(Layering, IncludesOnlyLookDown) {
    std::vector<std::string> files;
    const std::vector<Include> includes = TreeIncludes(fs::path(GLOWHOP_SOURCE_DIR) / "src", files);
    // The tree has nearly a hundred files and hundreds of includes; far fewer means the walk
    // found the wrong folder and checked nothing.
    ASSERT_GT(files.size(), 50u);
    ASSERT_GT(includes.size(), 300u);
    std::string report;
    for (const std::string& breach : Breaches(includes)) report += breach + "\n";
    EXPECT_TRUE(report.empty()) << report;
}

TEST(Layering, TheServerIncludesNoGameCode) {
    std::vector<std::string> names;
    const std::vector<Include> includes =
        TreeIncludes(fs::path(GLOWHOP_SOURCE_DIR) / "server", names);
    ASSERT_GT(names.size(), 15u);
    ASSERT_GT(includes.size(), 100u);
    std::string report;
    for (const std::string& breach :
         ServerBreaches(includes, std::set<std::string>(names.begin(), names.end()))) {
        report += breach + "\n";
    }
    EXPECT_TRUE(report.empty()) << report;
}

TEST(Layering, ServerCheckerCatchesGameCode) {
    const std::set<std::string> files = {"api.h", "store.h", "tests/server_process.h"};
    const struct {
        Include include;
        bool breach;
    } cases[] = {
        {{"api.cpp", 1, "engine/replay.h", true}, true},
        {{"api.cpp", 2, "../src/engine/replay.h", true}, true},
        {{"tests/api_test.cpp", 3, "../api.h", true}, true},
        {{"api.cpp", 4, "SDL2/SDL.h", false}, true},
        {{"api.cpp", 5, "missing.h", true}, true},
        {{"api.cpp", 6, "store.h", true}, false},
        {{"tests/api_test.cpp", 7, "server_process.h", true}, false},
        {{"api.cpp", 8, "httplib.h", false}, false},
        {{"main.cpp", 9, "signal.h", false}, false},
        {{"api.cpp", 10, "AL/al.h", false}, true},
        {{"api.cpp", 11, "png.h", false}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerBreaches({c.include}, files).size(), c.breach ? 1u : 0u)
            << c.include.file << " -> " << c.include.target;
    }
}

// The checker itself: each kind of breach is caught, and the allowed shapes pass.
TEST(Layering, CheckerCatchesEachKindOfBreach) {
    const struct {
        Include include;
        bool breach;
    } cases[] = {
        {{"engine/frame.cpp", 1, "gameplay/game_state.h", true}, true},
        {{"world/tile_map.cpp", 2, "gameplay/game_state.h", true}, true},
        {{"platform/draw.cpp", 3, "engine/drawing.h", true}, true},
        {{"audio/music_player.cpp", 4, "world/random_source.h", true}, true},
        {{"engine/frame.cpp", 5, "SDL2/SDL.h", false}, true},
        {{"README.md", 6, "engine/frame.h", true}, true},
        {{"engine/frame.cpp", 7, "engine/drawing.h", true}, false},
        {{"gameplay/player.cpp", 8, "world/tile_map.h", true}, false},
        {{"app/main.cpp", 9, "frontend/title_screen.h", true}, false},
        {{"platform/draw.cpp", 10, "SDL2/SDL.h", false}, false},
        {{"engine/frame.cpp", 11, "vector", false}, false},
        {{"app/main.cpp", 12, "server/store.h", true}, true},
        {{"app/main.cpp", 13, "../server/store.h", true}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Breaches({c.include}).size(), c.breach ? 1u : 0u)
            << c.include.file << " -> " << c.include.target;
    }
}

}  // namespace
