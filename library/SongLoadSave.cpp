#include "library/SongLoadSave.h"

#include "library/LibraryMessages.h"
#include "library/LyricArchive.h"
#include "library/LyricStanzaEditing.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"
#include "base/GlobalHelpers.h"
#include "base/ParallelWork.h"
#include "editor/FormatRecords.h"
#include "editor/TextControl.h"
#include "model/LyricItem.h"

#include <wx/datetime.h>
#include <wx/filename.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <set>
#include <utility>
#include <vector>

namespace {

SongLibraryServices& Services()
{
    static SongLibraryServices services;
    return services;
}

CDbSession& Library() { return TheSongLibrary().SongLibrarySession; }


// Shows the wait cursor for as long as it lives.
class CBusyScope {
public:
    CBusyScope() { Show(true); }
    ~CBusyScope() { Show(false); }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    static void Show(bool busy)
    {
        if (Services().ShowBusy)
            Services().ShowBusy(busy);
    }
};

// Documents made ahead of the song being written: enough to keep every core busy, few
// enough that the waiting documents stay small beside the library's own cache.
constexpr size_t kDocumentsAhead = 64;

int64_t Now() { return int64_t(wxDateTime::Now().GetTicks()); }

// Stored stanza texts keep Windows line ends, whatever the editor gave.
wxString WindowsLineEnds(wxString text)
{
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    return text;
}

// A new Songs row for the song; the record, or -1 when nothing was stored.
int InsertSongRow(const CLyricItem& song, bool withPlanningIds)
{
    if (!TheSongLibrary().SongLibraryReady)
        return InsertSongTitleRow(song.SongID, song.SongTitle);
    const int record = InsertSongRecord(song.SongID, song.SongTitle, song.Author, song.Copyright, song.CCLI,
                                        song.Info, song.Hymnal, 0, withPlanningIds ? song.TLSongID : 0,
                                        withPlanningIds ? song.TLSongViewID : 0, wxString());
    if (record >= 0 && !song.SynchoraSongGUID.empty())
        StoreSynchoraGuid(record, song.SynchoraSongGUID);
    return record;
}

// The Songs row of the save; the record, or -1 when the step failed. existed: the song
// was in the library already.
int SaveSongRow(const CLyricItem& song, bool asNew, bool& existed)
{
    existed = false;
    if (asNew)
        return InsertSongRow(song, true);
    const int record = FindSongRecordInLibrary(song.SongTitle, song.SongID);
    if (record < 0)
        return InsertSongRow(song, false);
    existed = true;
    if (!TheSongLibrary().SongLibraryReady)
        return UpdateSongTitleAndId(song.SongID, song.SongTitle, record) ? record : -1;
    const wxString time = FormatSongTime(song.ModificationTime);
    if (!UpdateSongRecordFull(song.SongID, song.SongTitle, song.Author, song.Copyright, song.CCLI, song.Info,
                              song.Hymnal, time, song.TLSongID, song.TLSongViewID, record))
        return -1;
    if (Services().SongTimeChanged)
        Services().SongTimeChanged(song.SongTitle, song.SongID, time);
    StoreSynchoraGuid(record, song.SynchoraSongGUID);
    return record;
}

// The stanza rows: changed texts updated, new stanzas inserted, stanzas that went deleted.
bool SaveStanzaRows(const CLyricItem& song, int record)
{
    std::set<std::pair<int, int>> stored;   // (type, number)
    try {
        CDbStatement q(Library(), "SELECT Number,Type FROM Verses WHERE Record=?");
        q.Bind(1, record);
        while (q.Step())
            stored.emplace(q.ColumnInt(1), q.ColumnInt(0));
    } catch (const COLEDBException& e) {
        ReportLibraryErrors(e);
        return false;
    }
    for (const CVerse10WithText& stanza : song.Content) {
        if (stanza.SlideType > SlideInterlude)
            continue;   // title and blank pages have no stored text
        const wxString text = WindowsLineEnds(stanza.Text);
        const auto key = std::make_pair(int(stanza.SlideType), int(stanza.Number));
        bool ok = false;
        if (stored.erase(key) > 0)
            ok = UpdateVerseText(record, key.first, key.second, text);
        else
            ok = InsertVerseRow(nullptr, record, key.first, key.second, text, true);
        if (!ok)
            return false;
    }
    for (const auto& [type, number] : stored)
        if (!DeleteVerseRow(record, type, number)) {
            ShowDatabaseErrorBox();
            return false;
        }
    return true;
}

bool SaveGroupRows(const CLyricItem& song, int record)
{
    if (!DeleteSongGroupRowsOfSong(record))
        return false;
    for (const wxString& name : song.Groups) {
        const int groupId = AddSongGroup(name);
        if (groupId < 0 || !InsertSongGroupRowInLibrary(record, groupId))
            return false;
    }
    return true;
}

// One row per occurrence of a stanza in the slides: a lead-in page stands for the
// stanza after it, and the further pages of a stanza are not occurrences of their own.
bool SavePlayOrderRows(const CLyricItem& song, int record)
{
    try {
        ExecuteSql(Library(), "DELETE FROM PlayOrder WHERE Record=?", {record});
    } catch (const COLEDBException&) {
        return false;
    }
    const CVerseArray& slides = song.Slides;
    int position = 1;
    for (int i = 0; i < slides.GetSize(); ++i) {
        const CVerse* slide = &slides[i];
        if (slide->SlideType == SlideTitle || slide->IsPlainBlank())
            continue;
        if (slide->IsBlankSub1()) {
            if (i + 1 >= slides.GetSize())
                continue;
            slide = &slides[++i];
        } else if (!slide->IsTitleOrBlank() && slide->Sub > 1) {
            continue;
        }
        if (!InsertPlayOrderRow(record, slide->SlideType, slide->Number, position++))
            return false;
    }
    return true;
}

bool ReadCue(CLyricItem& song, CDbSession& session, int record, int version)
{
    if (record < 0 || !session.IsOpen())
        return false;
    CCueUtf8Query q;
    q.Open(session, std::string(GetCueSelectSql()) + " WHERE Record=?", {record});
    if (!q.MoveFirst() || q.Cue.empty())
        return false;
    return song.LoadFromCueXmlUtf8(std::move(q.Cue), version);
}

void AddScreenPages(CLyricItem& song)
{
    CVerseArray& slides = song.Slides;
    if (song.IncludeBlankScreenTop)
        slides.InsertBlankPage(0);
    if (song.IncludeTitleScreen)
        slides.InsertTitlePage(song.IncludeBlankScreenTop ? 1 : 0);
    if (song.IncludeBlankScreen)
        slides.AppendBlankPage();
}

} // namespace

void SetSongLibraryServices(SongLibraryServices services)
{
    Services() = std::move(services);
}

const char* GetSongsSelectSql() { return "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal FROM Songs"; }
const char* GetCueSelectSql() { return "SELECT Record,Cue FROM Songs"; }
// The head is cut when read: a compressed document has no character positions in SQL.
const char* GetCueHeadSelectSql() { return "SELECT Cue FROM Songs"; }

int FindSongRecordInLibrary(const wxString& title, const wxString& songId)
{
    return FindSongRecord(title, songId, &Library());
}

int FindSongRecordBySynchoraGuid(const wxString& guid)
{
    if (!Library().IsOpen())
        return -1;
    try {
        CSingleIntCommand q;
        q.Open(Library(), "SELECT Record FROM Songs WHERE SynchoraSongGUID=?", {guid});
        return q.MoveFirst() ? q.Value : -1;
    } catch (const COLEDBException&) {
        return -1;
    }
}

bool ReadCueFromSongRecord(CLyricItem& song, CDbSession& session, int record, int version)
{
    return ReadCue(song, session, record, version);
}

void LoadSongGroupNames(int record, std::vector<wxString>& names)
{
    CGroupsQuery q;
    q.Open(Library(),
           "SELECT Groups.GroupID,Groups.Name FROM SongGroups,Groups WHERE SongGroups.GroupID = Groups.GroupID "
           "AND Record=?",
           {record});
    for (bool row = q.MoveFirst(); row; row = q.MoveNext())
        names.push_back(q.Name);
}

bool LoadFromCueRecord(CLyricItem& song, int record)
{
    if (!ReadCue(song, Library(), record, 40))
        return false;
    std::vector<wxString> names;
    LoadSongGroupNames(record, names);
    for (wxString& name : names)
        if (song.FindGroupName(name) < 0)
            song.Groups.push_back(name);
    return true;
}

bool LoadFromSongLibrary(CLyricItem& song, CDbSession& session, int record, bool convert, bool stampCreation,
                         CSongSaveBatch* batch)
{
    if (record < 0 || !session.IsOpen())
        return false;
    CBusyScope busy;
    if (LoadFromCueRecord(song, record)) {
        if (song.Content.empty())
            return LoadSongVerses(session, song.Content, record);
        return true;
    }
    song.CreateTime = 0;
    song.ModificationTime = 0;
    LoadSongFields(song, session, record);
    if (!LoadSongVerses(session, song.Content, record))
        return false;
    LoadSongSlides(session, song.Slides, record);
    // Rows written by another program's reader are laid out below: their lines are
    // broken first, as every song the library keeps.
    for (CVerse10WithText& stanza : song.Content)
        BreakLongLyricLines(stanza.Text);
    for (CVerse& slide : song.Slides)
        BreakLongLyricLines(slide.Text);
    song.Groups.clear();
    LoadSongGroupNames(record, song.Groups);
    AddScreenPages(song);
    if (song.GetCurrentPage(false) >= song.Slides.GetSize())
        song.CurrentPage = 0;
    song.Rebuild(true);
    if (convert) {
        if (Services().ApplyDefaultTemplate)
            Services().ApplyDefaultTemplate(song);
        song.ModificationTime = Now();
        if (stampCreation)
            song.CreateTime = song.ModificationTime;
        SaveSongToLibrary(song, false, batch);
    }
    return true;
}

namespace {

std::string PackedCueDocument(const CLyricItem& song, int version)
{
    return CompressCueDocumentUtf8(song.GetCueXmlUtf8(version));
}

bool WritePackedCue(CDbSession& session, int record, std::string packed)
{
    return ExecuteSql(session, "UPDATE Songs SET Cue=? WHERE Record=?", {CDbBlob{std::move(packed)}, record}) > 0;
}

} // namespace

bool WriteCueToSongRecord(const CLyricItem& song, CDbSession& session, int record, int version)
{
    return WritePackedCue(session, record, PackedCueDocument(song, version));
}

namespace {

// Saves one song alone, or as part of batch with its document already packed.
bool SaveSong(CLyricItem& song, bool asNew, CSongSaveBatch* batch, std::optional<std::string> packedAhead)
{
    CSongLibraryState& library = TheSongLibrary();
    if (library.IsLocked() || (!library.SongLibraryReady && !library.SongLibrarySession.IsOpen()))
        return false;
    // The song as the library keeps it: whatever road it came by, no line of its lyrics
    // is longer than a line may be. The caller's song (a script's cue, say) stays as it is.
    if (HasLongLyricLines(song)) {
        CLyricItem kept(song);
        BreakLongLyricLines(kept);
        return SaveSong(kept, asNew, batch, std::nullopt);
    }
    // Any failure, or an exception on its way out, leaves the library as it was.
    CLocalTransaction transaction(library.SongLibrarySession);
    // The song's search rows are rebuilt once when it is written, not after each row:
    // at the end of this save, or at the end of the batch it is part of.
    std::optional<CSongSearchPause> ownPause;
    try {
        if (!batch)
            ownPause.emplace(library.SongLibrarySession);
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
    CSongSearchPause& pause = batch ? batch->Pause() : *ownPause;
    bool existed = false;
    const int record = SaveSongRow(song, asNew, existed);
    if (record < 0)
        return false;
    // The lyric index finds a song's rows through its stanzas as they are: they leave before
    // the stanzas change, unless this batch changed them already (then they left then).
    const bool forget =
        existed && (!batch || !batch->Contains(record));
    try {
        if (forget)
            pause.ForgetLyrics(record);
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
    if (library.SongLibraryReady && !SaveStanzaRows(song, record))
        return false;
    try {
        if (batch && batch->Documents() && !packedAhead) {
            batch->Documents()->Add(record, song);
        } else if (!WritePackedCue(library.SongLibrarySession, record,
                                   packedAhead ? std::move(*packedAhead) : PackedCueDocument(song, 40))) {
            ShowDatabaseErrorBox();
            return false;
        }
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
    if (!SaveGroupRows(song, record))
        return false;
    if (!SavePlayOrderRows(song, record)) {
        ShowDatabaseErrorBox();
        return false;
    }
    try {
        if (!batch)
            pause.Rebuild({record});
        transaction.Commit();
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return false;
    }
    if (batch)
        batch->Add(record);
    return true;
}

} // namespace

struct CCueDocumentWriter::Impl {
    struct Document {
        int record;
        std::unique_ptr<CLyricItem> song; // until packed
        std::string packed;
        bool ready = false;
    };

    explicit Impl(CDbSession& s) : session(s)
    {
        if (UsableCores() < 2) return;
        try {
            worker = std::thread([this] { Pack(); });
        } catch (const std::system_error&) {
            // packed by the caller as each song is handed over
        }
    }

    ~Impl()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
    }

    void Pack()
    {
        // The copies were never shown to anyone.
        const CPrivateItemsScope copies;
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || packedUpTo < queue.size(); });
            if (stop) return;
            Document& next = queue[packedUpTo];
            std::unique_ptr<CLyricItem> song = std::move(next.song);
            lock.unlock();
            std::string packed;
            bool ok = true;
            try {
                packed = PackedCueDocument(*song, 40);
            } catch (...) {
                // Left to the writing thread, which packs it again and raises the error there.
                ok = false;
            }
            if (ok) song.reset();
            lock.lock();
            if (ok)
                next.packed = std::move(packed);
            else
                next.song = std::move(song);
            next.ready = ok;
            ++packedUpTo;
            changed.notify_all();
        }
    }

    // Writes the documents at the front that are packed, or all of them, in order.
    void Write(bool all)
    {
        for (;;) {
            Document document;
            {
                std::unique_lock lock(mutex);
                if (queue.empty()) return;
                if (worker.joinable()) {
                    if (!all && packedUpTo == 0) return;
                    changed.wait(lock, [this] { return packedUpTo > 0; });
                }
                document = std::move(queue.front());
                queue.pop_front();
                if (packedUpTo > 0) --packedUpTo;
            }
            const CPrivateItemsScope copy;
            if (!document.ready && document.song) document.packed = PackedCueDocument(*document.song, 40);
            document.song.reset();
            // A song undone after it was handed over has no row any more; that is no error.
            ExecuteSql(session, "UPDATE Songs SET Cue=? WHERE Record=?",
                       {CDbBlob{std::move(document.packed)}, document.record});
        }
    }

    CDbSession& session;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Document> queue;
    size_t packedUpTo = 0; // the documents at the front that the worker is done with
    bool stop = false;
    std::thread worker;
};

CCueDocumentWriter::CCueDocumentWriter(CDbSession& session) : m_impl(std::make_unique<Impl>(session)) {}

CCueDocumentWriter::~CCueDocumentWriter() = default;

void CCueDocumentWriter::Add(int record, const CLyricItem& song)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->queue.push_back({record, std::make_unique<CLyricItem>(song), {}, false});
    }
    m_impl->changed.notify_all();
    // The worker stays at most this far ahead of the writes, which bounds the copies held.
    if (m_impl->queue.size() > kDocumentsAhead || !m_impl->worker.joinable())
        WriteAll();
}

void CCueDocumentWriter::WriteReady() { m_impl->Write(false); }

void CCueDocumentWriter::WriteAll() { m_impl->Write(true); }

CSongSaveBatch::CSongSaveBatch(CDbSession& session) : m_pause(std::make_unique<CSongSearchPause>(session)) {}

CSongSaveBatch::~CSongSaveBatch() = default;

bool CSongSaveBatch::Contains(int record) const
{
    return std::find(m_records.begin(), m_records.end(), record) != m_records.end();
}

void CSongSaveBatch::Finish()
{
    m_pause->Rebuild(m_records);
}

bool SaveSongToLibrary(CLyricItem& song, bool asNew, CSongSaveBatch* batch)
{
    return SaveSong(song, asNew, batch, std::nullopt);
}

std::vector<bool> SaveSongsToLibrary(const std::vector<CLyricItem*>& songs, bool asNew)
{
    std::vector<bool> saved(songs.size(), false);
    CSongLibraryState& library = TheSongLibrary();
    if (library.IsLocked() || (!library.SongLibraryReady && !library.SongLibrarySession.IsOpen()))
        return saved;
    // Each song's own transaction becomes a savepoint of this one: a failed song is undone
    // alone, and the file is written once at the end instead of once per song.
    CLocalTransaction transaction(library.SongLibrarySession);
    // The search rows of all the songs are rebuilt together at the end: a rebuild inside
    // each song's savepoint would write a small piece of the full-text index per song.
    std::optional<CSongSaveBatch> batch;
    try {
        batch.emplace(library.SongLibrarySession);
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        return saved;
    }
    // The lyrics are made fit to keep before their documents are packed ahead.
    std::vector<CLyricItem*> kept(songs);
    std::vector<std::unique_ptr<CLyricItem>> broken;
    for (CLyricItem*& song : kept)
        if (HasLongLyricLines(*song)) {
            broken.push_back(std::make_unique<CLyricItem>(*song));
            BreakLongLyricLines(*broken.back());
            song = broken.back().get();
        }
    {
        // Composing and packing the documents is most of a song's save and touches nothing
        // but the song: other cores do it for the songs ahead while the rows are written
        // here in order.
        CWorkAhead<std::string> documents(
            songs.size(), [&](size_t i) { return PackedCueDocument(*kept[i], 40); }, UsableCores() - 1,
            kDocumentsAhead);
        for (size_t i = 0; i < songs.size(); ++i)
            saved[i] = SaveSong(*kept[i], asNew, &*batch, documents.Take(i));
    }
    try {
        batch->Finish();
        transaction.Commit();
    } catch (const COLEDBException&) {
        ShowDatabaseErrorBox();
        saved.assign(songs.size(), false);
    }
    return saved;
}

void UpdateSongLibraryRecord(CLyricItem& song)
{
    song.ModificationTime = Now();
    const int record = FindSongRecordInLibrary(song.SongTitle, song.SongID);
    if (record >= 0 && SaveSongToLibrary(song, false) && Services().SongRecordChanged)
        Services().SongRecordChanged(record);
}

bool SetFooterText(CLyricItem& song, const wxString& text)
{
    if (text.empty())
        return false;
    CTextControl& control = GetSharedTextControl();
    control.SetRtf(song.Footer.RTFText, false);
    song.ModificationTime = Now();
    // The caret at the start gives the colour the footer's text begins with.
    CHARFORMAT2W old;
    control.GetCharFormat(old);
    control.SelectAll();
    control.ReplaceSel(text);
    control.SelectAll();
    control.SetTextColor((old.dwEffects & CFE_AUTOCOLOR) != 0, old.crTextColor);
    song.Footer.RTFText = control.GetText(FileTypeRtf, false);
    song.Footer.Height = control.GetTextHeight();
    control.SetRtf(wxString(), false);
    return SaveSongToLibrary(song, false);
}

void NotifySongRecordChanged(int record)
{
    if (Services().SongRecordChanged)
        Services().SongRecordChanged(record);
}

void ReportUnexpectedFormat(const CLyricItem& song)
{
    ShowLibraryMessageBox(FormatStringArgs(LibraryString(IDS_UNEXPECTED_SONG_FORMAT), {song.SongTitle, song.SongID}),
                          MB_OK | MB_ICONERROR);
}

wxString FormatSongTime(int64_t time)
{
    if (time == 0)
        return wxString();
    return wxDateTime(static_cast<time_t>(time)).Format("%x %X");
}

int64_t GetFileLength(const wxString& path)
{
    const wxULongLong size = wxFileName::GetSize(path);
    return size == wxInvalidSize ? 0 : int64_t(size.GetValue());
}
