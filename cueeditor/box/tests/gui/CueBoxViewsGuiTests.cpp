// The cue properties box's views over a real script view: the preview page shows the copy
// and edits its text in place, the page buttons and the stage mode, the play-order tree's
// selection, drops and removals (also dragged with the real pointer), Play Cue, "Preview"
// of a web cue, and the transport over a clip made here and over a live feed.
#include "cueeditor/box/tests/gui/CueBoxFixture.h"

#include "controls/MRUList.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "editor/TextControl.h"
#include "cueeditor/box/CueBoxViewRules.h"
#include "cueeditor/box/gui/CueBoxConnections.h"
#include "cueeditor/box/gui/CueBoxViews.h"
#include "cueeditor/box/gui/CueEditorPreview.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "controls/gui/TimeCtrl.h"
#include "cueeditor/box/gui/TimeTriggerGrid.h"
#include "cueeditor/box/gui/CueBoxBars.h"
#include "firing/TimeTriggerTimeline.h"
#include "frame/gui/TimeTriggerEditor.h"
#include "firing/SelectEngineRules.h"
#include "media/MediaClassification.h"
#include "media/MediaEnvironment.h"
#include "model/TextItem.h"
#include "dialogs/model/TemplateDialogs.h"
#include "output/ItemPicture.h"
#include "output/PreviewEditCore.h"
#include "dialogs/output/PictureToolbarCPB.h"
#include "output/gui/EditWindowEvents.h"
#include "output/gui/PreviewEditWnd.h"
#include "output/gui/StageEditWnd.h"
#include "output/tests/PreviewEditFixtures.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/PopupMenuWatch.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"

#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <map>

using namespace scriptviewtest;

namespace {

// Shared helpers for tests that drive the box through its own event handlers. Events are processed
// synchronously, and the helpers that change something end with Settle, so follow-up work has run
// before the test checks. An ASSERT in a helper leaves that helper only; the test itself goes on.
struct CueBoxViewsTest : cueboxtest::CueBoxHostTest {
    // Rows are built anew first, so cues added since the last rebuild have a row; row counts from
    // zero. The cue opens through the script view, then is shown a second time if a page other
    // than Cue is wanted.
    void Open(int row, int page)
    {
        Rebuild();
        EditRow(row);
        ASSERT_TRUE(box->IsOpen());
        // For PageCue the box stays as EditRow left it. For another page the same opened cue goes
        // in again with slide 0, which makes a page of the cue current; the const_cast is needed
        // because GetOpenedCue returns a const pointer.
        if (page != PageCue) {
            // As the cue panes open a cue: on the page, at the cue's first slide.
            box->ShowCue(view->GetViewWindow(), const_cast<CMainItem*>(box->GetOpenedCue()), 0, page, false, -1, -1,
                         false, false);
            Settle();
        }
    }

    // Sends the button event straight to the control, from where it travels up to the page and the
    // box as a real click would. It works on a hidden or disabled button too, so tests that care
    // about those states check them separately.
    void Click(wxWindow* control)
    {
        ASSERT_NE(control, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
        Settle();
    }

    // A video cue (number 1) whose command is a time trigger with points at these times.
    void AddTimedVideo(std::initializer_list<int32_t> starts)
    {
        auto video = std::make_unique<CMediaItem>(CueTypeVideo);
        video->Title = "clip";
        video->LoopCommand.ControlType = ControlTimeTrigger;
        // Points go in as listed, in milliseconds. An empty list still leaves a time trigger cue,
        // with no points, which is where the recording test starts.
        for (int32_t start : starts)
            video->LoopCommand.TBMTrigger.Add(start, -3, -2);
        Add(std::move(video), 1);
    }

    // These three ask the box anew at each call and do not check for null, so the box must be open
    // with its views built before they are used.
    CPropertiesPreview* Page() { return box->GetViews()->GetPreviewPage(); }
    CCueEditorPreview* Player() { return Page()->GetPlayer(); }
    CPlayOrderTreeCtrl* Tree() { return box->GetViews()->GetTree(); }

    // The tree's page positions from top to bottom, parents before their children, without the
    // root. The header node has position -1, so a song of three one-page verses gives -1, 0, 1, 2.
    std::vector<int> TreePages()
    {
        std::vector<int> pages;
        // A std::function, because the lambda has to call itself. The cookie is local to each
        // level: a shared one would lose the place among the siblings when a child's own children
        // are walked.
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& node) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = Tree()->GetFirstChild(node, cookie); child.IsOk();
                 child = Tree()->GetNextChild(node, cookie)) {
                pages.push_back(Tree()->GetItemPositionOf(child));
                walk(child);
            }
        };
        walk(Tree()->GetRootItem());
        return pages;
    }

    // Sends the tree's parent the notice of a finished drag, without any pointer: the dragged page
    // in the int, the target page in the extra long (-1 when there is none) and the kind of drop
    // in the string. DragNode does the same with real mouse input.
    void Drop(int dragged, int target, const wxString& kind)
    {
        wxCommandEvent moved(EVT_PLAYORDER_MOVE, Tree()->GetId());
        moved.SetEventObject(Tree());
        moved.SetInt(dragged);
        moved.SetExtraLong(target);
        moved.SetString(kind);
        Tree()->GetParent()->GetEventHandler()->ProcessEvent(moved);
        Settle();
    }

    // A song of three one-page verses, numbered 1 to 3.
    CLyricItem* ThreeVerseSong(int32_t uid)
    {
        auto song = std::make_unique<CLyricItem>();
        // Whatever pages a new song starts with are dropped, so page index 0 to 2 holds verse
        // number 1 to 3 and a test can read the order from the numbers. Ownership passes to Add;
        // the returned pointer is only borrowed.
        song->Slides.RemoveAll();
        for (int number = 1; number <= 3; ++number) {
            CVerse page(SlideVerse);
            page.Number = number;
            song->Slides.Add(page);
        }
        song->Title = "song";
        return Add(std::move(song), uid);
    }

    // The real pointer of the test's display: pressed on the node, moved in steps (the
    // tree starts a drag after a few motions) and released there.
    static void Pointer(const wxString& command)
    {
        // The tool's own error text is discarded, so a missing program or display shows up as a
        // nonzero result, with the command as the failure message.
        ASSERT_EQ(std::system(("xdotool " + command + " 2>/dev/null").utf8_str()), 0) << command;
    }
    void DragNode(const wxTreeItemId& node, const wxPoint& screenTarget)
    {
        wxRect rect;
        // Only the label's rectangle is asked for, in the tree's client coordinates, so the press
        // lands on the node's text and not on the empty space beside it.
        ASSERT_TRUE(Tree()->GetBoundingRect(node, rect, true));
        const wxPoint from = Tree()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        Pointer(wxString::Format("mousemove %d %d", from.x, from.y));
        // Mouse input comes back through the display, so events are pumped after each command.
        // Otherwise press, motions and release could pile up and the tree would not see a drag in
        // steps.
        PumpEvents(60);
        Pointer("mousedown 1");
        PumpEvents(60);
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            // Multiplying before dividing keeps the steps even and makes the last one exact: for
            // an offset of 100 pixels the first step is 12, the third 37 and the eighth 100.
            const wxPoint at = from + (screenTarget - from) * i / steps;
            Pointer(wxString::Format("mousemove %d %d", at.x, at.y));
            PumpEvents(40);
        }
        Pointer("mouseup 1");
        PumpEvents(100);
        Settle();
    }
    // The header's direct children only, which for one-page verses is one node per page in play
    // order. Fetch them again after a drop, since a rebuilt tree may no longer know the old ids.
    std::vector<wxTreeItemId> PageNodes()
    {
        std::vector<wxTreeItemId> nodes;
        // Two cookies, one for the root's children and one for the header's, so each enumeration
        // keeps its own place.
        wxTreeItemIdValue cookie, inner;
        const wxTreeItemId header = Tree()->GetFirstChild(Tree()->GetRootItem(), cookie);
        for (wxTreeItemId child = Tree()->GetFirstChild(header, inner); child.IsOk();
             child = Tree()->GetNextChild(header, inner))
            nodes.push_back(child);
        return nodes;
    }

    // The video module registered for this process, its sound discarded.
    static void LoadVideoModule(const char* hint)
    {
        // Set before the module is registered, so that the sound goes nowhere from the first clip
        // on. The last argument replaces a value already in the environment.
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        ASSERT_EQ(stagevidtest::RegisterStagevidModule(testsupport::MakeTempDir(hint)), "");
    }

};

} // namespace

// Follows typed text along its whole way: the edit control writes it into the box's copy, the box
// turns modified, a page change leaves it in place, and Apply carries it into the script's cue.
TEST_F(CueBoxViewsTest, TextTypedOnTheForegroundPageGoesIntoTheCueOnApply)
{
    CTextItem* cue = Add(editfixtures::TextCue({"first", "second"}), 1);
    Open(0, PageForeground);
    ASSERT_TRUE(Page()->IsShown());
    EXPECT_EQ(Player()->GetMode(), PreviewModeText);
    EXPECT_EQ(Player()->GetLayerBits(), PreviewLayerForeground);
    CPreviewEditWnd* preview = Player()->GetTextPreview();
    ASSERT_TRUE(preview->IsTextEditing()) << "the box's preview edits the text in place";
    EXPECT_EQ(preview->GetEditedCue(), box->GetCopy());
    EXPECT_FALSE(box->IsModified());

    // Page buttons on page 0 of two.
    EXPECT_FALSE(Page()->IsPageButtonEnabled(kPreviewFirstPage));
    EXPECT_FALSE(Page()->IsPageButtonEnabled(kPreviewPreviousPage));
    EXPECT_TRUE(Page()->IsPageButtonEnabled(kPreviewNextPage));
    EXPECT_TRUE(Page()->IsPageButtonEnabled(kPreviewLastPage));

    // An empty selection at the start puts the caret before the text, so typing "Big " into
    // "first" gives "Big first" and replaces nothing.
    preview->GetEditControl()->SetSel(0, 0);
    std::u32string typed = U"Big ";
    preview->GetEditControl()->TypeText(typed);
    Settle();
    EXPECT_TRUE(box->IsModified()) << "typing marks the box modified";
    EXPECT_EQ(editfixtures::Plain(cue->Slides[0]), "first") << "the opened cue waits for Apply";

    // The next page keeps what was typed on this one.
    Click(Page()->FindWindow(kPreviewNextPage));
    EXPECT_EQ(box->GetCopy()->CurrentPage, 1);
    EXPECT_TRUE(Page()->IsPageButtonEnabled(kPreviewPreviousPage));
    EXPECT_FALSE(Page()->IsPageButtonEnabled(kPreviewLastPage));
    wxCommandEvent apply(wxEVT_BUTTON, kBoxApply);
    apply.SetEventObject(box->FindWindow(kBoxApply));
    box->GetEventHandler()->ProcessEvent(apply);
    Settle();
    // The cue is looked up again by its number, because Apply may put another object in its place;
    // the earlier pointer is not relied on after it.
    auto* applied = dynamic_cast<CTextItem*>(doc->FindItem(1, true));
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(editfixtures::Plain(applied->Slides[0]), "Big first");
}

// How far the preview's pixels are from a picture of the same size: the share of pixels
// whose colour differs by more than the scaling and text smoothing of the two roads give.
double DifferingShare(const wxImage& shown, const CRgbaPicture& drawn)
{
    // A missing image or a different size counts as wholly different. That keeps the loops below
    // within both pictures and lets a waiting caller try again until a usable grab arrives.
    if (!shown.IsOk() || shown.GetWidth() != drawn.GetWidth() || shown.GetHeight() != drawn.GetHeight())
        return 1.0;
    size_t differing = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x) {
            const uint8_t* p = drawn.Pixel(x, y);
            // The largest difference of the three channels decides, so a change in one colour
            // alone is enough. A red of 200 against 150 differs by 50 and counts; a difference of
            // exactly 48 does not.
            const int most = std::max({std::abs(shown.GetRed(x, y) - p[0]), std::abs(shown.GetGreen(x, y) - p[1]),
                                       std::abs(shown.GetBlue(x, y) - p[2])});
            differing += most > 48;
        }
    return static_cast<double>(differing) / (static_cast<double>(shown.GetWidth()) * shown.GetHeight());
}

// The box previews its copy, not the opened cue: an edit of the copy shows at once, and
// the preview's pixels are those the output draws of the copy.
TEST_F(CueBoxViewsTest, ThePreviewShowsTheEditedCopyAsTheOutputDrawsIt)
{
    CTextItem* cue = Add(editfixtures::TextCue({"Grace"}), 1);
    Open(0, PageCue);
    auto* copy = dynamic_cast<CTextItem*>(box->GetCopy());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, cue);
    // A green background and large white text on the copy only (colours are stored
    // blue-green-red).
    for (CMediaData* background : {&copy->Background, &copy->Slides[0].Background}) {
        background->SourceType = kSourceColor;
        background->BackgroundColor = 0x00A000;
    }
    // The colour table's first entry is empty, so \cf1 is the white that follows it. \fs counts
    // half-points: 400 is 200 point, large enough for the letters to fill a good part of the
    // picture.
    copy->Slides[0].Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                           "\\f0\\cf1\\fs400 WWWW\\par}";
    // The test wrote into the copy directly, without any of the box's editing controls, so it has
    // to ask for the new picture itself.
    box->RefreshPreview(0);
    Settle();

    CPreviewEditWnd* preview = Player()->GetTextPreview();
    ASSERT_TRUE(preview->IsShownOnScreen());
    const wxRect picture = preview->GetPictureRect();
    ASSERT_GT(picture.width, 40);
    ASSERT_GT(picture.height, 20);
    auto drawn = [&](CMainItem* item) {
        // Drawn at the size of the picture on screen, because DifferingShare compares pixel by
        // pixel and treats another size as a total mismatch.
        CRgbaPicture target(picture.width, picture.height);
        RenderItemPicture(item, target, 0, true, true, -1, true, RENDER_NO_ERRORS);
        return target;
    };
    const CRgbaPicture output = drawn(copy);
    const CRgbaPicture original = drawn(cue);
    size_t white = 0;
    for (int y = 0; y < output.GetHeight(); ++y)
        for (int x = 0; x < output.GetWidth(); ++x)
            white += output.Pixel(x, y)[0] > 200 && output.Pixel(x, y)[1] > 200;
    // More than 5% of the pixels must be text, while the comparison below accepts less than 2% of
    // differing pixels. A preview that left the text out could therefore not pass.
    ASSERT_GT(white, static_cast<size_t>(output.GetWidth()) * output.GetHeight() / 20) << "the text is a real part of the picture";
    double share = 1.0;
    wxImage shown;
    // The window paints in its own time, so it is grabbed again until it matches. The last share
    // stays in the outer variable for the failure message.
    EXPECT_TRUE(PumpUntil([&] {
        shown = testsupport::GrabWindow(preview).GetSubImage(picture);
        share = DifferingShare(shown, output);
        return share < 0.02;
    })) << share * 100 << "% of the preview's pixels differ from the output's picture of the copy";
    // The opened cue lacks the green background, so most of its pixels must differ. This proves
    // that the match above comes from the copy and not from a comparison that accepts anything.
    EXPECT_GT(DifferingShare(shown, original), 0.5) << "the opened cue is not what the preview shows";
}

TEST_F(CueBoxViewsTest, ANewTextCueTakesItsTitleFromItsFirstLine)
{
    // The first line with words is the third one and has blanks on both sides. The expected title
    // "Amazing" shows that empty lines are passed over and the blanks trimmed.
    auto made = editfixtures::TextCue({"\n\n   Amazing   \nGrace"});
    made->Title = "(new Text cue)";
    Add(std::move(made), 1);
    Open(0, PageForeground);
    ASSERT_TRUE(Player()->GetTextPreview()->IsTextEditing());
    // The text's first line grew into two: the preview tells its page.
    wxCommandEvent grew(wxEVT_BUTTON, kMsgTitleLineAdded);
    grew.SetEventObject(Player()->GetTextPreview());
    Player()->GetTextPreview()->GetEventHandler()->ProcessEvent(grew);
    Settle();
    EXPECT_EQ(box->GetCopy()->Title, "Amazing");
}

TEST_F(CueBoxViewsTest, TheStagePageShowsTheStageLayoutEditor)
{
    Add(editfixtures::TextCue({"one"}), 1);
    // Advanced view comes first, because the Stage page asked for below exists only there.
    box->SetViewMode(ViewAdvanced);
    Open(0, PageStage);
    EXPECT_EQ(Player()->GetMode(), PreviewModeStage);
    EXPECT_TRUE(Player()->GetStageEditor()->IsShown());
    EXPECT_FALSE(Player()->GetTextPreview()->IsShown());
    // Simple view has no Stage tab: the box falls back to the Cue page.
    box->SetViewMode(ViewSimple);
    Settle();
    EXPECT_EQ(box->GetCurrentPage(), PageCue);
    EXPECT_EQ(Player()->GetMode(), PreviewModeText);
}

// The Cue page stands for the cue as a whole and selects no layer, so there is no medium to time
// or play and the Play button stays hidden, even though a cue is open.
TEST_F(CueBoxViewsTest, WithoutALayerTheMediaTimesAreInvalid)
{
    Add(editfixtures::TextCue({"one"}), 1);
    Open(0, PageCue);
    EXPECT_EQ(Player()->GetLayerBits(), 0) << "the Cue page edits no layer";
    EXPECT_FALSE(Player()->GetMediaTimes().valid);
    EXPECT_FALSE(Player()->IsPlayingMedia());
    EXPECT_FALSE(Page()->FindWindow(kPreviewPlay)->IsShown());
}

TEST_F(CueBoxViewsTest, TheTreeSelectsDropsAndRemovesPages)
{
    CLyricItem* opened = ThreeVerseSong(1);
    Open(0, PageForeground);
    ASSERT_TRUE(Tree()->IsShown());
    EXPECT_EQ(TreePages(), (std::vector<int>{-1, 0, 1, 2}));

    // Selecting a node makes its page current, without marking the box modified.
    wxTreeItemIdValue cookie;
    const wxTreeItemId header = Tree()->GetFirstChild(Tree()->GetRootItem(), cookie);
    // The first call is needed only to set the cookie for GetNextChild, which then gives the
    // second verse. Reusing the cookie is fine here, as the root's children are no longer being
    // walked.
    wxTreeItemId second = Tree()->GetFirstChild(header, cookie);
    second = Tree()->GetNextChild(header, cookie);
    Tree()->SelectItem(second);
    Settle();
    EXPECT_EQ(box->GetCopy()->CurrentPage, 1);
    EXPECT_FALSE(box->IsModified());

    // A stanza dropped on the one right after it stays; below the last node it moves to
    // the end.
    Drop(0, 1, "move");
    EXPECT_FALSE(box->IsModified());
    // Dragging page 0 to the end turns the order 1, 2, 3 into 2, 3, 1. The current page follows
    // the stanza to its new index 2.
    Drop(0, -1, "end");
    EXPECT_TRUE(box->IsModified());
    auto* copy = static_cast<CLyricItem*>(box->GetCopy());
    EXPECT_EQ(copy->Slides[2].Number, 1);
    EXPECT_EQ(copy->CurrentPage, 2);

    // Dropped outside the tree, a stanza leaves the play order.
    Drop(1, -1, "remove");
    EXPECT_EQ(copy->GetPageCount(), 2);
    EXPECT_EQ(TreePages().size(), 3u);
    EXPECT_EQ(opened->GetPageCount(), 3) << "the opened cue waits for Apply";
}

TEST_F(CueBoxViewsTest, PlayCueHandsAnUnchangedCueToTheScriptAndFiresAChangedCopy)
{
    CTextItem* cue = Add(editfixtures::TextCue({"one", "two", "three"}), 7);
    cue->CurrentPage = 0;
    Open(0, PageForeground);
    // Set directly on the copy, so the page differs from the cue's own page 0 while the box still
    // counts as unmodified. Turning pages is not an edit.
    box->GetCopy()->CurrentPage = 2;

    // Unchanged: the script fires its own cue at the page the box shows, then the cue
    // keeps its page.
    host.fired.clear(), host.firedItems.clear(), host.firedPages.clear();
    Click(box->FindWindow(kBoxPlayCue));
    ASSERT_EQ(host.fired, (std::vector<int32_t>{7}));
    EXPECT_EQ(host.firedItems[0], cue);
    EXPECT_EQ(host.firedPages[0], 2);
    EXPECT_EQ(cue->CurrentPage, 0);

    // Changed: the copy itself goes to the output.
    box->SetModified(true);
    host.fired.clear(), host.firedItems.clear(), host.firedPages.clear();
    Click(box->FindWindow(kBoxPlayCue));
    // The copy carries the same number as the cue, so the number cannot tell them apart; the
    // item's address in the next check does.
    ASSERT_EQ(host.fired, (std::vector<int32_t>{7}));
    EXPECT_EQ(host.firedItems[0], box->GetCopy());
}

TEST_F(CueBoxViewsTest, TheTemplateGalleryShowsTheCopyIsEnabledByThePageAndMarksTheBoxModified)
{
    Add(editfixtures::TextCue({"one", "two"}), 3);
    Open(0, PageCue);
    CChildTemplateDialog* gallery = box->GetViews()->GetGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->IsShown());
    EXPECT_EQ(gallery->GetItem(), box->GetCopy());
    EXPECT_TRUE(gallery->IsEnabled()) << "the Cue page";

    box->ShowCue(view->GetViewWindow(), const_cast<CMainItem*>(box->GetOpenedCue()), 0, PageForeground, false, -1,
                 -1, false, false);
    Settle();
    // Confirms the premise of the next check: the gallery is disabled because a page of the cue is
    // current, where the Cue page left it enabled.
    ASSERT_GE(box->GetCopy()->CurrentPage, 0);
    EXPECT_FALSE(gallery->IsEnabled()) << "a page of the cue is current";

    // A template link changed by the gallery: modified, without a time stamp.
    const int64_t stamp = box->GetCopy()->TemplateModified;
    wxCommandEvent notice(EVT_TEMPLATE_GALLERY_NOTIFY, gallery->GetId());
    notice.SetInt(kTemplateNotifyLinkChanged);
    notice.SetEventObject(gallery);
    box->GetEventHandler()->ProcessEvent(notice);
    Settle();
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(box->GetCopy()->TemplateModified, stamp);

    // The box lets its copy go: the gallery no longer holds it.
    box->SetModified(false);
    box->CloseBox(true);
    Settle();
    EXPECT_EQ(gallery->GetItem(), nullptr);
}

TEST_F(CueBoxViewsTest, PreviewGivesTheBrowserOnlyAWebAddressAsOneArgument)
{
    // CreateTempFileName also creates the file. It is removed at once so that a folder can take
    // its unique name.
    const wxString folder = wxFileName::CreateTempFileName("cuebox");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxMkdir(folder));
    const wxString script = folder + "/browser.sh";
    const wxString out = folder + "/args";
    {
        wxFFile file(script, "w");
        file.Write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out + "'\n");
    }
    wxExecute("chmod +x " + script, wxEXEC_SYNC);
    // The preview starts this script in place of a real browser, so the test can read exactly what
    // was handed over.
    GetPropertiesPreviewHooks().browser = script;

    auto web = std::make_unique<CMediaItem>(CueTypeWeb);
    web->Foreground.SourceType = kSourceWeb;
    web->Foreground.Path = "https://example.org/a b?x=1;touch /tmp/no";
    web->Title = "web";
    CMediaItem* cue = Add(std::move(web), 1);
    Open(0, PageForeground);
    wxWindow* button = Page()->FindWindow(kPreviewWebButton);
    ASSERT_TRUE(button->IsShown());
    Click(button);
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 1u) << "an address with blanks is refused";

    MessageBoxTestMode::Clear();
    // Question mark and semicolon are legal in an address but have a meaning to a shell. The
    // address must arrive whole, as "1|" followed by the full text.
    static_cast<CMediaItem*>(box->GetCopy())->Foreground.Path = "https://example.org/page?x=1;y";
    Click(button);
    // The browser is started without waiting for it, so the test looks for its output file up to
    // 100 times, 20 ms apart, which is about two seconds.
    for (int i = 0; i < 100 && !wxFileExists(out); ++i) {
        wxMilliSleep(20);
        Settle();
    }
    wxString args;
    wxFFile(out).ReadAll(&args);
    EXPECT_EQ(args, "1|https://example.org/page?x=1;y");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // Without blanks, but not a web address: refused with a message that names it. The list of
    // messages was empty just before, so exactly one is expected.
    static_cast<CMediaItem*>(box->GetCopy())->Foreground.Path = "javascript:x";
    Click(button);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.Contains("javascript:x"));
    (void)cue;
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(CueBoxViewsTest, TheTimeGridEditsClearsAndEnablesItsCommands)
{
    // Starts at 2000, 5000 and 9000 give durations of 3000 and 4000. The last point has no
    // successor, so its duration is -1 and its cell cannot be edited.
    AddTimedVideo({2000, 5000, 9000});
    box->SetViewMode(ViewAdvanced);
    Open(0, PageCommand);
    CTimeTriggerGrid* grid = box->GetViews()->GetTimeGrid();
    ASSERT_TRUE(grid->IsShown());
    ASSERT_EQ(grid->GetGrid()->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetGrid()->GetCellValue(0, 1), "3000");
    EXPECT_TRUE(grid->GetGrid()->IsReadOnly(2, 1)) << "the last row has no duration";

    // The checks below show that the 2 means the second point, while the grid's own rows count
    // from zero. Its 1500 lies before the first point's 2000, so it becomes 3000. The third point
    // moves along from 9000 to 7000 and keeps the 4000 between them.
    grid->EditCell(2, 0, 1500);   // before its predecessor: one second after it
    EXPECT_TRUE(box->IsModified());
    // A reference into the copy, not a snapshot, so the checks after each Clear read the current
    // points.
    const TimeTriggerSet& set = box->GetCopy()->LoopCommand.TBMTrigger;
    EXPECT_EQ(TimeTriggerDurations(set), (std::vector<int32_t>{1000, 4000, -1}));
    EXPECT_EQ(grid->GetGrid()->GetCellValue(1, 0), "3000");

    // Asks the box as the toolkit does before it draws a menu or tool: the handler sets the state
    // on the event, and the event is read back.
    auto enabled = [&](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(update);
        return update.GetEnabled();
    };
    EXPECT_TRUE(enabled(kTriggerClear));
    EXPECT_FALSE(enabled(kTriggerRecord)) << "Record only for an empty set";
    // The answer is queued before the call, because Clear asks its question before it returns.
    MessageBoxTestMode::QueueAnswer(IDNO);
    grid->Clear();
    EXPECT_EQ(set.GetCount(), 3u) << "No keeps the points";
    MessageBoxTestMode::QueueAnswer(IDYES);
    grid->Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(grid->GetGrid()->GetNumberRows(), 0);
    EXPECT_FALSE(enabled(kTriggerClear));
    EXPECT_TRUE(enabled(kTriggerRecord));

    // The fire menu's items carry ids a menu item can hold (the toolkit's check failed on
    // each of them before); Escape closes it.
    {
        // The menu keeps control until it is closed, so the watch must exist before the command is
        // sent. It presses Escape once the menu is open and counts the openings.
        CPopupMenuWatch watch([](int) { return std::string("Escape"); });
        wxCommandEvent fireMenu(wxEVT_MENU, kTriggerFireMenu);
        fireMenu.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(fireMenu);
        EXPECT_EQ(watch.opened, 1);
    }

    box->SelectPage(PageCue);
    Settle();
    EXPECT_FALSE(grid->IsShown()) << "another page hides the grid";
}

// The Time Trigger window opens from the Command page's bar on the copy's points, shown as
// the pages they hold; a changed time point is the box's edit, OK hands it to the script's
// cue, and the script file keeps it for the window of the next evening.
TEST_F(CueBoxViewsTest, TheTimeTriggerWindowsEditReachesTheScriptThroughOkAndItsFile)
{
    AddTimedVideo({2000, 5000, 9000});
    for (int32_t uid : {2, 3, 4})
        Lyric(uid);
    box->SetViewMode(ViewAdvanced);
    // Opens the window the way a user does: cue on the Command page, then the tool in the bar's
    // trigger row. It gives null when the bar or the tool is missing, so the caller's ASSERT fails
    // instead of a crash here.
    const auto openWindow = [&]() -> CTBMTrigger* {
        Open(0, PageCommand);
        CContentToolBarControl* bar = box->GetBars()->GetControlBar();
        if (!bar || !bar->GetTriggerRow()->FindTool(kTriggerWindow))
            return nullptr;
        wxCommandEvent open(wxEVT_MENU, kTriggerWindow);
        open.SetEventObject(bar->GetTriggerRow());
        bar->GetTriggerRow()->GetEventHandler()->ProcessEvent(open);
        Settle();
        return FindTimeTriggerWindow(box);
    };
    // Reads the script's cue, never the box's copy, so it shows what has really been handed over.
    // The cue is looked up at each call because OK and reading the file can replace it; a missing
    // cue gives an empty list.
    const auto startTimes = [&] {
        std::vector<int32_t> starts;
        if (const CMainItem* cue = doc->FindItem(1, true))
            for (const CTimeTriggerItemInfo& point : cue->LoopCommand.TBMTrigger.GetPoints())
                starts.push_back(point.StartTime);
        return starts;
    };

    CTBMTrigger* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetParent(), box.get());
    // Row n shows page n from its start for its duration; a point plays the next page.
    EXPECT_EQ(window->Timeline().Durations, (std::vector<int32_t>{2000, 3000, 4000}));
    // Page n stands in row n, so three pages make four rows. Page 2 starts where page 1 ends, at
    // 2000.
    ASSERT_EQ(window->GetGrid()->GetNumberRows(), 4);
    EXPECT_EQ(window->GetGrid()->GetCellValue(2, 0), "2000");
    EXPECT_FALSE(box->IsModified());

    // The third page from 6 s: the second one stays a second longer.
    ASSERT_TRUE(window->ApplyCellEdit(3, 0, 6000));
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(startTimes(), (std::vector<int32_t>{2000, 5000, 9000})) << "nothing reaches the script before OK";
    Click(box->FindWindow(kBoxOk));
    EXPECT_EQ(FindTimeTriggerWindow(box), nullptr) << "OK closes the window, keeping its points";
    EXPECT_EQ(startTimes(), (std::vector<int32_t>{2000, 6000, 10000}));

    // From here the points go through the script file: saved, the script emptied, then read back,
    // so the values checked below can only come from the file.
    const wxString path = wxString::FromUTF8(testsupport::MakeTempDir("timetrigger")) + "/Evening.cvk";
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // The rows let go of the cues before the script is read again in their place.
    doc->DeleteContents();
    Rebuild();
    doc->Modify(false);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    Rebuild();
    EXPECT_EQ(startTimes(), (std::vector<int32_t>{2000, 6000, 10000}));
    window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Timeline().Durations, (std::vector<int32_t>{2000, 4000, 4000}));
    EXPECT_EQ(window->GetGrid()->GetCellValue(3, 0), "6000");

    // The window closed by its user leaves its edit with the box; Cancel drops it.
    ASSERT_TRUE(window->ApplyCellEdit(2, 2, 5000));
    window->Close();
    Settle();
    EXPECT_EQ(FindTimeTriggerWindow(box), nullptr);
    EXPECT_EQ(TimelineFromTriggerSet(box->GetCopy()->LoopCommand.TBMTrigger).Durations,
              (std::vector<int32_t>{2000, 5000, 4000}));
    // The box closes with neither Apply nor OK, so the copy goes with its edit and the script
    // keeps 6000 and 10000.
    box->CloseForDocument(view->GetViewWindow(), nullptr);
    Settle();
    EXPECT_EQ(startTimes(), (std::vector<int32_t>{2000, 6000, 10000}));
}

// The window's Record, Play Next, Stop and Save, carried out by the box: each second
// recorded lengthens the page shown, Play Next starts the next page, and Save gives the
// copy the points (the end of every page but the one still shown plays the next one).
TEST_F(CueBoxViewsTest, TheBoxRecordsAndSavesThePagesOfItsTimeTriggerWindow)
{
    AddTimedVideo({});
    for (int32_t uid : {2, 3})
        Lyric(uid);
    box->SetViewMode(ViewAdvanced);
    Open(0, PageCommand);
    CTBMTrigger* window = box->GetViews()->GetTimeGrid()->OpenWindow();
    ASSERT_NE(window, nullptr);
    // Sent to the window itself. Its commands are carried out by the box, so this also checks the
    // way between the two.
    const auto tool = [&](int id) {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    };
    // Recording counts the first second at once, so the first page stands at 1000 before any tick.
    tool(IdTriggerRecord);
    ASSERT_TRUE(window->Recording);
    EXPECT_EQ(window->Timeline().Durations, (std::vector<int32_t>{1000}));
    // Ticks are called by hand, so no real seconds pass. Two of them bring page 1 to 3000; Play
    // Next starts page 2 at 1000 and one tick makes it 2000.
    window->RecordingTick();
    window->RecordingTick();
    tool(IdTriggerPlayNext);
    window->RecordingTick();
    // Record pressed during a recording pauses it. Play Next is then refused, so the durations
    // after Stop still have two entries.
    tool(IdTriggerRecord);
    EXPECT_TRUE(window->Paused);
    tool(IdTriggerPlayNext);   // refused while paused
    tool(IdTriggerStop);
    EXPECT_FALSE(window->Recording);
    EXPECT_EQ(window->Timeline().Durations, (std::vector<int32_t>{3000, 2000}));
    EXPECT_EQ(window->GetGrid()->GetNumberRows(), 3);
    EXPECT_TRUE(box->IsModified());

    tool(IdTriggerSave);
    EXPECT_TRUE(window->Saved);
    EXPECT_FALSE(window->IsCommandEnabled(IdTriggerRecord));
    // Each point is the end of a page: page 1 ends at 3000, page 2 at 3000 + 2000 = 5000. The
    // box's own grid has one row per point, two here, where the window has three.
    const TimeTriggerSet& set = box->GetCopy()->LoopCommand.TBMTrigger;
    std::vector<int32_t> starts;
    for (const CTimeTriggerItemInfo& point : set.GetPoints())
        starts.push_back(point.StartTime);
    EXPECT_EQ(starts, (std::vector<int32_t>{3000, 5000}));
    EXPECT_EQ(box->GetViews()->GetTimeGrid()->GetGrid()->GetNumberRows(), 2) << "the box's own grid shows them";
}

TEST_F(CueBoxViewsTest, ComingBackToTheBoxEndsAnOpenTimeCell)
{
    AddTimedVideo({2000, 5000});
    box->SetViewMode(ViewAdvanced);
    Open(0, PageCommand);
    wxGrid* cells = box->GetViews()->GetTimeGrid()->GetGrid();
    ASSERT_NE(cells, nullptr);
    cells->SetGridCursor(0, 0);
    // A cell editor must be open first, or the checks on leaving and coming back would prove
    // nothing.
    cells->EnableCellEditControl();
    ASSERT_TRUE(cells->IsCellEditControlEnabled());
    // The activation events are made by hand, so the test does not depend on a window manager
    // moving the focus. Only the event with true, coming back, may end the cell edit.
    wxActivateEvent away(wxEVT_ACTIVATE, false, box->GetId());
    away.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(away);
    EXPECT_TRUE(cells->IsCellEditControlEnabled()) << "leaving keeps the cell open";
    wxActivateEvent back(wxEVT_ACTIVATE, true, box->GetId());
    back.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(back);
    EXPECT_FALSE(cells->IsCellEditControlEnabled());
    Settle();
    EXPECT_EQ(box->GetCopy()->LoopCommand.TBMTrigger.GetCount(), 2u);
}

TEST_F(CueBoxViewsTest, PlayOrderDeleteAsksAndCancelChangesNothing)
{
    Add(editfixtures::TextCue({"one", "two", "three"}), 1);
    Open(0, PageForeground);
    CCueBoxViews* views = box->GetViews();
    // Delete works on the current page, so this picks "two" as the one to go.
    box->GetCopy()->CurrentPage = 1;
    ASSERT_TRUE(views->IsPlayOrderCommandEnabled(6801));
    EXPECT_FALSE(views->IsPlayOrderCommandEnabled(6788)) << "no gallery, no Template Properties";

    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    views->RunPlayOrderCommand(6801);
    EXPECT_EQ(box->GetCopy()->GetPageCount(), 3);
    EXPECT_FALSE(box->IsModified());

    MessageBoxTestMode::QueueAnswer(IDOK);
    views->RunPlayOrderCommand(6801);
    Settle();
    ASSERT_EQ(box->GetCopy()->GetPageCount(), 2);
    // With "two" gone, "three" moves up to index 1. Checking its text as well as the count shows
    // that the right page was removed.
    EXPECT_EQ(editfixtures::Plain(static_cast<CTextItem*>(box->GetCopy())->Slides[1]), "three");
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(TreePages(), (std::vector<int>{-1, 0, 1}));
}

// The play-order commands reach the box under the ids the menus and keys post (those past
// the toolkit's range come through the application's filter), each running its handler.
TEST_F(CueBoxViewsTest, ThePlayOrderCommandsRunByTheIdsTheyArriveWith)
{
    CLyricItem* song = ThreeVerseSong(1);
    // Verse 1 goes over two pages: its node has a child to fold.
    CVerse more(SlideVerse);
    more.Number = 1;
    more.Sub = 2;
    // Put right after verse 1 and before Open, so both the tree and the box's copy have it. The
    // second part hangs below the first, which gives the node something to fold.
    song->Slides.InsertAt(1, more);
    Open(0, PageForeground);
    wxTreeItemIdValue cookie;
    // Looked up again at each use, because a command may rebuild the tree and leave an older id
    // pointing at nothing.
    const auto verse = [&] {
        const wxTreeItemId header = Tree()->GetFirstChild(Tree()->GetRootItem(), cookie);
        return Tree()->GetFirstChild(header, cookie);
    };
    ASSERT_TRUE(Tree()->ItemHasChildren(verse()));
    const auto post = [&](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(command);
        Settle();
    };
    // The order matters, as each case starts from the state the one before left. Expand All starts
    // from a folded node, and Remove All comes last because it leaves no verse to look up.
    const struct {
        int id;
        std::function<bool()> ran;
    } cases[] = {
        {40015, [&] { return Tree()->IsExpanded(verse()); }},                  // Expand All
        {40013, [&] { return !Tree()->IsExpanded(verse()); }},                 // Collapse All
        {40015, [&] { return Tree()->IsExpanded(verse()); }},
        {40011, [&] { return box->GetCopy()->GetPageCount() == 0; }},          // Remove All
    };
    Tree()->Collapse(verse());
    MessageBoxTestMode::QueueAnswer(IDOK);
    for (const auto& c : cases) {
        post(c.id);
        EXPECT_TRUE(c.ran()) << c.id;
    }
    EXPECT_TRUE(box->IsModified());
}

TEST_F(CueBoxViewsTest, TheDisplayTogglesLeaveALayerOut)
{
    auto image = std::make_unique<CMediaItem>(CueTypeImage);
    image->Title = "picture";
    Add(std::move(image), 1);
    Open(0, PageBackground);
    // Each toggle hides one layer in the preview and sets a flag for it: 8 when the foreground is
    // left out, 4 when the background is. The tooltip names what the next click will do, so it
    // changes from Hide to Show.
    wxWindow* foreground = Page()->FindWindow(kPreviewForegroundToggle);
    ASSERT_TRUE(foreground->IsShown());
    EXPECT_TRUE(Player()->GetSwitchB());
    EXPECT_EQ(foreground->GetToolTipText(), "Hide foreground");
    Click(foreground);
    EXPECT_FALSE(Player()->GetSwitchB());
    EXPECT_NE(Player()->ShowFlags() & 8u, 0u);
    EXPECT_EQ(foreground->GetToolTipText(), "Show foreground");
    Click(Page()->FindWindow(kPreviewBackgroundToggle));
    EXPECT_FALSE(Player()->GetSwitchA());
    EXPECT_NE(Player()->ShowFlags() & 4u, 0u);
    EXPECT_FALSE(box->IsModified()) << "the toggles change the preview only";
}

TEST_F(CueBoxViewsTest, ThePictureBarShowsForAPictureAndItsRotationGoesIntoTheCopy)
{
    const wxString folder = wxFileName::CreateTempFileName("cuepicture");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxMkdir(folder));
    const wxString picture = folder + "/cross.png";
    wxImage(8, 8).SaveFile(picture, wxBITMAP_TYPE_PNG);
    auto image = std::make_unique<CMediaItem>(CueTypeImage);
    image->Foreground.SourceType = kSourceFile;
    image->Foreground.Path = picture;
    CMediaItem* opened = Add(std::move(image), 1);
    Add(editfixtures::TextCue({"words"}), 2);

    Open(0, PageForeground);
    CPictureToolbarCPB* bar = Page()->GetPictureBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(bar->GetRotationCombo()->GetValue(), "0");
    EXPECT_GT(bar->GetFormatCombo()->GetCount(), 0u);

    // The user turns the picture: the copy takes it, the opened cue waits for Apply.
    bar->GetRotationCombo()->SetSelection(1);
    wxCommandEvent turned(wxEVT_COMBOBOX, CPictureToolbarCPB::IDC_ROTATE);
    turned.SetEventObject(bar->GetRotationCombo());
    bar->GetEventHandler()->ProcessEvent(turned);
    Settle();
    EXPECT_EQ(static_cast<CMediaItem*>(box->GetCopy())->Foreground.RotateAngle, 90);
    EXPECT_EQ(opened->Foreground.RotateAngle, 0);
    EXPECT_TRUE(box->IsModified());

    // A text cue's foreground shows no picture bar.
    box->SetModified(false);
    Open(1, PageForeground);
    EXPECT_FALSE(Page()->GetPictureBar()->IsShown());
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(CueBoxViewsTest, AnImageDroppedOnTheBackgroundPageIsTakenATextFileRefused)
{
    const wxString folder = wxFileName::CreateTempFileName("cuedrop");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxMkdir(folder));
    const wxString picture = folder + "/cross.png";
    wxImage(8, 8).SaveFile(picture, wxBITMAP_TYPE_PNG);
    const wxString text = folder + "/words.txt";
    // The temporary file object closes at the end of this statement, so the words are on disk
    // before the drop is tried.
    wxFFile(text, "w").Write("words");

    Add(editfixtures::TextCue({"one"}), 1);
    Open(0, PageBackground);
    CCueBoxViews* views = box->GetViews();
    wxArrayString files;
    files.Add(text);
    EXPECT_FALSE(views->DropFiles(files));
    EXPECT_FALSE(box->IsModified());
    files.Add(picture);
    EXPECT_FALSE(views->DropFiles(files)) << "several files are refused";
    // Takes the text file out of the list and leaves the picture alone, the same picture that was
    // refused a moment ago as one of two.
    files.RemoveAt(0);
    ASSERT_TRUE(views->DropFiles(files));
    EXPECT_TRUE(box->IsModified());
    auto* copy = static_cast<CMediaItem*>(box->GetCopy());
    const CMediaData& background = copy->GetCurrentBackgroundData();
    EXPECT_EQ(background.SourceType, kSourceFile);
    EXPECT_EQ(background.Path, picture);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(CueBoxViewsTest, AFileDroppedOnACueBarsComboGoesToThatLayerAndItsRecentList)
{
    const wxString folder = wxFileName::CreateTempFileName("cuebar");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxMkdir(folder));
    const wxString picture = folder + "/cross.png";
    wxImage(8, 8).SaveFile(picture, wxBITMAP_TYPE_PNG);
    // The bars get the test's own lists in place of the user's. Backgrounds have a list to
    // themselves and all other kinds share the second, so a path entered under the wrong kind
    // would be missing from the first.
    CMRUArray backgrounds, others;
    GetContentBarHooks().recentList = [&](int kind) { return kind == MRU_BACKGROUND ? &backgrounds : &others; };
    GetContentBarHooks().recentListForItem = [&](const CItem*) { return &others; };

    Add(editfixtures::TextCue({"one"}), 1);
    Open(0, PageCue);
    std::map<int, CContentComboBox*> bars;
    // Searches the whole window tree and files each visible bar that has a path combo under its
    // layer. The drop target is the combo's parent window, not the combo.
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* bar = dynamic_cast<CContentToolBar*>(child); bar && bar->IsShown() && bar->GetPathCombo())
                bars[bar->GetLayer()] = dynamic_cast<CContentComboBox*>(bar->GetPathCombo()->GetParent());
            walk(child);
        }
    };
    walk(box.get());
    // Looking up a layer that was not found adds a null entry, so a missing bar fails here, before
    // a drop is tried on it.
    ASSERT_NE(bars[kLayerBackground], nullptr);
    ASSERT_NE(bars[kLayerSoundtrack], nullptr);

    // As GTK drops: entered, left, then dropped on the combo.
    auto drop = [&](CContentComboBox* window, const wxString& path) {
        wxDataObjectComposite data;
        // The composite takes ownership of the file object, so it is not deleted here; the true
        // makes it the preferred format.
        auto* files = new wxFileDataObject;
        files->AddFile(path);
        data.Add(files, true);
        EXPECT_EQ(window->OnDragEnter(&data, 0, wxPoint(5, 5)), wxDragCopy);
        window->OnDragLeave();
        // DROPEX_USE_DROP means that the target leaves the decision to OnDrop. Another answer ends
        // the drop here and counts as not taken.
        if (window->OnDropEx(&data, wxDragCopy, wxDragCopy, wxPoint(5, 5)) != DROPEX_USE_DROP)
            return false;
        const bool taken = window->OnDrop(&data, wxDragCopy, wxPoint(5, 5));
        Settle();
        return taken;
    };
    EXPECT_FALSE(drop(bars[kLayerSoundtrack], picture)) << "a picture is no soundtrack";
    EXPECT_FALSE(box->IsModified());
    ASSERT_TRUE(drop(bars[kLayerBackground], picture));
    EXPECT_TRUE(box->IsModified());
    auto* copy = static_cast<CMediaItem*>(box->GetCopy());
    EXPECT_EQ(copy->GetCurrentBackgroundData().Path, picture);
    ASSERT_FALSE(backgrounds.empty());
    EXPECT_EQ(backgrounds.front(), picture);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(CueBoxViewsTest, ATreeDraggedWithTheRealPointerReordersAndADropOutsideRemoves)
{
    CLyricItem* opened = ThreeVerseSong(1);
    Open(0, PageForeground);
    // Real mouse input goes to whatever window lies under the pointer, so the box has to be in
    // front and its tree on screen before the first press.
    box->Raise();
    ASSERT_TRUE(PumpUntil([&] { return Tree()->IsShownOnScreen(); }));
    ASSERT_EQ(PageNodes().size(), 3u);
    auto* copy = static_cast<CLyricItem*>(box->GetCopy());

    // Verse 1 dragged below the last node goes to the end.
    const wxPoint belowLast = Tree()->ClientToScreen(wxPoint(30, Tree()->GetClientSize().y - 5));
    DragNode(PageNodes()[0], belowLast);
    EXPECT_FALSE(Tree()->HasCapture()) << "the release ends the drag";
    EXPECT_TRUE(box->IsModified());
    ASSERT_EQ(copy->GetPageCount(), 3);
    EXPECT_EQ(copy->Slides[0].Number, 2);
    EXPECT_EQ(copy->Slides[2].Number, 1);

    // Dropped on the preview, outside the tree, a stanza leaves the play order.
    box->SetModified(false);
    const wxPoint outside = Page()->ClientToScreen(wxPoint(Page()->GetClientSize().x / 2, Page()->GetClientSize().y / 3));
    // The nodes are fetched again after the reordering. The first one is now verse 2, so its
    // removal leaves 3 and 1.
    DragNode(PageNodes()[0], outside);
    EXPECT_TRUE(box->IsModified());
    ASSERT_EQ(copy->GetPageCount(), 2);
    EXPECT_EQ(copy->Slides[0].Number, 3);
    EXPECT_EQ(PageNodes().size(), 2u);
    EXPECT_EQ(opened->GetPageCount(), 3) << "the opened cue waits for Apply";
}

TEST_F(CueBoxViewsTest, AClipMadeHerePlaysItsSliderMovesAndRestsAtTheEnd)
{
    LoadVideoModule("boxclip");
    const std::string clip = testsupport::MakeTempDir("boxclipfile") + "/clip.webm";
    ASSERT_TRUE(stagevidtest::MakeClip(clip, "smpte", 50, 320, 240)) << "2 seconds";
    auto video = std::make_unique<CMediaItem>(CueTypeVideo);
    video->Title = "clip";
    video->Foreground.SourceType = kSourceFile;
    video->Foreground.Path = wxString::FromUTF8(clip);
    // The path was assigned directly, so the kind of medium is set by hand as well.
    video->Foreground.MediaTypeFlags = kMediaVideo;
    Add(std::move(video), 1);
    Open(0, PageForeground);
    wxWindow* play = Page()->FindWindow(kPreviewPlay);
    ASSERT_TRUE(play->IsShown());
    EXPECT_TRUE(Page()->FindWindow(kPreviewPause)->IsShown()) << "a file can pause";
    ASSERT_NE(Player()->GetLayer(), nullptr);
    auto* slider = dynamic_cast<wxSlider*>(Page()->FindWindow(kPreviewSlider));
    ASSERT_NE(slider, nullptr);
    // The clip opens in the background. Times become valid only when that is done, and the
    // slider's range and start are read after it.
    ASSERT_TRUE(PumpUntil([&] { return Player()->GetMediaTimes().valid; }, 5000)) << "the clip opens";
    // The time fields show their whole text.
    for (int id : {kPreviewElapsed, kPreviewRemaining}) {
        wxTextCtrl* edit = static_cast<CTimeCtrl*>(Page()->FindWindow(id))->GetEdit();
        // The needed width is worked out from the text now in the field plus the control's own
        // borders, so the check holds for other fonts and themes.
        EXPECT_GE(edit->GetSize().x, edit->GetSizeFromTextSize(edit->GetTextExtent(edit->GetValue()).x).x)
            << edit->GetValue();
    }
    // Progress is measured from here, because the slider need not start at zero.
    const int start = slider->GetValue();

    Click(play);
    EXPECT_TRUE(Page()->IsTimerRunning());
    EXPECT_TRUE(PumpUntil([&] { return slider->GetValue() >= start + 500; }, 5000)) << slider->GetValue();
    // The slider counts milliseconds and moves only when the page's timer fires, so its last
    // position may fall short of the maximum. Two timer periods are allowed for that.
    const int nearEnd = slider->GetMax() - 2 * kPreviewTimerMs;
    EXPECT_TRUE(PumpUntil([&] { return slider->GetValue() >= nearEnd; }, 6000))
        << slider->GetValue() << " of " << slider->GetMin() << "-" << slider->GetMax();
    // Two more periods let a last timer step come through before the resting place is read. After
    // two further periods the value must be the same, or the slider would still be moving.
    PumpEvents(2 * kPreviewTimerMs + 100);
    const int end = slider->GetValue();
    EXPECT_GE(end, nearEnd);
    PumpEvents(2 * kPreviewTimerMs + 100);
    EXPECT_EQ(slider->GetValue(), end) << "the slider rests at the end";
    EXPECT_TRUE(Player()->IsFinished());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(CueBoxViewsTest, ALiveFeedShowsPlayAndStopButNoPause)
{
    // Announces a made-up camera before the video module is loaded, so the test needs no real
    // device. The same name is then reported as present and used by both cues.
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "video:Hall Cam:red", 1);
    LoadVideoModule("boxfeed");
    SetPresentCaptureDevices({"Hall Cam"});
    auto feed = std::make_unique<CMediaItem>(CueTypeVideo);
    feed->Title = "feed";
    feed->SetContent("Hall Cam", kSourceCapture);
    Add(std::move(feed), 1);
    auto text = editfixtures::TextCue({"over the feed"});
    // As the page can have a background of its own, the feed is set on the cue and on its slide,
    // so the Background page finds it in either.
    for (CMediaData* background : {&text->Background, &text->Slides[0].Background}) {
        background->SourceType = kSourceCapture;
        background->Path = "Hall Cam";
        background->MediaTypeFlags = kMediaVideo;
    }
    Add(std::move(text), 2);
    struct Case {
        const char* what;
        int row;
        int page;
    };
    for (const Case& c : {Case{"a video feed's foreground", 0, PageForeground},
                          Case{"a text cue's live background", 1, PageBackground}}) {
        Open(c.row, c.page);
        EXPECT_TRUE(Page()->FindWindow(kPreviewPlay)->IsShown()) << c.what;
        EXPECT_TRUE(Page()->FindWindow(kPreviewStop)->IsShown()) << c.what;
        EXPECT_FALSE(Page()->FindWindow(kPreviewPause)->IsShown()) << c.what << ": a live input cannot pause";
        // Shown again, as after a page switch, Pause stays hidden.
        box->SelectPage(PageCue);
        Settle();
        box->SelectPage(c.page);
        Settle();
        EXPECT_TRUE(Page()->FindWindow(kPreviewPlay)->IsShown()) << c.what;
        EXPECT_FALSE(Page()->FindWindow(kPreviewPause)->IsShown()) << c.what;
        box->CloseBox(true);
        Settle();
    }
    // The list of devices and the environment belong to the whole process, so both are put back
    // for the tests that run after this one.
    SetPresentCaptureDevices({});
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
}
