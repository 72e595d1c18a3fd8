// The preview engine in a host window: controls bound by id (missing ones skipped), the
// preview over frame 1011, fires through a recording firing host, the page list, the
// volume bar, the Preview box, item-changed notices and the item lifetime rule.
#include "frame/gui/SelectEngine.h"

#include "controls/gui/IconButton.h"
#include "controls/gui/TimeCtrl.h"
#include "firing/FireNotify.h"
#include "firing/FiringHost.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "output/MotionManager.h"
#include "output/gui/PreviewWnd.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// One recorded FireItem call. The page is a copied number, not read later through the item,
// because the cue can step to another page after the fire.
struct Fire {
    CMainItem* item;
    int source;
    wxEvtHandler* window;
    uint32_t flags;
    int mode;
    int sourceId;
    int32_t page;
};

// Answers true to every fire and only notes its arguments, so a test can check what the engine
// sent without any output behind it.
class RecordingHost : public CQuietFiringHost {
public:
    std::vector<Fire> fires;
    bool FireItem(CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int sourceId) override
    {
        // The page is read during the call, so a page change made by the engine before firing
        // shows up here. A null item is stored as page -1; a cue that stands on no page gives -1
        // too, so the item pointer tells the two apart.
        fires.push_back({item, source, window, flags, mode, sourceId, item ? item->CurrentPage : -1});
        return true;
    }
};

// A host with the controls a test asks for; the engine is kept apart so the test can
// drop either first.
struct Host {
    // Neither pointer is owned in the C++ sense: the panel is a child of the frame, the controls
    // are children of the panel, and destroying the frame takes them all along.
    wxFrame* frame;
    wxPanel* panel;
    // Makes one control for each id in the list, in that order. The verticalVolume flag matters
    // only when kSelVolume is among them.
    explicit Host(std::initializer_list<int> ids, bool verticalVolume = false)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(640, 480));
        panel = new wxPanel(frame, 100);
        for (int id : ids) {
            switch (id) {
            // Only a placeholder: the engine puts its preview window over this rectangle, inside
            // the same panel.
            case kSelPreviewFrame: new wxStaticText(panel, id, "", wxPoint(10, 10), wxSize(320, 180)); break;
            case kSelPreviewCheck: case kSelMute: new wxCheckBox(panel, id, "x"); break;
            case kSelPageList: new wxListBox(panel, id, wxPoint(340, 10), wxSize(200, 150)); break;
            case kSelVolume:
                new wxSlider(panel, id, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                             verticalVolume ? wxSL_VERTICAL : wxSL_HORIZONTAL);
                break;
            case kSelPosition: new wxSlider(panel, id, 0, 0, 100); break;
            case kSelElapsed: case kSelRemaining: case kSelInPoint: case kSelOutPoint: case kSelThumbPoint:
                new CTimeCtrl(panel, id);
                break;
            // An id without a case of its own becomes a push button. A new id that needs another
            // kind of control must get its case above, or the typed lookup in Get returns null for
            // it.
            default: new CIconButton(panel, id, "b"); break;
            }
        }
        frame->Show();
    }
    // Destroy on a top-level window only queues the deletion. The Yield gives the event loop a
    // turn to carry it out, so the window does not linger into the next test.
    ~Host() { frame->Destroy(); wxTheApp->Yield(true); }
    // Gives null both when the panel has no control with this id and when the control is of
    // another class.
    template <class T> T* Get(int id) { return dynamic_cast<T*>(panel->FindWindow(id)); }
    // The event is handled before this returns, so a test can check the result on the next line.
    // The control must exist, since the looked-up pointer is used unchecked.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(panel->FindWindow(id));
        panel->FindWindow(id)->ProcessWindowEvent(event);
    }
};

std::unique_ptr<CLyricItem> Lyric(int pages, int blankAt = -1)
{
    auto lyric = std::make_unique<CLyricItem>();
    lyric->Slides.SetSize(pages);
    for (int i = 0; i < pages; ++i)
        lyric->Slides[i].Text = wxString::Format("Line %d", i + 1);
    if (blankAt >= 0) {
        // Type and Sub together mark the page that the list leaves out: Lyric(5, 2) has five pages
        // but fills four rows.
        lyric->Slides[blankAt].SlideType = SlideBlank;
        lyric->Slides[blankAt].Sub = 1;
    }
    lyric->CurrentPage = 0;
    return lyric;
}

// Each test gets a fresh fixture, so the record starts empty. The host pointer is taken back in
// TearDown, before the member it points to is destroyed.
struct SelectEngineTest : ::testing::Test {
    RecordingHost firing;
    void SetUp() override { SetFiringHost(&firing); }
    void TearDown() override { SetFiringHost(nullptr); }
};

TEST_F(SelectEngineTest, BindsOnlyTheControlsTheHostHas)
{
    // Declared before the host and the engine, here and in most tests below, because locals go in
    // reverse order: engine first, then window, then cue. The engine holds a plain pointer to the
    // cue.
    auto lyric = Lyric(3);
    Host host({kSelPreviewFrame, kSelPlay, kSelFire, kSelNextPage});
    CSelectEngine engine(false, false, lyric.get());
    ASSERT_TRUE(engine.AttachToDialog(host.panel));
    ASSERT_NE(engine.GetPreviewWnd(), nullptr);
    ASSERT_TRUE(engine.GetPreviewWnd()->GetHandle());
    EXPECT_EQ(engine.GetPreviewWnd()->GetParent(), host.panel);
    // Both windows are children of the panel, so their rectangles share one origin and can be
    // compared directly.
    EXPECT_EQ(engine.GetPreviewWnd()->GetRect(), host.panel->FindWindow(kSelPreviewFrame)->GetRect());
    // The page and transport work without list, time fields or Preview box.
    host.Click(kSelNextPage);
    EXPECT_EQ(lyric->CurrentPage, 1);
    engine.UpdateControls();
    engine.DataExchange(true);
    // Without a preview frame there is no preview window, and nothing breaks.
    Host bare({kSelFire});
    CSelectEngine other(false, false, lyric.get());
    other.AttachToDialog(bare.panel);
    // The preview object exists even without a frame control; what is absent is its window. Code
    // that wants to know whether there is a preview has to ask for the handle, not compare the
    // pointer with null.
    EXPECT_FALSE(other.GetPreviewWnd()->GetHandle());
    other.RefreshPreview(0);
    // The cue is shared with the first engine and still stands on page 1 from the click above, so
    // reaching page 0 shows that this engine really moved it.
    other.GoToFirstPage();
    EXPECT_EQ(lyric->CurrentPage, 0);
}

TEST_F(SelectEngineTest, FireFlagsAndSource)
{
    auto lyric = Lyric(5);
    Host host({kSelPreviewFrame, kSelFire});
    CSelectEngine engine(false, false, lyric.get());
    engine.AttachToDialog(host.panel);
    int commits = 0;
    engine.GetPreviewWnd()->Bind(EVT_COMMIT_PREVIEW_EDIT, [&](wxCommandEvent&) { ++commits; });

    struct Case { int32_t page; uint32_t flags; int32_t firedPage; };
    // Page -1 means no page chosen yet: the engine fires with flag 0x4000 and has already moved
    // the cue to page 0 when the host is called. Page 0 fires with no flags, page 3 with 16 and
    // unchanged.
    const Case cases[] = {{-1, 0x4000, 0}, {0, 0, 0}, {3, 16, 3}};
    for (const Case& c : cases) {
        firing.fires.clear();
        // Set directly on the cue without telling the engine, so the flags must come from the page
        // the cue has at the moment of the click.
        lyric->CurrentPage = c.page;
        host.Click(kSelFire);
        // An assertion that ends the test, because front() on an empty vector is undefined.
        ASSERT_EQ(firing.fires.size(), 1u) << c.page;
        const Fire& f = firing.fires.front();
        EXPECT_EQ(f.item, lyric.get());
        EXPECT_EQ(f.source, kFireSourceSelect);
        EXPECT_EQ(f.window, host.panel);
        EXPECT_EQ(f.flags, c.flags) << c.page;
        EXPECT_EQ(f.mode, 0);
        EXPECT_EQ(f.page, c.firedPage);
    }
    EXPECT_EQ(commits, 3);   // the in-place edit is committed before every fire
}

TEST_F(SelectEngineTest, DeletingTheItemClearsEveryEngine)
{
    // Released from its owner because the test itself deletes the cue while both engines still
    // point to it.
    auto* lyric = Lyric(2).release();
    Host host({kSelPreviewFrame, kSelFire});
    CSelectEngine first(false, false, lyric);
    CSelectEngine second(true, false, lyric);
    first.AttachToDialog(host.panel);
    second.AttachToDialog(host.panel);
    // Deleting the cue, as the program does, tells every engine that shows it.
    int forgotten = 0;
    // Adds up what ItemDeleting returns for the deleted cue. Two engines show it, so the sum must
    // be 2.
    SetItemDeletingHook([&](const CItem* item) { forgotten += ItemDeleting(item); });
    delete lyric;
    // The hook holds a reference to the local counter, so it is removed as soon as the delete is
    // done.
    SetItemDeletingHook(nullptr);
    EXPECT_EQ(forgotten, 2);
    EXPECT_EQ(first.GetItem(), nullptr);
    EXPECT_EQ(second.GetItem(), nullptr);
    // Nothing stale reaches a fire or a reload.
    host.Click(kSelFire);
    first.Reload();
    second.SetItemAndReload(nullptr);
    EXPECT_TRUE(firing.fires.empty());
}

TEST_F(SelectEngineTest, PageListLeavesOutTheAutomaticBlank)
{
    // Page 2 is the blank one, so rows 0 to 3 stand for pages 0, 1, 3 and 4.
    auto lyric = Lyric(5, 2);
    Host host({kSelPreviewFrame, kSelPageList, kSelFirstPage, kSelPreviousPage, kSelNextPage, kSelLastPage});
    CSelectEngine engine(false, false, lyric.get());
    // Starts at a value no row has, so a notice that was not sent cannot pass for row 0.
    int rowSeen = -1;
    host.panel->Bind(EVT_SELECT_PAGE_ROW, [&](wxCommandEvent& e) { rowSeen = e.GetInt(); });
    engine.AttachToDialog(host.panel);
    auto* list = host.Get<wxListBox>(kSelPageList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 4u);
    // SetSelection sends no event of its own, so the test sends the one a user's click would
    // cause. Row 2 must lead to page 3, while the notice carries the row and not the page.
    list->SetSelection(2);
    wxCommandEvent select(wxEVT_LISTBOX, kSelPageList);
    select.SetEventObject(list);
    list->ProcessWindowEvent(select);
    EXPECT_EQ(lyric->CurrentPage, 3);
    EXPECT_EQ(rowSeen, 2);
    host.Click(kSelLastPage);
    EXPECT_EQ(lyric->CurrentPage, 4);
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_FALSE(engine.CanGoNext());
    host.Click(kSelFirstPage);
    EXPECT_EQ(lyric->CurrentPage, 0);
    EXPECT_FALSE(engine.CanGoPrevious());
    // The in-place editor's page keys arrive as events; stepping onto the blank page
    // selects the row of the page after it, not the first row.
    const int rows[][2] = {{1, 1}, {2, 2}, {3, 2}};
    for (const auto& [page, row] : rows) {
        wxCommandEvent next(EVT_SELECT_NEXT_PAGE, host.panel->GetId());
        host.panel->ProcessWindowEvent(next);
        EXPECT_EQ(lyric->CurrentPage, page);
        EXPECT_EQ(list->GetSelection(), row) << page;
        EXPECT_EQ(rowSeen, row) << page;
    }
}

TEST_F(SelectEngineTest, AnimationTimeFieldsCountFromOne)
{
    CMediaItem animation(CueTypeAnimation), video(CueTypeVideo);
    animation.Foreground.SourceType = video.Foreground.SourceType = kSourceFile;
    animation.Foreground.Path = "/nowhere/a.gif";
    video.Foreground.Path = "/nowhere/a.webm";
    const int fields[] = {kSelInPoint, kSelOutPoint, kSelThumbPoint, kSelElapsed, kSelRemaining};
    Host host({kSelPlay, kSelInPoint, kSelOutPoint, kSelThumbPoint, kSelElapsed, kSelRemaining});
    auto* fg = new CIconButton(host.panel, wxID_ANY, "FG", BUTTON_TYPE_AUTO_CHECKBOX);
    auto* bg = new CIconButton(host.panel, wxID_ANY, "BG", BUTTON_TYPE_AUTO_CHECKBOX);
    CSelectEngine engine(false, false, &animation);
    // The layer is set before the attach here, so the engine works on the foreground media from
    // the start.
    engine.m_layer = 1;
    engine.SetLayerToggles(fg, bg);
    engine.AttachToDialog(host.panel);
    EXPECT_TRUE(fg->GetCheck() && bg->GetCheck());   // checked on attach
    // The animation comes round a second time to show that the fields switch back to counting
    // after a video, and not just away from it.
    for (CMainItem* cue : {static_cast<CMainItem*>(&animation), static_cast<CMainItem*>(&video),
                           static_cast<CMainItem*>(&animation)}) {
        engine.SetItemAndReload(cue);
        for (int id : fields)
            EXPECT_EQ(host.Get<CTimeCtrl>(id)->IsCounting(), cue == &animation) << id;
    }
    // The engine lets go of the stack cue before any of the locals are torn down.
    engine.SetItemAndReload(nullptr);
}

TEST_F(SelectEngineTest, NewMediaOnTheLayer)
{
    // CreateTempFileName also creates the file to reserve the name. It has to go before a folder
    // can take that name.
    const wxString folder = wxFileName::CreateTempFileName("layermedia");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString video = folder + "/clip.mp4", picture = folder + "/still.png", missing = folder + "/gone.png";
    // One byte is enough: the files only have to exist. As the content is no real media, the kind
    // must be told from the file name.
    for (const wxString& path : {video, picture})
        wxFile(path, wxFile::write).Write("x", 1);
    // The first three fields set up the round; source and newType are the values expected
    // afterwards.
    struct Case { int cueType; int layer; wxString path; int source; int newType; };
    const Case cases[] = {
        {CueTypeImage, 1, missing, kSourceNone, CueTypeImage},     // a missing file is no source
        {CueTypeImage, 1, video, kSourceFile, CueTypeVideo},       // the file's kind decides
        {CueTypeAnimation, 1, "*Camera", kSourceCapture, CueTypeVideo},
        {CueTypeText, 0, picture, kSourceFile, CueTypeText},        // the page's background
        {CueTypeText, 2, missing, kSourceNone, CueTypeText},        // the page's soundtrack
    };
    for (const Case& c : cases) {
        // A new cue each round, because a new media file can change the cue's type, as when a
        // video file turns an image cue into a video cue.
        CMediaItem cue(c.cueType);
        cue.Foreground.SourceType = kSourceFile;
        cue.Foreground.Path = picture;
        Host host({kSelPlay});   // no preview window: nothing tries to open the files
        CSelectEngine engine(false, false, &cue);
        engine.m_layer = c.layer;
        engine.AttachToDialog(host.panel);
        // Played first, so that the check for a stopped timer after the new file has something to
        // prove.
        engine.Play();
        engine.SetLayerMediaFile(c.path, "Line In");
        EXPECT_FALSE(engine.IsPositionTimerRunning());
        ASSERT_NE(engine.GetLayerMedia(), nullptr);
        EXPECT_EQ(engine.GetLayerMedia()->SourceType, c.source) << c.path << " layer " << c.layer;
        EXPECT_EQ(cue.GetCueType(), c.newType) << c.path << " layer " << c.layer;
        // The device name is expected on layers 0 and 1 whatever the file is, even a picture or a
        // missing one. The soundtrack row is left out of this check.
        if (c.layer != 2) {
            EXPECT_EQ(engine.GetLayerMedia()->AudioInputDevice, "Line In");
        }
        engine.SetItemAndReload(nullptr);
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(SelectEngineTest, VolumeBars)
{
    struct Case { bool vertical; int position; int volume; };
    // Volume runs from -10000 to 0, with 100 for each step of the bar. Horizontal: (position -
    // 100) * 100, so 80 gives -2000. A vertical slider has its zero at the top, so it counts the
    // other way: 0 is full volume and 100 is -10000.
    const Case cases[] = {{false, 100, 0}, {false, 0, -10000}, {true, 0, 0}, {true, 100, -10000}, {false, 80, -2000}};
    for (const Case& c : cases) {
        auto lyric = Lyric(1);
        Host host({kSelVolume}, c.vertical);
        CSelectEngine engine(false, false, lyric.get());
        engine.AttachToDialog(host.panel);
        auto* bar = host.Get<wxSlider>(kSelVolume);
        // The slider was made at 0, so the 100 on a horizontal bar can only come from the attach.
        EXPECT_EQ(bar->GetValue(), c.vertical ? 0 : 100);   // full volume on attach
        bar->SetValue(c.position);
        wxCommandEvent moved(wxEVT_SLIDER, kSelVolume);
        moved.SetEventObject(bar);
        bar->ProcessWindowEvent(moved);
        EXPECT_EQ(engine.GetPreviewVolume().volume, c.volume) << c.vertical << " " << c.position;
    }
}

TEST_F(SelectEngineTest, PreviewOffAndPositionTimer)
{
    auto lyric = Lyric(3);
    Host host({kSelPreviewFrame, kSelPreviewCheck, kSelMute, kSelPlay, kSelFirstPage, kSelNextPage});
    CSelectEngine engine(false, false, lyric.get());
    engine.AttachToDialog(host.panel);
    EXPECT_TRUE(host.Get<wxCheckBox>(kSelPreviewCheck)->GetValue());
    // SetValue changes the box without an event, hence the checkbox event sent by hand below.
    host.Get<wxCheckBox>(kSelPreviewCheck)->SetValue(false);
    wxCommandEvent toggled(wxEVT_CHECKBOX, kSelPreviewCheck);
    host.panel->FindWindow(kSelPreviewCheck)->ProcessWindowEvent(toggled);
    EXPECT_FALSE(engine.IsPreviewOn());
    EXPECT_FALSE(CSelectEngine::GetProgramPreviewSetting());
    EXPECT_FALSE(host.panel->FindWindow(kSelMute)->IsEnabled());
    EXPECT_FALSE(host.panel->FindWindow(kSelNextPage)->IsEnabled());
    EXPECT_FALSE(engine.GetPreviewWnd()->IsShown());
    // The setting is static and shared by the whole process. Left off, it would carry over into
    // later tests.
    CSelectEngine::SetProgramPreviewSetting(true);

    // Play starts the 300 ms timer; a position update that finds no media ends it.
    engine.Play();
    EXPECT_TRUE(engine.IsPositionTimerRunning());
    engine.UpdatePosition();
    EXPECT_FALSE(engine.IsPositionTimerRunning());
    engine.Play();
    engine.Pause();
    EXPECT_TRUE(engine.IsPositionTimerRunning());   // Pause leaves it running
    engine.StopWithFade();
    EXPECT_FALSE(engine.IsPositionTimerRunning());
    // With no layer selected there is nothing to act on, so both queries must refuse.
    engine.m_layer = kSelNoLayer;
    EXPECT_FALSE(engine.CanPlay(false));
    EXPECT_FALSE(engine.CanStop(false));
}

TEST_F(SelectEngineTest, ItemChangedIsPassedToTheCuePropertiesWindow)
{
    auto lyric = Lyric(2);
    Host host({kSelPreviewFrame});
    CSelectEngine engine(false, false, lyric.get());
    engine.AttachToDialog(host.panel);
    int commits = 0;
    engine.GetPreviewWnd()->Bind(EVT_COMMIT_PREVIEW_EDIT, [&](wxCommandEvent&) { ++commits; });
    // A bare event handler stands in for the properties window. The notices are queued to it, so
    // nothing arrives until its pending events are processed.
    wxEvtHandler properties;
    std::vector<std::pair<intptr_t, intptr_t>> seen;
    properties.Bind(EVT_PREVIEW_ITEM_CHANGED, [&](CPreviewNotifyEvent& e) { seen.emplace_back(e.GetWParam(), e.GetLParam()); });
    CSelectEngine::SetCuePropertiesWindow(&properties);
    CMainItem* cue = lyric.get();
    CPreviewNotifyEvent changed(EVT_PREVIEW_ITEM_CHANGED, 4, reinterpret_cast<intptr_t>(cue));
    host.panel->ProcessWindowEvent(changed);
    // Carries no item, yet it must commit the edit and be passed on just like the first one.
    CPreviewNotifyEvent commitOnly(EVT_PREVIEW_ITEM_CHANGED, 32, 0);
    host.panel->ProcessWindowEvent(commitOnly);
    properties.ProcessPendingEvents();   // one queued event a call
    properties.ProcessPendingEvents();
    // The static pointer is cleared while the local handler is still alive.
    CSelectEngine::SetCuePropertiesWindow(nullptr);
    EXPECT_EQ(commits, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 4);
    EXPECT_EQ(seen[0].second, reinterpret_cast<intptr_t>(cue));
    EXPECT_EQ(seen[1].first, 32);
}

} // namespace

namespace {

TEST(MediaLayerMotion, BackPointersAreClearedBothWays)
{
    {   // the layer goes first
        // On the heap so that it can be destroyed in the middle of the test, with the link and the
        // media still there.
        auto layer = std::make_unique<CMotionManager>();
        layer->m_playFrom = 1200;
        layer->m_playTo = 5000;
        CMediaLayerMotion link(layer.get());
        CCustomMedia media;
        // From here the media takes its start and end from the layer through the link, and the
        // layer points back at the link. Each side that dies first has to clear the other's
        // pointer.
        media.Attach(&link);
        EXPECT_EQ(layer->m_pPlayBox, &link);
        EXPECT_EQ(media.GetStartPosition(), 1200);
        EXPECT_EQ(media.GetEndPosition(), 5000);
        EXPECT_EQ(media.GetPosition(), 0);   // nothing loaded
        layer.reset();
        EXPECT_FALSE(media.IsAttached());
        EXPECT_EQ(link.GetMotionManager(), nullptr);
        media.Play(0);   // reaches nothing
        // With the layer gone the link falls back to 0 and no longer gives the 5000 it had.
        EXPECT_EQ(link.GetPlayTo(), 0);
    }
    {   // the link goes first
        CMotionManager layer;
        CCustomMedia media;
        {
            // The inner block ends the link's life while the layer and the media go on.
            CMediaLayerMotion link(&layer);
            media.Attach(&link);
        }
        EXPECT_EQ(layer.m_pPlayBox, nullptr);
        EXPECT_FALSE(media.IsAttached());
    }
}

} // namespace

#include "frame/gui/PaneCue.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/ItemPicture.h"
#include "output/gui/VideoPreviewWnd.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

// A cue pane with the preview frame, Play, Stop and the elapsed field.
class TransportPane : public CPaneCue {
public:
    // The controls are made in the constructor so that they are in place when PaneHost calls
    // OnInitialUpdate.
    TransportPane(wxWindow* parent, CMainItem* item) : CPaneCue(23000, parent, 5100, item)
    {
        new wxStaticText(this, kSelPreviewFrame, "", wxPoint(10, 10), wxSize(320, 180));
        new CIconButton(this, kSelPlay, "p", BUTTON_TYPE_PUSH, wxPoint(10, 200));
        new CIconButton(this, kSelStop, "s", BUTTON_TYPE_PUSH, wxPoint(40, 200));
        elapsed = new CTimeCtrl(this, kSelElapsed, wxPoint(80, 200));
    }
    bool RefusesDrop() override { return false; }
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(FindWindow(id));
        FindWindow(id)->ProcessWindowEvent(event);
    }
    // Owned by the pane as a child window; kept only to read the displayed time.
    CTimeCtrl* elapsed;
};

struct PaneHost {
    // Must stay declared above the pane: members are initialised in declaration order, and the
    // pane's constructor needs the frame as its parent.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(640, 480));
    TransportPane* pane;
    explicit PaneHost(CMainItem* cue) : pane(new TransportPane(frame, cue))
    {
        frame->Show();
        pane->OnInitialUpdate();
    }
    ~PaneHost()
    {
        frame->Destroy();
        wxTheApp->Yield(true);
    }
};

// Runs the event loop in steps of about 10 ms until the condition holds or the limit is over, and
// returns whether it held. The condition may be called many times, so it should bear repeating.
template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return done();
}

TEST_F(SelectEngineTest, CuePanePreviewsAPictureAsTheOutputRendersIt)
{
    // SaveFile needs the PNG handler registered.
    wxInitAllImageHandlers();
    // A picture made here: red left half, blue right half.
    wxImage image(160, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            image.SetRGB(x, y, x < 80 ? 220 : 10, 20, x < 80 ? 10 : 230);
    const wxString base = wxFileName::CreateTempFileName("preview");
    const wxString path = base + ".png";
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    CMediaItem cue(CueTypeImage);
    cue.SetMediaSource(path, kSourceFile);

    PaneHost host(&cue);
    wxTheApp->Yield(true);
    CPreviewWnd* preview = host.pane->GetPreviewWnd();
    ASSERT_NE(preview->GetShownItem(), nullptr);
    const CRgbaPicture& shown = preview->GetPicture();
    ASSERT_GT(shown.GetWidth(), 0);

    // Same size as the shown picture, so the two can be compared pixel by pixel without scaling.
    CRgbaPicture rendered(shown.GetWidth(), shown.GetHeight());
    RenderItemPicture(&cue, rendered, 0, true, true, -1, false, 1);
    int differing = 0;
    // Samples every seventh pixel in both directions. Three bytes of each are compared, so a
    // difference in alpha alone is not counted.
    for (int y = 0; y < shown.GetHeight(); y += 7)
        for (int x = 0; x < shown.GetWidth(); x += 7)
            if (!std::equal(shown.Pixel(x, y), shown.Pixel(x, y) + 3, rendered.Pixel(x, y)))
                ++differing;
    EXPECT_EQ(differing, 0);
    // A quarter of the way across lies in the red half. Without this check two equally empty
    // pictures would pass the comparison above.
    const uint8_t* left = shown.Pixel(shown.GetWidth() / 4, shown.GetHeight() / 2);
    EXPECT_GT(left[0], 150);
    EXPECT_LT(left[2], 80);
    wxRemoveFile(path);
    wxRemoveFile(base);
}

TEST_F(SelectEngineTest, CuePanePlaysAndStopsAClip)
{
    // A 2-second clip made here, played by the real video module.
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    const std::string folder = testsupport::MakeTempDir("paneclip");
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string clip = folder + "/clip.webm";
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
    // A module that did not load leaves reg null, so the test stops at the assertion below and no
    // null function is called.
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    ASSERT_TRUE(stagevidtest::MakeClip(clip, "smpte", 50, 320, 240));
    ASSERT_TRUE(reg && reg() == S_OK);
    // Message boxes are recorded from here on, so the empty list at the end shows that playback
    // reported nothing.
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();

    CMediaItem cue(CueTypeVideo);
    cue.Foreground.SourceType = kSourceFile;
    cue.Foreground.Path = wxString::FromUTF8(clip);
    {
        PaneHost host(&cue);
        TransportPane& pane = *host.pane;
        auto* preview = dynamic_cast<CVideoPreviewWnd*>(pane.GetPreviewWnd());
        ASSERT_NE(preview, nullptr);
        // The first frame has to appear before Play, with the elapsed time still at 0.
        EXPECT_TRUE(PumpUntil([&] { return preview->HasVideoFrame(); }));
        EXPECT_EQ(pane.GetElapsed(), 0);
        pane.Click(kSelPlay);
        EXPECT_TRUE(pane.IsPositionTimerRunning());
        // The field moves with the position timer, which ticks every 300 ms, so this waits for
        // real playback and not for a fixed delay.
        EXPECT_TRUE(PumpUntil([&] { return pane.elapsed->GetValue() >= 300; })) << pane.elapsed->GetValue();
        pane.Click(kSelStop);
        EXPECT_FALSE(pane.IsPositionTimerRunning());
        // Stop goes back to the start of the clip, and it stays there.
        EXPECT_TRUE(PumpUntil([&] {
            // Stop has ended the timer, so the field no longer refreshes itself and each round has
            // to ask for the position.
            pane.UpdatePosition();
            return pane.elapsed->GetValue() < 100;
        }, std::chrono::seconds(2))) << pane.elapsed->GetValue();
        // The condition is never true, which makes this a plain 400 ms wait with events running. A
        // clip still playing would by then be well past the limit of 100.
        PumpUntil([] { return false; }, std::chrono::milliseconds(400));
        pane.UpdatePosition();
        EXPECT_LT(pane.elapsed->GetValue(), 100);
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    }
}

} // namespace
