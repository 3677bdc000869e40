#include "fuzz/feeders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <tuple>

#include "audio/music_player.h"
#include "audio/music_script.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/hooks.h"
#include "engine/replay.h"
#include "engine/settings.h"
#include "input/controls.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "scores/counters.h"
#include "scores/score_store.h"

namespace fuzz {

namespace {

// The process's own folder for the files the readers take by path, made at the first feed and
// removed at exit. Memory-backed when the machine has one: every input is written and read.
class Scratch {
  public:
    ~Scratch() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    // Ends in "/"; empty when no folder could be made.
    const std::string& Folder() {
        if (folder_.empty()) {
            for (const char* base : {"/dev/shm", "/tmp"}) {
                std::string pattern = std::string(base) + "/glowhop_fuzz_XXXXXX";
                if (mkdtemp(pattern.data())) {
                    folder_ = pattern + "/";
                    break;
                }
            }
        }
        return folder_;
    }

  private:
    std::string folder_;
};

Scratch scratch;

// Writes the input as `name` in the scratch folder; the path, or empty when it failed.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    if (scratch.Folder().empty()) return std::string();
    const std::string path = scratch.Folder() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    const bool whole = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole ? path : std::string();
}

// The game's folders pointed at the scratch folder for one feed, and put back after it.
class FoldersInScratch {
  public:
    FoldersInScratch()
        : files_(PlayerFilesFolder), game_(PlayerGameFolder), gameData_(GameDataFolder),
          hooks_(Hooks) {
        PlayerFilesFolder = PlayerGameFolder = GameDataFolder = scratch.Folder();
    }
    ~FoldersInScratch() {
        PlayerFilesFolder = files_;
        PlayerGameFolder = game_;
        GameDataFolder = gameData_;
        Hooks = hooks_;
    }

  private:
    std::string files_, game_, gameData_;
    EngineHooks hooks_;
};

constexpr const char* NoScratch = "cannot write the input to a scratch file";

// ---- Setup.ini ----

struct SettingsState {
    int settings[100];
    int bindings[101];
    bool operator==(const SettingsState& other) const {
        return std::equal(std::begin(settings), std::end(settings), std::begin(other.settings)) &&
               std::equal(std::begin(bindings), std::end(bindings), std::begin(other.bindings));
    }
};

SettingsState ReadSettingsFresh() {
    ResetSettings();
    ResetControls();
    ReadSettings();
    SettingsState state;
    std::copy(std::begin(Settings), std::end(Settings), state.settings);
    std::copy(std::begin(KeyBindings), std::end(KeyBindings), state.bindings);
    return state;
}

std::string FeedSettings(const uint8_t* data, size_t size) {
    FoldersInScratch folders;
    if (WriteInput("Setup.ini", data, size).empty()) return NoScratch;
    ResetEngineHooks();
    Hooks.readControlsLine = ReadControlsLine;
    Hooks.writeControlsLines = WriteControlsLines;
    const SettingsState read = ReadSettingsFresh();
    if (Settings[SettingFullscreen] < 0 || Settings[SettingFullscreen] > 1) {
        return "Fullscreen read as " + std::to_string(Settings[SettingFullscreen]);
    }
    if (Settings[SettingGfxEngine] < 0 || Settings[SettingGfxEngine] > 2) {
        return "GFX Engine read as " + std::to_string(Settings[SettingGfxEngine]);
    }
    for (int value : read.settings) {
        if (value < 0) return "a setting read below 0: " + std::to_string(value);
    }
    for (int code : read.bindings) {
        if (code < 0) return "a binding read below 0: " + std::to_string(code);
    }
    // What the game writes back from a file must read as the same settings and bindings.
    if (!SettingsSaveBlocked) {
        WriteSettings();
        if (!(ReadSettingsFresh() == read)) return "the settings changed over a save and a load";
    }
    ResetSettings();
    ResetControls();
    return std::string();
}

// ---- nuscores.dat ----

struct StoreState {
    std::vector<Scores> records;
    std::string name, password;
    std::vector<int> totals, counters;
};

// Every field the file keeps, in one order: the name is not kept (a record is written without it).
auto RecordKey(const Scores& record) {
    return std::make_tuple(record.Timestamp, record.Score, record.Badges, record.Level,
                           record.GameMode, record.GameFlags, record.Quit,
                           std::vector<int32_t>(std::begin(record.Best), std::end(record.Best)));
}

StoreState LoadStoreFresh() {
    ResetScoreStore();
    ResetCounters();
    LoadScores();
    StoreState state;
    state.records = ScoreList;
    // Records of times far apart have no one order, so a reload may list them otherwise.
    std::sort(state.records.begin(), state.records.end(),
              [](const Scores& a, const Scores& b) { return RecordKey(a) < RecordKey(b); });
    state.name = LoginName;
    state.password = LoginPassword;
    state.totals.assign(std::begin(ExtraTotals), std::end(ExtraTotals));
    state.counters.assign(std::begin(LifetimeCounters), std::end(LifetimeCounters));
    return state;
}

bool SameStore(const StoreState& a, const StoreState& b) {
    if (a.records.size() != b.records.size()) return false;
    for (size_t i = 0; i < a.records.size(); ++i) {
        if (RecordKey(a.records[i]) != RecordKey(b.records[i])) return false;
    }
    return a.name == b.name && a.password == b.password && a.totals == b.totals &&
           a.counters == b.counters;
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char block[16384];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    std::fclose(file);
    return bytes;
}

// Loads the score file now in the scratch folder and checks the store it gives.
std::string CheckScoreFile() {
    const StoreState loaded = LoadStoreFresh();
    if (ScoreRecordCount != static_cast<int>(ScoreList.size())) {
        return "counted " + std::to_string(ScoreRecordCount) + " records for a list of " +
               std::to_string(ScoreList.size());
    }
    for (const Scores& record : ScoreList) {
        const int32_t fields[] = {record.Badges, record.Level, record.GameMode, record.GameFlags,
                                  record.Quit};
        if (std::any_of(std::begin(fields), std::end(fields), [](int32_t v) { return v < 0; }) ||
            std::any_of(std::begin(record.Best), std::end(record.Best),
                        [](int32_t v) { return v < 0; })) {
            return "a record holds a field below 0";
        }
    }
    for (int value : LifetimeCounters) {
        // A damaged counter keeps its mark; no other value below 0 may come in.
        if (value < 0 && value != -123456789)
            return "a lifetime counter read as " + std::to_string(value);
    }
    const std::string before = FileBytes(ScoreFilePath());
    // A file the game must not replace is left exactly as it was.
    if (ScoreSavesHeld()) {
        const bool saved = SaveScores();
        Messages.clear();
        if (saved) return "a store held from saves was saved";
        if (FileBytes(ScoreFilePath()) != before) return "a store held from saves changed";
        return std::string();
    }
    // Saving what was read and reading it again gives the same store.
    if (!SaveScores()) return "the scores read could not be saved";
    // A file read with damaged lines is kept aside as it was before the save replaced it.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Folder(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("nuscores.dat.bad-", 0) != 0) continue;
        const bool same = FileBytes(entry.path().string()) == before;
        std::filesystem::remove(entry.path(), ignored);
        if (!same) return "the damaged file's copy differs from it";
    }
    if (!SameStore(LoadStoreFresh(), loaded)) return "the scores changed over a save and a load";
    return std::string();
}

std::string FeedScores(const uint8_t* data, size_t size) {
    FoldersInScratch folders;
    const std::string path = WriteInput("nuscores.dat", data, size);
    if (path.empty()) return NoScratch;
    std::vector<std::string> lines;
    platform::ReadTextLines(path, lines);

    // The file as it is: almost every damaged line fails its check.
    std::string problem = CheckScoreFile();
    if (!problem.empty()) return "as read: " + problem;

    // Every line is a text that scrambles and unscrambles to itself, with the key of its place.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& key = i == 0 ? AccountKey() : std::string();
        if (Unscramble(Scramble(lines[i], key), key) != lines[i]) {
            return "line " + std::to_string(i + 1) + " did not unscramble to itself";
        }
    }

    // The same lines scrambled as the game would have, so their text reaches the record reader.
    std::vector<std::string> scrambled;
    for (size_t i = 0; i < lines.size(); ++i) {
        scrambled.push_back(i == 0 ? Scramble(lines[i], AccountKey()) : Scramble(lines[i]));
    }
    if (!platform::WriteTextFileAtomic(path, scrambled)) return NoScratch;
    problem = CheckScoreFile();
    if (!problem.empty()) return "scrambled: " + problem;
    ResetScoreStore();
    ResetCounters();
    return std::string();
}

// ---- music scripts ----

std::string FeedMusicScript(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("tune.ini", data, size);
    if (path.empty()) return NoScratch;
    ResetMusicPlayer();
    if (!ReadMusicScript(path, SongScript)) return "a script that is there could not be read";
    for (int section = 0; section < MusicSectionCount; ++section) {
        const std::vector<std::string>& pool = SongScript.pools[section];
        if (pool.size() > static_cast<size_t>(MaxPoolPatterns)) return "a pool overflowed";
        for (const std::string& pattern : pool) {
            if (pattern.size() > MaxScriptLineLength) return "a pattern longer than a line";
        }
        const int mode = SongScript.stretchModes[section];
        if (mode < StretchDouble || mode > StretchRandomPlus) return "an unknown stretch mode";
    }
    ScriptHasNotes(SongScript);

    // A few bars of the player over the script: phrases picked, stretched and laid on the steps.
    for (PitchedGroup& group : MusicGroups) {
        group.count = 8;
        group.choices[0] = 1;
        group.choices[1] = 8;
    }
    MusicSeed = static_cast<int>(size);
    ChordProgression.clear();
    Step = Bar = BarCount = -1;
    for (int bar = 0; bar < 6; ++bar) {
        NextBar();
        for (const std::string& pattern : VoicePatterns) {
            if (pattern.size() > 4 * MaxScriptLineLength) return "a stretched pattern overflowed";
        }
        for (int step = 0; step < StepsPerBar; ++step) {
            const float chord = PhrasePosition(step, Bar, ChordProgression);
            if (!(chord >= 0 && chord <= 3)) return "a chord factor out of range";
            for (int drum = 0; drum < 2; ++drum) {
                if (DrumSteps[drum][step] < 0 || DrumSteps[drum][step] > 8) {
                    return "a drum step out of range";
                }
            }
            for (int group = 0; group < PitchedGroups; ++group) {
                const float factor = NoteSteps[group][step];
                if (!(factor >= 0 && factor <= 3)) return "a note factor out of range";
            }
        }
    }
    ResetMusicPlayer();
    return std::string();
}

// ---- headless input scripts ----

// A reader's message names the file and line and quotes a short piece at most.
bool QuotesTooMuch(const std::string& error, const std::string& path) {
    return error.size() > path.size() + 300;
}

std::string FeedInputScript(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("input.txt", data, size);
    if (path.empty()) return NoScratch;
    StartPlatform();  // fresh input state: nothing held, no script, no pads
    std::string error;
    if (!platform::LoadInputScript(path, KeyCodeOfName, error)) {
        if (error.empty()) return "a script was refused without a word";
        return QuotesTooMuch(error, path) ? "a script's error quotes too much of it"
                                          : std::string();
    }
    // Frame by frame at first, then everything else at once.
    for (int frame = 0; frame < 8; ++frame) platform::PollInput(frame);
    platform::PollInput(INT_MAX);
    for (int port = 0; port < 4; ++port) {
        for (int axis = 0; axis < 6; ++axis) {
            const float value = platform::JoystickAxis(port, axis);
            if (!(value >= -1 && value <= 1)) return "a joystick axis out of range";
        }
        const float hat = platform::JoystickHat(port);
        if (!(hat == -1 || (hat >= 0 && hat < 1))) return "a joystick hat out of range";
    }
    int port = 0;
    bool plugged = false;
    for (size_t changes = 0; platform::NextJoystickChange(port, plugged); ++changes) {
        if (port < 0 || port > 3) return "a pad change on port " + std::to_string(port);
        if (changes > size) return "more pad changes than the script has bytes";
    }
    return std::string();
}

// ---- replays ----

std::string FeedReplay(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("run.rpl", data, size);
    if (path.empty()) return NoScratch;
    StartPlatform();
    std::string error;
    if (!LoadReplay(path, KeyCodeOfName, error)) {
        if (error.empty()) return "a replay was refused without a word";
        if (CurrentReplayMode() != ReplayMode::Off) return "a refused replay was left loaded";
        return QuotesTooMuch(error, path) ? "a replay's error quotes too much of it"
                                          : std::string();
    }
    if (CurrentReplayMode() != ReplayMode::Play) return "a loaded replay is not playing";
    StartPlayback();
    // The head as the game takes it: every number a setting can hold, none below 0.
    int level[2] = {0, 1}, autoplay = 0, run = 1, slow = 0, switches[4] = {};
    int bindings[101] = {};
    ReplayNumbers("level", level, 2, ' ');
    ReplayNumbers("autoplay", &autoplay, 1);
    ReplayNumbers("run", &run, 1);
    ReplayNumbers("slow-system", &slow, 1);
    ReplayNumbers("bindings", bindings, 101);
    ReplayNumbers("joysticks", switches, 4);
    for (const int* values : {level, &autoplay, &run, &slow, switches, bindings}) {
        if (values[0] < 0) return "a replayed setting read below 0";
    }
    if (*std::min_element(std::begin(bindings), std::end(bindings)) < 0) {
        return "a replayed binding read below 0";
    }
    // The body as playback feeds it: frame by frame at first with a wait's reads, then the rest.
    for (int frame = 0; frame < 8; ++frame) {
        FrameNumber = frame;
        ReadFrameInput();
        for (int read = 0; read < 3 && ReadWaitInput(); ++read) {
        }
        PlayValue("clock", 0);
        PlayValue("fps", 0);
    }
    FrameNumber = INT_MAX - 1;
    ReadFrameInput();
    while (ReadWaitInput()) {
    }
    for (int port = 0; port < 4; ++port) {
        for (int axis = 0; axis < 6; ++axis) {
            const float value = platform::JoystickAxis(port, axis);
            if (!(value >= -1 && value <= 1)) return "a replayed joystick axis out of range";
        }
    }
    FrameNumber = 0;
    ResetReplay();
    return std::string();
}

// ---- pictures ----

std::string FeedPng(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("picture.png", data, size);
    if (path.empty()) return NoScratch;
    platform::FreeAllGraphics();
    platform::Pixmap picture;
    const bool read = platform::LoadPng(path, picture);
    if (read && (picture.width <= 0 || picture.height <= 0 ||
                 picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)) {
        return "a picture whose pixels do not match its size";
    }
    const platform::ImageHandle whole = platform::LoadImage(path);
    if ((whole != 0) != read) return "LoadImage and LoadPng disagree";
    if (whole != 0 &&
        (platform::ImageWidth(whole) != picture.width ||
         platform::ImageHeight(whole) != picture.height || platform::ImageFrames(whole) != 1)) {
        return "a whole picture with the wrong size or frames";
    }
    // Cut into cells of a size the input picks (the byte after the end is ignored by the decoder).
    const int cell = 1 + (size > 0 ? data[size - 1] % 40 : 0);
    const int count = static_cast<int>(size % 7);
    const platform::ImageHandle cells = platform::LoadImage(path, cell, cell, count);
    if (cells != 0) {
        const int available = (picture.width / cell) * (picture.height / cell);
        const int frames = platform::ImageFrames(cells);
        if (!read || frames < 1 || frames > available || (count > 0 && frames > count) ||
            platform::ImageWidth(cells) != cell) {
            return "a sheet with the wrong cells";
        }
    }
    platform::FreeAllGraphics();
    return std::string();
}

// ---- sounds ----

std::string FeedWave(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("sound.wav", data, size);
    if (path.empty()) return NoScratch;
    platform::ResetAudio();
    platform::WaveData wave;
    const bool parsed = platform::ParseWave(std::vector<uint8_t>(data, data + size), wave);
    if (parsed && ((wave.channels != 1 && wave.channels != 2) || wave.sampleRate < 1000 ||
                   wave.sampleRate > 192000 || wave.samples.empty() ||
                   wave.samples.size() % wave.channels != 0)) {
        return "a sound with an impossible format";
    }
    const platform::SoundHandle sound = platform::LoadSound(path, 0);
    if ((sound != 0) != parsed) return "LoadSound and ParseWave disagree";
    if (sound != 0) {
        const long long frames = static_cast<long long>(wave.samples.size()) / wave.channels;
        if (platform::SoundLengthMs(sound) != frames * 1000 / wave.sampleRate) {
            return "a sound of the wrong length";
        }
        platform::FreeSound(sound);
    }
    platform::ResetAudio();
    return std::string();
}

}  // namespace

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"settings", FeedSettings},
        {"scores", FeedScores},
        {"music_script", FeedMusicScript},
        {"input_script", FeedInputScript},
        {"replay", FeedReplay},
        {"png", FeedPng},
        {"wav", FeedWave},
    };
    return targets;
}

Feeder FindFeeder(const std::string& name) {
    for (const Target& target : Targets()) {
        if (name == target.name) return target.feed;
    }
    return nullptr;
}

void StartPlatform() {
    platform::Options options;
    options.backend = platform::Backend::HeadlessNoVideo;
    std::string error;
    platform::Init(options, error);
}

}  // namespace fuzz
