// A library song's document read into the song itself: the song must come out as a
// copy of the document's cue through the binary record made it, whatever the song held
// before, and a refused document must leave nothing of itself in the song.
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/ScriptFile.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The hand-made record as the library stores it: the document's head around the cue.
std::string FixtureSongDocument()
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(wxString(CANTIVO_TEST_DATA "/records/lyric-cue.v40.xml"), bytes));
    pugi::xml_document doc;
    EXPECT_TRUE(ParseXmlDocument(doc, bytes.data(), bytes.size()));
    pugi::xml_node root = doc.child("Cantivo_Document");
    root.insert_child_before("Locked", root.child("CueN0")).text().set(0);
    root.insert_child_before("TotalCues", root.child("CueN0")).text().set(1);
    return SerializeXmlDocument(doc);
}

std::string ComposedSongDocument()
{
    CLyricItem song;
    song.SetTitle("Composed");
    song.SongTitle = "Composed song";
    song.Author = "Someone";
    song.Info = "two\r\nlines";
    song.TLSongID = 7;
    song.SynchoraSongGUID = "guid-1";
    song.Groups = {"Advent"};
    CVerse10WithText verse(1, SlideVerse);
    verse.Text = "First line\fSecond page";
    song.Content.push_back(verse);
    song.Slides.Add(CVerse(SlideVerse));
    song.IncludeTitleScreen = 1;
    return song.GetCueXmlUtf8();
}

// The song as the earlier reader gave it: the document's cue read on its own and
// copied through its binary record, with the planning ids the record leaves out.
void LoadThroughRecordCopy(const std::string& document, CLyricItem& song)
{
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXmlDocument(doc, document.data(), document.size()));
    CMainItemArray cues;
    int32_t version = 0, locked = 0, packed = 0;
    ExchangeCueListXml(doc, false, cues, version, locked, packed, wxString());
    ASSERT_EQ(cues.GetSize(), 1);
    auto* read = dynamic_cast<CLyricItem*>(cues[0]);
    ASSERT_NE(read, nullptr);
    CloneByArchive(*read, song);
    song.TLSongID = read->TLSongID;
    song.TLSongViewID = read->TLSongViewID;
    cues.DeleteAll();
}

std::vector<uint8_t> RecordBytes(const CLyricItem& song)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        song.Store(ar, kCurrentItemVersion);
    }
    return file.Detach();
}

void ExpectSameSong(const CLyricItem& expected, const CLyricItem& actual, const char* what)
{
    EXPECT_TRUE(RecordBytes(expected) == RecordBytes(actual)) << what;
    EXPECT_EQ(expected.GetCueXmlUtf8(), actual.GetCueXmlUtf8()) << what;
}

} // namespace

TEST(LyricCueDocument, ReadsTheSongAsACopyOfTheDocumentsCueWouldGiveIt)
{
    const std::string documents[] = {FixtureSongDocument(), ComposedSongDocument()};
    for (int i = 0; i < 2; ++i) {
        const std::string& document = documents[i];
        const std::string& other = documents[1 - i];
        CLyricItem expected;
        LoadThroughRecordCopy(document, expected);
        ASSERT_FALSE(expected.SongTitle.empty());

        CLyricItem fresh;
        ASSERT_TRUE(fresh.LoadFromCueXmlUtf8(document));
        ExpectSameSong(expected, fresh, "into a new song");

        // A song that held another one first keeps nothing of it.
        CLyricItem reused;
        ASSERT_TRUE(reused.LoadFromCueXmlUtf8(other));
        reused.TLSongViewID = 99;
        ASSERT_TRUE(reused.LoadFromCueXmlUtf8(document));
        ExpectSameSong(expected, reused, "over another song");
    }
}

TEST(LyricCueDocument, ARefusedDocumentLeavesNothingOfItselfInTheSong)
{
    const std::string good = FixtureSongDocument();
    struct Case {
        const char* what;
        std::string from, to;
    };
    const Case cases[] = {
        // The stanza count is read after the song's fields: they must not stay behind.
        {"stanza count out of range", "<ArraySize>2</ArraySize>", "<ArraySize>-1</ArraySize>"},
        {"not a song", "<CueType>5</CueType>", "<CueType>0</CueType>"},
        {"two cues", "<TotalCues>1</TotalCues>", "<TotalCues>2</TotalCues>"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        const size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        bad.replace(at, c.from.size(), c.to);
        CLyricItem song;
        song.TLSongID = 3;
        CLyricItem untouched;
        untouched.TLSongID = 3;
        EXPECT_FALSE(song.LoadFromCueXmlUtf8(bad)) << c.what;
        song.CreateTime = song.ModificationTime = untouched.CreateTime = untouched.ModificationTime = 0;
        ExpectSameSong(untouched, song, c.what);
    }
}
