/*
 * Keeps lists of recently used texts and files, stores them through IProfileValues and turns them
 * into combo box rows. CMRUArray puts FixedCount fixed entries, some of them supplied by the hooks
 * of a shared context, before the recent ones and marks the choice in CurrentIndex.
 * CRecentStringList has a constant number of slots, empty ones included. CComboHistory uses the
 * combo box itself as its store, so its row numbers double as key numbers. The Compute functions
 * only work out rows and a selection and touch no combo box.
 */
#include "controls/MRUList.h"

#include "base/GlobalHelpers.h"
#include "platform/Profile.h"

#include <wx/filename.h>

#include <algorithm>

namespace {
// One set of hooks shared by all lists, created at the first call. A hook can be unset, so test it
// before calling it.
MRUListContext& Context()
{
    static MRUListContext context;
    return context;
}

// Uses the English text when the string table yields an empty one. Fixed entries are later
// recognised by comparing their text, so a list has to be loaded and shown with the same interface
// language.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString(english) : text;
}

wxString NoneText() { return Text(41802, "(none)"); }
wxString InheritStanzaText() { return Text(264, "(Inherit from stanza)"); }
wxString InheritVerseText() { return Text(266, "(Inherit from verse)"); }
wxString InheritCueText() { return Text(263, "(Inherit from cue)"); }
wxString BookBackText() { return Text(8981, "(BookBack)"); }

std::vector<wxString> FixedEntries(int kind)
{
    const MRUListContext& context = Context();
    switch (kind) {
    case MRU_TEXT:
        return {Text(41785, "(embedded text)")};
    case MRU_VIDEO:
        // An unset hook counts as no drive, and then the list has no fixed entry.
        if (context.opticalDriveCount && context.opticalDriveCount() > 0)
            return {Text(41803, "DVD")};
        return {};
    case MRU_BACKGROUND:
        // These are four entries, the number that kBackgroundFixed in ShowExtraFixedEntries
        // repeats; change both together.
        return {Text(101, "(Inherit from current)"), InheritStanzaText(), InheritCueText(), Text(32779, "(color)")};
    case MRU_SOUNDTRACK:
        return {NoneText()};
    case MRU_CAPTURE:
        return context.captureDeviceNames ? context.captureDeviceNames() : std::vector<wxString>{};
    default:
        return {};
    }
}

} // namespace

std::vector<wxString> BookBackPlaceholders()
{
    const MRUListContext& context = Context();
    return context.bookBackPlaceholders ? context.bookBackPlaceholders() : std::vector<wxString>{};
}

// Compares the whole text but ignores case, and returns the first match or -1.
int IComboItems::FindExact(const wxString& text) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetString(i).IsSameAs(text, false))
            return i;
    return -1;
}

// Replaces all hooks at once. A list loaded earlier keeps the fixed entries it got, so set the
// hooks before loading.
void SetMRUListContext(MRUListContext context) { Context() = std::move(context); }
const MRUListContext& GetMRUListContext() { return Context(); }

// ---------------------------------------------------------------- CMRUArray

wxString CMRUArray::GetValueName(int kind)
{
    // Indexed by kind, so the order has to follow the MRU_ values. A null name marks a kind that
    // is not stored: Load then stops after the fixed entries and Save writes nothing.
    static const char* const kNames[MRU_KIND_COUNT] = {
        "MRUText%d",      "MRUGraphic%d",        "MRUAnimation%d",    "MRUSlideShow%d",
        "MRUVideo%d",     "MRUBible%d",          "MRUKey%d",          "MRUBackground%d",
        "MRUSoundtrack%d", "MRUCueName%d",       "MRUBrowserHistory%d", "MRUBibleBackground%d",
        "MRULyric%d",     nullptr,               "MRUWeb%d",          "MRUPDF%d",
    };
    if (kind < 0 || kind >= MRU_KIND_COUNT || !kNames[kind])
        return wxString();
    return kNames[kind];
}

bool CMRUArray::Load(IProfileValues& profile, int kind, const wxString& section)
{
    Kind = kind;
    clear();
    if (kind == MRU_BIBLEBACKGROUND) {
        FixedCount = 0;
        return true;
    }
    const std::vector<wxString> fixed = FixedEntries(kind);
    // More capture devices than the list holds keep their first 20.
    for (size_t i = 0; i < fixed.size() && size() < kMRUMaxEntries; ++i)
        push_back(fixed[i]);
    // Taken from the list and not from fixed, since the limit may have cut the fixed entries
    // short.
    FixedCount = static_cast<int>(size());
    const wxString name = GetValueName(kind);
    if (name.empty())
        return true;
    // Keys count from 1 whatever the number of fixed entries, and the first empty value ends the
    // list. With a limit of 20 and four fixed entries, up to 16 recent ones fit.
    for (int n = 1; size() < kMRUMaxEntries; ++n) {
        const wxString value = profile.GetProfileString(section, wxString::Format(name, n));
        if (value.empty())
            break;
        push_back(value);
    }
    return true;
}

// False means that there is no recent entry and nothing was written.
bool CMRUArray::Save(IProfileValues& profile, int kind, const wxString& section) const
{
    if (static_cast<int>(size()) <= FixedCount)
        return false;
    const wxString name = GetValueName(kind);
    if (name.empty())
        return true;
    // With FixedCount 4, index 4 goes to key 1 and index 5 to key 2, the numbering that Load
    // expects.
    for (size_t i = static_cast<size_t>(FixedCount); i < size(); ++i) {
        if ((*this)[i].empty())
            continue;
        profile.WriteProfileString(section, wxString::Format(name, static_cast<int>(i) - FixedCount + 1), (*this)[i]);
    }
    return true;
}

// Selects text and, unless it is a fixed entry, makes it the newest recent one. MRU_SOURCE_EMPTY
// selects nothing and MRU_SOURCE_NONE the first entry; neither changes the entries.
void CMRUArray::AddItem(const wxString& text, int sourceType, bool check)
{
    if (sourceType == MRU_SOURCE_EMPTY) {
        CurrentIndex = -1;
        return;
    }
    if (sourceType == MRU_SOURCE_NONE) {
        CurrentIndex = 0;
        return;
    }
    const wxString entry = text.empty() ? NoneText() : text;
    const auto found = std::find(begin(), end(), entry);
    if (found != end()) {
        const int index = static_cast<int>(found - begin());
        // Below FixedCount lies a fixed entry, and at FixedCount the newest recent one; both are
        // only selected. With FixedCount 1, a match at index 3 is instead erased and inserted
        // again at 1.
        if (index <= FixedCount) {
            CurrentIndex = index;
            return;
        }
        // Comes before the existence test, so a listed file that no longer exists also leaves the
        // list.
        erase(found);
    }
    // The general "(BookBack)" text is exchanged for the first placeholder. The second call
    // searches the list again, so a placeholder that is already a fixed entry is just selected.
    if (sourceType == MRU_SOURCE_BOOKBACK && text == BookBackText()) {
        const std::vector<wxString> placeholders = BookBackPlaceholders();
        if (!placeholders.empty()) {
            AddItem(placeholders.front(), sourceType, check);
            return;
        }
    }
    if (check) {
        bool present = true;
        if (sourceType == MRU_SOURCE_FILE) {
            present = FileExists(entry);
        } else if (sourceType == MRU_SOURCE_BOOKBACK) {
            // Placeholders carry the "(BB)" mark behind the folder's name.
            wxString folder = entry;
            // EndsWith stores the text before the mark in folder and leaves folder alone when
            // there is no mark: "Hills(BB)" gives "Hills".
            folder.EndsWith("(BB)", &folder);
            const MRUListContext& context = Context();
            present = FolderExists((context.bookBacksParentFolder ? context.bookBacksParentFolder() : wxString()) + folder);
        }
        if (!present) {
            CurrentIndex = -1;
            return;
        }
    }
    insert(begin() + FixedCount, entry);
    // A full list of 20 has grown to 21, and its oldest entry, at index 20, falls off.
    if (size() > kMRUMaxEntries)
        erase(begin() + kMRUMaxEntries);
    CurrentIndex = FixedCount;
}

void CMRUArray::ClearRecent()
{
    if (static_cast<int>(size()) > FixedCount)
        erase(begin() + FixedCount, end());
}

// Expects a list that begins with the four background entries. FixedCount changes with each
// insertion and removal, so it keeps pointing at the first recent entry.
void CMRUArray::ShowExtraFixedEntries(bool show)
{
    constexpr int kBackgroundFixed = 4;
    if (show) {
        // A count above four means that the extra entries are already in; going on would add them
        // twice.
        if (FixedCount > kBackgroundFixed)
            return;
        std::vector<wxString> placeholders = BookBackPlaceholders();
        if (placeholders.empty() && Context().loadBookBackPlaceholders) {
            Context().loadBookBackPlaceholders();
            placeholders = BookBackPlaceholders();
        }
        // Three placeholders go to the indices 4, 5 and 6 in their own order, and FixedCount ends
        // at 7.
        for (const wxString& placeholder : placeholders)
            insert(begin() + FixedCount++, placeholder);
    } else {
        while (FixedCount > kBackgroundFixed) {
            erase(begin() + FixedCount - 1);
            --FixedCount;
        }
    }
}

// Without verse, the stanza entry is kept only in mode 1; with verse it is shown as the verse
// entry in any mode. The cue entry is dropped only in mode -1. A verse entry found in the list
// itself is dropped.
MRUComboFill ComputeMRUComboFill(const CMRUArray& list, int placeholderMode, bool verse)
{
    const wxString inheritVerse = InheritVerseText();
    const wxString inheritStanza = InheritStanzaText();
    const wxString inheritCue = InheritCueText();
    MRUComboFill fill;
    int skippedUpToCurrent = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        wxString entry = list[i];
        bool skip = false;
        if (entry == inheritVerse)
            skip = true;
        else if (entry == inheritStanza && verse)
            entry = inheritVerse;
        else if (entry == inheritStanza)
            skip = placeholderMode != 1;
        else if (entry == inheritCue)
            skip = placeholderMode == -1;
        if (skip) {
            // Counts the dropped entries so that a list index can be turned into a row: when the
            // stanza entry at index 1 is dropped, CurrentIndex 4 becomes row 3.
            if (static_cast<int>(i) <= list.CurrentIndex)
                ++skippedUpToCurrent;
            continue;
        }
        MRUComboEntry item;
        item.text = list.ShowTitles ? GetFileNameFromPath(entry) : entry;
        // Keeps the full entry, so files with equal names can still be told apart when only titles
        // are shown.
        item.tip = entry;
        fill.entries.push_back(item);
    }
    if (list.CurrentIndex == 0)
        fill.selection = fill.entries.empty() ? -1 : 0;
    else if (list.CurrentIndex > 0)
        fill.selection = list.CurrentIndex - skippedUpToCurrent;
    if (fill.selection >= static_cast<int>(fill.entries.size()))
        fill.selection = -1;
    return fill;
}

void FillComboFromMRU(IComboItems& combo, const CMRUArray& list, int placeholderMode, bool verse)
{
    combo.Clear();
    const MRUComboFill fill = ComputeMRUComboFill(list, placeholderMode, verse);
    for (const MRUComboEntry& entry : fill.entries) {
        const int index = combo.Append(entry.text);
        combo.SetTip(index, entry.tip);
    }
    // Comes last, because the row to select has to exist first.
    combo.SetSelection(fill.selection);
}

// ---------------------------------------------------------------- CRecentStringList

CRecentStringList::CRecentStringList(const wxString& section, const wxString& entryFormat, int size)
    : m_section(section), m_format(entryFormat), m_slots(static_cast<size_t>(std::max(size, 1)))
{
}

// Slot i belongs to key i + 1. Unlike in CMRUArray::Load, an empty value does not end the reading
// but leaves an empty slot.
void CRecentStringList::ReadList(IProfileValues& profile)
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i] = profile.GetProfileString(m_section, wxString::Format(m_format, static_cast<int>(i) + 1));
}

// Empty slots are written too, so that texts removed from the list are overwritten in the profile.
void CRecentStringList::WriteList(IProfileValues& profile) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        profile.WriteProfileString(m_section, wxString::Format(m_format, static_cast<int>(i) + 1), m_slots[i]);
}

// Moves text to slot 0 without changing the number of slots. From A, B, C, D, adding C gives C, A,
// B, D, and adding a new E gives E, A, B, C.
void CRecentStringList::AddText(const wxString& text)
{
    // The last slot need not be compared: with or without a match there, it is the one to be
    // overwritten. The constructor makes at least one slot, so the subtraction cannot wrap.
    size_t found = m_slots.size() - 1;
    for (size_t i = 0; i + 1 < m_slots.size(); ++i) {
        if (m_slots[i] == text) {
            found = i;
            break;
        }
    }
    for (size_t i = found; i > 0; --i)
        m_slots[i] = m_slots[i - 1];
    m_slots[0] = text;
}

// Resolves a relative path against the current folder, so that it shares one slot with the same
// path given in full.
void CRecentStringList::AddPath(const wxString& path)
{
    wxFileName name(path);
    name.MakeAbsolute();
    AddText(name.GetFullPath());
}

void CRecentStringList::Remove(const wxString& text)
{
    const auto found = std::find(m_slots.begin(), m_slots.end(), text);
    if (found == m_slots.end())
        return;
    m_slots.erase(found);
    // Makes up for the erased slot, as the number of slots also sets the range of keys read and
    // written.
    m_slots.emplace_back();
}

void CRecentStringList::ClearRecent()
{
    // Starts at 1, so the latest text in slot 0 stays.
    for (size_t i = 1; i < m_slots.size(); ++i)
        m_slots[i].clear();
}

RecentComboFill ComputeRecentComboFill(const CRecentStringList& list, int displayMode, const wxString& select)
{
    RecentComboFill fill;
    for (int slot = 0; slot < list.GetSize(); ++slot) {
        const wxString& entry = list[slot];
        if (entry.empty())
            continue;
        const wxString shown = displayMode == MRUCOMBO_NAMES ? GetFileNameFromPath(entry, true) : entry;
        // Empty slots give no row, so each row carries its slot number: the slots "A", "" and "C"
        // give two rows, for slots 0 and 2.
        fill.items.push_back(RecentComboItem{shown, slot});
        // The loop goes on after a match, so of two paths with the same shown name the later slot
        // is selected.
        if (select == (displayMode == MRUCOMBO_NAMES ? shown : entry))
            fill.selection = static_cast<int>(fill.items.size()) - 1;
    }
    return fill;
}

// An entry may carry other text and a tab before its path; without a tab the whole entry is the
// path.
wxString RecentEntryPath(const wxString& entry)
{
    const int tab = entry.Find('\t');
    return tab == wxNOT_FOUND ? entry : entry.Mid(static_cast<size_t>(tab) + 1);
}

// ---------------------------------------------------------------- CComboHistory

void CComboHistory::Attach(IComboItems* combo, IProfileValues* profile, const wxString& section,
                           const wxString& keyPrefix, const wxString& fixedFirst, int historySize)
{
    // Only the pointers are kept, so both objects have to outlive their use here. Without a
    // profile, Load shows just the fixed entry and Save does nothing.
    m_combo = combo;
    m_profile = profile;
    m_section = section;
    m_keyPrefix = keyPrefix;
    m_fixedFirst = fixedFirst;
    m_historySize = historySize;
    // Both the row of the newest history entry and the number of the first key. A fixed entry
    // takes row 0, so the history then starts at 1.
    m_firstHistoryIndex = fixedFirst.empty() ? 0 : 1;
    Load();
    if (m_combo && m_combo->GetCount() > 0)
        m_combo->SetSelection(0);
}

wxString CComboHistory::KeyName(int n) const
{
    return wxString::Format("%s%u", m_keyPrefix, static_cast<unsigned>(n));
}

void CComboHistory::Load()
{
    if (!m_combo)
        return;
    m_combo->Clear();
    if (!m_fixedFirst.empty())
        m_combo->Append(m_fixedFirst);
    if (!m_profile)
        return;
    // With a fixed entry and a history size of 3 this reads keys 1 to 3. An empty value gives no
    // row, so later entries move up and the next Save renumbers them.
    for (int n = m_firstHistoryIndex; n < m_firstHistoryIndex + m_historySize; ++n) {
        const wxString value = m_profile->GetProfileString(m_section, KeyName(n));
        if (!value.empty())
            m_combo->Append(value);
    }
}

void CComboHistory::Save()
{
    if (!m_combo || !m_profile)
        return;
    // Row n goes to key n. Keys past the last row get an empty text, which Load skips, so deleted
    // entries do not return.
    for (int n = m_firstHistoryIndex; n < m_firstHistoryIndex + m_historySize; ++n)
        m_profile->WriteProfileString(m_section, KeyName(n), n < m_combo->GetCount() ? m_combo->GetString(n) : wxString());
}

void CComboHistory::AddEntry(const wxString& text)
{
    if (!m_combo || text.empty() || text == m_fixedFirst)
        return;
    // A text already on top, in whatever case, keeps its spelling, and nothing is saved.
    if (m_combo->GetCount() > m_firstHistoryIndex && m_combo->GetString(m_firstHistoryIndex).IsSameAs(text, false))
        return;
    m_combo->Insert(m_firstHistoryIndex, text);
    // Removes older copies below the new row, ignoring case. Going backwards keeps the rows still
    // to be checked at their index after a Delete.
    for (int i = m_combo->GetCount() - 1; i > m_firstHistoryIndex; --i)
        if (m_combo->GetString(i).IsSameAs(text, false))
            m_combo->Delete(i);
    if (m_combo->GetCount() > m_historySize + m_firstHistoryIndex)
        m_combo->Delete(m_combo->GetCount() - 1);
    Save();
}

void CComboHistory::SelectEntry(int index)
{
    if (!m_combo || index < 0 || index >= m_combo->GetCount())
        return;
    // Has to be read before the Delete, after which the index names another row.
    const wxString text = m_combo->GetString(index);
    if (index >= m_firstHistoryIndex) {
        m_combo->Delete(index);
        m_combo->Insert(m_firstHistoryIndex, text);
        Save();
    }
    // A history row has moved to the top by now, so it is found by its text and not by index.
    m_combo->SetSelection(m_combo->FindExact(text));
}

// Row 0 stays, whether it is the fixed entry or the newest history entry. The profile is not
// written here.
void CComboHistory::ClearHistory()
{
    if (!m_combo)
        return;
    while (m_combo->GetCount() > 1)
        m_combo->Delete(m_combo->GetCount() - 1);
}
