/*
 * Reads text a bounded line at a time and words the complaint about a bad line; ReadBoundedLine's
 * result and text go to LineReadProblem before parsing.
 */
#include "platform/text_reader.h"

namespace platform {

LineRead ReadBoundedLine(std::FILE* file, std::string& line, size_t longest) {
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF) {
        if (c == '\n') break;
        // CRs count here, as they are stripped only later: with `longest` 3, "abc" and LF passes
        // but "abc", CR, LF is TooLong.
        if (line.size() >= longest) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
    if (c == EOF) {
        if (std::ferror(file)) return LineRead::Failed;
        // A last line without LF still returns Line; the next call returns End.
        if (line.empty()) return LineRead::End;
    }
    // CR LF (and the CR CR LF some conversions make) end a line as LF does.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return LineRead::Line;
}

bool HasControlCharacter(const std::string& line) {
    for (const char c : line) {
        // Where char is signed, UTF-8 bytes from 0x80 up would otherwise compare as below 0x20.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return true;
    }
    return false;
}

std::string QuotedPiece(const std::string& text, size_t longest) {
    if (text.size() <= longest) return text;
    size_t cut = longest;
    // Back to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::string LineReadProblem(LineRead read, const std::string& line) {
    if (read == LineRead::TooLong) {
        return "the line is longer than " + std::to_string(LongestReadLine) + " characters";
    }
    // End and Failed get no message of their own, so callers must check for them.
    if (HasControlCharacter(line)) {
        return "a control character (a byte below space, as a NUL) in the line";
    }
    return std::string();
}

}  // namespace platform
