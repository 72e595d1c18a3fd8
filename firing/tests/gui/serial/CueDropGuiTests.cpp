// Real pointer drags over a deck's cue list in a test deck window, driven through the X
// server from a thread of the test: rows moved within the list (and copied through the
// drop menu of a right-button drag) with the insertion mark read off the screen, a right
// click that still opens the context menu, pictures dragged from the cue deck refused by
// a sound playlist while they are dragged (and left where they were), cues and a script
// file dragged from a second run of this program, and the mark's pixels in the List and
// Icons views. They own the display's pointer, so they run one at a time.
#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "firing/tests/FiringFakes.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/gui/DragData.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <wx/dnd.h>
#include <wx/file.h>
#include <wx/frame.h>
#include <wx/process.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// What the second run of this program drags: "cues", or the path of a file.
const char* const kSourceVariable = "CANTIVO_CUE_DROP_SOURCE";

// Keeps the event loop running until the condition holds or the time is up, then asks once more,
// so the condition must stand being asked repeatedly. With a condition that is false throughout it
// serves as a plain wait during which windows still draw.
bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done() && wxGetLocalTimeMillis() < end) {
        // A drag begun by a handled event runs inside this call, so the deadline is not looked at
        // until that drag ends. The argument true makes a nested Yield return quietly instead of
        // asserting.
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

// Reads one pixel of the root window, so it sees what is really displayed, windows of other
// programs included. A failed grab gives an invalid colour, which equals neither black nor green.
// It uses GDK and is called on the main thread only.
wxColour ScreenColour(const wxPoint& at)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!pixbuf)
        return wxColour();
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    const wxColour colour(p[0], p[1], p[2]);
    g_object_unref(pixbuf);
    return colour;
}

// Moves and presses the real pointer from a thread of its own: a drag this process starts
// runs inside the call that began it, so the main thread cannot move the pointer then.
class Pointer {
public:
    // The steps hold references to the test's locals, so the thread must end before those do.
    // Tests declare the pointer after the atomics it reads; it is then destroyed first, also when
    // an ASSERT leaves the test early.
    ~Pointer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    Pointer& Jump(const wxPoint& to) { return MoveTo(to, 1); }
    // Queues evenly spaced points, the last of them exactly `to`: from x 100 to 180 in 8 steps
    // gives 110, 120 and so on up to 180. Nothing moves before Start().
    Pointer& MoveTo(const wxPoint& to, int steps = 8)
    {
        const wxPoint from = m_at;
        for (int i = 1; i <= steps; ++i)
            m_steps.push_back({Move, from + (to - from) * i / steps, 0, nullptr});
        m_at = to;
        return *this;
    }
    // Buttons have the X server's numbers: 1 is the left, 3 the right.
    Pointer& Press(int button = 1) { return Add({Press_, m_at, button, nullptr}); }
    Pointer& Release(int button = 1) { return Add({Release_, m_at, button, nullptr}); }
    // Runs on the pointer's thread at this point (atomics only).
    Pointer& Then(std::function<void()> action)
    {
        // A Wait step whose condition holds at once. Run() asks a condition again after its loop,
        // so the action runs twice and must bear repeating, as storing a value does.
        return Add({Wait, m_at, 0, [action = std::move(action)] {
                        action();
                        return true;
                    }});
    }
    // The keysym travels in the step's button field and becomes a key code in Run().
    Pointer& Key(unsigned long keysym) { return Add({Key_, m_at, static_cast<int>(keysym), nullptr}); }
    Pointer& WaitFor(std::function<bool()> condition) { return Add({Wait, m_at, 0, std::move(condition)}); }
    // Nudges the pointer to and fro until the condition holds (a drag hears only of motion).
    Pointer& NudgeUntil(std::function<bool()> condition) { return Add({Nudge, m_at, 0, std::move(condition)}); }
    // Call it once, after the last step is queued: the thread walks m_steps without a lock.
    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }
    // Ask this before Succeeded(): the flag is set last, so the result is final once it reads
    // true.
    bool Finished() const { return m_finished.load(); }
    bool Succeeded() const { return m_ok.load(); }

private:
    // The trailing underscores keep these names apart from the methods Press, Release and Key.
    enum Kind { Move, Press_, Release_, Nudge, Key_, Wait };
    // `at` is used by Move and Nudge, `condition` by Wait and Nudge; `button` holds a mouse button
    // or, for Key_, a keysym.
    struct Step {
        Kind kind;
        wxPoint at;
        int button;
        std::function<bool()> condition;
    };
    Pointer& Add(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    void Run()
    {
        using namespace std::chrono_literals;
        // The thread opens a connection of its own and so never shares the one GTK uses on the
        // main thread.
        Display* display = XOpenDisplay(nullptr);
        for (const Step& step : m_steps) {
            if (!display)
                break;
            switch (step.kind) {
            case Move: XTestFakeMotionEvent(display, -1, step.at.x, step.at.y, CurrentTime); break;
            case Press_: XTestFakeButtonEvent(display, step.button, True, CurrentTime); break;
            case Release_: XTestFakeButtonEvent(display, step.button, False, CurrentTime); break;
            case Key_: {
                const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(step.button));
                XTestFakeKeyEvent(display, code, True, CurrentTime);
                XTestFakeKeyEvent(display, code, False, CurrentTime);
                break;
            }
            // A condition that does not come true within 8 seconds marks the run as failed, but
            // the later steps still run. The button is thus released again and a drag can end.
            case Wait: {
                const auto end = std::chrono::steady_clock::now() + 8s;
                while (!step.condition() && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(10ms);
                if (!step.condition())
                    m_ok = false;
                break;
            }
            // Alternates between x and x + 1 every 25 ms, so each pass is a real motion. The flush
            // inside the loop is needed because Xlib would otherwise hold the events back in its
            // buffer.
            case Nudge: {
                const auto end = std::chrono::steady_clock::now() + 8s;
                for (int i = 0; !step.condition() && std::chrono::steady_clock::now() < end; ++i) {
                    XTestFakeMotionEvent(display, -1, step.at.x + (i % 2), step.at.y, CurrentTime);
                    XFlush(display);
                    std::this_thread::sleep_for(25ms);
                }
                if (!step.condition())
                    m_ok = false;
                break;
            }
            }
            // Sends the step and leaves the program time to handle it before the next; a move of 8
            // steps therefore takes at least 240 ms.
            XFlush(display);
            std::this_thread::sleep_for(30ms);
        }
        if (display)
            XCloseDisplay(display);
        else
            m_ok = false;
        // Set even when no display could be opened, so the main thread does not wait out its time
        // limit; m_ok tells the two ends apart.
        m_finished = true;
    }

    std::vector<Step> m_steps;
    // Where the pointer will be after the steps queued so far, not where it is now; the next step
    // is planned from here.
    wxPoint m_at{0, 0};
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_ok{true};
};

// Copies what the deck shows into atomics the pointer's thread may read.
struct Watch : wxTimer {
    // The timer fires on the main thread every 15 ms, also while a drag runs its own event loop,
    // so the copy function may read the deck's windows. Stop it before the deck is destroyed.
    explicit Watch(std::function<void()> copy) : m_copy(std::move(copy)) { Start(15); }
    void Notify() override { m_copy(); }
    std::function<void()> m_copy;
};

// Each test builds its deck with Make(), some once per case. A test that destroys the frame itself
// must set `frame` to null, or TearDown() would destroy it a second time.
class CueDropGui : public ::testing::Test {
protected:
    void Make(int kind, std::initializer_list<int> cueTypes)
    {
        // Placed clear of the drag source's window, which covers the screen from (0, 0) to (200,
        // 200).
        frame = new wxFrame(nullptr, wxID_ANY, "deck", wxPoint(400, 300), wxSize(500, 420));
        deck = new CCueEngineWnd(frame, wxID_ANY, kind, 100, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU,
                                 kCueDeckSourceId);
        // Records the path in place of opening the file, so a test can check what would have been
        // opened.
        deck->DragDrop().openDeckFile = [this](const wxString& path, bool) {
            opened.push_back(path);
            return true;
        };
        int row = 0;
        for (int type : cueTypes) {
            auto cue = std::make_unique<CMediaItem>(type);
            cue->SetTitle(wxString::Format("r%d", row));
            std::vector<std::unique_ptr<CMainItem>> items;
            items.push_back(std::move(cue));
            deck->Engine().Rows().ClearSelection();
            // Selecting the row before makes the new cue follow it, which gives the order r0, r1,
            // r2 that the tests expect. The first pass names row -1, as there is no row yet.
            deck->Engine().Rows().Select(row - 1, true);
            deck->Engine().InsertItems(std::move(items), 0, 0);
            ++row;
        }
        deck->Engine().Rows().ClearSelection();
        frame->Show();
        frame->Raise();
        PumpUntil([this] { return frame->IsShownOnScreen(); }, 3000);
        // Time for the window to settle, since the tests turn row positions into screen points
        // right afterwards.
        PumpUntil([] { return false; }, 300);
    }
    void SetUp() override
    {
        SetFiringHost(&host);
        // Counts the question and answers it with cancel, so no dialog waits for a user in the
        // middle of a test.
        CueDropServices().askOpenOrCopy = [this](wxWindow*) {
            ++asked;
            return kDropCancelScript;
        };
    }
    void TearDown() override
    {
        // These services and the menu answer are global and hold references to this fixture or to
        // a finished test's locals, so they must not outlive the test.
        CueDropServices() = CueListDropServices();
        CCueListDragDrop::SetMenuAnswer(nullptr);
        SetFiringHost(nullptr);
        if (frame)
            frame->Destroy();
        // Destroy() only queues the frame for deletion; pumping lets that happen while the fixture
        // its callbacks point to still exists.
        PumpUntil([] { return false; }, 50);
    }
    // The names from top to bottom with a space between them, such as "r0 r1 r2", so one
    // comparison checks both the order and the number of rows.
    std::string Order() const
    {
        std::string out;
        const CCueRows& rows = deck->Engine().Rows();
        for (int row = 0; row < rows.GetCount(); ++row)
            out += (out.empty() ? "" : " ") + rows.GetItem(row)->GetName().ToStdString();
        return out;
    }
    // A point of a row on the screen, `below` pixels under its top.
    wxPoint RowPoint(int row, int below) const
    {
        wxRect rect;
        deck->List().GetItemRect(row, rect);
        // Item rectangles are relative to the list, while the pointer works in screen coordinates.
        // The point is fixed when a step is queued, so the list must already have its final
        // layout.
        return deck->List().ClientToScreen(wxPoint(rect.x + 12, rect.y + below));
    }
    // The deck's file combo: its window above the list.
    wxWindow* Combo() const
    {
        for (wxWindow* child : deck->GetChildren())
            if (child != &deck->List() && child->IsShown() && child->GetRect().GetBottom() <= deck->List().GetRect().y)
                return child;
        return nullptr;
    }
    // Runs this program again as the source of a drag; its window is green at (0, 0).
    long StartSource(const wxString& what)
    {
        // The child gets this process's whole environment, the display's name among it, plus the
        // variable that turns the skipped source test into a drag source.
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env[kSourceVariable] = what;
        const std::string self = wxStandardPaths::Get().GetExecutablePath().ToStdString();
        const char* argv[] = {self.c_str(), "--gtest_filter=CueDropSource.*", nullptr};
        const long pid = wxExecute(argv, wxEXEC_ASYNC, nullptr, &env);
        // Green at the middle of the source's window shows that it is up and can be pressed.
        // Callers take a result of 0 or less as failure and otherwise end the program by its id.
        if (pid > 0 && !PumpUntil([] { return ScreenColour(wxPoint(100, 100)) == *wxGREEN; }, 15000))
            return -1;
        return pid;
    }

    firingtest::RecordingHost host;
    wxFrame* frame = nullptr;
    CCueEngineWnd* deck = nullptr;
    std::vector<wxString> opened;
    int asked = 0;
};

} // namespace

// Runs only as the second program: a green window whose press drags two cues (a text and
// a sound) or the file named, then closes.
TEST(CueDropSource, DragsFromItsWindow)
{
    wxString what;
    if (!wxGetEnv(kSourceVariable, &what))
        GTEST_SKIP() << "runs as the drag source only";
    // Without a border the client area fills the frame, and staying on top keeps the point (100,
    // 100) free for the press.
    auto* window = new wxFrame(nullptr, wxID_ANY, "source", wxPoint(0, 0), wxSize(200, 200),
                               wxBORDER_NONE | wxSTAY_ON_TOP);
    window->SetBackgroundColour(*wxGREEN);
    bool done = false;
    window->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
        std::unique_ptr<wxDataObject> data;
        if (what == "cues") {
            CMainItemArray cues;
            auto text = std::make_unique<CTextItem>();
            text->SetTitle("outside text");
            auto sound = std::make_unique<CMediaItem>(CueTypeSound);
            sound->SetTitle("outside sound");
            cues.Add(text.release());
            cues.Add(sound.release());
            data.reset(CreateScriptDataObject(cues));
            cues.DeleteAll();
        } else {
            auto* files = new wxFileDataObject;
            files->AddFile(what);
            data.reset(files);
        }
        wxDropSource source(*data, window);
        // Returns when the drag is over, so `data` has to live until then and `done` is set only
        // afterwards.
        source.DoDragDrop(wxDrag_CopyOnly);
        done = true;
    });
    window->Show();
    // The limit ends the program even if nobody ever presses its window.
    PumpUntil([&] { return done; }, 60000);
    window->Destroy();
}

// Row 1 is dragged to just under the top of row 4, so the mark stands before r4. A move takes r1
// out and gives r0 r2 r3 r1 r4 r5; a copy leaves r1 in place and adds a second one before r4.
TEST_F(CueDropGui, RowsDraggedWithinTheListMoveOrAreCopiedThroughTheDropMenu)
{
    struct Case {
        const char* name;
        int button;
        int menuAnswer;
        bool backOntoItself;   // released on the dragged row after the mark showed
        const char* order;
    };
    const Case cases[] = {
        {"LeftButtonMoves", 1, 0, false, "r0 r2 r3 r1 r4 r5"},
        {"RightButtonCopyHere", 3, ID_DECK_DROP_COPY_HERE, false, "r0 r1 r2 r3 r1 r4 r5"},
        {"ReleasedOnTheDraggedRowDoesNothing", 1, 0, true, "r0 r1 r2 r3 r4 r5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(CueListDeck, {CueTypeImage, CueTypeImage, CueTypeImage, CueTypeImage, CueTypeImage, CueTypeImage});
        int menus = 0;
        // Stands in for the drop menu and counts how often it is asked for: once with the right
        // button, not at all with the left.
        CCueListDragDrop::SetMenuAnswer([&] {
            ++menus;
            return c.menuAnswer;
        });
        deck->Engine().Rows().Select(1, true);
        deck->Engine().Rows().SetFocused(1);
        PumpUntil([] { return false; }, 100);
        std::atomic<int> mark{kNoInsertMark};
        std::atomic<int> markDark{-1};
        // The screen is read here because the pointer's thread may not touch GTK. markDark stays 1
        // once seen, so the case that drags back can still check it after the mark is gone.
        Watch watch([&] {
            mark = deck->Engine().GetInsertMark();
            const wxRect rect = deck->DragDrop().GetInsertMarkRect();
            // The mark's window may show a moment after the mark is set: look again until
            // it is seen dark (never seen, the check below fails).
            if (mark == 4 && !rect.IsEmpty() && markDark < 1) {
                const wxPoint at = deck->List().ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + 1));
                if (ScreenColour(at) == *wxBLACK)
                    markDark = 1;
            }
        });
        Pointer pointer;
        // The way over row 3 gets the drag going before the pointer rests on row 4. Releasing
        // waits until the mark is both set and visible.
        pointer.Jump(RowPoint(1, 8))
            .Press(c.button)
            .MoveTo(RowPoint(3, 8))
            .MoveTo(RowPoint(4, 3))
            .NudgeUntil([&] { return mark.load() == 4 && markDark.load() == 1; });
        // Back on the dragged row there is no place to insert, so the release comes only after the
        // mark has gone.
        if (c.backOntoItself)
            pointer.MoveTo(RowPoint(1, 8)).NudgeUntil([&] { return mark.load() == kNoInsertMark; });
        pointer.Release(c.button);
        pointer.Start();
        const bool ran = PumpUntil([&] { return pointer.Finished(); }) && pointer.Succeeded();
        // The case that changes nothing uses up the full 3 seconds, which also gives a late,
        // unwanted move time to show.
        PumpUntil([&] { return Order() != "r0 r1 r2 r3 r4 r5"; }, 3000);
        ASSERT_TRUE(ran);
        EXPECT_EQ(markDark.load(), 1);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(menus, c.button == 3 ? 1 : 0);
        EXPECT_EQ(deck->Engine().GetInsertMark(), kNoInsertMark);
        EXPECT_FALSE(deck->Engine().IsInternalDrag());
        // The watch reads the deck, so it stops before the frame goes.
        watch.Stop();
        frame->Destroy();
        frame = nullptr;
        PumpUntil([] { return false; }, 50);
    }
}

TEST_F(CueDropGui, ASoundPlaylistRefusesPicturesDraggedFromAnotherDeckWhileTheyAreDragged)
{
    Make(CueListDeck, {CueTypeImage, CueTypeImage});
    // The playlist beside the cue deck in the same window.
    auto* playlist = new CCueEngineWnd(frame, wxID_ANY, CueListSoundPlaylist, 1, IDR_PLAYLIST_MENU, IDR_PLAYLIST_MENU,
                                       501700);
    // Filled through the rows directly, with an explicit index, so no selection is needed to place
    // them.
    for (int row = 0; row < 2; ++row) {
        auto cue = std::make_unique<CMediaItem>(CueTypeSound);
        cue->SetTitle(wxString::Format("s%d", row));
        playlist->Engine().Rows().Insert(row, std::move(cue), -1, false);
    }
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(deck, wxSizerFlags(1).Expand());
    sizer->Add(playlist, wxSizerFlags(1).Expand());
    frame->SetSizer(sizer);
    frame->Layout();
    deck->Engine().Rows().Select(0, true);
    deck->Engine().Rows().SetFocused(0);
    // The layout must be in effect before the rows' screen points are taken below.
    PumpUntil([] { return false; }, 300);
    std::atomic<int> dragging{0};
    std::atomic<int> offered{0};
    // Both counters grow by one per tick. `offered` must stay 0, so a single tick at which the
    // playlist would accept the pictures fails the test.
    Watch watch([&] {
        if (playlist->DragDrop().LastEffect() != wxDragNone)
            ++offered;
        if (deck->Engine().IsInternalDrag())
            ++dragging;
    });
    // RowPoint() knows only the fixture's deck, so the playlist's row is measured here.
    wxRect target;
    playlist->List().GetItemRect(1, target);
    Pointer pointer;
    pointer.Jump(RowPoint(0, 8))
        .Press()
        .MoveTo(RowPoint(1, 8))
        .MoveTo(playlist->List().ClientToScreen(wxPoint(target.x + 12, target.y + 3)), 12)
        .NudgeUntil([&] { return dragging.load() > 20; })
        .Release();
    pointer.Start();
    const bool ran = PumpUntil([&] { return pointer.Finished(); }) && pointer.Succeeded();
    PumpUntil([] { return false; }, 300);
    watch.Stop();
    ASSERT_TRUE(ran);
    EXPECT_EQ(offered.load(), 0);
    EXPECT_EQ(playlist->Engine().GetInsertMark(), kNoInsertMark);
    EXPECT_EQ(playlist->Engine().Rows().GetCount(), 2);
    EXPECT_EQ(Order(), "r0 r1");
}

TEST_F(CueDropGui, ARightClickStillOpensTheContextMenuWhenTheButtonComesUp)
{
    Make(CueListDeck, {CueTypeImage, CueTypeImage});
    std::atomic<int> menus{0};
    std::atomic<bool> pressed{false};
    std::atomic<int> menusWhilePressed{-1};
    // Skip() lets the deck's own handling of the event go on.
    deck->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        event.Skip();
        ++menus;
    });
    // Takes the menu count once, when the display itself reports the right button down; -1 means
    // not taken yet.
    Watch watch([&] {
        if (pressed && menusWhilePressed < 0 && wxGetMouseState().RightIsDown())
            menusWhilePressed = menus.load();
    });
    Pointer pointer;
    // The button is held until that count is taken, then released, and only then may the menu
    // open. Escape closes it, since an open menu would keep the main thread inside its loop.
    pointer.Jump(RowPoint(1, 8))
        .Press(3)
        .Then([&] { pressed = true; })
        .WaitFor([&] { return menusWhilePressed.load() >= 0; })
        .Release(3)
        .WaitFor([&] { return menus.load() > 0; })
        .Key(XK_Escape);
    pointer.Start();
    const bool ran = PumpUntil([&] { return pointer.Finished(); }) && pointer.Succeeded();
    watch.Stop();
    ASSERT_TRUE(ran);
    EXPECT_EQ(menusWhilePressed.load(), 0);
    EXPECT_EQ(menus.load(), 1);
    EXPECT_EQ(Order(), "r0 r1");
}

TEST_F(CueDropGui, CuesFromAnotherProgramLandAtTheMarkAndASoundPlaylistKeepsTheSound)
{
    Make(CueListSoundPlaylist, {CueTypeSound, CueTypeSound, CueTypeSound});
    const long pid = StartSource("cues");
    ASSERT_GT(pid, 0);
    std::atomic<int> mark{kNoInsertMark};
    Watch watch([&] { mark = deck->Engine().GetInsertMark(); });
    Pointer pointer;
    // Three pixels under the top of row 1 puts the mark at 1, so the sound lands between r0 and r1
    // while the text is left out.
    pointer.Jump(wxPoint(100, 100)).Press().MoveTo(RowPoint(1, 3), 12).NudgeUntil([&] { return mark.load() == 1; })
        .Release();
    pointer.Start();
    const bool ran = PumpUntil([&] { return pointer.Finished(); }, 30000) && pointer.Succeeded();
    PumpUntil([&] { return deck->Engine().Rows().GetCount() > 3; }, 5000);
    // Done before the assertions, so a failing test does not leave the source window on the
    // screen.
    wxKill(pid, wxSIGTERM);
    ASSERT_TRUE(ran);
    EXPECT_EQ(Order(), "r0 outside sound r1 r2");
    EXPECT_EQ(deck->Engine().GetInsertMark(), kNoInsertMark);
    watch.Stop();
}

// The files of another program are read while they are dragged: over a sound playlist a
// picture is refused before the drop (no drop effect; the mark drawn before its name
// arrived goes with the next move), a sound file shows the mark and lands there.
TEST_F(CueDropGui, ASoundPlaylistJudgesFilesOfAnotherProgramWhileTheyAreDragged)
{
    struct Case {
        const char* file;
        wxDragResult effect;
        const char* order;
    } cases[] = {{"cross.png", wxDragNone, "r0 r1 r2"}, {"tone.wav", wxDragCopy, "r0 tone r1 r2"}};
    const wxString folder = testsupport::MakeTempDir("deckdrop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Make(CueListSoundPlaylist, {CueTypeSound, CueTypeSound, CueTypeSound});
        const wxString path = folder + "/" + c.file;
        // Both files hold the same single byte, so only their names tell the picture from the
        // sound.
        wxFile(path, wxFile::write).Write("x", 1);
        const long pid = StartSource(path);
        ASSERT_GT(pid, 0);
        // The counter runs on across cases, so an arrival is recognised by comparison with its
        // value before the drag.
        const unsigned long before = CDragDataFetch::Arrivals();
        std::atomic<bool> arrived{false};
        std::atomic<int> effect{-1};
        std::atomic<int> mark{kNoInsertMark};
        Watch watch([&] {
            arrived = CDragDataFetch::Arrivals() > before;
            effect = deck->DragDrop().LastEffect();
            mark = deck->Engine().GetInsertMark();
        });
        // Plain integers will do: the pointer's thread writes them before it sets its finished
        // flag, and this thread reads them after seeing that flag.
        int nudges = 0;
        int effectAtDrop = -1;
        int markAtDrop = -1;
        Pointer pointer;
        // Once the name has arrived, ++nudges > 10 first holds on the eleventh call, which means
        // ten more motions, about 250 ms. The deck can judge again and the watch can copy the
        // result before it is noted and the button released.
        pointer.Jump(wxPoint(100, 100))
            .Press()
            .MoveTo(RowPoint(1, 3), 12)
            .NudgeUntil([&] { return arrived.load(); })
            .NudgeUntil([&] { return ++nudges > 10; })
            .Then([&] {
                effectAtDrop = effect.load();
                markAtDrop = mark.load();
            })
            .Release();
        pointer.Start();
        const bool ran = PumpUntil([&] { return pointer.Finished(); }, 30000) && pointer.Succeeded();
        PumpUntil([&] { return Order() == c.order; }, 3000);
        wxKill(pid, wxSIGTERM);
        watch.Stop();
        ASSERT_TRUE(ran) << "the file's name arrived";
        EXPECT_EQ(effectAtDrop, int(c.effect));
        if (c.effect != wxDragNone) {
            EXPECT_EQ(markAtDrop, 1);
        }
        EXPECT_EQ(Order(), c.order);
        frame->Destroy();
        frame = nullptr;
        // The next case looks for green at the same point, so the old source's window must be off
        // the screen by then.
        PumpUntil([] { return false; }, 300);
    }
}

TEST_F(CueDropGui, AScriptFileDroppedOnTheFileComboOpensWithoutTheQuestion)
{
    struct Case {
        const char* name;
        bool onCombo;
        int asked;
        size_t opened;
    };
    // On the combo the file opens unasked. On the list the question comes once, SetUp() answers it
    // with cancel, and nothing is opened.
    const Case cases[] = {
        {"OnTheCombo", true, 0, 1},
        {"OnTheListAsksAndIsCancelled", false, 1, 0},
    };
    const wxString script = CANTIVO_SOURCE_DIR "/model/tests/data/scripts/sections_v40.cvk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(CueListDeck, {CueTypeImage, CueTypeImage});
        // The fixture lives through both cases, so the records of the one before are cleared.
        opened.clear();
        asked = 0;
        const long pid = StartSource(script);
        ASSERT_GT(pid, 0);
        std::atomic<int> over{0};
        // The release waits for an offered effect, as a drop before that would be refused.
        Watch watch([&] { over = deck->DragDrop().LastEffect() != wxDragNone ? 1 : 0; });
        wxWindow* combo = Combo();
        ASSERT_NE(combo, nullptr);
        const wxPoint target = c.onCombo ? combo->ClientToScreen(wxPoint(8, combo->GetClientSize().y / 2))
                                         : RowPoint(1, 3);
        Pointer pointer;
        pointer.Jump(wxPoint(100, 100)).Press().MoveTo(target, 12).NudgeUntil([&] { return over.load() == 1; })
            .Release();
        pointer.Start();
        const bool ran = PumpUntil([&] { return pointer.Finished(); }, 30000) && pointer.Succeeded();
        // Either outcome ends the wait, so it suits both cases.
        PumpUntil([&] { return !opened.empty() || asked > 0; }, 5000);
        wxKill(pid, wxSIGTERM);
        ASSERT_TRUE(ran);
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(opened.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(opened.front(), script);
        }
        EXPECT_EQ(Order(), "r0 r1");
        watch.Stop();
        frame->Destroy();
        frame = nullptr;
        PumpUntil([] { return false; }, 300);
    }
}

TEST_F(CueDropGui, TheInsertionMarkIsALineInListViewAndABarInIconsView)
{
    struct Case {
        const char* name;
        int view;
        int row;
    };
    const Case cases[] = {
        {"ListAtARow", ID_VIEW_LIST, 1},
        {"ListAfterTheLast", ID_VIEW_LIST, kInsertMarkAtEnd},
        {"IconsAtARow", ID_VIEW_ICONS, 1},
        {"IconsAfterTheLast", ID_VIEW_ICONS, kInsertMarkAtEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(CueListDeck, {CueTypeImage, CueTypeImage, CueTypeImage});
        deck->Engine().OnViewCommand(c.view);
        PumpUntil([] { return false; }, 200);
        // The mark after the end has no row of its own and is measured from the last of the three
        // rows, index 2.
        const int itemRow = c.row == kInsertMarkAtEnd ? 2 : c.row;
        wxRect item;
        ASSERT_TRUE(deck->List().GetItemRect(itemRow, item));
        const wxRect expected = CueInsertMarkRect(item, c.row == kInsertMarkAtEnd,
                                                  c.view == ID_VIEW_LIST ? CueViewList : CueViewIcons);
        // Set directly, without a drag, so only the drawing is under test.
        deck->Engine().SetInsertMark(c.row);
        PumpUntil([] { return false; }, 200);
        EXPECT_EQ(deck->DragDrop().GetInsertMarkRect(), expected);
        // The part of the mark inside the list (a first column's bar starts left of it).
        const wxSize listSize = deck->List().GetClientSize();
        // Clipping also keeps darkIn() within the grabbed image, whose pixels it reads by these
        // coordinates.
        const wxRect inside = expected.Intersect(wxRect(wxPoint(0, 0), listSize));
        ASSERT_FALSE(inside.IsEmpty());
        // Counts pixels whose three channels are all below 40; each comparison adds 0 or 1.
        auto darkIn = [&inside](const wxImage& image) {
            int dark = 0;
            for (int y = inside.y; y <= inside.GetBottom(); ++y)
                for (int x = inside.x; x <= inside.GetRight(); ++x)
                    dark += image.GetRed(x, y) < 40 && image.GetGreen(x, y) < 40 && image.GetBlue(x, y) < 40;
            return dark;
        };
        // The mark's window shows once the display has drawn it: look until it does.
        const int full = inside.width * inside.height;
        PumpUntil([&] { return darkIn(testsupport::GrabWindow(&deck->List())) == full; }, 3000);
        // Grabs afresh, so a failure reports how many pixels were dark at the end of the wait.
        EXPECT_EQ(darkIn(testsupport::GrabWindow(&deck->List())), full);
        // Taken away, the list shows again what was under it.
        deck->Engine().SetInsertMark(kNoInsertMark);
        // Zero can be reached only because the rows have no dark pixels of their own in this area.
        PumpUntil([&] { return darkIn(testsupport::GrabWindow(&deck->List())) == 0; }, 3000);
        EXPECT_EQ(darkIn(testsupport::GrabWindow(&deck->List())), 0);
        frame->Destroy();
        frame = nullptr;
        PumpUntil([] { return false; }, 50);
    }
}
