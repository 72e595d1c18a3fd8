/*
 * Checks how the set of built-in items is filled from a script, saved, given defaults and searched
 * for missing media. Scripts are made with one cue per position, each titled "file N", while the
 * fixture titles its own items "mine", so a title tells whether an item was replaced and by which
 * cue. Loading tells three outcomes apart: -1 when there is no file, 0 when its content is refused
 * or breaks off, 1 when it was taken. The last tests go through the program's services and the one
 * shared set behind GetBuiltInItems, where the order is install, create, then load, check or save.
 */
#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/Services.h"

#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The current layout: ten texts, Bible, lyric, three panic items, four key items.
std::vector<int> CurrentLayout()
{
    // The positions matter to the tests below: texts at 0 to 9, Bible at 10, lyric at 11, panic
    // items at 12 to 14, key items at 15 to 18, which makes 19 cues.
    std::vector<int> types(10, CueTypeText);
    for (int t : {CueTypeBible, CueTypeLyric, CueTypeImage, CueTypeImage, CueTypeImage, CueTypeKey, CueTypeKey,
                  CueTypeKey, CueTypeKey})
        types.push_back(t);
    return types;
}

// A script of the version with one cue of each type, each titled by its position.
void FillScript(CScriptDoc& doc, int version, const std::vector<int>& types)
{
    doc.Version = version;
    for (size_t i = 0; i < types.size(); ++i) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(types[i], false);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // would go on with a partly filled script.
        ASSERT_TRUE(cue) << "no class for cue type " << types[i];
        cue->Title = wxString::Format("file %d", static_cast<int>(i));
        // release gives up ownership to the cue list; keeping it in the unique_ptr as well would
        // delete the cue at the end of each round.
        doc.Cues.Add(cue.release());
    }
}

void WriteScript(const wxString& path, int version, const std::vector<int>& types)
{
    CScriptDoc doc(true);
    FillScript(doc, version, types);
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

class BuiltInItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Paths are built by plain joining, so the folder must end with a slash.
        folder = wxString::FromUTF8(testsupport::MakeTempDir("builtin")) + "/";
        // The folder has to exist before a test writes its script, as items.dat is placed inside
        // it.
        fs::create_directories((folder + "V4/User Settings").ToStdString());
        path = folder + "V4/User Settings/items.dat";
        for (int i = 0; i < CBuiltInItems::kTextCount; ++i)
            items.TextItem(i).Title = "mine";
        items.QuickBibleItem().Title = "mine";
        for (int i = 0; i < CBuiltInItems::kPanicCount; ++i)
            items.PanicItem(i).Title = "mine";
    }
    // Every item still has its title from SetUp.
    bool Untouched() const
    {
        for (int i = 0; i < CBuiltInItems::kTextCount; ++i)
            if (items.TextItem(i).Title != "mine")
                return false;
        return items.QuickBibleItem().Title == "mine" && items.PanicItem(0).Title == "mine";
    }

    wxString folder, path;
    CBuiltInItems items;
};

TEST(ItemsFileLayout, VersionCountAndLeadingTypes)
{
    // The version 25 layout is the version 20 one with one more leading type, so the common part
    // starts at 8 in one and at 7 in the other.
    const std::vector<int> v25 = {4, 3, 8, 2, 0, 1, 5, 9};
    const std::vector<int> v20 = {4, 3, 8, 2, 0, 1, 5};
    struct Case {
        const char* name;
        int version;
        int count;
        std::vector<int> leading;
        int start;
    };
    // The start is the position of the first text, or -1 for a layout that is refused. The common
    // part is 15 cues long (ten texts, Bible, lyric, three panic items), so version 25 needs 8 +
    // 15 = 23 cues and version 20 needs 7 + 15 = 22. Versions 30 and 40 take exactly 19 cues from
    // position 0.
    const Case cases[] = {
        {"current", 40, 19, {}, 0},
        {"3.5 files", 30, 19, {}, 0},
        {"18 cues at 40", 40, 18, {}, -1},
        {"20 cues at 40", 40, 20, {}, -1},
        // The old layouts' own counts end before their common part does.
        {"25 with 15 cues", 25, 15, v25, -1},
        {"20 with 14 cues", 20, 14, v20, -1},
        {"25 with its common part", 25, 23, v25, 8},
        {"20 with its common part", 20, 22, v20, 7},
        {"10 with its common part", 10, 22, v20, 7},
        {"10 with one cue", 10, 1, v20, -1},
        {"25 with a wrong leading type", 25, 23, {4, 3, 8, 2, 0, 1, 5, 0}, -1},
        {"20 with a wrong leading type", 20, 22, {3, 3, 8, 2, 0, 1, 5}, -1},
    };
    for (const Case& c : cases) {
        auto typeAt = [&](int position) {
            // Only the leading types are given; every later position answers 0, and the good cases
            // pass even so, which shows that the types of the common part are not judged here.
            return position < static_cast<int>(c.leading.size()) ? c.leading[position] : 0;
        };
        EXPECT_EQ(ItemsFileCommonStart(c.version, c.count, typeAt), c.start) << c.name;
    }
}

TEST(ItemsFilePaths, SharedUserAndSafeNames)
{
    EXPECT_EQ(GetSharedItemsFilePath("/d/"), "/d/V4/User Settings/Cantivo.dat");
    EXPECT_EQ(GetUserItemsFilePath("/d/", "Operator"), "/d/V4/User Settings/Cantivo_Operator.dat");
    // Without a login name the user's file and the shared file are the same path.
    EXPECT_EQ(GetUserItemsFilePath("/d/", ""), "/d/V4/User Settings/Cantivo.dat");
    // Slashes, the backslash and the line break each become an underscore, while dots stay. The
    // name can then no longer lead into another folder.
    EXPECT_EQ(GetUserItemsFilePath("/d/", "../a/b\\c\n"), "/d/V4/User Settings/Cantivo_.._a_b_c_.dat");
    EXPECT_EQ(ItemsFileSafeName(wxString('x', 150)), wxString('x', 100));
    // The real name depends on the machine, so only its presence can be checked.
    EXPECT_FALSE(GetItemsFileLoginName().empty());
}

TEST_F(BuiltInItems, NeitherFileGivesTheLibraryPictures)
{
    // A missing file gives -1, unlike a file that is there but cannot be used, which gives 0.
    EXPECT_EQ(items.LoadFile(folder + "missing.dat"), -1);
    // With neither file present the items get their defaults, which also replace the "mine" titles
    // from SetUp.
    EXPECT_FALSE(items.Load(folder + "a.dat", folder + "b.dat", folder, nullptr));
    const wxString graphics = folder + "Cantable Library/Velmora/Graphics/";
    const char* pictures[] = {"CVv4Logo.jpg", "Black.jpg", "ColorBar.jpg"};
    const char* titles[] = {"Logo", "Black", "Bars"};
    for (int i = 0; i < CBuiltInItems::kPanicCount; ++i) {
        EXPECT_EQ(items.PanicItem(i).Foreground.Path, graphics + pictures[i]);
        EXPECT_EQ(items.PanicItem(i).Title, titles[i]);
    }
    EXPECT_EQ(items.QuickBibleItem().Title, "Scriptel");
}

TEST_F(BuiltInItems, BadFilesArePassedOverWithoutChanges)
{
    struct Case {
        const char* name;
        int version;
        std::vector<int> types;
    };
    std::vector<int> eighteen = CurrentLayout();
    eighteen.pop_back();
    std::vector<int> bibleFirst = CurrentLayout();
    // The count stays at 19, so the layout passes and the very first item is what fails. Nothing
    // has been copied by then.
    std::swap(bibleFirst[0], bibleFirst[10]);
    const Case cases[] = {
        {"18 cues at version 40", 40, eighteen},
        {"a Bible item first", 40, bibleFirst},
    };
    for (const Case& c : cases) {
        WriteScript(path, c.version, c.types);
        EXPECT_EQ(items.LoadFile(path), 0) << c.name;
        EXPECT_TRUE(Untouched()) << c.name;
    }
    // Old binary files cannot hold lyric cues any more; their layouts come as documents.
    const Case old[] = {
        {"version 25 with 15 cues", 25, {4, 3, 8, 2, 0, 1, 5, 9, 0, 0, 0, 0, 0, 0, 0}},
        {"version 20 with 14 cues", 20, {4, 3, 8, 2, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : old) {
        CScriptDoc doc(true);
        FillScript(doc, c.version, c.types);
        EXPECT_EQ(items.TakeFromDocument(doc), 0) << c.name;
        EXPECT_TRUE(Untouched()) << c.name;
        // The cues are taken out of the document even when they are refused, so a caller cannot
        // use them afterwards.
        EXPECT_TRUE(doc.Cues.IsEmpty()) << c.name;
    }

    std::ofstream(path.ToStdString(), std::ios::trunc) << "not a script at all\n";
    EXPECT_EQ(items.LoadFile(path), 0);
    EXPECT_TRUE(Untouched());

    // The first half of a good file.
    WriteScript(path, 40, CurrentLayout());
    const auto size = fs::file_size(path.ToStdString());
    // The cut file begins like a good one, yet no item may change: a file that breaks off must not
    // leave part of its cues behind.
    fs::resize_file(path.ToStdString(), size / 2);
    EXPECT_EQ(items.LoadFile(path), 0);
    EXPECT_TRUE(Untouched());
}

TEST_F(BuiltInItems, ATypeBreakAfterTheTextsKeepsWhatWasCopied)
{
    std::vector<int> types = CurrentLayout();
    // The break is at position 3, so texts 0 to 2 are already replaced when the load gives up. A
    // result of 0 therefore does not promise unchanged items, and the good texts at 4 to 9 are not
    // used either.
    types[3] = CueTypeComment;
    WriteScript(path, 40, types);
    EXPECT_EQ(items.LoadFile(path), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items.TextItem(i).Title, wxString::Format("file %d", i));
    for (int i = 3; i < CBuiltInItems::kTextCount; ++i)
        EXPECT_EQ(items.TextItem(i).Title, "mine");
    EXPECT_EQ(items.QuickBibleItem().Title, "mine");
}

TEST_F(BuiltInItems, PanicAndKeyPlacesTakeOnlyTheirKinds)
{
    // Unlike a wrong type among the texts, a wrong kind in a panic or key place only skips that
    // place. The rest still loads and the result is 1.
    std::vector<int> types = CurrentLayout();
    types[12] = CueTypeComment;   // not a media item: Logo stays
    types[13] = CueTypeText;      // any media item replaces Black
    types[15] = CueTypeComment;   // not a key item: key item 0 stays
    WriteScript(path, 40, types);
    // The address is compared as well, since a kept item must stay the same object and not be
    // replaced by an equal one.
    CKeyItem* const keyBefore = &items.KeyItem(0);
    EXPECT_EQ(items.LoadFile(path), 1);
    EXPECT_EQ(items.PanicItem(0).Title, "mine");
    EXPECT_EQ(items.PanicItem(1).Title, "file 13");
    EXPECT_EQ(items.PanicItem(1).GetCueType(), CueTypeText);
    EXPECT_EQ(items.PanicItem(2).Title, "file 14");
    EXPECT_EQ(&items.KeyItem(0), keyBefore);
    for (int i = 1; i < CBuiltInItems::kKeyCount; ++i)
        EXPECT_EQ(items.KeyItem(i).BuiltInKeyItem, 1) << i;
    // Key items start at position 15, so key item 1 comes from cue 16 even though cue 15 was
    // skipped.
    EXPECT_EQ(items.KeyItem(1).Title, "file 16");
}

TEST_F(BuiltInItems, OldLayoutWithItsCommonPartLoads)
{
    std::vector<int> types = {4, 3, 8, 2, 0, 1, 5, 9};
    for (int t : CurrentLayout())
        types.push_back(t);
    // The 8 old leading cues and the 19 current ones make 27; cutting to 23 drops the four key
    // items and leaves just the common part. The texts then start at 8, the Bible item is at 8 +
    // 10 = 18 and the last panic item at 8 + 14 = 22.
    types.resize(8 + 15);
    CScriptDoc doc(true);
    FillScript(doc, 25, types);
    EXPECT_EQ(items.TakeFromDocument(doc), 1);
    EXPECT_EQ(items.TextItem(0).Title, "file 8");
    EXPECT_EQ(items.QuickBibleItem().Title, "file 18");
    EXPECT_EQ(items.PanicItem(2).Title, "file 22");
}

TEST_F(BuiltInItems, KeyedMessageComesBackAsText)
{
    CKeyItem& message = items.KeyItem(2);
    message.KeyType = 1;
    message.Title = "Parking";
    message.CueNameType = 1;
    ASSERT_TRUE(items.Save(path));
    // Saving changes the live item too: its KeyType is 0 afterwards, not just in the file.
    EXPECT_EQ(message.KeyType, 0);

    CBuiltInItems next;
    EXPECT_EQ(next.LoadFile(path), 1);
    // Loading gives item 2 its KeyType of 1 again, but with an empty title and CueNameType 0, so
    // "Parking" does not come back. The text item checked last shows that the other items kept
    // their titles.
    EXPECT_EQ(next.KeyItem(2).KeyType, 1);
    EXPECT_EQ(next.KeyItem(2).Title, "");
    EXPECT_EQ(next.KeyItem(2).CueNameType, 0);
    EXPECT_EQ(next.TextItem(9).Title, "mine");
}

TEST_F(BuiltInItems, MediaCheckInOrderUntilCancelled)
{
    items.SetDefaults(folder, nullptr);   // pictures that do not exist
    std::vector<int> kinds;
    items.CheckMedia([&](CMainItem&, int kind) {
        kinds.push_back(kind);
        // Returning false ends the check. The callback is asked about the first two missing
        // pictures and never about the third.
        return kind != 5;
    });
    EXPECT_EQ(kinds, (std::vector<int>{4, 5}));
}

// Start-up and exit through the program's services: a new user starts from the shared
// file, the user's own file is written at exit and read at the next start.
TEST_F(BuiltInItems, UserFileWrittenAtExitAndReadNextStart)
{
    // The services work out both file paths from this option, so it must point to the temporary
    // folder before any of them is called.
    GetAppOptions().MyCantaFolder = folder;
    const wxString shared = GetSharedItemsFilePath(folder);
    const wxString user = GetUserItemsFilePath(folder, GetItemsFileLoginName());
    // If both paths were equal, the test could not tell which of the two files was read.
    ASSERT_NE(shared, user);
    WriteScript(shared, 40, CurrentLayout());

    InstallBuiltInItemsServices();
    CAppServices& services = GetAppServices();
    EXPECT_EQ(CallService(services.CreateBuiltInItems), ServiceStatus::Done);
    EXPECT_EQ(CallService(services.LoadBuiltInItems), ServiceStatus::Done);
    EXPECT_EQ(GetBuiltInItems()->TextItem(0).Title, "file 0");
    GetBuiltInItems()->TextItem(0).Title = "changed";
    // Loading from the shared file must not create the user's file; only the save does that.
    EXPECT_FALSE(fs::exists(user.ToStdString()));
    EXPECT_EQ(CallService(services.SaveBuiltInItems), ServiceStatus::Done);
    EXPECT_TRUE(fs::exists(user.ToStdString()));

    // Creating the items again plays the next start: the titles are back at their defaults until
    // the load, so "changed" below can only come from the user's file.
    EXPECT_EQ(CallService(services.CreateBuiltInItems), ServiceStatus::Done);
    EXPECT_EQ(GetBuiltInItems()->TextItem(0).Title, "(new Text cue)");
    EXPECT_EQ(CallService(services.LoadBuiltInItems), ServiceStatus::Done);
    EXPECT_EQ(GetBuiltInItems()->TextItem(0).Title, "changed");
    // This title was never edited, so the user's file holds the whole set and not only the
    // changes.
    EXPECT_EQ(GetBuiltInItems()->TextItem(1).Title, "file 1");
}

// The program's media check finds a moved panic picture below the user data folder.
TEST_F(BuiltInItems, MediaCheckFindsAMovedPicture)
{
    GetAppOptions().MyCantaFolder = folder;
    // At 0 the new path is taken without a question, which nobody could answer during a test.
    GetAppOptions().PromptBeforeReplace = 0;
    fs::create_directories((folder + "Pictures").ToStdString());
    // The content is no real picture, so the match must come from the file name, here one folder
    // below the user data folder.
    std::ofstream((folder + "Pictures/Welcome Logo.jpg").ToStdString()) << "jpeg";
    InstallBuiltInItemsServices();
    CAppServices& services = GetAppServices();
    EXPECT_EQ(CallService(services.CreateBuiltInItems), ServiceStatus::Done);
    GetBuiltInItems()->PanicItem(0).SetContent("/gone/Welcome Logo.jpg", 0);
    EXPECT_EQ(CallService(services.CheckBuiltInItemMedia), ServiceStatus::Done);
    EXPECT_EQ(GetBuiltInItems()->PanicItem(0).Foreground.Path, folder + "Pictures/Welcome Logo.jpg");
    // The set is shared by the whole program and would outlive the test. After this call
    // GetBuiltInItems gives null, so a caller must check for it.
    DestroyBuiltInItems();
    EXPECT_EQ(GetBuiltInItems(), nullptr);
}

} // namespace
