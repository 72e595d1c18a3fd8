// The Text pane: its history of ten quick texts (a new one pushes the oldest out, a
// chosen one moves to the front, the template carried over), the combo that lists it,
// the automatic title, the page list, F2 with the editor focused, saving a text and the
// preview-source slots.
#include "frame/gui/TesselPane.h"

#include "base/CommandIds.h"
#include "frame/gui/FrameHooks.h"
#include "frame/tests/gui/MainFrameFixture.h"
#include "base/GlobalHelpers.h"

#include "controls/gui/ControlHooks.h"
#include "editor/TextControl.h"
#include "editor/gui/TextControlWindow.h"
#include "firing/FiringHost.h"
#include "model/CueTemplates.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "output/gui/PreviewEditWnd.h"
#include "output/gui/PreviewWnd.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

class RecordingHost : public CQuietFiringHost {
public:
    std::vector<std::pair<CMainItem*, int32_t>> fires;
    bool FireItem(CMainItem* item, int, wxEvtHandler*, uint32_t, int, int) override
    {
        fires.emplace_back(item, item ? item->CurrentPage : -2);
        return true;
    }
};

void Settle()
{
    for (int i = 0; i < 10; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

struct TesselTest : ::testing::Test {
    std::unique_ptr<CTextItem> slots[CTesselHistory::kCount];
    RecordingHost firing;
    wxFrame* frame = nullptr;
    CPaneTessel* pane = nullptr;

    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        SetFiringHost(&firing);
        for (auto& slot : slots) {
            slot = std::make_unique<CTextItem>();
            slot->Foreground.SourceType = -1;
        }
        TesselPaneHooks() = CTesselPaneHooks{};
        TesselPaneHooks().history = [this] { return slots; };
    }
    void Open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "text", wxDefaultPosition, wxSize(360, 460));
        pane = new CPaneTessel(frame, 5005);
        frame->Show();
        pane->OnInitialUpdate();
        Settle();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        Settle();
        SetFiringHost(nullptr);
        TesselPaneHooks() = CTesselPaneHooks{};
        MessageBoxTestMode::Clear();
    }
    // Entry i gets a title of its own.
    void Name(int i, const wxString& title)
    {
        slots[i]->SetTitle(title);
        slots[i]->Foreground.SourceType = kSourceEmbeddedText;
    }
};

TEST_F(TesselTest, HistoryKeepsTenAndMovesTheChosenToTheFront)
{
    CTesselHistory history(slots);
    std::vector<CTextItem*> made;
    for (int i = 0; i < 11; ++i) {
        history.NewCue();
        made.push_back(history.Entry(0));
        history.Entry(0)->SetTitle(wxString::Format("t%d", i));
    }
    // Eleven new cues leave ten: the first one is gone, the newest in front.
    for (int i = 0; i < CTesselHistory::kCount; ++i)
        EXPECT_EQ(history.Entry(i), made[10 - i]) << i;
    EXPECT_EQ(history.ComboNames().size(), 10u);
    EXPECT_EQ(history.ComboNames()[0], "t10");

    // Entry 4 to the front, 0-3 to places 1-4, the rest stay.
    std::vector<CTextItem*> before;
    for (int i = 0; i < CTesselHistory::kCount; ++i)
        before.push_back(history.Entry(i));
    EXPECT_TRUE(history.Choose(4));
    const std::vector<CTextItem*> expected = {before[4], before[0], before[1], before[2], before[3],
                                              before[5], before[6], before[7], before[8], before[9]};
    for (int i = 0; i < CTesselHistory::kCount; ++i)
        EXPECT_EQ(history.Entry(i), expected[i]) << i;
    EXPECT_FALSE(history.Choose(0));
    EXPECT_FALSE(history.Choose(10));

    // Emptied entries leave the combo with the current cue only.
    history.Clear();
    EXPECT_EQ(history.ComboNames().size(), 1u);
}

TEST_F(TesselTest, NewCueTakesThePreviousTemplateAndTheNewTitle)
{
    CTesselHistory history(slots);
    slots[0]->Template = "NoSuchTemplate";
    slots[0]->Foreground.SourceType = kSourceEmbeddedText;
    history.NewCue();
    EXPECT_EQ(history.Entry(0)->GetName(), NewTextCueTitle());
    EXPECT_EQ(history.Entry(0)->Foreground.SourceType, kSourceEmbeddedText);
    EXPECT_EQ(history.Entry(0)->GetCurrentPage(true), -1);
    EXPECT_EQ(history.Entry(1)->Template, "NoSuchTemplate");
    // A gap in the filled entries ends the combo's list, so combo index = entry index.
    Name(3, "third");
    EXPECT_EQ(history.ComboNames().size(), 2u);   // entry 0, entry 1 (filled above)
}

TEST_F(TesselTest, NewCueGetsThePreviousNamedTemplateElseTheDefault)
{
    // Two text templates in a folder of the test's own; "Plain" is the default.
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("quicktemplates")) + "/";
    CueTemplateEnvironment env;
    env.templatesFolder = [folder] { return folder; };
    env.userDataFolder = [folder] { return folder; };
    TheCueTemplates().SetEnvironment(std::move(env));
    TheCueTemplates().DefaultTemplateNames().fill(wxString());
    for (const char* name : {"Warm", "Plain"}) {
        auto templ = std::make_unique<CTextItem>();
        templ->Template = name;
        CScriptDoc doc(true);
        doc.Cues.Add(templ.release());
        ASSERT_TRUE(doc.OnSaveDocument(TheCueTemplates().GetTemplateFileName(CueTypeText, name)));
        doc.Cues.DeleteAll();
    }
    TheCueTemplates().DefaultTemplateNames()[CueTypeText] = "Plain";
    TheCueTemplates().ReloadTemplates(-1);
    ASSERT_NE(TheCueTemplates().FindTemplate(CueTypeText, "Warm"), nullptr);

    CTesselHistory history(slots);
    struct Case { const char* previous; const char* expected; };
    for (const Case c : {Case{"Warm", "Warm"}, Case{"", "Plain"}}) {
        history.Entry(0)->Template = c.previous;
        history.NewCue();
        EXPECT_EQ(history.Entry(0)->Template, c.expected) << "after a cue with template '" << c.previous << "'";
    }
    TheCueTemplates().Clear();
    TheCueTemplates().DefaultTemplateNames().fill(wxString());
    TheCueTemplates().SetEnvironment({});
}

TEST_F(TesselTest, PaneComboFollowsTheHistory)
{
    Name(1, "one");
    Name(2, "two");
    Open();
    wxComboBox* combo = pane->GetHistoryCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(pane->GetToolBar(), nullptr);
    // The empty current cue became a new text cue.
    EXPECT_EQ(combo->GetString(0), NewTextCueTitle());
    EXPECT_EQ(combo->GetCount(), 3u);
    // The closed box shows its names whole, and the tool bar gives it that room.
    const auto showsWhole = [combo](const wxString& name) {
        wxAuiToolBarItem* item = static_cast<wxAuiToolBar*>(combo->GetParent())->FindTool(combo->GetId());
        const int needed = combo->GetSizeFromTextSize(combo->GetTextExtent(name).x).x;
        return combo->GetSize().x >= needed && item && item->GetMinSize().x >= needed;
    };
    EXPECT_TRUE(showsWhole(NewTextCueTitle()));
    CTextItem* two = slots[2].get();
    pane->ChooseHistoryEntry(2);
    EXPECT_EQ(slots[0].get(), two);
    EXPECT_EQ(combo->GetString(0), "two");
    EXPECT_EQ(combo->GetSelection(), 0);

    // Renaming from the combo's text.
    combo->SetValue("renamed");
    pane->RenameFromCombo();
    EXPECT_EQ(slots[0]->GetName(), "renamed");
    EXPECT_EQ(combo->GetString(0), "renamed");
    combo->SetValue("Welcome and announcements");
    pane->RenameFromCombo();
    EXPECT_TRUE(showsWhole("Welcome and announcements"));

    // Eleven quick texts in the pane leave ten names at most.
    for (int i = 0; i < 11; ++i)
        pane->NewQuickText();
    EXPECT_LE(combo->GetCount(), 10u);
    EXPECT_EQ(combo->GetString(0), NewTextCueTitle());
}

TEST_F(TesselTest, F2FiresAndF10GoesToTheApplicationWithTheEditorFocused)
{
    Open();
    CPreviewWnd* preview = pane->GetPreviewWnd();
    ASSERT_NE(preview, nullptr);
    // A text control in the preview stands for its in-place editor and holds the focus.
    auto* editor = new wxTextCtrl(preview, wxID_ANY, "typed", wxPoint(0, 0), wxSize(120, 24));
    editor->SetFocus();
    Settle();
    // The key as the toolkit hands it out: first from the focused window up its parents.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_F2;
    key.SetEventObject(editor);
    editor->ProcessWindowEvent(key);
    ASSERT_EQ(firing.fires.size(), 1u);
    EXPECT_EQ(firing.fires[0].first, slots[0].get());
    EXPECT_EQ(editor->GetValue(), "typed");
    // F10 goes to the application's function keys, and fires nothing here.
    std::vector<int> translated;
    SetFunctionKeyTranslator([&translated](const wxKeyEvent& e) {
        translated.push_back(e.GetKeyCode());
        return true;
    });
    wxKeyEvent f10(wxEVT_CHAR_HOOK);
    f10.m_keyCode = WXK_F10;
    f10.SetEventObject(editor);
    editor->ProcessWindowEvent(f10);
    SetFunctionKeyTranslator(nullptr);
    EXPECT_EQ(translated, std::vector<int>{WXK_F10});
    EXPECT_EQ(firing.fires.size(), 1u);
    // The main window's Play Text posts command 1023 to the pane.
    wxQueueEvent(pane->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, 1023));
    Settle();
    ASSERT_EQ(firing.fires.size(), 2u);
    EXPECT_EQ(firing.fires[1].first, slots[0].get());
}

TEST_F(TesselTest, PageListShowsAndFiresPagesAndTheSourceSlotsFollow)
{
    Open();
    CTextItem* cue = slots[0].get();
    cue->Slides.RemoveAll();
    for (int i = 0; i < 3; ++i) {
        CVerse slide(SlideText);
        slide.Text = wxString::Format("{\\rtf1\\ansi Page %d\\par}", i + 1);
        cue->Slides.Add(slide);
    }
    cue->SetCurrentPage(0);
    pane->SetPaneItem();
    EXPECT_EQ(pane->GetPageList()->GetItemCount(), 3);
    EXPECT_EQ(pane->GetNextItem()->CurrentPage, 1);

    // The second column shows the page; the first also fires it.
    pane->OnPageClicked(1, false);
    EXPECT_EQ(cue->CurrentPage, 1);
    EXPECT_TRUE(firing.fires.empty());
    pane->OnPageClicked(2, true);
    ASSERT_EQ(firing.fires.size(), 1u);
    EXPECT_EQ(firing.fires[0].second, 2);
    ASSERT_NE(pane->GetLastFiredCopy(), nullptr);
    EXPECT_EQ(pane->GetLastFiredCopy()->CurrentPage, 2);
    // After the last page there is no next item.
    EXPECT_EQ(pane->GetNextItem(), nullptr);

    // Through the mouse on the list's rows: the column under the press decides.
    wxListCtrl* list = pane->GetPageList();
    wxWindow* rows = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (!rows || child->GetSize().y > rows->GetSize().y)
            rows = child;
    ASSERT_NE(rows, nullptr);
    struct Press { int row; bool firstColumn; size_t fires; };
    for (const Press p : {Press{0, false, 1}, Press{1, true, 2}}) {
        wxRect item;
        ASSERT_TRUE(list->GetItemRect(p.row, item));
        const int x = p.firstColumn ? 4 : list->GetColumnWidth(0) + 8;
        const wxPoint at = list->ClientToScreen(wxPoint(x, item.y + item.height / 2));
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(rows->ScreenToClient(at));
        down.SetEventObject(rows);
        rows->ProcessWindowEvent(down);
        Settle();
        EXPECT_EQ(cue->CurrentPage, p.row) << p.row;
        EXPECT_EQ(firing.fires.size(), p.fires) << p.row;
    }
    EXPECT_EQ(pane->GetCurrentItem(), cue);
    EXPECT_EQ(pane->GetSourceId(), 5005);
}

// The main output took another shape: the pane's text laid out for no shape (or the old
// one) is laid out again when the aspect changed, and the pane shows the new pages; a
// change of size alone leaves the pages as they are.
TEST_F(TesselTest, AChangedOutputShapeLaysThePanesTextOutAgain)
{
    Open();
    CTextItem* cue = slots[0].get();
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = "{\\rtf1\\ansi Welcome to our morning service\\par}";
    cue->Slides.Add(slide);
    cue->TextData.SizeScreenX = 0;
    cue->SetCurrentPage(0);
    pane->SetPaneItem();
    ASSERT_TRUE(cue->NeedsRepagination());

    CPaneCue::TellOutputShapeChanged(false);
    EXPECT_TRUE(cue->NeedsRepagination()) << "laid out again without a change of aspect";
    CPaneCue::TellOutputShapeChanged(true);
    EXPECT_FALSE(cue->NeedsRepagination());
    EXPECT_NE(cue->TextData.SizeScreenX, 0);
    EXPECT_EQ(pane->GetPageList()->GetItemCount(), cue->Slides.GetSize());
    EXPECT_EQ(pane->GetCurrentItem(), cue);
}

// The pane's editor is the rich-text control over the preview: keys typed into it reach
// the cue, and Page Down and Page Up in it step the cue's pages.
TEST_F(TesselTest, KeysTypedInThePreviewReachTheCueAndPageKeysStepThePages)
{
    Open();
    CTextItem* cue = slots[0].get();
    cue->Slides.RemoveAll();
    cue->Foreground.SourceType = kSourceEmbeddedText;
    for (const char* text : {"One", "Two"}) {
        CVerse slide(SlideText);
        slide.Text = wxString::Format("{\\rtf1\\ansi %s\\par}", text);
        cue->Slides.Add(slide);
    }
    cue->SetCurrentPage(0);
    pane->SetPaneItem();
    Settle();
    auto* preview = dynamic_cast<CPreviewEditWnd*>(pane->GetPreviewWnd());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return preview->GetEditorWindow() != nullptr; }));
    auto key = [&](wxEventType type, int code, int unicode = 0) {
        wxWindow* editor = preview->GetEditorWindow();
        ASSERT_NE(editor, nullptr);
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_uniChar = unicode;
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
        Settle();
    };
    preview->GetEditControl()->SetSel(3, 3);
    key(wxEVT_CHAR, '!', '!');
    preview->CommitEdit();
    CTextControl plain;
    plain.LoadText(cue->Slides[0].Text, FileTypeRtf, false);
    EXPECT_EQ(plain.GetText(FileTypeWideText, false).Trim(), "One!");

    key(wxEVT_KEY_DOWN, WXK_PAGEDOWN);
    ASSERT_TRUE(PumpUntil([&] { return cue->CurrentPage == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return preview->GetEditControl() != nullptr; }));
    EXPECT_EQ(preview->GetEditControl()->GetText(FileTypeWideText, false).Trim(), "Two");
    // At the last page Page Down stays; Page Up goes back.
    key(wxEVT_KEY_DOWN, WXK_PAGEDOWN);
    Settle();
    EXPECT_EQ(cue->CurrentPage, 1);
    key(wxEVT_KEY_DOWN, WXK_PAGEUP);
    ASSERT_TRUE(PumpUntil([&] { return cue->CurrentPage == 0; }));
    EXPECT_EQ(preview->GetEditControl()->GetText(FileTypeWideText, false).Trim(), "One!");
}

// The pane as the main window makes it (its first update comes with the window's
// InitDialog): a new quick text cue is typed straight into the preview.
TEST_F(TesselTest, ANewQuickTextIsTypedIntoThePreviewOfAPaneTheWindowMade)
{
    frame = new wxFrame(nullptr, wxID_ANY, "text", wxDefaultPosition, wxSize(360, 460));
    pane = new CPaneTessel(frame, 5005);
    frame->Show();
    pane->InitDialog();
    Settle();
    auto* preview = dynamic_cast<CPreviewEditWnd*>(pane->GetPreviewWnd());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->GetHandle()) << "the preview is made by the first update";
    ASSERT_TRUE(PumpUntil([&] { return preview->GetEditorWindow() != nullptr; }))
        << "a new quick text cue is edited in place at once";
    for (const wxChar c : wxString("Welcome")) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = c;
        key.m_uniChar = c;
        key.SetEventObject(preview->GetEditorWindow());
        preview->GetEditorWindow()->GetEventHandler()->ProcessEvent(key);
    }
    Settle();
    // Edit Cue... of the pane's menu hands the cue editor the cue with what was typed.
    wxString handed;
    GetFrameHooks().editPaneCue = [&](wxWindow*, CMainItem& opened) {
        auto* text = dynamic_cast<CTextItem*>(&opened);
        if (text && text->Slides.GetSize() > 0) {
            CTextControl plain;
            plain.LoadText(text->Slides[0].Text, FileTypeRtf, false);
            handed = plain.GetText(FileTypeWideText, false).Trim();
        }
        return true;
    };
    wxCommandEvent editCue(wxEVT_MENU, MapCommandId(kPaneEditCue));
    editCue.SetEventObject(pane);
    pane->ProcessWindowEvent(editCue);
    GetFrameHooks().editPaneCue = nullptr;
    EXPECT_EQ(handed, "Welcome");
    CTextItem* cue = slots[0].get();
    ASSERT_GT(cue->Slides.GetSize(), 0);
    CTextControl plain;
    plain.LoadText(cue->Slides[0].Text, FileTypeRtf, false);
    EXPECT_EQ(plain.GetText(FileTypeWideText, false).Trim(), "Welcome");

    // The pane grows (its tab brought to the front of a taller dock): the editor follows
    // the preview's new picture instead of staying where the small one had it.
    const wxRect before = preview->GetEditorWindow()->GetRect();
    frame->SetSize(wxSize(560, 760));
    Settle();
    ASSERT_TRUE(PumpUntil([&] { return preview->GetEditorWindow() && preview->GetEditorWindow()->GetRect() != before; }));
    EXPECT_TRUE(wxRect(preview->GetClientSize()).Contains(preview->GetEditorWindow()->GetRect()));
    EXPECT_GT(preview->GetEditorWindow()->GetSize().x, before.width);
}

TEST_F(TesselTest, AutoTitleFromTheFirstLineOnlyForANewCue)
{
    Open();
    pane->AutoTitleFromText("  First line  \nsecond line");
    EXPECT_EQ(slots[0]->GetName(), "First line");
    EXPECT_EQ(pane->GetHistoryCombo()->GetString(0), "First line");
    // The cue has a title of its own now: further text leaves it.
    pane->AutoTitleFromText("Other");
    EXPECT_EQ(slots[0]->GetName(), "First line");
}

TEST_F(TesselTest, FailedSaveNamesTheFile)
{
    Open();
    const wxString path = "/nonexistent-folder/inside/quick.rtf";
    TesselPaneHooks().promptSaveText = [&](wxString& name, int& format, wxWindow*) {
        EXPECT_EQ(name, NewTextCueTitle());   // the combo's first entry is proposed
        name = path;
        format = 7;
        return true;
    };
    pane->SaveToTextFile();
    const auto shown = MessageBoxTestMode::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.Contains(path)) << shown[0].text;
}

// The pane's menu as the main window's caption button opens it: Help and Close Deck.
struct TesselMenuTest : MainFrameFixture {
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        for (auto& slot : slots)
            slot = std::make_unique<CTextItem>();
        TesselPaneHooks() = CTesselPaneHooks{};
        TesselPaneHooks().history = [this] { return slots; };
        TesselPaneHooks().menuAnswer = [this](const wxMenu& menu) {
            labels.clear();
            for (const wxMenuItem* item : menu.GetMenuItems())
                labels.push_back(item->GetItemLabelText());
            return pick ? MapCommandId(pick) : wxID_NONE;
        };
        CPaneBase::SetHelpHandler([this](int context) { helps.push_back(context); });
        RegisterTesselPaneClass();
    }
    void TearDown() override
    {
        UnregisterPaneClass(PaneText, PaneText);
        CPaneBase::SetHelpHandler(nullptr);
        TesselPaneHooks() = CTesselPaneHooks{};
        MainFrameFixture::TearDown();
    }
    std::unique_ptr<CTextItem> slots[CTesselHistory::kCount];
    std::vector<wxString> labels;
    std::vector<int> helps;
    int pick = 0;
};

TEST_F(TesselMenuTest, TheCaptionMenuGivesHelpAndClosesThePane)
{
    CMainFrame* frame = Start();
    frame->Show();
    frame->ShowPaneIfClosed(PaneText);
    ASSERT_TRUE(frame->IsPaneOpen(PaneText));
    ASSERT_TRUE(frame->HasMenuButton(PaneText));
    wxWindow* pane = frame->GetPane(PaneText);
    ASSERT_NE(dynamic_cast<CPaneTessel*>(pane), nullptr);

    pick = 40071;
    frame->ShowPaneMenu(PaneText, pane->GetScreenPosition());
    EXPECT_EQ(labels, (std::vector<wxString>{LoadResString(40071), LoadResString(40073)}));
    EXPECT_EQ(helps, std::vector<int>{13});

    // A request passed up by one of the pane's controls is the control's own.
    labels.clear();
    wxContextMenuEvent fromControl(wxEVT_CONTEXT_MENU, pane->GetId(), pane->GetScreenPosition());
    fromControl.SetEventObject(frame);
    pane->GetEventHandler()->ProcessEvent(fromControl);
    EXPECT_TRUE(labels.empty());

    // Dismissed: nothing happens; Close Deck closes the pane.
    pick = 0;
    frame->ShowPaneMenu(PaneText, pane->GetScreenPosition());
    EXPECT_TRUE(frame->IsPaneOpen(PaneText));
    pick = 40073;
    frame->ShowPaneMenu(PaneText, pane->GetScreenPosition());
    EXPECT_FALSE(frame->IsPaneOpen(PaneText));
    EXPECT_EQ(helps.size(), 1u);
    Close(frame);
}

// The window re-lays its panes for new screens: the Text pane's new window starts a new
// quick text cue, and the one typed before is the history's second entry.
TEST_F(TesselMenuTest, ReLaidPanesGiveTheTextPaneANewQuickText)
{
    CMainFrame* frame = Start();
    frame->Show();
    frame->ShowPaneIfClosed(PaneText);
    auto* before = dynamic_cast<CPaneTessel*>(frame->GetPane(PaneText));
    ASSERT_NE(before, nullptr);
    slots[0]->SetTitle("Welcome");
    CTextItem* typed = slots[0].get();

    frame->OnRelayoutPanes();
    wxTheApp->Yield(true);
    auto* after = dynamic_cast<CPaneTessel*>(frame->GetPane(PaneText));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(slots[1].get(), typed);
    EXPECT_EQ(slots[0]->GetName(), LoadResString(51946));
    ASSERT_NE(after->GetHistoryCombo(), nullptr);
    ASSERT_GE(after->GetHistoryCombo()->GetCount(), 2u);
    EXPECT_EQ(after->GetHistoryCombo()->GetString(0), LoadResString(51946));
    EXPECT_EQ(after->GetHistoryCombo()->GetString(1), "Welcome");
    Close(frame);
}

} // namespace
