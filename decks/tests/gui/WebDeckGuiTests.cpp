// The web deck on a real display: Enter fires the web cue and enters the combo once, a
// combo choice in preview mode only previews, Back and Forward over the history, a
// pop-up asks, Clear History, bookmarks, a "file:///" row dragged out as a path cue, the
// address box's cue to drag, and a local page loaded by a browser the deck steers,
// recorded once loaded.
#include "decks/gui/WebDeck.h"

#include "controls/MRUList.h"
#include "base/CommandIds.h"
#include "decks/gui/DeckToolBars.h"
#include "media/MediaData.h"
#include "model/ItemClipboard.h"
#include "model/MediaItem.h"
#include "output/gui/WebLayer.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/gui/WebView.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

namespace {

class WebDeckWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = wxString::FromUTF8(testsupport::MakeTempDir("webdeckgui"));
        profile = std::make_unique<CProfileFile>(Paths::Join(root, wxT("settings.ini")));
        history = CMRUArray();
        history.Kind = MRU_BROWSERHISTORY;
        WebDeckServices& services = GetWebDeckServices();
        services.profile = [this]() -> IProfileValues* { return profile.get(); };
        services.history = [this] { return &history; };
        services.fire = [this](CMainItem* item, wxWindow* deck) {
            auto* media = dynamic_cast<CMediaItem*>(item);
            fired.push_back(media ? media->Foreground.Path : wxString());
            if (browserHost)
                ShowWebBrowser(browserHost, wxRect(0, 0, 320, 240), deck, media->Foreground.Path, 320);
        };
        services.hasPreviewEngine = [] { return true; };
        services.showInPreview = [this](CMainItem* item, wxWindow*) {
            previewed.push_back(dynamic_cast<CMediaItem*>(item)->Foreground.Path);
            return true;
        };
        services.previewStandsInForOutput = [] { return false; };
        services.ask = [this](const wxString& text, unsigned) {
            asked.push_back(text);
            return answer;
        };
        services.runDrag = [this](wxDataObject& data) {
            dragged.DeleteAll();
            if (auto* custom = dynamic_cast<wxCustomDataObject*>(&data); custom && custom->GetSize()) {
                const auto* bytes = static_cast<const uint8_t*>(custom->GetData());
                ReadFromSharedMemory(std::vector<uint8_t>(bytes, bytes + custom->GetSize()), dragged);
            }
        };
        frame = new wxFrame(nullptr, wxID_ANY, wxT("web"), wxPoint(20, 20), wxSize(420, 640));
    }
    void TearDown() override
    {
        dragged.DeleteAll();
        if (frame)
            frame->Destroy();
        PumpEvents(50);
        GetWebDeckServices() = WebDeckServices();
    }
    CPartWebDeck* MakeDeck()
    {
        pane = new CPaneWebDeck(frame, kWebDeckPaneId);
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        PumpEvents(30);
        return pane->GetDeck();
    }
    wxString Page(const wxString& name, const wxString& body)
    {
        const wxString path = root + "/" + name;
        wxFFile file(path, "w");
        file.Write("<html><body>" + body + "</body></html>");
        return wxFileName::FileNameToURL(wxFileName(path));
    }
    int ComboCount(const wxString& text) const
    {
        int count = 0;
        wxComboBox* combo = pane->GetDeck()->GetUrlCombo();
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            count += combo->GetString(i) == text;
        return count;
    }

    wxString root;
    std::unique_ptr<CProfileFile> profile;
    CMRUArray history;
    std::vector<wxString> fired, previewed, asked;
    int answer = IDYES;
    CMainItemArray dragged;
    wxWindow* browserHost = nullptr;
    wxFrame* frame = nullptr;
    CPaneWebDeck* pane = nullptr;
};

} // namespace

TEST_F(WebDeckWindows, EnterFiresTheAddressAndTheComboTakesItOnce)
{
    CPartWebDeck* deck = MakeDeck();
    EXPECT_TRUE(deck->AreBookmarksShown());
    EXPECT_EQ(deck->GetUrlCombo()->GetValue(), wxT("about:blank"));
    const wxString address = "http://127.0.0.1:9/page";
    deck->GetUrlCombo()->SetValue(address);
    deck->OnUrlCommand();
    deck->OnDocumentComplete(address, nullptr);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], address);
    EXPECT_EQ(ComboCount(address), 1);
    EXPECT_EQ(deck->GetHistoryPosition(), 0);
    ASSERT_EQ(deck->GetHistoryList()->GetItemCount(), 1);

    // "about:blank" is never recorded.
    deck->OnDocumentComplete("about:blank", nullptr);
    EXPECT_EQ(deck->GetHistoryList()->GetItemCount(), 1);

    // In live mode the cue is fired a second time after the busy browser is stopped.
    deck->RunMenuCommand(ID_WEB_LIVE_MODE);
    EXPECT_TRUE(deck->IsLiveMode());
    deck->OnUrlCommand();
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(WebDeckWindows, AChoiceInPreviewModeOnlyPreviewsAndEnterThenFiresIt)
{
    CPartWebDeck* deck = MakeDeck();
    deck->GetUrlCombo()->Append("http://127.0.0.1:9/other");
    deck->OnUrlChosen(1);
    EXPECT_TRUE(fired.empty());
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(previewed[0], wxT("http://127.0.0.1:9/other"));
    ASSERT_NE(deck->GetCurrentItem(), nullptr);
    deck->OnUrlCommand();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], wxT("http://127.0.0.1:9/other"));
}

TEST_F(WebDeckWindows, BackAndForwardWalkTheHistory)
{
    for (const char* address : {"http://127.0.0.1:9/1", "http://127.0.0.1:9/2", "http://127.0.0.1:9/3"})
        history.AddItem(address, 4, false);
    CPartWebDeck* deck = MakeDeck();
    EXPECT_EQ(deck->GetUrlCombo()->GetString(0), wxT("http://127.0.0.1:9/3"));
    deck->GetUrlCombo()->SetValue("http://127.0.0.1:9/3");
    deck->GoToUrl();
    EXPECT_FALSE(deck->IsCommandEnabled(ID_WEB_FORWARD));
    EXPECT_TRUE(deck->IsCommandEnabled(ID_WEB_BACK));
    deck->HistoryBack();
    EXPECT_EQ(deck->GetHistoryPosition(), 1);
    EXPECT_EQ(deck->LiveCue().Foreground.Path, wxT("http://127.0.0.1:9/2"));
    EXPECT_EQ(dynamic_cast<CMediaItem*>(deck->GetNextItem())->Foreground.Path, wxT("http://127.0.0.1:9/3"));
    // Pages loaded away from the newest position are not recorded.
    deck->OnDocumentComplete("http://127.0.0.1:9/2", nullptr);
    EXPECT_EQ(deck->GetHistoryList()->GetItemCount(), 3);
    deck->HistoryForward();
    EXPECT_EQ(deck->GetHistoryPosition(), 0);
    EXPECT_EQ(deck->LiveCue().Foreground.Path, wxT("http://127.0.0.1:9/3"));
    EXPECT_EQ(deck->GetNextItem(), nullptr);
}

TEST_F(WebDeckWindows, PopUpAsksAndClearHistoryKeepsTheFirstComboEntry)
{
    history.AddItem("http://127.0.0.1:9/a", 4, false);
    history.AddItem("http://127.0.0.1:9/b", 4, false);
    CPartWebDeck* deck = MakeDeck();
    answer = IDNO;
    deck->OnPopupRequest("http://127.0.0.1:9/pop");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].Contains("http://127.0.0.1:9/pop"));
    EXPECT_NE(deck->GetCurrentAddress(), wxT("http://127.0.0.1:9/pop"));

    deck->ClearRecentUrls(true);
    EXPECT_EQ(deck->GetHistoryList()->GetItemCount(), 2);
    answer = IDYES;
    deck->OnPopupRequest("http://127.0.0.1:9/pop");
    EXPECT_EQ(deck->GetCurrentAddress(), wxT("http://127.0.0.1:9/pop"));
    EXPECT_EQ(deck->GetHistoryPosition(), 0);
    deck->ClearRecentUrls(true);
    EXPECT_EQ(deck->GetHistoryList()->GetItemCount(), 0);
    EXPECT_EQ(deck->GetUrlCombo()->GetCount(), 1u);
    EXPECT_EQ(int(history.size()), history.FixedCount);
}

TEST_F(WebDeckWindows, BookmarksAreKeptAndAFileRowDragsOutAsAPathCue)
{
    CPartWebDeck* deck = MakeDeck();
    deck->SetCurrentAddress("http://127.0.0.1:9/Mark");
    EXPECT_TRUE(deck->IsCommandEnabled(ID_WEB_BOOKMARK_PAGE));
    deck->AddBookmark();
    deck->SetCurrentAddress("HTTP://127.0.0.1:9/mark");
    EXPECT_FALSE(deck->IsCommandEnabled(ID_WEB_BOOKMARK_PAGE));
    EXPECT_EQ(deck->GetBookmarksList()->GetItemCount(), 1);
    frame->Destroy();
    frame = nullptr;
    PumpEvents(30);
    EXPECT_EQ(profile->GetProfileString(kWebFavoriteSection, "Item0"), wxT("http://127.0.0.1:9/Mark"));

    frame = new wxFrame(nullptr, wxID_ANY, wxT("web"), wxPoint(20, 20), wxSize(420, 640));
    deck = MakeDeck();
    deck->StartListDrag("file:///tmp/page%20one.html");
    ASSERT_EQ(dragged.GetSize(), 1);
    auto* cue = dynamic_cast<CMediaItem*>(dragged.GetAt(0));
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->GetCueType(), CueTypeWeb);
    EXPECT_EQ(cue->Foreground.SourceType, kSourceFile);
    EXPECT_EQ(cue->Foreground.Path, wxT("/tmp/page one.html"));
}

// The address box drags the address it shows as a web cue, a "file:///" address as well
// (the box names pages, not files), and nothing while it is empty; it drags from the
// globe at its start.
TEST_F(WebDeckWindows, TheAddressBoxDragsTheAddressShownAsAWebCue)
{
    CPartWebDeck* deck = MakeDeck();
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(deck->GetUrlCombo()->GetHandle()));
    ASSERT_TRUE(entry && GTK_IS_ENTRY(entry));
    EXPECT_EQ(gtk_entry_get_icon_storage_type(GTK_ENTRY(entry), GTK_ENTRY_ICON_PRIMARY), GTK_IMAGE_PIXBUF);
    for (const char* text : {"about:blank", "http://127.0.0.1:9/page", "file:///tmp/page%20one.html"}) {
        SCOPED_TRACE(text);
        const wxString address(text);
        deck->GetUrlCombo()->ChangeValue(address);
        const std::unique_ptr<CMainItem> cue = deck->GetDragItem();
        auto* media = dynamic_cast<CMediaItem*>(cue.get());
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->GetCueType(), CueTypeWeb);
        EXPECT_EQ(media->Foreground.SourceType, kSourceWeb);
        EXPECT_EQ(media->Foreground.Path, address);
    }
    deck->GetUrlCombo()->ChangeValue(wxString());
    EXPECT_EQ(deck->GetDragItem(), nullptr);
}

TEST_F(WebDeckWindows, ALocalPageLoadedByTheBrowserIsRecordedOnce)
{
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web engine";
    browserHost = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(320, 240));
    CPartWebDeck* deck = MakeDeck();
    const wxString first = Page("first.html", "one");
    deck->GetUrlCombo()->SetValue(first);
    deck->OnUrlCommand();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetHistoryList()->GetItemCount() == 1; }, 10000));
    EXPECT_EQ(deck->GetHistoryList()->GetItemText(0), first);
    EXPECT_EQ(ComboCount(first), 1);
    ASSERT_NE(FindWebBrowser(browserHost), nullptr);
    EXPECT_EQ(FindWebBrowser(browserHost)->GetCurrentURL(), first);
}

TEST_F(WebDeckWindows, TheDeckMenuOffersHelpAndCloseDeckAndItsOwnItemsDoNothing)
{
    std::vector<int> closed, helped;
    GetWebDeckServices().closePane = [&](int id) { closed.push_back(id); };
    GetWebDeckServices().help = [&](int context) { helped.push_back(context); };
    MakeDeck();
    std::vector<wxString> labels;
    int choice = wxID_NONE;
    SetDeckMenuAnswer([&](const wxMenu& menu) {
        labels.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        return choice == wxID_NONE ? choice : MapCommandId(choice);
    });
    const auto askMenu = [&](int chosen) {
        choice = chosen;
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, pane->GetId(), wxDefaultPosition);
        event.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(event);
    };
    askMenu(6550);
    EXPECT_EQ(labels, (std::vector<wxString>{"Web", "Source", "-", "Help", "Close Deck"}));
    askMenu(6555);
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(helped.empty());
    askMenu(kDeckMenuHelp);
    askMenu(kDeckMenuCloseDeck);
    EXPECT_EQ(helped, std::vector<int>{14});
    EXPECT_EQ(closed, std::vector<int>{kWebDeckPaneId});
    SetDeckMenuAnswer(nullptr);
}
