// The picture box's preview of a viewer: which drags a box takes, what a drop fires, the
// drop menu of the program's own right-button drags, and what a click fires by the box's
// source and the ClickToFire option.
#include "frame/gui/DropPreview.h"
#include "frame/tests/gui/DroppedFiles.h"

#include "firing/FireNotify.h"
#include "firing/FiringHost.h"
#include "frame/gui/PaneCue.h"
#include "model/ItemClipboard.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "output/ViewerProperties.h"
#include "output/gui/PreviewEngine.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/panel.h>

#include <memory>

namespace {

// What one FireItem call was given. The window is kept only to compare its address; nothing here
// owns or uses it.
struct Fire {
    int32_t number;
    int source;
    wxEvtHandler* window;
};

// Put in place of the program's firing host for one test, so that a fire becomes an entry in a
// list, in call order, which the tests count and inspect.
class RecordingHost : public CQuietFiringHost {
public:
    std::vector<Fire> fires;
    bool FireItem(CMainItem* item, int source, wxEvtHandler* window, uint32_t, int, int) override
    {
        // The number is copied and not the pointer, so a record stays readable however long the
        // item lives. A null item is recorded as -1.
        fires.push_back({item ? item->UniqueNumber : -1, source, window});
        return true;
    }
};

// A text cue with one slide of real text, which a Program box accepts. The caller picks the number
// by which a recorded fire is recognised later.
std::unique_ptr<CTextItem> TextCue(int32_t number)
{
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = number;
    // Emptied first, so the cue has exactly one slide whatever the constructor put there.
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = "{\\rtf1\\ansi\\f0\\fs40 Page\\par}";
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    return cue;
}


// Another program's drag of files, as the box's drop target holds it once it arrived.
struct DropPreviewTest : ::testing::Test {
    RecordingHost firing;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    std::unique_ptr<CPreviewEngine> engine;

    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        SetFiringHost(&firing);
        // The hooks outlive a single test, so both sets go back to their defaults here. This comes
        // before InstallDropPreviewHandling, so nothing that call sets in them is wiped.
        PreviewEngineHooks() = CPreviewEngineHooks{};
        DropPreviewHooks() = CDropPreviewHooks{};
        InstallDropPreviewHandling();
        frame = new wxFrame(nullptr, wxID_ANY, "viewer", wxDefaultPosition, wxSize(400, 300));
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // Ends the drag that the right-button test leaves open; standing here, it also runs when
        // an ASSERT leaves a test early.
        CPaneCue::EndOwnDrag();
        // The engine is attached to the panel, a child of the frame, so it has to go before the
        // frame does.
        engine.reset();
        frame->Destroy();
        // Destroy only queues a top-level window for deletion. Yielding gives that a chance to
        // happen while the host and the hooks are still in place.
        wxTheApp->Yield(true);
        SetFiringHost(nullptr);
        PreviewEngineHooks() = CPreviewEngineHooks{};
        DropPreviewHooks() = CDropPreviewHooks{};
    }
    // Gives a box for a viewer of the given source type and deck. Each call replaces the engine,
    // so a reference from an earlier call must not be used afterwards.
    CPreviewWndWithDrop& Box(int type, int deck)
    {
        // Without this reset the assignment below would build the new engine while the old one is
        // still alive.
        engine.reset();
        engine = std::make_unique<CPreviewEngine>();
        engine->AttachViewer(panel);
        const CViewerSource source(1, type, deck, ViewerDisplayMain, true, true);
        engine->SetSource(&source);
        CPreviewWndWithDrop* box = engine->GetDropChild();
        EXPECT_NE(box, nullptr);
        return *box;
    }
    // Hands the event straight to the window's handlers. A double click sent this way comes
    // without the single press that precedes it under a real mouse, so the two can be counted
    // apart.
    void Click(wxWindow& window, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(&window);
        event.SetId(window.GetId());
        window.ProcessWindowEvent(event);
    }
};

TEST_F(DropPreviewTest, OnlyAProgramBoxTakesOneFirableCue)
{
    const auto text = TextCue(7);
    const auto other = TextCue(8);
    CLoopItem control;
    // A picture cue whose file does not exist: the right count and a kind that can fire, yet
    // refused.
    CMediaItem empty(CueTypeImage);
    empty.Foreground.SourceType = kSourceFile;
    empty.Foreground.Path = "/nonexistent-folder/missing.png";
    struct Case { const char* name; int type; std::vector<const CMainItem*> cues; wxDragResult effect; };
    const Case cases[] = {
        {"one text cue on Program", ViewerSourceProgram, {text.get()}, wxDragCopy},
        {"two cues", ViewerSourceProgram, {text.get(), other.get()}, wxDragNone},
        {"script control cue", ViewerSourceProgram, {&control}, wxDragNone},
        {"cue that cannot fire", ViewerSourceProgram, {&empty}, wxDragNone},
        {"no cue", ViewerSourceProgram, {}, wxDragNone},
        {"text cue on Preview", ViewerSourcePreview, {text.get()}, wxDragNone},
        {"text cue on Next", ViewerSourceNext, {text.get()}, wxDragNone},
    };
    // Each row asks three times: with the data, before it arrived, and at the drop. Two cues on
    // Program give none, copy and false, since the box can only refuse them once it sees the data.
    for (const Case& c : cases) {
        CPreviewWndWithDrop& box = Box(c.type, kViewerAnyDeck);
        auto data = DragData(c.cues);
        EXPECT_EQ(DropPreviewDragOver(box, data.get()), c.effect) << c.name;
        // Through the drop target, before the data arrived: only a Program box may take it.
        EXPECT_EQ(box.OnDragEnter(5, 5, wxDragCopy), c.type == ViewerSourceProgram ? wxDragCopy : wxDragNone)
            << c.name;
        // Dropped even where the drag was refused, so the drop has to judge the data itself.
        EXPECT_EQ(DropPreviewDrop(box, wxPoint(5, 5), *data), c.effect == wxDragCopy) << c.name;
    }
    // Only the accepted drop fired, once, as the viewer's picture window.
    ASSERT_EQ(firing.fires.size(), 1u);
    // The drag carried the cue as a block of bytes, so the 7 also shows that the number survives
    // the trip.
    EXPECT_EQ(firing.fires[0].number, 7);
    EXPECT_EQ(firing.fires[0].source, kFireSourceSelect);

    // A cue-type drag of the element deck is refused unless it carries any type (-100).
    CPreviewWndWithDrop& box = Box(ViewerSourceProgram, kViewerAnyDeck);
    // The same cue was accepted in the first row above, so a refusal here comes from the hook
    // alone.
    auto data = DragData({text.get()});
    DropPreviewHooks().elementDragType = [] { return std::optional<int>(3); };
    EXPECT_EQ(DropPreviewDragOver(box, data.get()), wxDragNone);
    DropPreviewHooks().elementDragType = [] { return std::optional<int>(-100); };
    EXPECT_EQ(DropPreviewDragOver(box, data.get()), wxDragCopy);
}

TEST_F(DropPreviewTest, FilesFromAnotherProgramDropOnlyAsOneCueFile)
{
    // Its destructor removes both files, so it must live until the last case has run.
    const PictureAndOtherFile files("dropbox");
    const wxString& picture = files.picture;
    const wxString& other = files.other;
    struct Case { const char* name; std::vector<wxString> paths; bool fires; };
    const Case cases[] = {
        {"one picture", {picture}, true},
        // Only the picture makes a cue, yet two files are no single cue file.
        {"a picture and a file of no cue kind", {picture, other}, false},
        {"a file of no cue kind", {other}, false},
    };
    for (const Case& c : cases) {
        CPreviewWndWithDrop& box = Box(ViewerSourceProgram, kViewerAnyDeck);
        auto data = FileDragData(c.paths);
        // Cleared for each case, because the count below is per drop.
        firing.fires.clear();
        EXPECT_EQ(DropPreviewDragOver(box, data.get()), c.fires ? wxDragCopy : wxDragNone) << c.name;
        EXPECT_EQ(DropPreviewDrop(box, wxPoint(5, 5), *data), c.fires) << c.name;
        EXPECT_EQ(firing.fires.size(), c.fires ? 1u : 0u) << c.name;
    }
}

TEST_F(DropPreviewTest, RightButtonDragAsksCopyOrCancel)
{
    const auto text = TextCue(9);
    CMainItemArray own;
    own.Add(text.get());
    CPreviewWndWithDrop& box = Box(ViewerSourceProgram, kViewerAnyDeck);
    // Holds the cue format but no cue, so what fires below can only come from the list given to
    // BeginOwnDrag.
    wxDataObjectComposite nothing;
    nothing.Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);

    CPaneCue::BeginOwnDrag(&own, true);
    // The hook answers in place of the menu, which would otherwise wait for a user.
    DropPreviewHooks().dropMenuAnswer = [] { return kDropMenuCancel; };
    EXPECT_FALSE(DropPreviewDrop(box, wxPoint(3, 3), nothing));
    EXPECT_TRUE(firing.fires.empty());
    DropPreviewHooks().dropMenuAnswer = [] { return kDropMenuCopy; };
    EXPECT_TRUE(DropPreviewDrop(box, wxPoint(3, 3), nothing));
    // Not cleared between the two drops, so one entry means Cancel added nothing and Copy fired
    // once.
    ASSERT_EQ(firing.fires.size(), 1u);
    EXPECT_EQ(firing.fires[0].number, 9);
    // The program's own cue stays its own.
    EXPECT_EQ(own.GetSize(), 1);
    // Takes the pointer out without deleting the cue, which still belongs to text.
    own.RemoveAll();
}

TEST_F(DropPreviewTest, ClickFiresByOptionAndSource)
{
    const auto cue = TextCue(21);
    // A preview of a deck: a click fires the shown cue.
    struct Case { int option; int downFires; int doubleFires; };
    // Option 0 fires on the press, 1 on the double click, 2 on neither.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}};
    for (const Case& c : cases) {
        CPreviewWndWithDrop& box = Box(ViewerSourcePreview, 2001);
        box.ShowItem(cue.get(), nullptr, 0, 0, 0, -1, 0);
        // The option is captured by value, so the hook does not depend on the loop variable after
        // this pass.
        DropPreviewHooks().clickToFire = [option = c.option] { return option; };
        firing.fires.clear();
        Click(box, wxEVT_LEFT_DOWN);
        EXPECT_EQ(static_cast<int>(firing.fires.size()), c.downFires) << "single click, option " << c.option;
        firing.fires.clear();
        Click(box, wxEVT_LEFT_DCLICK);
        EXPECT_EQ(static_cast<int>(firing.fires.size()), c.doubleFires) << "double click, option " << c.option;
        // The list was cleared before the double click, so this runs for option 1 only.
        if (!firing.fires.empty()) {
            EXPECT_EQ(firing.fires[0].number, 21);
            EXPECT_EQ(firing.fires[0].window, &box);
        }
    }
}

TEST_F(DropPreviewTest, ShownItemFiresByViewerSource)
{
    const auto cue = TextCue(33);
    struct Case { const char* name; int type; int deck; bool firesShown; };
    // Type and deck decide together: Preview fires the shown cue for deck 2002 but not for 5016.
    const Case cases[] = {
        {"Next of the script fires its own cue", ViewerSourceNext, kViewerPresentationDeck, true},
        {"Next of a deck asks the script for its next cue", ViewerSourceNext, 2001, false},
        {"Preview of the cue deck fires nothing", ViewerSourcePreview, 5016, false},
        {"Preview of another deck fires the shown cue", ViewerSourcePreview, 2002, true},
        {"Program shows the output's item again", ViewerSourceProgram, kViewerAnyDeck, false},
    };
    for (const Case& c : cases) {
        CPreviewWndWithDrop& box = Box(c.type, c.deck);
        // The cue is shown in every row, so a count of zero is due to the source and not to an
        // empty box.
        box.ShowItem(cue.get(), nullptr, 0, 0, 0, -1, 0);
        firing.fires.clear();
        // Called directly, without a click, so the ClickToFire hook is left unset here.
        FireShownItem(box);
        ASSERT_EQ(firing.fires.size(), c.firesShown ? 1u : 0u) << c.name;
        if (c.firesShown) {
            EXPECT_EQ(firing.fires[0].number, 33) << c.name;
            EXPECT_EQ(firing.fires[0].source, kFireSourceSelect) << c.name;
        }
    }
}

} // namespace
