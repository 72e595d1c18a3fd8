// How the Cue column keeps song documents (compressed, with plain documents of older
// files still read), saving many songs in one transaction, and names from an old Jet
// library that must stay names.
#include "library/JetLibraryImport.h"
#include "library/LyricArchive.h"
#include "library/OleDb.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "testsupport/TestEnvironment.h"

#include <sqlite3.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

std::unique_ptr<CLyricItem> MakeSong(const wxString& title, const wxString& id, int stanzas = 3)
{
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = title;
    song->SetTitle(title);
    song->SongID = id;
    song->Author = "Anne Writer";
    song->Groups = {"Easter"};
    song->TemplateModified = 1700000000;
    for (int n = 1; n <= stanzas; ++n) {
        CVerse10WithText stanza(n, SlideVerse);
        stanza.Text = wxString::Format("Verse %d line one\nVerse %d ñandú line two", n, n);
        song->Content.push_back(stanza);
        CVerse slide(SlideVerse);
        slide.Number = n;
        slide.Text = stanza.Text;
        song->Slides.Add(slide);
    }
    return song;
}

std::string StoredCue(CDbSession& s, int record, std::string* type = nullptr)
{
    CDbStatement q(s, "SELECT Cue, typeof(Cue) FROM Songs WHERE Record=?");
    q.Bind(1, record);
    if (!q.Step()) return {};
    if (type) *type = q.ColumnUtf8(1);
    return std::string(q.ColumnBytes(0));
}

void StoreBlob(CDbSession& s, int record, const std::string& bytes)
{
    ExecuteSql(s, "UPDATE Songs SET Cue=? WHERE Record=?", {CDbBlob{bytes}, record});
}

class CueStorageTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
    }
    int Save(CLyricItem& song)
    {
        EXPECT_TRUE(SaveSongToLibrary(song, true));
        return FindSongRecordInLibrary(song.SongTitle, song.SongID);
    }
};

} // namespace

TEST_F(CueStorageTest, SavedSongIsStoredCompressedAndReadsBackIdentical)
{
    // Titles of one-, two-, three- and four-byte characters; the long ones put a character
    // across the cut of the 300-character head that shows a stored cue's title.
    const wxString titles[] = {
        "Amazing Love",
        wxString::FromUTF8("Canción del Señor ñandú"),
        wxString::FromUTF8("賛美歌 ") + wxString('x', 250) + wxString::FromUTF8("終わり"),
        wxString::FromUTF8("Praise \xF0\x9F\x8E\xB5 ") + wxString(wxUniChar(0x00E9), 240),
    };
    // Rows of one to two kilobytes fill pages of 8 KB, where 4 KB pages would hold one.
    EXPECT_EQ(CountRows(Lib(), "PRAGMA page_size"), 8192);
    int n = 0;
    for (const wxString& title : titles) {
        SCOPED_TRACE(std::string(title.utf8_str()).substr(0, 40));
        auto song = MakeSong(title, wxString::Format("U-%04d", ++n), 12);
        const int record = Save(*song);
        ASSERT_GT(record, 0);

        std::string type;
        const std::string stored = StoredCue(Lib(), record, &type);
        EXPECT_EQ(type, "blob");
        ASSERT_GE(stored.size(), 8u);
        EXPECT_EQ(stored.substr(0, 4), std::string("\0CZ\2", 4));
        const std::string document(song->GetCueXml().utf8_str());
        uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(stored[size_t(4 + i)]);
        EXPECT_EQ(length, document.size());
        EXPECT_LT(stored.size() * 4, document.size());

        CLyricItem loaded;
        ASSERT_TRUE(ReadCueFromSongRecord(loaded, Lib(), record));
        EXPECT_TRUE(SameSong(*song, loaded));
        EXPECT_EQ(loaded.GetCueXml(), song->GetCueXml());
        ExecuteSql(Lib(), "DELETE FROM Verses WHERE Record=?", {record}); // the document alone carries it
        CLyricItem whole;
        ASSERT_TRUE(LoadFromSongLibrary(whole, Lib(), record, false, false));
        EXPECT_TRUE(SameSong(*song, whole));
        // The title shown for a stored cue comes from the document's first 300 characters.
        const wxString head = song->GetCueXml().Left(300);
        CCueHeadQuery q;
        q.Open(Lib(), std::string(GetCueHeadSelectSql()) + " WHERE Record=?", {record});
        ASSERT_TRUE(q.MoveFirst());
        EXPECT_EQ(q.CueHead, head);
        EXPECT_EQ(GetSongCueName(record), GetTitleFromCueXml(head));
    }
    EXPECT_EQ(GetSongCueName(FindSongRecordInLibrary(titles[1], "U-0002")), titles[1]);
}

// An older library's rows hold the document as plain text: they load as before, and the
// next save stores them compressed.
TEST_F(CueStorageTest, PlainDocumentOfAnOlderLibraryStillLoads)
{
    wxFFile fixture(CANTIVO_TEST_DATA "/plain_cue_v40.xml");
    ASSERT_TRUE(fixture.IsOpened());
    wxString document;
    ASSERT_TRUE(fixture.ReadAll(&document, wxConvUTF8));
    document.Trim();
    const int record = InsertSongRecord("P-0001", "Old Song", "", "", "", "", "", 0, 0, 0, "");
    ASSERT_GT(record, 0);
    InsertVerseRow(nullptr, record, SlideVerse, 1, "Row text that the document overrides", true);
    ExecuteSql(Lib(), "UPDATE Songs SET Cue=? WHERE Record=?", {document, record});
    std::string type;
    StoredCue(Lib(), record, &type);
    ASSERT_EQ(type, "text");

    CLyricItem song;
    ASSERT_TRUE(LoadFromSongLibrary(song, Lib(), record, true, false));
    EXPECT_EQ(song.SongTitle, wxString::FromUTF8("Señor, Old Song"));
    EXPECT_EQ(song.Author, "Pat Writer");
    ASSERT_EQ(song.Content.size(), 2u);
    EXPECT_EQ(song.Content[0].Text, "Old first line\nOld second line");
    EXPECT_EQ(song.Content[1].SlideType, SlideChorus);
    EXPECT_EQ(GetSongCueName(record), wxString::FromUTF8("Señor, Old Song"));

    song.SongTitle = "Old Song";
    song.SongID = "P-0001";
    ASSERT_TRUE(SaveSongToLibrary(song, false));
    StoredCue(Lib(), record, &type);
    EXPECT_EQ(type, "blob");
    CLyricItem again;
    ASSERT_TRUE(ReadCueFromSongRecord(again, Lib(), record));
    EXPECT_TRUE(SameSong(song, again));
}

// A damaged compressed value is a database error that names the record; nothing crashes
// and nothing reads past the value.
TEST_F(CueStorageTest, DamagedCompressedValueIsReportedAsDatabaseError)
{
    auto song = MakeSong("Damaged", "D-0001", 8);
    const int record = Save(*song);
    const std::string good = StoredCue(Lib(), record);
    ASSERT_GT(good.size(), 40u);
    std::string flipped = good;
    for (size_t i = 12; i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0x5A);
    std::string longer = good;
    longer[4] = char(longer[4] + 1); // one byte more than the stream holds
    std::string huge = good;
    huge[7] = char(0x7F);
    std::string badChecksum = good;
    badChecksum.back() = char(badChecksum.back() ^ 1);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"stream cut in half", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 8)},
        {"bytes changed", flipped},
        {"length too large", longer},
        {"impossible length", huge},
        {"checksum wrong", badChecksum},
        {"no stream at all", std::string("\0CZ\2\x10\0\0\0garbage!", 16)},
        {"unknown version", std::string("\0CZ\7", 4) + good.substr(4)},
        {"not UTF-8 text", CompressCueDocumentUtf8("<Cantivo_Document>\xC3\x28</Cantivo_Document>")},
    };
    std::vector<std::string> reported;
    const LibraryErrorsHandler previous =
        SetLibraryErrorsHandler([&](const COLEDBException& e) { reported.push_back(e.what()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreBlob(Lib(), record, c.bytes);
        CLyricItem loaded;
        try {
            LoadFromSongLibrary(loaded, Lib(), record, false, false);
            ADD_FAILURE() << "no error reported";
        } catch (const COLEDBException& e) {
            EXPECT_EQ(e.GetCode(), SQLITE_CORRUPT);
            ASSERT_FALSE(e.GetErrorRecords().empty());
            EXPECT_NE(e.GetErrorRecords().front().description.find(wxString::Format("record %d", record)),
                      wxString::npos);
        }
        // The title look-up of a stored cue reports the error and gives no title, unless
        // the part it reads is intact.
        reported.clear();
        const wxString title = GetSongCueName(record);
        EXPECT_TRUE(title.empty() ? reported.size() == 1 : title == "Damaged");
    }
    SetLibraryErrorsHandler(previous);

    // A value that merely looks like neither stays what it always was: text.
    StoreBlob(Lib(), record, std::string("\0CZ", 3));
    CLyricItem loaded;
    EXPECT_FALSE(ReadCueFromSongRecord(loaded, Lib(), record));
}

TEST_F(CueStorageTest, ManySongsAreSavedInOneTransaction)
{
    std::vector<std::unique_ptr<CLyricItem>> songs;
    std::vector<CLyricItem*> batch;
    for (int i = 0; i < 20; ++i) {
        songs.push_back(MakeSong(wxString::Format("Song %d", i), wxString::Format("B-%04d", i)));
        batch.push_back(songs.back().get());
    }
    // One song fails in the middle: it is undone alone.
    ExecuteSql(Lib(), "CREATE TRIGGER Fail BEFORE INSERT ON PlayOrder WHEN (SELECT Title FROM Songs WHERE "
                      "Record=NEW.Record)='Song 7' BEGIN SELECT RAISE(ABORT,'full'); END");
    int commits = 0;
    sqlite3_commit_hook(Lib().Handle(), [](void* n) { ++*static_cast<int*>(n); return 0; }, &commits);
    const std::vector<bool> saved = SaveSongsToLibrary(batch, true);
    sqlite3_commit_hook(Lib().Handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Lib().TransactionDepth(), 0);
    ASSERT_EQ(saved.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(saved[size_t(i)], i != 7) << i;
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs"), 19);
    EXPECT_EQ(FindSongRecordInLibrary("Song 7", "B-0007"), -1);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses"), 19 * 3);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM PlayOrder"), 19 * 3);
    CLyricItem loaded;
    ASSERT_TRUE(LoadFromSongLibrary(loaded, Lib(), FindSongRecordInLibrary("Song 19", "B-0019"), false, false));
    EXPECT_TRUE(SameSong(*songs[19], loaded));

    // A locked library takes none of them.
    TheSongLibrary().SetLocked(true);
    EXPECT_EQ(SaveSongsToLibrary(batch, true), std::vector<bool>(20, false));
    TheSongLibrary().SetLocked(false);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs"), 19);
}

// The documents of a batch are composed on other cores ahead of the song being written:
// each record still holds its own song's document, byte for byte what a song saved alone
// stores, in the order of the batch, and songs that fail before or at their document
// fail alone, as they did.
TEST_F(CueStorageTest, ABatchStoresEachSongsOwnDocumentAsASaveAloneWould)
{
    std::vector<std::unique_ptr<CLyricItem>> songs;
    std::vector<CLyricItem*> batch;
    for (int i = 0; i < 150; ++i) {
        songs.push_back(MakeSong(wxString::Format("Song %d", i), wxString::Format("P-%04d", i), 1 + i % 6));
        batch.push_back(songs.back().get());
    }
    // 5 and 90 fail at their Songs row (their documents are never asked for), 40 when
    // its document is written.
    ExecuteSql(Lib(), "CREATE TRIGGER NoRow BEFORE INSERT ON Songs WHEN NEW.Title IN ('Song 5','Song 90') "
                      "BEGIN SELECT RAISE(ABORT,'no row'); END");
    ExecuteSql(Lib(), "CREATE TRIGGER NoCue BEFORE UPDATE OF Cue ON Songs WHEN NEW.Title='Song 40' "
                      "BEGIN SELECT RAISE(ABORT,'no cue'); END");
    const std::vector<bool> saved = SaveSongsToLibrary(batch, true);
    ASSERT_EQ(saved.size(), 150u);
    int previous = 0;
    for (int i = 0; i < 150; ++i) {
        const bool fails = i == 5 || i == 90 || i == 40;
        EXPECT_EQ(saved[size_t(i)], !fails) << i;
        const int record = FindSongRecordInLibrary(songs[size_t(i)]->SongTitle, songs[size_t(i)]->SongID);
        if (fails) {
            EXPECT_EQ(record, -1) << i;
            continue;
        }
        EXPECT_GT(record, previous) << i;
        previous = record;
        EXPECT_EQ(StoredCue(Lib(), record), CompressCueDocumentUtf8(songs[size_t(i)]->GetCueXmlUtf8())) << i;
    }
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs"), 147);
}

namespace {

bool RunPython(const std::string& script)
{
    std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// The stored form is a plain zlib stream over the published dictionary: another zlib
// reads what we store, and what another zlib stores (at its own level) loads.
TEST_F(CueStorageTest, StoredFormatIsZlibWithTheDictionary)
{
    auto song = MakeSong(wxString::FromUTF8("Señor"), "Z-0001", 4);
    const int record = Save(*song);
    const std::string ours = StoredCue(Lib(), record);
    const std::string folder(dir.utf8_str());
    wxFFile(wxString::FromUTF8(folder + "/ours.bin"), "wb").Write(ours.data(), ours.size());
    const std::string expected(song->GetCueXml().utf8_str());
    wxFFile(wxString::FromUTF8(folder + "/expected.xml"), "wb").Write(expected.data(), expected.size());
    const std::string script = folder + "/zlib_check.py";
    wxFFile(wxString::FromUTF8(script), "w").Write(wxString::FromUTF8(R"PY(
import struct, zlib
src = open(')PY" CANTIVO_SOURCE_DIR R"PY(/library/CueDocumentDictionary.h', encoding='utf-8').read()
dictionary = src[src.index('R"DICT(') + 7:src.index(')DICT"')].encode('utf-8')
folder = ')PY" + folder + R"PY('
ours = open(folder + '/ours.bin', 'rb').read()
expected = open(folder + '/expected.xml', 'rb').read()
assert ours[:4] == b'\0CZ\2', ours[:4]
assert struct.unpack('<I', ours[4:8])[0] == len(expected)
d = zlib.decompressobj(15, zdict=dictionary)
assert d.decompress(ours[8:]) + d.flush() == expected
doc = open(')PY" CANTIVO_TEST_DATA R"PY(/plain_cue_v40.xml', 'rb').read().strip()
c = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY, zdict=dictionary)
open(folder + '/theirs.bin', 'wb').write(b'\0CZ\2' + struct.pack('<I', len(doc)) + c.compress(doc) + c.flush())
)PY"));
    ASSERT_TRUE(RunPython(script));

    wxFFile theirsFile(wxString::FromUTF8(folder + "/theirs.bin"), "rb");
    std::string theirs(size_t(theirsFile.Length()), '\0');
    ASSERT_EQ(theirsFile.Read(theirs.data(), theirs.size()), theirs.size());
    StoreBlob(Lib(), record, theirs);
    CLyricItem loaded;
    ASSERT_TRUE(ReadCueFromSongRecord(loaded, Lib(), record));
    EXPECT_EQ(loaded.SongTitle, wxString::FromUTF8("Señor, Old Song"));
    EXPECT_EQ(loaded.Author, "Pat Writer");
}

// Column names of an old library come from the file: quotes and brackets in them stay part
// of the name and never change the statements of the conversion. Its documents are stored
// the way the library keeps them.
TEST_F(CueStorageTest, JetLibraryColumnNamesCannotChangeTheSql)
{
    std::string tools;
    ASSERT_TRUE(testsupport::FindSharedTools(tools));
    const wxString jet = dir + "/Old.mdb";
    const wxString converted = dir + "/Old.db";
    const std::string script = std::string(dir.utf8_str()) + "/make.py";
    wxFFile(wxString::FromUTF8(script), "w").Write(wxString::FromUTF8(R"PY(
import sys
sys.path.insert(0, ')PY" + tools + R"PY(')
from make_mdb import *
doc = '<Cantivo_Document><Version>40</Version><Title>Señor</Title></Cantivo_Document>'
songs = Table('Songs', [Column('Record', T_LONG), Column('SongID', T_TEXT, 100), Column('Title', T_TEXT, 510),
                        Column('Cue', T_MEMO),
                        Column('Odd"Name]', T_TEXT, 100),
                        Column('x" TEXT); DROP TABLE Verses; --', T_TEXT, 100),
                        Column('[Bracket]', T_LONG)],
              [[3, 'P-0001', 'Old Song', doc, 'quoted', 'injected', 42]])
verses = Table('Verses', [Column('Record', T_LONG), Column('Type', T_BYTE), Column('Number', T_BYTE),
                          Column('Text', T_MEMO)], [[3, 0, 1, 'Row text']])
write_mdb(')PY" + std::string(jet.utf8_str()) + R"PY(', [songs, verses])
)PY"));
    ASSERT_TRUE(RunPython(script));
    ASSERT_TRUE(ConvertJetLibrary(jet, converted));

    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, converted, false));
    const std::vector<std::string> cols = ColumnsOf(s, "Songs");
    for (const char* expected : {"Odd\"Name] TEXT", "x\" TEXT); DROP TABLE Verses; -- TEXT", "[Bracket] INTEGER"})
        EXPECT_NE(std::find(cols.begin(), cols.end(), expected), cols.end()) << expected;
    EXPECT_EQ(CountRows(s, "SELECT COUNT(*) FROM Verses"), 1);
    EXPECT_EQ(CountRows(s, "PRAGMA page_size"), 8192);
    EXPECT_EQ(CountRows(s, "SELECT COUNT(*) FROM Songs WHERE \"Odd\"\"Name]\"='quoted' AND \"[Bracket]\"=42"), 1);
    std::string type;
    StoredCue(s, 3, &type);
    EXPECT_EQ(type, "blob");
    CCueQuery q;
    q.Open(s, std::string(GetCueSelectSql()) + " WHERE Record=?", {3});
    ASSERT_TRUE(q.MoveFirst());
    EXPECT_EQ(q.Cue, wxString::FromUTF8("<Cantivo_Document><Version>40</Version><Title>Señor</Title></Cantivo_Document>"));
}
