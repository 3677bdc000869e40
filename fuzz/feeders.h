// One feeder for every reader of outside data: each takes the bytes of a file, hands them to
// its reader on fresh state the way the game reads that file, and checks what the reader leaves
// behind. The libFuzzer targets call them with generated inputs; the test suite replays the seed
// and crash corpora through them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// An empty text when all went well, otherwise what was wrong with the reader's result.
using Feeder = std::string (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the corpus folders' name: fuzz/corpus/NAME, fuzz/crashes/NAME
    Feeder feed;
};

// Every target, in the order scripts/fuzz lists them.
const std::vector<Target>& Targets();
// nullptr for a name that is no target.
Feeder FindFeeder(const std::string& name);

// Once per process before the first feed: the platform headless and without video, so the
// readers never open a window, a device or a real joystick.
void StartPlatform();

}  // namespace fuzz
