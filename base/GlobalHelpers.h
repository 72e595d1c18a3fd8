// Helper functions every subsystem calls: string resources, message boxes, file and
// path tests, formatting of times, sizes and counts, URL and XML helpers, starting a
// hidden process, version information and registered program names. Window helpers
// live in app/gui/GlobalHelpersGui.h.
#pragma once

#include "platform/MessageBox.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

// ---------------------------------------------------------------- string resources

// The text of a string id from the current resource module; "" for an unknown id.
wxString LoadResString(unsigned id);
// Replaces "%1" to "%9" in the text by the arguments, in one pass (an argument's own
// "%n" stays as it is).
wxString FormatStringArgs(const wxString& text, std::initializer_list<wxString> args);
// FormatStringArgs over the text of a string id.
wxString FormatResString(unsigned id, std::initializer_list<wxString> args);

// A string array filled with the texts of an id table on first use.
class CResourceStringArray : public wxArrayString {
public:
    CResourceStringArray(const unsigned* ids, size_t count) : m_ids(ids), m_count(count) {}
    template <size_t N>
    explicit CResourceStringArray(const unsigned (&ids)[N]) : m_ids(ids), m_count(N) {}

    // Loads the texts first when the array size differs from the id count; an index
    // outside the array throws std::out_of_range.
    wxString& GetAt(size_t index);
    wxString& operator[](size_t index) { return GetAt(index); }
    // Appends the text of every id, in table order.
    void LoadStrings();
    const unsigned* Ids() const { return m_ids; }
    size_t IdCount() const { return m_count; }

private:
    const unsigned* m_ids;
    size_t m_count;
};

// ---------------------------------------------------------------- language

enum : int { LANGUAGE_ENGLISH = 9, LANGUAGE_SPANISH = 10 };

// The program-wide interface language (9 English, 10 Spanish).
int GetProgramLanguage();
void SetProgramLanguage(int language);
// The "StandardDialogsTranslation" flag read at start-up.
bool GetStandardDialogsTranslation();
void SetStandardDialogsTranslation(bool on);
// Spanish relabelling of standard dialogs: language 10 and the translation flag set.
bool IsSpanishTranslationOn();
// Makes the requested language current: for 10 the Spanish library (default: beside
// the program) becomes the resource module; when it does not load, or for any other
// value, the language is 9 with the built-in English texts. Returns the language set.
int SelectProgramLanguage(int requested, const wxString& spanishLibraryPath = wxString());

// ---------------------------------------------------------------- message boxes

// Labels for the standard buttons: with Spanish translation on, OK, Cancel and Yes take
// strings 42764, 42765 and 50232; otherwise every label stays the toolkit's own.
MessageBoxButtonLabels TranslatedMessageBoxLabels();

// The box for a string id, captioned with the application's title (string 57344).
int ShowMessageBoxId(unsigned promptId, unsigned type = MB_OK, unsigned helpId = 0);
// The same with a literal text.
int ShowMessageBox(const wxString& text, unsigned type = MB_OK, unsigned helpId = 0);
// A box with an owner window and a caption of its own (the title when empty).
int ShowWindowMessageBox(wxWindow* owner, const wxString& text, const wxString& caption, unsigned type);

// Picture load error codes and the reasons the user is shown for them.
enum : int {
    IMAGE_ERROR_READ = -7,
    IMAGE_ERROR_FILENAME = -8,
    IMAGE_ERROR_FORMAT = -9,
    IMAGE_ERROR_NOT_FOUND = -10,
    IMAGE_ERROR_SUBTYPE = -12,
    IMAGE_ERROR_OPEN = -14,
};
// The string id of the reason for an error code; 0 when the code has none.
unsigned GetImageLoadErrorReasonId(int code);
// The text of ShowImageLoadError: string 32856 with the path and the reason; without a
// reason it ends with "cannot be loaded.".
wxString FormatImageLoadError(const wxString& path, int code);
// Shows that text with the error icon.
void ShowImageLoadError(const wxString& path, int code);

// ---------------------------------------------------------------- files and paths

bool FileExists(const wxString& path);
// A folder, or a drive root / "/"; one trailing separator is ignored.
bool FolderExists(const wxString& path);
// Seconds since 1970 of the last change; 0 without status, -1 for a folder.
int64_t GetFileModifiedTime64(const wxString& path);
bool IsFolderMissingOrEmpty(const wxString& folder);
// The file-name part of a POSIX or Windows path; with stripExtension the part from the
// last '.' on goes, unless that '.' is the name's first character.
wxString GetFileNameFromPath(const wxString& path, bool stripExtension = false);
// The extension of the file-name part, lower-cased, without its dot.
wxString GetFileExtension(const wxString& path);
// "X:", "X:\" (or "X:/"), and "/".
bool IsDriveRootPath(const wxString& path);
// Appends '/' to a non-empty text that ends in no separator.
void AddTrailingBackslash(wxString& path);
// Characters that cannot stand in file names replaced: ':' -> '#', '?' -> '$', and
// \ / > < ' " * ` | -> '-'.
wxString MakeSafeFileName(const wxString& name);
// A new empty file "cv..." in the temporary folder; "" when none can be made.
wxString MakeTempFileName();
// The first numbered name after the given one that names no existing file.
wxString MakeNextNumberedFileName(const wxString& path);
// True for a name that ends with a blank, "(", one digit and ")" (a copy number).
bool HasCopyNumberSuffix(const wxString& text);
// One file-dialog filter entry: "description (list)|pattern;pattern".
wxString MakeFileFilterEntry(unsigned descriptionId, const wxString& extensions);

// The options IsFlashGrabFile reads (the options record fills them in).
struct FlashGrabSettings {
    int FlashGrabMode = 0;
    wxArrayString BrokenSWF;
};
using FlashGrabSettingsSource = FlashGrabSettings (*)();
void SetFlashGrabSettingsSource(FlashGrabSettingsSource source);
// True when a Flash file is to be copied unchanged rather than regenerated.
bool IsFlashGrabFile(const wxString& path);

// ---------------------------------------------------------------- text formatting

wxString FormatDurationMs(uint32_t milliseconds, bool raw = false, bool shortForm = false);
wxString FormatSizeKB(long long size);
wxString FormatFileSize(long long size);
wxString FormatCountWithNoun(int count, unsigned singularId, unsigned pluralId);
wxString FormatInt(int value);
bool EqualsNoCaseA(const std::string& a, const std::string& b);
int CompareStringsOrdinal(const wxString& a, const wxString& b);
// The value of "name=" in a query text, up to the next '&'; "" when absent.
wxString GetUrlParamW(const wxString& query, const wxString& name);
std::string GetUrlParamA(const std::string& query, const std::string& name);

// ---------------------------------------------------------------- dates

// Raised by ParseDateToTime64 for a date before 1900 (code E_FAIL).
class COleException : public std::runtime_error {
public:
    explicit COleException(long code);
    long m_sc;
};

// A date text read as local time: a text with '.' at a position above 0 in the German
// form (day.month.year), any other in the US form (month/day/year, or year-month-day);
// 0 when it does not parse.
int64_t ParseDateToTime64(const wxString& text);

// ---------------------------------------------------------------- auto-completion

// What a combo box shows after auto-completion: the completion, with the part behind
// the typed text selected. Unchanged (false) unless the completion is longer and
// begins with the typed text, ignoring case.
struct AutoCompletion {
    wxString text;
    long selectFrom = 0;
    long selectTo = 0;
};
bool ComputeAutoCompletion(const wxString& typed, const wxString& completion, AutoCompletion& result);

// Completes a typed passage reference from a list of book names (the typed text itself
// when nothing completes). The Bible passage parser installs it at start-up.
using ReferenceCompleter = std::function<wxString(const wxString& typed, const wxArrayString& bookNames)>;
void SetReferenceCompleter(ReferenceCompleter completer);
const ReferenceCompleter& GetReferenceCompleter();

// What the auto-completing combo box knows when its edit text changes.
struct ComboAutoCompleteInput {
    wxString text;              // the edit text as typed
    long selectionStart = 0;    // start of the edit selection
    bool autoComplete = false;  // the box's auto-completion style (4) is set
    wxArrayString bookNames;
};
// The completion rule of the combo box's edit changes: with auto-completion on and the
// last key not a deletion, the completion of the typed text replaces it when it is
// longer and begins with it (ignoring case); the selection then runs from the old
// selection start to the end. The deletion flag is cleared whenever auto-completion is
// on, so a deletion skips the completion once. True when the text is to change.
bool AutoCompleteComboText(const ComboAutoCompleteInput& input, bool& lastKeyWasDeletion,
                           const ReferenceCompleter& complete, AutoCompletion& result);

// ---------------------------------------------------------------- processes

// A started process. Dropping the object does not stop the process; a background
// reaper collects its exit so it leaves no zombie.
class HiddenProcess {
public:
    explicit HiddenProcess(pid_t pid) : m_pid(pid) {}
    ~HiddenProcess();
    HiddenProcess(const HiddenProcess&) = delete;
    HiddenProcess& operator=(const HiddenProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool IsRunning();
    // Waits for the end (timeout < 0: forever); true with the exit code when it ended.
    bool Wait(int timeoutMs, int* exitCode = nullptr);

private:
    pid_t m_pid;
    bool m_reaped = false;
    int m_status = 0;
};

// Splits an argument text into words: blanks separate, double quotes group and are
// removed.
std::vector<wxString> SplitArguments(const wxString& arguments);
// Starts the program with the arguments (no shell), its output discarded; null when it
// cannot be started.
std::unique_ptr<HiddenProcess> LaunchHiddenProcess(const wxString& program, const wxString& arguments);

// ---------------------------------------------------------------- XML

// The parsed document, or null when the text is not well-formed.
std::unique_ptr<pugi::xml_document> LoadXmlFromString(const wxString& xml);
// The text of the first node the XPath selects under the node; "" when none.
wxString GetXmlNodeText(const pugi::xml_node& node, const wxString& xpath);

// ---------------------------------------------------------------- version information

// Version information of a file (its Windows version resource). No file of this system
// carries one, so Load answers false; the program's own version is GetProgramFileVersion.
class CFileVersionInfo {
public:
    bool Load(const wxString& path);
    // "\StringFileInfo\<pair>\<name>" of the loaded information; pair 0 = the loaded one.
    wxString QueryValue(const wxString& name, uint32_t languageCodePage = 0) const;
    wxString GetFileDescription() const { return QueryValue("FileDescription"); }
    uint32_t GetTranslation() const { return m_translation; }
    void Free();

private:
    uint32_t m_translation = 0;   // language (high word) and code page of the loaded block
};

// The program's file version, "4, 0, 0, 0" style.
wxString GetProgramFileVersion();

// ---------------------------------------------------------------- registered programs

// Splits a registered command line into the program and its arguments.
void SplitCommandLine(const wxString& commandLine, wxString& program, wxString& arguments);
// The display name of a program: the Name of the desktop entry whose command runs it,
// else the program's file name.
wxString GetRegisteredAppFriendlyName(const wxString& commandLine);
