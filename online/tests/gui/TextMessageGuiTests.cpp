// The message box pane (5021) in a main window: sending and its log, incoming messages
// and the rules that keep them out of the log, the history, the pane opening itself.
#include "controls/gui/ControlHooks.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/TooltipControls.h"
#include "frame/gui/MainFrame.h"
#include "online/gui/TextMessageControl.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stands in for the stored settings: section and key are joined with a backslash into one map key,
// and numbers are kept as decimal text, so both kinds of value share one map.
class MemoryProfile : public IProfileValues {
public:
    wxString GetProfileString(const wxString& section, const wxString& key, const wxString& fallback) override
    {
        const auto found = values.find(section + "\\" + key);
        // A stored empty string counts as found and is returned as it is; the fallback serves
        // missing keys alone.
        return found == values.end() ? fallback : found->second;
    }
    int GetProfileInt(const wxString& section, const wxString& key, int fallback) override
    {
        long value = fallback;
        // The fallback makes the trip as text, so a missing key with fallback 7 becomes "7" and is
        // read back as 7.
        GetProfileString(section, key, wxString::Format("%d", fallback)).ToLong(&value);
        return int(value);
    }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        values[section + "\\" + key] = value;
        return true;
    }
    bool WriteProfileInt(const wxString& section, const wxString& key, int value) override
    {
        return WriteProfileString(section, key, wxString::Format("%d", value));
    }
    std::map<wxString, wxString> values;
};

// Each test gets a real main window, with the profile and the hooks swapped for ones that record
// into the fixture. The old ones are kept and put back, because the lambdas hold a pointer to this
// fixture and must not outlive it.
class TextMessagePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedProfile = GetControlsProfile();
        // Seeded out of alphabetical order, so a test can tell a sorted list from one in slot
        // order.
        m_profile.values["Synchora\\SynchoraMessageMRU0"] = "zebra";
        m_profile.values["Synchora\\SynchoraMessageMRU1"] = "apple";
        SetControlsProfile(&m_profile);
        m_savedHooks = GetTextMessageHooks();
        // Answers true, as a send that worked, and records the kind and the bytes instead of
        // passing them on.
        GetTextMessageHooks().send = [this](int kind, const std::string& payload) {
            m_sent.emplace_back(kind, payload);
            return true;
        };
        GetTextMessageHooks().flashOnMessage = [this] { return m_flashOption; };
        GetTextMessageHooks().flash = [this] { ++m_flashes; };
        RegisterTextMessagePane();
        m_manager = new CMyDocManager;
        m_frame = new CMainFrame(m_manager, "main");
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion. The yield lets that happen while
        // the document manager, the hooks and the profile the window was made with are still in
        // place.
        m_frame->Destroy();
        wxTheApp->Yield(true);
        delete m_manager;
        UnregisterPaneClass(PaneTextMessage, PaneTextMessage);
        GetTextMessageHooks() = m_savedHooks;
        SetControlsProfile(m_savedProfile);
    }
    CTextMessageControl* MakePane()
    {
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value; callers assert on the returned pointer instead.
        EXPECT_TRUE(CreateQuiverPane(*m_frame));
        PumpEvents(50);
        return CTextMessageControl::Current();
    }
    // Calls SendText directly and so skips the Enter event, which has a test of its own.
    void Type(CTextMessageControl* pane, const wxString& text)
    {
        pane->GetMessageBox()->SetValue(text);
        pane->SendText();
    }

    MemoryProfile m_profile;
    IProfileValues* m_savedProfile = nullptr;
    TextMessageHooks m_savedHooks;
    std::vector<std::pair<int, std::string>> m_sent;
    bool m_flashOption = true;
    int m_flashes = 0;
    CMyDocManager* m_manager = nullptr;
    CMainFrame* m_frame = nullptr;
};

TEST_F(TextMessagePaneTest, MadeHiddenWithItsHistoryInOrder)
{
    EXPECT_EQ(CTextMessageControl::Current(), nullptr);
    CTextMessageControl* pane = MakePane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(m_frame->GetPane(PaneTextMessage), pane);
    EXPECT_FALSE(m_frame->IsPaneOpen(PaneTextMessage));
    EXPECT_EQ(m_frame->FindDockingPane(PaneTextMessage)->caption, "Messagebox");
    CEnterComboBox* box = pane->GetMessageBox();
    ASSERT_EQ(box->GetCount(), 2u);
    // The order is alphabetical although "zebra" sits in slot 0 of the profile.
    EXPECT_EQ(box->GetString(0), "apple");
    EXPECT_EQ(box->GetString(1), "zebra");
}

TEST_F(TextMessagePaneTest, SendingLogsSendsAndKeepsTheText)
{
    CTextMessageControl* pane = MakePane();
    ASSERT_NE(pane, nullptr);
    Type(pane, "Hello");
    EXPECT_EQ(pane->GetLogText(), "CV:Hello\n");
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], std::make_pair(22, std::string("Hello")));
    EXPECT_EQ(pane->GetMessageBox()->GetValue(), "");
    // A sent text goes to the front, ahead of "apple", and slot 0 of the profile already holds it
    // without the pane being closed.
    EXPECT_EQ(pane->GetMessageBox()->GetString(0), "Hello");
    EXPECT_EQ(m_profile.values["Synchora\\SynchoraMessageMRU0"], "Hello");

    // An empty box sends kind 23 and logs nothing.
    Type(pane, "");
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[1], std::make_pair(23, std::string()));
    EXPECT_EQ(pane->GetLogText(), "CV:Hello\n");

    // A text longer than a header can frame leaves cut, and the log says so.
    Type(pane, wxString('x', 300));
    ASSERT_EQ(m_sent.size(), 3u);
    // Of the 300 characters typed, 255 go out.
    EXPECT_EQ(m_sent[2].second, std::string(255, 'x'));
    EXPECT_TRUE(pane->GetLogText().EndsWith("The message was cut to 255 characters.\n"));

    // Text goes out in the Windows code page.
    Type(pane, wxString::FromUTF8("Caf\xc3\xa9"));
    // The two UTF-8 bytes c3 a9 leave as the single byte e9.
    EXPECT_EQ(m_sent[3].second, std::string("Caf\xe9"));
}

TEST_F(TextMessagePaneTest, IncomingMessagesAndTheirRules)
{
    CTextMessageControl* pane = MakePane();
    ASSERT_NE(pane, nullptr);
    ASSERT_FALSE(m_frame->IsPaneOpen(PaneTextMessage));
    // One call on a closed pane does three things: it opens the pane, logs the text behind "SY:"
    // and asks for attention once.
    pane->ShowIncoming("Welcome");
    EXPECT_TRUE(m_frame->IsPaneOpen(PaneTextMessage));
    EXPECT_EQ(pane->GetLogText(), "SY:Welcome\n");
    EXPECT_EQ(m_flashes, 1);

    // The same text again is not logged, but still opens the closed pane.
    m_frame->ClosePane(PaneTextMessage);
    pane->ShowIncoming("Welcome");
    EXPECT_TRUE(m_frame->IsPaneOpen(PaneTextMessage));
    EXPECT_EQ(pane->GetLogText(), "SY:Welcome\n");

    // Own messages echoed, anything with "CV:", and empty texts stay out.
    Type(pane, "Hello");
    // "x CV:y" shows that the mark is looked for anywhere in the text, not just at its start.
    for (const char* echo : {"CV: Hello", "x CV:y", ""})
        pane->ShowIncoming(echo);
    EXPECT_EQ(pane->GetLogText(), "SY:Welcome\nCV:Hello\n");

    pane->ShowIncoming("Other");
    // "Welcome" is logged again because "Other" came in between: a repeat is judged against the
    // latest message, not against the whole log.
    pane->ShowIncoming("Welcome");
    EXPECT_EQ(pane->GetLogText(), "SY:Welcome\nCV:Hello\nSY:Other\nSY:Welcome\n");
    // Three flashes for the three logged messages, "Welcome", "Other" and "Welcome"; the direct
    // repeat and the three filtered texts added none.
    EXPECT_EQ(m_flashes, 3);

    // With the option off a logged message does not ask for attention.
    m_flashOption = false;
    // The hook reads m_flashOption at the time of the call, so changing the field is enough and
    // the hook need not be set again.
    pane->ShowIncoming("Quiet");
    EXPECT_EQ(m_flashes, 3);

    pane->ClearLog();
    EXPECT_EQ(pane->GetLogText(), "");
}

TEST_F(TextMessagePaneTest, OpensWideEnoughForItsSendButton)
{
    // A main window of a small screen's size; the toolkit keeps a side's docks within
    // a share of the window, whatever the window manager did with it meanwhile.
    m_frame->SetSize(1280, 800);
    PumpEvents(50);
    CTextMessageControl* pane = MakePane();
    ASSERT_NE(pane, nullptr);
    pane->ShowIncoming("Welcome");
    // Opening the pane changes the docking layout; the rectangles below mean something only once
    // that has settled.
    PumpEvents(100);
    ASSERT_TRUE(pane->IsShownOnScreen());
    // A rectangle made from a size starts at (0, 0), the same client coordinates in which GetRect
    // gives a child's place.
    const wxRect inside(pane->GetClientSize());
    EXPECT_TRUE(inside.Contains(pane->GetSendButton()->GetRect())) << pane->GetSendButton()->GetRect().GetRight() << " of "
                                                                   << inside.width;
    EXPECT_TRUE(inside.Contains(pane->GetMessageBox()->GetRect()));
}

TEST_F(TextMessagePaneTest, EnterInTheBoxSends)
{
    CTextMessageControl* pane = MakePane();
    ASSERT_NE(pane, nullptr);
    pane->GetMessageBox()->SetValue("Ping");
    // The event is built by hand with the box's id and handed to the pane. ProcessEvent returns
    // after the handlers have run, so the result can be checked at once.
    wxCommandEvent enter(EVT_ENTER_COMBO, ID_ENTER_COMBO_MESSAGE);
    enter.SetEventObject(pane->GetMessageBox());
    pane->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].second, "Ping");
}

}   // namespace
