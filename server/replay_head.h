// What the server reads of a replay: its head, enough to pick the verifier.
#pragma once

#include <string>

namespace server {

// The game version of a version-2 replay's head, or false with `problem` set ("not a replay").
bool ReadReplayHead(const std::string& body, std::string& gameVersion, std::string& problem);

}  // namespace server
