// Saving pictures (--shot, --render-level, the screenshot key): a picture is written whole
// before it takes its name, and a write that fails never removes or spoils what was there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Noise, so the picture does not compress to a few bytes.
platform::Pixmap Noise(int width, int height) {
    platform::Pixmap picture;
    picture.width = width;
    picture.height = height;
    // The cast makes the whole product a size_t, at four bytes a pixel: 200 by 200 gives 160000
    // bytes.
    picture.rgba.resize(static_cast<size_t>(width) * height * 4);
    // The seed is fixed, so equal sizes give equal pictures and a failure can be repeated.
    uint32_t state = 284;
    for (uint8_t& byte : picture.rgba) {
        state = state * 1664525u + 1013904223u;
        // The state wraps modulo 2^32; its top byte is taken because the low bits of such a
        // generator repeat after short cycles.
        byte = static_cast<uint8_t>(state >> 24);
    }
    return picture;
}

// Everything in `folder` but `except`, by name.
std::vector<std::string> OtherNames(const std::string& folder, const std::string& except) {
    // The order of directory_iterator is unspecified, so comparing the result with a list is only
    // dependable for at most one name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != except) names.push_back(name);
    }
    return names;
}

// Each case builds its target in an empty work folder, saves the large picture onto it, then
// checks the returned result, what stands at the target and what else is in the folder.
TEST(PictureSave, AFailedWriteLeavesWhatWasThere) {
    if (geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
    const std::string folder = MakeTempFolder("picture_save");
    ASSERT_FALSE(folder.empty());
    const platform::Pixmap small = Noise(8, 8), large = Noise(200, 200);
    // The bytes of a real saved picture, kept in memory so that each case can plant them and later
    // compare the file byte for byte.
    std::string oldPicture;
    {
        const std::string path = folder + "/old.png";
        ASSERT_TRUE(platform::SavePng(small, path, 1));
        oldPicture = ReadBytes(path);
        fs::remove(path);
    }
    enum class Target {
        None,
        Picture,
        PrivatePicture,
        LinkToPicture,
        FullDevice,
        NullDevice,
        Folder
    };
    const struct {
        const char* what;
        Target target;
        bool fileSizeLimit;  // writes stop at 4 KiB, as under `ulimit -f`
        bool saved;
    } cases[] = {
        {"a new picture", Target::None, false, true},
        {"over an old picture", Target::Picture, false, true},
        {"over a private picture", Target::PrivatePicture, false, true},
        {"through a link", Target::LinkToPicture, false, true},
        {"into a full device", Target::FullDevice, false, false},
        {"into the null device", Target::NullDevice, false, true},
        {"onto a folder", Target::Folder, false, false},
        {"past the file-size limit", Target::None, true, false},
        {"over an old picture past the file-size limit", Target::Picture, true, false},
        {"through a link past the file-size limit", Target::LinkToPicture, true, false},
    };
    // The game ignores SIGXFSZ, so that a write past the limit fails instead of ending it.
    struct sigaction previousAction {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The action is process-wide, so the previous one is kept and put back after the last case.
    sigaction(SIGXFSZ, &ignore, &previousAction);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string work = folder + "/work";
        // The check for leftovers lists the whole folder, so nothing from the case before may
        // remain.
        fs::remove_all(work);
        fs::create_directory(work);
        const std::string path = work + "/shot.png", kept = work + "/kept.png";
        switch (c.target) {
            case Target::None: break;
            // The temporary stream closes at the end of the statement, so the old bytes are on
            // disk before the save starts.
            case Target::Picture: std::ofstream(path, std::ios::binary) << oldPicture; break;
            case Target::PrivatePicture:
                std::ofstream(path, std::ios::binary) << oldPicture;
                // Group and others get nothing here, unlike a new file under a usual umask, so the
                // later check can tell a kept mode from a default one.
                fs::permissions(path, fs::perms(0600));
                break;
            case Target::LinkToPicture:
                std::ofstream(kept, std::ios::binary) << oldPicture;
                // A relative link target is resolved from the link's own folder, so this points at
                // the kept picture beside it.
                fs::create_symlink("kept.png", path);
                break;
            case Target::FullDevice:
                // On Linux, character device 1, 7 is the full device: writing to it fails with "no
                // space left". The node is private to the work folder, so replacing it would not
                // touch the one in /dev.
                ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
                break;
            case Target::NullDevice:
                // Device 1, 3 is the null device, which accepts and discards everything, so the
                // save succeeds though nothing can be read back.
                ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                break;
            case Target::Folder: fs::create_directory(path); break;
        }
        struct rlimit previousLimit {};
        getrlimit(RLIMIT_FSIZE, &previousLimit);
        if (c.fileSizeLimit) {
            struct rlimit limit = previousLimit;
            // Only the soft limit drops, which lets it be raised again without privileges. The
            // noise of the large picture cannot be packed into 4096 bytes, so the write is cut off
            // partway.
            limit.rlim_cur = 4096;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        const bool saved = platform::SavePng(large, path, 1);
        // Restored before any check, because the limit would also apply to files written by the
        // rest of the test process.
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        EXPECT_EQ(saved, c.saved);

        // Where the picture lands: through the link to its target.
        const std::string landing = c.target == Target::LinkToPicture ? kept : path;
        switch (c.target) {
            case Target::FullDevice:
            case Target::NullDevice: EXPECT_TRUE(fs::is_character_file(path)); break;
            case Target::Folder: EXPECT_TRUE(fs::is_directory(path)); break;
            // The link itself must survive; the fall through then checks the picture it leads to.
            case Target::LinkToPicture: EXPECT_TRUE(fs::is_symlink(path)); [[fallthrough]];
            default:
                // Three outcomes: a saved picture reads back with the same pixels, a failed new
                // one leaves no file under its name, and a failed overwrite leaves the old bytes
                // unchanged.
                if (c.saved) {
                    platform::Pixmap read;
                    ASSERT_TRUE(platform::LoadPng(landing, read));
                    EXPECT_EQ(read.rgba, large.rgba);
                } else if (c.target == Target::None) {
                    EXPECT_FALSE(fs::exists(landing));
                } else {
                    EXPECT_EQ(ReadBytes(landing), oldPicture);
                }
        }
        if (c.target == Target::PrivatePicture) {
            EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
        }
        if (c.target == Target::None && c.saved) {
            // The umask can only be read by setting it, so it is zeroed and put straight back.
            // With a mask of 022 the expected mode is 0666 & ~022 = 0644.
            const mode_t mask = umask(0);
            umask(mask);
            EXPECT_EQ(fs::status(path).permissions(), fs::perms(0666 & ~mask));
        }
        // Nothing else is left behind: no temporary file, written or not.
        std::vector<std::string> others = OtherNames(work, "shot.png");
        if (c.target == Target::LinkToPicture) {
            // The link's target is the one other name allowed, and it must still be there.
            EXPECT_EQ(others, std::vector<std::string>{"kept.png"});
        } else {
            EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
        }
    }
    sigaction(SIGXFSZ, &previousAction, nullptr);
    RemoveTree(folder);
}

// The command line's pictures pointed at a full device: the run fails, the device stays.
TEST(PictureSave, TheCommandLinesPicturesNeverRemoveTheirTarget) {
    if (geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
    const std::string root = MakeTempFolder("picture_targets");
    ASSERT_FALSE(root.empty());
    fs::create_directories(root + "/Files/284");
    fs::create_directory_symlink(RunTreeCommonFolder(), root + "/Files/Common");
    const std::string full = root + "/full";
    // Both cases write to this one node, so the second also relies on the first having left it in
    // place.
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const struct {
        const char* what;
        std::string arguments;
        const char* message;
    } cases[] = {
        {"--shot", "--headless --frames 3 --shot 2:" + full, "could not save frame 2"},
        {"--render-level", "--render-level 0 1 " + full, "cannot write the picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Standard error is merged into the output, so the message is found whichever stream
        // carries it.
        const RunResult run = RunCommand(std::string(GLOWHOP_BINARY) + " --data " + root + " " +
                                         c.arguments + " 2>&1");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_character_file(full));
        // The scan covers the folder that holds the target and does not descend into subfolders.
        for (const auto& entry : fs::directory_iterator(root)) {
            EXPECT_EQ(entry.path().string().find("glowhop-tmp"), std::string::npos) << entry.path();
        }
    }
    RemoveTree(root);
}

}  // namespace
