#include "scores/score_store.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <string_view>

#include "engine/date_stamp.h"
#include "engine/debug_log.h"
#include "engine/folders.h"
#include "engine/frame.h"
#include "engine/identity.h"
#include "engine/settings.h"
#include "platform/files.h"
#include "scores/counters.h"

// The keys and line-check constants come from the build (CMakeLists.txt), so the writer and the
// reader of a build always agree and the values live in one place.
#if !defined(GLOWHOP_ACCOUNT_KEY) || !defined(GLOWHOP_SCORE_KEY_TEXT) ||           \
    !defined(GLOWHOP_RECORD_SEPARATOR) || !defined(GLOWHOP_CHECKSUM_MULTIPLIER) || \
    !defined(GLOWHOP_CHECKSUM_MODULUS)
#error "the score file's keys and constants are set in CMakeLists.txt"
#endif

std::vector<Scores> ScoreList;
std::string LoginName, LoginPassword;
int ExtraTotals[27];
int ScoreRecordCount = 0;

namespace {

// Set by a load that found the file but could not read it, or must not replace it; cleared by
// the next load.
bool ScoreSaveBlocked = false;
// The last load read the file with damaged or missing lines: before a save replaces it, a copy
// of it as it was is kept beside it.
bool ScoreFileDamaged = false;
// The player has been told that the scores are not being saved; cleared by a save that works.
bool ScoreSaveFailureTold = false;

constexpr const char* ScoreFileName = "nuscores.dat";
constexpr const char* Rejected = "XXX";
constexpr const char* NoField = "-+-";
constexpr int64_t Multiplier = GLOWHOP_CHECKSUM_MULTIPLIER;
constexpr int64_t Modulus = GLOWHOP_CHECKSUM_MODULUS;
static_assert(Multiplier > 0, "the checksum multiplier is positive");
static_assert(Modulus > 1 && Modulus < 1000000, "a checksum is written as six digits");
static_assert(sizeof(GLOWHOP_ACCOUNT_KEY) - 1 == 8, "the account key has 8 characters");
static_assert(sizeof(GLOWHOP_RECORD_SEPARATOR) - 1 == 13, "the record separator has 13 characters");
static_assert(sizeof(GLOWHOP_SCORE_KEY_TEXT) - 1 > 0, "the default key needs its second text");

constexpr int ExtraTotalCount = 27;
constexpr int CounterLines = 40;
constexpr int CountersPerLine = 25;
constexpr int FirstRecordLine = 2 + CounterLines;  // 0-based: account, totals, counters
constexpr int BestCount = 30;
// A counter that reads below 0 was tampered with; it keeps this mark rather than a plausible value.
constexpr int DamagedCounter = -123456789;
// Longer lines than any the game writes are damage: cut, they fail their check.
constexpr size_t LongestScoreLine = 16384;

int Code(char c) { return static_cast<unsigned char>(c); }

// Each character of the two texts and a digit of the week number, folded into 33..126.
std::string MakeDefaultKey() {
    const std::string name = GameName;
    const std::string second = GLOWHOP_SCORE_KEY_TEXT;
    const std::string week = std::to_string(WeekNumber);
    const size_t length = std::max(name.size(), second.size());
    std::string key;
    key.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        const int digit = week[i % week.size()] - '0';
        const int step = static_cast<int>(i);
        key.push_back(
            static_cast<char>(33 + (Code(name[i % name.size()]) + 7 * digit + step) % 94));
        key.push_back(
            static_cast<char>(33 + (Code(second[i % second.size()]) + 11 * digit + 3 * step) % 94));
    }
    return key;
}

const std::string& KeyOrDefault(const std::string& key) { return key.empty() ? DefaultKey() : key; }

std::string SixDigits(int value) {
    std::string digits = std::to_string(value);
    return std::string(6 - std::min<size_t>(6, digits.size()), '0') + digits;
}

// Upper-case hex digits only: any other character counts 0.
int HexDigit(char c) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= '0' && c <= '9') return c - '0';
    return 0;
}

bool IsBlank(char c) { return Code(c) <= 32; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The fields of a line split once, read the way Field (engine/settings.h) reads them: the text
// trimmed, field n between separators, "-+-" past the last one, and fields 1 and 2 of a text
// without any separator both the whole text. Splitting once keeps a long record linear.
struct FieldList {
    std::vector<std::string_view> parts;
};

FieldList SplitFields(std::string_view text) {
    FieldList fields;
    text = Trim(text);
    size_t start = 0;
    for (size_t at = text.find('|'); at != std::string_view::npos; at = text.find('|', start)) {
        fields.parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.parts.push_back(text.substr(start));
    return fields;
}

std::string_view FieldOf(const FieldList& fields, int n) {
    if (fields.parts.size() == 1) return n == 1 || n == 2 ? fields.parts[0] : NoField;
    if (n < 1 || n > static_cast<int>(fields.parts.size())) return NoField;
    return fields.parts[n - 1];
}

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t Magnitude32(std::string_view text) {
    const int64_t value = ReadScoreNumber(std::string(text));
    return Clamp32(value < 0 ? (value == INT64_MIN ? INT64_MAX : -value) : value);
}

int32_t Number32(std::string_view text) { return Clamp32(ReadScoreNumber(std::string(text))); }

// The place after every record as new or newer, so records of the same time keep their order.
void InsertInPlace(Scores record) {
    const auto place = std::upper_bound(
        ScoreList.begin(), ScoreList.end(), record,
        [](const Scores& value, const Scores& entry) { return Compare(value, entry) < 0; });
    ScoreList.insert(place, std::move(record));
}

// Newest first; stable, and safe whatever times a damaged file brought in.
void SortScoreList() {
    std::stable_sort(ScoreList.begin(), ScoreList.end(),
                     [](const Scores& a, const Scores& b) { return Compare(a, b) < 0; });
}

bool ReadRecord(const std::string& line, Scores& record) {
    const std::string& separator = RecordSeparator();
    const size_t at = line.find(separator);
    const std::string_view whole(line);
    const std::string_view headText = at == std::string::npos ? whole : whole.substr(0, at);
    const std::string_view tailText =
        at == std::string::npos ? whole : whole.substr(at + separator.size());
    if (headText.find('|') == std::string_view::npos) return false;
    const FieldList head = SplitFields(headText);
    const FieldList tail = SplitFields(tailText);
    record = Scores{};
    record.Score = ReadScoreNumber(std::string(FieldOf(head, 1)));
    record.Name = std::string(Trim(FieldOf(head, 2)));
    record.Badges = Magnitude32(FieldOf(head, 3));
    record.Timestamp = ReadScoreNumber(std::string(FieldOf(head, 4)));
    record.Level = Magnitude32(FieldOf(head, 5));
    record.GameMode = Magnitude32(FieldOf(head, 6));
    record.GameFlags = Magnitude32(FieldOf(head, 7));
    record.Quit = Magnitude32(FieldOf(head, 8));
    for (int n = 1; n <= BestCount; ++n) record.Best[n] = Magnitude32(FieldOf(tail, n + 8));
    return true;
}

std::string RecordText(const Scores& record) {
    std::string text;
    text.reserve(256);
    auto add = [&text](const std::string& field) {
        text += field;
        text += '|';
    };
    add(std::to_string(record.Score));
    add("JNK");
    add(std::to_string(record.Badges));
    add(std::to_string(record.Timestamp));
    add(std::to_string(record.Level));
    add(std::to_string(record.GameMode));
    add(std::to_string(record.GameFlags));
    add(std::to_string(record.Quit));
    for (int n = 1; n <= BestCount; ++n) add(std::to_string(record.Best[n]));
    return text;
}

// The game never writes a line of blanks alone; such lines (an editor's, a mail program's, or
// doubled line ends) are dropped before the lines are read by their place.
bool IsEmptyLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// A line as any build writes one: hex digits in pairs, at least the two checks' length.
bool LooksScrambled(const std::string& line) {
    return line.size() >= 24 && line.size() % 2 == 0 &&
           line.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

bool IsPlainNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The totals line or a counter line as the game writes it: `count` numbers, each followed by
// "|".
bool HasNumberFields(const std::string& text, int count) {
    if (text.empty() || text.back() != '|' ||
        std::count(text.begin(), text.end(), '|') != static_cast<std::ptrdiff_t>(count)) {
        return false;
    }
    size_t start = 0;
    for (size_t at = text.find('|'); at != std::string::npos; at = text.find('|', start)) {
        if (!IsPlainNumber(std::string_view(text).substr(start, at - start))) return false;
        start = at + 1;
    }
    return true;
}

bool IsCounterLine(const std::string& text) {
    return HasNumberFields(text, CountersPerLine) || HasNumberFields(text, ExtraTotalCount);
}

// Says once, on the message line, that the games are not being kept.
void TellScoresNotSaved() {
    if (ScoreSaveFailureTold) return;
    ScoreSaveFailureTold = true;
    PostMessage("The scores could not be saved", 1);
}

// "YYYY-MM-DD-HHMMSS" of now, for the name of a kept copy.
std::string CopyDate() {
    const int64_t stamp = DateStamp();
    const std::string date = FormatStampDate(stamp);  // DD-MM-YYYY
    std::string time = FormatStampTime(stamp);        // HH:MM:SS
    time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
    if (date.size() < 10) return date + "-" + time;
    return date.substr(6) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2) + "-" + time;
}

// Keeps the damaged file as it was, as "nuscores.dat.bad-DATE" beside it, before the first save
// replaces it; false when no copy could be made (and the file must then stay).
bool KeepDamagedFile() {
    const std::string path = ScoreFilePath();
    if (platform::FileType(path) != platform::FileRegular) return true;
    const std::string base = path + ".bad-" + CopyDate();
    for (int n = 1; n <= 99; ++n) {
        const std::string copy = n == 1 ? base : base + "-" + std::to_string(n);
        if (platform::CopyToNewFile(path, copy)) {
            LogLine("\tnuscores.dat had damaged lines: it is kept as it was in " +
                    copy.substr(copy.rfind('/') + 1));
            return true;
        }
    }
    LogLine("\tnuscores.dat had damaged lines and could not be copied aside");
    return false;
}

// The account line's name and password exactly as they stand, blanks at their ends included, so
// that saving writes back what was read. A line without "|" gives its whole text to both, as the
// settings' field reader would.
void ReadAccount(const std::string& account) {
    const size_t bar = account.find('|');
    if (bar == std::string::npos) {
        LoginName = LoginPassword = account;
        return;
    }
    LoginName = account.substr(0, bar);
    const size_t end = account.find('|', bar + 1);
    LoginPassword = account.substr(bar + 1, end == std::string::npos ? end : end - bar - 1);
}

}  // namespace

void ResetScoreStore() {
    ScoreSaveBlocked = false;
    ScoreFileDamaged = false;
    ScoreSaveFailureTold = false;
    ScoreList.clear();
    LoginName.clear();
    LoginPassword.clear();
    std::fill(std::begin(ExtraTotals), std::end(ExtraTotals), 0);
    ScoreRecordCount = 0;
}

int Compare(const Scores& a, const Scores& b) {
    const uint64_t difference =
        static_cast<uint64_t>(b.Timestamp) - static_cast<uint64_t>(a.Timestamp);
    return static_cast<int32_t>(static_cast<uint32_t>(difference));
}

int Checksum(const std::string& text) {
    // The multiplier factors out: sum code x position first, reduced now and then so no length
    // of text overflows, then multiply once.
    uint64_t sum = 0;
    const uint64_t modulus = static_cast<uint64_t>(Modulus);
    for (size_t i = 1; i <= text.size(); ++i) {
        const uint64_t position = i < modulus ? i : i % modulus;
        sum += static_cast<uint64_t>(Code(text[i - 1])) * position;
        if ((i & 0xFFFF) == 0) sum %= modulus;
    }
    return static_cast<int>(sum % modulus * (static_cast<uint64_t>(Multiplier) % modulus) %
                            modulus);
}

namespace {

// Character i (from 1) XOR key character (i mod key length), in place.
void XorKeyInPlace(std::string& text, const std::string& key) {
    if (key.empty()) return;
    size_t keyAt = 1 % key.size();
    for (char& c : text) {
        c = static_cast<char>(Code(c) ^ Code(key[keyAt]));
        if (++keyAt == key.size()) keyAt = 0;
    }
}

// RotateRight by `k` (taken modulo the length), in place.
void RotateRightInPlace(std::string& text, int64_t k) {
    const int64_t length = static_cast<int64_t>(text.size());
    if (length == 0) return;
    const int64_t right = ((k % length) + length) % length;
    std::rotate(text.begin(), text.begin() + (length - right) % length, text.end());
}

}  // namespace

std::string RotateLeft(const std::string& text, int k) {
    const int64_t length = static_cast<int64_t>(text.size());
    if (length == 0) return text;
    std::string out = text;
    std::rotate(out.begin(), out.begin() + ((k % length) + length) % length, out.end());
    return out;
}

std::string RotateRight(const std::string& text, int k) {
    std::string out = text;
    RotateRightInPlace(out, k);
    return out;
}

std::string XorKey(const std::string& text, const std::string& key) {
    std::string out = text;
    XorKeyInPlace(out, key);
    return out;
}

std::string Scramble(const std::string& text, const std::string& keyText) {
    const std::string& key = KeyOrDefault(keyText);
    const int first = Checksum(text);
    const std::string inner = text.empty() ? std::string() : RotateLeft(text, first % text.size());
    const std::string keyed = XorKey(inner + SixDigits(first), key);
    const int second = Checksum(keyed);
    const std::string outer =
        XorKey(RotateLeft(keyed, second % keyed.size()) + SixDigits(second), key);
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * outer.size());
    for (char c : outer) {
        hex.push_back(Digits[Code(c) >> 4]);
        hex.push_back(Digits[Code(c) & 15]);
    }
    return hex;
}

std::string Unscramble(const std::string& text, const std::string& keyText) {
    const std::string& key = KeyOrDefault(keyText);
    const size_t count = text.size() / 2;
    // The two checksums alone take twelve characters.
    if (count < 12) return Rejected;
    // One buffer worked in place, undoing Scramble's steps in turn: a score file has thousands
    // of these lines.
    static const auto digits = [] {
        std::array<uint8_t, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = static_cast<uint8_t>(HexDigit(static_cast<char>(c)));
        return table;
    }();
    std::string work(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        work[i] = static_cast<char>(digits[Code(text[2 * i])] * 16 + digits[Code(text[2 * i + 1])]);
    }
    XorKeyInPlace(work, key);
    const int64_t second = ReadScoreNumber(work.substr(count - 6));
    work.resize(count - 6);
    RotateRightInPlace(work, second);
    if (Checksum(work) != second) return Rejected;

    XorKeyInPlace(work, key);
    if (work.size() < 6) return Rejected;
    const int64_t first = ReadScoreNumber(work.substr(work.size() - 6));
    work.resize(work.size() - 6);
    RotateRightInPlace(work, first);
    if (Checksum(work) != first) return Rejected;
    return work;
}

int64_t HexValue(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) value = value * 16 + static_cast<uint64_t>(HexDigit(c));
    return static_cast<int64_t>(value);
}

int64_t ReadScoreNumber(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // Held as a magnitude and stopped at the clamp, so no run of digits overflows.
    constexpr uint64_t Largest = static_cast<uint64_t>(INT64_MAX);
    uint64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        magnitude = magnitude > (Largest + 1 - digit) / 10 ? Largest + 1 : magnitude * 10 + digit;
        ++at;
    }
    if (negative) return magnitude > Largest ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(std::min(magnitude, Largest));
}

const std::string& AccountKey() {
    static const std::string key = GLOWHOP_ACCOUNT_KEY;
    return key;
}

const std::string& DefaultKey() {
    static const std::string key = MakeDefaultKey();
    return key;
}

const std::string& RecordSeparator() {
    static const std::string separator = GLOWHOP_RECORD_SEPARATOR;
    return separator;
}

std::string ScoreFilePath() { return PlayerGameFolder + ScoreFileName; }

void LoadScores() {
    ScoreRecordCount = 0;
    const std::string path = ScoreFilePath();
    // Saving over a file we could not read would lose every game in it.
    ScoreSaveBlocked = false;
    ScoreFileDamaged = false;
    // The player's folder said once, at start-up, why nothing will be saved there.
    if (!PlayerFilesWritable()) ScoreSaveBlocked = true;
    if (!PlayerFilesReadable()) return;
    // A save cut short by a kill leaves its temporary file behind; the file itself is whole.
    if (PlayerFilesWritable()) platform::RemoveSaveLeftovers(path);
    const int type = platform::FileType(path);
    if (type == platform::FileFolder) {
        ScoreSaveBlocked = true;
        LogLine("\tnuscores.dat is a folder: the scores will not be saved");
        return;
    }
    if (platform::IsSpecialFile(path)) {
        // A device or a FIFO (or a link to one): a save would put a plain file in its place.
        ScoreSaveBlocked = true;
        LogLine("\tnuscores.dat is not a regular file: the scores will not be saved");
        return;
    }
    std::vector<std::string> lines;
    if (type != platform::FileRegular) return;
    if (!platform::ReadTextLines(path, lines, LongestScoreLine)) {
        ScoreSaveBlocked = true;
        LogLine("\tnuscores.dat could not be read: the scores will not be saved over it");
        return;
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(), IsEmptyLine), lines.end());
    // A short file reads its missing lines as empty, so they fail their check and read as 0.
    auto line = [&lines](size_t index) {
        return index < lines.size() ? lines[index] : std::string();
    };
    // What failed, to tell a damaged file (copied aside before it is replaced) from one that is
    // not ours to replace at all (another build's keys, or nothing readable left).
    const std::string accountText = Unscramble(line(0), AccountKey());
    const bool accountFailed = !lines.empty() && accountText == Rejected;
    int headPresent = 0, headPassed = 0, failures = accountFailed ? 1 : 0;

    ReadAccount(accountText);

    const std::string totalsText = Unscramble(line(1));
    const FieldList totals = SplitFields(totalsText);
    for (int k = 0; k < ExtraTotalCount; ++k) ExtraTotals[k] = Number32(FieldOf(totals, k + 1));
    headPresent += lines.size() > 1;
    headPassed += lines.size() > 1 && totalsText != Rejected;
    // A line that passes but has another line's shape: the head has shifted.
    failures += totalsText != Rejected && !HasNumberFields(totalsText, ExtraTotalCount);

    for (int r = 0; r < CounterLines; ++r) {
        const std::string text = Unscramble(line(2 + r));
        const FieldList counters = SplitFields(text);
        for (int k = 0; k < CountersPerLine; ++k) {
            const int32_t value = Number32(FieldOf(counters, k + 1));
            LifetimeCounters[CountersPerLine * r + k] = value < 0 ? DamagedCounter : value;
        }
        headPresent += lines.size() > static_cast<size_t>(2 + r);
        headPassed += lines.size() > static_cast<size_t>(2 + r) && text != Rejected;
        failures += text != Rejected && !HasNumberFields(text, CountersPerLine);
    }
    failures += headPresent - headPassed;
    // Lines missing from the head were lost somewhere.
    if (!lines.empty() && lines.size() < FirstRecordLine) failures += 1;

    ScoreList.clear();
    Scores record;
    int scrambledFailed = 0;
    for (size_t index = FirstRecordLine; index < lines.size(); ++index) {
        if (lines[index].size() <= 2) continue;
        const std::string text = Unscramble(lines[index]);
        if (text == Rejected) scrambledFailed += LooksScrambled(lines[index]);
        // A counter line out of its place (a copy cut and joined wrongly) is no game.
        if (text == Rejected || IsCounterLine(text) || !ReadRecord(text, record)) {
            failures += 1;
            continue;
        }
        ScoreList.push_back(std::move(record));
        ScoreRecordCount += 1;
    }
    // One stable sort gives the order that putting each record in its place would (after any of
    // the same time), without moving the list for every line of a file saved out of order.
    SortScoreList();
    LogLine("\tScore records read: " + std::to_string(ScoreRecordCount));

    // Nothing of the head passed (or, of a file of one line, its account line failed), or no
    // record did where records stand: a build with other keys wrote it, or it is mangled past
    // reading. Saving would put an empty store in its place.
    const bool headFailed = headPresent > 0 ? headPassed == 0 : accountFailed;
    if (headFailed || (ScoreRecordCount == 0 && scrambledFailed > 0)) {
        ScoreSaveBlocked = true;
        LogLine("\tnuscores.dat did not pass its checks: the scores will not be saved");
        return;
    }
    ScoreFileDamaged = failures > 0;
    if (!platform::FileWritable(path)) {
        ScoreSaveBlocked = true;
        LogLine("\tnuscores.dat is read-only: the scores will not be saved");
    }
}

bool ScoreSavesHeld() { return ScoreSaveBlocked; }

bool SaveScores() {
    // The reason was logged when the file was read; the player hears of it at the first save.
    if (ScoreSaveBlocked) {
        TellScoresNotSaved();
        return false;
    }
    SortScoreList();
    std::vector<std::string> lines;
    lines.reserve(FirstRecordLine + ScoreList.size());
    lines.push_back(Scramble(LoginName + "|" + LoginPassword, AccountKey()));

    std::string totals;
    for (int k = 0; k < ExtraTotalCount; ++k) totals += std::to_string(ExtraTotals[k]) + "|";
    lines.push_back(Scramble(totals));

    for (int r = 0; r < CounterLines; ++r) {
        std::string counters;
        for (int k = 0; k < CountersPerLine; ++k) {
            counters += std::to_string(LifetimeCounters[CountersPerLine * r + k]) + "|";
        }
        lines.push_back(Scramble(counters));
    }

    for (const Scores& record : ScoreList) lines.push_back(Scramble(RecordText(record)));

    // Written whole beside the old file and renamed over it, so a kill keeps the old one.
    if (ScoreFileDamaged && KeepDamagedFile()) ScoreFileDamaged = false;
    if (!ScoreFileDamaged && platform::WriteTextFileAtomic(ScoreFilePath(), lines)) {
        ScoreSaveFailureTold = false;
        return true;
    }
    // Everything stays in memory for the next save point to try again.
    LogLine("\tThe scores could not be saved");
    TellScoresNotSaved();
    return false;
}

void ReloadScores() {
    if (SaveScores()) LoadScores();
}

void AddRecord(const Scores& record) {
    InsertInPlace(record);
    SaveScores();
}
