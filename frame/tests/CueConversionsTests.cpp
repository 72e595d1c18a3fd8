// Conversions and exports of the selected cues on small hand-built scripts: the BG and
// FG conversions with their undo step, the field markers taken out of rich text, the
// rich-text export (a page per slide, the first cue's page colour and the last cue's
// margins, a cancelled prompt, a refused file) and the picture files' names.
#include "frame/CueConversions.h"
#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "frame/tests/ScriptBuilder.h"

#include "editor/Rtf.h"
#include "editor/TextControl.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The function edits the string in place; each case gives the whole string left behind, spaces
// included.
TEST(CueConversions, StripTextFieldMarkers)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A start marker leaves one space and an end marker nothing: in the second row the space after
    // "and" and the one from the next start make the two spaces before B.
    const Case cases[] = {
        {R"(a{\*\txfieldstart 12 0 3}X{\*\txfieldend}b)", "a Xb"},
        {R"({\*\txfieldstart 1}A{\*\txfieldend} and {\*\txfieldstart 2}B{\*\txfieldend})", " A and  B"},
        // A start without its end loses only its own marker.
        {R"(a{\*\txfieldstart 1}X b)", "a X b"},
        // The field groups our writer writes keep their text.
        {R"(x{\field{\*\fldinst TAG 5}{\fldrslt Chorus}}y)", "xChorusy"},
        {R"({\field{\*\fldinst TAG 5}{\fldrslt \b Bold\b0 }}z)", R"(\b Bold\b0 z)"},
        {"plain {\\b text}", "plain {\\b text}"},
    };
    for (const Case& c : cases) {
        wxString rtf = wxString::FromUTF8(c.in);
        StripTextFieldMarkers(rtf);
        EXPECT_EQ(rtf, wxString::FromUTF8(c.out)) << c.in;
    }
}

TEST(CueConversions, PictureFileNames)
{
    // Three digits are a minimum: 1234 is not cut.
    EXPECT_EQ(FormatThreeDigits(4), "004");
    EXPECT_EQ(FormatThreeDigits(1234), "1234");
    // The script position counts from 0, so 4 gives 005, while the page number is used as it is
    // and page 0 adds no number.
    EXPECT_EQ(PictureExportPath("/p/", 4, "Psalm 23", 3, "jpg"), "/p/005_Psalm 23_003.jpg");
    EXPECT_EQ(PictureExportPath("/p/", 0, "Easter", 0, "png"), "/p/001_Easter.png");
    struct Case {
        const char* chosen;
        const char* ext;
        const char* path;
    };
    // A known ending keeps the path, and JPG counts as jpg. An ending that is not offered, as
    // .gif, stays part of the name and .jpg is added after it.
    for (const Case& c : {Case{"/p/a.JPG", "jpg", "/p/a.JPG"}, Case{"/p/a.png", "png", "/p/a.png"},
                          Case{"/p/a.tiff", "tiff", "/p/a.tiff"}, Case{"/p/a.bmp", "bmp", "/p/a.bmp"},
                          Case{"/p/a.gif", "jpg", "/p/a.gif.jpg"}, Case{"/p/a", "jpg", "/p/a.jpg"}}) {
        wxString path = c.chosen;
        EXPECT_EQ(PictureExportExtension(path), c.ext) << c.chosen;
        EXPECT_EQ(path, c.path);
    }
}

// Gives each test an empty document with its view core and editing commands, a temporary folder
// and the conversion hooks in their empty state. The hooks are global, and the tests set lambdas
// that refer to their own locals and to the fixture, so the hooks are reset at both ends. Messages
// the code would show are collected in messages.
class ConversionTest : public ::testing::Test {
protected:
    ConversionTest() : editing(core)
    {
        core.SetDocument(&doc);
        GetCueConversionHooks() = CueConversionHooks{};
        GetCueConversionHooks().showMessage = [this](const wxString& text) { messages.push_back(text); };
        // The process id keeps test processes that run side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("cueconv-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~ConversionTest() override
    {
        GetCueConversionHooks() = CueConversionHooks{};
        doc.DeleteContents();
        // Given back first, since remove_all fails in a folder the owner may not write to.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder);
    }

    template <class T>
    T* Add(std::unique_ptr<T> cue, int32_t uid, CSectionItem* section = nullptr)
    {
        return ScriptBuilder(doc).Add(std::move(cue), uid, section);
    }
    // The cast is unchecked: pass only cue types whose class derives from CMediaItem.
    CMediaItem* Media(int cueType, int32_t uid, CSectionItem* section = nullptr)
    {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(cueType, false);
        return static_cast<CMediaItem*>(Add(std::move(cue), uid, section));
    }
    CTextItem* Text(int32_t uid, const std::vector<wxString>& pages)
    {
        auto* cue = static_cast<CTextItem*>(Media(CueTypeText, uid));
        cue->Foreground.SourceType = kSourceEmbeddedText;
        // Drops whatever slides a new cue starts with, so the cue has exactly one per page given.
        cue->Slides.RemoveAll();
        for (const wxString& text : pages) {
            CVerse slide(SlideText);
            slide.Text = text;
            cue->Slides.Add(slide);
        }
        return cue;
    }
    // The cues were added straight to the document, so the rows are rebuilt before they are looked
    // up; the old selection is cleared, leaving just the given cues selected.
    void Select(std::initializer_list<int32_t> uids)
    {
        core.RebuildRows();
        core.Rows().ClearSelection();
        for (int32_t uid : uids)
            core.Rows().SelectRow(core.GetRowIndexOfItem(doc.FindItem(uid, true)));
    }
    // Looks the cue up by its id, which stays the same when a conversion puts another cue in its
    // place. Use this after a conversion, undo or redo instead of a pointer taken before it.
    CMainItem* Cue(int32_t uid) const { return doc.FindItem(uid, true); }
    // Latin-1 takes any byte as one character, so the raw file can be read even where it is not
    // valid UTF-8.
    std::string Read(const std::filesystem::path& path) const
    {
        wxFFile file(wxString(path.string()), "rb");
        wxString text;
        file.ReadAll(&text, wxConvISO8859_1);
        return text.ToStdString();
    }
    // Exports the cues to an RTF file of that name in the test folder (the save prompt answered with it).
    bool ExportRtf(std::initializer_list<CMainItem*> list, const char* name)
    {
        // Captured by value, since the hook stays installed after this function has returned.
        const std::filesystem::path out = folder / name;
        GetCueConversionHooks().promptSaveText = [out](wxString& path, int& format) {
            path = out.string();
            format = FileTypeRtf;
            return true;
        };
        CTextControl control;
        control.Create(true);
        CMainItemArray cues;
        for (CMainItem* cue : list)
            cues.Add(cue);
        const bool done = ExportCuesToRtf(cues, control);
        cues.RemoveAll();
        return done;
    }
    // The text of a written RTF file as read back, page breaks as '|', other non-ASCII as '?'.
    std::string ReadRtfText(const char* name)
    {
        CTextDocument read;
        EXPECT_TRUE(ReadRtf(wxString::FromUTF8(Read(folder / name)), read));
        std::string plain;
        // Form feed is tested before the ASCII range, which contains it and would copy it
        // unchanged.
        for (char32_t c : read.Text())
            plain += c == 0x0C ? '|' : c < 128 ? char(c) : '?';
        return plain;
    }

    // The order matters: editing refers to core and core to doc, so doc is built first and
    // destroyed last.
    CMainScriptDoc doc;
    CReportViewCore core;
    CEditingCommands editing;
    std::vector<wxString> messages;
    std::filesystem::path folder;
};

// Cue 2 has a picture behind its text and cue 3 only a colour. With both selected, the image
// conversion turns 2 into an image cue and passes 3 over.
TEST_F(ConversionTest, BackgroundBecomesACueOfItsOwnKeepingNumberAndSectionThenUndo)
{
    CSectionItem* section = Add(std::make_unique<CSectionItem>(), 1);
    section->Expanded = 1;
    CMediaItem* text = Media(CueTypeText, 2, section);
    text->Background.SourceType = kSourceFile;
    text->Background.Path = "/pictures/hills.jpg";
    text->Background.RefreshMediaTypeFromPath(text->Background.Path);
    CMediaItem* other = Media(CueTypeText, 3);
    other->Background.SourceType = kSourceColor;
    EXPECT_TRUE(HasBackgroundOfCueType(text, CueTypeImage));
    EXPECT_FALSE(HasBackgroundOfCueType(text, CueTypeVideo));
    EXPECT_FALSE(HasBackgroundOfCueType(other, CueTypeImage));
    EXPECT_FALSE(HasBackgroundOfCueType(static_cast<const CItem*>(nullptr), CueTypeImage));
    EXPECT_FALSE(HasBackgroundOfCueType(section, CueTypeImage));

    Select({2, 3});
    ChangeSelectedCueType(editing, core, CueTypeImage);
    // The same id now names the image cue, which has taken the background path as its foreground.
    CMainItem* made = Cue(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetCueType(), CueTypeImage);
    EXPECT_EQ(made->Parent, section);
    EXPECT_EQ(static_cast<CMediaItem*>(made)->Foreground.Path, "/pictures/hills.jpg");
    EXPECT_EQ(Cue(3), other);   // no picture background: left as it was
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(core.Rows().IsRowSelected(core.GetRowIndexOfItem(made)));

    editing.Undo();
    ASSERT_NE(Cue(2), nullptr);
    EXPECT_EQ(Cue(2)->GetCueType(), CueTypeText);
    EXPECT_EQ(Cue(2)->Parent, section);
    editing.Redo();
    EXPECT_EQ(Cue(2)->GetCueType(), CueTypeImage);
}

// Operation 0 makes text cues: the video's file moves from the foreground to the background of a
// text cue with the same id. Cue 6, a text cue already, is part of the selection.
TEST_F(ConversionTest, ForegroundBecomesTheBackgroundOfATextCue)
{
    CMediaItem* video = Media(CueTypeVideo, 5);
    video->Foreground.SourceType = kSourceFile;
    video->Foreground.Path = "/clips/river.mpg";
    Media(CueTypeText, 6);
    Select({5, 6});
    ApplyToSelectedCues(editing, core, 0);
    ASSERT_NE(Cue(5), nullptr);
    EXPECT_EQ(Cue(5)->GetCueType(), CueTypeText);
    EXPECT_EQ(static_cast<CMediaItem*>(Cue(5))->Background.Path, "/clips/river.mpg");
    EXPECT_TRUE(editing.GetCommandManager().CanUndo());
    editing.Undo();
    EXPECT_EQ(Cue(5)->GetCueType(), CueTypeVideo);
}

TEST_F(ConversionTest, CancelledPassageDialogsLeaveTheCuesButStillPushOneUndoStep)
{
    Media(CueTypeImage, 7);
    Media(CueTypeAnimation, 8);
    int asked = 0;
    GetCueConversionHooks().choosePassage = [&asked](const CMainItem&) {
        ++asked;
        // A null cue is how the hook says the dialog was cancelled.
        return std::unique_ptr<CMainItem>();
    };
    CItem* before7 = Cue(7);
    Select({7, 8});
    ApplyToSelectedCues(editing, core, 1);
    // Cancelling for cue 7 does not end the run; cue 8 is asked for as well.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Cue(7), before7);
    EXPECT_EQ(Cue(8)->GetCueType(), CueTypeAnimation);
    // The step is there although neither cue changed, and undoing it must leave both kinds as they
    // were.
    ASSERT_TRUE(editing.GetCommandManager().CanUndo());
    editing.Undo();
    EXPECT_EQ(Cue(7)->GetCueType(), CueTypeImage);
    EXPECT_EQ(Cue(8)->GetCueType(), CueTypeAnimation);
}

TEST_F(ConversionTest, RtfExportGivesAPagePerSlideFirstCueColourLastCueMargins)
{
    CTextItem* first = Text(1, {"{\\rtf1 one\\par}", "{\\rtf1 two\\par}", "{\\rtf1 three\\par}", "{\\rtf1 four\\par}"});
    first->Background.SourceType = kSourceColor;
    // 0x00FF8040 is 255 * 65536 + 128 * 256 + 64 = 16744512, the decimal number looked for in the
    // written fillColor.
    first->Background.BackgroundColor = 0x00FF8040;
    // Differs from the last cue's 720, so the margin check below tells which cue was used.
    first->TextData.LeftIndent = 100;
    CTextItem* last = Text(2, {"{\\rtf1 five\\par}"});
    last->TextData.LeftIndent = 720;
    last->TextData.TopIndent = 360;
    last->TextData.RightIndent = 540;
    last->TextData.BottomIndent = 180;
    const std::filesystem::path out = folder / "songs.rtf";
    wxString proposed;
    GetCueConversionHooks().textsFolder = [this] { return wxString(folder.string()); };
    GetCueConversionHooks().promptSaveText = [&](wxString& path, int& format) {
        proposed = path;
        EXPECT_EQ(format, 1);
        path = out.string();
        format = FileTypeRtf;
        return true;
    };
    CTextControl control;
    control.Create(true);
    CMainItemArray cues;
    cues.Add(first);
    cues.Add(last);
    ASSERT_TRUE(ExportCuesToRtf(cues, control));
    EXPECT_EQ(proposed, wxString((folder / "cue 1").string()));
    const std::string rtf = Read(out);
    // Four pages of the first cue and one of the second: four breaks between five pages.
    size_t breaks = 0;
    // Also counts any longer control word that begins with \page, so the count holds only while
    // the file has none of those.
    for (size_t p = rtf.find("\\page"); p != std::string::npos; p = rtf.find("\\page", p + 1))
        ++breaks;
    EXPECT_EQ(breaks, 4u);
    EXPECT_NE(rtf.find("\\margl720\\margt360\\margr540\\margb180"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\sn fillColor}{\\sv 16744512}"), std::string::npos) << rtf;
    const std::string plain = ReadRtfText("songs.rtf");
    EXPECT_NE(plain.find("one"), std::string::npos) << plain;
    EXPECT_LT(plain.find("one"), plain.find("|"));
    EXPECT_LT(plain.find("four"), plain.find("five"));
    EXPECT_EQ(first->CurrentPage, 0);   // the current page is put back
    cues.RemoveAll();
}

// Checks the export twice: by reading the RTF back with ReadRtf, then, where soffice is installed,
// by turning it into a PDF and counting its pages.
TEST_F(ConversionTest, FourPageLyricCueGivesFourPagesWithHeaderAndFooterReadBackByAWordProcessor)
{
    auto lyric = std::make_unique<CLyricItem>();
    lyric->Slides.RemoveAll();
    for (const char* words : {"first", "second", "third", "fourth"}) {
        CVerse slide(SlideVerse);
        slide.Text = wxString::Format("{\\rtf1 %s verse\\par}", words);
        lyric->Slides.Add(slide);
    }
    lyric->Header.Placement = PlacementEveryPage;
    lyric->Header.RTFText = "{\\rtf1 Amazing Grace\\par}";
    lyric->Footer.Placement = PlacementEveryPage;
    lyric->Footer.RTFText = "{\\rtf1 Public domain\\par}";
    CLyricItem* cue = Add(std::move(lyric), 1);
    ASSERT_TRUE(ExportRtf({cue}, "grace.rtf"));
    const std::string plain = ReadRtfText("grace.rtf");
    // Header, body and footer on each page; a break between pages, none after the last.
    size_t breaks = std::count(plain.begin(), plain.end(), '|');
    EXPECT_EQ(breaks, 3u) << plain;
    // Each round searches on from behind the previous footer, so a header of an earlier page
    // cannot stand in for a later one.
    size_t at = 0;
    for (const char* words : {"first", "second", "third", "fourth"}) {
        const size_t head = plain.find("Amazing Grace", at);
        const size_t body = plain.find(std::string(words) + " verse", at);
        const size_t foot = plain.find("Public domain", at);
        ASSERT_NE(head, std::string::npos) << words << ": " << plain;
        EXPECT_LT(head, body) << words;
        EXPECT_LT(body, foot) << words;
        at = foot + 1;
    }
    // The word processor reads four pages.
    const std::filesystem::path profile = folder / "office-profile";
    // A profile of its own in the test folder keeps the run apart from the user's settings and
    // from an instance already open.
    const std::string command = "soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to pdf --outdir " + folder.string() + " " + (folder / "grace.rtf").string() +
                                " > /dev/null 2>&1";
    // The checks above have run by now; only the page count of the PDF is skipped.
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no word processor";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string info = "pdfinfo " + (folder / "grace.pdf").string() + " 2>/dev/null";
    FILE* pipe = popen(info.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    // Stays 0 when pdfinfo is missing or fails, so the last check fails then instead of passing
    // unnoticed.
    int pages = 0;
    while (fgets(line, sizeof line, pipe))
        if (std::strncmp(line, "Pages:", 6) == 0)
            pages = std::atoi(line + 6);
    pclose(pipe);
    EXPECT_EQ(pages, 4);
}

TEST_F(ConversionTest, ABlankPageOfASongCueAddsNoPageOfItsOwn)
{
    auto lyric = std::make_unique<CLyricItem>();
    lyric->Slides.RemoveAll();
    for (const char* words : {"first", "", "third"}) {
        // The empty word makes the blank slide, which still gets the text " verse"; counting
        // "verse" at the end shows whether it was exported.
        CVerse slide(*words ? SlideVerse : SlideBlank);
        slide.Text = wxString::Format("{\\rtf1 %s verse\\par}", words);
        lyric->Slides.Add(slide);
    }
    CLyricItem* cue = Add(std::move(lyric), 1);
    ASSERT_TRUE(ExportRtf({cue}, "blank.rtf"));
    const std::string plain = ReadRtfText("blank.rtf");
    // The separator before the blank page is taken over by the next page break.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '|'), 1) << plain;
    EXPECT_LT(plain.find("first verse"), plain.find('|')) << plain;
    EXPECT_GT(plain.find("third verse"), plain.find('|')) << plain;
    // The blank page's own text is not exported.
    size_t verses = 0;
    for (size_t at = plain.find("verse"); at != std::string::npos; at = plain.find("verse", at + 1))
        ++verses;
    EXPECT_EQ(verses, 2u) << plain;
}

TEST_F(ConversionTest, RtfExportCancelledWritesNothingAndARefusedFileIsReported)
{
    Text(1, {"{\\rtf1 one\\par}"});
    CMainItemArray cues;
    cues.Add(Cue(1));
    CTextControl control;
    control.Create(true);
    GetCueConversionHooks().promptSaveText = [](wxString&, int&) { return false; };
    EXPECT_FALSE(ExportCuesToRtf(cues, control));
    // A cancelled prompt leaves neither a file nor a message, so a false result alone does not
    // mean an error.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(messages.empty());

    // The folder "missing" is never made, so the file cannot be opened for writing.
    const std::filesystem::path blocked = folder / "missing" / "out.rtf";
    GetCueConversionHooks().promptSaveText = [&](wxString& path, int& format) {
        path = blocked.string();
        format = FileTypeRtf;
        return true;
    };
    EXPECT_FALSE(ExportCuesToRtf(cues, control));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to save file: " + wxString(blocked.string()));
    cues.RemoveAll();
}

// The three cues stand at positions 1, 2 and 3. The section at 2 gives no file but keeps its
// number, so the names go from 001 to 003.
TEST_F(ConversionTest, PictureExportNamesFilesByScriptPositionAndReportsFailuresOnce)
{
    Media(CueTypeImage, 1)->Title = "Easter";
    Add(std::make_unique<CSectionItem>(), 2);
    CTextItem* psalm = Text(3, {"a", "b", "c"});
    // The colon comes out as # in the file names.
    psalm->Title = "Psalm: 23";
    // Inserted at index 1, so the slides are a, hidden, b, c. The pages drawn are 0, 2 and 3,
    // while the file numbers run on as 001, 002 and 003.
    CVerse hidden(SlideBlank);
    hidden.Sub = 1;
    psalm->Slides.InsertAt(1, hidden);
    std::vector<std::string> saved;
    GetCueConversionHooks().graphicsFolder = [this] { return wxString(folder.string()); };
    GetCueConversionHooks().promptSaveImage = [&](wxString& path) {
        EXPECT_EQ(path, wxString((folder / "Easter").string()));
        // An ending that is not offered: Easter.gif gets .jpg added, and jpg serves for the
        // psalm's files too.
        path = (folder / "Easter.gif").string();
        return true;
    };
    GetCueConversionHooks().savePicture = [&](CItem&, int page, bool, const wxString& path) {
        saved.push_back(wxFileName(path).GetFullName().ToStdString() + "@" + std::to_string(page));
        // Only the picture of slide b fails; page 3 is still expected in saved, so one failure
        // does not end the export.
        return page != 2;
    };
    CMainItemArray cues;
    for (int32_t uid : {1, 2, 3})
        cues.Add(Cue(uid));
    EXPECT_FALSE(ExportCuesToPictures(cues));
    // The section draws nothing; the hidden blank page gets no file and no number.
    EXPECT_EQ(saved, (std::vector<std::string>{"001_Easter.gif.jpg@0", "003_Psalm# 23_001.jpg@0",
                                               "003_Psalm# 23_002.jpg@2", "003_Psalm# 23_003.jpg@3"}));
    // One message for the whole run, naming the file that failed.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("003_Psalm# 23_002.jpg"), wxNOT_FOUND);

    messages.clear();
    GetCueConversionHooks().savePicture = [](CItem&, int, bool, const wxString&) { return true; };
    EXPECT_TRUE(ExportCuesToPictures(cues));
    EXPECT_TRUE(messages.empty());
    GetCueConversionHooks().promptSaveImage = [](wxString&) { return false; };
    EXPECT_FALSE(ExportCuesToPictures(cues));
    cues.RemoveAll();
}

} // namespace
