// Process entry: reads the command line, starts the platform layer and hands over to StartUp.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/frame.h"
#include "engine/startup.h"
#include "input/controls.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace {

const char* const Usage =
    "usage: glowhop [options]\n"
    "  --data DIR        start in DIR (the folder that holds Files/)\n"
    "  --headless        virtual clock, no window, no sound, scripted input\n"
    "  --no-video        with --headless: draw nothing at all\n"
    "  --script FILE     scripted input for a headless run\n"
    "  --frames N        shut down normally after N frames\n"
    "  --shot N:FILE     save frame N as a PNG picture (repeatable)\n"
    "  --help            this text\n"
    "  --version         the version\n";

// Exits with status 2, the code for a wrong command line or an unusable input script. Nothing is
// unwound here, which is fine because every caller runs before platform::Init.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "glowhop: %s\n%s", message.c_str(), Usage);
    std::exit(2);
}

// The whole text must be the number: "12x" leaves end on the x and fails, and the empty text is
// caught separately because strtol would read it as 0. Values past what a long holds come back at
// its limits, so the range check refuses them too, and what passes always fits an int.
int ParseCount(const std::string& option, const std::string& text) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 100000000L) {
        Fail(option + " needs a whole number, not '" + text + "'");
    }
    return static_cast<int>(value);
}

// File arguments are resolved while the options are read, before --data changes the folder, so
// they stay relative to where the program was started.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return platform::CurrentDir() + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
    platform::Options options;
    bool headless = false, noVideo = false;
    std::string dataFolder, scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // read it as an option. It must be called at most once per option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(option + " needs a value");
            return argv[++i];
        };
        if (option == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (option == "--version") {
            std::printf("glowhop %s\n", GLOWHOP_VERSION);
            return 0;
        } else if (option == "--data") {
            dataFolder = value();
        } else if (option == "--headless") {
            headless = true;
        } else if (option == "--no-video") {
            noVideo = true;
        } else if (option == "--script") {
            scriptPath = Absolute(value());
        } else if (option == "--frames") {
            FrameLimit = ParseCount(option, value());
            if (FrameLimit == 0) Fail("--frames needs at least 1");
        } else if (option == "--shot") {
            const std::string shot = value();
            // The first colon splits the request, so later ones belong to the file name:
            // "30:out/a.png" asks for frame 30 in out/a.png under the starting folder.
            const size_t colon = shot.find(':');
            if (colon == std::string::npos || colon + 1 >= shot.size()) {
                Fail("--shot needs FRAME:FILE, not '" + shot + "'");
            }
            ShotRequests.emplace_back(ParseCount(option, shot.substr(0, colon)),
                                      Absolute(shot.substr(colon + 1)));
        } else {
            Fail("unknown option '" + option + "'");
        }
    }
    // Checked after the loop so that the options may come in any order.
    if (noVideo && !headless) Fail("--no-video goes with --headless");
    if (!scriptPath.empty() && !headless) Fail("--script goes with --headless");
    if (!headless && !platform::DesktopAvailable()) {
        std::fprintf(stderr,
                     "glowhop: no display to open a window on (no DISPLAY or WAYLAND_DISPLAY); "
                     "use --headless to run without one\n");
        return 1;
    }
    // Here noVideo implies headless, as the other combination was refused above.
    options.backend = !headless ? platform::Backend::Real
                      : noVideo ? platform::Backend::HeadlessNoVideo
                                : platform::Backend::Headless;

    if (!dataFolder.empty() && !platform::ChangeDir(dataFolder)) {
        Fail("cannot change to the folder '" + dataFolder + "'");
    }
    std::string error;
    if (!platform::Init(options, error)) {
        std::fprintf(stderr, "glowhop: %s\n", error.c_str());
        return 1;
    }
    // Loaded after Init, so a failure has to shut the platform down again. KeyCodeOfName is passed
    // in to turn the script's key names into input codes.
    if (!scriptPath.empty() && !platform::LoadInputScript(scriptPath, KeyCodeOfName, error)) {
        std::fprintf(stderr, "glowhop: %s\n", error.c_str());
        platform::Quit();
        return 2;
    }
    platform::PollInput(0);
    StartUp();
}
