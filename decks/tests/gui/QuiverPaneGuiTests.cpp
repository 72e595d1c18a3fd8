// The Quiver pane on a real display: keying a message and the clock through the key
// items and the keyed state, the remembered list and its file, the countdown, the
// toggles kept in the profile, and Space on the key buttons playing the next cue.
#include "base/CommandIds.h"
#include "controls/gui/TimeCtrl.h"
#include "decks/gui/QuiverPane.h"
#include "model/KeyItem.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>

namespace {

// Tests the Quiver pane with its services replaced by lambdas over the fixture's own fields, so a
// keyed state, a key item or a display refresh ends up in a member the test can read. SetUp
// installs the services and a frame, MakePane then builds the pane inside it, and the tests drive
// its decks by calling methods or sending events. The clock works on key item 2 and the message on
// key item 3. A test that needs a second pane calls CloseFrame, makes a new frame and calls
// MakePane again; the folder, profile, key items and state carry over.
class QuiverWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = wxString::FromUTF8(testsupport::MakeTempDir("quiver"));
        profile = std::make_unique<CProfileFile>(Paths::Join(folder, wxT("settings.ini")));
        for (auto& key : keys)
            key = std::make_unique<CKeyItem>();
        QuiverServices& services = GetQuiverServices();
        services.profile = [this]() -> IProfileValues* { return profile.get(); };
        // The index is not checked here, so it has to lie in 0 to 3, the size of keys.
        services.keyItem = [this](int index) { return keys[index].get(); };
        services.keyState = [this] { return state; };
        services.setKeyState = [this](uint32_t s) { state = s; };
        // Both refresh services record the key that the state selects at the moment of the call,
        // so a state changed afterwards does not alter what was recorded.
        services.reshowNotik = [this] { shown.push_back(NotikShownKey(state)); };
        services.updateNotikDisplay = [this] { shown.push_back(NotikShownKey(state)); };
        services.showProperties = [this](int command, int index) { properties.emplace_back(command, index); };
        services.messageListPath = [this] { return Paths::Join(folder, wxT("NotikList.txt")); };
        services.makePanicPane = [this](wxWindow* parent) -> wxWindow* {
            panic = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(120, 40));
            return panic;
        };
        services.panicMenu = [] {
            auto menu = std::make_unique<wxMenu>();
            menu->Append(MapCommandId(8976), wxT("Logo"));
            return menu;
        };
        frame = new wxFrame(nullptr, wxID_ANY, wxT("quiver"), wxPoint(20, 20), wxSize(320, 400));
        services.mainWindow = [this] { return static_cast<wxWindow*>(frame); };
        // Command ids are mapped back before they are recorded, so tests compare them with the
        // program's own numbers.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { commands.push_back(UnmapCommandId(event.GetId())); });
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        // A frame's Destroy only schedules the deletion. The events pumped here let it happen
        // while the services, whose lambdas use this fixture, are still in place.
        PumpEvents(30);
        GetQuiverServices() = QuiverServices();
    }

    // Needs a live frame. The pane is a child of that frame and goes with it, so the pointer kept
    // here is not to be deleted.
    CQuiverPane* MakePane()
    {
        pane = new CQuiverPane(frame, kQuiverPaneId);
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        // Forces a layout at the frame's present size; the pumping after it lets queued size and
        // paint events finish.
        frame->SendSizeEvent();
        PumpEvents(50);
        return pane;
    }
    // Closes the pane as the program would in the middle of a test. Clearing frame keeps TearDown
    // from destroying it twice; pane and panic stay dangling until MakePane runs again.
    void CloseFrame()
    {
        frame->Destroy();
        frame = nullptr;
        PumpEvents(30);
    }
    // Sends key down and key up straight to the window's handler, so the result depends neither on
    // keyboard focus nor on the display server.
    void PressKey(wxWindow* window, int key, bool shift = false)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.m_shiftDown = shift;
        down.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(down);
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = key;
        up.m_shiftDown = shift;
        up.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(up);
    }
    wxString KeyedText(int index) const { return keys[index]->StageData.StageText; }

    wxString folder;
    std::unique_ptr<CProfileFile> profile;
    std::unique_ptr<CKeyItem> keys[4];
    // Bit mask of the keyed items. Clock and message each have a bit, and both may be set at once.
    uint32_t state = 0;
    std::vector<int> shown;
    std::vector<std::pair<int, int>> properties;
    std::vector<int> commands;
    wxFrame* frame = nullptr;
    wxWindow* panic = nullptr;
    CQuiverPane* pane = nullptr;
};

} // namespace

TEST_F(QuiverWindows, EnterKeysTheMessageAndAKeyedMessageHidesTheClockUntilItGoes)
{
    MakePane();
    CNotikClockDlg* clock = pane->GetClockDeck();
    CNotikDlg* message = pane->GetMessageDeck();
    // The time is in milliseconds: 125000 is 125 seconds, or 2 minutes and 5 seconds, hence the
    // text 02:05 below.
    clock->SetTime(125000);
    clock->ShowKey();
    EXPECT_EQ(state, uint32_t(NotikClockBit));
    EXPECT_EQ(KeyedText(2), "02:05");
    EXPECT_EQ(shown.back(), 2);
    EXPECT_EQ(clock->GetKeyButtonImage(), 29965);
    EXPECT_EQ(message->GetKeyButtonImage(), 693);

    // ChangeValue sends no text event, so whatever happens next comes from the Enter event alone.
    message->GetMessageCombo()->ChangeValue(wxT("Cars in the lot, lights on"));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, IDC_NOTIK_MESSAGES);
    enter.SetEventObject(message->GetMessageCombo());
    message->GetMessageCombo()->GetEventHandler()->ProcessEvent(enter);
    // The clock's bit stays set under the message. Only the key chosen for the output moves from 2
    // to 3, which is why the clock can return without being keyed again.
    EXPECT_EQ(state, uint32_t(NotikClockBit | NotikMessageBit));
    EXPECT_EQ(KeyedText(3), "Cars in the lot, lights on");
    EXPECT_EQ(shown.back(), 3);   // the message alone on the output
    EXPECT_EQ(message->GetMessageCombo()->GetCount(), 1u);
    EXPECT_EQ(message->GetKeyButtonImage(), 29965);
    EXPECT_EQ(pane->GetDeckText(3), "Cars in the lot, lights on");
    EXPECT_EQ(pane->GetDeckText(2), "02:05");
    EXPECT_EQ(pane->GetDeckText(1), wxString());

    // The key button toggles: the message goes and the clock comes back.
    message->Toggle();
    EXPECT_EQ(state, uint32_t(NotikClockBit));
    EXPECT_EQ(shown.back(), 2);
    clock->Toggle();
    EXPECT_EQ(state, 0u);
    // With no bit left in the state the shown key is -1, not an index into keys.
    EXPECT_EQ(shown.back(), -1);
    EXPECT_EQ(clock->GetKeyButtonImage(), 693);
}

// Both display flags start out on, so one click on each button brings them to 0. With no display
// left there is nowhere to key to and the key button is disabled; turning one of the two back on
// is enough to enable it.
TEST_F(QuiverWindows, DisplayChoicesGoToTheKeyItemAndNoneDisablesTheKeyButton)
{
    MakePane();
    CNotikDlg* message = pane->GetMessageDeck();
    for (CIconButton* button : {message->GetMainButton(), message->GetStageButton()}) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(keys[3]->TextOnMainDisplay, 0);
    EXPECT_EQ(keys[3]->TextOnStageDisplay, 0);
    EXPECT_FALSE(message->GetKeyButton()->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, IDC_NOTIK_STAGE);
    click.SetEventObject(message->GetStageButton());
    message->GetStageButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(keys[3]->TextOnStageDisplay, 1);
    EXPECT_TRUE(message->GetKeyButton()->IsEnabled());
}

TEST_F(QuiverWindows, MessagesAreRememberedInTheFileAndClearEmptiesTheList)
{
    {
        // 25 notes, each followed by an empty line. The empty lines are skipped and the list stops
        // at 20, so Note 1 to Note 20 are loaded and Note 21 to Note 25 are not.
        std::string lines;
        for (int n = 1; n <= 25; ++n)
            lines += "Note " + std::to_string(n) + "\r\n\r\n";
        // The temporary file object closes at the end of the statement, so the text is on disk
        // before the pane reads it.
        wxFFile(Paths::Join(folder, wxT("NotikList.txt")), "wb").Write(lines.data(), lines.size());
    }
    MakePane();
    CNotikDlg* message = pane->GetMessageDeck();
    ASSERT_EQ(message->GetMessageCombo()->GetCount(), 20u);
    EXPECT_EQ(message->GetMessageCombo()->GetValue(), "Note 1");
    // A known message keyed stays where it is; a new one goes first and pushes Note 20 out.
    message->GetMessageCombo()->ChangeValue(wxT("Note 7"));
    message->ShowKey();
    EXPECT_EQ(message->GetMessageCombo()->GetString(6), "Note 7");
    // Welcome goes in at index 0 and would make 21 entries. The last one, Note 20, drops out,
    // which leaves Note 19 at the end of the saved file.
    message->GetMessageCombo()->ChangeValue(wxT("Welcome"));
    message->ShowKey();
    EXPECT_EQ(message->GetMessageCombo()->GetString(0), "Welcome");
    EXPECT_EQ(message->GetMessageCombo()->GetCount(), 20u);
    CloseFrame();

    CNotikMessageList saved;
    saved.Load(Paths::Join(folder, wxT("NotikList.txt")));
    ASSERT_EQ(saved.Entries().size(), 20u);
    EXPECT_EQ(saved.Entries().front(), "Welcome");
    EXPECT_EQ(saved.Entries().back(), "Note 19");

    // The mainWindow service reads the frame member on each call and so returns this new frame.
    // The menu handler from SetUp was bound to the old one, so commands records nothing from here
    // on.
    frame = new wxFrame(nullptr, wxID_ANY, wxT("quiver"), wxPoint(20, 20), wxSize(320, 400));
    MakePane();
    message = pane->GetMessageDeck();
    EXPECT_EQ(message->GetMessageCombo()->GetCount(), 20u);
    // Set directly instead of through ShowKey, so that Clear has a keyed message to take down and
    // the list is not touched first.
    state = NotikMessageBit;
    message->Clear();
    EXPECT_EQ(message->GetMessageCombo()->GetCount(), 0u);
    EXPECT_EQ(message->GetMessageCombo()->GetValue(), wxString());
    EXPECT_EQ(state, 0u);
}

TEST_F(QuiverWindows, CountdownStepsTheKeyedClockAndStopsASecondAfterZero)
{
    // Has to be set before the pane is made, because the clock takes its starting time from the
    // key item.
    keys[2]->Reserved = 2000;
    MakePane();
    CNotikClockDlg* clock = pane->GetClockDeck();
    EXPECT_EQ(clock->GetTime(), 2000);   // the time comes from the key item
    clock->ShowKey();
    clock->PlayPause();
    EXPECT_TRUE(clock->IsRunning());
    // Steps by hand, one second each: 2000 to 1000 shows 00:01, 1000 to 0 shows 00:00 with the
    // clock still running, and the third step stops it with the time left at 0.
    clock->Tick();
    EXPECT_EQ(KeyedText(2), "00:01");
    clock->Tick();
    EXPECT_EQ(KeyedText(2), "00:00");
    EXPECT_TRUE(clock->IsRunning());
    clock->Tick();
    EXPECT_FALSE(clock->IsRunning());
    EXPECT_EQ(clock->GetTimeCtrl()->GetValue(), 0);

    // Reset takes the key item's time again; Clear sets 0 and takes the key down.
    wxCommandEvent reset(wxEVT_BUTTON, IDC_NOTIK_RESET);
    clock->FindWindow(IDC_NOTIK_RESET)->GetEventHandler()->ProcessEvent(reset);
    // Getting 2000 back shows that counting down did not change the time stored in the key item.
    EXPECT_EQ(clock->GetTime(), 2000);
    clock->Clear();
    EXPECT_EQ(clock->GetTime(), 0);
    EXPECT_EQ(state, 0u);
}

TEST_F(QuiverWindows, TogglesAreKeptInTheProfile)
{
    MakePane();
    EXPECT_FALSE(pane->GetClockDeck()->IsShown());   // both hidden by default
    EXPECT_FALSE(pane->GetMessageDeck()->IsShown());
    pane->ToggleClockDeck();
    pane->ToggleMessageDeck();
    pane->ToggleMessageDeck();
    // The default of -1 tells a missing value from a stored one. The clock was toggled once and
    // reads 1; the message was toggled twice and reads 0, which proves that the hidden state is
    // written too.
    EXPECT_EQ(profile->GetProfileInt(wxT("QuiverDeck"), wxT("ClockState"), -1), 1);
    EXPECT_EQ(profile->GetProfileInt(wxT("QuiverDeck"), wxT("KeyState"), -1), 0);
    EXPECT_EQ(pane->GetPanicPane(), panic);
    CloseFrame();

    frame = new wxFrame(nullptr, wxID_ANY, wxT("quiver"), wxPoint(20, 20), wxSize(320, 400));
    MakePane();
    EXPECT_TRUE(pane->GetClockDeck()->IsShown());
    EXPECT_FALSE(pane->GetMessageDeck()->IsShown());
}

TEST_F(QuiverWindows, SpaceOnTheKeyButtonsPlaysTheNextOrPreviousCue)
{
    // Written before the pane is made so that the message deck, hidden by default, is shown from
    // the start.
    profile->WriteProfileInt(wxT("QuiverDeck"), wxT("KeyState"), 1);
    MakePane();
    CNotikDlg* message = pane->GetMessageDeck();
    message->GetMessageCombo()->ChangeValue(wxT("Hello"));
    for (CIconButton* button : {message->GetKeyButton(), message->GetMainButton(), message->GetStageButton()}) {
        commands.clear();
        const int onMain = keys[3]->TextOnMainDisplay;
        PressKey(button, WXK_SPACE);
        PressKey(button, WXK_SPACE, true);
        // Waits for both commands, so one that reaches the frame through the event queue is
        // counted as well.
        PumpUntil([&] { return commands.size() >= 2; });
        // Space alone gives 32782 and Shift with Space gives 32783, in the order pressed. The
        // unchanged state and display flag below show that the key did not also click the button.
        EXPECT_EQ(commands, (std::vector<int>{32782, 32783})) << button->GetId();
        EXPECT_EQ(state, 0u) << "the button was not pressed";
        EXPECT_EQ(keys[3]->TextOnMainDisplay, onMain);
    }
}

TEST_F(QuiverWindows, EditAsksTheMainWindowForTheKeyItemOfTheDeck)
{
    MakePane();
    // Sent to the deck itself under the mapped id, as a menu choice would arrive. Each deck has to
    // add its own item index, 3 for the message and 2 for the clock.
    wxCommandEvent edit(wxEVT_MENU, MapCommandId(ID_NOTIK_EDIT));
    pane->GetMessageDeck()->GetEventHandler()->ProcessEvent(edit);
    wxCommandEvent editClock(wxEVT_MENU, MapCommandId(ID_CLOCK_EDIT));
    pane->GetClockDeck()->GetEventHandler()->ProcessEvent(editClock);
    EXPECT_EQ(properties, (std::vector<std::pair<int, int>>{{ID_EDIT_MESSAGE_ITEM, 3}, {ID_EDIT_CLOCK_ITEM, 2}}));
}
