/*
 * Reads songs out of the Verses, PlayOrder and Songs tables into lyric items, slides and stanza
 * lists. The stanza readers first collect keys (number and type) and then fetch each text with a
 * query of its own, so one unreadable text leaves one empty stanza instead of ending the load. The
 * key readers let database errors through to the caller, while the text and Songs-column readers
 * catch those of their queries. Hooks installed during static initialisation let lyric items reach
 * these readers.
 */
#include "library/LyricArchive.h"

#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "platform/Profile.h"
#include "platform/SpecialFolders.h"

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

// The static is built on the first call, so a handler set while other globals are still being
// initialised finds it ready.
LibraryErrorsHandler& ErrorsHandler()
{
    static LibraryErrorsHandler handler;
    return handler;
}

// Stored stanza texts may carry Windows line ends and trailing blanks.
wxString CleanStoredStanzaText(wxString text)
{
    text.Replace("\r\n", "\n");
    text.Trim(true);
    return text;
}

// A table without POrder gives no row; asking first keeps the caller's ORDER BY POrder from
// failing on it.
bool PlayOrderHasPositions(CDbSession& session)
{
    CDbStatement q(session, "SELECT 1 FROM pragma_table_info('PlayOrder') WHERE name='POrder' COLLATE NOCASE");
    return q.Step();
}

// The sql must select number, then type, and take the record as its one parameter. Unlike
// LoadStanzaKeys this does not check the types.
void AppendKeys(CDbSession& session, const char* sql, int record, std::vector<CVerse10>& keys)
{
    CDbStatement q(session, sql);
    q.Bind(1, record);
    while (q.Step())
        keys.emplace_back(q.ColumnInt(0), uint8_t(q.ColumnInt(1)));
}

void TakeSongFields(CLyricItem& song, const CSongFieldsQuery& row, bool titleAndId)
{
    // False when the row was found by title and id, which the song therefore already holds.
    if (titleAndId) {
        song.SongTitle = row.Title;
        song.SetTitle(row.Title);
        song.SongID = row.SongID;
    }
    song.Author = row.Author;
    song.Copyright = row.Copyright;
    song.CCLI = row.CCLI;
    song.Info = row.Notes;
    song.Hymnal = row.Hymnal;
}

} // namespace

LibraryErrorsHandler SetLibraryErrorsHandler(LibraryErrorsHandler handler)
{
    // A moved-from std::function has an unspecified value, so the new handler must be stored
    // before ErrorsHandler is used again.
    LibraryErrorsHandler previous = std::move(ErrorsHandler());
    ErrorsHandler() = std::move(handler);
    return previous;
}

void ReportLibraryErrors(const COLEDBException& error)
{
    if (ErrorsHandler()) {
        ErrorsHandler()(error);
        return;
    }
    wxString text = wxString::FromUTF8(error.what());
    for (const CErrorRecord& r : error.GetErrorRecords())
        text += "\n" + r.source + ": " + r.description;
    wxLogError("%s", text);
}

bool IsAcceptedStanzaKey(int type)
{
    return (type >= 0 && type <= SlideInterlude) || type == SlideTitle || type == SlideBlank ||
           type == SlideBibleVerse || type == SlideText;
}

void LoadStanzaText(CDbSession& session, CVerse& slide, int record)
{
    slide.Text.clear();
    try {
        CDbStatement q(session, "SELECT Record,Number,Type,[Text] FROM Verses WHERE Record=? AND Number=? AND Type=?");
        q.BindAll({record, slide.Number, int(slide.SlideType)});
        if (q.Step())
            slide.Text = CleanStoredStanzaText(q.ColumnText(3));
    } catch (const COLEDBException& e) {
        slide.Text.clear();
        ReportLibraryErrors(e);
    }
}

bool LoadStanzaKeys(CDbSession& session, std::vector<CVerse10>& keys, int record)
{
    CDbStatement q(session, "SELECT Number,Type FROM Verses WHERE Record=? ORDER BY Type,Number");
    q.Bind(1, record);
    while (q.Step()) {
        // Checked as a full int before it is narrowed to a byte: a stored 256 would otherwise
        // become 0 and pass as an accepted type. Keys read before a refused one stay in the list,
        // so the caller must drop them on false.
        const int type = q.ColumnInt(1);
        if (!IsAcceptedStanzaKey(type))
            return false;
        keys.emplace_back(q.ColumnInt(0), uint8_t(type));
    }
    return true;
}

bool LoadSongVerses(CDbSession& session, CVerseArray10WithText& stanzas, int record)
{
    stanzas.clear();
    // Filled apart from stanzas, so a refusal halfway leaves that list empty.
    std::vector<CVerse10> keys;
    if (!LoadStanzaKeys(session, keys, record))
        return false;
    stanzas.reserve(keys.size());
    for (const CVerse10& key : keys) {
        CVerse slide(key.SlideType);
        slide.Number = key.Number;
        LoadStanzaText(session, slide, record);
        CVerse10WithText& stanza = stanzas.emplace_back(key.Number, key.SlideType);
        stanza.Text = slide.Text;
    }
    return true;
}

void LoadPlayOrderKeys(CDbSession& session, std::vector<CVerse10>& keys, int record)
{
    // The list may already hold keys, so growth rather than emptiness tells whether play-order
    // rows came in. With 3 keys before and no rows the size is still 3, and the stanzas are
    // appended instead; a missing POrder column ends the same way.
    const size_t before = keys.size();
    if (PlayOrderHasPositions(session))
        AppendKeys(session, "SELECT Number,Type FROM PlayOrder WHERE Record=? ORDER BY POrder", record, keys);
    if (keys.size() == before)
        AppendKeys(session, "SELECT Number,Type FROM Verses WHERE Record=? ORDER BY Type,Number", record, keys);
}

void LoadSongSlides(CDbSession& session, CVerseArray& slides, int record)
{
    std::vector<CVerse10> keys;
    // Read before the slides are cleared, so a database error raised here leaves the old slides in
    // place.
    LoadPlayOrderKeys(session, keys, record);
    slides.RemoveAll();
    for (const CVerse10& key : keys) {
        CVerse slide(key.SlideType);
        slide.Number = key.Number;
        LoadStanzaText(session, slide, record);
        slides.Add(slide);
    }
}

void LoadSongFields(CLyricItem& song, CDbSession& session, int record)
{
    if (!session.IsOpen())
        return;
    try {
        CSongFieldsQuery q;
        q.Open(session, "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal FROM Songs WHERE Record=?",
               {record});
        if (q.MoveFirst())
            TakeSongFields(song, q, true);
    } catch (const std::exception&) {
        // A record that cannot be read leaves the song as it was.
    }
}

wxString GetOldVersionSettingsPath()
{
    return GetUserAppDataFolder() + "/Cantivo 2.ini";
}

void LoadOldVersionSongFields(CLyricItem& song)
{
    if (song.SongTitle.empty())
        return;
    wxString oldPath = CProfileFile(GetOldVersionSettingsPath()).GetString("Lyrics", "Path").Left(259);
    CDbSession oldLibrary;
    // The earlier version's database wins when its file exists and opens; otherwise the current
    // library is used, and with neither the song stays unchanged.
    CDbSession* session = nullptr;
    if (!oldPath.empty() && wxFileExists(oldPath) && OpenJetDatabase(oldLibrary, oldPath, true))
        session = &oldLibrary;
    else if (IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN) && TheSongLibrary().SongLibrarySession.IsOpen())
        session = &TheSongLibrary().SongLibrarySession;
    if (!session)
        return;
    try {
        CSongFieldsQuery q;
        q.Open(*session,
               "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal FROM Songs WHERE Title=? AND SongID=?",
               {song.SongTitle, song.SongID});
        if (q.MoveFirst())
            TakeSongFields(song, q, false);
    } catch (const COLEDBException& e) {
        ReportLibraryErrors(e);
    }
}

wxString GetSongCueName(int record)
{
    if (record < 0)
        return wxString();
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    if (!session.IsOpen())
        return wxString();
    try {
        CCueHeadQuery q;
        q.Open(session, std::string(GetCueHeadSelectSql()) + " WHERE Record=?", {record});
        return q.MoveFirst() ? GetTitleFromCueXml(q.CueHead) : wxString();
    } catch (const COLEDBException& e) {
        ReportLibraryErrors(e);
        return wxString();
    }
}

void InstallLyricLibraryHooks()
{
    // The hooks look the session up on each call instead of capturing it, so they can be installed
    // before a library is open.
    LyricLibraryHooks hooks;
    hooks.LoadSongFields = [](CLyricItem& song, int32_t record) {
        LoadSongFields(song, TheSongLibrary().SongLibrarySession, record);
    };
    hooks.LoadOldVersionSongFields = [](CLyricItem& song) { LoadOldVersionSongFields(song); };
    hooks.LoadStanzaText = [](const CLyricItem& song, CVerse& slide) {
        CDbSession& session = TheSongLibrary().SongLibrarySession;
        if (!session.IsOpen())
            return false;
        // A song that is no longer in the library keeps the text its cue carries.
        const int record = FindSongRecord(song.SongTitle, song.SongID, &session);
        if (record < 0)
            return false;
        LoadStanzaText(session, slide, record);
        // True even when the stanza has no row or its read failed; the slide's text is then empty,
        // whereas false above leaves it untouched.
        return true;
    };
    SetLyricLibraryHooks(std::move(hooks));
}

namespace {
// Old script files can be read as soon as the song library code is part of the program.
[[maybe_unused]] const bool g_hooksInstalled = (InstallLyricLibraryHooks(), true);
} // namespace
