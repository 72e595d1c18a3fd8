// The element deck on a real display: the palette from the profile, the greyed kinds
// following their sources, the cue a dragged element carries, reordering in both views
// and the view and order kept in the profile.
#include "decks/gui/ElementPane.h"
#include "media/MediaData.h"
#include "model/ItemClipboard.h"
#include "model/MediaItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

namespace {

// Drives the element deck's pane inside a real frame, with the services it asks for replaced by
// lambdas over the fixture's fields. A test writes profile values if it needs them, calls
// MakePane, changes a source such as dvd or capture, and reads back the rows, the recorded
// commands and the dragged cue. BeginDrag reaches the replaced runDrag before it returns, so the
// drag is judged from inside, where the during hook plays the drop target. The services object is
// shared beyond the fixture, which is why TearDown puts a default one back once the frame is gone.
class ElementWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("elements"));
        profile = std::make_unique<CProfileFile>(Paths::Join(folder, wxT("settings.ini")));
        ElementDeckServices& services = GetElementDeckServices();
        services.profile = [this]() -> IProfileValues* { return profile.get(); };
        // Read at the time of the call, so a test may change dvd or capture after the pane is
        // built; the rows follow when the pane asks again.
        services.availability.dvdInDrive = [this] { return dvd; };
        services.availability.firstCaptureDevice = [this] { return capture; };
        services.sendCommand = [this](int command) { commands.push_back(command); };
        services.runDrag = [this](wxDataObject& data) {
            // Emptied first, so a drag that carries nothing leaves a size of 0 instead of the
            // previous drag's cue.
            dragged.DeleteAll();
            if (auto* custom = dynamic_cast<wxCustomDataObject*>(&data); custom && custom->GetSize()) {
                const auto* bytes = static_cast<const uint8_t*>(custom->GetData());
                ReadFromSharedMemory(std::vector<uint8_t>(bytes, bytes + custom->GetSize()), dragged);
            }
            // Noted while the drag is still running, because IsDragging is false again once
            // BeginDrag has returned.
            draggingSeen = pane->IsDragging();
            typeSeen = pane->GetDragCueType();
            // Most tests set no hook, and calling an empty std::function would throw.
            if (during)
                during();
        };
        frame = new wxFrame(nullptr, wxID_ANY, wxT("elements"), wxPoint(20, 20), wxSize(300, 640));
    }
    void TearDown() override
    {
        dragged.DeleteAll();
        // A test that closes the frame itself sets the pointer to null, so it is not destroyed
        // twice.
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window is deferred; the events let the pane go while the services
        // and the profile are still in place.
        PumpEvents(30);
        GetElementDeckServices() = ElementDeckServices();
    }
    // Profile values must be written before this call, since the pane shows the stored order as
    // soon as it is built.
    CPaneElements* MakePane()
    {
        pane = new CPaneElements(frame, kElementsPaneId);
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        // A frame fits its single child to the client area on a size event; the tests that use
        // item rectangles need that layout settled.
        frame->SendSizeEvent();
        PumpEvents(80);
        return pane;
    }
    // Searches by name, because a greyed row's data is kNoElement and no longer tells its kind.
    // Gives -1 when the kind is not shown.
    int RowOf(int kind) const
    {
        for (int row = 0; row < pane->GetRowCount(); ++row)
            if (pane->GetRowText(row) == GetElementDisplayName(kind))
                return row;
        return -1;
    }
    std::vector<wxString> Texts() const
    {
        std::vector<wxString> texts;
        for (int row = 0; row < pane->GetRowCount(); ++row)
            texts.push_back(pane->GetRowText(row));
        return texts;
    }

    std::unique_ptr<CProfileFile> profile;
    bool dvd = false;
    wxString capture;
    std::vector<int> commands;
    CMainItemArray dragged;
    bool draggingSeen = false;
    int typeSeen = 0;
    std::function<void()> during;
    wxFrame* frame = nullptr;
    // Owned by the frame, so it must not be used after the frame is destroyed.
    CPaneElements* pane = nullptr;
};

} // namespace

TEST_F(ElementWindows, FreshProfileShowsEveryKindInIndexOrderAsAList)
{
    MakePane();
    ASSERT_EQ(pane->GetRowCount(), kElementCount);
    // With no stored order the row number is the kind itself: row 0 shows the name of kind 0.
    for (int row = 0; row < kElementCount; ++row)
        EXPECT_EQ(pane->GetRowText(row), GetElementDisplayName(row));
    EXPECT_FALSE(pane->IsIconView());
    EXPECT_EQ(CPaneElements::Current(), pane);
}

TEST_F(ElementWindows, TheDvdRowFollowsTheDrivesAndAGreyedRowDoesNothing)
{
    MakePane();
    // Looked up once: availability changes a row's data and image in place, not its position.
    const int row = RowOf(ElementVideoDvd);
    EXPECT_EQ(pane->GetRowData(row), kNoElement);
    EXPECT_EQ(pane->GetRowImage(row), 20);
    EXPECT_EQ(pane->GetRowData(RowOf(ElementVideoFeed)), kNoElement);
    pane->ActivateRow(row);
    EXPECT_TRUE(commands.empty());
    // An unavailable row drags no cue and the type that makes none.
    pane->BeginDrag(row);
    EXPECT_TRUE(draggingSeen);
    EXPECT_EQ(typeSeen, kNoElement);
    EXPECT_EQ(dragged.GetSize(), 0);
    EXPECT_FALSE(pane->IsDragging());

    dvd = true;
    pane->RefreshAvailability();
    EXPECT_EQ(pane->GetRowData(row), ElementVideoDvd);
    EXPECT_EQ(pane->GetRowImage(row), ElementVideoDvd);
    pane->ActivateRow(row);
    // One command from two activations: the greyed one before added nothing.
    EXPECT_EQ(commands, std::vector<int>{kInsertDvdCommand});
    pane->BeginDrag(row);
    ASSERT_EQ(dragged.GetSize(), 1);
    auto* video = dynamic_cast<CMediaItem*>(dragged[0]);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetCueType(), 3);
    EXPECT_EQ(video->Foreground.SourceType, kSourceDvd);
    EXPECT_EQ(typeSeen, 3);

    dvd = false;
    pane->RefreshAvailability();
    EXPECT_EQ(pane->GetRowData(row), kNoElement);
}

TEST_F(ElementWindows, TheListsInnerWindowEnteredOrFocusedAsksTheSourcesAgain)
{
    MakePane();
    const int row = RowOf(ElementVideoDvd);
    // The rows are drawn, and mouse and focus events arrive, in the list's inner window.
    ASSERT_FALSE(pane->GetList()->GetChildren().empty());
    wxWindow* inner = pane->GetList()->GetChildren().front();
    struct Case {
        bool dvd;
        wxEventType type;
    };
    // The drive starts empty and its state flips with each case, so a row that missed an event
    // would still show the previous answer and fail.
    for (const Case c : {Case{true, wxEVT_ENTER_WINDOW}, Case{false, wxEVT_SET_FOCUS}, Case{true, wxEVT_SET_FOCUS},
                         Case{false, wxEVT_ENTER_WINDOW}}) {
        dvd = c.dvd;
        if (c.type == wxEVT_ENTER_WINDOW) {
            wxMouseEvent enter(wxEVT_ENTER_WINDOW);
            enter.SetEventObject(inner);
            // Sent straight to the inner window: mouse and focus events do not travel up to
            // parents, so a handler on the list alone would not see them.
            inner->GetEventHandler()->ProcessEvent(enter);
        } else {
            wxFocusEvent focus(wxEVT_SET_FOCUS, inner->GetId());
            focus.SetEventObject(inner);
            inner->GetEventHandler()->ProcessEvent(focus);
        }
        EXPECT_EQ(pane->GetRowData(row), c.dvd ? ElementVideoDvd : kNoElement) << c.dvd;
        EXPECT_EQ(pane->GetRowImage(row), c.dvd ? ElementVideoDvd : 20) << c.dvd;
    }
}

TEST_F(ElementWindows, BlackDraggedIsAColourCueWithoutADragType)
{
    MakePane();
    pane->BeginDrag(RowOf(ElementBlack));
    ASSERT_EQ(dragged.GetSize(), 1);
    auto* picture = dynamic_cast<CMediaItem*>(dragged[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetCueType(), 2);
    EXPECT_EQ(picture->Background.SourceType, kSourceColor);
    EXPECT_EQ(picture->Background.BackgroundColor, 0);
    EXPECT_EQ(picture->Title, GetElementDisplayName(ElementBlack));
    // The cue is carried all the same; compare the DVD row, whose drag reports type 3.
    EXPECT_EQ(typeSeen, kNoElement);
    EXPECT_TRUE(draggingSeen);

    capture = wxT("USB Camera");
    pane->RefreshAvailability();
    pane->BeginDrag(RowOf(ElementVideoFeed));
    ASSERT_EQ(dragged.GetSize(), 1);
    auto* feed = dynamic_cast<CMediaItem*>(dragged[0]);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->Foreground.SourceType, kSourceCapture);
    EXPECT_EQ(feed->Foreground.Path, wxT("USB Camera"));
}

TEST_F(ElementWindows, ListViewDropBelowTheRowsMovesToTheEndAndTheOrderIsKept)
{
    profile->WriteProfileInt(kElementOrderSection, wxT("Text"), 0);
    profile->WriteProfileInt(kElementOrderSection, wxT("Comment"), 1);
    // Black shares position 1 with Comment, and both are shown, Comment first. The kinds written
    // as -1 are hidden, and so is PDF with 18.
    profile->WriteProfileInt(kElementOrderSection, wxT("Black"), 1);
    for (int kind : {ElementLyric, ElementBible, ElementGraphic, ElementAnimation, ElementVideoFile, ElementVideoDvd,
                     ElementVideoFeed, ElementSlideShow, ElementWeb, ElementSound, ElementSection, ElementScriptControl,
                     ElementSoundControl, ElementWhite})
        profile->WriteProfileInt(kElementOrderSection, GetElementKind(kind)->profileKey, -1);
    profile->WriteProfileInt(kElementOrderSection, wxT("PDF"), 18);
    MakePane();
    const std::vector<wxString> before = {GetElementDisplayName(ElementText), GetElementDisplayName(ElementComment),
                                          GetElementDisplayName(ElementBlack)};
    ASSERT_EQ(Texts(), before);

    CDraggedList* list = pane->GetList();
    wxRect last;
    ASSERT_TRUE(list->GetItemRect(2, last));
    const wxPoint below(last.x + 4, last.GetBottom() + 20);
    during = [&] {
        EXPECT_EQ(list->DragOver(below), wxDragCopy);
        EXPECT_TRUE(list->IsMarkShown());
        // The bar lies on the first pixel line under the last row.
        EXPECT_EQ(list->GetBarPosition(), last.GetBottom() + 1);
        EXPECT_TRUE(list->Drop(below));
    };
    pane->BeginDrag(0);
    EXPECT_FALSE(list->IsMarkShown());
    EXPECT_EQ(Texts(), (std::vector<wxString>{before[1], before[2], before[0]}));
    // A drag from elsewhere is refused.
    EXPECT_EQ(list->DragOver(below), wxDragNone);

    // Closing the pane stores the order: the shared position 1 becomes 0 and 1, Text follows at 2,
    // and PDF is written as -1. The default of -5 would show a missing value.
    frame->Destroy();
    frame = nullptr;
    PumpEvents(30);
    EXPECT_EQ(profile->GetProfileInt(kElementOrderSection, wxT("Comment"), -5), 0);
    EXPECT_EQ(profile->GetProfileInt(kElementOrderSection, wxT("Black"), -5), 1);
    EXPECT_EQ(profile->GetProfileInt(kElementOrderSection, wxT("Text"), -5), 2);
    EXPECT_EQ(profile->GetProfileInt(kElementOrderSection, wxT("PDF"), -5), -1);
    EXPECT_EQ(profile->GetProfileInt(wxT("Element Deck"), wxT("Icon Current Style"), -5), 0);
}

TEST_F(ElementWindows, IconViewMovesByTheMarkedIconAndNotOntoItsOwnMark)
{
    MakePane();
    pane->RunMenuCommand(ID_ELEMENT_ICON_VIEW);
    PumpEvents(50);
    EXPECT_TRUE(pane->IsIconView());
    EXPECT_TRUE(pane->GetList()->HasFlag(wxLC_ICON));
    CDraggedList* list = pane->GetList();
    wxRect first, own;
    ASSERT_TRUE(list->GetItemRect(0, first));
    ASSERT_TRUE(list->GetItemRect(3, own));
    // Onto its own icon: nothing moves.
    during = [&] {
        // Just right of the middle of icon 3 the mark is 3, the dragged row's own place, so Drop
        // answers false.
        const wxPoint point(own.x + own.width / 2 + 1, own.y + own.height / 2);
        list->DragOver(point);
        EXPECT_EQ(list->GetInsertMark(), 3);
        EXPECT_FALSE(list->Drop(point));
    };
    pane->BeginDrag(3);
    EXPECT_EQ(pane->GetRowText(3), GetElementDisplayName(3));
    // The left half of the first icon: the row goes first.
    during = [&] {
        const wxPoint point(first.x + 1, first.y + first.height / 2);
        list->DragOver(point);
        EXPECT_EQ(list->GetInsertMark(), 0);
        EXPECT_TRUE(list->Drop(point));
    };
    pane->BeginDrag(3);
    // Row 3 is put before row 0, so the former first row is now at 1; the row's data moves along
    // with its text.
    EXPECT_EQ(pane->GetRowText(0), GetElementDisplayName(3));
    EXPECT_EQ(pane->GetRowText(1), GetElementDisplayName(0));
    EXPECT_EQ(pane->GetRowData(0), 3);

    frame->Destroy();
    frame = nullptr;
    PumpEvents(30);
    EXPECT_EQ(profile->GetProfileInt(wxT("Element Deck"), wxT("Icon Current Style"), -5), 1);
}
