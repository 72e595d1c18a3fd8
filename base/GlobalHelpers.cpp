/*
 * Supplies the helper functions that the rest of the program shares: texts from the string table,
 * message boxes, file and path checks, formatting, date parsing, auto-completion, child processes,
 * XML text and the names of registered programs. A message usually runs from LoadResString through
 * FormatStringArgs to ShowMessageBox, which adds caption and button labels and hands the request
 * to the platform. Little state is kept: the language, the dialog translation switch, the flash
 * settings source and the reference completer. The language should be selected before texts are
 * loaded, because a text already fetched does not change with it. Failure is mostly told by an
 * empty string, 0, false or nullptr; an index out of range and a valid date before 1900 throw.
 */
#include "base/GlobalHelpers.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <pugixml.hpp>
#include <wx/filename.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Handed to posix_spawn so that a launched program inherits this process's environment; POSIX
// leaves the declaration to the program.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The path goes over as UTF-8 bytes, so names with accents do not depend on the locale.
fs::path ToFsPath(const wxString& path)
{
    return fs::path(std::string(path.utf8_str()));
}

// Follows symbolic links, so a link to a folder counts as a folder and a dangling link as missing.
// On false st is not filled in, and callers read it after true only.
bool StatPath(const wxString& path, struct stat& st)
{
    return !path.empty() && ::stat(path.utf8_str(), &st) == 0;
}

} // namespace

// ---------------------------------------------------------------- string resources

wxString LoadResString(unsigned id)
{
    return StringTable::Load(id);
}

// Replaces %1 to %9 by position. A number without an argument stays as written: "%1 of %3" with
// the arguments "2" and "5" gives "2 of %3". Inserted text is not scanned again, so a '%' inside a
// file name does no harm. There are no two-digit numbers: "%10" is argument 1 followed by "0".
wxString FormatStringArgs(const wxString& text, std::initializer_list<wxString> args)
{
    wxString result;
    result.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c == '%' && i + 1 < text.length()) {
            const wxUniChar digit = text[i + 1];
            if (digit >= '1' && digit <= '9') {
                const size_t index = static_cast<size_t>(digit.GetValue() - '1');
                if (index < args.size()) {
                    result += *(args.begin() + index);
                    // Steps over the digit; the loop's own increment steps over the '%'.
                    ++i;
                    continue;
                }
            }
        }
        result += c;
    }
    return result;
}

wxString FormatResString(unsigned id, std::initializer_list<wxString> args)
{
    return FormatStringArgs(LoadResString(id), args);
}

// The texts are loaded at the first access, in the language in force then. Once the count matches
// they are not fetched again, so a later change of language does not reach an array already
// filled.
wxString& CResourceStringArray::GetAt(size_t index)
{
    if (GetCount() != m_count)
        LoadStrings();
    if (index >= GetCount())
        throw std::out_of_range("CResourceStringArray index out of range");
    return wxArrayString::operator[](index);
}

void CResourceStringArray::LoadStrings()
{
    for (size_t i = 0; i < m_count; ++i)
        Add(LoadResString(m_ids[i]));
}

// ---------------------------------------------------------------- language

namespace {
// Atomic, so any thread may read them without a lock. They are two separate values, though, and a
// reader can see one changed before the other.
std::atomic<int> g_language{LANGUAGE_ENGLISH};
std::atomic<bool> g_dialogsTranslation{false};
} // namespace

int GetProgramLanguage()
{
    return g_language;
}

void SetProgramLanguage(int language)
{
    g_language = language;
}

bool GetStandardDialogsTranslation()
{
    return g_dialogsTranslation;
}

void SetStandardDialogsTranslation(bool on)
{
    g_dialogsTranslation = on;
}

// Both conditions are needed: with the switch on and the language English, message boxes keep
// their standard labels.
bool IsSpanishTranslationOn()
{
    return g_language == LANGUAGE_SPANISH && g_dialogsTranslation;
}

// Returns the language now in force, which can differ from the one requested: when the Spanish
// library does not load, the program runs in English. An empty path means the default place of the
// library.
int SelectProgramLanguage(int requested, const wxString& spanishLibraryPath)
{
    if (requested == LANGUAGE_SPANISH &&
        StringTable::LoadSpanishLibrary(spanishLibraryPath.empty() ? StringTable::DefaultSpanishLibraryPath()
                                                                   : spanishLibraryPath)) {
        SetProgramLanguage(LANGUAGE_SPANISH);
        return LANGUAGE_SPANISH;
    }
    // The module goes together with the language number, so no Spanish module chosen earlier stays
    // current after a switch to English.
    StringTable::SetCurrentModule(nullptr);
    SetProgramLanguage(LANGUAGE_ENGLISH);
    return LANGUAGE_ENGLISH;
}

// ---------------------------------------------------------------- message boxes

// The labels travel with the box request, so no window hook is needed to relabel the
// buttons once the box is up.
MessageBoxButtonLabels TranslatedMessageBoxLabels()
{
    // Fields left unset keep the defaults of the request, which is what happens to all of them
    // when the translation is off.
    MessageBoxButtonLabels labels;
    if (IsSpanishTranslationOn()) {
        labels.cancel = LoadResString(42765);
        labels.ok = LoadResString(42764);
        labels.yes = LoadResString(50232);
    }
    return labels;
}

int ShowMessageBoxId(unsigned promptId, unsigned type, unsigned helpId)
{
    return ShowMessageBox(LoadResString(promptId), type, helpId);
}

int ShowMessageBox(const wxString& text, unsigned type, unsigned /*helpId: no context help here*/)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = LoadResString(57344);
    request.type = type;
    request.labels = TranslatedMessageBoxLabels();
    return PlatformMessageBox(request);
}

// Unlike ShowMessageBox, this takes an owner window and a caption; an empty caption falls back to
// the same text, 57344.
int ShowWindowMessageBox(wxWindow* owner, const wxString& text, const wxString& caption, unsigned type)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = caption.empty() ? LoadResString(57344) : caption;
    request.type = type;
    request.labels = TranslatedMessageBoxLabels();
    return PlatformMessageBox(request);
}

// 0 means that no reason is known for the code. FormatImageLoadError relies on it to leave the
// reason out, so a new code needs its own text here to be explained to the user.
unsigned GetImageLoadErrorReasonId(int code)
{
    switch (code) {
    case IMAGE_ERROR_OPEN: return 51819;
    case IMAGE_ERROR_SUBTYPE: return 51818;
    case IMAGE_ERROR_NOT_FOUND: return 51817;
    case IMAGE_ERROR_FORMAT: return 51816;
    case IMAGE_ERROR_FILENAME: return 51815;
    case IMAGE_ERROR_READ: return 51814;
    default: return 0;
    }
}

wxString FormatImageLoadError(const wxString& path, int code)
{
    // An unknown reason is passed on as an empty argument, and the end of the sentence is then
    // cut. The cut is limited to the text's length, so a missing or very short string does not
    // underflow.
    const unsigned reasonId = GetImageLoadErrorReasonId(code);
    wxString text = FormatResString(32856, {path, reasonId ? LoadResString(reasonId) : wxString()});
    // Without a reason the line break and the closing dot go, leaving "cannot be loaded.".
    if (!reasonId)
        text.RemoveLast(std::min<size_t>(3, text.length()));
    return text;
}

void ShowImageLoadError(const wxString& path, int code)
{
    ShowMessageBox(FormatImageLoadError(path, code), MB_ICONERROR, 0);
}

// ---------------------------------------------------------------- files and paths

bool FileExists(const wxString& path)
{
    // Whatever exists and is not a folder counts as a file, devices and pipes included.
    struct stat st;
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const wxString& path)
{
    if (path.empty())
        return false;
    // One trailing separator is dropped, so "/home/" and "/home" give the same answer. The length
    // test keeps "/" from becoming empty.
    wxString folder(path);
    if (folder.length() > 1 && Paths::EndsWithSeparator(folder))
        folder.RemoveLast();
    if (folder == "/")
        return true;
    struct stat st;
    return StatPath(folder, st) && S_ISDIR(st.st_mode);
}

// Three kinds of answer: 0 when nothing is there, -1 for a folder, otherwise the time of the last
// change in seconds since 1970.
int64_t GetFileModifiedTime64(const wxString& path)
{
    struct stat st;
    if (!StatPath(path, st))
        return 0;
    if (S_ISDIR(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_mtime);
}

bool IsFolderMissingOrEmpty(const wxString& folder)
{
    if (!FolderExists(folder))
        return true;
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(folder), ec);
    // A folder that exists but cannot be opened is reported like an empty one, so true is no proof
    // that the folder holds no files.
    return ec || it == fs::directory_iterator();
}

wxString GetFileNameFromPath(const wxString& path, bool stripExtension)
{
    wxString name = Paths::FileNameOf(path);
    if (stripExtension) {
        const size_t dot = name.find_last_of('.');
        // The last dot counts, so "a.tar.gz" becomes "a.tar". A dot in first place is part of the
        // name: ".profile" stays whole.
        if (dot != wxString::npos && dot > 0)
            name.Truncate(dot);
    }
    return name;
}

// In lower case and without the dot, "Photo.JPG" giving "jpg", so callers can compare with plain
// lower-case texts. A name without an extension gives an empty string.
wxString GetFileExtension(const wxString& path)
{
    return Paths::ExtensionOf(path).Mid(1).Lower();
}

// True for "/", "C:" and "C:\"; "C:x" is not a root, since the third character must be a
// separator. What stands before the colon is not checked.
bool IsDriveRootPath(const wxString& path)
{
    if (path == "/")
        return true;
    if (path.length() == 2)
        return path[1] == ':';
    return path.length() == 3 && path[1] == ':' && Paths::IsSeparator(path[2]);
}

// Changes the caller's string in place; which separator is added is up to Paths, whatever the name
// says.
void AddTrailingBackslash(wxString& path)
{
    path = Paths::WithTrailingSeparator(path);
}

// Meant for a bare name, not a path: separators are replaced too, so "a/b" becomes "a-b". One
// character replaces one, as in "Psalm 23: Why?" to "Psalm 23# Why$". Different names can end up
// the same, so a caller still has to look for an existing file.
wxString MakeSafeFileName(const wxString& name)
{
    wxString result;
    result.reserve(name.length());
    for (wxUniChar c : name) {
        switch (c.GetValue()) {
        case ':': result += '#'; break;
        case '?': result += '$'; break;
        case '\\': case '/': case '>': case '<': case '\'': case '"': case '*': case '`': case '|':
            result += '-';
            break;
        default: result += c;
        }
    }
    return result;
}

// The toolkit creates the file to reserve its name, so the caller receives an existing empty file
// and has to remove it when done. The result is empty when there is no temporary folder or the
// file cannot be created.
wxString MakeTempFileName()
{
    const wxString folder = wxFileName::GetTempDir();
    if (folder.empty())
        return wxString();
    return wxFileName::CreateTempFileName(Paths::Join(folder, "cv"));
}

// Looks for a blank and one digit in brackets at the end, with at least one character in front: "a
// (2)" matches, " (2)" and "a (12)" do not.
bool HasCopyNumberSuffix(const wxString& text)
{
    const size_t n = text.length();
    if (n < 5)
        return false;
    return text[n - 4] == ' ' && text[n - 3] == '(' && wxIsdigit(text[n - 2]) && text[n - 1] == ')';
}

// Counts the number at the end of the name up to the first name not yet in use. "Song 007.txt"
// splits into base "Song 00" and number 7, giving "Song 008.txt"; "Song.txt" has no number and
// gives "Song1.txt". Nothing is created, so the name is not reserved for the caller.
wxString MakeNextNumberedFileName(const wxString& path)
{
    const wxString folder = Paths::FolderOf(path);
    const wxString fileName = Paths::FileNameOf(path);
    const wxString extension = Paths::ExtensionOf(fileName);
    const wxString name = fileName.Left(fileName.length() - extension.length());

    size_t digits = name.length();
    while (digits > 0 && wxIsdigit(name[digits - 1]))
        --digits;
    // Leading zeros of the number stay in the base, but never its last digit.
    size_t first = digits;
    while (first + 1 < name.length() && name[first] == '0')
        ++first;
    long long number = 1;
    if (digits < name.length()) {
        // A number too long for 64 bits, or one that adding 1 would overflow, counts as 0, so the
        // numbering starts again at 1.
        unsigned long long value = 0;
        if (!name.Mid(first).ToULongLong(&value) || value >= 0x7fffffffffffffffULL)
            value = 0;
        number = static_cast<long long>(value) + 1;
    }
    const wxString base = name.Left(first);
    auto candidate = [&](long long n) { return folder + base + wxString::Format("%lld", n) + extension; };
    while (FileExists(candidate(number)))
        ++number;
    return candidate(number);
}

// Builds a file dialog filter in the toolkit's form, description then '|' then patterns. For
// "*.jpg, *.png" the user sees the list as given, while the pattern part becomes "*.jpg;*.png",
// which the toolkit needs.
wxString MakeFileFilterEntry(unsigned descriptionId, const wxString& extensions)
{
    wxString patterns(extensions);
    patterns.Replace(",", ";");
    patterns.Replace(" ", "");
    return wxString::Format("%s (%s)|%s", LoadResString(descriptionId), extensions, patterns);
}

namespace {
FlashGrabSettings NoFlashGrabSettings()
{
    return {};
}
// Never null: it starts with the empty settings, and the setter puts them back when given null, so
// IsFlashGrabFile can call it without a check.
std::atomic<FlashGrabSettingsSource> g_flashGrabSource{&NoFlashGrabSettings};
} // namespace

void SetFlashGrabSettingsSource(FlashGrabSettingsSource source)
{
    g_flashGrabSource = source ? source : &NoFlashGrabSettings;
}

// Mode -1 takes every file. A positive mode is a size limit in KB: with 500, a file of 512001
// bytes counts and one of 512000 does not. A file within the limit, like any file when the mode is
// 0, still counts if the settings list its name.
bool IsFlashGrabFile(const wxString& path)
{
    const FlashGrabSettings settings = g_flashGrabSource.load()();
    if (settings.FlashGrabMode == -1)
        return true;
    if (settings.FlashGrabMode > 0) {
        // The limit is taken as a signed 32-bit value, as the option has always been read.
        const int32_t limit = static_cast<int32_t>(static_cast<uint32_t>(settings.FlashGrabMode) * 1024u);
        struct stat st;
        // A file that cannot be read has size 0, so it does not pass a positive limit and goes on
        // to the comparison by name.
        const int64_t size = StatPath(path, st) ? static_cast<int64_t>(st.st_size) : 0;
        if (size > limit)
            return true;
    }
    const wxString name = GetFileNameFromPath(path);
    for (const wxString& broken : settings.BrokenSWF)
        if (name.CmpNoCase(broken) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- text formatting

wxString FormatDurationMs(uint32_t milliseconds, bool raw, bool shortForm)
{
    if (raw)
        return wxString::Format("%u", milliseconds);
    // Minutes wrap at the hour and the short form shows no hours: 3725000 ms is "01:02:05" in full
    // but "02:05" in short form. The raw form gives the plain number of milliseconds.
    const unsigned minutes = milliseconds / 60000 % 60;
    const unsigned seconds = milliseconds / 1000 % 60;
    if (shortForm)
        return wxString::Format("%02u:%02u", minutes, seconds);
    return wxString::Format("%02u:%02u:%02u", milliseconds / 3600000, minutes, seconds);
}

// Takes bytes and adds one KB after the division, so an existing small file does not show as 0:
// 1023 bytes give "1 KB" and 1024 give "2 KB". Sizes below 1 stand for a missing file.
wxString FormatSizeKB(long long size)
{
    if (size < 1)
        return "Not found";
    return wxString::Format("%lld KB", size / 1024 + 1);
}

// Rounds to the nearest KB, unlike FormatSizeKB: 1536 bytes give "2 KB". The change to MB comes
// above 1024000 bytes but divides by 1048576, so the smallest values shown are just under one,
// such as "0.98 MB".
wxString FormatFileSize(long long size)
{
    if (size <= 1024)
        return "1 KB";
    if (size > 1024000)
        // Always a decimal point, whatever the locale.
        return wxString::FromCDouble(static_cast<double>(size) / 1048576.0, 2) + " MB";
    return wxString::Format("%lld KB", (size + 512) / 1024);
}

// The singular is used for every count below 2, so 0 takes it as well.
wxString FormatCountWithNoun(int count, unsigned singularId, unsigned pluralId)
{
    return wxString::Format("%d %s", count, LoadResString(count < 2 ? singularId : pluralId));
}

wxString FormatInt(int value)
{
    return wxString::Format("%d", value);
}

// The lengths are compared first because strcasecmp stops at a zero byte and would not see that
// one string goes on behind it.
bool EqualsNoCaseA(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Compares by character value, without regard to locale or case, and reduces the result to -1, 0
// or 1, so callers may test for those exact values.
int CompareStringsOrdinal(const wxString& a, const wxString& b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

namespace {
// One body for both string types. The value runs from behind the '=' to the next '&' or the end:
// for "a=1&b=2" the name "b" gives "2". It is returned as it stands, without decoding of percent
// signs. A missing parameter and an empty one both give an empty string.
template <typename String>
String UrlParam(const String& query, const String& name)
{
    const size_t start = query.find(name + "=");
    if (name.empty() || start == String::npos)
        return String();
    const size_t value = start + name.length() + 1;
    const size_t end = query.find('&', value);
    return query.substr(value, end == String::npos ? String::npos : end - value);
}
} // namespace

wxString GetUrlParamW(const wxString& query, const wxString& name)
{
    return UrlParam(query, name);
}

std::string GetUrlParamA(const std::string& query, const std::string& name)
{
    return UrlParam(query, name);
}

// ---------------------------------------------------------------- dates

COleException::COleException(long code) : std::runtime_error("date out of range"), m_sc(code) {}

namespace {

// Reads the numbers of a date text and its AM/PM mark; false on anything else.
bool ReadDateFields(const wxString& text, std::vector<long>& numbers, std::vector<wxUniChar>& separators,
                    int& meridiem)
{
    // 0 stands for no mark, 1 for AM and 2 for PM.
    meridiem = 0;
    size_t i = 0;
    const size_t n = text.length();
    while (i < n) {
        const wxUniChar c = text[i];
        if (wxIsdigit(c)) {
            long value = 0;
            size_t digits = 0;
            while (i < n && wxIsdigit(text[i])) {
                // At most four digits to a number: enough for a year, and value cannot overflow. A
                // date written without separators, such as "20240131", fails here.
                if (++digits > 4)
                    return false;
                value = value * 10 + (text[i].GetValue() - '0');
                ++i;
            }
            numbers.push_back(value);
        } else if (c == ' ' || c == '\t') {
            // Blanks end a number but are not recorded, so ParseDateToTime64 can match the count
            // of separators against the count of numbers.
            ++i;
        } else if (c == '.' || c == '/' || c == '-' || c == ':') {
            separators.push_back(c);
            ++i;
        } else {
            // The mark is accepted once and in either case. Any other letter, or a second mark,
            // makes the whole text invalid.
            const wxString rest = text.Mid(i).Upper();
            if (meridiem || !(rest.StartsWith("AM") || rest.StartsWith("PM")))
                return false;
            meridiem = rest[0] == 'A' ? 1 : 2;
            i += 2;
        }
    }
    return true;
}

// Goes by the number of digits typed, not by the value: "24" becomes 2024, while "0024" stays the
// year 24.
int ExpandYear(long year, size_t digits)
{
    // Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
    if (digits <= 2)
        return static_cast<int>(year < 30 ? 2000 + year : 1900 + year);
    return static_cast<int>(year);
}

size_t DigitsOfYear(const wxString& text, bool yearFirst)
{
    // Length of the year's digit run: the first run for year-first texts, else the third.
    size_t run = 0, runs = 0, i = 0;
    while (i < text.length()) {
        if (wxIsdigit(text[i])) {
            size_t len = 0;
            while (i < text.length() && wxIsdigit(text[i])) {
                ++len;
                ++i;
            }
            // The counter goes up at each run of digits, whether or not it is the wanted one. In
            // "3/7/24" the run with index 2 is "24", so the result is 2.
            if (runs++ == (yearFirst ? 0u : 2u))
                run = len;
        } else {
            ++i;
        }
    }
    return run;
}

// The month is checked before it serves as an index into the table. February gets its 29th day by
// the Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsValidDate(int year, int month, int day)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace

// Understands day.month.year, month/day/year and year-month-day, each with an optional time and AM
// or PM, and reads them as local time. Text it does not understand gives 0. A well-formed date
// before 1900 throws COleException instead, so callers need to handle both.
int64_t ParseDateToTime64(const wxString& input)
{
    const wxString text = wxString(input).Trim(true).Trim(false);
    std::vector<long> numbers;
    std::vector<wxUniChar> separators;
    int meridiem = 0;
    if (text.empty() || !ReadDateFields(text, numbers, separators, meridiem) || numbers.size() < 3 ||
        numbers.size() > 6 || separators.size() < 2)
        return 0;

    const wxUniChar dateSeparator = separators[0];
    if (separators[1] != dateSeparator)
        return 0;
    for (size_t i = 2; i < separators.size(); ++i)
        if (separators[i] != ':')
            return 0;
    // Past the two date separators, a time of n numbers needs n - 1 colons. "1.2.2024 10:30" has
    // five numbers and three separators: 3 - 2 equals 5 - 4. A date alone must have no colon.
    if (separators.size() - 2 != (numbers.size() > 3 ? numbers.size() - 4 : 0))
        return 0;

    const size_t dot = text.find('.');
    const bool german = dot != wxString::npos && dot > 0;
    int year, month, day;
    if (german) {
        if (dateSeparator != '.')
            return 0;
        day = static_cast<int>(numbers[0]);
        month = static_cast<int>(numbers[1]);
        year = ExpandYear(numbers[2], DigitsOfYear(text, false));
    } else if (dateSeparator == '/') {
        month = static_cast<int>(numbers[0]);
        day = static_cast<int>(numbers[1]);
        year = ExpandYear(numbers[2], DigitsOfYear(text, false));
    } else if (dateSeparator == '-' && DigitsOfYear(text, true) == 4) {
        year = static_cast<int>(numbers[0]);
        month = static_cast<int>(numbers[1]);
        day = static_cast<int>(numbers[2]);
    } else {
        return 0;
    }
    int hour = numbers.size() > 3 ? static_cast<int>(numbers[3]) : 0;
    const int minute = numbers.size() > 4 ? static_cast<int>(numbers[4]) : 0;
    const int second = numbers.size() > 5 ? static_cast<int>(numbers[5]) : 0;
    if (numbers.size() == 4)
        return 0; // an hour needs its minutes
    // Twelve is the special case: 12 AM becomes 0 and 12 PM stays 12, through hour % 12. A mark
    // without a time fails here, since the hour is then 0.
    if (meridiem) {
        if (hour < 1 || hour > 12)
            return 0;
        hour = hour % 12 + (meridiem == 2 ? 12 : 0);
    }
    if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return 0;
    // Comes after the validity check, so "31.2.1899" gives 0 as an impossible date, while
    // "1.1.1899" throws.
    if (year < 1900)
        throw COleException(static_cast<long>(0x80004005L)); // E_FAIL

    std::tm tm{};
    // The C structure counts years from 1900 and months from 0.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1; // the system decides daylight saving
    return static_cast<int64_t>(std::mktime(&tm));
}

// ---------------------------------------------------------------- auto-completion

bool ComputeAutoCompletion(const wxString& typed, const wxString& completion, AutoCompletion& result)
{
    // The completion has to be longer than the typed text and begin with it, case aside. "gen"
    // with "Genesis" gives the text "Genesis" with 3 to 7 selected, so further typing replaces the
    // added part. On false, result is left as it was.
    if (completion.length() <= typed.length() || completion.Left(typed.length()).CmpNoCase(typed) != 0)
        return false;
    result.text = completion;
    result.selectFrom = static_cast<long>(typed.length());
    result.selectTo = static_cast<long>(completion.length());
    return true;
}

namespace {
// A plain object, not an atomic like the settings above, so it must not be replaced while another
// thread uses it.
ReferenceCompleter g_referenceCompleter;
}

void SetReferenceCompleter(ReferenceCompleter completer)
{
    g_referenceCompleter = std::move(completer);
}

// Returns a reference to the global itself, so a holder of it sees a completer that is set later.
// It is empty until one has been set.
const ReferenceCompleter& GetReferenceCompleter()
{
    return g_referenceCompleter;
}

bool AutoCompleteComboText(const ComboAutoCompleteInput& input, bool& lastKeyWasDeletion,
                           const ReferenceCompleter& complete, AutoCompletion& result)
{
    // With completion off, the deletion flag is left as it is and not used up.
    if (!input.autoComplete)
        return false;
    if (lastKeyWasDeletion || !complete) {
        // After Delete or Backspace the text stays as the user left it, once.
        lastKeyWasDeletion = false;
        return false;
    }
    lastKeyWasDeletion = false;
    const wxString completion = complete(input.text, input.bookNames);
    if (!ComputeAutoCompletion(input.text, completion, result))
        return false;
    // The selection starts at the caret position the box reported, in place of the typed length
    // that ComputeAutoCompletion put there.
    result.selectFrom = input.selectionStart;
    return true;
}

// ---------------------------------------------------------------- processes

HiddenProcess::~HiddenProcess()
{
    // Nothing to collect when the exit was already seen or no process was started. Otherwise the
    // child is not stopped: it may outlive this object, which is why the thread takes the process
    // id by value.
    if (m_reaped || m_pid <= 0)
        return;
    // Collect the exit in the background, so the ended process leaves no zombie.
    std::thread([pid = m_pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

bool HiddenProcess::IsRunning()
{
    if (m_reaped)
        return false;
    // With WNOHANG the call returns 0 while the child still runs. An error counts as ended as
    // well; otherwise a child that can no longer be waited for would seem to run for ever.
    const pid_t result = ::waitpid(m_pid, &m_status, WNOHANG);
    if (result == m_pid || result < 0)
        m_reaped = true;
    return !m_reaped;
}

// A negative timeout waits without limit, 0 looks once, and a positive one polls every 5 ms. False
// means that the end was not seen, and exitCode is then left untouched.
bool HiddenProcess::Wait(int timeoutMs, int* exitCode)
{
    if (!m_reaped && timeoutMs < 0) {
        if (::waitpid(m_pid, &m_status, 0) == m_pid)
            m_reaped = true;
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (IsRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!m_reaped)
        return false;
    // A process ended by a signal has no exit code and reports -1. The caller may pass null when
    // the code is of no interest.
    if (exitCode)
        *exitCode = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    return true;
}

// Splits at blanks and tabs outside double quotes and drops the quotes, so a"b c"d is the one word
// ab cd. There is no escape character. A quote left open runs to the end of the text.
std::vector<wxString> SplitArguments(const wxString& arguments)
{
    std::vector<wxString> words;
    wxString word;
    bool inWord = false, quoted = false;
    for (wxUniChar c : arguments) {
        if (c == '"') {
            quoted = !quoted;
            // Set at the quote itself, so that "" yields an empty argument instead of vanishing.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// Starts the program directly, without a shell, so wildcards, variables and redirections in the
// arguments are passed on as plain text. Returns nullptr when the name is empty or the start
// fails.
std::unique_ptr<HiddenProcess> LaunchHiddenProcess(const wxString& program, const wxString& arguments)
{
    if (program.empty())
        return nullptr;
    std::vector<std::string> storage;
    storage.emplace_back(program.utf8_str());
    for (const wxString& word : SplitArguments(arguments))
        storage.emplace_back(word.utf8_str());
    // The pointers lead into the strings of storage, so storage must be complete before they are
    // taken and must stay unchanged until the process has been started.
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // The child's input and outputs are tied to /dev/null, so it neither reads from nor writes to
    // the terminal of this program.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // A name with a slash is taken as a path; a bare name such as "xdg-open" is looked up in PATH
    // by posix_spawnp.
    const bool hasFolder = program.find('/') != wxString::npos;
    const int rc = hasFolder ? posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                             : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return nullptr;
    return std::make_unique<HiddenProcess>(pid);
}

// ---------------------------------------------------------------- XML

std::unique_ptr<pugi::xml_document> LoadXmlFromString(const wxString& xml)
{
    // Malformed text, or text without a root element, gives nullptr. Nodes taken from the document
    // point into it, so the caller must keep it for as long as they are used.
    auto document = std::make_unique<pugi::xml_document>();
    const wxScopedCharBuffer utf8 = xml.utf8_str();
    if (!document->load_buffer(utf8.data(), utf8.length(), pugi::parse_default, pugi::encoding_utf8))
        return nullptr;
    return document;
}

namespace {
// Joins the text of a node and all that lies below it, in document order: <b>Hi <i>you</i></b>
// gives "Hi you". Comments have no children and add nothing.
void AppendNodeText(const pugi::xml_node& node, std::string& out)
{
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        out += node.value();
        return;
    }
    for (const pugi::xml_node& child : node.children())
        AppendNodeText(child, out);
}
} // namespace

// The first match of the path decides. An empty string can mean no match, an empty element or an
// invalid path, whose exception is caught here.
wxString GetXmlNodeText(const pugi::xml_node& node, const wxString& xpath)
{
    try {
        const pugi::xpath_node found = node.select_node(xpath.utf8_str().data());
        // Asked first because a match on an attribute reports no node; with the tests the other
        // way round, attribute values would come out empty.
        if (found.attribute())
            return wxString::FromUTF8(found.attribute().value());
        if (!found.node())
            return wxString();
        std::string text;
        AppendNodeText(found.node(), text);
        return wxString::FromUTF8(text);
    } catch (const pugi::xpath_exception&) {
        return wxString();
    }
}

// ---------------------------------------------------------------- version information

wxString GetProgramFileVersion()
{
    return wxString::Format("%d, %d, %d, %d", CANTIVO_VERSION_MAJOR, CANTIVO_VERSION_MINOR, CANTIVO_VERSION_PATCH,
                            CANTIVO_VERSION_TWEAK);
}

bool CFileVersionInfo::Load(const wxString& path)
{
    Free();
    // A version resource is a part of Windows program files. The programs of this
    // system are ELF files, which carry none, so no file reports one; the program's own
    // version comes from GetProgramFileVersion.
    (void)path;
    return false;
}

wxString CFileVersionInfo::QueryValue(const wxString& /*name*/, uint32_t /*languageCodePage*/) const
{
    return wxString(); // nothing is ever loaded
}

void CFileVersionInfo::Free()
{
    m_translation = 0;
}

// ---------------------------------------------------------------- registered programs

void SplitCommandLine(const wxString& commandLine, wxString& program, wxString& arguments)
{
    const wxString copy = wxString(commandLine).Trim(false);
    program.clear();
    arguments.clear();
    // A command that names an .exe, in any case, is split right behind it, so unquoted folders
    // with blanks need no search on the disk.
    const size_t exe = copy.Lower().find(".exe");
    if (exe != wxString::npos) {
        const size_t behind = exe + 4;
        if (behind >= copy.length()) {
            // Case is kept: unlike Windows, this file system tells it apart.
            program = copy;
        } else if (copy[0] == '"' && copy[behind] == '"') {
            program = copy.Mid(1, behind - 1);
            // Skips the closing quote and the blank behind it. In the unquoted branch below,
            // arguments keeps its leading blank, which SplitArguments ignores.
            arguments = copy.Mid(behind + 2);
        } else {
            program = copy.Left(behind);
            arguments = copy.Mid(behind);
        }
        return;
    }
    // Commands of this system: a quoted program, or the shortest blank-bounded start
    // that names an existing file (so unquoted folders with blanks still work), or the
    // first word.
    if (copy.StartsWith("\"")) {
        const size_t close = copy.find('"', 1);
        if (close == wxString::npos) {
            program = copy.Mid(1);
        } else {
            program = copy.Mid(1, close - 1);
            arguments = copy.Mid(close + 2);
        }
        return;
    }
    size_t blank = copy.find(' ');
    const size_t firstBlank = blank;
    // Tries ever longer starts of the text. For "/opt/my app/run -x", "/opt/my" is no file but
    // "/opt/my app/run" is, and " -x" is left as the arguments.
    while (blank != wxString::npos) {
        if (FileExists(copy.Left(blank))) {
            program = copy.Left(blank);
            arguments = copy.Mid(blank);
            return;
        }
        blank = copy.find(' ', blank + 1);
    }
    if (firstBlank == wxString::npos || FileExists(copy)) {
        program = copy;
        return;
    }
    // Reached when no start of the text is a file, as with a bare program name that is to be found
    // through PATH.
    program = copy.Left(firstBlank);
    arguments = copy.Mid(firstBlank);
}

namespace {

// The user's own folder comes before the system's, and the lookup stops at the first name it
// finds, so the user's entries win. The standard folders are used where the XDG variables are
// unset or empty.
std::vector<fs::path> DesktopEntryFolders()
{
    std::vector<fs::path> folders;
    const wxString home = wxGetenv("HOME") ? wxString(wxGetenv("HOME")) : wxString();
    wxString dataHome = wxGetenv("XDG_DATA_HOME") ? wxString(wxGetenv("XDG_DATA_HOME")) : wxString();
    if (dataHome.empty() && !home.empty())
        dataHome = home + "/.local/share";
    if (!dataHome.empty())
        folders.push_back(ToFsPath(dataHome) / "applications");
    wxString dataDirs = wxGetenv("XDG_DATA_DIRS") ? wxString(wxGetenv("XDG_DATA_DIRS")) : wxString();
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    // The 0 turns off wxSplit's escape character, so a backslash in a folder name is kept. Empty
    // parts, as from "::", are skipped.
    for (const wxString& dir : wxSplit(dataDirs, ':', 0))
        if (!dir.empty())
            folders.push_back(ToFsPath(dir) / "applications");
    return folders;
}

// The Name of a desktop entry whose Exec runs a program of that file name; "" when none.
wxString DesktopEntryName(const fs::path& file, const wxString& executable)
{
    std::ifstream in(file);
    std::string line;
    bool inEntry = false;
    wxString name, localName, exec;
    const std::string localKey = GetProgramLanguage() == LANGUAGE_SPANISH ? "Name[es]=" : "";
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // Other groups of the file, such as its actions, have Name and Exec lines of their
            // own, which would otherwise overwrite those of the entry.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        if (line.rfind("Name=", 0) == 0)
            name = wxString::FromUTF8(line.substr(5));
        else if (!localKey.empty() && line.rfind(localKey, 0) == 0)
            localName = wxString::FromUTF8(line.substr(localKey.size()));
        else if (line.rfind("Exec=", 0) == 0)
            exec = wxString::FromUTF8(line.substr(5));
    }
    // The first word of Exec is the program; the file name alone is compared, and case matters.
    // "/usr/bin/gimp %U" therefore matches "gimp". A file that cannot be read leaves exec empty
    // and ends here too.
    const std::vector<wxString> words = SplitArguments(exec);
    if (words.empty() || Paths::FileNameOf(words[0]) != executable)
        return wxString();
    return localName.empty() ? name : localName;
}

} // namespace

// Finds a name to show for the program in a command line: the Name of the first desktop entry that
// runs it, or the program's file name when there is none.
wxString GetRegisteredAppFriendlyName(const wxString& commandLine)
{
    wxString executable;
    if (commandLine.Lower().find(".exe") != wxString::npos) {
        // A Windows command: the name runs from behind the last separator before the
        // first '.' to the first blank or quote behind it. No desktop entry runs it.
        const size_t dot = commandLine.find('.');
        const size_t sep = commandLine.Left(dot).find_last_of("/\\");
        const size_t start = sep == wxString::npos ? 0 : sep + 1;
        const size_t end = commandLine.find_first_of(" \"", dot);
        // For C:\Apps\Viewer.exe "%1" the start lies behind the last backslash and the end at the
        // blank, which gives "Viewer.exe".
        return commandLine.Mid(start, end == wxString::npos ? wxString::npos : end - start);
    }
    wxString program, arguments;
    SplitCommandLine(commandLine, program, arguments);
    executable = Paths::FileNameOf(program);
    if (executable.empty())
        return executable;
    for (const fs::path& folder : DesktopEntryFolders()) {
        // A folder that is missing or cannot be read sets ec, which ends the loop without an
        // exception, and the search goes on with the next folder.
        std::error_code ec;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop")
                files.push_back(it->path());
        // Folders list their files in no fixed order; sorting makes the same entry win each time
        // when several run the program.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const wxString name = DesktopEntryName(file, executable);
            if (!name.empty())
                return name;
        }
    }
    return executable;
}
