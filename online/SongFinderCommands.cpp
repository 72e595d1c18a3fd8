#include "online/SongFinderCommands.h"

#include "base/GlobalHelpers.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"
#include "model/Verse.h"

#include <algorithm>
#include <map>

namespace {

constexpr const char* kSongsWithVerses = " WHERE (SELECT COUNT(*) FROM Verses WHERE Verses.Record=Songs.Record) > 0";
constexpr const char* kSongTitlesQuery = "SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs";
constexpr const char* kVersesQuery = "SELECT [Record],[Type],[Number],[Text] FROM Verses";
constexpr const char* kPlayOrderQuery = "SELECT [Record],[Type],[Number],[POrder] FROM PlayOrder";

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

wxString StanzaLabel(int type, int number)
{
    return GetStanzaTypeName(type) + wxString::Format("%d", number);
}

// The texts of one song's Songs row, as GetSongsSelectSql reads it.
struct SongRow {
    int record = 0;
    wxString songId, title, author, copyright, ccli, notes, hymnal;
};

bool ReadSongRow(CDbSession& session, int record, SongRow& row)
{
    CDbStatement query(session, std::string(GetSongsSelectSql()) + " WHERE Record=?");
    query.Bind(1, record);
    if (!query.Step())
        return false;
    row.record = query.ColumnInt(0);
    row.songId = query.ColumnText(1);
    row.title = query.ColumnText(2);
    row.author = query.ColumnText(3);
    row.copyright = query.ColumnText(4);
    row.ccli = query.ColumnText(5);
    row.notes = query.ColumnText(6);
    row.hymnal = query.ColumnText(7);
    return true;
}

} // namespace

// ---------------------------------------------------------------- deleting

DeleteSongsResult DeleteSongsInOneTransaction(CDbSession& session, const std::vector<int>& records,
                                              const std::function<bool(int, int)>& progress,
                                              const std::function<bool(int)>& deleteRecord)
{
    BeginTransaction(session);
    DeleteSongsResult result = DeleteSongsResult::Deleted;
    try {
        // The search rows of each song are taken out once and the index left alone while its
        // stanzas go, where the triggers would index the song's remaining stanzas again after
        // each stanza deleted.
        CSongSearchPause pause(session);
        const int total = static_cast<int>(records.size());
        for (int i = 0; i < total; ++i) {
            const int record = records[static_cast<size_t>(i)];
            pause.ForgetLyrics(record);
            const bool deleted = deleteRecord ? deleteRecord(record) : DeleteSongRecord(record, &session);
            if (!deleted) {
                result = DeleteSongsResult::Failed;
                break;
            }
            if (progress && !progress(i + 1, total)) {
                result = DeleteSongsResult::Cancelled;
                break;
            }
        }
        if (result == DeleteSongsResult::Deleted)
            pause.Rebuild(records);
    } catch (...) {
        AbortTransaction(session);
        throw;
    }
    if (result != DeleteSongsResult::Deleted) {
        AbortTransaction(session);
        return result;
    }
    try {
        CommitTransactionOrThrow(session);
    } catch (...) {
        // A commit that failed leaves the transaction open: every song stays.
        AbortTransaction(session);
        throw;
    }
    return result;
}

// ---------------------------------------------------------------- groups and cues

bool AddMissingGroups(CLyricItem& song, const std::vector<wxString>& groups)
{
    bool added = false;
    for (wxString name : groups) {
        if (song.FindGroupName(name) >= 0 || name.empty())
            continue;
        song.AddGroupName(name);
        added = true;
    }
    return added;
}

wxString UnlinkedSongTitle(const wxString& title)
{
    return wxString::Format(LoadResString(34916), title);
}

int AppendRowCues(const std::vector<FinderRow>& rows, int sourceKind, CMainItemArray& cues,
                  const std::function<bool(CLyricItem&, int)>& load,
                  const std::function<void(const CLyricItem&)>& failed, int lowestLoaded)
{
    int appended = 0;
    for (const FinderRow& row : rows) {
        if (row.record >= lowestLoaded) {
            auto song = std::make_unique<CLyricItem>();
            if (!load(*song, row.record)) {
                if (failed)
                    failed(*song);
                continue;
            }
            cues.Add(song.release());
        } else {
            auto comment = std::make_unique<CCommentItem>();
            comment->SetTitle(sourceKind == 4 ? row.title : UnlinkedSongTitle(row.title));
            cues.Add(comment.release());
        }
        ++appended;
    }
    return appended;
}

// ---------------------------------------------------------------- missing media

std::vector<int> FindSongsWithMissingMedia(CDbSession& session, const std::vector<int>& records,
                                           const std::function<void(int)>& step)
{
    std::vector<int> missing;
    for (size_t i = 0; i < records.size(); ++i) {
        CLyricItem song;
        if (ReadCueFromSongRecord(song, session, records[i]) && !song.HasValidMedia(0))
            missing.push_back(records[i]);
        if (step)
            step(static_cast<int>(i));
    }
    return missing;
}

int RepairSongsMissingMedia(CDbSession& session, const std::vector<int>& records, MissingMediaState& state,
                            const std::function<void(CLyricItem&)>& saved, const std::function<void(int)>& step)
{
    int count = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        CLyricItem song;
        if (ReadCueFromSongRecord(song, session, records[i])) {
            CMissingMediaSearch search(state);
            state.changed = state.soundtrackChanged = false;
            song.FindMissingMedia(search);
            const bool replaced =
                search.PictureReplaced || search.SoundtrackReplaced || state.changed || state.soundtrackChanged;
            if (replaced && SaveSongToLibrary(song, false)) {
                ++count;
                if (saved)
                    saved(song);
            }
            if (state.cancelled || search.Stopped)
                break;
        }
        if (step)
            step(static_cast<int>(i));
    }
    return count;
}

// ---------------------------------------------------------------- song text files

void WriteTextLine(std::string& file, const wxString& name, const wxString& value)
{
    file += Utf8(name.empty() ? value + "\r\n" : name + ": " + value + "\r\n");
}

std::vector<wxString> SongTextPlayOrder(const CLyricItem& song)
{
    std::vector<wxString> labels;
    const CVerseArray& pages = song.Slides;
    const int count = pages.GetSize();
    int i = 0;
    while (i < count) {
        const CVerse& page = pages[i];
        if (page.SlideType == SlideTitle || page.IsPlainBlank()) {
            ++i;
            continue;
        }
        if (page.IsBlankSub1()) {
            // The lead-in page stands for its stanza; a last page of that kind stands for
            // nothing, and a stanza of one page after it is named by that page.
            const int named = i + 2 < count ? i + 2 : i + 1;
            if (named < count)
                labels.push_back(StanzaLabel(pages[named].SlideType, pages[named].Number));
            int next = i + 2;
            while (next < count && pages[next].Sub > 1)
                ++next;
            i = std::max(next, i + 1);
            continue;
        }
        labels.push_back(StanzaLabel(page.SlideType, page.Number));
        ++i;
    }
    return labels;
}

std::string WriteSongTextFile(const CLyricItem& song)
{
    std::string file;
    file.reserve(4096);
    WriteTextLine(file, "Title", song.SongTitle);
    const wxString cueName = song.GetName();
    if (!cueName.empty() && cueName != song.SongTitle)
        WriteTextLine(file, "Cue Name", cueName);
    WriteTextLine(file, "Author", song.Author);
    WriteTextLine(file, "Copyright", song.Copyright);
    WriteTextLine(file, "CCLI", song.CCLI);
    WriteTextLine(file, "Song ID", song.SongID);
    WriteTextLine(file, "Hymnal", song.Hymnal);
    // The lyric cue keeps the song's notes in its info field.
    WriteTextLine(file, "Notes", song.Info);
    if (!song.Groups.empty()) {
        wxString joined;
        for (const wxString& group : song.Groups)
            joined += (joined.empty() ? "" : ", ") + group;
        WriteTextLine(file, "Groups", joined);
    }
    const std::vector<wxString> labels = SongTextPlayOrder(song);
    if (!labels.empty()) {
        wxString joined;
        for (const wxString& label : labels)
            joined += (joined.empty() ? "" : ", ") + label;
        WriteTextLine(file, "PlayOrder", joined);
    }
    for (const CVerse10WithText& stanza : song.Content) {
        if (stanza.SlideType == SlideTitle || stanza.SlideType == SlideBlank)
            continue;
        WriteTextLine(file, wxString(),
                      "\r\n" + GetStanzaTypeName(stanza.SlideType) + wxString::Format(" %d:\r\n", stanza.Number) +
                          stanza.Text + "\r\n");
    }
    file += "\r\n";
    return file;
}

wxString CutToUtf8Bytes(const wxString& name, size_t maxBytes)
{
    if (Utf8(name).size() <= maxBytes)
        return name;
    wxString cut;
    size_t bytes = 0;
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it) {
        const wxString one(*it);
        const size_t size = Utf8(one).size();
        if (bytes + size > maxBytes)
            break;
        cut += one;
        bytes += size;
    }
    return cut;
}

wxString SongTextFileName(const CLyricItem& song)
{
    const wxString tail = " (" + MakeSafeFileName(song.SongID) + ").txt";
    const size_t tailBytes = Utf8(tail).size();
    if (tailBytes >= 255)
        return CutToUtf8Bytes(MakeSafeFileName(song.SongTitle) + tail, 255);
    return CutToUtf8Bytes(MakeSafeFileName(song.SongTitle), 255 - tailBytes) + tail;
}

void MakeFileNamesUnique(std::vector<wxString>& names)
{
    std::map<wxString, int> seen;
    for (const wxString& name : names)
        seen[name.Lower()] = 0;
    std::map<wxString, int> uses;
    for (wxString& name : names) {
        if (++uses[name.Lower()] == 1)
            continue;
        const int dot = name.Find('.', true);
        const wxString stem = dot == wxNOT_FOUND ? name : name.Left(static_cast<size_t>(dot));
        const wxString extension = dot == wxNOT_FOUND ? wxString() : name.Mid(static_cast<size_t>(dot));
        for (int n = 2;; ++n) {
            const wxString mark = wxString::Format(" (%d)", n);
            const wxString candidate =
                CutToUtf8Bytes(stem, 255 - Utf8(mark + extension).size()) + mark + extension;
            if (seen.find(candidate.Lower()) == seen.end()) {
                seen[candidate.Lower()] = 0;
                name = candidate;
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- printing

wxString SongPrintSortClause(const SongPrintChoices& choices)
{
    if (choices.title)
        return " ORDER BY Title";
    if (choices.author)
        return " ORDER BY Author";
    if (choices.copyright)
        return " ORDER BY Copyright";
    if (choices.id)
        return " ORDER BY SongID";
    return wxString();
}

int CountPrintableSongs(CDbSession& session)
{
    CDbStatement query(session, std::string("SELECT COUNT(*) FROM Songs") + kSongsWithVerses);
    return query.Step() ? query.ColumnInt(0) : -1;
}

std::vector<int> CollectSongsToPrint(CDbSession& session, const SongPrintChoices& choices,
                                     const std::vector<int>& selected, int printableCount)
{
    const wxString sort = SongPrintSortClause(choices);
    std::vector<int> records;
    try {
        if (choices.range == 0) {
            CDbStatement query(session, std::string(kSongTitlesQuery) + kSongsWithVerses + Utf8(sort));
            while (static_cast<int>(records.size()) < printableCount && query.Step())
                records.push_back(query.ColumnInt(1));
        } else if (sort.empty()) {
            records = selected;
        } else if (!selected.empty()) {
            // The records go in as parameters, one placeholder each.
            std::string sql = std::string(kSongTitlesQuery) + " WHERE Record IN(";
            for (size_t i = 0; i < selected.size(); ++i)
                sql += i ? ",?" : "?";
            sql += ")" + Utf8(sort);
            CDbStatement query(session, sql);
            for (size_t i = 0; i < selected.size(); ++i)
                query.Bind(static_cast<int>(i) + 1, selected[i]);
            while (records.size() < selected.size() && query.Step())
                records.push_back(query.ColumnInt(1));
        }
    } catch (const COLEDBException&) {
        return {};
    }
    return records;
}

int FormatPlayOrderLine(CDbSession& session, int record, wxString& line)
{
    std::vector<wxString> labels;
    CLyricItem song;
    if (LoadFromCueRecord(song, record)) {
        const CVerseArray& pages = song.Slides;
        for (int i = 0; i < pages.GetSize(); ++i) {
            const CVerse& page = pages[i];
            if (!(page.SlideType == SlideTitle || page.SlideType == SlideBlank || page.Sub == 0 || page.Sub == 1))
                continue;
            if (page.SlideType == SlideTitle) {
                labels.push_back(LoadResString(51810));
            } else if (page.IsPlainBlank()) {
                labels.push_back("Blank");
            } else if (page.IsBlankSub1()) {
                // A lead-in page as the last page stands for nothing.
                if (i + 1 < pages.GetSize())
                    labels.push_back(StanzaLabel(pages[i + 1].SlideType, pages[i + 1].Number));
            } else {
                labels.push_back(StanzaLabel(page.SlideType, page.Number));
            }
        }
    } else {
        CDbStatement query(session, std::string(kPlayOrderQuery) + " WHERE Record=?");
        query.Bind(1, record);
        while (query.Step())
            labels.push_back(StanzaLabel(query.ColumnInt(1), query.ColumnInt(2)));
    }
    line = LoadResString(50175);
    for (size_t i = 0; i < labels.size(); ++i)
        line += (i ? ", " : "") + labels[i];
    return static_cast<int>(labels.size());
}

void FormatSongGroupsLine(CDbSession& session, int record, wxString& line)
{
    CDbStatement query(session, "SELECT Groups.Name,SongGroups.Record,SongGroups.GroupID FROM Groups,SongGroups "
                                "WHERE Groups.GroupID = SongGroups.GroupID AND SongGroups.Record = ?");
    query.Bind(1, record);
    wxString names;
    bool any = false;
    while (query.Step()) {
        names += (any ? ", " : "") + query.ColumnText(0);
        any = true;
    }
    line = any ? "Song Groups: " + names : LoadResString(50176);
}

wxString FormatStanzaBlock(int type, int number, wxString text)
{
    while (!text.empty() && (text.Last() == '\r' || text.Last() == '\n'))
        text.RemoveLast();
    return wxString::Format("%s %u:\r\n%s\r\n\r\n", GetStanzaTypeName(type), static_cast<unsigned>(number), text);
}

wxString FormatPrintDate(int month, int day, int year, int hour, int minute, int second)
{
    return wxString::Format("%02u/%02u/%04u %02u:%02u:%02u", static_cast<unsigned>(month),
                            static_cast<unsigned>(day), static_cast<unsigned>(year), static_cast<unsigned>(hour),
                            static_cast<unsigned>(minute), static_cast<unsigned>(second));
}

SongPrintTexts ReadSongPrintTexts(CDbSession& session, const SongPrintChoices& choices, int record)
{
    SongPrintTexts texts;
    SongRow row;
    if (!ReadSongRow(session, record, row))
        return texts;
    texts.found = true;
    wxString& d = texts.details;
    if (choices.title)
        d += "Title: " + row.title + "\r\n";
    if (choices.author)
        d += "Author: " + row.author + "\r\n";
    if (choices.copyright)
        d += "Copyright: " + row.copyright + "\r\n";
    if (choices.id)
        d += "SongID: " + row.songId + "\r\n";
    if (choices.playOrder) {
        wxString line;
        if (FormatPlayOrderLine(session, record, line) > 0)
            d += line + "\r\n";
    }
    if (choices.ccli)
        d += "CCLI: " + row.ccli + "\r\n";
    if (choices.record)
        d += wxString::Format("Record number: %u\r\n", static_cast<unsigned>(record));
    if (choices.hymnal)
        d += "Hymnal page number: " + row.hymnal + "\r\n";
    if (choices.info)
        d += "Notes: " + row.notes + "\r\n";
    if (choices.groups) {
        wxString line;
        FormatSongGroupsLine(session, record, line);
        d += line + "\r\n";
    }
    d += "\r\n";
    texts.lyrics = choices.lyrics;
    if (choices.lyrics) {
        CDbStatement query(session, std::string(kVersesQuery) + " WHERE Record=?");
        query.Bind(1, record);
        while (query.Step())
            texts.stanzas.push_back(FormatStanzaBlock(query.ColumnInt(1), query.ColumnInt(2), query.ColumnText(3)));
    }
    return texts;
}

std::vector<wxString> WrapTextLines(const wxString& text, int width, const std::function<int(const wxString&)>& widthOf)
{
    std::vector<wxString> lines;
    wxString source = text;
    source.Replace("\r\n", "\n");
    source.Replace("\r", "\n");
    const auto trimmed = [](wxString line) { return line.Trim(true); };
    size_t start = 0;
    while (true) {
        const size_t end = source.find('\n', start);
        const wxString paragraph = source.substr(start, end == wxString::npos ? wxString::npos : end - start);
        // Words stay whole where they fit; a word wider than the line is broken.
        wxString line;
        size_t pos = 0;
        bool any = false;
        while (pos < paragraph.length()) {
            size_t wordEnd = paragraph.find(' ', pos);
            if (wordEnd == wxString::npos)
                wordEnd = paragraph.length();
            while (wordEnd < paragraph.length() && paragraph[wordEnd] == ' ')
                ++wordEnd;
            const wxString word = paragraph.substr(pos, wordEnd - pos);
            if (widthOf(trimmed(line + word)) <= width) {
                line += word;
                pos = wordEnd;
                continue;
            }
            if (!line.empty()) {
                lines.push_back(trimmed(line));
                any = true;
                line.clear();
                continue;
            }
            size_t fit = 1;
            while (fit < word.length() && widthOf(word.Left(fit + 1)) <= width)
                ++fit;
            lines.push_back(word.Left(fit));
            any = true;
            pos += fit;
        }
        if (!line.empty() || !any)
            lines.push_back(trimmed(line));
        if (end == wxString::npos)
            break;
        start = end + 1;
    }
    return lines;
}

CSongListLayout::CSongListLayout(int left, int top, int right, int bottom,
                                 std::function<int(const wxString&, int)> heightOf)
    : m_left(left), m_top(top), m_right(right), m_bottom(bottom), m_heightOf(std::move(heightOf)), m_current(top)
{
}

int CSongListLayout::Draw(const wxString& text)
{
    m_texts.push_back({m_pages - 1, m_left, m_current, m_right, text});
    return m_heightOf(text, m_right - m_left);
}

void CSongListLayout::NewPage()
{
    ++m_pages;
    m_current = m_top;
}

void CSongListLayout::AddSong(const SongPrintTexts& song, const wxString& date)
{
    if (!song.found)
        return;
    const int width = m_right - m_left;
    const int line = m_heightOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ", width);
    if (m_songs == 0) {
        NewPage();
        m_current += Draw("CANTIVO SONG LIST");
        m_current += Draw(date) + line;
    }
    const int details = m_heightOf(song.details, width);
    if (!song.stanzas.empty()) {
        for (size_t n = 0; n < song.stanzas.size(); ++n) {
            const int block = m_heightOf(song.stanzas[n], width);
            const int room = m_bottom - m_current;
            if (n == 0 ? block + details + line > room : block > room)
                NewPage();
            if (n == 0)
                m_current += Draw(song.details) - line;
            m_current += Draw(song.stanzas[n]) - line;
        }
    } else if (!song.lyrics) {
        const int room = m_bottom - m_current;
        const int drawn = Draw(song.details);
        m_current += details - line;
        if (details + drawn + line > room || drawn > room)
            NewPage();
    }
    ++m_songs;
    m_current += line;
}

int MarginToPrinterUnits(int thousandths, int dotsPerInch)
{
    return static_cast<int>(static_cast<int64_t>(thousandths) * dotsPerInch / 1000);
}
