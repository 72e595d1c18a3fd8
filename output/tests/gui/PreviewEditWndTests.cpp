/*
 * Drives a real CPreviewEditWnd, hosted in a frame, through in-place editing of text, lyric, Bible
 * and picture cues. A test opens a cue with EditItem, acts on it through commands, keys, tracker
 * moves or the text control, then checks the cue, the tracker and the messages the recording
 * parent collected. Part of those messages are posted, so events are pumped or waited for before
 * they are counted. The hooks and the list of shown message boxes outlive a single test, so the
 * fixture resets them around each one.
 */
#include "output/gui/PreviewEditWnd.h"
#include "base/CommandIds.h"

#include "editor/FormatUnits.h"
#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "editor/gui/TextControlWindow.h"
#include "editor/gui/TextFormatDialogs.h"
#include "media/RgbaPicture.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "output/gui/EditWindowEvents.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "output/tests/PreviewEditFixtures.h"
#include "output/tests/gui/EditMessageRecorder.h"
#include "output/tests/gui/TrackerDragEvents.h"
#include "model/gui/ItemClipboardGui.h"
#include "testsupport/ClipboardHolder.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/PopupMenuWatch.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

// Last: the X headers' macros would clash with the ones above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

using editfixtures::Plain;
using editfixtures::Rtf;
using editfixtures::TextCue;
using RecordingParent = EditMessageRecorder;

// Integer settings live in a map under "section/key", where a test can preset and read them.
// Strings are not kept: a read gives back the caller's default and a write reports success without
// storing.
class MemoryProfile : public IProfileValues {
public:
    std::map<wxString, int> ints;
    wxString GetProfileString(const wxString&, const wxString&, const wxString& d) override { return d; }
    int GetProfileInt(const wxString& s, const wxString& k, int d) override
    {
        // Looked up with find, because operator[] would insert a 0 for a key that was only asked
        // for; a stored 0 also stays distinct from a missing key, which gives the default.
        const auto it = ints.find(s + "/" + k);
        return it == ints.end() ? d : it->second;
    }
    bool WriteProfileString(const wxString&, const wxString&, const wxString&) override { return true; }
    bool WriteProfileInt(const wxString& s, const wxString& k, int v) override
    {
        ints[s + "/" + k] = v;
        return true;
    }
};

// Nothing here deletes parent or wnd; TearDown destroys the frame alone. Cues belong to the test
// bodies and are handed to the window as plain pointers.
class PreviewEditTest : public ::testing::Test {
protected:
    wxFrame* frame = nullptr;
    RecordingParent* parent = nullptr;
    CPreviewEditWnd* wnd = nullptr;

    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        // Boxes recorded by an earlier test would upset the checks that expect exactly one.
        MessageBoxTestMode::Clear();
        PreviewEditHooks() = CPreviewEditHooks();
        frame = new wxFrame(nullptr, wxID_ANY, "edit on preview", wxPoint(0, 0), wxSize(660, 500), wxBORDER_NONE);
        parent = new RecordingParent(frame);
        wnd = new CPreviewEditWnd();
        // 640 x 480 at 4:3: the picture fills the window.
        ASSERT_TRUE(wnd->CreatePreviewWindow(wxRect(0, 0, 640, 480), parent));
        frame->Show();
        // The show events are handled before Reposition, so the picture rectangle is worked out on
        // a window that is already up.
        PumpEvents(50);
        wnd->Reposition();
    }
    void TearDown() override
    {
        wnd->EndEdit(false);
        frame->Hide();
        frame->Destroy();
        // The toolkit puts off the deletion of a top-level window, so events are pumped to let the
        // frame go before the next test makes its own.
        PumpEvents(50);
        // Tests store lambdas that capture their locals by reference; dropping the hooks here
        // keeps the next test from calling into a finished one.
        PreviewEditHooks() = CPreviewEditHooks();
    }
    CTextControl& Control() { return *wnd->GetEditControl(); }
    CTextControlWindow& EditorWindow() { return *wnd->GetEditorWindow(); }
    CharRange Sel()
    {
        CharRange range;
        Control().GetSel(range);
        return range;
    }
    // A key as the editor's window gets it; its notices come queued, as typing's do.
    void Key(wxEventType type, int code, int unicode = 0)
    {
        // The event goes straight to the editor's handler, so the frame needs no keyboard focus.
        // For wxEVT_CHAR the character is given twice, as key code and as Unicode value; plain
        // keys leave the latter 0.
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_uniChar = unicode;
        event.SetEventObject(&EditorWindow());
        EditorWindow().GetEventHandler()->ProcessEvent(event);
        PumpEvents(50);
    }
    // Feeds the text control directly, without key events; a line feed in the text goes along as
    // an ordinary character. The pumping afterwards delivers the notices the typing queued.
    void Type(const wxString& text)
    {
        std::u32string typed;
        for (wxUniChar c : text)
            typed.push_back(char32_t(c.GetValue()));
        Control().TypeText(typed);
        PumpEvents(50);
    }
    MonitorRect Picture() const
    {
        const wxRect r = wnd->GetPictureRect();
        // GetRight and GetBottom name the last pixel inside, while MonitorRect's edges lie one
        // past it: a 640 pixel wide picture at 0 gives 639 and so a right edge of 640.
        return {r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1};
    }
};

} // namespace

// Bit 1 of the last EditItem argument turns editing on, and 1 | 8 = 9 shows that bit 8 overrides
// it. The cue is opened a third time because the second session has no tracker to move.
TEST_F(PreviewEditTest, TextCueOpensTheBodyEditorAndItsTrackerStopsInsideThePicture)
{
    auto cue = TextCue({"one"});
    wnd->EditItem(cue.get(), parent, 1);
    ASSERT_TRUE(wnd->IsTextEditing());
    ASSERT_NE(wnd->GetEditorWindow(), nullptr);
    EXPECT_EQ(wnd->GetEditorWindow()->GetId(), 1333);
    EXPECT_EQ(wnd->GetEditControl(), wnd->GetEditorWindow()->GetControl());
    EXPECT_EQ(wnd->GetEditedRegion(), EditRegionBody);
    ASSERT_NE(wnd->GetTracker(), nullptr);
    EXPECT_TRUE(wnd->IsTrackingEnabled());
    // Flag 8 leaves text editing off: a plain preview without a tracker.
    wnd->EndEdit(true);
    wnd->EditItem(cue.get(), parent, 1 | 8);
    EXPECT_FALSE(wnd->IsTextEditing());
    EXPECT_EQ(wnd->GetTracker(), nullptr);
    wnd->EndEdit(true);

    wnd->EditItem(cue.get(), parent, 1);
    // Drops what opening the cue reported, so the counts below belong to the move alone.
    parent->messages.clear();
    const MonitorRect before = wnd->GetTracker()->m_rect;
    // Dragged beyond the window's corners: kept 5 pixels inside the picture.
    wnd->ApplyTrackerMove(before, {-50, -50, 900, 900});
    // A negative amount shrinks the rectangle on all sides: a picture of 0, 0, 640, 480 with an
    // inset of 5 gives 5, 5, 635, 475.
    const MonitorRect inset = InflateRect(Picture(), -kRegionTrackerInset);
    EXPECT_EQ(wnd->GetTracker()->m_rect, inset);
    EXPECT_EQ(parent->Count(kMsgTrackerMoved, 0), 1);
    EXPECT_EQ(cue->Foreground.LayoutType2, 3);
    // The margins follow the tracker: a few pixels' worth at most, never below 0.
    EXPECT_GE(cue->TextData.LeftIndent, 0);
    EXPECT_LT(cue->TextData.LeftIndent, 200);
    // wxRect wants a width and a height where MonitorRect holds edges, so 5, 5, 635, 475 is
    // compared as 5, 5, 630, 470.
    EXPECT_EQ(wnd->GetEditorRect(), wxRect(inset.left, inset.top, inset.Width(), inset.Height()));
}

TEST_F(PreviewEditTest, ShrinkingTheBodyRepaginatesAndKeepsTheSlide)
{
    auto cue = TextCue({"one\ntwo\nthree\nfour\nfive\nsix"});
    wnd->EditItem(cue.get(), parent, 1);
    // All six lines fit on one slide at first, so more slides afterwards can only come from the
    // move.
    ASSERT_EQ(cue->GetPageCount(), 1);
    parent->messages.clear();
    const MonitorRect body = wnd->GetTracker()->m_rect;
    // The body made as low as it may be: the text needs more slides.
    wnd->ApplyTrackerMove(body, {body.left, body.top, body.right, body.top + 20});
    // How many slides result depends on the font's line height, so the test asks just for more
    // than one; the edit must still stay on the first.
    EXPECT_GT(cue->GetPageCount(), 1);
    EXPECT_EQ(cue->CurrentPage, 0);
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedPages), 1);
    EXPECT_EQ(wnd->GetTracker()->m_rect.Height(), kMinBodyHeightPx + 2);
}

TEST_F(PreviewEditTest, TypingPastTheLastSlideFlowsOntoANewSlide)
{
    auto cue = TextCue({"first line"});
    cue->TextData.BottomIndent = 6000;   // a low body: a few lines fill it
    wnd->EditItem(cue.get(), parent, 1);
    parent->messages.clear();
    Control().SetSel(Control().GetTextLength(), Control().GetTextLength());
    // The number of lines that fit depends on the font, so the loop types until a second slide
    // appears. The limit of 12 makes text that fails to flow end in the assertion below instead of
    // looping on.
    for (int i = 0; i < 12 && cue->GetPageCount() < 2; ++i)
        Type(wxString::Format("\nline %d", i));
    ASSERT_EQ(cue->GetPageCount(), 2);
    EXPECT_EQ(cue->CurrentPage, 1);
    // The first change tells the parent once; the second line once (the Text pane takes
    // its title then); the flow is posted.
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedText), 1);
    EXPECT_EQ(parent->Count(kMsgTitleLineAdded, 0), 1);
    // This notice is posted and may arrive after the typing calls have returned, hence the wait
    // instead of a direct count.
    ASSERT_TRUE(PumpUntil([&] { return parent->Count(kMsgItemChanged, kChangedRepaginatedTyping) > 0; }));
    EXPECT_TRUE(Control().GetText(FileTypeWideText, false).Contains("line"));
}

// The Return that no longer fits leaves the break between the slides; what is typed
// next starts the new slide, with no empty line above it.
TEST_F(PreviewEditTest, TypingOnAfterAReturnThatFlowsStartsTheNewSlide)
{
    auto cue = TextCue({"first line"});
    cue->TextData.BottomIndent = 6000;
    wnd->EditItem(cue.get(), parent, 1);
    Control().SetSel(Control().GetTextLength(), Control().GetTextLength());
    for (int i = 0; i < 12 && cue->GetPageCount() < 2; ++i) {
        // Return is sent as a key of its own, apart from the text, so that the overflow can happen
        // on the Return itself.
        Key(wxEVT_KEY_DOWN, WXK_RETURN);
        // Checked again inside the loop: once the Return has opened the second slide no line may
        // be typed, or "next" would not be the only text there.
        if (cue->GetPageCount() < 2)
            Type(wxString::Format("line %d", i));
    }
    ASSERT_EQ(cue->GetPageCount(), 2);
    ASSERT_EQ(cue->CurrentPage, 1);
    Type("next");
    // Brings the control's text into the slides, which are read directly below.
    wnd->CommitEdit();
    EXPECT_EQ(Plain(cue->Slides[1]), "next");
    // The Return became the break between the two slides, so it must not also remain as an empty
    // last line on the first.
    EXPECT_FALSE(Plain(cue->Slides[0]).EndsWith("\n"));
}

TEST_F(PreviewEditTest, BackspaceAtTheStartJoinsWithThePreviousSlide)
{
    auto cue = TextCue({"alpha", "beta"});
    cue->Slides[0].NextSymbol = kLineBreakChar;
    wnd->EditItem(cue.get(), parent, 1);
    Control().SetSel(0, 0);
    Key(wxEVT_KEY_DOWN, WXK_BACK);   // slide 1: nothing
    EXPECT_EQ(cue->GetPageCount(), 2);
    wnd->EndEdit(true);
    // Set between the two sessions, because EditItem opens the editor on the cue's current page.
    cue->CurrentPage = 1;
    wnd->EditItem(cue.get(), parent, 1);
    Control().SetSel(0, 0);
    Key(wxEVT_KEY_DOWN, WXK_BACK);
    ASSERT_EQ(cue->GetPageCount(), 1);
    EXPECT_EQ(cue->CurrentPage, 0);
    EXPECT_TRUE(Plain(cue->Slides[0]).Contains("alpha"));
    EXPECT_TRUE(Plain(cue->Slides[0]).Contains("beta"));
    // "alpha" has five characters, so position 5 is the seam where the second slide's text was
    // joined on.
    EXPECT_EQ(Sel().cpMin, 5);
}

TEST_F(PreviewEditTest, KeepRatioPictureKeepsItsAspectWhenOnlyTheWidthIsDragged)
{
    const wxString path = wxFileName::CreateTempFileName("cantivo-edit") + ".png";
    wxImage(400, 300).SaveFile(path, wxBITMAP_TYPE_PNG);
    CMediaItem image(CueTypeImage);
    image.Foreground.SourceType = kSourceFile;
    image.Foreground.Path = path;
    image.Foreground.LayoutType2 = 7;
    image.Foreground.sizeX = 400;
    image.Foreground.sizeY = 300;
    // A reference into the cue, so the values read after the move are the ones the window wrote.
    MediaSettingsRecord& layout = image.Foreground.Layout;
    layout.KeepRatio = 1;
    layout.HorzPos = layout.VertPos = 0;
    layout.X = layout.Y = 0;
    layout.Width = 4000;
    layout.Height = 3000;
    wnd->EditItem(&image, parent, 1);
    ASSERT_TRUE(wnd->IsForegroundTracking());
    ASSERT_NE(wnd->GetTracker(), nullptr);
    wnd->EnableTracker(true);
    const MonitorRect before = wnd->GetTracker()->m_rect;
    EXPECT_NEAR(before.Width(), 213, 1);   // 4000 of 12000 units over 640 pixels
    MonitorRect wider = before;
    // One edge moves and the height is left for the window to work out. About 213 + 100 = 313
    // pixels are 313 * 12000 / 640 = 5869 units wide, which at 4:3 asks for a height near 4402.
    wider.right += 100;
    wnd->ApplyTrackerMove(before, wider);
    // Two units of slack cover the rounding between pixels and layout units; one pixel is 12000 /
    // 640 = 18.75 units.
    EXPECT_NEAR(layout.Width * 300.0 / 400.0, layout.Height, 2.0);
    EXPECT_GT(layout.Width, 5500);
    ASSERT_TRUE(PumpUntil([&] { return parent->Count(kMsgItemChanged, kChangedLayout) > 0; }));
    wxRemoveFile(path);
}

TEST_F(PreviewEditTest, ClickAboveALyricBodyMovesTheEditorIntoTheHeader)
{
    CLyricItem song;
    song.SongTitle = "Amazing";
    song.Slides.RemoveAll();
    CVerse verse(SlideVerse);
    verse.Text = Rtf("Verse text");
    song.Slides.Add(verse);
    song.CurrentPage = 0;
    song.Header.Placement = PlacementEveryPage;
    // The header needs a height of its own, so that there is room above the body for the click to
    // land in.
    song.Header.Height = 1500;
    wnd->EditItem(&song, parent, 1);
    ASSERT_EQ(wnd->GetEditedRegion(), EditRegionBody);
    const MonitorRect body = wnd->GetTracker()->m_rect;
    // Aims at the middle of the body's width and 5 pixels above its top edge, outside the body but
    // still in the header.
    wnd->ClickAt(wxPoint((body.left + body.right) / 2, body.top - 5));
    EXPECT_EQ(wnd->GetEditedRegion(), EditRegionHeader);
    // Song tags are enabled in the header, Bible tags never on a lyric cue.
    const PreviewEditState state = wnd->GetCommandState();
    EXPECT_TRUE(GetPreviewEditCommandState(33215, state)->enable);
    EXPECT_FALSE(GetPreviewEditCommandState(33220, state)->enable);
}

// Command 33324 splits at the caret, and in each case the edit goes on on the second slide. At 5
// the caret stands before the space of "hello world"; the new slide holds "world", so that space
// is dropped. At the end the new slide is empty, and at the start the whole text moves to it.
TEST_F(PreviewEditTest, PageBreakInTheMiddleAtTheEndAndAtTheStart)
{
    struct Case {
        const char* name;
        int caret;   // -1: the end
        int slides;
        int current;
        const char* currentText;
    } cases[] = {
        {"middle", 5, 2, 1, "world"},
        {"end", -1, 2, 1, ""},
        {"start", 0, 2, 1, "hello world"},
    };
    for (const Case& c : cases) {
        auto cue = TextCue({"hello world"});
        wnd->EditItem(cue.get(), parent, 1);
        CTextControl& control = Control();
        const long caret = c.caret < 0 ? control.GetTextLength() : c.caret;
        control.SetSel(caret, caret);
        wnd->ExecuteCommand(33324);
        PumpEvents(50);
        EXPECT_EQ(cue->GetPageCount(), c.slides) << c.name;
        EXPECT_EQ(cue->CurrentPage, c.current) << c.name;
        // The checks above do not stop the test, so the index is tested before use; a wrong
        // current page then fails the case without reading outside the slides.
        if (cue->CurrentPage >= 0 && cue->CurrentPage < cue->GetPageCount()) {
            EXPECT_EQ(Plain(cue->Slides[cue->CurrentPage]), wxString::FromUTF8(c.currentText)) << c.name;
        }
        // Ends the session while this round's cue still exists; it is freed at the end of the loop
        // body.
        wnd->EndEdit(false);
    }
}

TEST_F(PreviewEditTest, DeletePageOnTheLastOfTwoSlides)
{
    auto cue = TextCue({"first", "second"});
    // Starting on the last slide makes the deletion remove the current index itself, so the window
    // has to step back to slide 0 and load "first".
    cue->CurrentPage = 1;
    wnd->EditItem(cue.get(), parent, 1);
    parent->messages.clear();
    ASSERT_TRUE(GetPreviewEditCommandState(33325, wnd->GetCommandState())->enable);
    wnd->ExecuteCommand(33325);
    ASSERT_EQ(cue->GetPageCount(), 1);
    EXPECT_EQ(cue->CurrentPage, 0);
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedPages), 1);
    // Trim removes white space at the end, so a closing paragraph break in the control's text does
    // not matter.
    EXPECT_EQ(Control().GetText(FileTypeWideText, false).Trim(), "first");
}

TEST_F(PreviewEditTest, CheckSpellingWithoutSelectionChecksTheWholeTextAndStoresTheOptions)
{
    MemoryProfile profile;
    // One option is preset and the other two are missing, so the run covers both a stored value
    // and the defaults.
    profile.ints["SpellChecker/IgnoreWordsInUppercase"] = 1;
    long from = -1, to = -1;
    SpellCheckOptions seen;
    PreviewEditHooks().profile = [&] { return &profile; };
    PreviewEditHooks().dictionaryExists = [] { return true; };
    // Takes the place of the spelling dialog: it notes the range and the options it was given,
    // then changes the options through the reference so that storing them can be checked. The copy
    // in seen is made before those changes.
    PreviewEditHooks().checkSpelling = [&](CTextControl&, long a, long b, SpellCheckOptions& o, wxWindow*) {
        from = a;
        to = b;
        seen = o;
        o.AlwaysSuggest = 0;          // the dialog changed an option
        o.IgnoreWordsWithNumbers = 1;
        return true;
    };
    auto cue = TextCue({"speling mistake"});
    wnd->EditItem(cue.get(), parent, 1);
    // An empty selection away from the start: the check must widen to the whole text, from 0 to
    // its length, and put the caret back at 3 afterwards.
    Control().SetSel(3, 3);
    ASSERT_TRUE(GetPreviewEditCommandState(33341, wnd->GetCommandState())->enable);
    wnd->ExecuteCommand(33341);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, Control().GetTextLength());
    EXPECT_EQ(seen, (SpellCheckOptions{1, 1, 0}));
    EXPECT_EQ(profile.ints["SpellChecker/AlwaysSuggest"], 0);
    EXPECT_EQ(profile.ints["SpellChecker/IgnoreWordsInUppercase"], 1);
    EXPECT_EQ(profile.ints["SpellChecker/IgnoreWordsWithNumbers"], 1);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Spelling check is complete");
    EXPECT_EQ(Sel().cpMin, 3);
}

TEST_F(PreviewEditTest, BibleTagIsEnabledInTheBodyOfABibleTitleSlide)
{
    CBibleItem bible;
    bible.Slides.RemoveAll();
    // The title slide comes first and is the current one; the verse slide after it makes the cue
    // an ordinary Bible cue with a title page.
    bible.Slides.Add(CVerse(SlideTitle));
    CVerse verse(SlideBibleVerse);
    verse.Text = Rtf("In the beginning");
    bible.Slides.Add(verse);
    bible.CurrentPage = 0;
    wnd->EditItem(&bible, parent, 1);
    ASSERT_TRUE(wnd->IsTextEditing());
    EXPECT_EQ(wnd->GetEditedRegion(), EditRegionBody);
    EXPECT_TRUE(GetPreviewEditCommandState(33220, wnd->GetCommandState())->enable);
    // A tag code outside the part's table: string 821 and no change.
    const wxString before = Control().GetText(FileTypeWideText, false);
    wnd->InsertDataTag(99);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "Unable to insert tag. Please be sure you have insertion point on a proper position.");
    EXPECT_EQ(Control().GetText(FileTypeWideText, false), before);
}

TEST_F(PreviewEditTest, EditedRegionIsLeftOutAndTheOverlayDrawsTheTracker)
{
    auto cue = TextCue({"WWWWWWWW"});
    cue->Slides[0].Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                          "\\f0\\cf1\\fs400 WWWWWWWW\\par}";
    // Counts pixels whose red, green and blue all exceed 200. Each pixel takes four bytes, hence
    // the step of 4; the fourth byte is not looked at.
    auto whitePixels = [](const CRgbaPicture& picture) {
        int count = 0;
        for (size_t i = 0; i < picture.Pixels().size(); i += 4)
            count += picture.Pixels()[i] > 200 && picture.Pixels()[i + 1] > 200 && picture.Pixels()[i + 2] > 200;
        return count;
    };
    wnd->EditItem(cue.get(), parent, 0);   // plain preview: the text is composed
    const int shown = whitePixels(wnd->GetPicture());
    // Proves that the text is visible when composed; without this the zero expected during editing
    // would also pass for text that never showed.
    EXPECT_GT(shown, 100);
    wnd->EndEdit(false);
    wnd->EditItem(cue.get(), parent, 1);       // editing: the body is left out
    EXPECT_EQ(whitePixels(wnd->GetPicture()), 0);

    // The overlay: black handles and hatching at the tracker's place, not inside it
    // (the picture's pixels lie at the picture rectangle's place in the window).
    const wxRect place = wnd->GetPictureRect();
    // Starts all white, so any 0 found later was drawn by the overlay.
    CRgbaPicture picture(place.width, place.height, 255, 255, 255);
    ASSERT_EQ(wnd->DrawEditOverlay(picture), 1);
    // The tracker is kept in window coordinates and the overlay picture starts at the picture
    // rectangle, so that rectangle's origin is subtracted before pixels are addressed.
    const MonitorRect r = OffsetRect(wnd->GetTracker()->m_rect, -place.x, -place.y);
    const MonitorRect handle =
        OffsetRect(wnd->GetTracker()->GetHandleRect(CRectTracker::hitTopLeft), -place.x, -place.y);
    // The handle lies outside the body's rectangle; if it began above the picture, the pixel read
    // below would fall outside it.
    ASSERT_GE(handle.top, 0);
    EXPECT_EQ(picture.Pixel(handle.left + 3, handle.top + 3)[0], 0);
    int hatched = 0;
    // Walks the row 3 pixels above the body, within the border. Hatching blackens just part of a
    // row, so an eighth of the width is enough: for a width of 400, more than 50 pixels.
    for (int x = r.left; x < r.right; ++x)
        hatched += picture.Pixel(x, r.top - 3)[0] == 0;
    EXPECT_GT(hatched, r.Width() / 8);
    EXPECT_EQ(picture.Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2)[0], 255);
}

TEST_F(PreviewEditTest, KeysTypeDeleteAndStepThePages)
{
    auto cue = TextCue({"ab"});
    wnd->EditItem(cue.get(), parent, 1);
    // With the caret after "ab", typing c gives "abc"; Left puts the caret before the c and
    // Backspace removes the b, which leaves "ac".
    Control().SetSel(2, 2);
    Key(wxEVT_CHAR, 'c', 'c');
    Key(wxEVT_KEY_DOWN, WXK_LEFT);
    Key(wxEVT_KEY_DOWN, WXK_BACK);
    EXPECT_EQ(Control().GetText(FileTypeWideText, false).Trim(), "ac");
    Key(wxEVT_KEY_DOWN, WXK_PAGEDOWN);
    Key(wxEVT_KEY_DOWN, WXK_UP);   // on the first line: the previous page
    // The cue has a single slide, yet both steps are expected: the window passes the request to
    // its parent, which counts next under 1 and previous under 0.
    ASSERT_TRUE(PumpUntil([&] { return parent->pageSteps[1] == 1 && parent->pageSteps[0] == 1; }));
    // A typed and a deleted character are two changes, but the parent is told once for the run.
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedText), 1);
}

// The program hands the keys' commands on with the toolkit's ids (Ctrl+A as its Select
// All, Alt+- moved below the toolkit's limit); the window takes them as its own.
TEST_F(PreviewEditTest, KeyCommandsWithTheToolkitsIdsRunHere)
{
    auto cue = TextCue({"abc"});
    wnd->EditItem(cue.get(), parent, 1);
    Control().SetSel(1, 1);
    // MapCommandId turns the program's number into the id the toolkit delivers. ProcessEvent
    // returns whether a handler took the event, so a true result shows that the window recognised
    // it.
    auto send = [&](int command) {
        wxCommandEvent event(wxEVT_MENU, MapCommandId(command));
        return wnd->GetEventHandler()->ProcessEvent(event);
    };
    EXPECT_TRUE(send(57642));
    CharRange selected;
    Control().GetSel(selected);
    EXPECT_EQ(selected.cpMin, 0);
    EXPECT_EQ(selected.cpMax, Control().GetTextLength());
    Control().SetSel(3, 3);
    EXPECT_TRUE(send(32788));
    // The command puts an em dash, U+2014, at the caret, which was set behind "abc".
    EXPECT_TRUE(Control().GetText(FileTypeWideText, false).StartsWith(wxString::FromUTF8("abc\u2014")));
}

TEST_F(PreviewEditTest, TheEditorShowsTheTextOverThePictureOnTheScreen)
{
    auto cue = TextCue({"WWWW"});
    cue->Slides[0].Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                          "\\f0\\cf1\\fs400 WWWW\\par}";
    wnd->EditItem(cue.get(), parent, 1);
    // Selects the two middle letters of four, so the grab holds both tinted background and white
    // letters outside the selection.
    Control().SetSel(1, 3);
    EditorWindow().UpdateView();
    auto count = [&](const wxImage& image, auto test) {
        // Clipped to the grabbed image, because reading a pixel outside a wxImage is not allowed.
        const wxRect area = EditorWindow().GetRect().Intersect(wxRect(image.GetSize()));
        int n = 0;
        for (int y = area.y; y < area.GetBottom(); ++y)
            for (int x = area.x; x < area.GetRight(); ++x)
                n += test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        return n;
    };
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    // The selection's tint over the black picture.
    auto blue = [](int r, int g, int b) { return b > 100 && b > r + 60 && b > g + 30; };
    int whites = 0, blues = 0;
    // Painting reaches the screen some time after the call, so each try grabs the window anew. The
    // counts are kept outside the lambda so that a failure can print the last ones.
    EXPECT_TRUE(PumpUntil([&] {
        const wxImage grab = testsupport::GrabWindow(wnd);
        whites = count(grab, white);
        blues = count(grab, blue);
        return whites > 100 && blues > 1000;
    })) << whites << " white and " << blues << " blue pixels in " << EditorWindow().GetRect().width << " x "
        << EditorWindow().GetRect().height;
}

TEST_F(PreviewEditTest, RealKeysTypeOnTheSlideAndCtrlEnterSplitsIt)
{
    auto cue = TextCue({"hello world"});
    wnd->EditItem(cue.get(), parent, 1);
    ASSERT_NE(wnd->GetEditorWindow(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    GdkWindow* gdk = gtk_widget_get_window(frame->GetHandle());
    // Real keys go to the X window that holds the input focus, so the frame is given that first
    // and the editor the toolkit's own focus after it. The frame must be on the screen before it
    // can take it, hence the wait above.
    const std::string focus = "xdotool windowfocus " + std::to_string(GDK_WINDOW_XID(gdk)) + " 2>/dev/null";
    ASSERT_EQ(std::system(focus.c_str()), 0);
    EditorWindow().SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return EditorWindow().HasFocus(); }));
    Control().SetSel(5, 5);
    // Ctrl+Enter is the window's Page Break (accelerator table 514), not a break typed
    // into the text: the slide splits at the caret and editing goes on on the new slide.
    ASSERT_EQ(std::system("xdotool key --delay 15 ctrl+Return"), 0);
    ASSERT_TRUE(PumpUntil([&] { return cue->GetPageCount() == 2; }));
    EXPECT_EQ(cue->CurrentPage, 1);
    EXPECT_EQ(Plain(cue->Slides[0]), "hello");
    // A break typed into the text would show up as a form feed, 0x0C.
    EXPECT_FALSE(Control().GetText(FileTypeWideText, false).Contains(wxUniChar(0x0C)));
    ASSERT_EQ(std::system("xdotool type --delay 15 'Big '"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Control().GetText(FileTypeWideText, false).StartsWith("Big "); }));
    wnd->CommitEdit();
    EXPECT_TRUE(Plain(cue->Slides[1]).StartsWith("Big ")) << Plain(cue->Slides[1]);
    // The split and the typing after it: the parent hears of each once.
    EXPECT_EQ(parent->Count(kMsgItemChanged, kChangedText), 2);
}


TEST_F(PreviewEditTest, EscapeDuringATrackerDragPutsTheTrackerBack)
{
    auto cue = TextCue({"one"});
    wnd->EditItem(cue.get(), parent, 1);
    ASSERT_NE(wnd->GetTracker(), nullptr);
    wnd->FocusEditor();
    PumpEvents(50);
    parent->messages.clear();
    // Copied by value, since the drag writes to the cue's own margins.
    const TextFormat margins = cue->TextData;
    const MonitorRect before = wnd->GetTracker()->m_rect;
    const MonitorRect handle = wnd->GetTracker()->GetHandleRect(CRectTracker::hitBottomRight);
    // The middle of the bottom right handle, so the press takes hold of that corner and the drag
    // changes the right and bottom edges.
    const wxPoint corner((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
    // Escape reaches the window from the focused editor inside it.
    DragWithEscape(wnd, &EditorWindow(), corner, -120, -90, true);
    EXPECT_EQ(wnd->GetTracker()->m_rect, before);
    EXPECT_EQ(cue->TextData.BottomIndent, margins.BottomIndent);
    EXPECT_EQ(cue->TextData.RightIndent, margins.RightIndent);
    EXPECT_EQ(parent->Count(kMsgTrackerMoved, 0), 0);
    // A capture left behind would keep sending the mouse to this window after the cancelled drag.
    EXPECT_FALSE(wnd->HasCapture());
    // Without Escape the same drag moves the body.
    DragWithEscape(wnd, &EditorWindow(), corner, -120, -90, false);
    EXPECT_NE(wnd->GetTracker()->m_rect, before);
    EXPECT_GT(cue->TextData.BottomIndent, margins.BottomIndent);
    EXPECT_EQ(parent->Count(kMsgTrackerMoved, 0), 1);
}

TEST_F(PreviewEditTest, TableCommandsGoToTheTextControlAndGridLinesFollowTheCue)
{
    auto cue = TextCue({"before"});
    wnd->EditItem(cue.get(), parent, 1);
    Control().SetSel(Control().GetTextLength(), Control().GetTextLength());
    EXPECT_TRUE(GetPreviewEditCommandState(22791, wnd->GetCommandState())->enable);
    EXPECT_FALSE(GetPreviewEditCommandState(32992, wnd->GetCommandState())->enable);
    // Insert Table asks for the rows and columns first.
    CModalAnswer answer([](wxDialog* d) { d->EndModal(wxID_OK); });
    wnd->ExecuteCommand(22791);
    PumpEvents(50);
    EXPECT_EQ(answer.shown, 1);
    ASSERT_TRUE(Control().IsCaretInTable());
    EXPECT_TRUE(GetPreviewEditCommandState(32992, wnd->GetCommandState())->enable);
    // Looks the paragraph up afresh on each call, from the start of the selection, because the
    // table commands change the paragraphs.
    auto gridLines = [&] {
        const CTextDocument& doc = Control().Document();
        return doc.Para(doc.ParaIndexAt(Sel().cpMin)).gridLines;
    };
    EXPECT_TRUE(gridLines());
    // Set by hand so that the command has a known state to switch from, and the expected result is
    // 0.
    cue->TextData.GridLines = 1;
    wnd->ExecuteCommand(22794);   // off on the cue, and in the text
    EXPECT_EQ(cue->TextData.GridLines, 0);
    EXPECT_FALSE(gridLines());
    // Selecting must leave a range and not just a caret; the delete command then works on that
    // table.
    wnd->ExecuteCommand(32992);   // select the table, then delete it
    EXPECT_GT(Sel().cpMax, Sel().cpMin);
    wnd->ExecuteCommand(32991);
    PumpEvents(50);
    EXPECT_FALSE(Control().IsCaretInTable());
    EXPECT_EQ(Control().GetText(FileTypeWideText, false).Trim(), "before");
    // The change reached the cue as a text change.
    EXPECT_GE(parent->Count(kMsgItemChanged, kChangedText), 1);
}

TEST_F(PreviewEditTest, FontAndParagraphOpenTheControlsDialogsOnTheSelection)
{
    auto cue = TextCue({"hello world"});
    wnd->EditItem(cue.get(), parent, 1);
    Control().SetSel(0, 5);
    EXPECT_TRUE(GetPreviewEditCommandState(57696, wnd->GetCommandState())->enable);
    EXPECT_TRUE(GetPreviewEditCommandState(33211, wnd->GetCommandState())->enable);
    EXPECT_FALSE(GetPreviewEditCommandState(22792, wnd->GetCommandState())->enable) << "no table at the caret";

    CModalAnswer font([](wxDialog* d) {
        auto* dialog = dynamic_cast<CTextFontDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        // The dialog is answered through its own list and closed with OK, so the format takes the
        // same way as a user's choice.
        dialog->StyleBox()->SetSelection(2);   // bold
        dialog->EndModal(wxID_OK);
    });
    wnd->ExecuteCommand(57696);
    PumpEvents(50);
    EXPECT_EQ(font.shown, 1);
    const CTextDocument& doc = Control().Document();
    EXPECT_TRUE(doc.Run(doc.RunIndexAt(0)).bold);
    // The selection covered 0 to 5, so position 7, inside "world", must have kept its weight.
    EXPECT_FALSE(doc.Run(doc.RunIndexAt(7)).bold);

    CModalAnswer paragraph([](wxDialog* d) {
        auto* dialog = dynamic_cast<CTextParagraphDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->AlignmentBox()->SetSelection(1);   // right
        dialog->EndModal(wxID_OK);
    });
    wnd->ExecuteCommand(33211);
    PumpEvents(50);
    EXPECT_EQ(paragraph.shown, 1);
    // Alignment belongs to the paragraph, so a selection of five characters sets it for the whole
    // line.
    EXPECT_EQ(doc.Para(doc.ParaIndexAt(0)).alignment, PFA_RIGHT);
    // The change reached the cue as a text change.
    EXPECT_GE(parent->Count(kMsgItemChanged, kChangedText), 1);
}

TEST_F(PreviewEditTest, IndentKeysStepTheParagraphByTheControlsStep)
{
    auto cue = TextCue({"hello world"});
    wnd->EditItem(cue.get(), parent, 1);
    Control().SetSel(2, 2);
    const int step = Control().GetIndentStep();
    ParaFormatRecord pf;
    // Ctrl+M moves the whole paragraph, Ctrl+T then indents all but the first line.
    wnd->ExecuteCommand(33212);
    Control().GetParaFormat(pf);
    EXPECT_EQ(ParagraphLeftIndent(pf), step);
    EXPECT_EQ(ParagraphFirstLineIndent(pf), 0);
    wnd->ExecuteCommand(33213);
    Control().GetParaFormat(pf);
    EXPECT_EQ(ParagraphLeftIndent(pf), 2 * step);
    // The first line's indent counts from the left indent. With a step of 500 the first command
    // gives 500 and 0, the second 1000 and -500, so the first line stays at 500 while the others
    // move in.
    EXPECT_EQ(ParagraphFirstLineIndent(pf), -step);
    PumpEvents(50);
    EXPECT_GE(parent->Count(kMsgItemChanged, kChangedText), 1);
}

// Another program's text on the clipboard enables Paste in the editor, a file list does
// not; both known from the clipboard's notices, never by running the toolkit's loop.
TEST_F(PreviewEditTest, PasteFollowsTextOnTheClipboardWithoutAskingTheWindowSystem)
{
    auto cue = TextCue({"one"});
    wnd->EditItem(cue.get(), parent, 1);
    ASSERT_TRUE(wnd->IsTextEditing());
    const auto canPaste = [&] { return GetPreviewEditCommandState(57637, wnd->GetCommandState())->enable; };
    const struct {
        const char* target;
        const char* data;
        // Tells when the notice for this very offer has come in. Files must arrive without text,
        // so that the text offered in the case before cannot pass for the new state.
        bool (*noticed)(const ClipboardOffer&);
        bool enabled;
    } cases[] = {
        {"UTF8_STRING", "psalm", [](const ClipboardOffer& o) { return o.text; }, true},
        {"text/uri-list", "file:///tmp/red.png\n", [](const ClipboardOffer& o) { return o.files && !o.text; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Lives for one round, so each case puts its own offer on the clipboard.
        const testsupport::CClipboardHolder holder(c.target, c.data);
        ASSERT_TRUE(holder.Started());
        // Waiting runs the event loop, so it is finished before the measured part begins; in there
        // the answer has to come from the cached offer.
        ASSERT_TRUE(PumpUntil([&] { return c.noticed(CachedClipboardOffer()); }, 4000)) << "no notice came";
        EXPECT_FALSE(testsupport::LoopRanDuring([&] {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(canPaste(), c.enabled);
        })) << "an enabling check ran the toolkit's loop";
    }
    wnd->EndEdit(false);
}

// A right click on the in-place text opens its menu once; a choice made there runs (the
// items carry ids a menu can hold).
TEST_F(PreviewEditTest, TheTextsMenuOpensOnceAndItsChoiceRuns)
{
    auto cue = TextCue({"hello world"});
    wnd->EditItem(cue.get(), parent, 1);
    ASSERT_TRUE(wnd->IsTextEditing());
    // A selection makes Cut and Copy available, and being shorter than the text it can be told
    // apart from the result of Select All.
    Control().SetSel(0, 2);
    // Text on the clipboard: Cut, Copy, Paste and Select All are all enabled.
    const testsupport::CClipboardHolder holder("UTF8_STRING", "psalm");
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(PumpUntil([&] { return GetPreviewEditCommandState(57637, wnd->GetCommandState())->enable; }, 4000));
    // Four times Down reaches the fourth entry, Select All, after Cut, Copy and Paste, and Return
    // runs it. This counts on all four being enabled, hence the clipboard text. Any further menu
    // gets Escape, so it closes but is still counted.
    CPopupMenuWatch watch([](int n) { return std::string(n == 1 ? "Down Down Down Down Return" : "Escape"); });
    wxUIActionSimulator sim;
    // The simulator works in screen coordinates; 10 pixels in from the corner is inside the
    // editor.
    sim.MouseMove(EditorWindow().GetScreenRect().GetPosition() + wxPoint(10, 10));
    PumpEvents(50);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    const long length = Control().GetTextLength();
    ASSERT_TRUE(PumpUntil([&] { return Sel().cpMin == 0 && Sel().cpMax == length; }, 4000))
        << Sel().cpMin << " " << Sel().cpMax;
    // Leaves time for a second menu to open, if one were to come, before the count is read.
    PumpEvents(400);
    EXPECT_EQ(watch.opened, 1);
}
