// Name tokens: random, shown once, kept only as their SHA-256.
#pragma once

#include <string>

namespace server {

std::string NewToken();  // 32 random bytes as 64 hex digits; throws when no randomness
std::string Sha256Hex(const std::string& data);

}  // namespace server
