// The panic button pane in a test frame (the pane's own host has not joined the
// program): lit pictures by output state, drops that set a button's cue or are refused,
// the Elements deck's drops, the buttons' commands and the options menu.
#include "frame/gui/PanicButtonPane.h"
#include "frame/tests/gui/DroppedFiles.h"

#include "base/CommandIds.h"
#include "controls/gui/IconButton.h"
#include "frame/BuiltInCueCommands.h"
#include "media/MediaData.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/gui/ItemClipboardGui.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>

#include <map>
#include <vector>

namespace {

// The main frame's part: it keeps a cue per slot and fires the slot's cue on F5-F7.
struct FakeMainFrame : wxFrame {
    FakeMainFrame() : wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(400, 200))
    {
        // The id is mapped back first, so the tests compare plain command numbers. Commands 8976
        // to 8978 become slots 0 to 2: 8977 gives slot 1, the Black cue. 8979, which Stop All
        // sends, is recorded but fires nothing.
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            const int command = UnmapCommandId(e.GetId());
            commands.push_back(command);
            if (command >= 8976 && command <= 8978) {
                const int slot = command - 8976;
                // Looking up with count first matters: operator[] on a missing slot would insert a
                // null entry, and the slot would then count as set. An empty slot is recorded as a
                // null cue.
                fired.push_back(slots.count(slot) ? slots[slot].get() : nullptr);
            }
        });
    }
    std::vector<int> commands;
    // Borrowed pointers into slots; each is good only until that slot's cue is replaced or the
    // frame goes.
    std::vector<const CMainItem*> fired;
    std::map<int, std::unique_ptr<CMainItem>> slots;
};

// Builds the pane inside the fake frame and points the shared hooks at this fixture, so what the
// pane does can be read from the frame's lists and slots. One fixture at a time: a second would
// overwrite the hooks of the first.
struct PaneFixture {
    PaneFixture()
    {
        frame = new FakeMainFrame;
        pane = new CPanikButtonPane(frame);
        pane->OnInitDialog();
        frame->Show();
        CPanicPaneHooks& hooks = GetPanicPaneHooks();
        hooks.commandTarget = [this] { return frame; };
        // The frame takes ownership of the cue, and any cue already in the slot is deleted by the
        // assignment.
        hooks.replaceSlotCue = [this](int slot, std::unique_ptr<CMainItem> cue) { frame->slots[slot] = std::move(cue); };
        // Read when the hook is called, not when it is set, so a test can switch elementDrag on
        // after the fixture is built.
        hooks.elementDragPending = [this] { return elementDrag; };
        // Returns a video cue whatever the command is; tests check the recorded command, not the
        // kind of cue that lands in the slot.
        hooks.newCueForCommand = [this](int command) {
            newCueCommands.push_back(command);
            return CreateItemByCueType(CueTypeVideo, false);
        };
    }
    ~PaneFixture()
    {
        // The hooks capture this fixture, so they are reset before the frame and the fixture go
        // away; otherwise a later call would reach a dead object.
        GetPanicPaneHooks() = CPanicPaneHooks();
        // A top-level window is deleted later, not inside Destroy, so the Yield after it lets the
        // deletion happen before the next test. The pane goes with its parent frame.
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    // The middle of a control in its parent's coordinates, as GetRect reports them. The id must
    // exist in the pane, since the result of FindWindow is not checked.
    wxPoint Centre(int id) const
    {
        const wxRect r = pane->FindWindow(id)->GetRect();
        return r.GetPosition() + r.GetSize() / 2;
    }
    // Sends the click through the button's own event handling, without a real mouse. It is
    // processed before Press returns, so the frame's lists can be checked at once.
    void Press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(pane->FindWindow(id));
        pane->FindWindow(id)->ProcessWindowEvent(click);
    }

    FakeMainFrame* frame;
    CPanikButtonPane* pane;
    bool elementDrag = false;
    std::vector<int> newCueCommands;
};

// Only stores the path; nothing is opened here, so the file need not exist.
std::unique_ptr<CMediaItem> Picture(const char* path)
{
    auto cue = std::make_unique<CMediaItem>(CueTypeImage);
    cue->Foreground.SourceType = kSourceFile;
    cue->Foreground.Path = path;
    return cue;
}

} // namespace

TEST(PanicButtonPane, TheButtonOfTheOutputsBuiltInCueIsLit)
{
    PaneFixture f;
    // Expected image index per button. A lit picture is the plain one plus 4: logo 0 becomes 4,
    // black 1 becomes 5, bars 2 becomes 6. Stop All keeps image 3 throughout.
    const struct {
        int state;
        int logo, black, bars;
    } cases[] = {
        {2, 4, 1, 2},   // the logo cue fired
        {1, 0, 5, 2},
        {3, 0, 1, 6},
        {0, 0, 1, 2},   // Stop All
        {11, 0, 1, 2},  // some other source
    };
    // One pane runs through all the states in order, so each step also checks that the button lit
    // before goes back to its plain picture, as bars does from 6 to 2 when state 3 is followed by
    // 0.
    for (const auto& c : cases) {
        f.pane->ShowPanicState(c.state);
        EXPECT_EQ(f.pane->GetButtonImage(IDC_PANIC_LOGO), c.logo) << c.state;
        EXPECT_EQ(f.pane->GetButtonImage(IDC_PANIC_BLACK), c.black) << c.state;
        EXPECT_EQ(f.pane->GetButtonImage(IDC_PANIC_BARS), c.bars) << c.state;
        EXPECT_EQ(f.pane->GetButtonImage(IDC_PANIC_STOP_ALL), 3);
    }
    // The lit forms differ from the plain ones.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(DrawPanicButtonImage(i).ConvertToImage().GetData()[2 * kPanicImageWidth * 3 + 6],
                  DrawPanicButtonImage(i + 4).ConvertToImage().GetData()[2 * kPanicImageWidth * 3 + 6])
            << i;
}

TEST(PanicButtonPane, APictureDroppedOnBlackIsWhatBlackAndF6ShowFromThenOn)
{
    PaneFixture f;
    CMainItemArray dropped;
    auto picture = Picture("/pictures/sunrise.jpg");
    dropped.Add(picture.get());
    EXPECT_TRUE(f.pane->DropCues(f.Centre(IDC_PANIC_BLACK), dropped));
    // The unique_ptr still owns the picture; the list only borrowed it for the drop.
    dropped.RemoveAll();
    ASSERT_TRUE(f.frame->slots.count(1));
    const auto* kept = dynamic_cast<const CMediaItem*>(f.frame->slots[1].get());
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, picture.get()) << "the slot keeps its own copy";
    EXPECT_EQ(kept->Foreground.Path, "/pictures/sunrise.jpg");
    // The Black button sends the F6 command, which fires the slot's cue.
    f.Press(IDC_PANIC_BLACK);
    ASSERT_EQ(f.frame->commands, (std::vector<int>{8977}));
    ASSERT_EQ(f.frame->fired.size(), 1u);
    // The same address as the slot's cue, so what fired is the stored copy and not another one
    // made on the way.
    EXPECT_EQ(f.frame->fired[0], kept);
    f.Press(IDC_PANIC_STOP_ALL);
    f.Press(IDC_PANIC_LOGO);
    f.Press(IDC_PANIC_BARS);
    EXPECT_EQ(f.frame->commands, (std::vector<int>{8977, 8979, 8976, 8978}));
}

TEST(PanicButtonPane, RefusedDropsLeaveTheSlotsAlone)
{
    PaneFixture f;
    auto a = Picture("/a.jpg");
    auto b = Picture("/b.jpg");
    std::unique_ptr<CMainItem> comment = CreateItemByCueType(CueTypeComment, false);
    const struct {
        const char* what;
        std::vector<CMainItem*> cues;
        int control;   // 0: the pane's background
        bool draggedOver; // the drag itself is accepted there
    } cases[] = {
        {"two cues on Bars", {a.get(), b.get()}, IDC_PANIC_BARS, false},
        {"a comment on Logo", {comment.get()}, IDC_PANIC_LOGO, false},
        {"a picture on Stop All", {a.get()}, IDC_PANIC_STOP_ALL, false},
        // The options button takes the drag, but the drop there does nothing.
        {"a picture on the options button", {a.get()}, IDC_PANIC_OPTIONS, true},
        {"a picture on the background", {a.get()}, 0, false},
        {"nothing", {}, IDC_PANIC_LOGO, false},
    };
    for (const auto& c : cases) {
        CMainItemArray list;
        for (CMainItem* cue : c.cues)
            list.Add(cue);
        // Control 0 stands for the background: the last pixel of the top row, which must stay
        // clear of the buttons for this case to mean anything.
        const wxPoint at = c.control ? f.Centre(c.control) : wxPoint(f.pane->GetClientSize().x - 1, 0);
        EXPECT_FALSE(f.pane->DropCues(at, list)) << c.what;
        // The drag check needs at least one cue; the empty case tests the drop alone.
        if (!list.IsEmpty()) {
            EXPECT_EQ(f.pane->AcceptAt(at, &list, nullptr), c.draggedOver ? wxDragCopy : wxDragNone) << c.what;
        }
        list.RemoveAll();
    }
    // Checked once after all cases: a single call of replaceSlotCue would have left an entry, even
    // for a null cue.
    EXPECT_TRUE(f.frame->slots.empty());
}

TEST(PanicButtonPane, FilesFromAnotherProgramSetASlotOnlyAsOneMediaFile)
{
    PaneFixture f;
    const PictureAndOtherFile files("panicdrop");
    const wxString& picture = files.picture;
    const wxString& other = files.other;
    // The accepted case has to stay last. The cases share one frame, and once slot 2 is set its
    // count remains 1, which would fail a refused case after it.
    const struct {
        const char* what;
        std::vector<wxString> paths;
        bool taken;
    } cases[] = {
        {"a picture and a file of no cue kind", {picture, other}, false},
        {"a file of no cue kind", {other}, false},
        {"one picture", {picture}, true},
    };
    for (const auto& c : cases) {
        auto data = FileDragData(c.paths);
        EXPECT_EQ(f.pane->OnDrop(data.get(), wxDragCopy, f.Centre(IDC_PANIC_BARS)), c.taken) << c.what;
        EXPECT_EQ(f.frame->slots.count(2), c.taken ? 1u : 0u) << c.what;
    }
}

TEST(PanicButtonPane, AnElementOfTheElementsDeckBecomesANewCueOfItsKind)
{
    PaneFixture f;
    f.elementDrag = true;
    // Capture and DVD elements are both video cues, so the source type decides their commands,
    // 33357 and 33358. For a file element the cue type itself is the command.
    const struct {
        int sourceType;
        int cueType;
        int command;
    } cases[] = {
        {kSourceCapture, CueTypeVideo, 33357},
        {kSourceDvd, CueTypeVideo, 33358},
        {kSourceFile, CueTypeVideo, CueTypeVideo},
        {kSourceFile, CueTypeImage, CueTypeImage},
    };
    for (const auto& c : cases) {
        auto element = std::make_unique<CMediaItem>(c.cueType);
        element->Foreground.SourceType = c.sourceType;
        CMainItemArray list;
        list.Add(element.get());
        EXPECT_TRUE(f.pane->DropCues(f.Centre(IDC_PANIC_BARS), list));
        list.RemoveAll();
        // Stops the test here if the hook was not called, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(f.newCueCommands.empty());
        EXPECT_EQ(f.newCueCommands.back(), c.command);
        EXPECT_NE(f.frame->slots[2].get(), element.get());
    }
}

TEST(PanicButtonPane, TheOptionsMenuHoldsTheBuiltInCuesClockAndKeyText)
{
    // Built without a pane or frame. The menu is attached to no window, so the unique_ptr deletes
    // it together with its submenus.
    const std::unique_ptr<wxMenu> menu = CPanikButtonPane::BuildOptionsMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 5u);
    const char* titles[] = {"Logo Cue", "Black Cue", "Bars Cue", "Countdown Clock", "Key Text"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(menu->FindItemByPosition(i)->GetItemLabelText(), titles[i]);
    // The first three entries are the cue submenus in slot order, so the menu position doubles as
    // the slot number expected of their commands.
    for (int slot = 0; slot < 3; ++slot) {
        wxMenu* cueMenu = menu->FindItemByPosition(static_cast<size_t>(slot))->GetSubMenu();
        ASSERT_EQ(cueMenu->GetMenuItemCount(), 2u);
        wxMenu* insert = cueMenu->FindItemByPosition(0)->GetSubMenu();
        ASSERT_NE(insert, nullptr);
        const char* kinds[] = {"Lyric",      "Bible",      "Text",      "Graphic", "Animation",
                               "Video File", "Video DVD", "Video Feed", "Slideshow", "Sound"};
        // Asserted before the loop, which indexes both the menu and kinds up to 9. The labels are
        // the same in all three submenus; only the command ids tell the slots apart.
        ASSERT_EQ(insert->GetMenuItemCount(), 10u);
        for (size_t k = 0; k < 10; ++k) {
            const wxMenuItem* item = insert->FindItemByPosition(k);
            EXPECT_EQ(item->GetItemLabelText(), kinds[k]);
            // Each command fills this button's slot.
            const PanicInsertEntry* entry = FindPanicInsertCommand(UnmapCommandId(item->GetId()));
            ASSERT_NE(entry, nullptr) << kinds[k];
            EXPECT_EQ(entry->slot, slot);
        }
        EXPECT_EQ(cueMenu->FindItemByPosition(1)->GetItemLabelText(), "Edit Cue...");
    }
}
