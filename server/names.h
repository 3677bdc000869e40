// Player names and UTF-8 text checked at the edge.
#pragma once

#include <locale.h>

#include <string>
#include <vector>

namespace server {

// The code points of strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF),
// or false.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& codePoints);

// Decides names with the C library's Unicode character classes (the C.UTF-8 locale), held for
// the server's life.
class NameRules {
  public:
    NameRules();  // throws std::runtime_error when the C library has no C.UTF-8 locale
    ~NameRules();
    NameRules(const NameRules&) = delete;
    NameRules& operator=(const NameRules&) = delete;

    // The name trimmed of spaces, or false with `problem` set: 1-24 characters of letters,
    // digits, punctuation and spaces; no control or format characters.
    bool Check(const std::string& given, std::string& name, std::string& problem) const;

  private:
    locale_t locale_;
};

}  // namespace server
