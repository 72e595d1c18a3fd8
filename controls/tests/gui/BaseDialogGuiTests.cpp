// The base dialog under a real display: keys (function keys first, F10, Enter and
// Escape), the anchor layout after the one-off creation layout, hosted forms' colours,
// idle update handlers and popup items; the base page's modified marking.
#include "controls/gui/BaseDialog.h"
#include "controls/gui/ControlHooks.h"
#include "GuiTestHelpers.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <stdexcept>

namespace {

class TestDialog : public CBaseDialog {
public:
    explicit TestDialog(unsigned templateId = 1000, bool escapeCancels = false)
        : CBaseDialog(templateId, nullptr, "test")
    {
        if (escapeCancels)
            EscapeCancels();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        edit = new wxTextCtrl(this, 1001, "text");
        sizer->Add(edit, 0, wxALL, 10);
        anchored = new wxButton(this, 1002, "anchored");
        sizer->Add(anchored, 0, wxALL, 10);
        sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 10);
        SetSizerAndFit(sizer);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { ++clicks[e.GetId()]; });
        // Counts the keys that reached the dialog (before its own key step), so a test
        // can wait for a key to have been handled.
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            ++keysSeen;
            e.Skip();
        });
    }
    bool OnInitDialog() override
    {
        CBaseDialog::OnInitDialog();
        m_resize.AddControl(1002, ANCHOR_MOVE_RIGHT | ANCHOR_MOVE_DOWN);
        return true;
    }
    wxTextCtrl* edit;
    wxButton* anchored;
    std::map<int, int> clicks;
    int keysSeen = 0;
};

struct MainFrameFixture : ::testing::Test {
    void SetUp() override
    {
        frame = new CountingFrame;
        SetMainFrameWindow(frame);
    }
    void TearDown() override
    {
        SetMainFrameWindow(nullptr);
        SetFunctionKeyTranslator(nullptr);
        frame->Destroy();
        PumpEvents(50);
    }
    CountingFrame* frame = nullptr;
};

void ShowAndFocus(TestDialog* dialog)
{
    dialog->Show();
    dialog->Raise();
    PumpUntil([&] { return dialog->IsShownOnScreen(); });
    // Without a window manager the keyboard follows the pointer.
    wxUIActionSimulator().MouseMove(dialog->GetScreenRect().GetPosition() + wxPoint(5, 5));
    PumpEvents(100);
    dialog->edit->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == dialog->edit; });
}

} // namespace

using BaseDialogKeys = MainFrameFixture;

TEST_F(BaseDialogKeys, EnterAndEscapeNeitherCloseNorPressTheDefaultButton)
{
    auto* dialog = new TestDialog;
    ShowAndFocus(dialog);
    ASSERT_EQ(wxWindow::FindFocus(), dialog->edit);
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    sim.Char(WXK_ESCAPE);
    // A key typed after them arrives once they have been handled.
    sim.Char('z');
    EXPECT_TRUE(PumpUntil([&] { return dialog->edit->GetValue().Contains("z"); }));
    // The focused button gets neither key as a click either.
    dialog->FindWindow(wxID_OK)->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == dialog->FindWindow(wxID_OK); });
    const int keysBefore = dialog->keysSeen;
    sim.Char(WXK_RETURN);
    sim.Char('z');
    EXPECT_TRUE(PumpUntil([&] { return dialog->keysSeen >= keysBefore + 2; }));
    PumpEvents(50);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->clicks[wxID_OK], 0);
    EXPECT_EQ(dialog->clicks[wxID_CANCEL], 0);
    EXPECT_EQ(dialog->GetReturnCode(), 0);
    dialog->Destroy();
}

// A dialog that asks for it closes on Escape through its Cancel button, also once a
// control inside it has been clicked and holds the focus; Enter still presses nothing.
TEST_F(BaseDialogKeys, EscapeClicksCancelInADialogThatAsksForIt)
{
    auto* dialog = new TestDialog(1000, true);
    ShowAndFocus(dialog);
    wxUIActionSimulator sim;
    sim.MouseMove(dialog->anchored->GetScreenRect().GetPosition() + wxPoint(5, 5));
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return dialog->clicks[1002] == 1; }));
    ASSERT_EQ(wxWindow::FindFocus(), dialog->anchored);
    sim.Char(WXK_RETURN);
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return dialog->clicks[wxID_CANCEL] == 1; }));
    EXPECT_EQ(dialog->clicks[wxID_OK], 0);
    EXPECT_EQ(dialog->clicks[1002], 1);
    dialog->Destroy();
}

// Enter goes on as a key press to a focused control that takes it: a multi-line text
// gets its new line, a window of our own (the in-place text editors) its key.
TEST_F(BaseDialogKeys, EnterReachesAFocusedControlThatTakesIt)
{
    auto* dialog = new TestDialog;
    auto* lines = new wxTextCtrl(dialog, wxID_ANY, "a", wxPoint(10, 150), wxSize(120, 60), wxTE_MULTILINE);
    auto* own = new wxWindow(dialog, wxID_ANY, wxPoint(140, 150), wxSize(60, 60), wxWANTS_CHARS);
    int ownEnters = 0;
    own->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER)
            ++ownEnters;
    });
    ShowAndFocus(dialog);
    wxUIActionSimulator sim;
    lines->SetFocus();
    lines->SetInsertionPointEnd();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == lines; }));
    sim.Char(WXK_RETURN);
    sim.Char('b');
    EXPECT_TRUE(PumpUntil([&] { return lines->GetValue() == "a\nb"; })) << lines->GetValue();
    own->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == own; }));
    sim.Char(WXK_RETURN);
    sim.Char(WXK_NUMPAD_ENTER);
    EXPECT_TRUE(PumpUntil([&] { return ownEnters == 2; })) << ownEnters;
    PumpEvents(50);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->clicks[wxID_OK], 0);
    dialog->Destroy();
}

TEST_F(BaseDialogKeys, F10PostsPlayNextToTheMainWindowAndFunctionKeysComeFirst)
{
    auto* dialog = new TestDialog;
    ShowAndFocus(dialog);
    wxUIActionSimulator sim;
    sim.Char(WXK_F10);
    EXPECT_TRUE(PumpUntil([&] { return frame->commands[ID_PLAY_NEXT_CUE] == 1; }));

    // The application's translation takes F10 before the dialog and F5 as well.
    std::vector<int> seen;
    SetFunctionKeyTranslator([&](const wxKeyEvent& e) {
        seen.push_back(e.GetKeyCode());
        return e.GetKeyCode() == WXK_F5 || e.GetKeyCode() == WXK_F10;
    });
    sim.Char(WXK_F10);
    sim.Char(WXK_F5);
    sim.Char('a');
    // 'a' comes last: once it is in the edit the function keys have been handled.
    EXPECT_TRUE(PumpUntil([&] { return dialog->edit->GetValue().Contains("a"); }));
    EXPECT_EQ(frame->commands[ID_PLAY_NEXT_CUE], 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WXK_F5), seen.end());
    // Other keys go on to the control.
    EXPECT_TRUE(dialog->edit->GetValue().Contains("a"));
    dialog->Destroy();
}

TEST(BaseDialogLayout, SizerPlacesOnceThenAnchorsMove)
{
    auto* dialog = new TestDialog;
    dialog->Show();
    PumpUntil([&] { return dialog->IsShownOnScreen(); });
    PumpEvents(100);
    ASSERT_EQ(dialog->GetSizer(), nullptr);
    const wxPoint before = dialog->anchored->GetPosition();
    const wxSize client = dialog->GetClientSize();
    dialog->SetClientSize(client.x - client.x % 2 + 40, client.y - client.y % 2 + 20);
    EXPECT_TRUE(PumpUntil([&] { return dialog->anchored->GetPosition() != before; }));
    const wxPoint after = dialog->anchored->GetPosition();
    EXPECT_EQ(after.x - before.x, 40 - client.x % 2);
    EXPECT_EQ(after.y - before.y, 20 - client.y % 2);
    // The edit has no anchor and stays.
    EXPECT_EQ(dialog->edit->GetPosition().x, 10);
    dialog->Destroy();
}

TEST(BaseDialogColours, HostedFormsTakeTheHostsBackgroundExceptSystemTemplates)
{
    auto* host = new wxFrame(nullptr, wxID_ANY, "host");
    host->SetBackgroundColour(wxColour(10, 120, 30));
    auto* form = new CBaseForm(4000, host);
    auto* systemForm = new CBaseForm(357, host);
    form->InitForm();
    systemForm->InitForm();
    EXPECT_EQ(form->GetBackgroundColour(), wxColour(10, 120, 30));
    EXPECT_NE(systemForm->GetBackgroundColour(), wxColour(10, 120, 30));
    EXPECT_TRUE(systemForm->HasDefaultColors());
    EXPECT_TRUE(TemplateKeepsDefaultColors(0));
    EXPECT_FALSE(TemplateKeepsDefaultColors(4000));
    host->Destroy();
}

TEST(BaseDialogUpdate, ThrowingHandlersAreDroppedAndUnhandledPopupItemsDisabled)
{
    auto* dialog = new TestDialog;
    dialog->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) -> void { throw std::runtime_error("broken"); }, 1002);
    wxUpdateUIEvent update(1002);
    update.SetEventObject(dialog->anchored);
    EXPECT_NO_THROW(dialog->anchored->GetEventHandler()->ProcessEvent(update));

    dialog->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, 3001);
    wxMenu menu;
    menu.Append(3001, "handled");
    menu.Append(3002, "unhandled");
    UpdatePopupMenuItems(dialog, menu);
    EXPECT_TRUE(menu.IsEnabled(3001));
    EXPECT_FALSE(menu.IsEnabled(3002));
    dialog->Destroy();
}

namespace {

class TestPage : public CBasePage {
public:
    explicit TestPage(wxWindow* parent) : CBasePage(500, parent)
    {
        list = new wxListCtrl(this, 1200, wxPoint(0, 0), wxSize(200, 120), wxLC_REPORT);
        list->EnableCheckBoxes();
        list->AppendColumn("name");
        list->InsertItem(0, "first");
        list->InsertItem(1, "second");
        check = new wxCheckBox(this, 1300, "box", wxPoint(0, 130));
        standard = new wxButton(this, 5, "standard", wxPoint(0, 160));
        handled = new wxButton(this, 1400, "handled", wxPoint(100, 160));
        add = new wxButton(this, 1279, "+", wxPoint(0, 200));
        remove = new wxButton(this, 1281, "-", wxPoint(40, 200));
        removeAll = new wxButton(this, 1874, "--", wxPoint(80, 200));
        Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, 1400);
    }
    wxListCtrl* list;
    wxCheckBox* check;
    wxButton* standard;
    wxButton* handled;
    wxButton* add;
    wxButton* remove;
    wxButton* removeAll;
};

void Send(wxWindow* control, wxEventType type)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(BasePage, CheckTogglesMarkSelectionsDoNot)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sheet", wxDefaultPosition, wxSize(400, 300));
    auto* page = new TestPage(frame);
    frame->Show();
    PumpUntil([&] { return page->IsShownOnScreen(); });

    page->list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PumpEvents(50);
    EXPECT_FALSE(page->IsModified());

    page->list->CheckItem(0, true);
    PumpEvents(50);
    EXPECT_TRUE(page->IsModified());

    page->SetModified(false);
    Send(page->standard, wxEVT_BUTTON);   // ids 1 to 9 never count
    Send(page->handled, wxEVT_BUTTON);    // the page's own handler took it
    EXPECT_FALSE(page->IsModified());

    // A real click on the check box marks it.
    wxUIActionSimulator sim;
    sim.MouseMove(page->check->GetScreenPosition() + wxPoint(6, page->check->GetSize().y / 2));
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return page->IsModified(); }));

    // The list buttons get their tips by themselves, from the string table of the
    // interface language; a tip the page gives such a button itself stays.
    EXPECT_EQ(page->add->GetToolTipText(), "Add");
    EXPECT_EQ(page->remove->GetToolTipText(), "Remove");
    EXPECT_EQ(page->removeAll->GetToolTipText(), "Remove all");
    auto* copy = new wxButton(frame, 1279, "copy");
    copy->SetToolTip("Copy the list");
    copy->Reparent(page);
    EXPECT_EQ(copy->GetToolTipText(), "Copy the list");
    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    page->SetListButtonTips();
    StringTable::SetCurrentModule(nullptr);
    EXPECT_EQ(page->add->GetToolTipText(), "Agregar");
    EXPECT_EQ(page->remove->GetToolTipText(), "Quitar");
    EXPECT_EQ(page->removeAll->GetToolTipText(), "Quitar todo");
    frame->Destroy();
}

TEST(BasePage, HiddenPagesAreNotMarked)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sheet");
    auto* page = new TestPage(frame);
    Send(page->check, wxEVT_CHECKBOX);
    EXPECT_FALSE(page->IsModified());
    frame->Destroy();
}

TEST(BasePage, TellsItsOwnerWhenModified)
{
    auto* frame = new CountingFrame;
    auto* page = new TestPage(frame);
    int flag = -1;
    frame->Bind(EVT_PAGE_MODIFIED, [&](wxCommandEvent& e) { flag = e.GetInt(); });
    page->SendPageModified();   // no owner yet: nothing
    PumpEvents(30);
    EXPECT_EQ(flag, -1);
    page->SetOwnerWindow(frame);
    page->SendPageModified(1);
    EXPECT_TRUE(PumpUntil([&] { return flag == 1; }));
    page->OnColorPickerChange();
    EXPECT_TRUE(page->IsModified());
    frame->Destroy();
}

TEST(ResizingFormView, AnchorsFollowTheViewsSize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(400, 300));
    auto* view = new CResizingFormView(6000, frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    auto* button = new wxButton(view, 6001, "go", wxPoint(10, 10), wxSize(60, 24));
    view->InitForm();
    view->GetResizeEngine().AddControl(6001, ANCHOR_MOVE_RIGHT);
    view->SetSize(340, 200);
    PumpEvents(50);
    EXPECT_EQ(button->GetPosition().x, 50);
    frame->Destroy();
}
