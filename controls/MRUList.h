// Recently used values, kept in the application profile, in three kinds of list:
// - CMRUArray: the remembered sources of one media kind behind a few fixed entries
//   ("(none)", "(color)", ...), at most 20 entries in all, the most recent first;
// - CRecentStringList: a fixed number of slots, slot 0 the most recent (the recent
//   entries of an editable combo box);
// - CComboHistory: the typed history of an ordinary combo box, with an optional fixed
//   first entry.
// The lists work on a small combo interface, so their rules run without a display.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class IProfileValues;

// ---------------------------------------------------------------- combo items

// What the lists need of a combo box; the window side adapts a real one.
class IComboItems {
public:
    virtual ~IComboItems() = default;
    virtual int GetCount() const = 0;
    virtual wxString GetString(int index) const = 0;
    virtual int Append(const wxString& text) = 0;
    virtual void Insert(int index, const wxString& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int GetSelection() const = 0;
    // -1 selects nothing.
    virtual void SetSelection(int index) = 0;
    virtual void SetTip(int index, const wxString& tip) { (void)index; (void)tip; }
    virtual void SetData(int index, int data) { (void)index; (void)data; }
    virtual int GetData(int index) const { (void)index; return 0; }
    // The first item whose whole text equals the text, ignoring case; -1 when none.
    int FindExact(const wxString& text) const;
};

// ---------------------------------------------------------------- media source lists

enum MRUKind : int {
    MRU_TEXT = 0,
    MRU_GRAPHIC = 1,
    MRU_ANIMATION = 2,
    MRU_SLIDESHOW = 3,
    MRU_VIDEO = 4,
    MRU_BIBLE = 5,
    MRU_KEY = 6,
    MRU_BACKGROUND = 7,
    MRU_SOUNDTRACK = 8,
    MRU_CUENAME = 9,
    MRU_BROWSERHISTORY = 10,
    MRU_BIBLEBACKGROUND = 11,
    MRU_LYRIC = 12,
    MRU_CAPTURE = 13,
    MRU_WEB = 14,
    MRU_PDF = 15,
    MRU_KIND_COUNT = 16,
};

// Source types handed to AddItem (those of the media records).
enum : int { MRU_SOURCE_EMPTY = -2, MRU_SOURCE_NONE = -1, MRU_SOURCE_FILE = 0, MRU_SOURCE_BOOKBACK = 6 };

inline constexpr int kMRUMaxEntries = 20;

// What the lists ask of the program; until it is installed there is no optical drive,
// no capture device and no bookback.
struct MRUListContext {
    std::function<int()> opticalDriveCount;
    std::function<std::vector<wxString>()> captureDeviceNames;
    // The bookback placeholders ("<folder>(BB)"); the loader fills them anew.
    std::function<std::vector<wxString>()> bookBackPlaceholders;
    std::function<void()> loadBookBackPlaceholders;
    // The bookback parent folder, ending with a separator.
    std::function<wxString()> bookBacksParentFolder;
};
void SetMRUListContext(MRUListContext context);
const MRUListContext& GetMRUListContext();
// The application's bookback placeholders ("<folder>(BB)"); none until it is installed.
std::vector<wxString> BookBackPlaceholders();

class CMRUArray : public std::vector<wxString> {
public:
    int CurrentIndex = 0;
    int Kind = -1;
    int FixedCount = 0;
    int ShowTitles = 1;

    // The value-name format ("MRUText%d"); empty for lists that are never stored.
    static wxString GetValueName(int kind);

    // Always true.
    bool Load(IProfileValues& profile, int kind, const wxString& section);
    // False when only the fixed entries are there (nothing is written).
    bool Save(IProfileValues& profile, int kind, const wxString& section) const;
    void AddItem(const wxString& text, int sourceType, bool check);
    // Keeps the fixed entries only.
    void ClearRecent();
    // The bookback placeholders behind the four fixed entries of the background list.
    void ShowExtraFixedEntries(bool show);
};

// What a combo shows of a list (FillComboFromMRU): placeholder mode 1 shows
// "(Inherit from stanza)", -1 hides "(Inherit from cue)"; with the verse flag the
// stanza entry reads "(Inherit from verse)".
struct MRUComboEntry {
    wxString text;
    wxString tip;
};
struct MRUComboFill {
    std::vector<MRUComboEntry> entries;
    int selection = -1;
};
MRUComboFill ComputeMRUComboFill(const CMRUArray& list, int placeholderMode, bool verse);
void FillComboFromMRU(IComboItems& combo, const CMRUArray& list, int placeholderMode, bool verse);

// ---------------------------------------------------------------- recent strings

enum : int { MRUCOMBO_NAMES = 1, MRUCOMBO_TEXTS = 2 };

class CRecentStringList {
public:
    CRecentStringList(const wxString& section, const wxString& entryFormat, int size);

    int GetSize() const { return static_cast<int>(m_slots.size()); }
    const wxString& operator[](int slot) const { return m_slots[static_cast<size_t>(slot)]; }
    const wxString& GetSection() const { return m_section; }
    const wxString& GetEntryFormat() const { return m_format; }

    // Reads slots 1..size (entry format(slot + 1)).
    void ReadList(IProfileValues& profile);
    // Every slot under its name, an empty one as an empty value, so no old value stays
    // behind for the next read.
    void WriteList(IProfileValues& profile) const;

    // Puts the text on top; a copy of it (case-sensitive) moves up instead.
    void AddText(const wxString& text);
    // The same for a file: made absolute first.
    void AddPath(const wxString& path);
    // Removes the first slot equal to the text; the later ones move up.
    void Remove(const wxString& text);
    // Empties every slot but the most recent.
    void ClearRecent();

private:
    wxString m_section;
    wxString m_format;
    std::vector<wxString> m_slots;
};

struct RecentComboItem {
    wxString text;
    int slot = 0;
};
struct RecentComboFill {
    std::vector<RecentComboItem> items;
    int selection = -1;   // -1: none matched; the combo then selects item 0
};
// Mode 1 shows file names without extension, mode 2 plain texts, others the entries.
RecentComboFill ComputeRecentComboFill(const CRecentStringList& list, int displayMode, const wxString& select);
// The entry from behind its first tab (the whole entry without one).
wxString RecentEntryPath(const wxString& entry);

// ---------------------------------------------------------------- combo history

class CComboHistory {
public:
    // Stores the settings, loads the history and selects item 0.
    void Attach(IComboItems* combo, IProfileValues* profile, const wxString& section, const wxString& keyPrefix,
                const wxString& fixedFirst, int historySize);
    void Load();
    void Save();
    void AddEntry(const wxString& text);
    void SelectEntry(int index);
    void ClearHistory();

    int GetFirstHistoryIndex() const { return m_firstHistoryIndex; }
    // The profile key of history position n ("%s%u").
    wxString KeyName(int n) const;

private:
    IComboItems* m_combo = nullptr;
    IProfileValues* m_profile = nullptr;
    int m_historySize = 0;
    wxString m_section;
    wxString m_keyPrefix;
    wxString m_fixedFirst;
    int m_firstHistoryIndex = 0;
};
