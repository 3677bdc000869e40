/*
 * Judges one recorded run and prints a single JSON line about it. StartVerify refuses a replay for
 * what can be read from it before play; if nothing is wrong it redirects the player's folder and
 * returns, so that the run can be played back. NoteGameStarted keeps the figures known at a game's
 * start, and NoteFinishedGame joins them to the simulation's globals in LastFinishedGame, where a
 * later game replaces an earlier one. FinishVerify turns that record, or a playback failure, into
 * the verdict and ends the process.
 */
#include "app/verify.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/sound_effects.h"
#include "engine/display.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/replay.h"
#include "gameplay/autoplayer.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "platform/files.h"
#include "platform/places.h"
#include "scores/counters.h"

FinishedGame LastFinishedGame;
bool VerifyOn = false;

namespace {

std::string verifyPath;
// Empty until StartVerify has made the folder, so a verdict given before that deletes nothing.
std::string temporaryFolder;
// The game under way.
int gameStart = 0;
bool gameFromTitle = true;
int gameGamesBefore = 0;
int gameCanvasWidth = 0, gameCanvasHeight = 0;

// A JSON string: quotes, backslashes and control characters escaped, and every byte above 127
// too, so that the line is valid whatever bytes a reason quotes from the file.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

void RemoveTemporaryFolder() {
    if (!temporaryFolder.empty()) platform::RemoveFolderTree(temporaryFolder);
    temporaryFolder.clear();
}

// Ends the process, so callers need no return after it. The flush is checked because buffered
// output may fail only there; the exit code is then 1, whatever was asked for.
[[noreturn]] void Verdict(const std::string& line, int exitCode) {
    std::fputs((line + "\n").c_str(), stdout);
    const bool written = std::fflush(stdout) == 0;
    RemoveTemporaryFolder();
    std::exit(written ? exitCode : 1);
}

}  // namespace

void NoteGameStarted(bool fromTitle, int gamesBefore) {
    gameStart = FrameNumber;
    gameFromTitle = fromTitle;
    gameGamesBefore = gamesBefore;
    gameCanvasWidth = VirtualWidth;
    gameCanvasHeight = VirtualHeight;
}

void NoteFinishedGame() {
    FinishedGame& game = LastFinishedGame;
    game.any = true;
    game.difficulty = GameDifficulty;
    game.score = Score;
    // Capped at 4: a counter of 5 is still reported as 4.
    game.levelsCompleted = std::min(GameCounters[CountFurthestLevel], 4);
    game.completed = GameEndState == 1;
    // A game noted at frame 100 and finished at frame 700 gives 600, so NoteGameStarted has to
    // come first.
    game.frames = FrameNumber - gameStart;
    game.continues = ContinuesUsed;
    game.practice = PracticeGame != 0;
    game.autoplay = AutoplayOn;
    game.fromTitle = gameFromTitle;
    game.gamesBefore = gameGamesBefore;
    game.endFrame = FrameNumber;
    game.canvasWidth = gameCanvasWidth;
    game.canvasHeight = gameCanvasHeight;
}

std::string RefusalJson(const std::string& reason, int frame) {
    return "{\"ok\":false,\"reason\":" + JsonString(reason) +
           ",\"frame\":" + std::to_string(frame) + "}";
}

std::string VerdictJson(const FinishedGame& game, const std::string& version, uint64_t trace) {
    // Sixteen zero-padded digits, so 255 ends in "ff" after fourteen zeros. The trace is sent as a
    // string because many JSON readers hold numbers as doubles, which lose digits above 2^53.
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, trace);
    return std::string("{\"ok\":true,\"version\":") + JsonString(version) + ",\"canvas\":\"" +
           std::to_string(game.canvasWidth) + "x" + std::to_string(game.canvasHeight) +
           "\",\"difficulty\":" + std::to_string(game.difficulty) +
           ",\"score\":" + std::to_string(game.score) +
           ",\"levels_completed\":" + std::to_string(game.levelsCompleted) +
           ",\"completed\":" + Bool(game.completed) + ",\"frames\":" + std::to_string(game.frames) +
           ",\"continues\":" + std::to_string(game.continues) +
           ",\"practice\":" + Bool(game.practice) + ",\"autoplay\":" + Bool(game.autoplay) +
           ",\"from_title\":" + Bool(game.fromTitle) +
           ",\"games_before\":" + std::to_string(game.gamesBefore) + ",\"trace\":\"" + hex + "\"}";
}

void StartVerify(const std::string& path, int (*keyCodeOfName)(const std::string&)) {
    verifyPath = path;
    LastFinishedGame = FinishedGame();
    // Only a regular file that opens is a file to judge; anything else is no verdict at all.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        platform::FileType(path) == platform::FileRegular ? std::fopen(path.c_str(), "rb")
                                                          : nullptr,
        std::fclose);
    if (!file) Verdict(RefusalJson("the file cannot be read: " + path, 0), 2);

    std::string error;
    if (!LoadReplay(path, keyCodeOfName, error)) {
        // The reason without the file's own name (it is the server's temporary name).
        if (error.rfind(path + ":", 0) == 0) {
            std::string rest = error.substr(path.size() + 1);
            const size_t digits = rest.find_first_not_of("0123456789");
            if (digits != std::string::npos && digits > 0 && rest[digits] == ':') {
                rest = "line " + rest;
            }
            // A rest that is empty or all spaces gives an empty reason; passing npos to substr
            // would throw.
            error = rest.substr(rest.find_first_not_of(' ') == std::string::npos
                                    ? rest.size()
                                    : rest.find_first_not_of(' '));
        }
        Verdict(RefusalJson("unreadable content: " + error, 0), 0);
    }
    if (LoadedReplayVersion() < 2) {
        Verdict(RefusalJson("a replay of format version " + std::to_string(LoadedReplayVersion()) +
                                " holds no canvas: only version 2 replays can be verified",
                            0),
                0);
    }
    // The match is exact, so a replay from any other version string is refused before play.
    if (LoadedReplayGame() != GLOWHOP_VERSION) {
        Verdict(
            RefusalJson(LoadedReplayGame().empty() ? std::string("the replay names no game version")
                                                   : "recorded by version " + LoadedReplayGame() +
                                                         "; this is " + GLOWHOP_VERSION,
                        0),
            0);
    }
    // A recording always ends with its end line: a file without one was cut short.
    if (!LoadedReplayHasEnd()) {
        Verdict(RefusalJson("the replay is truncated: it has no \"end\" line", 0), 0);
    }
    ReportPlaybackOnStderr();
    int frame = 0;
    // Unlike the refusals above, this one can name a frame, which the check fills in along with
    // the reason.
    if (!CheckClockReadings(error, frame)) {
        Verdict(RefusalJson("clock readings refused: " + error, frame), 0);
    }

    // Made after the last refusal. Failing here says nothing about the replay, so no JSON is
    // printed and the exit code is 1.
    temporaryFolder = platform::MakeTemporaryFolder("glowhop-verify-", error);
    if (temporaryFolder.empty()) {
        std::fprintf(stderr, "glowhop: %s\n", error.c_str());
        std::exit(1);
    }
    UsePlayerFolder(temporaryFolder);
    VerifyOn = true;
    SoundsWanted = false;
}

void FinishVerify() {
    // A recording that ends with a game ends at that game's last frame end, where playback
    // stops: the game is over, only its record is still to be added. What the rest of that
    // frame would do is done here (the practice mark).
    if (GamePhase == 1 && !ReplayFailed() && GameOverAtFrameEnd()) {
        // Must come before the note, which copies PracticeGame into the record.
        if (PracticeKeysHeld()) PracticeGame = 1;
        NoteFinishedGame();
    }
    // Tested before the record: a run that finished a game and then failed in playback is still
    // refused.
    if (ReplayFailed()) Verdict(RefusalJson(ReplayFailureReason(), ReplayFailureFrame()), 0);
    if (!LastFinishedGame.any) {
        Verdict(RefusalJson("the replay holds no finished game", 0), 0);
    }
    // The trace is asked for at the reported game's own end frame, which may lie before the point
    // where playback stopped.
    Verdict(VerdictJson(LastFinishedGame, GLOWHOP_VERSION, ReplayTrace(LastFinishedGame.endFrame)),
            0);
}
