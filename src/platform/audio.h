// Audio devices. The sound bank and channels arrive with the sound issue; for now the
// driver list and the choice of one.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Names of the output devices OpenAL Soft offers, in its order (empty when there are none,
// and always empty in headless runs).
std::vector<std::string> AudioDriverNames();
// Whether OpenAL can be used at all on this machine (a device can be opened).
bool OpenALAvailable();
// Makes device `index` of AudioDriverNames() the one used; false when it cannot be opened.
bool SelectAudioDevice(int index);
void CloseAudio();

}  // namespace platform
