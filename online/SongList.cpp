/*
 * Builds the rows of a song list, sorts them and prepares their column headers and texts. Rows
 * come from a library search or from the sets an ITeamlyreSets holds, and become CSongListEntry
 * objects owned by the returned vector; sorting only rearranges pointers to them. One integer sort
 * mode ties the parts together: a header click turns the old mode into the next, the sort
 * functions read key and direction from it, and the header functions pick the arrows. Profile
 * values are used only for the deck's column widths, and the sets pointer is the one piece of
 * changeable state shared across calls.
 */
#include "online/SongList.h"

#include "base/GlobalHelpers.h"
#include "firing/ShuffleRandom.h"
#include "library/SongSearch.h"
#include "model/LyricItem.h"
#include "platform/Profile.h"

#include <wx/datetime.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

CSongListEntry::CSongListEntry(const wxString& title, const wxString& songId, int record, int64_t modificationTime)
    : Title(title), ModificationTime(modificationTime), SongID(songId), Record(record)
{
}

CSongListEntry::~CSongListEntry() = default;

// Creates the online fields on first use, so even a read through a non-const entry allocates them.
// Code that only looks should go through the const overload.
CSongListEntry::OnlineFields& CSongListEntry::Online()
{
    if (!m_online)
        m_online = std::make_unique<OnlineFields>();
    return *m_online;
}

const CSongListEntry::OnlineFields& CSongListEntry::Online() const
{
    // One empty object serves every entry without online fields, so sorting by authors sees an
    // empty text for them and allocates nothing per row.
    static const OnlineFields none;
    return m_online ? *m_online : none;
}

CSongSourceEntry::CSongSourceEntry(int kind, const wxString& id) : Kind(kind), Id(id)
{
    // Ids of up to nine characters are brought to plain decimal form, so "007" becomes "7" and
    // text without a leading number becomes "0". Nine digits fit an int; longer ids could overflow
    // it and stay as they are.
    if (!id.empty() && id.length() < 10)
        Id = wxString::Format("%d", std::atoi(id.utf8_str().data()));
}

bool CSongSourceEntry::IsCurrentSyncPlaylist(const wxString& currentProfileId) const
{
    return Kind == SourceSynchoraCurrent || (Kind == SourceSynchoraPlaylist && Id == currentProfileId);
}

int CSongSourceEntry::IdValue() const
{
    return std::atoi(Id.utf8_str().data());
}

// The high halves compare as signed and the low halves as unsigned, which together give the order
// of signed 64-bit values despite the name: -1 has the high half -1 and sorts before 0.
int CompareUInt64(const int64_t* a, const int64_t* b)
{
    const auto highA = static_cast<int32_t>(static_cast<uint64_t>(*a) >> 32);
    const auto highB = static_cast<int32_t>(static_cast<uint64_t>(*b) >> 32);
    if (highA != highB)
        return highA > highB ? 1 : -1;
    const auto lowA = static_cast<uint32_t>(*a);
    const auto lowB = static_cast<uint32_t>(*b);
    if (lowA != lowB)
        return lowA > lowB ? 1 : -1;
    return 0;
}

namespace {

// Drops everything before the first letter or digit, so "(Oh) Come" sorts as "Oh) Come". A text of
// marks alone becomes empty and sorts first.
wxString WithoutLeadingMarks(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && !wxIsalnum(text[i]))
        ++i;
    return text.Mid(i);
}

// The sort keys of all rows: each text in lower case, without its leading marks when
// asked, so that comparing keys orders as CompareTitles (or a comparison without case)
// does. One buffer holds every key: a long list is folded without an allocation per row.
class FoldedKeys {
public:
    explicit FoldedKeys(size_t rows)
    {
        m_spans.reserve(rows);
        m_text.reserve(rows * kTypicalLength);
    }

    void Add(const wxString& text, bool withoutLeadingMarks)
    {
        const std::wstring& wide = text.ToStdWstring();
        size_t start = 0;
        if (withoutLeadingMarks)
            while (start < wide.size() && !wxIsalnum(wide[start]))
                ++start;
        // The span is stored before the characters are appended, while the buffer's size is still
        // this key's start. Spans hold offsets, not pointers, because the buffer may move when the
        // texts outgrow the reserved space.
        m_spans.push_back({m_text.size(), wide.size() - start});
        for (size_t i = start; i < wide.size(); ++i) {
            const wchar_t c = wide[i];
            // Both bounds are needed: wchar_t is signed on some platforms, and a negative value
            // must not index the table.
            m_text.push_back(c >= 0 && c < 128 ? m_lowerAscii[c] : static_cast<wchar_t>(wxTolower(c)));
        }
    }
    // The view points into the shared buffer, so it is good only until the next Add.
    std::wstring_view operator[](size_t row) const
    {
        return std::wstring_view(m_text.data() + m_spans[row].first, m_spans[row].second);
    }

private:
    // Plain letters are folded through a table the locale filled: most titles are ASCII.
    static std::array<wchar_t, 128> LowerAscii()
    {
        std::array<wchar_t, 128> lower{};
        for (size_t c = 0; c < lower.size(); ++c)
            lower[c] = static_cast<wchar_t>(wxTolower(static_cast<wchar_t>(c)));
        return lower;
    }

    static constexpr size_t kTypicalLength = 24;
    const std::array<wchar_t, 128> m_lowerAscii = LowerAscii();
    std::vector<wchar_t> m_text;
    std::vector<std::pair<size_t, size_t>> m_spans;
};

int Sign(int value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

} // namespace

int CompareTitles(const wxString& a, const wxString& b)
{
    return Sign(WithoutLeadingMarks(a).CmpNoCase(WithoutLeadingMarks(b)));
}

// Mode 0 sorts by position or record, always ascending. Modes 1 to 8 pair up per key: (mode + 1) /
// 2 picks title, song id, time or authors, and an odd mode ascends. Mode 6 gives 7 / 2 = 3, so
// time, descending. Any other mode calls all rows equal.
int CompareSongRows(const CSongListEntry& a, const CSongListEntry& b, int sortMode, bool byPosition)
{
    if (sortMode == 0) {
        const int x = byPosition ? a.Position : a.Record;
        const int y = byPosition ? b.Position : b.Record;
        return x > y ? 1 : x < y ? -1 : 0;
    }
    if (sortMode < 1 || sortMode > 8)
        return 0;
    int result = 0;
    switch ((sortMode + 1) / 2) {
    case 1: result = CompareTitles(a.Title, b.Title); break;
    case 2: result = Sign(a.SongID.CmpNoCase(b.SongID)); break;
    case 3: result = CompareUInt64(&a.ModificationTime, &b.ModificationTime); break;
    default: result = CompareTitles(a.Online().Authors, b.Online().Authors); break;
    }
    return sortMode % 2 == 1 ? result : -result;
}

// Follows the same modes as CompareSongRows, so a change to keys or directions belongs in both.
// Rows with equal keys keep their present order in either direction. A mode outside 0 to 8 leaves
// the list untouched, and no pointer may be null.
void SortSongRows(std::vector<CSongListEntry*>& rows, int sortMode, bool byPosition)
{
    if (sortMode < 0 || sortMode > 8 || rows.size() < 2)
        return;
    // Each row's key is made once: comparing texts without case for every pair is what
    // makes a long list slow to sort.
    const int key = (sortMode + 1) / 2;
    const bool numeric = sortMode == 0 || key == 3;
    const size_t count = rows.size();
    // Only one of the two key stores is filled, depending on whether the key is a number or a
    // text. Both are indexed by the row's place before sorting.
    FoldedKeys texts(numeric ? 0 : count);
    std::vector<int64_t> numbers(numeric ? count : 0);
    const auto text = [key](const CSongListEntry& row) -> const wxString& {
        return key == 1 ? row.Title : key == 2 ? row.SongID : row.Online().Authors;
    };
    // The rows and their texts lie all over the heap: each is asked for a few rows ahead,
    // so the waits for memory overlap instead of coming one after another.
    constexpr size_t kRowsAhead = 16;
    constexpr size_t kTextsAhead = 8;
    for (size_t i = 0; i < count; ++i) {
        if (i + kRowsAhead < count)
            __builtin_prefetch(rows[i + kRowsAhead]);
        const CSongListEntry& row = *rows[i];
        if (sortMode == 0) {
            numbers[i] = byPosition ? row.Position : row.Record;
        } else if (key == 3) {
            numbers[i] = row.ModificationTime;
        } else {
            if (i + kTextsAhead < count)
                __builtin_prefetch(text(*rows[i + kTextsAhead]).wx_str());
            // Song ids keep their leading marks, as in CompareSongRows; titles and authors lose
            // them.
            texts.Add(text(row), key != 2);
        }
    }
    // The order of two rows by their keys, ascending: -1, 0 or 1.
    const auto compare = [&](size_t a, size_t b) {
        if (!numeric)
            return Sign(texts[a].compare(texts[b]));
        if (sortMode == 0)
            return numbers[a] < numbers[b] ? -1 : numbers[a] > numbers[b] ? 1 : 0;
        return CompareUInt64(&numbers[a], &numbers[b]);
    };
    const bool descending = sortMode != 0 && sortMode % 2 == 0;

    // A click on the same column again finds the rows sorted the other way. A stable sort
    // of rows already in order leaves them; of rows in the opposite order it reverses the
    // runs of equal keys and keeps each run's own order. Either is one pass, not a sort.
    bool ascending = true;
    bool nonAscending = true;
    // Stops at the first pair that rules out both orders, so an unsorted list usually costs few
    // comparisons here. If all keys are equal both flags stay true, and the list is returned as it
    // is.
    for (size_t i = 0; i + 1 < count && (ascending || nonAscending); ++i) {
        const int order = compare(i, i + 1);
        ascending = ascending && order <= 0;
        nonAscending = nonAscending && order >= 0;
    }
    if (descending ? nonAscending : ascending)
        return;
    std::vector<CSongListEntry*> sorted;
    sorted.reserve(count);
    if (ascending || nonAscending) {
        // Takes runs of equal keys from the back, copying each one forwards. Rows A1, B1, C2
        // wanted descending become C2, A1, B1; a plain reversal would swap A and B.
        for (size_t end = count; end > 0;) {
            size_t start = end - 1;
            while (start > 0 && compare(start - 1, start) == 0)
                --start;
            sorted.insert(sorted.end(), rows.begin() + static_cast<std::ptrdiff_t>(start),
                          rows.begin() + static_cast<std::ptrdiff_t>(end));
            end = start;
        }
    } else {
        // Indexes are sorted rather than the rows, because the keys are found by original place
        // and must not move during the sort.
        std::vector<uint32_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = static_cast<uint32_t>(i);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int result = compare(a, b);
            // Descending flips the comparison instead of reversing the result, which keeps ties in
            // list order.
            return descending ? result > 0 : result < 0;
        });
        for (const uint32_t i : order)
            sorted.push_back(rows[i]);
    }
    rows.swap(sorted);
}

// Clicks on one column go ascending, descending, then back to mode 0; another column starts
// ascending.
int NextSortModeDeck(int mode, int column, bool fiveColumns)
{
    int key = column;
    if (fiveColumns) {
        // Maps the five-column layout to sort keys, since authors stand third there but are key 4.
        // Repeated clicks on column 2 thus give modes 7, 8 and 0.
        static const int keys[] = {0, 1, 4, 2, 3};
        key = column >= 0 && column <= 4 ? keys[column] : column < 0 ? 0 : column;
    }
    if (key < 1)
        return 0;
    if ((mode + 1) / 2 == key && mode > 0)
        return mode % 2 == 1 ? 2 * key : 0;
    return 2 * key - 1;
}

int NextSortModeTwoColumn(int mode, int column)
{
    if (column < 0)
        return 0;
    if (mode > 4 || mode < 0)
        return mode;
    // Indexed by the current mode: column 0 cycles 1, 2, 0 and column 1 cycles 3, 4, 0, while a
    // mode belonging to the other column restarts ascending. The range check above keeps the index
    // within the five entries.
    static const int byColumn0[] = {1, 2, 0, 1, 1};
    static const int byColumn1[] = {3, 3, 3, 4, 0};
    return column == 0 ? byColumn0[mode] : byColumn1[mode];
}

// The arrow goes to the clicked column, not to one worked out from the mode, so the caller must
// pass the column that matches it. Column 0 stays at -1 unless songSelect is set, and then shows
// the down arrow in mode 0.
std::vector<int> HeaderImagesDeck(int mode, int clickedColumn, bool fiveColumns, bool songSelect)
{
    const int columns = fiveColumns ? 5 : 4;
    std::vector<int> images(static_cast<size_t>(columns), -1);
    for (int c = 1; c < columns; ++c)
        images[static_cast<size_t>(c)] = ImageSortNone;
    if (mode > 0 && clickedColumn >= 1 && clickedColumn < columns)
        images[static_cast<size_t>(clickedColumn)] = mode % 2 == 1 ? ImageSortUp : ImageSortDown;
    if (songSelect)
        images[0] = mode == 0 ? ImageSortDown : ImageSortNone;
    return images;
}

std::vector<int> HeaderImagesTwoColumn(int mode)
{
    return {mode == 1 ? ImageSortUp : mode == 2 ? ImageSortDown : ImageSortNone,
            mode == 3 ? ImageSortUp : mode == 4 ? ImageSortDown : ImageSortNone};
}

namespace {
const char* const kVerselSection = "Versel";
}

std::vector<SongListColumn> DeckColumns(IProfileValues* profile, int dpi)
{
    const auto width = [&](const char* key, int fallback) {
        // Only the fallback is scaled: 150 at 144 dpi becomes 225. A width from the profile is
        // used as returned, in the pixels SaveDeckColumnWidths was given.
        const int scaled = MulDiv(fallback, dpi, 96);
        return profile ? profile->GetProfileInt(kVerselSection, key, scaled) : scaled;
    };
    return {{wxString(), 23},
            {LoadResString(51810), width("ColWidth1", 150)},
            {LoadResString(51811), width("ColWidth2", 80)},
            {LoadResString(50237), width("ColWidth3", 100)}};
}

void SaveDeckColumnWidths(IProfileValues& profile, int width1, int width2, int width3)
{
    profile.WriteProfileInt(kVerselSection, "ColWidth1", width1);
    profile.WriteProfileInt(kVerselSection, "ColWidth2", width2);
    profile.WriteProfileInt(kVerselSection, "ColWidth3", width3);
}

std::vector<SongListColumn> TwoColumnColumns(int clientWidth, int scrollBarWidth, int listKind)
{
    const int w = clientWidth - scrollBarWidth;
    // The first column gets 66 percent and the second the remainder, so rounding leaves no gap. A
    // client width of 517 with a scroll bar of 17 gives 330 and 170, or 187 for list kind 1.
    const int first = MulDiv(w, 33, 50);
    return {{LoadResString(51810), first}, {LoadResString(51811), w - first + (listKind == 1 ? 17 : 0)}};
}

// The low seven bits pass through unchanged, bit 0x80 is translated to SONG_SEARCH_NOTES, and
// higher bits are dropped.
unsigned SearchFieldsFromMask(unsigned mask)
{
    unsigned fields = mask & 0x7Fu;
    if (mask & 0x80u)
        fields |= SONG_SEARCH_NOTES;
    return fields;
}

std::vector<std::unique_ptr<CSongListEntry>> ReadLibraryRows(CDbSession& session, const wxString& text,
                                                               unsigned fields, const CSongSourceEntry& source,
                                                               bool onlyWithStanzas)
{
    // Any source other than a song group searches with group -1.
    const int group = source.Kind == SourceSongGroup ? source.IdValue() : -1;
    std::vector<CSongSearchRow> found = SearchSongLibrary(session, text, fields, group, onlyWithStanzas);
    return SongListEntries(found);
}

// Uses up its input: titles and song ids are swapped out of the found rows, which are left with
// empty texts.
std::vector<std::unique_ptr<CSongListEntry>> SongListEntries(std::vector<CSongSearchRow>& found)
{
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    rows.reserve(found.size());
    // Songs saved or imported together share their time text; each text is read once.
    std::unordered_map<std::wstring, int64_t> times;
    for (CSongSearchRow& row : found) {
        int64_t time = 0;
        if (!row.ModificationTime.empty()) {
            const auto [known, added] = times.try_emplace(row.ModificationTime.ToStdWstring(), 0);
            if (added) {
                try {
                    known->second = ParseDateToTime64(row.ModificationTime);
                } catch (const COleException&) {
                    // An unreadable date costs only the time, not the row. The 0 stays in the map,
                    // so the same text is not parsed again, and FormatRowTime shows it as blank.
                    known->second = 0;
                }
            }
            time = known->second;
        }
        auto entry = std::make_unique<CSongListEntry>(wxString(), wxString(), static_cast<int>(row.Record), time);
        entry->Title.swap(row.Title);
        entry->SongID.swap(row.SongID);
        rows.push_back(std::move(entry));
    }
    return rows;
}

int FillSelectionRow(const std::vector<std::unique_ptr<CSongListEntry>>& rows, const wxString& title,
                     const wxString& songId)
{
    // A title of a single line feed is a marker for "take the first row". Otherwise title and song
    // id must both match exactly, including case, and -1 means no row.
    if (title == "\n")
        return rows.empty() ? -1 : 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Title == title && rows[i]->SongID == songId)
            return static_cast<int>(i);
    return -1;
}

wxString FormatRowTime(int64_t time)
{
    if (time == 0)
        return wxString();
    return wxDateTime(static_cast<time_t>(time)).Format("%x %X");
}

wxString FormatToolTip(const wxString& title, const wxString& songId, const wxString& cueName, int64_t time,
                       const std::vector<SongTipStanza>& stanzas, bool unlinked)
{
    wxString lyrics;
    for (size_t i = 0; i < stanzas.size() && i < 2; ++i)
        lyrics += "\n" + stanzas[i].name + ":\n" + stanzas[i].text + "\n";
    // The limit applies to the stanza text alone. Cutting to 400 and adding three dots gives 403,
    // so a text of exactly 403 characters is left whole.
    if (lyrics.length() > 403)
        lyrics = lyrics.Left(400) + "...";
    const wxString titleLine = "Title: " + title + " (" + songId + ")";
    const wxString infoLine = "Cue: " + cueName + "\nModified: " + FormatRowTime(time);
    const wxString tip = titleLine + "\n" + infoLine + "\n" + lyrics;
    return unlinked ? "Unlinked Synchora song:\n" + tip : tip;
}

namespace {
ITeamlyreSets* g_teamlyreSets = nullptr;
}

void SetTeamlyreSets(ITeamlyreSets* sets)
{
    // Only the pointer is kept and nothing here deletes it, so the object must outlive its use or
    // be replaced with null first.
    g_teamlyreSets = sets;
}

ITeamlyreSets* GetTeamlyreSets()
{
    return g_teamlyreSets;
}

std::vector<std::unique_ptr<CSongListEntry>> ReadTeamlyreRows(
    const ITeamlyreSets& sets, const CSongSourceEntry& source,
    const std::function<int(const wxString& title, const wxString& id)>& findRecord,
    const std::function<int64_t(int record)>& modificationTime)
{
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    const int setId = source.IdValue();
    for (const CTeamlyreListSet& set : sets.GetSets()) {
        if (set.SetId != setId)
            continue;
        for (const CTeamlyreListItem& item : set.Items) {
            auto entry = std::make_unique<CSongListEntry>(item.Name, wxString(), 0, 0);
            // The row points at the set's own item, so it must not be used after that item is gone
            // or moved.
            entry->SetItem = &item;
            int record = -1;
            if (item.IsSong && item.SongState == 1) {
                record = findRecord ? findRecord(item.DownloadedTitle, item.DownloadedSongID) : -1;
                // A downloaded song no longer found in the library, or one met without a
                // findRecord function, drops to state 2. This is written to the shared item, so
                // later reads skip the lookup. It has to happen before the image and titles are
                // chosen below.
                if (record < 0)
                    item.SongState = 2;
            }
            entry->Image = !item.IsSong ? ImageSortNone
                           : item.SongState == 1 ? ImageInLibrary
                           : item.SongState == 2 ? ImageNotInLibrary
                                                 : ImageSortNone;
            // Only songs still in the library take the downloaded title, id, record and time.
            // Other rows keep the item's name with record 0 and time 0, so a record of 0 here does
            // not show that a library song was found.
            if (item.IsSong && item.SongState == 1) {
                entry->Title = item.DownloadedTitle;
                entry->SongID = item.DownloadedSongID;
                entry->Record = record;
                entry->ModificationTime = modificationTime ? modificationTime(record) : 0;
            }
            rows.push_back(std::move(entry));
        }
    }
    return rows;
}
