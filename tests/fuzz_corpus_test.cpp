// The fuzz targets' corpora replayed through their feeders in the ordinary suite: the real seed
// files, and every input that once broke a reader (fuzz/crashes), so a reader that breaks again
// fails here even on a machine without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/feeders.h"

namespace {

namespace fs = std::filesystem;

const fs::path FuzzFolder = fs::path(GLOWHOP_SOURCE_DIR) / "fuzz";

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

class FuzzCorpusTest : public ::testing::TestWithParam<fuzz::Target> {
  protected:
    void SetUp() override { fuzz::StartPlatform(); }

    // Feeds every file of fuzz/KIND/TARGET; the number fed.
    size_t FeedFolder(const std::string& kind) {
        const fuzz::Target& target = GetParam();
        const std::vector<fs::path> files = FilesIn(FuzzFolder / kind / target.name);
        for (const fs::path& file : files) {
            const std::vector<uint8_t> bytes = ReadBytes(file);
            EXPECT_EQ(target.feed(bytes.data(), bytes.size()), "") << file;
        }
        return files.size();
    }
};

TEST_P(FuzzCorpusTest, SeedsAndFormerCrashesReadCleanly) {
    EXPECT_GT(FeedFolder("corpus"), 0u) << "every target starts from real files";
    FeedFolder("crashes");
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCorpusTest, ::testing::ValuesIn(fuzz::Targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& info) {
                             return std::string(info.param.name);
                         });

// A corpus folder named after no target would never be replayed.
TEST(FuzzCorpusFolders, EachNamesATarget) {
    for (const char* kind : {"corpus", "crashes"}) {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(FuzzFolder / kind, missing)) {
            EXPECT_NE(fuzz::FindFeeder(entry.path().filename().string()), nullptr) << entry.path();
        }
    }
}

}  // namespace
