// The Script Properties sheet: filter checks, copied text read back from the clipboard,
// the printout on a 600-dpi page, and the lock saved at once.
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "dialogs/model/ScriptPropertiesDlg.h"
#include "platform/MessageBox.h"
#include "testsupport/PathText.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// These tests build documents in memory, open the properties sheet over their cues and check what
// its pages show, copy and print. AddMedia writes a small real file for each media cue, so that
// the sheet has a size and folder to list. ClipboardText reads back what a page's OnCopy placed on
// the clipboard. The lock test instead goes through files on disk, saving and rereading a script.
void AddMedia(CScriptDoc& doc, int type, const fs::path& path)
{
    auto cue = CreateItemByCueType(type, false);
    auto* media = static_cast<CMediaItem*>(cue.get());
    std::ofstream(path) << "data";
    media->Foreground.ApplySource(media, PathText(path), kSourceFile, kLayerForeground);
    doc.Cues.Add(cue.release());
}

// The locker closes the clipboard on every way out. An empty result means either that the
// clipboard could not be opened or that it holds no text.
wxString ClipboardText()
{
    wxClipboardLocker lock;
    wxTextDataObject data;
    if (!lock || !wxTheClipboard->GetData(data))
        return wxString();
    return data.GetText();
}

} // namespace

// One image, one video and one song give each page something of its own to list.
TEST(ScriptPropertiesSheet, FilterChecksAndCopiedLists)
{
    const fs::path root = testsupport::MakeTempDir("sheet");
    CScriptDoc doc(true);
    AddMedia(doc, CueTypeImage, root / "cross.png");
    AddMedia(doc, CueTypeVideo, root / "intro.mp4");
    auto song = CreateItemByCueType(CueTypeLyric, false);
    dynamic_cast<CLyricItem*>(song.get())->SongTitle = "Amazing Grace";
    dynamic_cast<CLyricItem*>(song.get())->SongID = "22025";
    doc.Cues.Add(song.release());
    {
        CScriptPropertiesSheet sheet(nullptr, doc.Cues, doc);
        CPageMedia& media = *sheet.Media;
        const int all = media.GetFilesList()->GetItemCount();
        ASSERT_GE(all, 1);
        // Entry 0 stands for the whole set: clearing Video clears it and checking Video again
        // restores it. Below, clearing entry 0 itself empties the file list.
        media.SetFilterCheck(4, false);   // Video
        EXPECT_FALSE(media.GetFilterChecks()[0]);
        EXPECT_FALSE(media.GetFilterList()->IsChecked(0));
        media.SetFilterCheck(4, true);
        EXPECT_TRUE(media.GetFilterChecks()[0]);
        EXPECT_TRUE(media.GetFilterList()->IsChecked(0));
        media.SetFilterCheck(0, false);
        EXPECT_EQ(media.GetFilesList()->GetItemCount(), 0);
        media.SetFilterCheck(2, true);    // Image only
        ASSERT_EQ(media.GetFilesList()->GetItemCount(), 1);
        EXPECT_EQ(media.GetFilesList()->GetItemText(0, 0), "cross.png");

        media.OnCopy();
        const wxString copied = ClipboardText();
        // The fields are separated by tabs: name, folder with its trailing slash, then size, where
        // the 4 bytes written by AddMedia count as 1 KB. The rest of the line is left unchecked.
        EXPECT_TRUE(copied.StartsWith("cross.png\t" + PathText(root) + "/\t1 KB\t")) << copied;
        EXPECT_TRUE(copied.EndsWith("\r\n")) << copied;
        sheet.Songs->OnCopy();
        EXPECT_EQ(ClipboardText(), "Amazing Grace\t22025\r\n");
        EXPECT_EQ(sheet.Summary->GetCountList()->GetItemCount(), 14);
        EXPECT_EQ(sheet.Summary->GetCountList()->GetItemText(0, 1), "1");   // lyric cues first
    }
    doc.Cues.DeleteAll();
}

// The page boundary is what matters: exactly two full pages must not produce an empty third, and
// one more row must.
TEST(ScriptPropertiesSheet, PrintoutOnA600DpiPageFillsExactlyTwoPages)
{
    wxBitmap page(5100 / 4, 6600 / 4);   // the DC only measures; the page size is told
    wxMemoryDC dc(page);
    // This takes the place of the print framework: it supplies the DC, resolution and page size,
    // lets the printout prepare, then prints until HasPage says no. At 600 dpi, 5100 by 6600
    // pixels is 8.5 by 11 inches.
    auto runPrintout = [&](int rowCount, int& pages, int& rows) {
        std::vector<std::vector<wxString>> list;
        for (int i = 0; i < rowCount; ++i)
            list.push_back({wxString::Format("Song %d", i), "1"});
        CListPrintout printout("Cantivo", {"Title", "ID"}, {300, 150}, list);
        printout.SetDC(&dc);
        printout.SetPPIPrinter(600, 600);
        printout.SetPageSizePixels(5100, 6600);
        printout.SetPaperRectPixels(wxRect(0, 0, 5100, 6600));
        printout.OnPreparePrinting();
        pages = 0;
        for (int p = 1; printout.HasPage(p); ++p, ++pages)
            EXPECT_TRUE(printout.OnPrintPage(p));
        rows = printout.GetRowsPrinted();
        return printout.GetLayout().RowsPerPage;
    };
    int pages = 0, rows = 0;
    // The rows per page are measured first rather than fixed in the test. If 40 fitted, the later
    // runs would print 80 rows on 2 pages and 81 rows on 3.
    const int perPage = runPrintout(1, pages, rows);
    ASSERT_GT(perPage, 10);
    EXPECT_EQ(pages, 1);
    runPrintout(2 * perPage, pages, rows);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(rows, 2 * perPage);
    runPrintout(2 * perPage + 1, pages, rows);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(rows, 2 * perPage + 1);
}

// The lock has to agree with the file: a change counts only if the save succeeded.
TEST(ScriptPropertiesSheet, LockIsSavedAtOnceAndSwitchedBackWhenTheSaveFails)
{
    MessageBoxTestMode::Enable(true);
    const fs::path root = testsupport::MakeTempDir("lock");
    CScriptDoc doc(true);
    AddMedia(doc, CueTypeImage, root / "cross.png");
    const wxString path = PathText(root / "Sunday.cvk");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    doc.SetPathName(path, false);
    EXPECT_TRUE(ApplyScriptLockChange(doc, true, {}));
    EXPECT_EQ(doc.Locked, 1);
    // Reading into a second document proves that the lock reached the file, not just the object in
    // memory.
    CScriptDoc reread(true);
    ASSERT_TRUE(reread.OnOpenDocument(path));
    EXPECT_EQ(reread.Locked, 1);

    // A save into a folder that is gone fails: the lock goes back, the script stays modified.
    doc.SetPathName(PathText(root / "gone" / "Sunday.cvk"), false);
    // This asks to unlock a locked script, so Locked returning to 1 shows that the change was
    // undone.
    EXPECT_FALSE(ApplyScriptLockChange(doc, false, {}));
    EXPECT_EQ(doc.Locked, 1);
    EXPECT_TRUE(doc.IsModified());

    // A read-only script cannot change its lock in the sheet.
    doc.ReadOnly = 1;
    CScriptPropertiesSheet sheet(nullptr, doc.Cues, doc);
    EXPECT_FALSE(sheet.Summary->GetLockBox()->IsEnabled());
    EXPECT_TRUE(sheet.Summary->GetLocked());
    doc.Cues.DeleteAll();
}
