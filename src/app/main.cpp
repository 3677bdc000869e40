// Process entry: reads the command line, starts the platform layer and hands over to StartUp.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/startup.h"
#ifndef __EMSCRIPTEN__
#include "app/submit.h"
#endif
#include "app/verify.h"
#include "audio/tune_preview.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/replay.h"
#include "gameplay/autoplayer.h"
#include "input/controls.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "world/level_tools.h"

namespace {

// Printed by --help on stdout, and by Fail on stderr below its message. Run reads the options
// separately, so a new option needs its lines here as well.
const char* const Usage =
    "usage: glowhop [options]\n"
    "  --data DIR        run from the run tree DIR (the folder that holds Files/), keeping\n"
    "                    the player's files in it too\n"
    "  --headless        virtual clock, no window, no sound, scripted input\n"
    "  --no-video        with --headless: draw nothing at all\n"
    "  --script FILE     scripted input for a headless run\n"
    "  --frames N        shut down normally after N frames\n"
    "  --games N         shut down normally once N games have ended\n"
    "  --shot N:FILE     save frame N as a PNG picture (repeatable)\n"
    "  --level D L       skip the title: play from level L (1..4) of difficulty D (0..2)\n"
    "  --autoplay        the game plays itself, game after game (with or without --headless)\n"
    "  --record FILE     record the run into a replay FILE (settings, input, checksums)\n"
    "  --replay FILE     play a recorded run back and check it frame by frame: exit 0 when\n"
    "                    every checksum is equal, 1 at the first frame that differs, 2 for a\n"
    "                    replay that cannot be read (or of another format version)\n"
    "  --submit FILE --server URL --name NAME\n"
    "                    send a kept replay to a shared leaderboard under NAME and wait for\n"
    "                    the server's verdict (exit 0 when it is verified)\n"
    "  --verify FILE     play a replay back headless, without video or sound, and print one\n"
    "                    JSON line: the last game it finished as the simulation has it, or\n"
    "                    why it is refused (exit 0 either way; 2 when FILE cannot be read)\n"
    "  --play-tune NAME SEED TEMPO SECONDS FILE.wav\n"
    "                    render SECONDS of the tune NAME into a WAV file and exit\n"
    "  --dump-level D L  print level L (1..4) of difficulty D (0..2) as text and exit\n"
    "  --render-level D L FILE  draw that whole level into one PNG and exit\n"
    "  --help            this text\n"
    "  --version         the version\n";

// For mistakes on the command line: prints the message and the usage, then exits with 2. As it
// does not return, callers carry on below it as if the check had passed.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "glowhop: %s\n%s", message.c_str(), Usage);
    std::exit(2);
}

// A whole number from `low` to `high`, written in plain digits (a minus first only where the
// range goes below 0: no plus, no blanks); `what` names the value in the message
// ("--play-tune SECONDS") and `range` says what the bounds are ("for the level").
int ParseInteger(const std::string& what, const std::string& text, long low, long high,
                 const std::string& range = "from") {
    // The place of the first digit: 1 for "-1" where `low` is negative, otherwise 0. A minus in a
    // range from 0 up is then met as a wrong character.
    const size_t digits = low < 0 && !text.empty() && text[0] == '-' ? 1 : 0;
    // The size test refuses "" and a lone "-", in which no wrong character would be found.
    const bool plain =
        text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise refuse a good number.
    errno = 0;
    // strtol itself would take " 5", "+5" and the 5 of "5x"; it is called only for text that has
    // passed the check above. A number of twenty nines comes back as ERANGE and is refused.
    const long value = plain ? std::strtol(text.c_str(), &end, 10) : 0;
    if (!plain || errno != 0 || value < low || value > high) {
        Fail(what + " must be a whole number " + range + " " + std::to_string(low) + " to " +
             std::to_string(high) + ", not '" + text + "'");
    }
    // The cast loses nothing as long as callers keep their bounds within int; the largest in use
    // is 2147483647.
    return static_cast<int>(value);
}

// A level named on the command line: difficulty 0..2 and level 1..4.
struct LevelChoice {
    // A level of 0 means that the option was not given. Run tests `level > 0`, which a parsed
    // choice satisfies.
    int difficulty = -1, level = 0;
};

// Shared by --level and --dump-level, for the message when one of the two values is missing.
const char* const LevelValues = "two values (D for the difficulty, L for the level)";

LevelChoice ParseLevelChoice(const std::string& option, const std::string& difficulty,
                             const std::string& level) {
    // A braced list is evaluated from left to right, so with both values wrong the difficulty is
    // the one reported.
    return {ParseInteger(option + " D", difficulty, 0, 2, "for the difficulty"),
            ParseInteger(option + " L", level, 1, 4, "for the level")};
}

// Finds the game's data (and where the player's files go) the same way for every mode; without
// its data the program says where it looked and stops rather than run on without its art.
void FindFolders(const std::string& dataOption) {
    // A --data that is not a folder is a mistake on the command line and ends with 2 and the
    // usage; data that cannot be found ends with 1 and the search's own message.
    if (!dataOption.empty() && platform::FileType(dataOption) != platform::FileFolder) {
        Fail("cannot change to the folder '" + dataOption + "'");
    }
    std::string error;
    if (!DecideFolders(GatherFolderFacts(dataOption), error)) {
        std::fprintf(stderr, "glowhop: %s\n", error.c_str());
        std::exit(1);
    }
}

// Applied while the command line is read, so that a relative path means the folder the program was
// started from, whatever the current folder is later. It does not check that the file exists.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return platform::CurrentDir() + "/" + path;
}

// What the program does before StartUp, for the message when memory runs out.
const char* activity = "reading the command line";

// Reads all options first, then checks which go together, then takes one mode. Sending, the tune
// and the level tools return before platform::Init; playing, replaying and verifying go on to
// StartUp. The status is 2 for a bad command line or a replay, script or recording that fails to
// open, and 1 when the data, the display or the output fails.
int Run(int argc, char** argv) {
    platform::Options options;
    bool headless = false, noVideo = false;
    std::string dataFolder, scriptPath;
    bool playTune = false;
    std::string tuneName, tuneFile;
    int tuneSeed = 0, tuneTempo = 0, tuneSeconds = 0;
    LevelChoice dumpLevel, renderLevel;
    std::string renderPath;
    std::string recordPath, replayPath, verifyPath;
    std::string submitPath, submitServer, submitName;
    // Kept apart from the name because --name accepts an empty value, which still counts as given.
    bool submitNamed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The values that follow the option, one for each of `names`; a short command line
        // is told which value is missing, and of several what they all are (`meaning`).
        auto values = [&](const std::vector<std::string>& names, const std::string& meaning) {
            // With `--level 1` at the end, one value is left of the two wanted, so names[1] is the
            // missing one and the message asks for L.
            const size_t left = static_cast<size_t>(argc - 1 - i);
            if (left < names.size()) {
                Fail(option + (meaning.empty() ? "" : " takes " + meaning + " and") +
                     " needs a value for " + names[left]);
            }
            // Values are taken as they stand, even with a dash in front, which a SEED of -1 needs.
            std::vector<std::string> taken(argv + i + 1, argv + i + 1 + names.size());
            // `i` is the loop's own counter, held by reference, so the loop goes on after the last
            // value taken.
            i += static_cast<int>(names.size());
            return taken;
        };
        // An empty meaning shortens the message to the form "--frames needs a value for N".
        auto value = [&](const char* name) { return values({name}, "").front(); };
        // A folder or file: an empty one would quietly mean the current folder.
        auto path = [&](const char* name) {
            const std::string given = value(name);
            if (given.empty()) Fail(option + " " + name + " must not be empty");
            return given;
        };
        // --help and --version end the program as soon as they are met: a mistake before them is
        // still reported, while what follows them is not read.
        if (option == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (option == "--version") {
            // The server's AskGameVersion reads this line and expects exactly "glowhop " before
            // the version, so the two have to change together.
            std::printf("glowhop %s\n", GLOWHOP_VERSION);
            return 0;
        } else if (option == "--data") {
            dataFolder = path("DIR");
        } else if (option == "--headless") {
            headless = true;
        } else if (option == "--no-video") {
            noVideo = true;
        } else if (option == "--script") {
            scriptPath = Absolute(path("FILE"));
        } else if (option == "--frames") {
            // Starts at 1 because 0 stands for no limit, as the check for --verify below shows.
            FrameLimit = ParseInteger(option, value("N"), 1, 100000000L);
        } else if (option == "--games") {
            GameLimit = ParseInteger(option, value("N"), 1, 100000000L);
        } else if (option == "--shot") {
            const std::string shot = value("FRAME:FILE");
            // The first colon divides the two, so the file's name may hold more of them:
            // "120:out.png" gives frame 120 and out.png. An empty number, as in ":out.png", is
            // refused by ParseInteger.
            const size_t colon = shot.find(':');
            if (colon == std::string::npos || colon + 1 >= shot.size()) {
                Fail("--shot needs FRAME:FILE, not '" + shot + "'");
            }
            // Added to a list, not replaced, which is what lets --shot be given several times.
            ShotRequests.emplace_back(
                ParseInteger("--shot FRAME", shot.substr(0, colon), 0, 100000000L),
                Absolute(shot.substr(colon + 1)));
        } else if (option == "--level") {
            const std::vector<std::string> given = values({"D", "L"}, LevelValues);
            const LevelChoice choice = ParseLevelChoice(option, given[0], given[1]);
            // Parsed into a local choice first, so both values are known to be in range before
            // either global is set.
            CommandLineDifficulty = choice.difficulty;
            CommandLineLevel = choice.level;
        } else if (option == "--autoplay") {
            AutoplayOn = true;
        } else if (option == "--record") {
            recordPath = Absolute(path("FILE"));
        } else if (option == "--replay") {
            replayPath = Absolute(path("FILE"));
        } else if (option == "--submit") {
            submitPath = Absolute(path("FILE"));
        } else if (option == "--server") {
            submitServer = path("URL");
        } else if (option == "--name") {
            submitName = value("NAME");
            submitNamed = true;
        } else if (option == "--verify") {
            verifyPath = Absolute(path("FILE"));
        } else if (option == "--dump-level") {
            const std::vector<std::string> given = values({"D", "L"}, LevelValues);
            dumpLevel = ParseLevelChoice(option, given[0], given[1]);
        } else if (option == "--render-level") {
            const std::vector<std::string> given = values(
                {"D", "L", "FILE"},
                "three values (D for the difficulty, L for the level, FILE for the picture)");
            renderLevel = ParseLevelChoice(option, given[0], given[1]);
            renderPath = Absolute(given[2]);
        } else if (option == "--play-tune") {
            playTune = true;
            const std::vector<std::string> given =
                values({"NAME", "SEED", "TEMPO", "SECONDS", "FILE"},
                       "five values (NAME SEED TEMPO SECONDS FILE)");
            tuneName = given[0];
            // A slash, backslash or colon would make the name a path, so it is refused before
            // RenderTunePreview gets it.
            if (tuneName.empty() || tuneName.find_first_of("/\\:") != std::string::npos) {
                Fail("--play-tune NAME must be a tune name, not '" + tuneName + "'");
            }
            // The one range here that goes below 0, and so the one number that may have a minus.
            tuneSeed = ParseInteger("--play-tune SEED", given[1], -1, 2147483647L);
            tuneTempo = ParseInteger("--play-tune TEMPO", given[2], 2, 2000);
            tuneSeconds = ParseInteger("--play-tune SECONDS", given[3], 1, 3600);
            if (given[4].empty()) Fail("--play-tune FILE must not be empty");
            tuneFile = Absolute(given[4]);
        } else {
            Fail("unknown option '" + option + "'");
        }
    }
    // Any one of the three asks for this mode, and then all three are needed. The mode ends in
    // this block, ahead of all the others.
    if (!submitPath.empty() || !submitServer.empty() || submitNamed) {
        if (submitPath.empty() || submitServer.empty() || !submitNamed) {
            Fail("--submit FILE, --server URL and --name NAME go together");
        }
#ifdef __EMSCRIPTEN__
        Fail("this build cannot send runs");
#else
        // main names the current activity if memory runs out, so it is set before each longer
        // step.
        activity = "sending the run";
        // Only the player's folder is needed (for the name's token); the game need not be idle,
        // so its lock is not taken.
        FindFolders(dataFolder);
        SubmitRequest request;
        request.file = submitPath;
        request.server = submitServer;
        request.name = submitName;
        return SubmitRun(request);
#endif
    }
    // Each test recognises an option by the value it leaves: an empty path, a level or limit of 0,
    // no shots. A new option that affects play has to be added to this list.
    if (!verifyPath.empty()) {
        // Everything comes from the replay, and nothing but the verdict goes out.
        if (!scriptPath.empty() || !recordPath.empty() || !replayPath.empty() ||
            CommandLineLevel > 0 || AutoplayOn || FrameLimit > 0 || GameLimit > 0 ||
            !ShotRequests.empty() || dumpLevel.level > 0 || renderLevel.level > 0 || playTune) {
            Fail("--verify goes with no other option but --data (it runs headless, without video)");
        }
        // Makes a verification pass the checks of --no-video below, skip the search for a display
        // and choose the backend without video.
        headless = noVideo = true;
    }
    // Needs the folders but neither a window nor platform::Init, so it returns from here.
    if (playTune) {
        activity = "rendering the tune";
        FindFolders(dataFolder);
        std::string error;
        if (!RenderTunePreview(tuneName, tuneSeed, tuneTempo, tuneSeconds, tuneFile, error)) {
            std::fprintf(stderr, "glowhop: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // These checks come after --verify has set both flags; tested earlier, they would judge only
    // what was typed.
    if (noVideo && !headless) Fail("--no-video goes with --headless");
    if (noVideo && !ShotRequests.empty())
        Fail("--shot cannot go with --no-video: nothing is drawn");
    // The level tools run without a window or start-up: they only build a level.
    if (dumpLevel.level > 0 || renderLevel.level > 0) {
        activity = "building the level";
        FindFolders(dataFolder);
        if (dumpLevel.level > 0) {
            for (const std::string& line : LevelDumpLines(dumpLevel.difficulty, dumpLevel.level)) {
                std::fputs(line.c_str(), stdout);
                std::fputc('\n', stdout);
            }
        }
        if (renderLevel.level > 0) {
            std::string error;
            if (!SaveLevelPicture(renderLevel.difficulty, renderLevel.level, GameDataFolder,
                                  renderPath, LevelPictureOptions{}, error)) {
                std::fprintf(stderr, "glowhop: %s\n", error.c_str());
                return 1;
            }
        }
        // stdout is buffered, so a failed write, to a full disk for example, may show only when it
        // is flushed. It then gives exit status 1 and not a silent success.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!scriptPath.empty() && !headless) Fail("--script goes with --headless");
    if (!recordPath.empty() && !replayPath.empty()) Fail("--record cannot go with --replay");
    // --frames and --games are not refused here: they limit how long the playback goes on and
    // bring no input of their own.
    if (!replayPath.empty()) {
        // Everything that decides play comes from the replay.
        if (!scriptPath.empty()) Fail("--replay brings its own input: it cannot go with --script");
        if (CommandLineLevel > 0) Fail("--replay brings its own start: it cannot go with --level");
        if (AutoplayOn) Fail("--replay cannot go with --autoplay (the replay says whether it was)");
        std::string error;
        activity = "reading the replay";
        // Read before the folders are looked for and the platform is started, so a bad replay ends
        // with 2 and has nothing to shut down.
        if (!LoadReplay(replayPath, KeyCodeOfName, error)) {
            std::fprintf(stderr, "glowhop: %s\n", error.c_str());
            return 2;
        }
    }
    // The modes that play share this call; the ones above that returned made their own.
    FindFolders(dataFolder);
    if (!verifyPath.empty()) {
        activity = "reading the replay";
        StartVerify(verifyPath, KeyCodeOfName);
    }
    // Asked only for a real window, so a headless run works on a machine without a display.
    if (!headless && !platform::DesktopAvailable()) {
        std::fprintf(stderr,
                     "glowhop: no display to open a window on (no DISPLAY or WAYLAND_DISPLAY); "
                     "use --headless to run without one\n");
        return 1;
    }
    // noVideo without headless was refused above, so the three cases here cover every combination
    // that can arrive.
    options.backend = !headless ? platform::Backend::Real
                      : noVideo ? platform::Backend::HeadlessNoVideo
                                : platform::Backend::Headless;

    activity = "starting up";
    std::string error;
    // From here on a return has to call platform::Quit() first, as the two failures below do.
    if (!platform::Init(options, error)) {
        std::fprintf(stderr, "glowhop: %s\n", error.c_str());
        return 1;
    }
    // The script's keys are given by name, so KeyCodeOfName is handed over to translate them.
    if (!scriptPath.empty() && !platform::LoadInputScript(scriptPath, KeyCodeOfName, error)) {
        std::fprintf(stderr, "glowhop: %s\n", error.c_str());
        platform::Quit();
        return 2;
    }
    // Every run that plays (not one that plays a replay back or verifies one) is recorded, in
    // memory at least: each finished game is kept as a replay in the player's folder.
    if (replayPath.empty() && !VerifyOn && !StartRecording(recordPath, KeyName, KeyCodeOfName, error)) {
        std::fprintf(stderr, "glowhop: %s\n", error.c_str());
        platform::Quit();
        return 2;
    }
    // Comes after LoadReplay, StartVerify or StartRecording and before the first ReplayNumbers, so
    // those values belong to the recording or the replay.
    StartPlayback();
    // The command line's choices that change play: recorded, or taken from the replay.
    int level[2] = {CommandLineDifficulty, CommandLineLevel};
    // Recording and playing back run the same two calls in the same order, first "level", then
    // "autoplay". Changing a name, a count or the order here changes what a replay has to contain.
    ReplayNumbers("level", level, 2, ' ');
    int autoplay = AutoplayOn ? 1 : 0;
    ReplayNumbers("autoplay", &autoplay, 1);
    if (!replayPath.empty() || VerifyOn) {
        // A replay may hold other numbers than ParseInteger lets through: difficulty 3 or level 5
        // leaves both globals as they were. There is no lower bound, because a run recorded
        // without --level has a level that is not above 0.
        if (level[0] <= 2 && level[1] <= 4) {
            CommandLineDifficulty = level[0];
            CommandLineLevel = level[1];
        }
        // Only a 1 turns autoplay on; any other number in the replay turns it off.
        AutoplayOn = autoplay == 1;
    }
    // The first input is read only now, when the script, the recording or the replay it depends on
    // is in place.
    ReadFrameInput();
    // No return follows, so the exit status of a run that plays has to come from within StartUp.
    StartUp();
}

}  // namespace

// Catches only the failure to get memory, wherever in Run it happens, and names the step that was
// under way. Other exceptions are not handled here.
int main(int argc, char** argv) {
    platform::IgnoreWriteSignals();
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // `activity` holds the last step Run announced, such as "reading the replay"; it is a
        // plain pointer to a literal, so reading it needs no memory.
        ExitOutOfMemory(activity);
    }
}
