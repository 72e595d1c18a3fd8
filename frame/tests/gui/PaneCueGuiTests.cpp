// Cue panes: which drops they take, the media question and its answers, copying a cue
// into the pane, Copy cue to Script left to the panes that offer it, the round options
// button, Help, and the placeholder panes in the main frame's pane table.
#include "frame/gui/MainFrame.h"
#include "base/CommandIds.h"
#include "frame/gui/PaneCue.h"
#include "frame/tests/gui/DroppedFiles.h"
#include "frame/gui/PaneHolder.h"

#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// A concrete cue pane with the child controls and switches the tests need. Its first constructor
// argument, 23000, returns in the help test as part of the expected help context.
class TestPane : public CPaneCue {
public:
    TestPane(wxWindow* parent, CMainItem* item) : CPaneCue(23000, parent, 5100, item)
    {
        new wxStaticText(this, kSelPreviewFrame, "", wxPoint(10, 40), wxSize(240, 135));
        // Created as a plain wxButton, yet the options test finds a CRoundOptionsButton under the
        // same id. The pane therefore has to put its own button in place by the end of
        // OnInitialUpdate.
        new wxButton(this, kPaneOptionsButton, "...", wxPoint(260, 4), wxSize(20, 20));
    }
    bool RefusesDrop() override { return refuses; }
    // Sets the pane's own drag flag directly, so a test can act out a drag that began in this pane
    // without running a real one.
    void SetDragSource(bool on) { m_dragSource = on; }
    bool refuses = false;
};

// The pane works on a raw pointer to paneItem, which the fixture owns. TearDown runs before the
// fixture's members are destroyed, so the windows are taken down while the item still exists.
struct PaneFixture : ::testing::Test {
    wxFrame* frame = nullptr;
    TestPane* pane = nullptr;
    std::unique_ptr<CMediaItem> paneItem;

    // The item is stored before the pane receives its address. OnInitialUpdate is called by hand
    // because no main frame does it here, and checks on the finished pane depend on it.
    void Open(std::unique_ptr<CMediaItem> item)
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        paneItem = std::move(item);
        frame = new wxFrame(nullptr, wxID_ANY, "panes", wxDefaultPosition, wxSize(400, 300));
        pane = new TestPane(frame, paneItem.get());
        frame->Show();
        pane->OnInitialUpdate();
    }
    void TearDown() override
    {
        // The frame is still null when a test stops at a failed ASSERT before reaching Open.
        if (frame)
            frame->Destroy();
        // Destroy only schedules a top-level window for deletion, so events are run here to let
        // that happen before the next test.
        wxTheApp->Yield(true);
        MessageBoxTestMode::Clear();
    }
};

// Gives a sound cue the same source and path in its soundtrack as in its foreground, because a
// dropped sound is expected to hand over its soundtrack. Other types leave the soundtrack as
// constructed.
std::unique_ptr<CMediaItem> Cue(int type, int fgSource, const wxString& path = "/media/p.png")
{
    auto cue = std::make_unique<CMediaItem>(type);
    cue->Foreground.SourceType = fgSource;
    cue->Foreground.Path = path;
    if (type == CueTypeSound) {
        cue->Soundtrack.SourceType = fgSource;
        cue->Soundtrack.Path = path;
    }
    return cue;
}


TEST_F(PaneFixture, DropRules)
{
    // The pane holds a text cue, which makes the text entry in the table the same type and the
    // lyric entry a foreign one.
    Open(std::make_unique<CTextItem>());
    const auto pictureWeb = Cue(CueTypeImage, kSourceWeb, "http://example.invalid/p.png");
    const auto pictureFile = Cue(CueTypeImage, kSourceFile);
    const auto animationFile = Cue(CueTypeAnimation, kSourceFile, "/media/a.gif");
    const auto soundFile = Cue(CueTypeSound, kSourceFile, "/media/s.mp3");
    const auto soundWeb = Cue(CueTypeSound, kSourceWeb, "http://example.invalid/s.mp3");
    const auto videoDvd = Cue(CueTypeVideo, kSourceDvd, "/media/dvd");
    const auto videoLive = Cue(CueTypeVideo, kSourceCapture, "camera");
    const auto videoWeb = Cue(CueTypeVideo, kSourceWeb, "http://example.invalid/v.mp4");
    const CTextItem text;
    const CLyricItem lyric;
    struct Case { const char* name; std::vector<const CMainItem*> cues; wxDragResult effect; };
    const Case cases[] = {
        {"picture from the web", {pictureWeb.get()}, wxDragNone},
        {"picture file", {pictureFile.get()}, wxDragCopy},
        {"animation file", {animationFile.get()}, wxDragCopy},
        {"sound file", {soundFile.get()}, wxDragCopy},
        {"sound from the web", {soundWeb.get()}, wxDragNone},
        {"video on a DVD", {videoDvd.get()}, wxDragCopy},
        {"live video", {videoLive.get()}, wxDragCopy},
        {"video from the web", {videoWeb.get()}, wxDragNone},
        {"same type", {&text}, wxDragCopy},
        {"other text type", {&lyric}, wxDragNone},
        {"two cues", {pictureFile.get(), &text}, wxDragNone},
        {"no cue", {}, wxDragNone},
    };
    for (const Case& c : cases) {
        auto data = DragData(c.cues);
        EXPECT_EQ(pane->OnDragEnter(data.get(), 0, wxPoint(5, 5)), c.effect) << c.name;
    }
    // Data that has not arrived yet is judged at the drop.
    wxDataObjectComposite pending;
    // The format is announced but no bytes are set, so the pane can't look inside yet and has to
    // answer with a provisional copy.
    pending.Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    EXPECT_EQ(pane->OnDragOver(&pending, 0, wxPoint(5, 5)), wxDragCopy);
    // A damaged block is no cue.
    wxDataObjectComposite damaged;
    damaged.Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    const uint8_t junk[] = {7, 0, 0, 0, 1, 2};
    // Setting bytes is what separates this case from the pending one: there is now something to
    // decode, and failing to decode it means refusal.
    damaged.SetData(GetScriptClipboardFormat(), sizeof junk, junk);
    EXPECT_EQ(pane->OnDragOver(&damaged, 0, wxPoint(5, 5)), wxDragNone);
    // Its own drag over itself, and a pane that refuses for now.
    auto data = DragData({pictureFile.get()});
    // The same picture file was accepted in the table above, so this refusal comes from the drag
    // flag. The flag is cleared again before refuses is set, so that the second refusal has its
    // own single cause.
    pane->SetDragSource(true);
    EXPECT_EQ(pane->OnDragOver(data.get(), 0, wxPoint(5, 5)), wxDragNone);
    pane->SetDragSource(false);
    pane->refuses = true;
    EXPECT_EQ(pane->OnDragOver(data.get(), 0, wxPoint(5, 5)), wxDragNone);
}

TEST_F(PaneFixture, FirstUpdateRepaginatesATextCueLaidOutForAnotherScreen)
{
    auto text = std::make_unique<CTextItem>();
    text->TextData.SizeScreenX = 1;   // pages cut for a tall screen no output has
    text->TextData.SizeScreenY = 100;
    // Open takes over ownership, but the object itself does not move, so this pointer stays valid
    // for the check at the end.
    CTextItem* cue = text.get();
    // Without this precondition the final check would also pass for a pane that never repaginates.
    ASSERT_TRUE(cue->NeedsRepagination());
    Open(std::move(text));
    EXPECT_FALSE(cue->NeedsRepagination());
}

TEST_F(PaneFixture, LyricPaneRefusesLyricCues)
{
    // A text pane takes a cue of its own type, as DropRules shows. A lyric pane is the exception,
    // so equal types alone do not decide.
    Open(std::make_unique<CLyricItem>());
    const CLyricItem lyric;
    auto data = DragData({&lyric});
    EXPECT_EQ(pane->OnDragOver(data.get(), 0, wxPoint(5, 5)), wxDragNone);
}

TEST_F(PaneFixture, DroppedPictureIsOfferedAsBackground)
{
    Open(std::make_unique<CTextItem>());
    const auto picture = Cue(CueTypeImage, kSourceFile, "/media/sunrise.png");
    // Zero serves as a marker: it must survive the cancelled drop and be replaced by the confirmed
    // one.
    paneItem->ModificationTime = 0;

    // The answer is queued before the drop because the question is asked and answered inside
    // OnDrop.
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    auto data = DragData({picture.get()});
    // A cancelled question still counts as a handled drop, so the result is true although the cue
    // stays as it was.
    EXPECT_TRUE(pane->OnDrop(data.get(), wxDragCopy, wxPoint(5, 5)));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    // The type value packs the button set and the icon into separate bits; each mask picks out one
    // of them for comparison.
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_OKCANCEL));
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONQUESTION));
    // The question names the file without its folder, then the layer it would fill and the type of
    // the pane's cue.
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Assign sunrise.png as Background for this Text cue?");
    EXPECT_NE(paneItem->GetCurrentBackgroundData().Path, "/media/sunrise.png");   // Cancel changes nothing
    EXPECT_EQ(paneItem->ModificationTime, 0);

    MessageBoxTestMode::QueueAnswer(IDOK);
    EXPECT_TRUE(pane->OnDrop(data.get(), wxDragCopy, wxPoint(5, 5)));
    EXPECT_EQ(paneItem->GetCurrentBackgroundData().Path, "/media/sunrise.png");
    EXPECT_EQ(paneItem->GetCurrentBackgroundData().SourceType, kSourceFile);
    EXPECT_NE(paneItem->ModificationTime, 0);

    // A sound cue gives its soundtrack, as the pane cue's soundtrack.
    const auto sound = Cue(CueTypeSound, kSourceFile, "/media/hymn.mp3");
    MessageBoxTestMode::QueueAnswer(IDOK);
    auto soundData = DragData({sound.get()});
    EXPECT_TRUE(pane->OnDrop(soundData.get(), wxDragCopy, wxPoint(5, 5)));
    // Shown() keeps growing through the test, so the newest question is the last entry, here the
    // third.
    EXPECT_EQ(MessageBoxTestMode::Shown().back().text, "Assign hymn.mp3 as Soundtrack for this Text cue?");
    EXPECT_EQ(paneItem->GetCurrentSoundtrackData().Path, "/media/hymn.mp3");
    EXPECT_EQ(paneItem->GetCurrentBackgroundData().Path, "/media/sunrise.png");
}

TEST_F(PaneFixture, LyricCueGivenMediaGoesBackToTheSongLibrary)
{
    // The library path points into a fresh folder and has to be set first, since the file is
    // created from it. The schema upgrade follows, and the library must be ready before a song can
    // be saved.
    TheSongLibrary().SongLibraryPath = wxString::FromUTF8(testsupport::MakeTempDir("panelib")) + "/Songs4.db";
    ASSERT_TRUE(CreateSongLibraryFile(TheSongLibrary().SongLibraryPath));
    UpgradeSongLibrarySchema(false);
    ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = "Morning Hymn";
    song->SongID = "MH1";
    // The song is saved before the pane gets it, so that a record exists for the drop to update.
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Morning Hymn", "MH1");
    ASSERT_GE(record, 0);
    std::vector<int> changed;
    SongLibraryServices services;
    // The callback refers to a local vector, so the services are reset at the end of the test
    // before that vector goes away.
    services.SongRecordChanged = [&changed](int r) { changed.push_back(r); };
    SetSongLibraryServices(services);

    Open(std::move(song));
    const auto picture = Cue(CueTypeImage, kSourceFile, "/media/dawn.png");
    MessageBoxTestMode::QueueAnswer(IDOK);
    // The temporary drag data lives until the end of the full expression, so the raw pointer stays
    // valid throughout OnDrop.
    EXPECT_TRUE(pane->OnDrop(DragData({picture.get()}).get(), wxDragCopy, wxPoint(5, 5)));
    EXPECT_EQ(paneItem->GetCurrentBackgroundData().Path, "/media/dawn.png");
    // Comparing whole vectors checks the count as well as the number: a second notice for the same
    // record would fail too.
    EXPECT_EQ(changed, std::vector<int>{record});

    SetSongLibraryServices({});
    TheSongLibrary().Close();
}

TEST_F(PaneFixture, SameTypeDropCopiesTheCueIntoThePane)
{
    Open(std::make_unique<CTextItem>());
    // Remembers the address of the pane's cue. The drop has to copy contents into that object,
    // because the fixture owns it and others may hold its address.
    CMainItem* const before = paneItem.get();
    CTextItem dropped;
    dropped.Title = "Welcome";
    auto data = DragData({&dropped});
    EXPECT_TRUE(pane->OnDrop(data.get(), wxDragCopy, wxPoint(5, 5)));
    EXPECT_EQ(pane->GetItem(), before);       // the pane keeps its own object
    EXPECT_EQ(paneItem->Title, "Welcome");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // The same through the copy event of the pane's controls.
    CTextItem other;
    other.Title = "Offering";
    wxCommandEvent copy(EVT_PANE_COPY_CUE, pane->GetId());
    // Client data travels as void*, so the pointer is converted to CMainItem* first. The receiver
    // can then cast it back to that same type correctly, even if the base does not sit at the
    // start of the object. The event is handled synchronously, while the cue is still alive.
    copy.SetClientData(static_cast<CMainItem*>(&other));
    pane->ProcessWindowEvent(copy);
    EXPECT_EQ(paneItem->Title, "Offering");
}

TEST_F(PaneFixture, RightButtonDropAsksCopyOrCancel)
{
    Open(std::make_unique<CTextItem>());
    const std::unique_ptr<wxMenu> menu = CPaneCue::BuildDropMenu();
    EXPECT_NE(menu->FindItem(MapCommandId(kDropMenuCopy)), nullptr);
    EXPECT_NE(menu->FindItem(MapCommandId(kDropMenuCancel)), nullptr);
    ASSERT_NE(menu->FindItem(MapCommandId(kDropMenuMove)), nullptr);
    // Move is listed in the menu but disabled, leaving copy and cancel as the choices.
    EXPECT_FALSE(menu->IsEnabled(MapCommandId(kDropMenuMove)));

    CTextItem dropped;
    dropped.Title = "From the deck";
    CMainItemArray dragged;
    dragged.Add(&dropped);
    auto data = DragData({&dropped});
    // No OnDragEnter has happened yet, so this call alone tells the pane that a right-button drag
    // is under way and makes the drop ask.
    CPaneCue::BeginOwnDrag(&dragged, true);
    // Supplies the menu choice directly, so no popup has to be opened and clicked.
    CPaneCue::SetDropMenuAnswer([] { return kDropMenuCancel; });
    EXPECT_EQ(pane->OnDropEx(data.get(), wxDragCopy, wxDragCopy, wxPoint(5, 5)), wxDragNone);
    EXPECT_NE(paneItem->Title, "From the deck");
    CPaneCue::SetDropMenuAnswer([] { return kDropMenuCopy; });
    EXPECT_EQ(pane->OnDropEx(data.get(), wxDragCopy, wxDragCopy, wxPoint(5, 5)), wxDragCopy);
    EXPECT_EQ(paneItem->Title, "From the deck");
    CPaneCue::EndOwnDrag();
    // The answer function is shared by the whole class, so it is removed here; the left-button
    // case below must work without one.
    CPaneCue::SetDropMenuAnswer(nullptr);
    // The array holds the address of a local cue and is emptied before either goes out of scope.
    dragged.RemoveAll();
    // A left-button drag drops at once; another program's drag entering with the right
    // button held asks too.
    paneItem->Title = "x";
    EXPECT_EQ(pane->OnDragEnter(data.get(), MK_LBUTTON, wxPoint(5, 5)), wxDragCopy);
    // OnDropEx gets no key state, so the pane has to remember the button from OnDragEnter. This
    // return value leaves the work to OnDrop, which is not called here, so the title stays "x".
    EXPECT_EQ(pane->OnDropEx(data.get(), wxDragCopy, wxDragCopy, wxPoint(5, 5)), DROPEX_USE_DROP);
    CPaneCue::SetDropMenuAnswer([] { return kDropMenuCancel; });
    EXPECT_EQ(pane->OnDragEnter(data.get(), MK_RBUTTON, wxPoint(5, 5)), wxDragCopy);
    EXPECT_EQ(pane->OnDropEx(data.get(), wxDragCopy, wxDragCopy, wxPoint(5, 5)), wxDragNone);
    EXPECT_EQ(paneItem->Title, "x");
    CPaneCue::SetDropMenuAnswer(nullptr);
}

TEST_F(PaneFixture, CommandsOptionsButtonAndHelp)
{
    Open(std::make_unique<CTextItem>());
    wxUpdateUIEvent copyUpdate(MapCommandId(kPaneCopyCueToScript));
    // Enabled beforehand, so a disabled result can only come from the pane's own handler. The edit
    // command below is tested the same way.
    copyUpdate.Enable(true);
    pane->ProcessWindowEvent(copyUpdate);
    EXPECT_FALSE(copyUpdate.GetEnabled());
    wxUpdateUIEvent editUpdate(MapCommandId(kPaneEditCue));
    editUpdate.Enable(true);
    pane->ProcessWindowEvent(editUpdate);
    EXPECT_FALSE(editUpdate.GetEnabled());

    auto* button = dynamic_cast<CRoundOptionsButton*>(pane->FindWindow(kPaneOptionsButton));
    ASSERT_NE(button, nullptr);
    // In a 20 by 20 button the centre is (10, 10) and the radius 10. The corner (0, 0) lies about
    // 14.1 from the centre, so a click there misses the circle.
    EXPECT_TRUE(button->HitsCircle(wxPoint(10, 10)));
    EXPECT_FALSE(button->HitsCircle(wxPoint(0, 0)));

    int context = 0;
    CPaneBase::SetHelpHandler([&](int c) { context = c; });
    wxCommandEvent help(wxEVT_MENU, MapCommandId(kPaneHelpCommand));
    pane->ProcessWindowEvent(help);
    // 23000 is the id TestPane passes to its base class; added to 0x20000, which is 131072, it
    // gives 154072.
    EXPECT_EQ(context, 0x20000 + 23000);
    // Help asked on one of the pane's own controls shows nothing; on the pane itself, the pane's.
    struct HelpCase { wxWindow* origin; int context; };
    for (const HelpCase& c : {HelpCase{button, 0}, HelpCase{pane, 0x20000 + 23000}}) {
        // Reset on each pass, so a value left by an earlier request can't pass for an answer to
        // this one.
        context = 0;
        wxHelpEvent request(wxEVT_HELP, c.origin->GetId());
        // Both requests are sent to the pane, so the id and the event object are what tell it
        // where help was asked.
        request.SetEventObject(c.origin);
        pane->ProcessWindowEvent(request);
        EXPECT_EQ(context, c.context);
    }
    // The handler is shared by all panes and refers to a local variable, so it is removed before
    // the test returns.
    CPaneBase::SetHelpHandler(nullptr);
}

TEST(PaneHolder, RegistersThePlaceholderIds)
{
    RegisterPaneHolderClass();
    for (int id : {374, 379}) {
        // The table gives a pointer to the factory, checked for null before it is called below.
        const PaneFactory* make = GetPaneRuntimeClass(id);
        ASSERT_NE(make, nullptr) << id;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "holder");
        wxWindow* pane = (*make)(frame, id);
        EXPECT_NE(dynamic_cast<CPaneHolder*>(pane), nullptr);
        EXPECT_EQ(pane->GetId(), id);
        // The pane is a child of this frame and is deleted with it, so it needs no cleanup of its
        // own.
        frame->Destroy();
    }
    // The pane table outlives this test, so both entries are taken out again.
    UnregisterPaneClass(374, 374);
    UnregisterPaneClass(379, 379);
    wxTheApp->Yield(true);
}

} // namespace
