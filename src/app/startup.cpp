#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/game_assets.h"
#include "app/verify.h"
#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "engine/debug_log.h"
#include "engine/display.h"
#include "engine/drawing.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/kept_replays.h"
#include "engine/palette.h"
#include "engine/replay.h"
#include "engine/settings.h"
#include "frontend/options_bar.h"
#include "frontend/pause_menu.h"
#include "frontend/title_screen.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/object_slots.h"
#include "input/controls.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "scores/counters.h"
#include "scores/score_store.h"

bool EscapeLatch = false;
int CommandLineDifficulty = 0;
int CommandLineLevel = 0;
int GameLimit = 0;
int GamesPlayed = 0;

namespace {
constexpr int KeyEscape = 27;
constexpr int StartUpMinimumMs = 2500;

// How far the program has come, for what an orderly exit may still save.
enum class Stage { NotStarted, StartingUp, Running, ShuttingDown };
Stage stage = Stage::NotStarted;
bool memoryRanOut = false;

bool GameLimitReached() { return GameLimit > 0 && GamesPlayed >= GameLimit; }

void CameraPosition(float& x, float& y) {
    x = CameraX;
    y = CameraY;
}
}  // namespace

void ExchangeReplaySettings() {
    if (CurrentReplayMode() == ReplayMode::Off) return;
    // Play depends on the canvas: recorded as the display step will choose it, and a replay that
    // holds one plays on it whatever this machine's settings say. So does the physical size,
    // which Setup.ini and the machine's modes decide: the fonts and the title's layout follow
    // it, and with them where a click lands.
    int screen[2] = {0, 0}, canvas[2] = {0, 0};
    PredictScreen(screen[0], screen[1]);
    CanvasFor(screen[0], screen[1], canvas[0], canvas[1]);
    ReplayNumbers("canvas", canvas, 2, 'x');
    if (CurrentReplayMode() == ReplayMode::Play) FixFirstCanvas(canvas[0], canvas[1]);
    ReplayNumbers("screen", screen, 2, 'x');
    if (CurrentReplayMode() == ReplayMode::Play) FixNextScreen(screen[0], screen[1]);
    ReplayNumbers("run", &Settings[SettingRun], 1);
    ReplayNumbers("slow-system", &Settings[SettingSlowSystem], 1);
    ReplayNumbers("bindings", KeyBindings, 101);
    int switches[4];
    for (int slot = 1; slot <= 4; ++slot) switches[slot - 1] = Joysticks[slot].present ? 1 : 0;
    ReplayNumbers("joysticks", switches, 4);
    for (int slot = 1; slot <= 4; ++slot) Joysticks[slot].present = switches[slot - 1] != 0;
    ReplaySettingsDone();
    // A replay leaves the player's own settings file as it found it.
    if (CurrentReplayMode() == ReplayMode::Play) SettingsSaveBlocked = true;
}

void InstallGameHooks() {
    ResetEngineHooks();
    Hooks.loadAssets = LoadAllAssets;
    Hooks.updateMusic = UpdateMusic;
    Hooks.updateJoysticks = UpdateJoystickSlots;
    Hooks.awardPoints = AwardPoints;
    Hooks.cameraPosition = CameraPosition;
    Hooks.movingObjectCount = [] { return ObjectCount; };
    Hooks.playSound = PlaySfx;
    Hooks.readControlsLine = ReadControlsLine;
    Hooks.writeControlsLines = WriteControlsLines;
    Hooks.runOptionsBar = DrawOptionsBar;
    Hooks.runPauseMenu = PauseMenu;
    Hooks.pauseHeld = [] { return ControlDown(ControlPause); };
    Hooks.shutdown = Shutdown;
    Hooks.playChecksum = PlayStateChecksum;
    Hooks.keepPlayState = KeepPlayState;
    Hooks.keptPlayChecksum = KeptPlayStateChecksum;
}

void ResetStartUpState() {
    WindowTitle = "#" + std::to_string(WeekNumber) + " : " + GameName + " " + GameSubtitle;
    GamePhase = 0;
    EscapeLatch = false;
    Difficulty = 0;
    GamesPlayed = 0;
}

bool FrontEndShouldQuit(bool escapeHeld) {
    if (!escapeHeld) EscapeLatch = false;
    return !EscapeLatch && escapeHeld;
}

void PlayFromFrontEnd(int firstLevel, bool fromTitle) {
    LeaveFrontEnd();
    NoteGameStarted(fromTitle, GamesPlayed);
    PlayGame(firstLevel);
    NoteFinishedGame();
    KeepGameReplay(Difficulty, Score);
    BackToFrontEnd();
    ++GamesPlayed;
}

void LeaveFrontEnd() {
    PlaySfx(SfxMenu, 1.5f, 1, 0);
    // The title's tune must not play on under the level's.
    if (AudioChannels[1] != 0 && platform::ChannelPlaying(AudioChannels[1])) ReleaseChannelSlot(1);
    GamePhase = 1;
    // Out of the way of the game.
    platform::MoveMouse(VirtualWidth, VirtualHeight);
}

void BackToFrontEnd() {
    GamePhase = 0;
    EscapeLatch = true;
    TitleBackFromGame();
}

void StartUp() {
    stage = Stage::StartingUp;
    // 1, 2: every table at its start-up size and value.
    ResetStartUpState();
    ResetSettings();
    ResetDrawingLayer();
    ResetDisplay();
    ResetFrameCycle();
    ResetOptionsBar();
    ResetPalette();
    ResetGameState();
    ResetObjectSlots();
    ResetCounters();
    ResetScoreStore();
    ResetPauseMenu();
    InstallGameHooks();
    // Every file is opened by these paths from here on, whatever folder is current. The command
    // line decided them; a start-up without one runs in the current folder as a run tree.
    if (DataFolder.empty()) UsePortableFolders(platform::CurrentDir());
    OpenPlayerFolder();
    platform::SetWindowTitle(WindowTitle);

    // 3, 4
    platform::ShowPointer(false);
    FrameStartTime = Now();
    DrawBudgets[LayerSprites] = 50000;
    DrawBudgets[LayerGlow] = 50000;

    // 5, 6
    CalibrateJoysticks();
    SetDefaultBindings();

    // 8, 9
    platform::ChangeDir(DataFolder + "Files/");
    OpenDebugLog();
    LogLine("Quillan's Brisko Engine");
    LogLine("----------------------------");
    LogLine("Week #" + std::to_string(WeekNumber));
    LogLine("----------------------------");
    LogLine(WindowTitle);
    LogLine("----------------------------");
    // Where everything is, for whoever reads a player's log.
    LogLine("Game data: " + DataFolder + (PortableRun ? " (portable)" : ""));
    LogLine("Player's files: " + (PlayerFolder.empty() ? std::string("none") : PlayerFolder));
    if (!PlayerFolderProblem.empty()) {
        LogLine("\t" + PlayerFolderProblem);
        std::fprintf(stderr, "glowhop: %s\n", PlayerFolderProblem.c_str());
    }
    LogLine("----------------------------");
    LogLine("");
    LogLine("Loading");

    // 10
    RefreshAudioDriverNames();
    LoadPadMappingFiles();
    ReadSettings();
    // Before the replay's head is made: it holds what the pads got on this machine.
    OfferPadDefaultsAtStart();
    ExchangeReplaySettings();
    SelectAudioDriver();
    LogLine("\tRequested Resolution : " + std::to_string(Settings[SettingWidth]) + "x" +
            std::to_string(Settings[SettingHeight]));
    LogLine("\tSetup Loaded");
    LogLine("");
    LogLine("Grabbing Previous Scores");
    LogLine("");

    // 11, 12
    platform::ChangeDir(GameDataFolder);
    const int displayStepStart = Now();
    ApplyDisplayMode();
    if (!platform::DisplayIsOpen()) {
        const std::string log =
            DebugLogOpen() ? " (see " + PlayerFilesFolder + "Debug.txt)" : std::string();
        std::fprintf(stderr, "glowhop: no renderer could open a display%s\n", log.c_str());
        LogLine("\tNo renderer could open a display");
        CloseDebugLog();
        platform::Quit();
        std::exit(1);
    }

    // 13, 14
    GamePhase = 0;
    ResetTitleScreen();
    LogLine("Finished Loading");
    // From here on the log reaches its file once a frame.
    FlushLogEveryLine(false);
    SetCubePalette(PlainLevels);
    FadePalette(5000);

    // 15: the first title frame never comes sooner than 2.5 s after the display step began.
    while (platform::ClockDiff(Now(), displayStepStart) < StartUpMinimumMs) platform::SleepMs(1);

    // 16: the front end, after the game the command line asked for, if any.
    stage = Stage::Running;
    if (CommandLineLevel > 0) {
        Difficulty = CommandLineDifficulty;
        PlayFromFrontEnd(CommandLineLevel, false);
    }
    while (!GameLimitReached()) {
        BeginFrame(1);
        ResetDrawState();
        DrawBackground();
        if (TitleFrame()) {
            PlayFromFrontEnd(1);
            if (GameLimitReached()) break;
            // The game's frames left the canvas behind; the rest of this frame needs a clean one
            // (the panel and prompt have just gone back off screen, so nothing else is lost).
            BeginFrame(1);
            ResetDrawState();
            DrawBackground();
        }
        TitleFrameFinish();
        EndFrame(60, 0, 1);
        if (FrontEndShouldQuit(platform::KeyDown(KeyEscape))) break;
    }
    Shutdown();
}

void Shutdown() {
    stage = Stage::ShuttingDown;
    // An orderly exit during loading is no crash: the marker must not switch drivers next time.
    platform::DeleteFile(CrashMarkerPath());
    platform::ShowPointer(true);
    WriteSettings();
    SaveScores();
    HandOverRecordingAtItsEnd();
    LogLine("Closing Up");
    LogLine("");
    LogLine("Bye!");
    LogLine("");
    LogLine("Play again, soon!!");
    FinishReplay();
    platform::CloseDisplay();
    CloseDebugLog();
    StopSong();
    platform::CloseAudio();
    platform::Quit();
    if (VerifyOn) FinishVerify();
    // A requested picture that could not be saved fails the run, once everything is saved.
    ReportShotsNeverTaken();
    std::exit(FailedShots > 0 || ReplayFailed() || memoryRanOut ? 1 : 0);
}

void ExitOutOfMemory(const char* activity) {
    const Stage reached = stage;
    if (DisplayStepRunning && reached != Stage::ShuttingDown) {
        activity = "loading";
    } else if (reached == Stage::StartingUp) {
        activity = "starting up";
    } else if (reached == Stage::Running) {
        activity = GamePhase == 1   ? "playing"
                   : GamePhase == 2 ? "in the pause menu"
                                    : "on the title screen";
    } else if (reached == Stage::ShuttingDown) {
        activity = "shutting down";
    }
    // Fixed text first: making a string may need the memory that ran out.
    std::fprintf(stderr, "glowhop: out of memory while %s\n", activity);
    memoryRanOut = true;
    try {
        LogLine(std::string("out of memory while ") + activity);
        // Only a game under way has everything read that Shutdown writes back: a store half
        // read during loading must not replace the player's file.
        if (reached == Stage::Running && !DisplayStepRunning) Shutdown();
        if (DisplayStepRunning) {
            // No crash of the display: the next start must not change the driver for it.
            platform::DeleteFile(CrashMarkerPath());
        }
        CloseDebugLog();
    } catch (const std::bad_alloc&) {
        // Not even the shutdown fits: what the log holds reached its file at the last flush.
    }
    std::exit(1);
}
