/*
 * Pins the values other code relies on by exact spelling or position: fixed texts,
 * language-dependent tables, version parts, scaled sizes and the diagnostics objects. Most checks
 * just read a global by index, so reordering a table breaks them. The version and scaling tests
 * also write to process-wide state, and each ends by setting it again so that later tests do not
 * see its trial values.
 */
#include "base/Globals.h"

#include "app/ImportServices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Globals, ConstantTexts)
{
    EXPECT_TRUE(EmptyString.empty());
    EXPECT_STREQ(ElementDeckCueTypeNames[0], "Lyric");
    EXPECT_STREQ(ElementDeckCueTypeNames[5], "Video File");
    EXPECT_STREQ(ElementDeckCueTypeNames[12], "Script Control");
    EXPECT_STREQ(ElementDeckCueTypeNames[17], "PDF");
    // The start and end pieces must balance. This clause opens two brackets and needs
    // SongSearchLyricsEnd, which closes two; the Notes clause opens one and takes
    // SongSearchFieldEnd.
    EXPECT_STREQ(SongSearchFieldClauses[2], "(Record IN (SELECT DISTINCT Record FROM Verses WHERE Text LIKE '%");
    EXPECT_STREQ(SongSearchFieldClauses[7], "(Notes LIKE '%");
    EXPECT_STREQ(SongSearchFieldEnd, "%')");
    EXPECT_STREQ(SongSearchLyricsEnd, "%'))");
    EXPECT_STREQ(SongSearchOr, " OR ");
    EXPECT_EQ(ScriptelRecentPassageSection, "Recent SCRIPTEL Passage List");
    EXPECT_EQ(BiblePassageSection, "Select Passage Search");
    EXPECT_EQ(DefaultSongId, "U-0001");
    EXPECT_EQ(IntroVideoPath, "V4\\intro.wmv");
    EXPECT_EQ(ZeroDigit, "0");
}

TEST(Globals, ColumnTablesFollowTheLanguage)
{
    EXPECT_EQ(ScriptMediaColumns.GetAt(4), "Modified");
    EXPECT_EQ(ScriptAppearanceCueKinds.GetAt(2), "\"End of ...\" cues");
    EXPECT_EQ(ControlPageFadeTimes.GetAt(2), "Sonel player 1: In");
    EXPECT_EQ(ControlPageFadeTimes.GetAt(3), "Sonel player 1: OUT");
    EXPECT_EQ(SongSearchFieldNames.GetAt(1), "Lyrics");
    EXPECT_EQ(ReconcileSourceNames.GetAt(7), "Color Bars button");
    EXPECT_EQ(ReconcileSourceNames.GetCount(), 8u);
    const std::pair<CResourceStringArray*, size_t> sizes[] = {
        {&ScriptSongsColumns, 2},        {&SongLibraryBackupColumns, 3}, {&SaveTemplateCategories, 7},
        {&SaveTemplateContentCategories, 9}, {&SongLibraryFileColumns, 5}, {&SyncPlayListColumns, 3},
        {&PictureSizingNames, 8},        {&ReconcileSongColumns, 7},    {&SourcePlaceholderNames, 8},
    };
    for (const auto& [table, count] : sizes) {
        // An entry is read before the count is taken, so a table that fills itself on first use is
        // already full.
        table->GetAt(0);
        EXPECT_EQ(table->GetCount(), count);
        for (size_t i = 0; i < count; ++i)
            EXPECT_FALSE(table->GetAt(i).empty()) << "id " << table->Ids()[i];
    }
    EXPECT_EQ(SourcePlaceholderNames.GetAt(2), "(Inherit from stanza)");
    EXPECT_EQ(SourcePlaceholderNames.GetAt(7), "DVD");
}

TEST(Globals, ProgramVersion)
{
    EXPECT_EQ(ProgramVersionParts[0], "4");
    EXPECT_EQ(ProgramVersionParts[3], "0");
    const auto saved = ProgramVersionParts;
    // The text is split at the commas and the blanks are dropped: "4, 1, 22, 3" gives "22" as part
    // 2.
    SetProgramVersionParts("4, 1, 22, 3");
    EXPECT_EQ(ProgramVersionParts[1], "1");
    EXPECT_EQ(ProgramVersionParts[2], "22");
    EXPECT_EQ(ProgramVersionParts[3], "3");
    // The parts made from the program's own file version must equal those present at the start.
    SetProgramVersionParts(GetProgramFileVersion());
    EXPECT_EQ(ProgramVersionParts, saved);
}

TEST(Globals, PlayBoxMetricsScale)
{
    ComputePlayBoxMetrics([](int v) { return v * 2; });
    // Slot 5 is 9 at double scale but 5 at single scale, so it is not simply a scaled number like
    // a plain doubling to 10.
    EXPECT_EQ(ScaledPlayBoxMetrics, (std::array<int, 7>{48, 64, 48, 28, 24, 9, 48}));
    ComputePlayBoxMetrics([](int v) { return v; });
    EXPECT_EQ(ScaledPlayBoxMetrics[5], 5);
}

TEST(Globals, DiagnosticsObjectsExist)
{
    EXPECT_EQ(ProgramLogFile.FileName(), "default.log");
    EXPECT_EQ(ProgramLogFile.Level(), 0);
    EXPECT_EQ(CallStackTraceA.Options(), 63);
}

} // namespace
