/*
 * Decodes UTF-8 strictly and decides which player names are accepted. Check decodes the name,
 * trims it, measures it in code points and then tests the characters, first against the control
 * and format ranges and then against the locale's classes. The result is cut from the original
 * bytes, so nothing is encoded again.
 */
#include "names.h"

#include <wctype.h>

#include <stdexcept>

namespace server {

namespace {

constexpr size_t MaxNameLength = 24;

// Unicode's format characters (category Cf): invisible, and some turn the text around them
// (U+202E shows what follows backwards).
const char32_t FormatRanges[][2] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsFormat(char32_t c) {
    for (const auto& range : FormatRanges) {
        if (c >= range[0] && c <= range[1]) return true;
    }
    return false;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string Hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

// Clears the output first; on failure it holds the code points decoded before the bad byte, so use
// it only after true.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& codePoints) {
    codePoints.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        int more = 0;
        char32_t c = 0;
        char32_t least = 0;
        // The lead byte gives the number of continuation bytes and the smallest value allowed for
        // that length. C3 A9 gives 3, then 3 * 64 + 0x29 = U+00E9. C0 and C1 could only begin
        // overlong forms, and F5 upwards would pass U+10FFFF.
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, c = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, c = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Text that ends in the middle of a character is refused before the missing bytes are
        // read.
        if (size - i - 1 < static_cast<size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and ED
        // A0 80 to the surrogate U+D800.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        codePoints.push_back(c);
        i += 1 + more;
    }
    return true;
}

NameRules::NameRules() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    // When this throws, the destructor does not run, so freelocale never gets a null locale.
    if (locale_ == nullptr) {
        throw std::runtime_error("the C library has no C.UTF-8 locale to class names' letters by");
    }
}

NameRules::~NameRules() { freelocale(locale_); }

bool NameRules::Check(const std::string& given, std::string& name, std::string& problem) const {
    std::vector<char32_t> points;
    if (!DecodeUtf8(given, points)) {
        problem = "the name is not UTF-8 text";
        return false;
    }
    size_t first = 0;
    size_t last = points.size();
    while (first < last && points[first] == U' ') ++first;
    while (last > first && points[last - 1] == U' ') --last;
    if (last == first) {
        problem = "the name is empty";
        return false;
    }
    // Counts code points and not bytes: 24 letters of two bytes each still fit.
    if (last - first > MaxNameLength) {
        problem = "the name is longer than " + std::to_string(MaxNameLength) + " characters";
        return false;
    }
    for (size_t i = first; i < last; ++i) {
        const char32_t c = points[i];
        if (c == U' ') continue;
        // Tested ahead of the locale's classes, so these characters are refused however the C
        // library classes them.
        if (IsControl(c) || IsFormat(c)) {
            problem = "the name holds the control or format character " + Hex(c);
            return false;
        }
        const auto wide = static_cast<wint_t>(c);
        if (!iswalnum_l(wide, locale_) && !iswpunct_l(wide, locale_)) {
            problem = "the name holds " + Hex(c) + ", not a letter, digit, punctuation or space";
            return false;
        }
    }
    // The trimmed text is the given text's own bytes between the spaces.
    size_t begin = 0;
    for (size_t i = 0; i < first; ++i) ++begin;  // each leading space is one byte
    size_t end = given.size();
    // Trailing spaces are one byte each as well. "  Zoë " has 7 bytes and 6 code points; first is
    // 2 and last is 5, so begin is 2, end is 6, and the four bytes of "Zoë" remain.
    for (size_t i = points.size(); i > last; --i) --end;
    name = given.substr(begin, end - begin);
    return true;
}

}  // namespace server
