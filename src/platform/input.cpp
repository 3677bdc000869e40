#include "platform/input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/internal.h"
#include "platform/text_reader.h"

namespace platform {

using namespace internal;

namespace {

constexpr int MaxJoysticks = 4;
constexpr int MaxJoystickButtons = 32;

// A pad of the input script: a fresh one is centred with nothing held.
struct ScriptedPad {
    bool connected = false;
    std::string name;
    float axes[6] = {0, 0, 0, 0, 0, 0};
    float hat = -1;
    bool buttons[MaxJoystickButtons] = {};
    int buttonCount = 16;
    PadLayout layout;  // from a "map" line; it stays with the pad until it is pulled out
};

// A real pad's port. Ports stay put while pads come and go; `guid` is the model of the pad that
// used the port last, so that pad finds its port again when it comes back.
struct Port {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
    bool remembered = false;
    SDL_JoystickGUID guid{};
};

struct JoystickChange {
    int port;
    bool plugged;
};

bool keysDown[KeyCodeCount];
int keyHits[KeyCodeCount];
bool buttonsDown[4];
int buttonHits[4];
float mouseX = 0, mouseY = 0;
std::deque<int> typedChars;
Port ports[MaxJoysticks];
ScriptedPad scriptedPads[MaxJoysticks];
std::deque<JoystickChange> joystickChanges;

enum class EventKind {
    Key,
    Mouse,
    Button,
    JoyAxis,
    JoyHat,
    JoyButton,
    JoyPlug,
    JoyUnplug,
    JoyMap,
    Close,
    FocusLost
};
struct ScriptEvent {
    int frame;
    EventKind kind;
    int a, b;  // key code / button / slot; state or axis or button number
    float x, y;
    std::string name;  // a plugged pad's, or a map line's mapping
    int line;
};
std::vector<ScriptEvent> script;
size_t scriptNext = 0;
// The last frame whose script events were applied; waits run it ahead of the frame count.
int scriptFrame = -1;
bool focusLost = false;

// Recording (SetInputTap) and playback (SetInputHandFed).
InputTap inputTap = nullptr;
std::string (*tapKeyName)(int) = nullptr;
int (*tapKeyCodeOfName)(const std::string&) = nullptr;
bool handFed = false;
// A real pad as the tap last passed it on.
struct PadReading {
    float axes[6] = {0, 0, 0, 0, 0, 0};
    float hat = -1;
    bool buttons[MaxJoystickButtons] = {};
};
PadReading tappedPads[MaxJoysticks];

// The pads and the input come from scripted events, not from SDL.
bool Scripted() { return backend != Backend::Real || handFed; }

void ApplyScriptEvent(const ScriptEvent& event);
ScriptEvent MakeEvent(EventKind kind, int a, int b, float x, float y);
void Tap(const ScriptEvent& event);

bool IsJoystickEvent(EventKind kind) {
    return kind >= EventKind::JoyAxis && kind <= EventKind::JoyMap;
}

// SDL scancodes to the Windows virtual-key numbers the bindings use.
int VirtualKeyOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 65 + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return 49 + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return 112 + (code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return 97 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
        case SDL_SCANCODE_0: return 48;
        case SDL_SCANCODE_KP_0: return 96;
        case SDL_SCANCODE_BACKSPACE: return 8;
        case SDL_SCANCODE_TAB: return 9;
        case SDL_SCANCODE_CLEAR: return 12;
        case SDL_SCANCODE_RETURN: return 13;
        case SDL_SCANCODE_KP_ENTER: return 13;
        case SDL_SCANCODE_PAUSE: return 19;
        case SDL_SCANCODE_CAPSLOCK: return 20;
        case SDL_SCANCODE_ESCAPE: return 27;
        case SDL_SCANCODE_SPACE: return 32;
        case SDL_SCANCODE_PAGEUP: return 33;
        case SDL_SCANCODE_PAGEDOWN: return 34;
        case SDL_SCANCODE_END: return 35;
        case SDL_SCANCODE_HOME: return 36;
        case SDL_SCANCODE_LEFT: return 37;
        case SDL_SCANCODE_UP: return 38;
        case SDL_SCANCODE_RIGHT: return 39;
        case SDL_SCANCODE_DOWN: return 40;
        case SDL_SCANCODE_SELECT: return 41;
        case SDL_SCANCODE_PRINTSCREEN: return 44;
        case SDL_SCANCODE_EXECUTE: return 43;
        case SDL_SCANCODE_INSERT: return 45;
        case SDL_SCANCODE_DELETE: return 46;
        case SDL_SCANCODE_LGUI: return 91;
        case SDL_SCANCODE_RGUI: return 92;
        case SDL_SCANCODE_KP_MULTIPLY: return 106;
        case SDL_SCANCODE_KP_PLUS: return 107;
        case SDL_SCANCODE_KP_MINUS: return 109;
        case SDL_SCANCODE_KP_PERIOD: return 110;
        case SDL_SCANCODE_KP_DIVIDE: return 111;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
        case SDL_SCANCODE_SCROLLLOCK: return 145;
        case SDL_SCANCODE_LSHIFT: return 160;
        case SDL_SCANCODE_RSHIFT: return 161;
        case SDL_SCANCODE_LCTRL: return 162;
        case SDL_SCANCODE_RCTRL: return 163;
        case SDL_SCANCODE_LALT: return 164;
        case SDL_SCANCODE_RALT: return 165;
        case SDL_SCANCODE_MUTE: return 173;
        case SDL_SCANCODE_VOLUMEDOWN: return 174;
        case SDL_SCANCODE_VOLUMEUP: return 175;
        case SDL_SCANCODE_SEMICOLON: return 186;
        case SDL_SCANCODE_EQUALS: return 187;
        case SDL_SCANCODE_COMMA: return 188;
        case SDL_SCANCODE_MINUS: return 189;
        case SDL_SCANCODE_PERIOD: return 190;
        case SDL_SCANCODE_SLASH: return 191;
        case SDL_SCANCODE_APOSTROPHE: return 192;
        case SDL_SCANCODE_LEFTBRACKET: return 219;
        case SDL_SCANCODE_BACKSLASH: return 220;
        case SDL_SCANCODE_RIGHTBRACKET: return 221;
        case SDL_SCANCODE_NONUSHASH: return 222;
        case SDL_SCANCODE_GRAVE: return 223;
        case SDL_SCANCODE_NONUSBACKSLASH: return 226;
        default: return 0;
    }
}

void PressKey(int code, bool down) {
    if (code <= 0 || code >= KeyCodeCount) return;
    if (down && !keysDown[code]) ++keyHits[code];
    keysDown[code] = down;
}

void PressButton(int button, bool down) {
    if (button < 1 || button > 3) return;
    if (down && !buttonsDown[button]) ++buttonHits[button];
    buttonsDown[button] = down;
}

int MouseButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

void ReleaseEverything() {
    std::fill(std::begin(keysDown), std::end(keysDown), false);
    std::fill(std::begin(buttonsDown), std::end(buttonsDown), false);
}

bool PortConnected(int port) {
    if (port < 0 || port >= MaxJoysticks) return false;
    if (!Scripted()) return ports[port].joystick != nullptr;
    return scriptedPads[port].connected;
}

int PortOfInstance(SDL_JoystickID instance) {
    for (int port = 0; port < MaxJoysticks; ++port) {
        if (ports[port].joystick && ports[port].instance == instance) return port;
    }
    return -1;
}

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
    return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

// The port a pad plugged in now takes, or -1 when all are in use. A pad that comes back takes its
// old port if it is free; a pad new here keeps off the ports remembered for pads that are away
// while other ports are free.
int PortForPad(const SDL_JoystickGUID& guid) {
    int unclaimed = -1, anyFree = -1;
    for (int port = 0; port < MaxJoysticks; ++port) {
        const Port& candidate = ports[port];
        if (candidate.joystick) continue;
        if (candidate.remembered && SameGuid(candidate.guid, guid)) return port;
        if (!candidate.remembered && unclaimed < 0) unclaimed = port;
        if (anyFree < 0) anyFree = port;
    }
    return unclaimed >= 0 ? unclaimed : anyFree;
}

// Opens every pad not open yet, while ports are free. SDL announces the pads found at start with
// added events as well, and device indices shift as pads come and go: an open pad is known by its
// instance id, never by its index.
void OpenNewJoysticks(bool report) {
    const int devices = SDL_NumJoysticks();
    for (int index = 0; index < devices; ++index) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        if (instance < 0 || PortOfInstance(instance) >= 0) continue;
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        const int port = PortForPad(guid);
        if (port < 0) return;
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (!joystick) continue;
        ports[port].joystick = joystick;
        ports[port].instance = SDL_JoystickInstanceID(joystick);
        ports[port].remembered = true;
        ports[port].guid = guid;
        if (report) joystickChanges.push_back({port, true});
        if (report && inputTap) {
            ScriptEvent plug = MakeEvent(EventKind::JoyPlug, port + 1, 0, 0, 0);
            const char* name = SDL_JoystickName(joystick);
            plug.name = name && *name ? name : "Joystick";
            Tap(plug);
            tappedPads[port] = PadReading();
        }
    }
}

void CloseJoystick(SDL_JoystickID instance) {
    const int port = PortOfInstance(instance);
    if (port < 0) return;
    SDL_JoystickClose(ports[port].joystick);
    ports[port].joystick = nullptr;
    ports[port].instance = -1;
    joystickChanges.push_back({port, false});
    Tap(MakeEvent(EventKind::JoyUnplug, port + 1, 0, 0, 0));
    // A fifth pad that found every port taken gets this one.
    OpenNewJoysticks(true);
}

// A key or button change from the window, through the same path as a script's so that a
// recording sees it (keys SDL has no number for are dropped, as the game never sees them).
void WindowKey(int code, bool down) {
    if (code > 0 && code < KeyCodeCount) {
        ApplyScriptEvent(MakeEvent(EventKind::Key, code, down ? 1 : 0, 0, 0));
    }
}

void WindowButton(int button, bool down) {
    if (button == 1 || button == 2) {
        ApplyScriptEvent(MakeEvent(EventKind::Button, button, down ? 1 : 0, 0, 0));
    } else {
        PressButton(button, down);
    }
}

// Hands a real pad's readings to the tap where they differ from the last ones passed on.
void TapRealPads() {
    for (int port = 0; port < MaxJoysticks; ++port) {
        SDL_Joystick* joystick = ports[port].joystick;
        if (!joystick) continue;
        PadReading now;
        const int axes = std::min(6, SDL_JoystickNumAxes(joystick));
        for (int axis = 0; axis < axes; ++axis) {
            now.axes[axis] =
                std::clamp(SDL_JoystickGetAxis(joystick, axis) / 32767.0f, -1.0f, 1.0f);
        }
        now.hat = JoystickHat(port);
        const int buttons = std::min(MaxJoystickButtons, SDL_JoystickNumButtons(joystick));
        for (int button = 0; button < buttons; ++button) {
            now.buttons[button] = SDL_JoystickGetButton(joystick, button) != 0;
        }
        PadReading& last = tappedPads[port];
        for (int axis = 0; axis < 6; ++axis) {
            if (now.axes[axis] != last.axes[axis]) {
                Tap(MakeEvent(EventKind::JoyAxis, port + 1, axis, now.axes[axis], 0));
            }
        }
        if (now.hat != last.hat) Tap(MakeEvent(EventKind::JoyHat, port + 1, 0, now.hat, 0));
        for (int button = 0; button < MaxJoystickButtons; ++button) {
            if (now.buttons[button] != last.buttons[button]) {
                Tap(MakeEvent(EventKind::JoyButton, port + 1, button, now.buttons[button] ? 1 : 0,
                              0));
            }
        }
        last = now;
    }
}

void PollSdlEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Playing a recording back: the window's input is not the game's.
        if (handFed && event.type != SDL_QUIT &&
            !(event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            continue;
        }
        switch (event.type) {
            case SDL_QUIT: ApplyScriptEvent(MakeEvent(EventKind::Close, 0, 0, 0, 0)); break;
            case SDL_KEYDOWN:
                if (!event.key.repeat) WindowKey(VirtualKeyOf(event.key.keysym.scancode), true);
                break;
            case SDL_KEYUP: WindowKey(VirtualKeyOf(event.key.keysym.scancode), false); break;
            case SDL_TEXTINPUT:
                for (const char* c = event.text.text; *c; ++c) {
                    unsigned char byte = static_cast<unsigned char>(*c);
                    if (byte < 128) typedChars.push_back(byte);  // single-byte text only
                }
                break;
            case SDL_MOUSEMOTION:
                ApplyScriptEvent(MakeEvent(EventKind::Mouse, 0, 0,
                                           static_cast<float>(event.motion.x),
                                           static_cast<float>(event.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (mouseX != event.button.x || mouseY != event.button.y) {
                    ApplyScriptEvent(MakeEvent(EventKind::Mouse, 0, 0,
                                               static_cast<float>(event.button.x),
                                               static_cast<float>(event.button.y)));
                }
                WindowButton(MouseButtonOf(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_JOYDEVICEADDED: OpenNewJoysticks(true); break;
            case SDL_JOYDEVICEREMOVED: CloseJoystick(event.jdevice.which); break;
            case SDL_WINDOWEVENT:
                // Keys released while another window has focus would otherwise stay held.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    ApplyScriptEvent(MakeEvent(EventKind::FocusLost, 0, 0, 0, 0));
                }
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    ApplyScriptEvent(MakeEvent(EventKind::Close, 0, 0, 0, 0));
                }
                break;
            default: break;
        }
    }
    if (inputTap) TapRealPads();
}

// A number as short as it can be written and still read back to the same float.
std::string NumberText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string KeyWord(int code) {
    const std::string name = tapKeyName ? tapKeyName(code) : std::string();
    if (!name.empty() && tapKeyCodeOfName && tapKeyCodeOfName(name) == code) return name;
    return "#" + std::to_string(code);
}

// `event` as a script line without its frame.
std::string EventText(const ScriptEvent& event) {
    static const char* const AxisNames[6] = {"X", "Y", "Z", "R", "U", "V"};
    const std::string slot = "joy " + std::to_string(event.a) + " ";
    switch (event.kind) {
        case EventKind::Key: return "key " + KeyWord(event.a) + (event.b ? " down" : " up");
        case EventKind::Mouse: return "mouse " + NumberText(event.x) + " " + NumberText(event.y);
        case EventKind::Button:
            return "button " + std::to_string(event.a) + (event.b ? " down" : " up");
        case EventKind::JoyAxis:
            return slot + "axis " + AxisNames[event.b] + " " + NumberText(event.x);
        case EventKind::JoyHat: return slot + "hat " + NumberText(event.x);
        case EventKind::JoyButton:
            return slot + "button " + std::to_string(event.b) + (event.x != 0 ? " down" : " up");
        case EventKind::JoyPlug: return slot + "plug " + event.name;
        case EventKind::JoyUnplug: return slot + "unplug";
        case EventKind::JoyMap: return slot + "map " + event.name;
        case EventKind::Close: return "close";
        case EventKind::FocusLost: return "focus lost";
    }
    return std::string();
}

void Tap(const ScriptEvent& event) {
    if (inputTap) inputTap(EventText(event));
}

ScriptEvent MakeEvent(EventKind kind, int a, int b, float x, float y) {
    ScriptEvent event{};
    event.kind = kind;
    event.a = a;
    event.b = b;
    event.x = x;
    event.y = y;
    return event;
}

void ApplyScriptEvent(const ScriptEvent& event) {
    Tap(event);
    switch (event.kind) {
        case EventKind::Key: PressKey(event.a, event.b != 0); break;
        case EventKind::Mouse:
            mouseX = event.x;
            mouseY = event.y;
            break;
        case EventKind::Button: PressButton(event.a, event.b != 0); break;
        case EventKind::JoyAxis: scriptedPads[event.a - 1].axes[event.b] = event.x; break;
        case EventKind::JoyHat: scriptedPads[event.a - 1].hat = event.x; break;
        case EventKind::JoyButton: scriptedPads[event.a - 1].buttons[event.b] = event.x != 0; break;
        case EventKind::JoyPlug:
        case EventKind::JoyUnplug: {
            // Either way the pad is fresh: one plugged in again comes back centred. A mapping
            // given to the empty slot is the new pad's; one pulled out takes its own along.
            const bool plugged = event.kind == EventKind::JoyPlug;
            ScriptedPad& pad = scriptedPads[event.a - 1];
            const PadLayout layout = pad.layout;
            pad = ScriptedPad();
            pad.connected = plugged;
            if (plugged) {
                pad.name = event.name;
                pad.layout = layout;
            }
            joystickChanges.push_back({event.a - 1, plugged});
            break;
        }
        case EventKind::JoyMap: {
            std::string error;
            PadLayout layout;
            if (ParsePadMapping(event.name, layout, error))
                scriptedPads[event.a - 1].layout = layout;
            break;
        }
        case EventKind::Close: closeRequested = true; break;
        case EventKind::FocusLost:
            ReleaseEverything();
            focusLost = true;
            break;
    }
}

bool ParseState(const std::string& word, int& state) {
    if (word == "down") {
        state = 1;
        return true;
    }
    if (word == "up") {
        state = 0;
        return true;
    }
    return false;
}

bool ParseNumber(const std::string& word, float& value) {
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && end && *end == '\0' && std::isfinite(value);
}

bool ParseInt(const std::string& word, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || !end || *end != '\0' || parsed < -1000000000L || parsed > 1000000000L) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// The words from `first` up to (not including) `last`, one space apart.
std::string JoinWords(const std::vector<std::string>& words, size_t first, size_t last) {
    std::string joined;
    for (size_t i = first; i < last; ++i) joined += (i > first ? " " : "") + words[i];
    return joined;
}

// A piece of the line as a message quotes it.
std::string Quote(const std::string& text) { return "'" + QuotedPiece(text) + "'"; }

// A word that begins with "#" where a word could begin a line or follow a complete event starts a
// comment; inside an event it is part of it (a key by its number "#96", the key named "#").
bool StartsComment(const std::string& word) { return !word.empty() && word[0] == '#'; }

// What is wrong with a line that goes on after its event's `used` words (a comment may follow), or
// an empty text.
std::string ExtraWords(const std::vector<std::string>& words, size_t used) {
    if (words.size() <= used || StartsComment(words[used])) return "";
    return (words.size() - used > 1 ? "extra words " : "extra word ") +
           Quote(JoinWords(words, used, words.size())) + " at the end of the line";
}

std::string MissingWords(const char* form) {
    return std::string("missing words: expected ") + form;
}

std::string NotState(const std::string& word) { return "expected down or up, not " + Quote(word); }

// The text of `line` after its first `count` words, without the blanks around it; the spaces
// inside are kept as written.
std::string TextAfterWords(const std::string& line, int count) {
    static const char* const Blanks = " \t\n\v\f\r";
    size_t at = 0;
    for (int word = 0; word < count && at != std::string::npos; ++word) {
        at = line.find_first_not_of(Blanks, at);
        if (at != std::string::npos) at = line.find_first_of(Blanks, at);
    }
    if (at == std::string::npos) return std::string();
    const size_t first = line.find_first_not_of(Blanks, at);
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(Blanks) + 1 - first);
}

// Parses one script line (`line`, split into `words`) into `event`; returns an empty string or
// what is wrong.
std::string ParseScriptLine(const std::string& line, const std::vector<std::string>& words,
                            int (*keyCodeOfName)(const std::string&), ScriptEvent& event) {
    if (!ParseInt(words[0], event.frame) || event.frame < 0) {
        return "the frame must be a whole number, 0 or more, not " + Quote(words[0]);
    }
    if (words.size() < 2) return "missing event after the frame";
    const std::string& kind = words[1];
    event.a = event.b = 0;
    event.x = event.y = 0;
    if (kind == "close") {
        event.kind = EventKind::Close;
        return ExtraWords(words, 2);
    }
    if (kind == "focus") {
        if (words.size() < 3 || words[2] != "lost") return MissingWords("FRAME focus lost");
        event.kind = EventKind::FocusLost;
        return ExtraWords(words, 3);
    }
    if (kind == "key") {
        if (words.size() < 4) return MissingWords("FRAME key NAME down|up");
        event.kind = EventKind::Key;
        // "#CODE": a key by its number, for the keys a recording found no name for.
        if (words[2].size() > 1 && words[2][0] == '#' && ParseInt(words[2].substr(1), event.a) &&
            event.a > 0 && event.a < KeyCodeCount) {
            if (!ParseState(words[3], event.b)) return NotState(words[3]);
            return ExtraWords(words, 4);
        }
        auto codeOf = [&](size_t end) {
            return keyCodeOfName ? keyCodeOfName(JoinWords(words, 2, end)) : 0;
        };
        // Key names may contain spaces ("Page Up"): the name is the longest run of words that
        // names a key, the state follows it and whatever comes after that is extra.
        for (size_t end = words.size() - 1; end > 2; --end) {
            event.a = codeOf(end);
            if (event.a <= 0) continue;
            if (!ParseState(words[end], event.b)) return NotState(words[end]);
            return ExtraWords(words, end + 1);
        }
        if (codeOf(words.size()) > 0) {
            return "missing down or up after the key " + Quote(JoinWords(words, 2, words.size()));
        }
        // No key name fits: the unknown one runs up to the state word, if there is one.
        size_t end = 3;
        while (end + 1 < words.size() && words[end] != "down" && words[end] != "up") ++end;
        return "unknown key name " + Quote(JoinWords(words, 2, end));
    }
    if (kind == "mouse") {
        if (words.size() < 4) return MissingWords("FRAME mouse X Y");
        event.kind = EventKind::Mouse;
        if (!ParseNumber(words[2], event.x) || !ParseNumber(words[3], event.y)) {
            return "the mouse position must be two numbers, not " + Quote(JoinWords(words, 2, 4));
        }
        return ExtraWords(words, 4);
    }
    if (kind == "button") {
        if (words.size() < 4) return MissingWords("FRAME button 1|2 down|up");
        event.kind = EventKind::Button;
        if (!ParseInt(words[2], event.a) || event.a < 1 || event.a > 2) {
            return "the button must be 1 or 2, not " + Quote(words[2]);
        }
        if (!ParseState(words[3], event.b)) return NotState(words[3]);
        return ExtraWords(words, 4);
    }
    if (kind == "joy") {
        if (words.size() < 4) {
            return MissingWords("FRAME joy SLOT axis|hat|button|plug|unplug|map ...");
        }
        if (!ParseInt(words[2], event.a) || event.a < 1 || event.a > MaxJoysticks) {
            return "the joystick slot must be 1 to 4, not " + Quote(words[2]);
        }
        const std::string& what = words[3];
        if (what == "axis") {
            if (words.size() < 6) return MissingWords("FRAME joy SLOT axis X|Y|Z|R|U|V VALUE");
            static const char* const AxisNames = "XYZRUV";
            event.kind = EventKind::JoyAxis;
            const std::string& axis = words[4];
            const char* found = axis.size() == 1 ? std::strchr(AxisNames, axis[0]) : nullptr;
            if (!found || axis[0] == '\0') {
                return "the axis must be X, Y, Z, R, U or V, not " + Quote(axis);
            }
            event.b = static_cast<int>(found - AxisNames);
            if (!ParseNumber(words[5], event.x) || event.x < -1 || event.x > 1) {
                return "the axis value must be -1 to 1, not " + Quote(words[5]);
            }
            return ExtraWords(words, 6);
        }
        if (what == "hat") {
            if (words.size() < 5) return MissingWords("FRAME joy SLOT hat VALUE");
            event.kind = EventKind::JoyHat;
            if (!ParseNumber(words[4], event.x) ||
                (event.x != -1 && (event.x < 0 || event.x >= 1))) {
                return "the hat must be -1 or a fraction of a turn from 0 to 1, not " +
                       Quote(words[4]);
            }
            return ExtraWords(words, 5);
        }
        if (what == "button") {
            if (words.size() < 6) return MissingWords("FRAME joy SLOT button B down|up");
            event.kind = EventKind::JoyButton;
            int state = 0;
            if (!ParseInt(words[4], event.b) || event.b < 0 || event.b >= MaxJoystickButtons) {
                return "the joystick button must be 0 to 31, not " + Quote(words[4]);
            }
            if (!ParseState(words[5], state)) return NotState(words[5]);
            event.x = static_cast<float>(state);
            return ExtraWords(words, 6);
        }
        if (what == "plug") {
            event.kind = EventKind::JoyPlug;
            // The name is the rest of the line, "#" and all (a pad's name is its maker's), but a
            // name cannot begin with "#": there a comment begins, and the event has no name.
            event.name = TextAfterWords(line, 4);
            if (event.name.empty() || StartsComment(event.name)) {
                return MissingWords("FRAME joy SLOT plug NAME");
            }
            return "";
        }
        if (what == "unplug") {
            event.kind = EventKind::JoyUnplug;
            return ExtraWords(words, 4);
        }
        if (what == "map") {
            event.kind = EventKind::JoyMap;
            // The rest of the line, as for a pad's name: a whole mapping line holds a name too.
            event.name = TextAfterWords(line, 4);
            if (event.name.empty() || StartsComment(event.name)) {
                return MissingWords("FRAME joy SLOT map MAPPING");
            }
            PadLayout layout;
            std::string problem;
            if (!ParsePadMapping(event.name, layout, problem)) return problem;
            return "";
        }
        return "unknown joystick input " + Quote(what) +
               " (axis, hat, button, plug, unplug or map)";
    }
    return "unknown event " + Quote(kind) + " (key, mouse, button, joy, focus or close)";
}

}  // namespace

namespace internal {
void ResetInputState() {
    ReleaseEverything();
    std::fill(std::begin(keyHits), std::end(keyHits), 0);
    std::fill(std::begin(buttonHits), std::end(buttonHits), 0);
    typedChars.clear();
    mouseX = mouseY = 0;
    for (ScriptedPad& pad : scriptedPads) pad = ScriptedPad();
    script.clear();
    scriptNext = 0;
    scriptFrame = -1;
    focusLost = false;
    for (Port& port : ports) {
        if (port.joystick) SDL_JoystickClose(port.joystick);
        port = Port();
    }
    // The pads found at start are no news: the controls calibrate them as they start.
    if (!Scripted()) OpenNewJoysticks(false);
    joystickChanges.clear();
}
}  // namespace internal

bool LoadInputScript(const std::string& path, int (*keyCodeOfName)(const std::string&),
                     std::string& error) {
    // A folder opens as an empty file: it would pass for a script without events.
    if (FileType(path) == FileFolder) {
        error = path + ": is a folder, not an input script";
        return false;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file) {
        error = path + ": cannot open the input script (" + std::strerror(errno) + ")";
        return false;
    }
    std::vector<ScriptEvent> events;
    std::string line;
    int number = 0;
    for (LineRead read; (read = ReadBoundedLine(file.get(), line)) != LineRead::End;) {
        if (read == LineRead::Failed) {
            error = path + ": cannot read the input script";
            return false;
        }
        ++number;
        std::string problem = LineReadProblem(read, line);
        if (problem.empty()) {
            std::istringstream words(line);
            std::vector<std::string> parts;
            for (std::string word; words >> word;) parts.push_back(word);
            if (parts.empty() || StartsComment(parts[0])) continue;
            ScriptEvent event{};
            event.line = number;
            problem = ParseScriptLine(line, parts, keyCodeOfName, event);
            if (problem.empty()) events.push_back(event);
        }
        if (!problem.empty()) {
            error = path + ":" + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    // Walked in the order they happen, the events tell which slots hold a pad from the start (those
    // whose first event is not a plug) and whether every plug finds its slot empty and every other
    // event finds a pad.
    // A map fits any slot, empty or not: it is for the pad there or the next one plugged in.
    enum class Slot { Unseen, Empty, Taken };
    Slot slots[MaxJoysticks] = {};
    bool fromStart[MaxJoysticks] = {};
    bool mapped[MaxJoysticks] = {};
    for (const ScriptEvent& event : events) {
        if (!IsJoystickEvent(event.kind)) continue;
        if (event.kind == EventKind::JoyMap) {
            mapped[event.a - 1] = true;
            continue;
        }
        Slot& slot = slots[event.a - 1];
        if (slot == Slot::Unseen) {
            fromStart[event.a - 1] = event.kind != EventKind::JoyPlug;
            slot = fromStart[event.a - 1] ? Slot::Taken : Slot::Empty;
        }
        const std::string where =
            "joystick slot " + std::to_string(event.a) + " at frame " + std::to_string(event.frame);
        std::string problem;
        if (event.kind == EventKind::JoyPlug) {
            if (slot == Slot::Taken) problem = where + " already holds a pad: unplug it first";
            slot = Slot::Taken;
        } else if (slot == Slot::Empty) {
            problem = where + " holds no pad" +
                      (event.kind == EventKind::JoyUnplug ? " to unplug" : ": plug one in first");
        } else if (event.kind == EventKind::JoyUnplug) {
            slot = Slot::Empty;
        }
        if (!problem.empty()) {
            error = path + ":" + std::to_string(event.line) + ": " + problem;
            return false;
        }
    }
    // A slot named by map lines alone holds a pad from the start, as one named by any other line.
    for (int port = 0; port < MaxJoysticks; ++port) {
        if (slots[port] == Slot::Unseen && mapped[port]) fromStart[port] = true;
    }
    script = std::move(events);
    scriptNext = 0;
    scriptFrame = -1;
    joystickChanges.clear();
    for (int port = 0; port < MaxJoysticks; ++port) {
        scriptedPads[port] = ScriptedPad();
        scriptedPads[port].connected = fromStart[port];
        if (fromStart[port]) scriptedPads[port].name = "Scripted Pad " + std::to_string(port + 1);
    }
    return true;
}

void PollInput(int frame) {
    if (backend == Backend::Real) {
        PollSdlEvents();
        return;
    }
    scriptFrame = std::max(scriptFrame, frame);
    while (scriptNext < script.size() && script[scriptNext].frame <= scriptFrame) {
        ApplyScriptEvent(script[scriptNext++]);
    }
}

bool PumpInputWhileWaiting() {
    if (backend == Backend::Real) {
        PollSdlEvents();
        return true;
    }
    if (scriptNext >= script.size()) return false;
    PollInput(scriptFrame + 1);
    return true;
}

void SetInputTap(InputTap tap, std::string (*keyName)(int),
                 int (*keyCodeOfName)(const std::string&)) {
    inputTap = tap;
    tapKeyName = keyName;
    tapKeyCodeOfName = keyCodeOfName;
    for (PadReading& pad : tappedPads) pad = PadReading();
}

void SetInputHandFed(bool on) {
    handFed = on;
    if (!on) return;
    for (Port& port : ports) {
        if (port.joystick) SDL_JoystickClose(port.joystick);
        port = Port();
    }
    for (ScriptedPad& pad : scriptedPads) pad = ScriptedPad();
    joystickChanges.clear();
}

bool ApplyInputLine(const std::string& event, int (*keyCodeOfName)(const std::string&),
                    std::string& error, bool apply) {
    const std::string line = "0 " + event;
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    ScriptEvent parsed{};
    error =
        parts.size() < 2 ? "missing event" : ParseScriptLine(line, parts, keyCodeOfName, parsed);
    if (!error.empty()) return false;
    if (apply) ApplyScriptEvent(parsed);
    return true;
}

void AttachScriptedPad(int port, const std::string& name, int buttons) {
    if (port < 0 || port >= MaxJoysticks) return;
    scriptedPads[port] = ScriptedPad();
    scriptedPads[port].connected = true;
    scriptedPads[port].name = name;
    scriptedPads[port].buttonCount = std::clamp(buttons, 0, MaxJoystickButtons);
}

bool TakeFocusLoss() {
    const bool lost = focusLost;
    focusLost = false;
    return lost;
}

bool KeyDown(int code) { return code > 0 && code < KeyCodeCount && keysDown[code]; }

int KeyHit(int code) {
    if (code <= 0 || code >= KeyCodeCount) return 0;
    int hits = keyHits[code];
    keyHits[code] = 0;
    return hits;
}

int GetTypedChar() {
    if (typedChars.empty()) return 0;
    int c = typedChars.front();
    typedChars.pop_front();
    return c;
}

void FlushInput() {
    if (backend == Backend::Real) {
        // Pads plugged in or pulled out meanwhile are still to be taken by the next poll.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_JOYDEVICEADDED - 1);
        SDL_FlushEvents(SDL_JOYDEVICEREMOVED + 1, SDL_LASTEVENT);
    }
    ReleaseEverything();
    std::fill(std::begin(keyHits), std::end(keyHits), 0);
    std::fill(std::begin(buttonHits), std::end(buttonHits), 0);
    typedChars.clear();
}

float MouseXVirtual() { return mouseX; }
float MouseYVirtual() { return mouseY; }
bool MouseDown(int button) { return button >= 1 && button <= 3 && buttonsDown[button]; }

int MouseHit(int button) {
    if (button < 1 || button > 3) return 0;
    int hits = buttonHits[button];
    buttonHits[button] = 0;
    return hits;
}

void MoveMouse(int x, int y) {
    mouseX = static_cast<float>(x);
    mouseY = static_cast<float>(y);
    if (backend == Backend::Real && window && renderer) {
        int windowX = 0, windowY = 0;
        SDL_RenderLogicalToWindow(renderer, static_cast<float>(x), static_cast<float>(y), &windowX,
                                  &windowY);
        SDL_WarpMouseInWindow(window, windowX, windowY);
    }
}

void ShowPointer(bool show) {
    if (backend == Backend::Real) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

int JoystickCount() {
    for (int port = MaxJoysticks - 1; port >= 0; --port) {
        if (PortConnected(port)) return port + 1;
    }
    return 0;
}

bool JoystickConnected(int port) { return PortConnected(port); }

bool NextJoystickChange(int& port, bool& plugged) {
    if (joystickChanges.empty()) return false;
    port = joystickChanges.front().port;
    plugged = joystickChanges.front().plugged;
    joystickChanges.pop_front();
    return true;
}

std::string JoystickName(int port) {
    if (!PortConnected(port)) return std::string();
    if (Scripted()) return scriptedPads[port].name;
    const char* name = SDL_JoystickName(ports[port].joystick);
    return name ? name : "Joystick";
}

int JoystickButtons(int port) {
    if (!PortConnected(port)) return 0;
    if (Scripted()) return scriptedPads[port].buttonCount;
    return SDL_JoystickNumButtons(ports[port].joystick);
}

bool JoystickButtonDown(int port, int button) {
    if (!PortConnected(port) || button < 0 || button >= MaxJoystickButtons) return false;
    if (Scripted()) return scriptedPads[port].buttons[button];
    return SDL_JoystickGetButton(ports[port].joystick, button) != 0;
}

float JoystickAxis(int port, int axis) {
    if (!PortConnected(port) || axis < 0 || axis > 5) return 0;
    if (Scripted()) return scriptedPads[port].axes[axis];
    SDL_Joystick* joystick = ports[port].joystick;
    if (axis >= SDL_JoystickNumAxes(joystick)) return 0;
    float value = SDL_JoystickGetAxis(joystick, axis) / 32767.0f;
    return std::clamp(value, -1.0f, 1.0f);
}

float JoystickHat(int port) {
    if (!PortConnected(port)) return -1;
    if (Scripted()) return scriptedPads[port].hat;
    SDL_Joystick* joystick = ports[port].joystick;
    if (SDL_JoystickNumHats(joystick) < 1) return -1;
    switch (SDL_JoystickGetHat(joystick, 0)) {
        case SDL_HAT_UP: return 0.0f;
        case SDL_HAT_RIGHTUP: return 0.125f;
        case SDL_HAT_RIGHT: return 0.25f;
        case SDL_HAT_RIGHTDOWN: return 0.375f;
        case SDL_HAT_DOWN: return 0.5f;
        case SDL_HAT_LEFTDOWN: return 0.625f;
        case SDL_HAT_LEFT: return 0.75f;
        case SDL_HAT_LEFTUP: return 0.875f;
        default: return -1;
    }
}

namespace {
// A whole number of digits alone.
bool ParseDigits(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoi(text);
    return true;
}

// One input of a mapping: "bN", "aN" (with "+" or "-" for a half, "~" after it for an inverted
// axis, which the layout does not tell apart) or "hN.MASK".
bool ParsePadInput(const std::string& text, PadInput& input) {
    std::string rest = text;
    int sign = 0;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        sign = rest[0] == '+' ? 1 : -1;
        rest.erase(0, 1);
    }
    if (!rest.empty() && rest.back() == '~') rest.pop_back();
    if (rest.size() < 2) return false;
    const std::string number = rest.substr(1);
    input = PadInput();
    switch (rest[0]) {
        case 'b':
            input.kind = PadInput::Button;
            return sign == 0 && ParseDigits(number, input.index);
        case 'a':
            input.kind = PadInput::Axis;
            input.sign = sign;
            return ParseDigits(number, input.index);
        case 'h': {
            const size_t dot = number.find('.');
            input.kind = PadInput::Hat;
            return sign == 0 && dot != std::string::npos &&
                   ParseDigits(number.substr(0, dot), input.index) &&
                   ParseDigits(number.substr(dot + 1), input.hatMask) &&
                   (input.hatMask == 1 || input.hatMask == 2 || input.hatMask == 4 ||
                    input.hatMask == 8);
        }
        default: return false;
    }
}
}  // namespace

PadLayout JoystickLayout(int port) {
    if (!PortConnected(port)) return PadLayout();
    if (Scripted()) return scriptedPads[port].layout;
    int device = -1;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == ports[port].instance) device = index;
    }
    if (device < 0) return PadLayout();
    // The mapping as SDL holds it (its own, the environment's, a file's, or one it made for the
    // pad), read by the same reader as a script's: its text also says which half of an axis a
    // d-pad direction uses, which the binds SDL answers for one button do not.
    char* mapping = SDL_GameControllerMappingForDeviceIndex(device);
    if (!mapping) return PadLayout();
    PadLayout layout;
    std::string error;
    const bool read = ParsePadMapping(mapping, layout, error);
    SDL_free(mapping);
    return read ? layout : PadLayout();
}

int PadMappingCount() {
    if (backend != Backend::Real) return -1;
    return SDL_GameControllerNumMappings();
}

int AddPadMappings(const std::string& path) {
    if (backend != Backend::Real) return -1;
    return SDL_GameControllerAddMappingsFromFile(path.c_str());
}

bool ParsePadMapping(const std::string& text, PadLayout& layout, std::string& error) {
    const struct {
        const char* name;
        PadInput PadLayout::*input;
    } fields[] = {
        {"a", &PadLayout::south},       {"b", &PadLayout::east},
        {"x", &PadLayout::west},        {"y", &PadLayout::north},
        {"start", &PadLayout::start},   {"dpup", &PadLayout::up},
        {"dpdown", &PadLayout::down},   {"dpleft", &PadLayout::left},
        {"dpright", &PadLayout::right}, {"leftx", &PadLayout::stickX},
        {"lefty", &PadLayout::stickY},
    };
    PadLayout parsed;
    parsed.mapped = true;
    bool anyField = false;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        at = comma + 1;
        const size_t colon = part.find(':');
        if (colon == std::string::npos) continue;
        anyField = true;
        const std::string name = part.substr(0, colon), value = part.substr(colon + 1);
        for (const auto& field : fields) {
            if (name != field.name) continue;
            if (!ParsePadInput(value, parsed.*field.input)) {
                error = "the mapping's " + Quote(name) + " must be bN, aN, +aN, -aN or hN.M, not " +
                        Quote(value);
                return false;
            }
        }
    }
    if (!anyField) {
        error = "no field NAME:INPUT in the mapping " + Quote(text);
        return false;
    }
    layout = parsed;
    return true;
}

}  // namespace platform
