// The web deck on a real display: Enter fires the web cue and enters the combo once, a
// combo choice in preview mode only previews, Back and Forward over the history, a
// pop-up asks, Clear History, bookmarks, a "file:///" row dragged out as a path cue, the
// address box's cue to drag, a local page loaded by a browser the deck steers, recorded
// once loaded, and what the deck takes from a drag and a drop.
#include "decks/gui/WebDeck.h"

#include "controls/MRUList.h"
#include "base/CommandIds.h"
#include "decks/gui/DeckToolBars.h"
#include "firing/CueEngine.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "media/MediaData.h"
#include "model/ItemClipboard.h"
#include "model/gui/ItemClipboardGui.h"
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
#include <wx/dnd.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

namespace {

// Tests the web deck with its services replaced by lambdas that record what the deck fires,
// previews, asks and drags. Nothing is loaded unless a test sets browserHost, so most tests report
// a finished page themselves through OnDocumentComplete. SetUp installs the services and a frame,
// and MakeDeck then builds the pane and returns its deck; history entries have to be in place
// before that call. Profile and history belong to the fixture and outlive the frame, so a second
// deck made in the same test finds what the first one left.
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
            // With a host window the cue also opens a real browser, which is given the deck as the
            // window to report to. Without one, firing only records the path.
            if (browserHost)
                ShowWebBrowser(browserHost, wxRect(0, 0, 320, 240), deck, media->Foreground.Path, 320);
        };
        services.hasPreviewEngine = [] { return true; };
        // Returning true tells the deck that the preview took the cue. As the preview does not
        // stand in for the output here, previewed and fired stay separate lists.
        services.showInPreview = [this](CMainItem* item, wxWindow*) {
            previewed.push_back(dynamic_cast<CMediaItem*>(item)->Foreground.Path);
            return true;
        };
        services.previewStandsInForOutput = [] { return false; };
        // Stands in for the message box. It answers with the fixture's answer, Yes unless a test
        // changes it, and keeps the question for checking.
        services.ask = [this](const wxString& text, unsigned) {
            asked.push_back(text);
            return answer;
        };
        // Stands in for the drag loop, which would wait for a real mouse. The cues are rebuilt
        // from the bytes offered, so a test sees what a drop target would receive and not the
        // deck's own objects.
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
        // The array holds cues created while reading the dragged bytes, and they are deleted here
        // because no one else owns them.
        dragged.DeleteAll();
        if (frame)
            frame->Destroy();
        PumpEvents(50);
        GetWebDeckServices() = WebDeckServices();
        // Some tests install drop services that refer to their own local variables. Resetting them
        // keeps those references from reaching the next test.
        CueDropServices() = CueListDropServices();
    }
    // Needs a live frame and replaces pane, so a deck pointer from an earlier call must not be
    // used after that deck's frame has gone.
    CPartWebDeck* MakeDeck()
    {
        pane = new CPaneWebDeck(frame, kWebDeckPaneId);
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        PumpEvents(30);
        return pane->GetDeck();
    }
    // Writes a small page into the test folder and returns its file address. The file is closed
    // when the function returns, so the caller can load the address at once.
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
        // The comparison adds 1 for a match and 0 otherwise. It is exact, so an address in other
        // letter case is not counted.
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
    // No browser runs here, so the test reports the loaded page itself. Enter and the finished
    // load both name the same address, and the combo still has to hold it once.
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
    // One cue came from the first Enter and two come from this one in live mode, which makes
    // three.
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(WebDeckWindows, AChoiceInPreviewModeOnlyPreviewsAndEnterThenFiresIt)
{
    CPartWebDeck* deck = MakeDeck();
    // The new combo holds a single entry, so the appended address gets index 1, the index chosen
    // in the next line.
    deck->GetUrlCombo()->Append("http://127.0.0.1:9/other");
    deck->OnUrlChosen(1);
    EXPECT_TRUE(fired.empty());
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(previewed[0], wxT("http://127.0.0.1:9/other"));
    // The previewed cue is kept as the current item. Enter then fires that address although the
    // test never typed it into the box.
    ASSERT_NE(deck->GetCurrentItem(), nullptr);
    deck->OnUrlCommand();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], wxT("http://127.0.0.1:9/other"));
}

TEST_F(WebDeckWindows, BackAndForwardWalkTheHistory)
{
    // Added before the deck is made because the deck fills its combo from the history. The latest
    // addition comes first: page 3 is at index 0 and page 1 at index 2.
    for (const char* address : {"http://127.0.0.1:9/1", "http://127.0.0.1:9/2", "http://127.0.0.1:9/3"})
        history.AddItem(address, 4, false);
    CPartWebDeck* deck = MakeDeck();
    EXPECT_EQ(deck->GetUrlCombo()->GetString(0), wxT("http://127.0.0.1:9/3"));
    deck->GetUrlCombo()->SetValue("http://127.0.0.1:9/3");
    deck->GoToUrl();
    // Positions count from the newest entry. At 0 there is nothing newer, so Forward is off while
    // Back is on.
    EXPECT_FALSE(deck->IsCommandEnabled(ID_WEB_FORWARD));
    EXPECT_TRUE(deck->IsCommandEnabled(ID_WEB_BACK));
    // Back raises the position from 0 to 1, which is page 2, and leaves page 3 as the next item.
    // Forward lowers it to 0 again, and at the newest page there is no next item.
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
    // With No as the answer the pop-up's address is not taken, and the first ClearRecentUrls below
    // leaves both history rows in place.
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
    // Clearing removes the entries down to the fixed ones, so the size equals FixedCount and need
    // not be zero.
    EXPECT_EQ(int(history.size()), history.FixedCount);
}

TEST_F(WebDeckWindows, BookmarksAreKeptAndAFileRowDragsOutAsAPathCue)
{
    CPartWebDeck* deck = MakeDeck();
    deck->SetCurrentAddress("http://127.0.0.1:9/Mark");
    EXPECT_TRUE(deck->IsCommandEnabled(ID_WEB_BOOKMARK_PAGE));
    deck->AddBookmark();
    // The same address in other letter case counts as already bookmarked, so the command is
    // disabled.
    deck->SetCurrentAddress("HTTP://127.0.0.1:9/mark");
    EXPECT_FALSE(deck->IsCommandEnabled(ID_WEB_BOOKMARK_PAGE));
    EXPECT_EQ(deck->GetBookmarksList()->GetItemCount(), 1);
    // The profile is read after the deck has gone, so the check covers what remains once the pane
    // is closed. The deck pointer is invalid from here until MakeDeck returns a new one.
    frame->Destroy();
    frame = nullptr;
    PumpEvents(30);
    EXPECT_EQ(profile->GetProfileString(kWebFavoriteSection, "Item0"), wxT("http://127.0.0.1:9/Mark"));

    frame = new wxFrame(nullptr, wxID_ANY, wxT("web"), wxPoint(20, 20), wxSize(420, 640));
    deck = MakeDeck();
    // A row with a file address becomes a cue with a file source: the scheme is removed and %20 is
    // turned back into a space. The page does not have to exist for this.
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
    // In GTK an editable combo box is a container whose child is the text entry. The icon belongs
    // to that entry, so it has to be looked up there.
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
        // Unlike a dragged list row, a file address from the box stays a web source and keeps its
        // %20.
        EXPECT_EQ(media->Foreground.SourceType, kSourceWeb);
        EXPECT_EQ(media->Foreground.Path, address);
    }
    deck->GetUrlCombo()->ChangeValue(wxString());
    EXPECT_EQ(deck->GetDragItem(), nullptr);
}

TEST_F(WebDeckWindows, ALocalPageLoadedByTheBrowserIsRecordedOnce)
{
    // The remaining steps need a real browser, so the test is skipped where no web engine is
    // available.
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web engine";
    // Has to be set before Enter, because the fire service looks at it to decide whether to open a
    // browser. The window is a child of the frame and goes with it.
    browserHost = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(320, 240));
    CPartWebDeck* deck = MakeDeck();
    const wxString first = Page("first.html", "one");
    deck->GetUrlCombo()->SetValue(first);
    deck->OnUrlCommand();
    // Loading is asynchronous and the row appears only once the browser has reported the page to
    // the deck, so the test pumps events until then or until the limit runs out.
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
    // Answers the deck menu in place of a user: it notes the labels, with a dash for a separator,
    // and returns the chosen command under its mapped id. wxID_NONE is passed through unmapped
    // because it is not a command.
    SetDeckMenuAnswer([&](const wxMenu& menu) {
        labels.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        return choice == wxID_NONE ? choice : MapCommandId(choice);
    });
    // Opens the menu through a context menu event, as a right click would, with the given command
    // as the answer to it.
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
    // The answer function refers to local variables of this test, so it is removed before they go
    // out of scope.
    SetDeckMenuAnswer(nullptr);
}

namespace {

// The deck's data object after a drop of cues in the program's format, or of files.
std::unique_ptr<wxDataObjectComposite> DroppedData(std::vector<std::unique_ptr<CMainItem>> cues,
                                                   const std::vector<wxString>& files = {})
{
    auto data = std::make_unique<wxDataObjectComposite>();
    // The cue format is added as the preferred one. The composite owns both data objects and
    // deletes them.
    data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    data->Add(new wxFileDataObject);
    // Cues take precedence: if there are any, the files are ignored and only one of the two
    // formats is filled.
    if (!cues.empty()) {
        CMainItemArray list;
        for (auto& cue : cues)
            list.Add(cue.get());
        const std::vector<uint8_t> block = CopyToSharedMemory(list);
        // The list only borrowed the cues. Emptying it without deleting leaves them to the unique
        // pointers, and the block already holds its own copy of the data.
        list.RemoveAll();
        data->SetData(GetScriptClipboardFormat(), block.size(), block.data());
    } else {
        wxString uris;
        // File names are handed over in GTK's form, a list of file addresses each ended by CR LF.
        // A file called page one.html therefore appears as page%20one.html.
        for (const wxString& file : files)
            uris += wxFileName::FileNameToURL(wxFileName(file)) + "\r\n";
        const wxScopedCharBuffer text = uris.utf8_str();
        data->SetData(wxDF_FILENAME, text.length(), text.data());
    }
    return data;
}

std::unique_ptr<CMainItem> WebCue(const wxString& address)
{
    auto cue = std::make_unique<CMediaItem>(CueTypeWeb);
    cue->SetContent(address, kSourceWeb);
    return cue;
}

// Builds the vector by moving because a braced list would have to copy its elements, which unique
// pointers do not allow. An empty second cue is left out.
std::vector<std::unique_ptr<CMainItem>> Cues(std::unique_ptr<CMainItem> first, std::unique_ptr<CMainItem> second = {})
{
    std::vector<std::unique_ptr<CMainItem>> cues;
    cues.push_back(std::move(first));
    if (second)
        cues.push_back(std::move(second));
    return cues;
}

} // namespace

// While the program's own drag runs its cues are known: only one web cue is answered copy.
// Another program's drag is answered copy and judged at the drop.
TEST_F(WebDeckWindows, ADragOfOursIsTakenOverTheDeckOnlyWhenItIsOneWebCue)
{
    CPartWebDeck* deck = MakeDeck();
    CMainItemArray own;
    bool dragging = false;
    // A null pointer means that no drag of the program's own is running, while a pointer to an
    // empty array means one that carries no cue. The two are answered differently: copy for the
    // first, none for the second.
    CueDropServices().ownDragCues = [&]() -> const CMainItemArray* { return dragging ? &own : nullptr; };
    struct Case {
        const char* name;
        std::vector<int> types;
        wxDragResult answer;
    };
    const Case cases[] = {
        {"OneWebCue", {CueTypeWeb}, wxDragCopy},
        {"TwoWebCues", {CueTypeWeb, CueTypeWeb}, wxDragNone},
        {"OneSoundCue", {CueTypeSound}, wxDragNone},
        {"NoCue", {}, wxDragNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own.DeleteAll();
        for (int type : c.types)
            own.Add(new CMediaItem(type));
        dragging = true;
        EXPECT_EQ(deck->DragEffect(), c.answer);
        // The toolkit suggests a move, but the target answers copy or none, so the source is never
        // told that its cue was moved away.
        EXPECT_EQ(deck->GetDropTarget()->OnDragOver(5, 5, wxDragMove), c.answer);
        dragging = false;
        // The array still holds the cues of the case, but with dragging off they are not offered,
        // and the answer is copy even for two cues or a sound cue.
        EXPECT_EQ(deck->DragEffect(), wxDragCopy) << "another program's drag";
    }
    own.DeleteAll();
}

// A right-button drag of ours ends with the drop menu, Move never offered; only Copy drops.
TEST_F(WebDeckWindows, ARightButtonDropAsksTheDropMenuAndDropsOnlyOnCopy)
{
    CPartWebDeck* deck = MakeDeck();
    bool right = false;
    int answerMenu = 0;
    std::vector<unsigned> allowed;
    CueListDropServices& drop = CueDropServices();
    drop.isOwnRightButtonDrag = [&] { return right; };
    // Stands in for the drop menu: it notes the effects offered and returns the command chosen for
    // the case, where 0 means the menu was cancelled.
    drop.trackDropMenu = [&](wxWindow* window, unsigned, unsigned effects, int, int) {
        EXPECT_EQ(window, deck);
        allowed.push_back(effects);
        return answerMenu;
    };
    struct Case {
        const char* name;
        bool right;
        int answer;
        bool taken;
    };
    const Case cases[] = {
        {"LeftButtonDropsWithoutMenu", false, 0, true},
        {"CopyHere", true, ID_DECK_DROP_COPY_HERE, true},
        {"MoveHereIsNoCopy", true, ID_DECK_DROP_MOVE_HERE, false},
        {"Cancel", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        right = c.right;
        answerMenu = c.answer;
        allowed.clear();
        fired.clear();
        // Each case has its own address. The box still shows the one from the last drop taken, so
        // with a shared address a refused drop would look like a taken one.
        const wxString address = wxString("http://127.0.0.1:9/") + c.name;
        auto data = DroppedData(Cues(WebCue(address)));
        EXPECT_EQ(deck->DropData(*data, wxPoint(10, 10)), c.taken ? wxDragCopy : wxDragNone);
        // A left-button drop must not open the menu at all, so nothing is noted. A right-button
        // drop opens it exactly once, with copy as the only effect.
        EXPECT_EQ(allowed, c.right ? std::vector<unsigned>{CueDropCopy} : std::vector<unsigned>{});
        EXPECT_EQ(fired, c.taken ? std::vector<wxString>{address} : std::vector<wxString>{});
        EXPECT_EQ(deck->GetUrlCombo()->GetValue() == address, c.taken);
    }
}

// A dropped HTML file or one chosen with "Open File..." shows its plain path in the box and
// the browser is sent its file address; other drops change nothing.
TEST_F(WebDeckWindows, ADroppedOrOpenedHtmlFileShowsItsPathAndLoadsItsFileAddress)
{
    CPartWebDeck* deck = MakeDeck();
    // The space in the name makes the plain path and the file address differ, so the checks below
    // can tell which of the two was used.
    const wxString page = root + "/page one.html";
    const wxString other = root + "/other.html";
    for (const wxString& path : {page, other})
        wxFFile(path, "w").Write("<html><body>x</body></html>");
    // This file exists as well, so it is refused for not being a page and not for being missing.
    const wxString text = root + "/notes.txt";
    wxFFile(text, "w").Write("x");
    const wxString start = deck->GetUrlCombo()->GetValue();

    struct Refused {
        const char* name;
        std::unique_ptr<wxDataObjectComposite> data;
    };
    // Two pages are refused although each alone would be taken, and the same holds for two web
    // cues: a drop has to bring exactly one item.
    Refused refused[] = {
        {"TwoFiles", DroppedData({}, {page, other})},
        {"NotAPage", DroppedData({}, {text})},
        {"TwoWebCues", DroppedData(Cues(WebCue("http://127.0.0.1:9/a"), WebCue("http://127.0.0.1:9/b")))},
        {"ASoundCue", DroppedData(Cues(std::make_unique<CMediaItem>(CueTypeSound)))},
    };
    for (Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(deck->DropData(*r.data, wxPoint(10, 10)), wxDragNone);
        EXPECT_TRUE(fired.empty());
        EXPECT_EQ(deck->GetUrlCombo()->GetValue(), start);
    }

    auto data = DroppedData({}, {page});
    EXPECT_EQ(deck->DropData(*data, wxPoint(10, 10)), wxDragCopy);
    // The box and the current address keep the path as the user knows it, while the fired cue
    // carries the file address with %20 for the space.
    EXPECT_EQ(deck->GetUrlCombo()->GetValue(), page);
    EXPECT_EQ(deck->GetCurrentAddress(), page);
    EXPECT_EQ(deck->GetHistoryPosition(), 0);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], wxFileName::FileNameToURL(wxFileName(page)));

    // Takes the place of the file dialog and returns the second page. Opening it adds one firing
    // to that of the drop, two in all.
    GetWebDeckServices().chooseHtmlFile = [&](wxWindow*) { return other; };
    deck->RunMenuCommand(ID_WEB_OPEN_FILE);
    EXPECT_EQ(deck->GetUrlCombo()->GetValue(), other);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], wxFileName::FileNameToURL(wxFileName(other)));
}
