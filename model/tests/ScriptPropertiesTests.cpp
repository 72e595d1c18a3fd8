// What the Script Properties sheet collects of a cue list and the rules of its lists.
#include "media/MediaClassification.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/ScriptProperties.h"
#include "model/SectionItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The path's bytes are taken as UTF-8. wxString::FromUTF8 gives an empty string for invalid UTF-8,
// so the names used here must be valid in that encoding.
wxString W(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// The named file need not exist when the cue is built: the section test below writes child.png and
// deep.png after making their cues, and before anything is collected.
std::unique_ptr<CMainItem> Picture(const fs::path& path)
{
    auto cue = CreateItemByCueType(CueTypeImage, false);
    auto* media = static_cast<CMediaItem*>(cue.get());
    media->Foreground.ApplySource(media, W(path), kSourceFile, kLayerForeground);
    return cue;
}

// The title and the ID are set separately so that a test can vary one and keep the other, as the
// two songs both called Amazing Grace do.
std::unique_ptr<CMainItem> Song(const char* title, const char* id)
{
    auto cue = CreateItemByCueType(CueTypeLyric, false);
    auto* lyric = dynamic_cast<CLyricItem*>(cue.get());
    lyric->SongTitle = title;
    lyric->SongID = id;
    return cue;
}

} // namespace

TEST(ScriptProperties, FilesOnceByExactPathSongsOnceSectionsOneLevelDeep)
{
    const fs::path root = testsupport::MakeTempDir("props");
    fs::create_directories(root / "m");
    // The two names differ in letter case alone, so the test needs a file system that keeps them
    // apart. Their sizes of 5 and 1 bytes let the total show which files were added up.
    std::ofstream(root / "m" / "a.png") << "12345";
    std::ofstream(root / "m" / "A.PNG") << "1";
    CScriptDoc doc(true);
    // release() gives up the unique_ptr's claim, so the cue is not deleted at the end of the
    // statement while the list still points to it. DeleteAll at the end of this part empties the
    // list.
    doc.Cues.Add(Picture(root / "m" / "a.png").release());
    doc.Cues.Add(Picture(root / "m" / "a.png").release());
    doc.Cues.Add(Picture(root / "m" / "A.PNG").release());
    doc.Cues.Add(Song("Amazing Grace", "22025").release());
    doc.Cues.Add(Song("Amazing Grace", "22025").release());
    doc.Cues.Add(Song("Amazing Grace", "1").release());
    auto section = CreateItemByCueType(CueTypeSection, false);
    // The raw pointer stays usable for adding children because section keeps the object until it
    // is handed to the list further down.
    auto* outer = static_cast<CSectionItem*>(section.get());
    outer->Children.Add(Picture(root / "m" / "child.png").release());
    std::ofstream(root / "m" / "child.png") << "c";
    auto inner = CreateItemByCueType(CueTypeSection, false);
    static_cast<CSectionItem*>(inner.get())->Children.Add(Picture(root / "m" / "deep.png").release());
    std::ofstream(root / "m" / "deep.png") << "d";
    outer->Children.Add(inner.release());
    doc.Cues.Add(section.release());

    ScriptPropertiesData data;
    CollectScriptProperties(doc.Cues, doc, data);
    ASSERT_EQ(data.Files.GetSize(), 3);
    EXPECT_EQ(data.Files[0].FileName, "a.png");
    EXPECT_EQ(data.Files[0].Folder, W(root / "m") + "/");
    EXPECT_EQ(data.Files[0].Extension, "png");
    EXPECT_EQ(data.Files[0].Size, 5u);
    EXPECT_NE(data.Files[0].Modified, 0);
    EXPECT_FALSE(data.Files[0].TypeName.empty());
    EXPECT_EQ(data.Files[1].FileName, "A.PNG");
    EXPECT_EQ(data.Files[2].FileName, "child.png");
    // 5 bytes of a.png, 1 of A.PNG and 1 of child.png. The second cue for a.png adds nothing, and
    // neither does deep.png, which lies two sections down.
    EXPECT_EQ(data.MediaTotalSize, 7u);
    ASSERT_EQ(data.Songs.GetSize(), 2);
    // The title is the same as the first song's, so it is the differing ID that makes this a
    // second entry.
    EXPECT_EQ(data.Songs[1].SongID, "1");
    EXPECT_EQ(data.Counts[CueTypeImage], 4u);   // three top-level, one child; the deep one not
    // The inner section is itself a direct child of the outer one and is counted, although its
    // contents are not. The total is therefore 4 pictures, 2 sections and 3 songs, which makes 9.
    EXPECT_EQ(data.Counts[CueTypeSection], 2u);
    EXPECT_EQ(data.Counts[CueTypeLyric], 3u);
    EXPECT_EQ(data.TotalCues, 9u);
    EXPECT_EQ(data.ScriptSize, 0u);   // never saved
    doc.Cues.DeleteAll();

    CFileDataArray files;
    EXPECT_TRUE(files.AddFile("file://" + W(root / "m" / "a.png")));
    EXPECT_EQ(files[0].FileName, "a.png");
    EXPECT_TRUE(files.Contains(W(root / "m" / "a.png")));   // a file URL is kept as its local path
    EXPECT_FALSE(files.AddFile(W(root / "m" / "a.png")));
    EXPECT_FALSE(files.Contains(W(root / "m" / "A.PNG")));
    // A file that is not on the disk is still accepted as a row. Its size stays 0, and the row's
    // texts say so in place of a size.
    EXPECT_TRUE(files.AddFile(W(root / "m" / "gone.png")));
    EXPECT_EQ(files[1].Size, 0u);
    EXPECT_EQ(MediaRowTexts(files[1])[2], "Not found");
    EXPECT_EQ(MediaRowTexts(files[1])[4], "");
}

// A file refused in one cue (a picture cannot be a soundtrack) is still listed from a later
// cue that shows it, once however many cues show it.
TEST(ScriptProperties, FileRefusedInOneCueIsListedFromALaterOne)
{
    const fs::path root = testsupport::MakeTempDir("props-refused");
    std::ofstream(root / "p.png") << "123";
    auto refused = CreateItemByCueType(CueTypeImage, false);
    CMediaData& soundtrack = static_cast<CMediaItem*>(refused.get())->Soundtrack;
    // The fields are set directly instead of through ApplySource, which puts an image into the
    // soundtrack whatever a normal assignment would do with it.
    soundtrack.SourceType = kSourceFile;
    soundtrack.Path = W(root / "p.png");
    soundtrack.MediaTypeFlags = kMediaImage;
    CScriptDoc doc(true);
    doc.Cues.Add(refused.release());
    // The first collection runs with the refused cue by itself. It shows that the file listed
    // later comes from the picture cues and not from this one.
    ScriptPropertiesData alone;
    CollectScriptProperties(doc.Cues, doc, alone);
    EXPECT_EQ(alone.Files.GetSize(), 0);

    doc.Cues.Add(Picture(root / "p.png").release());
    doc.Cues.Add(Picture(root / "p.png").release());
    ScriptPropertiesData data;
    CollectScriptProperties(doc.Cues, doc, data);
    ASSERT_EQ(data.Files.GetSize(), 1);
    EXPECT_EQ(data.Files[0].Size, 3u);
    doc.Cues.DeleteAll();
}

TEST(ScriptProperties, FilterChecksCarryAllTypes)
{
    MediaFilterChecks checks{true, true, true, true, true, true, true};
    // Entry 0 stands for all types and the others for single ones. Clearing entry 4 clears entry 0
    // as well, setting the last missing one sets entry 0 again, and clearing entry 0 empties the
    // whole set.
    ChangeMediaFilterCheck(checks, 4, false);   // Video off
    EXPECT_EQ(checks, (MediaFilterChecks{false, true, true, true, false, true, true}));
    ChangeMediaFilterCheck(checks, 4, true);    // the last one back
    EXPECT_EQ(checks, (MediaFilterChecks{true, true, true, true, true, true, true}));
    ChangeMediaFilterCheck(checks, 0, false);
    EXPECT_EQ(checks, (MediaFilterChecks{}));

    CFileData picture;
    picture.Extension = "jpg";
    picture.Folder = "/m/";
    CFileData sound;
    sound.Extension = "mp3";
    sound.Folder = "/m/";
    MediaFilterChecks image{false, false, true, false, false, false, false};
    EXPECT_TRUE(FileMatchesFilter(picture, image));
    EXPECT_FALSE(FileMatchesFilter(sound, image));
    MediaFilterChecks audio{false, false, false, false, false, true, false};
    EXPECT_TRUE(FileMatchesFilter(sound, audio));
}

TEST(ScriptProperties, SortOrderAndCopiedTextAndPageLayout)
{
    // The size 0x80000000 becomes -2147483648 when read as a signed number, so the 10 of the first
    // file ranks above it in column 2. The folders differ in case alone and compare as equal.
    CFileData a{"b.png", "/X/", "PNG image", "png", 10, 100};
    CFileData b{"A.png", "/x/", "JPEG image", "png", 0x80000000u, 50};
    EXPECT_GT(CompareFileData(a, b, 0), 0);    // names without regard to case
    EXPECT_EQ(CompareFileData(a, b, 1), 0);
    EXPECT_GT(CompareFileData(a, b, 2), 0);    // sizes as signed 32-bit numbers
    EXPECT_GT(CompareFileData(a, b, 3), 0);
    EXPECT_GT(CompareFileData(a, b, 4), 0);
    // Fields are parted by tabs and each row ends in a carriage return and line feed, the last one
    // too. An empty field keeps its tab, so the columns stay aligned when pasted.
    EXPECT_EQ(JoinRowsForClipboard({{"Amazing Grace", "22025"}, {"Be Thou", ""}}),
              "Amazing Grace\t22025\r\nBe Thou\t\r\n");

    // A height of 1000 holds nine rows of 100, not ten, and the tenth fits from 1050 on. Pages
    // round up, so 19 rows at nine a page take three, and an empty list still has one page.
    const struct {
        int height, line, rows, perPage, pages;
    } cases[] = {
        {1000, 100, 18, 9, 2}, {1000, 100, 19, 9, 3}, {1000, 100, 0, 9, 1}, {1049, 100, 9, 9, 1}, {1050, 100, 10, 10, 1},
    };
    for (const auto& c : cases) {
        const PrintPageLayout layout = ComputePrintPageLayout(c.height, c.line, c.rows);
        EXPECT_EQ(layout.RowsPerPage, c.perPage) << c.height << " " << c.rows;
        EXPECT_EQ(layout.Pages, c.pages) << c.height << " " << c.rows;
    }
}
