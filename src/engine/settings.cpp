/*
 * Holds the game's integer settings in one table, fills it with defaults, lays the lines of a text
 * file over them and later writes the table back as text. The order matters: ResetSettings empties
 * the driver list, RefreshAudioDriverNames fills it, ReadSettings matches a named driver against
 * it, and SelectAudioDriver acts on the index that results. ReadSettings also decides whether the
 * file may be replaced, and WriteSettings obeys that through SettingsSaveBlocked. Reading and
 * writing share the key names, so a key changed on one side must change on the other. Field and
 * ReadSettingNumber do the text splitting and number parsing.
 */
#include "engine/settings.h"

#include <cstdint>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/hooks.h"
#include "platform/audio.h"
#include "platform/files.h"

int Settings[100];
std::vector<std::string> AudioDriverNames;
bool AudioDriverNamed = false;
bool SettingsSaveBlocked = false;

namespace {

constexpr const char* SettingsFileName = "Setup.ini";
// Lets a caller tell a missing field from an empty one: field 2 of "a=" is empty, while field 3 of
// it is this text.
constexpr const char* NoField = "-+-";
// A settings line is short; anything longer is damage and is cut rather than held whole.
constexpr size_t LongestSettingsLine = 4096;

struct SettingDefault {
    int index;
    int value;
};

// Each entry carries its own index, so the order here is free. A setting left out starts at 0 from
// the memset in ResetSettings.
constexpr SettingDefault SettingDefaults[] = {
    {SettingFullscreen, 0}, {SettingWidescreen, 0}, {SettingGfxEngine, 0},   {SettingModeIndex, 0},
    {SettingWidth, 800},    {SettingHeight, 600},   {SettingSlowSystem, 0},  {SettingMaster, 50},
    {SettingSound, 50},     {SettingMusic, 50},     {SettingAudioDriver, 0}, {SettingGlowy, 70},
    {SettingRun, 1},
};

// Blank covers spaces, tabs, carriage returns and the other control characters. Without the
// unsigned cast, bytes above 127 would be negative where char is signed and would be trimmed away
// too.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// ASCII only: bytes above 127 (damaged files) pass through unchanged.
std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Case counts, so callers pass upper-cased text. A text shorter than the prefix simply compares
// unequal.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string DriverName(int index) {
    if (index < 0 || index >= static_cast<int>(AudioDriverNames.size())) return std::string();
    return AudioDriverNames[index];
}

// Section headings such as "[Audio]" have no "=" and are dropped, so a key works in whichever
// section it stands. Unknown keys are ignored, which is also how the "; AudioDriver = ..." lines
// are passed over: their key starts with the semicolon.
void ReadSettingsLine(const std::string& line) {
    // A line without "=" would read its whole text as the value; it is damage, not a setting.
    if (line.find('=') == std::string::npos) return;
    const std::string key = UpperCase(Trim(Field(line, "=", 1, 0)));
    const std::string value = Trim(Field(line, "=", 2, 0));

    if (key == "AUDIODRIVER") {
        // Set even when the name matches no present driver: the index then keeps its earlier value
        // and SelectAudioDriver makes no choice of its own.
        AudioDriverNamed = true;
        for (size_t i = 0; i < AudioDriverNames.size(); ++i) {
            if (AudioDriverNames[i] == value) {
                Settings[SettingAudioDriver] = static_cast<int>(i);
                break;
            }
        }
    } else if (key == "FULLSCREEN") {
        const std::string upper = UpperCase(value);
        if (upper == "TRUE" || upper == "ON") {
            Settings[SettingFullscreen] = 1;
            LogLine("\tSetting to Fullscreen");
        }
    } else if (key == "GFX ENGINE" || key == "GFXENGINE") {
        // "OpenGL", as WriteSettings puts it, matches neither branch and leaves the default 0 in
        // place.
        const std::string upper = UpperCase(value);
        if (upper == "DX9") {
            Settings[SettingGfxEngine] = 1;
            LogLine("\tDirectX 9 Mode");
        } else if (upper == "DX7") {
            Settings[SettingGfxEngine] = 2;
            LogLine("\tDirectX 7 Mode");
        }
    } else if (key == "WIDTH") {
        Settings[SettingWidth] = ReadSettingNumber(value);
    } else if (key == "HEIGHT") {
        Settings[SettingHeight] = ReadSettingNumber(value);
    } else if (key == "ESS") {
        Settings[SettingSlowSystem] = 1;
        LogLine("\tAssuming Emergency Slow System values.");
    } else if (key == "KEY") {
        if (Hooks.readControlsLine) Hooks.readControlsLine(value);
    } else if (key == "MASTER") {
        Settings[SettingMaster] = ReadSettingNumber(value);
    } else if (key == "SOUND") {
        Settings[SettingSound] = ReadSettingNumber(value);
    } else if (key == "MUSIC") {
        Settings[SettingMusic] = ReadSettingNumber(value);
    } else if (key == "GLOWY") {
        Settings[SettingGlowy] = ReadSettingNumber(value);
    } else if (key == "RUN") {
        Settings[SettingRun] = ReadSettingNumber(value);
    } else if (key == "PADDEFAULTS") {
        Settings[SettingPadDefaults] = ReadSettingNumber(value) != 0 ? 1 : 0;
    }
}

}  // namespace

void ResetSettings() {
    // Clears the whole table first, so slots without a default entry don't keep values from
    // before.
    std::memset(Settings, 0, sizeof Settings);
    for (const SettingDefault& entry : SettingDefaults) Settings[entry.index] = entry.value;
    AudioDriverNames.clear();
    AudioDriverNamed = false;
    SettingsSaveBlocked = false;
}

// SettingAudioDriver is an index into this list, so a refresh that changes the order changes which
// driver the stored number means.
void RefreshAudioDriverNames() { AudioDriverNames = platform::AudioDriverNames(); }

std::string Field(const std::string& text, const std::string& separator, int n, int alsoSpace) {
    std::string rest = Trim(text);
    const size_t step = separator.size();
    auto findSeparator = [&](const std::string& in) {
        // Searching for an empty separator would succeed at position 0 each time and cut nothing
        // off, so it counts as not found.
        return step == 0 ? std::string::npos : in.find(separator);
    };
    for (int i = 1; i < n; ++i) {
        const size_t at = findSeparator(rest);
        if (at == std::string::npos) {
            // Without any separator, field 2 is still the whole text; past that there is none.
            if (i == 1) continue;
            return NoField;
        }
        // Drops the field and its separator: for field 2 of "Width = 800" split at "=", the rest
        // becomes " 800". The space stays, which is why ReadSettingsLine trims the result.
        rest.erase(0, at + step);
    }
    size_t end = findSeparator(rest);
    if (alsoSpace == 1) {
        const size_t space = rest.find(' ');
        // npos is the largest size_t, so a space also wins when no separator is left, and finding
        // neither leaves end at npos.
        if (space < end) end = space;
    }
    return end == std::string::npos ? rest : rest.substr(0, end);
}

int ReadSettingNumber(const std::string& text) {
    constexpr int64_t Largest = 2147483647;
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    // The sign is stepped over and not remembered, so "-50" gives 50.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    // Accumulated as a magnitude and stopped at the clamp, so no length of digits overflows.
    int64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        magnitude = magnitude * 10 + (text[at] - '0');
        // For "99999999999" the tenth digit exceeds the limit and the value becomes 2147483648.
        // The eleventh makes it 21474836489, which is pulled back again, and the return gives
        // 2147483647.
        if (magnitude > Largest) magnitude = Largest + 1;
        ++at;
    }
    return static_cast<int>(magnitude > Largest ? Largest : magnitude);
}

void ReadSettings() {
    const std::string path = PlayerFilesFolder + SettingsFileName;
    // The player's folder says once, at start-up, why nothing will be saved there.
    if (!PlayerFilesWritable()) SettingsSaveBlocked = true;
    if (!PlayerFilesReadable()) return;
    // A save cut short by a kill leaves its temporary file behind; the file itself is whole.
    if (PlayerFilesWritable()) platform::RemoveSaveLeftovers(path);
    const int type = platform::FileType(path);
    if (type == platform::FileFolder) {
        // Nothing can be saved over a folder; say so once rather than at every save.
        SettingsSaveBlocked = true;
        LogLine("\tSetup.ini is a folder: the settings will not be saved");
        return;
    }
    // Tested before the file is opened for reading, since opening a FIFO that has no writer can
    // wait without end.
    if (platform::IsSpecialFile(path)) {
        // A device or a FIFO (or a link to one): a save would put a plain file in its place.
        SettingsSaveBlocked = true;
        LogLine("\tSetup.ini is not a regular file: the settings will not be saved");
        return;
    }
    // A missing file ends here with the defaults kept and no block added, so a later WriteSettings
    // can create it.
    if (type != platform::FileRegular) return;
    LogLine("\tReading Setup File");
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(path, lines, LongestSettingsLine)) {
        // Writing the defaults over a file we could not read would lose the player's settings.
        SettingsSaveBlocked = true;
        LogLine(
            "\tSetup.ini could not be read: running on the defaults, the file is left as it is");
        return;
    }
    // Lines apply in file order, so of two "Width" lines the later one counts.
    for (const std::string& line : lines) ReadSettingsLine(line);
    // Checked after the lines are applied: a read-only file still sets up this run.
    if (!platform::FileWritable(path)) {
        SettingsSaveBlocked = true;
        LogLine("\tSetup.ini is read-only: changes will not be saved");
    }
}

void SelectAudioDriver() {
    if (!AudioDriverNamed) {
        // The last "DIRECT" name wins; failing one, the first "OPENAL" or "FREE"; else the first.
        bool taken = false;
        Settings[SettingAudioDriver] = 0;
        for (size_t i = 0; i < AudioDriverNames.size(); ++i) {
            const std::string upper = UpperCase(AudioDriverNames[i]);
            if ((StartsWith(upper, "OPENAL") || StartsWith(upper, "FREE")) && !taken) {
                Settings[SettingAudioDriver] = static_cast<int>(i);
                taken = true;
            }
            if (StartsWith(upper, "DIRECT")) {
                Settings[SettingAudioDriver] = static_cast<int>(i);
                taken = true;
            }
        }
    }

    LogLine("Setting Audio Driver");
    const int index = Settings[SettingAudioDriver];
    if (index >= 0 && index < static_cast<int>(AudioDriverNames.size())) {
        // An OpenAL driver is passed on only when OpenAL is available. Otherwise no device is
        // selected here, though the setting keeps its index.
        if (!StartsWith(UpperCase(AudioDriverNames[index]), "OPENAL") ||
            platform::OpenALAvailable()) {
            platform::SelectAudioDevice(index);
        }
    }
    LogLine("Set Audio Driver");
    LogLine("");
}

void WriteSettings() {
    if (SettingsSaveBlocked) return;
    std::vector<std::string> lines;
    lines.push_back("[Graphics]");
    lines.push_back(Settings[SettingFullscreen] == 1 ? "Fullscreen = True" : "Fullscreen = False");
    switch (Settings[SettingGfxEngine]) {
        case 1: lines.push_back("GFX Engine = DX9"); break;
        case 2: lines.push_back("GFX Engine = DX7"); break;
        default: lines.push_back("GFX Engine = OpenGL"); break;
    }
    lines.push_back("Width=" + std::to_string(Settings[SettingWidth]));
    lines.push_back("Height=" + std::to_string(Settings[SettingHeight]));
    // Written only when on, because ReadSettingsLine takes the key's presence as on, whatever its
    // value.
    if (Settings[SettingSlowSystem] == 1) {
        lines.push_back(
            "ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..");
    }
    lines.push_back("");
    lines.push_back("[Nice]");
    lines.push_back("Glowy = " + std::to_string(Settings[SettingGlowy]));
    lines.push_back("Run = " + std::to_string(Settings[SettingRun]));
    if (Settings[SettingPadDefaults] != 0) lines.push_back("PadDefaults = 1");
    lines.push_back("");
    lines.push_back("[Audio]");
    lines.push_back("Master = " + std::to_string(Settings[SettingMaster]));
    lines.push_back("Sound = " + std::to_string(Settings[SettingSound]));
    lines.push_back("Music = " + std::to_string(Settings[SettingMusic]));
    // The name is stored rather than the index, so the choice survives a change in the platform's
    // driver order. An index outside the list gives an empty name.
    lines.push_back("AudioDriver = " + DriverName(Settings[SettingAudioDriver]));
    for (const std::string& name : AudioDriverNames) lines.push_back("; AudioDriver = " + name);
    lines.push_back("");
    lines.push_back("[Controls]");
    // The hook appends to the same list, so the bindings close the file. ReadSettingsLine hands
    // the value of each "Key" line to the matching read hook.
    if (Hooks.writeControlsLines) Hooks.writeControlsLines(lines);

    // Written whole beside the old file and renamed over it, so a crash keeps the old one.
    platform::WriteTextFileAtomic(PlayerFilesFolder + SettingsFileName, lines);
}
