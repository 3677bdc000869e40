#include "test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/platform.h"

namespace {
// No test plays sound on the machine's devices, nor lets an audio library look for a sound
// server (which leaves its own files in the home folder). Set here rather than as the tests'
// environment in CMake, where a list of variables reaches only its first one.
const bool quietAudio = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();
}  // namespace

void UseHeadlessDisplay(int width, int height) {
    static bool started = false;
    // The audio suites start the platform without video; a display needs it started with video.
    if (!started || platform::CurrentBackend() != platform::Backend::Headless) {
        platform::Options options;
        options.backend = platform::Backend::Headless;
        std::string error;
        ASSERT_TRUE(platform::Init(options, error)) << error;
        started = true;
    }
    std::vector<std::string> failures;
    ASSERT_GE(platform::OpenDisplay(width, height, 0, 2, failures), 0);
    platform::SetVirtualResolution(width, height);
    platform::ClearFrame();
}

std::string MakeTempFolder(const std::string& tag) {
    std::string pattern = "/tmp/glowhop_" + tag + "_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string RunTreeFolder() { return GLOWHOP_RUN_TREE; }
std::string RunTreeCommonFolder() { return RunTreeFolder() + "/Files/Common"; }

std::string MakeLinkedRunTree(const std::string& tag) {
    const std::string root = MakeTempFolder(tag);
    if (root.empty()) return root;
    const std::string gameData = RunTreeFolder() + "/Files/284";
    std::error_code error;
    std::filesystem::create_directories(root + "/Files/284", error);
    std::filesystem::create_directory_symlink(RunTreeCommonFolder(), root + "/Files/Common", error);
    for (const auto& entry : std::filesystem::directory_iterator(gameData, error)) {
        const std::string name = entry.path().filename().string();
        // The scores of other runs are none of this run's business.
        if (name == "nuscores.dat") continue;
        std::filesystem::create_symlink(entry.path(), root + "/Files/284/" + name, error);
    }
    return root;
}

platform::Pixmap ReadFrame() {
    platform::Pixmap picture;
    EXPECT_TRUE(platform::ReadBackBuffer(picture));
    return picture;
}

Rgb PixelAt(const platform::Pixmap& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return {-1, -1, -1};
    const size_t at = (static_cast<size_t>(y) * picture.width + x) * 4;
    return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2]};
}

RunResult RunCommand(const std::string& command) {
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[65536];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> TextFileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

void WriteTextFileLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream file(path);
    for (const std::string& line : lines) file << line << "\n";
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
