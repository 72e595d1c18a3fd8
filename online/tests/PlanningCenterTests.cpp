// Planning Center Online: the organisation's source lines, a plan's rows, chord charts,
// and the song links of the library.
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/PlanningCenter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// These tests check how Planning Center replies turn into what the program lists and stores:
// source lines from an organisation, song rows from a plan, lyrics from a chord chart, and the ids
// that link library songs. No network is involved. The readers call a fetch function that maps a
// path to a canned reply, and the plan reader asks the library through callbacks. Only the link
// test opens a real library, through its fixture.
TEST(PlanningCenterServiceTypes, ExcludedOnlyAsWholeEntries)
{
    struct Case {
        const char* excluded;
        const char* id;
        bool hidden;
    };
    // The id 12 must not match inside 112 or 1201, in either direction. An entry counts wherever
    // it stands in the list, and the last one also without its semicolon.
    const Case cases[] = {
        {"12;", "12", true},     {"12;", "112", false}, {"12;", "1201", false}, {"1201;12;", "12", true},
        {"112;", "12", false},   {"", "12", false},     {"12", "12", true},     {"5;12;", "5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsServiceTypeExcluded(c.excluded, c.id), c.hidden) << c.excluded << " " << c.id;
}

const char* const kOrganization = R"(<organization>
  <service-type-folders>
    <service-type-folder><name>Campus</name>
      <service-type-folders>
        <service-type-folder><name>Youth</name>
          <service-types><service-type><id>7</id><name>Friday</name></service-type></service-types>
        </service-type-folder>
      </service-type-folders>
      <service-types><service-type><id>112</id><name>Sunday</name></service-type></service-types>
    </service-type-folder>
  </service-type-folders>
  <service-types>
    <service-type><id>12</id><name>Hidden</name></service-type>
    <service-type><id>3</id><name>Main</name></service-type>
  </service-types>
</organization>)";

TEST(PlanningCenterOrganization, LinesOfFoldersServiceTypesAndPlans)
{
    std::vector<std::string> asked;
    const PlanningCenterFetch fetch = [&](const std::string& path) -> wxString {
        // Every path is noted, so the test can check which service types were asked for their
        // plans, and in what order.
        asked.push_back(path);
        // The id 00012 appears as "12" in the line: leading zeros are dropped.
        if (path == "/service_types/7/plans.xml")
            return "<plans><plan><plan-title>Night</plan-title><dates>May 1</dates><id>00012</id></plan></plans>";
        if (path == "/service_types/3/plans.xml")
            return "<plans><plan><plan-title>Easter</plan-title><dates>April 9</dates><id>1234567890</id></plan>"
                   "<plan><plan-title>Untitled</plan-title></plan></plans>";
        return "<plans/>";
    };
    std::vector<PlanningCenterSourceLine> lines;
    // Service type 12 is excluded, so it yields no line and its plans are never fetched. The
    // nullptr stands for the optional callback that can stop the reading.
    ASSERT_TRUE(ReadOrganizationLines(kOrganization, "12;", fetch, nullptr, lines));
    std::vector<std::pair<wxString, wxString>> got;
    for (const auto& line : lines)
        got.emplace_back(line.text, line.id);
    // The indent grows by five blanks a level: Main has 0, Sunday 5, Friday 10. A folder has one
    // more than the service types beside it, so Campus has 1 and Youth 6. Plans take the indent of
    // their service type and a "*", and only they carry an id. A plan without dates keeps the
    // blank after its title.
    const std::vector<std::pair<wxString, wxString>> expected{
        {" Campus", ""},
        {"      Youth", ""},
        {"          Friday", ""},
        {"          *Night May 1", "12"},
        {"     Sunday", ""},
        {"Main", ""},
        {"*Easter April 9", "1234567890"},
        {"*Untitled ", ""},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(asked, (std::vector<std::string>{"/service_types/7/plans.xml", "/service_types/112/plans.xml",
                                               "/service_types/3/plans.xml"}));

    // Not XML: nothing.
    lines.clear();
    EXPECT_FALSE(ReadOrganizationLines("<organization", "", fetch, nullptr, lines));
    EXPECT_TRUE(lines.empty());
    // The finder left Planning Center: the loops stop.
    int allowed = 2;
    // Stopping early is no failure: the result is true and the lines read so far stay. The
    // callback agrees twice and then declines, which leaves two lines.
    EXPECT_TRUE(ReadOrganizationLines(kOrganization, "", fetch, [&] { return allowed-- > 0; }, lines));
    EXPECT_EQ(lines.size(), 2u);
}

TEST(PlanningCenterPlan, RowsInPlanOrder)
{
    const wxString plan = R"(<plan><items>
        <item><song-id>5307</song-id><arrangement-id>88</arrangement-id><title>x</title></item>
        <item><title>Welcome</title></item>
        <item><song-id>9</song-id><arrangement-id>4</arrangement-id></item>
        <item><song-id>404</song-id></item>
      </items></plan>)";
    const PlanningCenterFetch fetch = [](const std::string& path) -> wxString {
        if (path == "/songs/5307.xml")
            return "<song><title>Linked</title><author>PCO author</author></song>";
        if (path == "/songs/9.xml")
            return "<song><title>Free</title><author>A</author><ccli-id>22025</ccli-id><copyright>PD</copyright></song>";
        // Song 404 gets this empty reply, so its item yields no row: four items make three rows.
        return wxString();
    };
    PlanningCenterLibrary library;
    // The library is asked with the bare id, whereas the row's SongID carries the prefix "PCO-".
    library.findRecord = [](const wxString& id) { return id == "5307" ? 17 : -1; };
    library.songData = [](int) { return LinkedSongData{true, 1600000000, "Library author"}; };
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    ASSERT_TRUE(ReadPlanRows(plan, fetch, nullptr, library, rows));
    ASSERT_EQ(rows.size(), 3u);
    // The title comes from the fetched song, not from the item, which says "x".
    EXPECT_EQ(rows[0]->Title, "Linked");
    EXPECT_EQ(rows[0]->SongID, "PCO-5307");
    EXPECT_EQ(rows[0]->Record, 17);
    // For a song linked to a library record, the library's author and time are used, not the
    // author in the reply.
    EXPECT_EQ(rows[0]->Online().Authors, "Library author");
    EXPECT_EQ(rows[0]->ModificationTime, 1600000000);
    EXPECT_EQ(rows[0]->Image, ImageInLibrary);
    // An item without a song id keeps its own title and gets neither a song id nor a record.
    EXPECT_EQ(rows[1]->Title, "Welcome");
    EXPECT_EQ(rows[1]->SongID, "");
    EXPECT_EQ(rows[1]->Record, -1);
    EXPECT_EQ(rows[1]->Image, ImagePlanItem);
    EXPECT_EQ(rows[2]->Title, "Free");
    EXPECT_EQ(rows[2]->Online().Authors, "A");
    EXPECT_EQ(rows[2]->Online().CCLINumber, "22025");
    EXPECT_EQ(rows[2]->Online().Copyright, "PD");
    EXPECT_EQ(rows[2]->Online().ArrangementID, "4");
    EXPECT_EQ(rows[2]->Image, ImageOnlineNew);
}

TEST(PlanningCenterChordChart, ToLyrics)
{
    // The line made up of chords goes; the words and the "(Chorus)" line stay as they are.
    EXPECT_EQ(ChordChartToLyrics("G D\nAmazing grace\n(Chorus)\n"), "Amazing grace\n(Chorus)\n");
    // The last line is kept also without its line feed.
    EXPECT_EQ(ChordChartToLyrics("G D\nAmazing grace"), "Amazing grace\n");
    // Suffixes and slash basses still count as chords, so the first line goes. Blanks around a
    // line are trimmed and the empty line is kept. "(verse)" loses its parentheses here, unlike
    // "(Chorus)" above.
    EXPECT_EQ(ChordChartToLyrics("Gsus4 Cadd9 D/F# Em7\n  Verse  \n(verse)\n\nBridge:\n"),
              "Verse\nverse\n\nBridge:\n");
    // A chord in brackets followed by numbers is not taken for a chord line and stays.
    EXPECT_EQ(ChordChartToLyrics("[A] 1 3 6\n"), "[A] 1 3 6\n");
    // Reading only extracts the chart, chords included; removing them is left to
    // ChordChartToLyrics.
    EXPECT_EQ(ReadChordChart("<arrangement><chord-chart>G\nWords\n</chord-chart></arrangement>"), "G\nWords\n");
    EXPECT_EQ(ReadChordChart("<arrangement"), "");
}

class PlanningCenterLinks : public LibraryTest {};

TEST_F(PlanningCenterLinks, LinkFindAndUnlink)
{
    OpenNewLibrary();
    int records[3];
    for (int i = 0; i < 3; ++i) {
        records[i] = InsertSongRecord(wxString::Format("S-%d", i), wxString::Format("Song %d", i), "", "", "", "", "",
                                      0, 0, 0, "");
        // Record numbers are above 0, so the -1 of a failed search cannot be mistaken for one.
        ASSERT_GT(records[i], 0);
    }
    SetSongPCOSongId(records[0], "5307");
    SetSongPCOSongId(records[1], "8000");
    EXPECT_EQ(FindSongRecordByPCOSongId("5307"), records[0]);
    // Links are stored and searched without the "PCO-" prefix that plan rows carry, so a caller
    // has to strip it first.
    EXPECT_EQ(FindSongRecordByPCOSongId("PCO-5307"), -1);
    EXPECT_EQ(GetSongPCOSongId(records[0]), "5307");
    EXPECT_EQ(GetSongPCOSongId(999999), "");
    // Neither the search without a match nor the unknown record shows a box; they just return -1
    // and "".
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // A quote in an id from a reply is a value, never SQL.
    SetSongPCOSongId(records[2], "1' OR '1'='1");
    // If the id became part of the statement, its OR could make the update reach every record. The
    // other two links have to be unchanged.
    EXPECT_EQ(GetSongPCOSongId(records[0]), "5307");
    EXPECT_EQ(GetSongPCOSongId(records[1]), "8000");
    EXPECT_EQ(GetSongPCOSongId(records[2]), "1' OR '1'='1");
    EXPECT_EQ(FindSongRecordByPCOSongId("x' OR '1'='1"), -1);

    // Storing an empty id removes the link, after which the old id finds no record.
    SetSongPCOSongId(records[0], "");
    EXPECT_EQ(FindSongRecordByPCOSongId("5307"), -1);
}

} // namespace
