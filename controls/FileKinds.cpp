/*
 * Builds the filter entries for each kind of file and answers from them what kind an extension is
 * and what a dialog offers. BuildFileFilters fills a local FilterState, derives the search data
 * from the first entry of each list and publishes the whole through g_current. Readers go through
 * Current, which builds the default lists when there are none yet, and either copy a list or
 * search its prepared endings. The helpers that split entries or match names work on their
 * arguments alone.
 */
#include "controls/FileKinds.h"

#include "base/GlobalHelpers.h"

#include <wx/arrstr.h>
#include <wx/filefn.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

const char* const kFileFiltersSection = "FileFilters";

namespace {

// The graphics patterns of the "All graphics files" entry (Portable Graymap has its own
// entry but was never part of this one).
const char* const kGraphicsPatterns =
    "*.eps;*.gif;*.ico;*.cur;*.iff;*.jpg;*.jif;*.jpeg;*.fpx;*.pcd;*.mac;*.pct;*.pict;*.msp;*.pcx;*.psd;*.pnm;*.pbm;"
    "*.png;*.ppm;*.ras;*.tif;*.tiff;*.tga;*.emf;*.wmf;*.bmp;*.wpg;*.xbm;*.xpm";

// Entry n is the fallback for the key "VideoFileFilter" followed by n. The first entry has to name
// the patterns of all the others, because IsVideoFile reads no other. A pattern given twice, such
// as "*.mpe", does no harm: EndingsOf drops duplicates.
const char* const kVideoDefaults[] = {
    "All video files (*.mpg, *.mpeg, *.mpe, *.mov, *.wmv, *.qt, *.avi, *.m1v, *.m2v, *.m4v, *.mp4, *.mpe, *.divx, "
    "*.asf)|*.mpg;*.mpeg;*.mpe;*.mov;*.wmv;*.qt;*.avi;*.m1v;*.m2v;*.m4v;*.mp4;*.mpe;*.divx;*.asf",
    "MPEG-1 (*.mpg, *.mpeg, *.mpe)|*.mpg;*.mpeg;*.mpe",
    "QuickTime - Cinepak (*.mov, *.qt)|*.mov;*.qt",
    "Video for Windows (*.avi, *.wmv)|*.avi;*.wmv",
};

const char* const kAudioDefaults[] = {
    "All audio files (*.aif, *.aiff, *.mid, *.rmi, *.mp3, *.snd, *.au, *.wma, *.wav)|*.aif;*.aiff;*.mid;*.rmi;*.mp3;"
    "*.snd;*.au;*.wma;*.wav",
    "Audio Interchange File (*.aif, *.aiff)|*.aif;*.aiff",
    "MIDI (*.mid, *.rmi)|*.mid;*.rmi",
    "MPEG-3 (*.mp3)|*.mp3",
    "Sound (*.snd, *.au)|*.snd;*.au",
    "Windows Media Audio (*.wma)|*.wma",
    "Windows Sound (*.wav)|*.wav",
};

struct GraphicsEntry {
    unsigned id;
    const char* patterns;
};

// The order here is the order in the Graphics list, behind its "all" entry. "*.pgm" is offered
// here, but IsGraphicFile("pgm") is false, as only the "all" entry counts for that.
const GraphicsEntry kGraphicsEntries[] = {
    {51899, "*.eps"}, {51900, "*.gif"}, {51901, "*.ico, *.cur"}, {51902, "*.iff"},
    {51903, "*.jpg, *.jif, *.jpeg"}, {51904, "*.fpx"}, {51905, "*.pcd"}, {51906, "*.mac"},
    {51907, "*.pct, *.pict"}, {51908, "*.msp"}, {51909, "*.pcx"}, {51910, "*.psd"},
    {51911, "*.pnm"}, {51912, "*.pbm"}, {51913, "*.pgm"}, {51914, "*.png"},
    {51915, "*.ppm"}, {51916, "*.ras"}, {51917, "*.tif, *.tiff"}, {51918, "*.tga"},
    {51919, "*.emf"}, {51920, "*.wmf"}, {51921, "*.bmp"}, {51922, "*.wpg"},
    {51923, "*.xbm"}, {51924, "*.xpm"},
};

// A settings value is copied through a buffer of 260 characters; a longer one is left out.
constexpr size_t kMaxFilterValue = 259;

// One complete build: filled before it is published and only read through a const pointer
// afterwards, so readers need no lock. The arrays are indexed by the FileKindList value, so a new
// value also needs a higher kFileKindListCount.
struct FilterState {
    std::array<std::vector<wxString>, kFileKindListCount> lists;
    // Per list: the first entry's patterns without their first "*", ended by ";", as the
    // kind tests search them (".eps;*.gif;...;*.xpm;"); empty for an empty list.
    std::array<std::wstring, kFileKindListCount> firstPatterns;
    // The same text as a sorted list of every ending after a "." of each of its
    // patterns ("eps", "gif", ..., and "tar.gz" and "gz" for "*.tar.gz"): an extension
    // occurs as ".ext;" in the text exactly when it is one of them.
    std::array<std::vector<std::wstring>, kFileKindListCount> firstEndings;
};

std::vector<std::wstring> EndingsOf(const std::wstring& text)
{
    std::vector<std::wstring> endings;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L';', start);
        if (end == std::wstring::npos)
            end = text.size();
        // The search for a dot runs over the whole text, so a dot behind end belongs to a later
        // pattern and stops the loop. In "*.tar.gz" the dots at 1 and 5 yield "tar.gz" and "gz".
        for (size_t dot = text.find(L'.', start); dot != std::wstring::npos && dot < end;
             dot = text.find(L'.', dot + 1))
            endings.push_back(text.substr(dot + 1, end - dot - 1));
        start = end + 1;
    }
    // std::unique removes only equal neighbours, and SearchFirst does a binary search; both need
    // the sort.
    std::sort(endings.begin(), endings.end());
    endings.erase(std::unique(endings.begin(), endings.end()), endings.end());
    return endings;
}

// The lists are read on every thread and rebuilt only at start-up and after the set-up
// assistant: each build is published whole and earlier ones are kept, so readers never
// lock and never see a list that goes away under them.
std::mutex g_buildLock;
std::atomic<const FilterState*> g_current{nullptr};

// Owns the builds until the program ends. The unique_ptr keeps a FilterState at its address when
// the vector grows, so a pointer taken from g_current stays valid. Touch the vector only with
// g_buildLock held.
std::vector<std::unique_ptr<FilterState>>& Builds()
{
    static std::vector<std::unique_ptr<FilterState>> builds;
    return builds;
}

const FilterState& Current()
{
    // The acquire load pairs with the release store in BuildFileFilters: a thread that sees the
    // pointer also sees the filled lists behind it.
    const FilterState* state = g_current.load(std::memory_order_acquire);
    if (!state) {
        // Read before start-up built them: the built-in lists.
        BuildFileFilters();
        state = g_current.load(std::memory_order_acquire);
    }
    return *state;
}

std::wstring SearchTextOf(const std::vector<wxString>& list)
{
    if (list.empty())
        return {};
    const wxString& first = list.front();
    const int bar = first.Find('|');
    if (bar == wxNOT_FOUND)
        return {};
    // The 2 skips the "|" and the "*" of the first pattern, which therefore has to begin with "*".
    // The added ";" makes the last pattern end like the others: "Web|*.htm;*.html" becomes
    // ".htm;*.html;".
    wxString text = first.Mid(static_cast<size_t>(bar) + 2);
    text += ';';
    return text.ToStdWstring();
}

// "." + ext + ";" in lower case; false for a text that no extension can be.
bool MakeNeedle(const wxString& ext, std::wstring& needle)
{
    const wchar_t* p = ext.wc_str();
    const size_t n = ext.length();
    needle.resize(n + 2);
    needle[0] = L'.';
    for (size_t i = 0; i < n; ++i) {
        const wchar_t w = p[i];
        // A separator or wildcard would let the text match across two patterns.
        if (w == L';' || w == L'|' || w == L'*')
            return false;
        // ASCII capitals are lowered by adding 32, so 'A' (65) becomes 'a' (97); characters from
        // 128 up go through towlower. Only the extension is lowered, so a pattern has to be
        // written in lower case to be found.
        needle[i + 1] = w < 128 ? static_cast<wchar_t>((w >= L'A' && w <= L'Z') ? w + 32 : w)
                                : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(w)));
    }
    needle[n + 1] = L';';
    return true;
}

bool SearchFirst(FileKindList list, const wxString& ext)
{
    // One buffer per thread keeps its capacity between calls, and threads cannot disturb each
    // other's needle.
    thread_local std::wstring needle;
    if (!MakeNeedle(ext, needle))
        return false;
    const std::vector<std::wstring>& endings = Current().firstEndings[static_cast<size_t>(list)];
    // Cuts off the dot and the ";", since the endings are stored without them: ".jpg;" has 5
    // characters, and the 3 from index 1 remain. The view points into needle, which must not
    // change before the search is done.
    const std::wstring_view key(needle.data() + 1, needle.size() - 2);
    return std::binary_search(endings.begin(), endings.end(), key,
                              [](std::wstring_view a, std::wstring_view b) { return a < b; });
}

void AddEntry(std::vector<wxString>& list, unsigned id, const wxString& patterns)
{
    list.push_back(MakeFileFilterEntry(id, patterns));
}

// The first empty value ends the list. Past the defaults the default is empty, so the built-in
// list ends by itself, while a reader can supply more entries. A value that is too long is passed
// over and reading goes on with the next key.
void ReadSettingsList(std::vector<wxString>& list, const char* keyBase, const char* const* defaults, size_t defaultCount,
                      const FileFilterValueReader& readValue)
{
    // The key's last character counts on from '0' past '9' (':', ';', '<'); the next one,
    // '=', can never be a key of the settings file, so the list ends there at the latest.
    for (int i = 0; '0' + i < '='; ++i) {
        // '0' is 48 and '=' is 61, so i runs from 0 to 12 and the last possible key ends in '<'.
        const wxString key = wxString(keyBase) + wxUniChar('0' + i);
        const wxString def = static_cast<size_t>(i) < defaultCount ? wxString::FromUTF8(defaults[i]) : wxString();
        const wxString value = readValue ? readValue(key, def) : def;
        if (value.empty())
            break;
        if (value.length() > kMaxFilterValue)
            continue;
        list.push_back(value);
    }
}

std::vector<wxString>& L(FilterState& s, FileKindList k)
{
    return s.lists[static_cast<size_t>(k)];
}

} // namespace

// The lock is taken only to publish, so readValue runs without it. Another call replaces the lists
// for later readers and leaves those still using an earlier build undisturbed.
void BuildFileFilters(const FileFilterValueReader& readValue)
{
    FilterState s;
    auto& graphics = L(s, FileKindList::Graphics);
    auto& video = L(s, FileKindList::Video);
    auto& audio = L(s, FileKindList::Audio);

    ReadSettingsList(video, "VideoFileFilter", kVideoDefaults, std::size(kVideoDefaults), readValue);
    ReadSettingsList(audio, "AudioFileFilter", kAudioDefaults, std::size(kAudioDefaults), readValue);

    graphics.push_back(LoadResString(50233) + " (*.eps, *.gif, *.ico, *.cur, *.iff, *.jpg ...)|" + kGraphicsPatterns);
    for (const GraphicsEntry& e : kGraphicsEntries)
        AddEntry(graphics, e.id, e.patterns);

    AddEntry(L(s, FileKindList::Flash), 51925, "*.swf");

    // Copies from the video, Flash and graphics lists, so these have to be filled by now. The
    // video patterns of the first entry are fixed here; a change in the settings shows only in the
    // copied video entry.
    auto& background = L(s, FileKindList::Background);
    background.push_back(LoadResString(51926) + "|*.mpg;*.mpeg;*.mpe;*.mov;*.wmv;*.qt;*.avi;*.swf;*.m1v;" +
                         kGraphicsPatterns);
    // A reader that returns an empty text for the first key leaves the video list empty, and
    // front() would then be undefined.
    if (!video.empty())
        background.push_back(video.front());
    background.push_back(L(s, FileKindList::Flash).front());
    background.insert(background.end(), graphics.begin(), graphics.end());

    auto& text = L(s, FileKindList::Text);
    AddEntry(text, 51927, "*.doc, *.rtf, *.htm, *.txt");
    AddEntry(text, 51928, "*.rtf");
    AddEntry(text, 51929, "*.doc, *.docx");
    AddEntry(text, 51930, "*.htm, *.html");
    AddEntry(text, 51931, "*.txt");
    AddEntry(text, 51932, "*.txt");

    AddEntry(L(s, FileKindList::Web), 51930, "*.htm, *.html");
    AddEntry(L(s, FileKindList::PlainText), 51931, "*.txt");
    AddEntry(L(s, FileKindList::Script), 51933, "*.cvk");
    AddEntry(L(s, FileKindList::OldScript), 51933, "*.cvm");
    AddEntry(L(s, FileKindList::Database), 51934, "*.mdb");
    AddEntry(L(s, FileKindList::Program), 51935, "*.exe");
    AddEntry(L(s, FileKindList::PowerPoint), 51936, "*.ppt, *.pps, *.pptx, *.ppsx, *.pptm, *.ppsm, *.odp");
    AddEntry(L(s, FileKindList::Pdf), 39935, "*.pdf");

    // Has to follow the last change to the lists, because both fields are derived from their first
    // entries.
    for (size_t i = 0; i < s.lists.size(); ++i) {
        s.firstPatterns[i] = SearchTextOf(s.lists[i]);
        s.firstEndings[i] = EndingsOf(s.firstPatterns[i]);
    }

    // Append and store share one lock, so back() is the build of this call and not one added by
    // another thread.
    std::lock_guard guard(g_buildLock);
    Builds().push_back(std::make_unique<FilterState>(std::move(s)));
    g_current.store(Builds().back().get(), std::memory_order_release);
}

std::vector<wxString> GetFileFilterList(FileKindList list)
{
    return Current().lists[static_cast<size_t>(list)];
}

// PlainText and OldScript belong to no dialog kind. When the answer is false, list is left
// untouched, so read it only after true.
bool GetKindList(unsigned kindId, FileKindList& list)
{
    switch (kindId) {
    case FILE_KIND_PROGRAM: list = FileKindList::Program; return true;
    case FILE_KIND_GRAPHIC: list = FileKindList::Graphics; return true;
    case FILE_KIND_VIDEO: list = FileKindList::Video; return true;
    case FILE_KIND_TEXT: list = FileKindList::Text; return true;
    case FILE_KIND_SOUND: list = FileKindList::Audio; return true;
    case FILE_KIND_SCRIPT: list = FileKindList::Script; return true;
    case FILE_KIND_DATABASE: list = FileKindList::Database; return true;
    case FILE_KIND_ANIMATION: list = FileKindList::Flash; return true;
    case FILE_KIND_BACKGROUND: list = FileKindList::Background; return true;
    case FILE_KIND_SLIDESHOW: list = FileKindList::PowerPoint; return true;
    case FILE_KIND_WEB: list = FileKindList::Web; return true;
    case FILE_KIND_PDF: list = FileKindList::Pdf; return true;
    default: return false;
    }
}

wxString BuildKindFilter(unsigned kindId)
{
    if (kindId == FILE_KIND_DVD || kindId == FILE_KIND_VIDEO_FEED)
        return wxString();
    wxString filter = LoadResString(41770);
    FileKindList list;
    if (GetKindList(kindId, list))
        for (const wxString& entry : GetFileFilterList(list))
            filter << '|' << entry;
    filter << "||";
    return filter;
}

// Serves any list, also one without prepared endings, by searching the text itself. For the
// patterns "*.jpg;*.jpeg" the text is ".jpg;*.jpeg;", in which ".jpeg;" is found but ".jpe;" is
// not.
bool IsFileOfFilter(const std::vector<wxString>& list, const wxString& ext)
{
    std::wstring needle;
    if (!MakeNeedle(ext, needle))
        return false;
    const std::wstring text = SearchTextOf(list);
    return !text.empty() && text.find(needle) != std::wstring::npos;
}

bool IsGraphicFile(const wxString& ext) { return SearchFirst(FileKindList::Graphics, ext); }
bool IsVideoFile(const wxString& ext) { return SearchFirst(FileKindList::Video, ext); }
bool IsAudioFile(const wxString& ext) { return SearchFirst(FileKindList::Audio, ext); }
bool IsFlashFile(const wxString& ext) { return SearchFirst(FileKindList::Flash, ext); }
bool IsTextFile(const wxString& ext) { return SearchFirst(FileKindList::Text, ext); }
bool IsHtmlFile(const wxString& ext) { return SearchFirst(FileKindList::Web, ext); }
bool IsPowerPointFile(const wxString& ext) { return SearchFirst(FileKindList::PowerPoint, ext); }
bool IsPdfFile(const wxString& ext) { return SearchFirst(FileKindList::Pdf, ext); }

bool IsScriptFile(const wxString& ext, bool alsoOldFormat)
{
    return SearchFirst(FileKindList::Script, ext) || (alsoOldFormat && SearchFirst(FileKindList::OldScript, ext));
}

wxString GetKindFilePatterns(int group)
{
    using K = FileKindList;
    std::vector<K> lists;
    switch (group) {
    case 1: lists = {K::Graphics, K::Audio, K::Video, K::Flash, K::Text, K::PowerPoint, K::Pdf}; break;
    case 2: lists = {K::Graphics, K::Video, K::Flash}; break;
    case 3: lists = {K::Text}; break;
    case 4: lists = {K::Graphics}; break;
    case 5: lists = {K::Flash}; break;
    case 6: lists = {K::Video}; break;
    case 7: lists = {K::Audio}; break;
    case 8: lists = {K::PowerPoint}; break;
    case 9: lists = {K::Pdf}; break;
    case 10: lists = {K::Script}; break;
    default: return wxString();
    }
    wxString result;
    for (K k : lists) {
        const std::vector<wxString> entries = GetFileFilterList(k);
        // An empty list is left out together with its ";", so the result holds no empty pattern.
        if (entries.empty())
            continue;
        if (!result.empty())
            result << ';';
        result << FilterEntryPatterns(entries.front());
    }
    return result;
}

wxString FilterEntryPatterns(const wxString& entry)
{
    const int bar = entry.Find('|');
    return bar == wxNOT_FOUND ? wxString() : entry.Mid(static_cast<size_t>(bar) + 1);
}

wxString FilterEntryFirstExtension(const wxString& entry)
{
    const wxString first = FilterEntryPatterns(entry).BeforeFirst(';').Trim(true).Trim(false);
    // The last dot counts, so "*.tar.gz" gives "gz". An extension with a wildcard, such as the "*"
    // of "*.*", cannot be put behind a name and gives an empty text.
    const int dot = first.Find('.', true);
    if (dot == wxNOT_FOUND)
        return wxString();
    const wxString ext = first.Mid(static_cast<size_t>(dot) + 1);
    return ext.find_first_of("*?") == wxString::npos ? ext : wxString();
}

// Takes apart what BuildKindFilter joins: "d1|p1||" splits into "d1", "p1", "" and "", and the
// empty third piece ends the loop. A last description without patterns is dropped. The '\0' turns
// off the escape character of wxSplit, so a backslash stays part of the text.
std::vector<wxString> SplitFilterText(const wxString& filter)
{
    std::vector<wxString> parts;
    const wxArrayString pieces = wxSplit(filter, '|', '\0');
    // Pairs of description and patterns until an empty description.
    for (size_t i = 0; i + 1 < pieces.size() && !pieces[i].empty(); i += 2)
        parts.push_back(pieces[i] + '|' + pieces[i + 1]);
    return parts;
}

bool MatchesFilterPatterns(const wxString& fileName, const wxString& patterns)
{
    const wxString name = fileName.Lower();
    for (wxString pattern : wxSplit(patterns, ';', '\0')) {
        pattern.Trim(true).Trim(false);
        if (pattern.empty())
            continue;
        // "*.*" accepts a name without a dot too, which wxMatchWild would refuse. Both sides are
        // lowered because wxMatchWild is case-sensitive, and false lets a wildcard match a leading
        // dot.
        if (pattern == "*.*" || wxMatchWild(pattern.Lower(), name, false))
            return true;
    }
    return false;
}

// stat accepts folders too and follows links, so a link whose target is gone answers false.
bool IsPathPresent(const wxString& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.utf8_str(), &st) == 0;
}

// Has to stay the inverse of the table in SaveFilterIndexToFormat: format 11 gives index 2, and
// formats[2] is 11. An unknown format gives 0.
int SaveFormatToFilterIndex(int format)
{
    switch (format) {
    case 7: return 1;
    case 11: return 2;
    case 6: return 3;
    case 4: return 4;
    case 8: return 5;
    default: return 0;
    }
}

int SaveFilterIndexToFormat(int index)
{
    static const int formats[] = {0, 7, 11, 6, 4, 8};
    return index >= 0 && index < static_cast<int>(std::size(formats)) ? formats[index] : 0;
}

// The filters "all|*.*", "a|*.a" and "b|*.b" give "a|*.a|b|*.b||". With fewer than two filters
// only the final "|" is left.
wxString BuildSaveFilter(const std::vector<wxString>& filters)
{
    wxString text;
    for (size_t i = 1; i < filters.size(); ++i)
        text << filters[i] << '|';
    text << '|';
    return text;
}

// Only the name part is searched for a dot, so one in a folder name does not count. With the entry
// "JPEG|*.jpg;*.jpeg", "photo" becomes "photo.jpg", ".photo" becomes ".photo.jpg" and "photo.v2"
// stays as it is. An entry for "*.*" changes nothing.
wxString ApplyFilterExtension(const wxString& fileName, const wxString& entry)
{
    const wxString name = GetFileNameFromPath(fileName);
    // A leading dot names a hidden file, not an extension.
    const int dot = name.Find('.', true);
    if (name.empty() || dot > 0)
        return fileName;
    const wxString ext = FilterEntryFirstExtension(entry);
    return ext.empty() ? fileName : fileName + '.' + ext;
}
