#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/platform.h"

namespace platform {

namespace {
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

std::vector<std::string> SplitDeviceList(const ALCchar* list) {
    std::vector<std::string> names;
    if (!list) return names;
    // A run of strings, each ended by a NUL, the whole ended by a second NUL.
    while (*list) {
        std::string name(list);
        names.push_back(name);
        list += name.size() + 1;
    }
    return names;
}
}  // namespace

std::vector<std::string> AudioDriverNames() {
    if (IsHeadless()) return {};
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")) {
        return SplitDeviceList(alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER));
    }
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
        return SplitDeviceList(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
    }
    return {};
}

bool OpenALAvailable() {
    if (IsHeadless()) return false;
    if (device) return true;
    ALCdevice* probe = alcOpenDevice(nullptr);
    if (!probe) return false;
    alcCloseDevice(probe);
    return true;
}

bool SelectAudioDevice(int index) {
    if (IsHeadless()) return false;
    std::vector<std::string> names = AudioDriverNames();
    CloseAudio();
    const char* name =
        (index >= 0 && index < static_cast<int>(names.size())) ? names[index].c_str() : nullptr;
    device = alcOpenDevice(name);
    if (!device) return false;
    context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        CloseAudio();
        return false;
    }
    return true;
}

void CloseAudio() {
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

}  // namespace platform
