// The text palette over a real text control, the operation bar's menus, the style
// dialog's question, the effects dialog's preview and the "Spelling" dialog.
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "editor/SpellChecker.h"
#include "editor/TextControl.h"
#include "cueeditor/bars/gui/EffectsDialog.h"
#include "cueeditor/bars/gui/PaneTextTools.h"
#include "cueeditor/bars/gui/SpellDialogs.h"
#include "cueeditor/bars/gui/TextFormatDlg.h"
#include "cueeditor/bars/gui/TextOperationDialog.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "editor/gui/TextControlEditWnd.h"
#include "editor/gui/TextControlWindow.h"
#include "editor/gui/TextFormatDialogs.h"
#include "firing/SelectEngineRules.h"
#include "frame/gui/WarningDlg.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "output/FontDialogData.h"
#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"
#include "output/gui/PreviewEditWnd.h"
#include "output/gui/PreviewWnd.h"
#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The host of a palette: the text control it formats, every font size allowed but one.
struct Host : IFontDialogData {
    // Null stands for a palette that has no text control to format.
    CTextControl* control = nullptr;
    // The one size, in points, that gets refused. 0 matches no real size, so by default nothing is
    // refused.
    int refused = 0;
    bool IsFontSizeAllowed(int points) override { return points != refused; }
    CTextControl* GetTextControl() override { return control; }
};

// Runs `action` on the first modal dialog of class T that opens, from the event loop.
template <class T = wxDialog>
void OnNextDialog(std::function<void(wxDialog*)> action)
{
    // The action sits behind a shared pointer because the poll is queued again and again until a
    // dialog turns up, while the caller's copy is gone once this function returns.
    auto pending = std::make_shared<std::function<void(wxDialog*)>>(std::move(action));
    // Only the queued call holds the poll: once a dialog is found, nothing keeps it.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [pending, weak = std::weak_ptr(poll)] {
        // The type filter passes over other windows, and IsModal skips a dialog that exists but
        // has not entered its modal loop yet, where EndModal would have nothing to end.
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(top); dialog && dialog->IsModal()) {
                (*pending)(dialog);
                // Returning without queueing another round ends the polling, so the action runs
                // once.
                return;
            }
        // The call now running still owns the poll, so the lock succeeds and hands ownership on to
        // the next round. A strong pointer captured by the poll itself would form a cycle and
        // leak. If no matching dialog opens, the polling goes on as long as events are processed.
        wxTheApp->CallAfter([again = weak.lock()] { (*again)(); });
    };
    // The first look is queued rather than made here: a test arms this before a call that blocks
    // in ShowModal, and the modal loop then delivers it.
    wxTheApp->CallAfter([poll] { (*poll)(); });
}

// Presses a button without the mouse. ProcessEvent runs the handlers before it returns, so a
// button that opens a modal dialog blocks here until that dialog ends. A failed assertion leaves
// this helper but not the test that called it.
void Click(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    // An event made by hand has no source object, so it is set for handlers that ask which button
    // was pressed.
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Gives each test a shown frame with a panel and a text control holding "one two three four".
// Palettes are made as children of the panel, so their notices arrive there and are collected in
// `notices`. `host` links a palette to the control; a test cuts that link by setting
// `host.control` to null.
class TextToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(0, 0), wxSize(800, 500));
        panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 500));
        container = new CTextControlEditWnd;
        ASSERT_TRUE(container->Create(panel, wxRect(10, 80, 600, 300)));
        control = container->EnsureTextControl(0);
        ASSERT_NE(control, nullptr);
        control->LoadText("one two three four", FileTypeWideText, false);
        host.control = control;
        // The window is shown and events are pumped before the test body runs, so that pending
        // size and paint events are already handled.
        frame->Show();
        PumpEvents(50);
    }
    void TearDown() override
    {
        // Destroying the frame takes the panel and its children with it, which is why the tests
        // hold plain pointers and do not delete them. A top-level window is deleted later, from
        // the event loop, so the events are pumped afterwards.
        frame->Destroy();
        PumpEvents(30);
    }
    CTextPaletteDialog* MakePalette()
    {
        auto* palette = new CTextPaletteDialog();
        // The host is set before the page is created; through it the palette reaches the text
        // control and asks whether a size is allowed.
        palette->SetSizeValidator(&host);
        CHARFORMAT2W cf;
        InitDefaultCharFormat(cf);
        EXPECT_TRUE(palette->CreateChild(panel, cf));
        // The event carries the mask of what changed as its integer and the format record as its
        // client data. The handler keeps just the mask, and checks that the record's cbSize is
        // that of a full CHARFORMAT2W, 116 bytes.
        panel->Bind(EVT_FONTPAGE_CHANGE, [this](wxCommandEvent& e) {
            notices.push_back(uint32_t(e.GetInt()));
            EXPECT_EQ(static_cast<CHARFORMAT2W*>(e.GetClientData())->cbSize, 116u);
        });
        return palette;
    }
    // Reads the format from the control itself, so a test sees what really reached the text and
    // not what the palette believes.
    CHARFORMAT2W Selection()
    {
        CHARFORMAT2W cf;
        control->GetCharFormat(cf);
        return cf;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    CTextControlEditWnd* container = nullptr;
    CTextControl* control = nullptr;
    Host host;
    std::vector<uint32_t> notices;
};

TEST_F(TextToolsTest, PaletteFormatsTheTargetSelectionAtOnce)
{
    CTextPaletteDialog* palette = MakePalette();
    // Characters 4 to 7 are the word "two".
    control->SetSel(4, 7);
    palette->ToggleBold();
    CHARFORMAT2W cf = Selection();
    EXPECT_TRUE(cf.dwMask & CFM_BOLD);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    palette->ApplyColor(MakeColorRef(200, 10, 20));
    EXPECT_EQ(Selection().crTextColor, MakeColorRef(200, 10, 20));
    // The raise is set on the control directly, so the palette's own record knows nothing of the
    // 60 twips. A size change that wrote the whole record, and not the size alone, would put the
    // text back on the baseline.
    CHARFORMAT2W raised{};
    raised.dwMask = CFM_OFFSET;
    raised.yOffset = 60;
    control->MergeCharFormat(raised);
    // 2000 points would be 40000 twips. The call leaves no trace in the text and sends no notice,
    // as the list of notices below shows.
    palette->PaletteTypeSize("2000");   // beyond 1638 points: ignored
    palette->PaletteTypeSize("12");
    EXPECT_EQ(Selection().yHeight, 240);
    EXPECT_EQ(Selection().yOffset, 60) << "a size change keeps the raised text raised";
    EXPECT_TRUE(Selection().dwEffects & CFE_BOLD);
    EXPECT_EQ(palette->GetFormatRecord().yHeight, 240);
    // Four palette calls leave three notices, since the refused size sends none. The notice for
    // the bold toggle carries CFM_UNDERLINE, so a host cannot tell from the mask alone which of
    // the attributes changed.
    EXPECT_EQ(notices, (std::vector<uint32_t>{CFM_UNDERLINE, CFM_COLOR, CFM_SIZE}));
    // The rest of the text kept its formats.
    control->SetSel(0, 3);
    EXPECT_FALSE(Selection().dwEffects & CFE_BOLD);

    // The caret in mixed bold makes B indeterminate; in plain text it is off.
    const wxImage plainB = palette->ToolBar()->FindTool(kPaletteBold)->GetBitmapFor(palette->ToolBar()).ConvertToImage();
    // Characters 2 to 6 are "e tw": the first two are plain and the last two bold, hence state 2.
    control->SetSel(2, 6);
    // ReadTarget fetches the selection's format into the palette's states, and UpdateCommandStates
    // then puts the states on the tool bar. Both steps are needed, in this order, before the
    // button's picture can be compared.
    palette->ReadTarget();
    EXPECT_EQ(palette->GetAttributeState(0), 2);
    palette->UpdateCommandStates();
    // Mixed shows B greyed, released and usable.
    wxAuiToolBarItem* bold = palette->ToolBar()->FindTool(kPaletteBold);
    EXPECT_FALSE(palette->ToolBar()->GetToolToggled(kPaletteBold));
    EXPECT_TRUE(palette->ToolBar()->GetToolEnabled(kPaletteBold));
    const wxImage mixedB = bold->GetBitmapFor(palette->ToolBar()).ConvertToImage();
    // The sizes must agree before the pixels are compared, as memcmp reads width * height * 3
    // bytes (RGB) from both images.
    ASSERT_EQ(mixedB.GetSize(), plainB.GetSize());
    EXPECT_NE(0, memcmp(mixedB.GetData(), plainB.GetData(), size_t(plainB.GetWidth()) * plainB.GetHeight() * 3));
    control->SetSel(0, 2);
    palette->ReadTarget();
    EXPECT_EQ(palette->GetAttributeState(0), 0);
    palette->UpdateCommandStates();
    const wxImage againB = palette->ToolBar()->FindTool(kPaletteBold)->GetBitmapFor(palette->ToolBar()).ConvertToImage();
    // Back on plain text the button has its first picture again, byte for byte; the greyed one
    // must not stick.
    EXPECT_EQ(0, memcmp(againB.GetData(), plainB.GetData(), size_t(plainB.GetWidth()) * plainB.GetHeight() * 3));

    palette->ChooseAutomaticColor();
    EXPECT_TRUE(palette->GetFormatRecord().dwEffects & CFE_AUTOCOLOR);
}

TEST_F(TextToolsTest, PaletteWithoutTargetOnlyReportsAndBlankPagesDisableIt)
{
    // The link is cut before the palette is made, while the control itself stays alive as a
    // witness: its text must remain unformatted although the palette's own record changes and a
    // notice goes out.
    host.control = nullptr;
    CTextPaletteDialog* palette = MakePalette();
    control->SetSel(0, 3);
    palette->ToggleItalic();
    EXPECT_FALSE(Selection().dwEffects & CFE_ITALIC);
    EXPECT_TRUE(palette->GetFormatRecord().dwEffects & CFE_ITALIC);
    EXPECT_EQ(notices.size(), 1u);

    CTextItem cue;
    cue.Slides.RemoveAll();
    // A blank page is a page with a valid number but no text to format, so in item mode the
    // formatting tools go off together with both combo boxes.
    cue.Slides.AppendBlankPage();
    cue.CurrentPage = 0;
    CMainItem* item = &cue;
    palette->SetItem(&item, true);
    palette->UpdateCommandStates();
    for (int id : {kPaletteTextColor, kPaletteBold, kPaletteItalic, kPaletteUnderline, kPaletteAlignment,
                   kPaletteTextEffects})
        EXPECT_FALSE(palette->ToolBar()->GetToolEnabled(id)) << id;
    EXPECT_FALSE(palette->PaletteFontBox()->IsEnabled());
    EXPECT_FALSE(palette->PaletteSizeBox()->IsEnabled());
    // The same cue on the same blank page, but outside item mode: the page no longer counts and
    // the tools come back.
    palette->SetItem(&item, false);
    palette->UpdateCommandStates();
    EXPECT_TRUE(palette->ToolBar()->GetToolEnabled(kPaletteBold));
}

// In item mode Text Effects serves the cue as a whole: enabled without a current page (a
// text cue's formatting controls are not) and asking the host's cue editor for its effects
// step (1426 with 8192); on a slide it is disabled. Outside item mode it stays enabled.
TEST_F(TextToolsTest, TextEffectsInItemModeAsksTheHostForItsEffectsStep)
{
    CTextPaletteDialog* palette = MakePalette();
    std::vector<intptr_t> changes;
    panel->Bind(EVT_PREVIEW_ITEM_CHANGED, [&](CPreviewNotifyEvent& e) { changes.push_back(e.GetWParam()); });
    CTextItem cue;
    CMainItem* item = &cue;
    struct Case {
        bool itemMode;
        int page;
        bool effects;
        bool bold;
    };
    // Page -1 is the cue as a whole and page 0 a slide. In item mode Text Effects and Bold are
    // opposites: without a page just the effects are on, on a slide just the bold. Outside item
    // mode both are on.
    for (const Case& c : {Case{true, -1, true, false}, Case{true, 0, false, true}, Case{false, 0, true, true}}) {
        cue.CurrentPage = c.page;
        palette->SetItem(&item, c.itemMode);
        palette->UpdateCommandStates();
        EXPECT_EQ(palette->ToolBar()->GetToolEnabled(kPaletteTextEffects), c.effects) << c.itemMode << c.page;
        EXPECT_EQ(palette->ToolBar()->GetToolEnabled(kPaletteBold), c.bold) << c.itemMode << c.page;
    }
    cue.CurrentPage = -1;
    palette->SetItem(&item, true);
    // The command goes through the palette's event handler, as a press on the tool would. With the
    // whole cue current it must end as one request to the host carrying 8192.
    wxCommandEvent click(wxEVT_TOOL, kPaletteTextEffects);
    palette->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(changes, std::vector<intptr_t>{8192});
}

// Over a cue pane the palette follows the caret of the preview's in-place editor: its
// notices reach the palette, which reads the selection back.
TEST_F(TextToolsTest, PanePaletteFollowsTheCaretOfThePreviewsEditor)
{
    new wxWindow(panel, kSelPaletteFrame, wxPoint(0, 0), wxSize(400, 26));
    auto* preview = new CPreviewEditWnd();
    ASSERT_TRUE(preview->CreatePreviewWindow(wxRect(10, 40, 400, 300), panel));
    CTextItem cue;
    cue.Slides.RemoveAll();
    cue.Foreground.SourceType = kSourceEmbeddedText;
    cue.Background.SourceType = kSourceColor;
    CVerse slide(SlideText);
    // One line with two runs, "bold" in bold and " plain" without, so that the caret's place
    // decides what the palette shows.
    slide.Text = "{\\rtf1\\ansi {\\b bold} plain\\par}";
    slide.Background.SourceType = kSourceColor;
    cue.Slides.Add(slide);
    cue.CurrentPage = 0;
    CMainItem* item = &cue;
    CPaneTextTools tools(panel, preview, &item);
    CTextPaletteDialog* palette = tools.Palette();
    ASSERT_NE(palette, nullptr);
    preview->EditItem(&cue, panel, 1);
    PumpEvents(50);
    ASSERT_NE(preview->GetEditorWindow(), nullptr);
    // The key goes straight to the editor window's handler, so the test does not depend on which
    // window has the desktop's focus. Pumping afterwards gives the editor's notices time to reach
    // the palette.
    auto key = [&](int code, bool shift) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        event.SetEventObject(preview->GetEditorWindow());
        preview->GetEditorWindow()->GetEventHandler()->ProcessEvent(event);
        PumpEvents(50);
    };
    // Home followed by Shift+End selects the whole line across both runs, which makes bold mixed.
    key(WXK_HOME, false);
    key(WXK_END, true);
    EXPECT_EQ(palette->GetAttributeState(0), 2) << "bold and plain text selected";
    // End without Shift drops the selection and leaves the caret behind the plain run.
    key(WXK_END, false);
    EXPECT_EQ(palette->GetAttributeState(0), 0) << "the caret after plain text";
    // The edit is ended while the cue, a local of this test, still exists.
    preview->EndEdit(false);
}

// A new cue's size (22 points) shows whole in the palette's size box, not one digit of it.
TEST_F(TextToolsTest, PaletteSizeBoxShowsTheWholeSize)
{
    CTextPaletteDialog* palette = MakePalette();
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    // 450 twips / 20 = 22.5 points, a text of four characters with a decimal point.
    cf.yHeight = 450;
    palette->SetFormat(cf);
    CSizeComboBox* size = palette->PaletteSizeBox();
    EXPECT_EQ(size->GetValue(), wxS("22.5"));
    // The toolkit's own measure is used: the control width needed for the text's width in the
    // box's font. It allows for the border and the drop-down button, which a comparison with the
    // bare text width would miss.
    EXPECT_GE(size->GetSize().x, size->GetSizeFromTextSize(size->GetTextExtent(wxS("22.5")).x).x);
}

// The size list set again from format after format (the list is filled only when its
// entries change) shows what a page made with each format shows.
TEST_F(TextToolsTest, FontPageSizesFollowEachFormatAsAFreshPage)
{
    // Collects each entry's text with its item data, so two lists that look the same but hold
    // different values do not pass as equal.
    const auto entries = [](CSizeComboBox* box) {
        std::vector<std::pair<wxString, wxUIntPtr>> all;
        for (unsigned i = 0; i < box->GetCount(); ++i)
            all.emplace_back(box->GetString(i), box->GetItemData(int(i)));
        return all;
    };
    auto* page = new CChildFontDialog();
    CHARFORMAT2W first;
    first.dwMask = CFM_SIZE;
    first.yHeight = 240;
    ASSERT_TRUE(page->CreateChild(panel, first));
    // The order matters, because the page is reused from one height to the next. 230 adds the
    // entry 11.5, 240 must drop it again, the second 240 takes the path where nothing changed, 460
    // is 23 points, and 0 stands for a format without a size.
    for (const int height : {230, 240, 240, 460, 0}) {
        CHARFORMAT2W cf;
        cf.dwMask = height ? CFM_SIZE : 0;
        cf.yHeight = height;
        page->SetFormat(cf);
        // A page made from the same format serves as the reference: whatever the reused page kept
        // from the height before shows up as a difference. It is destroyed at the end of each
        // round.
        auto* fresh = new CChildFontDialog();
        ASSERT_TRUE(fresh->CreateChild(panel, cf));
        SCOPED_TRACE(height);
        EXPECT_EQ(entries(page->SizeBox()), entries(fresh->SizeBox()));
        EXPECT_EQ(page->SizeBox()->GetValue(), fresh->SizeBox()->GetValue());
        EXPECT_EQ(page->SizeBox()->GetSelection(), fresh->SizeBox()->GetSelection());
        fresh->Destroy();
    }
}

TEST_F(TextToolsTest, FontPageSizesAndValidator)
{
    auto* page = new CChildFontDialog();
    CHARFORMAT2W cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = 230;
    ASSERT_TRUE(page->CreateChild(panel, cf));
    // 230 twips is not in the page's table of 17 sizes, so it is shown as an extra entry, the
    // 18th.
    EXPECT_EQ(page->SizeBox()->GetValue(), "11.5");
    EXPECT_EQ(page->SizeBox()->GetCount(), 18u);
    page->SetSizeValidator(&host);
    // The refused size is in points while ChooseSize takes twips, hence 96 * 20 = 1920 below.
    host.refused = 96;
    std::vector<int> heights;
    panel->Bind(EVT_FONTPAGE_CHANGE, [&](wxCommandEvent& e) {
        heights.push_back(static_cast<CHARFORMAT2W*>(e.GetClientData())->yHeight);
    });
    page->ChooseSize(96 * 20);
    EXPECT_EQ(page->GetFormatRecord().yHeight, 230);
    // 10.5 points * 20 = 210 twips. The single entry in `heights` also shows that the refused 96
    // points sent no event.
    page->TypeSize("10.5");
    EXPECT_EQ(heights, std::vector<int>{210});
    // Bitmap fonts never show; the list is not empty on a desktop with fonts.
    EXPECT_GT(page->FontBox()->GetCount(), 0u);
}

TEST_F(TextToolsTest, OperationBarMenusFollowTheEditMode)
{
    // Builds the menu for a button and edit mode and collects the ids of its commands, going into
    // submenus and leaving out separators. `walk` is a std::function captured by reference so that
    // it can call itself.
    auto menuIds = [](int button, int mode) {
        std::vector<int> ids;
        std::function<void(wxMenu&)> walk = [&](wxMenu& menu) {
            for (wxMenuItem* item : menu.GetMenuItems()) {
                if (item->IsSubMenu())
                    walk(*item->GetSubMenu());
                else if (!item->IsSeparator())
                    ids.push_back(item->GetId());
            }
        };
        // The menu is owned by a temporary that lives until the end of this statement, which
        // covers the whole walk. What remains afterwards are plain ids.
        walk(*BuildTextOperationMenu(TextOperationMenuFor(button, mode)));
        return ids;
    };
    auto has = [](const std::vector<int>& ids, int id) {
        // Commands such as 33215 lie above the toolkit's limit for ids, so the menus carry the
        // mapped id and a search for the raw number would find nothing.
        return std::find(ids.begin(), ids.end(), MapCommandId(id)) != ids.end();
    };
    // The edit mode selects the menu: Insert offers 33215 in mode 5 but not in mode 0, while Edit
    // has 33208 in mode 5 and 33325 in mode 1.
    EXPECT_TRUE(has(menuIds(kOperationInsert, 5), 33215));    // song data
    EXPECT_TRUE(has(menuIds(kOperationInsert, 1), 33220));    // Bible reference forms
    EXPECT_FALSE(has(menuIds(kOperationInsert, 0), 33215));
    EXPECT_TRUE(has(menuIds(kOperationInsert, 0), 33324));    // page commands
    EXPECT_TRUE(has(menuIds(kOperationEdit, 5), 33208));
    EXPECT_TRUE(has(menuIds(kOperationEdit, 1), 33325));
    EXPECT_TRUE(has(menuIds(kOperationFormat, 0), 33211));
    EXPECT_TRUE(has(menuIds(kOperationTable, 0), 22794));
    for (int id : menuIds(kOperationInsert, 1))
        EXPECT_FALSE(LoadResString(unsigned(UnmapCommandId(id))).empty()) << id;

    // Without a target there is nothing to send the commands to, so the three buttons start
    // disabled and SetTarget turns them on.
    auto* bar = new CTextOperationDialog(panel);
    for (int id : {kOperationEdit, kOperationInsert, kOperationFormat})
        EXPECT_FALSE(bar->ToolBar()->GetToolEnabled(id)) << id;
    bar->SetTarget(panel, &host);
    for (int id : {kOperationEdit, kOperationInsert, kOperationFormat})
        EXPECT_TRUE(bar->ToolBar()->GetToolEnabled(id)) << id;
    // The items inside the submenus (song data, punctuation) follow the target as well.
    panel->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(e.GetId() != MapCommandId(33221)); });
    std::unique_ptr<wxMenu> insert = BuildTextOperationMenu(31816);
    // The target is asked about the items through wxEVT_UPDATE_UI. The panel's handler above
    // refuses just 33221, so that item must end disabled while the others stay enabled.
    bar->UpdateMenuFromTarget(*insert);
    wxMenuItem* cueName = insert->FindItem(MapCommandId(33221));
    wxMenuItem* emDash = insert->FindItem(MapCommandId(32788));
    ASSERT_TRUE(cueName && emDash);
    // The punctuation keys are written so the toolkit reads them ("Alt + -" is not).
    for (int command : {32788, 32786, 32787}) {
        // GetAccel returns a new object that the caller owns, or null when the key in the item's
        // label cannot be read, so the null check is what proves the label.
        const std::unique_ptr<wxAcceleratorEntry> key(insert->FindItem(MapCommandId(command))->GetAccel());
        ASSERT_TRUE(key) << command;
        EXPECT_EQ(key->GetFlags(), wxACCEL_ALT) << command;
    }
    EXPECT_FALSE(cueName->IsEnabled());
    EXPECT_TRUE(emDash->IsEnabled());
    // With the host still set but its control gone, Edit goes off and Format stays on: the two
    // depend on different things.
    host.control = nullptr;
    bar->UpdateCommandStates();
    EXPECT_FALSE(bar->ToolBar()->GetToolEnabled(kOperationEdit));
    EXPECT_TRUE(bar->ToolBar()->GetToolEnabled(kOperationFormat));
}

TEST_F(TextToolsTest, CancellingApplyTextStyleLeavesTheCue)
{
    CBibleItem cue;
    // SplitWrap and flags of 0 give the later steps something to change: the selection moves from
    // index 3 to 1, and the verse number box turns on bit 1 of Flags.
    cue.SplitMode = SplitWrap;
    cue.TextData.Flags = 0;
    cue.FGTransition = 1;
    cue.FGTransitionSpeed = 40;
    const TextFormat before = cue.TextData;
    // The flag outlives a single dialog, so it is set to 1 here to make the question appear
    // whatever ran before, and set to 1 again further down for the tests that follow.
    CTextFormatDlg::ApplyWarningFlag() = 1;
    {
        CTextFormatDlg dialog(cue, false, frame);
        // The dissolve comes from the cue's text transition and stays out of sight.
        EXPECT_TRUE(dialog.DissolveBox()->GetValue());
        EXPECT_EQ(dialog.DissolveSlider()->GetValue(), 40);
        EXPECT_FALSE(dialog.DissolveBox()->IsShownOnScreen());
        // Both controls are hidden but still take part when the style is applied: clearing the box
        // turns FGTransition from 1 to 0, and the slider moves the speed from 40 to 70.
        dialog.DissolveBox()->SetValue(false);
        dialog.DissolveSlider()->SetValue(70);
        // Bible order: 0, 3, 1, 2 with "One verse per page" first.
        ASSERT_EQ(dialog.PaginationBox()->GetCount(), 4u);
        EXPECT_EQ(dialog.PaginationBox()->GetString(0), LoadResString(114));
        // The list holds modes 0, 3, 1 and 2 in that order. SplitWrap is found at index 3, and
        // index 1, chosen below, comes out as SplitVersePerParagraph.
        EXPECT_EQ(dialog.PaginationBox()->GetSelection(), 3);
        dialog.Palette()->ToggleBold();
        dialog.PaginationBox()->SetSelection(1);
        dialog.VerseNumbersBox()->SetValue(true);
        // Armed before ApplyStyle, which blocks while its question is open.
        OnNextDialog([](wxDialog* question) { question->EndModal(wxID_CANCEL); });
        EXPECT_FALSE(dialog.ApplyStyle());
        // Nothing may reach the cue before the question is answered with OK, so format, split mode
        // and transition are compared one by one after the cancel.
        EXPECT_TRUE(cue.TextData == before);
        EXPECT_EQ(cue.SplitMode, SplitWrap);
        EXPECT_EQ(cue.FGTransition, 1);
        EXPECT_EQ(cue.FGTransitionSpeed, 40);
        EXPECT_EQ(CTextFormatDlg::ApplyWarningFlag(), 1);

        // The second answer ticks the "don't show again" box first and then presses OK through the
        // button's handler, because EndModal alone would skip whatever that handler does with the
        // box.
        OnNextDialog([](wxDialog* question) {
            static_cast<wxCheckBox*>(question->FindWindow(IDC_DONT_SHOW_AGAIN))->SetValue(true);
            Click(question, wxID_OK);
        });
        EXPECT_TRUE(dialog.ApplyStyle());
    }
    EXPECT_TRUE(cue.TextData.cf.dwEffects & CFE_BOLD);
    EXPECT_EQ(cue.SplitMode, SplitVersePerParagraph);
    EXPECT_EQ(cue.TextData.Flags & 1, 1);
    EXPECT_EQ(cue.FGTransition, 0);
    EXPECT_EQ(cue.FGTransitionSpeed, 70);
    // The question stays away for the rest of the run.
    EXPECT_EQ(CTextFormatDlg::ApplyWarningFlag(), 0);
    CTextFormatDlg::ApplyWarningFlag() = 1;

    // A song offers two ways of paging and has no verse numbers, so that box is not made at all
    // and its accessor returns null.
    CLyricItem song;
    CTextFormatDlg lyric(song, false, frame);
    ASSERT_EQ(lyric.PaginationBox()->GetCount(), 2u);
    EXPECT_EQ(lyric.VerseNumbersBox(), nullptr);
}

TEST_F(TextToolsTest, PageFormatModeEditsTheStageTextFormatAndLeavesTheMainOne)
{
    CBibleItem cue;
    cue.SplitMode = SplitWrap;
    // Kept whole, to show at the end that an edit of the stage format leaves the main format
    // untouched.
    const TextFormat main = cue.TextData;
    cue.FGTransitionSpeed = 30;
    ASSERT_EQ(cue.StageTextData.cf.yHeight, 720);
    CTextFormatDlg::ApplyWarningFlag() = 1;
    CTextFormatDlg dialog(cue, false, frame);
    dialog.SetPageFormatMode(true);
    // The palette shows the stage format; only the font is offered.
    EXPECT_EQ(dialog.Palette()->GetFormatRecord().yHeight, 720);
    EXPECT_FALSE(dialog.PaginationBox()->IsShown());
    EXPECT_FALSE(dialog.VerseNumbersBox()->IsShown());
    EXPECT_FALSE(dialog.ParagraphButton()->IsShown());
    EXPECT_TRUE(dialog.FontButton()->IsShown());
    // 720 twips are 36 points and 480 are 24, so a change that goes to the stage format can be
    // told from one that went astray.
    dialog.Palette()->PaletteChooseSize(480);
    dialog.Palette()->ToggleBold();
    // The paging and dissolve controls still accept values in this mode, but the values must not
    // be written: the cue keeps SplitWrap and its speed of 30.
    dialog.PaginationBox()->SetSelection(1);
    dialog.DissolveSlider()->SetValue(90);
    // No "Apply Text Style?" question: no dialog answers one here.
    EXPECT_TRUE(dialog.ApplyStyle());
    EXPECT_EQ(cue.StageTextData.cf.yHeight, 480);
    EXPECT_TRUE(cue.StageTextData.cf.dwEffects & CFE_BOLD);
    EXPECT_TRUE(cue.TextData == main);
    EXPECT_EQ(cue.SplitMode, SplitWrap);
    EXPECT_EQ(cue.FGTransitionSpeed, 30);
    // The palette is back on the main formats.
    EXPECT_EQ(dialog.Palette()->GetFormatRecord().yHeight, main.cf.yHeight);
}

TEST_F(TextToolsTest, StyleFontAndParagraphButtonsGiveTheDialogsResultToThePalette)
{
    CTextItem cue;
    CTextFormatDlg dialog(cue, false, frame);
    ASSERT_NE(dialog.FontButton(), nullptr);
    ASSERT_NE(dialog.ParagraphButton(), nullptr);
    // Naming the dialog class makes the poll wait for exactly this dialog, which is also what
    // makes the static_cast inside correct.
    OnNextDialog<CTextFontDialog>([](wxDialog* d) {
        auto* font = static_cast<CTextFontDialog*>(d);
        EXPECT_EQ(font->SizeBox()->GetValue(), "22") << "the palette's record";
        // 30.5 points * 20 = 610 twips, the height expected below. Entry 3 of the style list is
        // bold and italic together.
        font->SizeBox()->SetValue("30.5");
        font->StyleBox()->SetSelection(3);
        font->EndModal(wxID_OK);
    });
    // The click returns after the font dialog has closed, so its result can be checked on the next
    // lines.
    Click(&dialog, 1108);
    const CHARFORMAT2W& cf = dialog.Palette()->GetFormatRecord();
    EXPECT_EQ(cf.yHeight, 610);
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC), CFE_BOLD | CFE_ITALIC);
    EXPECT_TRUE(dialog.IsEnabled());

    OnNextDialog<CTextParagraphDialog>([](wxDialog* d) {
        auto* paragraph = static_cast<CTextParagraphDialog*>(d);
        // Entry 3 of the alignment list is justified, and 12 points before the paragraph become 12
        // * 20 = 240 twips.
        paragraph->AlignmentBox()->SetSelection(3);
        paragraph->BeforeBox()->SetValue("12");
        paragraph->EndModal(wxID_OK);
    });
    Click(&dialog, 1956);
    ParaFormatRecord pf;
    dialog.Palette()->GetParaFormat(pf);
    EXPECT_EQ(pf.wAlignment, PFA_JUSTIFY);
    EXPECT_EQ(pf.dySpaceBefore, 240);

    // Cancel gives nothing back.
    OnNextDialog([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    // The palette still has the 610 twips from the first round; a cancelled dialog must not reset
    // or rewrite the record.
    Click(&dialog, 1108);
    EXPECT_EQ(dialog.Palette()->GetFormatRecord().yHeight, 610);

    // Applied, the taller line gets room: the text area grows to fit it.
    cue.TextData.TopIndent = cue.TextData.BottomIndent = 4400;
    // The flag is shared with other tests, so its value is saved, set to 0 to apply without a
    // question, and put back straight afterwards.
    const int shown = CTextFormatDlg::ApplyWarningFlag();
    CTextFormatDlg::ApplyWarningFlag() = 0;
    EXPECT_TRUE(dialog.ApplyStyle());
    CTextFormatDlg::ApplyWarningFlag() = shown;
    EXPECT_EQ(cue.TextData.cf.yHeight, 610);
    EXPECT_EQ(cue.TextData.pf.wAlignment, PFA_JUSTIFY);
    // The room comes from below: the top indent keeps its 4400 while the bottom one shrinks, so
    // the text area grows downwards.
    EXPECT_EQ(cue.TextData.TopIndent, 4400);
    EXPECT_LT(cue.TextData.BottomIndent, 4400);
}

TEST_F(TextToolsTest, SpellingChangeWritesTheSuggestionAndOptionsGoBack)
{
    SpellCheckerLib::CSpellChecker checker;
    checker.OpenDictionary("/usr/share/hunspell/en_US.dic");
    control->LoadText("we recieve it", FileTypeWideText, false);
    // The session holds pointers to the checker and the control, which have to outlive it. The
    // second check below uses the same session.
    SpellSession session;
    session.checker = &checker;
    session.control = control;
    // This waits for a dialog of whatever class, so a wrong one is reported as a failure. Waiting
    // for TSpellDlg alone would leave the test hanging behind an unexpected dialog.
    OnNextDialog([](wxDialog* dialog) {
        auto* spelling = dynamic_cast<TSpellDlg*>(dialog);
        if (!spelling) {
            ADD_FAILURE() << "no Spelling dialog";
            // Ends the unexpected dialog; otherwise SpellCheckRange would stay blocked in its
            // modal loop.
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        EXPECT_EQ(spelling->WordEdit()->GetValue(), "recieve");
        EXPECT_EQ(spelling->ChangeCombo()->GetValue(), "receive");
        spelling->ChangeCombo()->SetValue("receive");
        Click(dialog, kSpellChange);
        // After the change no misspelt word should be left, and the check may already have closed
        // the dialog. EndModal is called just when it is still running.
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    // True means that the check ran through to the end of the range.
    EXPECT_TRUE(SpellCheckRange(session, 0, control->GetTextLength(), frame));
    EXPECT_EQ(control->GetText(FileTypeWideText, false), "we receive it");

    // The options dialog sets the checker's options; Close ends the check unfinished.
    control->LoadText("zzqx", FileTypeWideText, false);
    OnNextDialog([](wxDialog* dialog) {
        // The second part is queued again so that it runs as an event of the Spelling dialog's own
        // loop, after the poll that found the dialog has returned.
        dialog->CallAfter([dialog] {
            // Armed before the click on Options, since that click blocks until the options dialog
            // has closed.
            OnNextDialog<TSpellOptionsDynamicDlg>([](wxDialog* options) {
                static_cast<wxCheckBox*>(options->FindWindow(kSpellOptionUppercase))->SetValue(true);
                static_cast<wxCheckBox*>(options->FindWindow(kSpellOptionAlwaysSuggest))->SetValue(false);
                // EndModal closes the dialog without the usual handling of the OK button, which
                // would copy the controls into the dialog's data, so the copy is made by hand
                // first.
                options->TransferDataFromWindow();
                options->EndModal(wxID_OK);
            });
            Click(dialog, kSpellOptions);
            // Always-suggest off: one empty item and Suggest enabled.
            auto* spelling = static_cast<TSpellDlg*>(dialog);
            EXPECT_EQ(spelling->ChangeCombo()->GetCount(), 1u);
            EXPECT_TRUE(dialog->FindWindow(kSpellSuggest)->IsEnabled());
            // Cancelling with the unknown word still open makes the check report false, yet the
            // options chosen before it stay set in the checker.
            dialog->EndModal(wxID_CANCEL);
        });
    });
    EXPECT_FALSE(SpellCheckRange(session, 0, control->GetTextLength(), frame));
    EXPECT_TRUE(checker.GetIgnoreWordsInUppercase());
    EXPECT_FALSE(checker.GetAlwaysSuggest());
}

TEST_F(TextToolsTest, EffectsPreviewWithBackgroundReleasedShowsNoBackground)
{
    // A red background behind a word.
    CTextItem cue;
    cue.Slides.RemoveAll();
    CVerse slide(SlideText);
    // RTF counts font sizes in half points, so \fs100 is 50 points: large letters that still leave
    // most of the picture to the background.
    slide.Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs100 Word\\par}";
    slide.Background.SourceType = kSourceColor;
    // Colours are 0x00BBGGRR, so 0x0000FF is pure red. Slide and cue both get it.
    slide.Background.BackgroundColor = 0x0000FF;
    cue.Slides.Add(slide);
    cue.CurrentPage = 0;
    cue.Foreground.SourceType = kSourceEmbeddedText;
    cue.Background.SourceType = kSourceColor;
    cue.Background.BackgroundColor = 0x0000FF;
    CEffectsDialog dialog(cue, true, false, frame);
    // Shown without a modal loop, so the test keeps control and can press buttons and take
    // pictures in turn.
    dialog.Show();
    dialog.Raise();
    // The picture is read from the screen, so the window has to be really visible before the first
    // one is taken.
    PumpUntil([&] { return dialog.IsShownOnScreen(); });
    PumpEvents(200);
    // The share of red on the screen over the preview's picture.
    auto redShare = [&] {
        CPreviewWnd* preview = dialog.Preview();
        // Refresh marks the preview as outdated and Update paints it at once; pumping then gives
        // the display time to show the result before it is grabbed.
        preview->Refresh();
        preview->Update();
        PumpEvents(100);
        const wxImage shot = testsupport::GrabWindow(preview);
        // Clipped to the grabbed image, as reading a pixel outside it is not allowed. An empty
        // rectangle gives -1, which the later check for at least 0 tells apart from a picture
        // without red.
        const wxRect picture = preview->GetPictureRect().Intersect(wxRect(shot.GetSize()));
        if (picture.IsEmpty())
            return -1.0;
        size_t red = 0;
        // GetBottom and GetRight are the last row and column inside the rectangle, and the loops
        // stop before them. That is why the share is divided by (width - 1) * (height - 1).
        for (int y = picture.y; y < picture.GetBottom(); ++y)
            for (int x = picture.x; x < picture.GetRight(); ++x)
                red += shot.GetRed(x, y) > 200 && shot.GetGreen(x, y) < 50 && shot.GetBlue(x, y) < 50;
        return double(red) / (double(picture.width - 1) * (picture.height - 1));
    };
    auto press = [&](int id, bool down) {
        auto* button = static_cast<wxToggleButton*>(dialog.FindWindow(id));
        ASSERT_NE(button, nullptr);
        // SetValue changes the button without sending an event, so the toggle event is made by
        // hand to let the dialog react.
        button->SetValue(down);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetEventObject(button);
        event.SetInt(down);
        button->GetEventHandler()->ProcessEvent(event);
        PumpEvents(100);
    };
    // The flag works in reverse: bit 4 is clear while the button is down and the background shows,
    // and set once it is released.
    press(1796, true);
    EXPECT_EQ(dialog.PreviewFlags() & 4, 0u);
    EXPECT_GT(redShare(), 0.5) << "B pressed: the background shows";
    press(1796, false);
    EXPECT_EQ(dialog.PreviewFlags() & 4, 4u);
    // Only the text's smoothed edges keep a trace of the key colour next to the background's.
    const double released = redShare();
    EXPECT_GE(released, 0.0);
    EXPECT_LT(released, 0.01) << "B released: no background";
    dialog.Hide();
}

TEST_F(TextToolsTest, EffectsDialogArithmeticAndCancelLeavesTheCue)
{
    CTextItem cue;
    cue.TextData.Effect.ShadowX = 2;
    cue.TextData.Effect.ShadowY = -2;
    {
        CEffectsDialog dialog(cue, true, false, frame);
        // Offsets (2, -2) match button 18 of the grid.
        EXPECT_EQ(dialog.GetDirection(), 18);
        // The scale is shared between dialogs, so it goes back to 2 after the check. At 3, button
        // 0 puts -6 and 6 into the two offset boxes.
        CEffectsDialog::ButtonScale() = 3;
        dialog.SelectDirectionButton(0);
        EXPECT_EQ(static_cast<wxSpinCtrl*>(dialog.FindWindow(1252))->GetValue(), -6);
        EXPECT_EQ(static_cast<wxSpinCtrl*>(dialog.FindWindow(1253))->GetValue(), 6);
        CEffectsDialog::ButtonScale() = 2;
        auto* width = static_cast<wxSpinCtrl*>(dialog.FindWindow(1782));
        // Writing the text does not tell the dialog, so the text event follows by hand; its
        // handler cuts 40 down to the upper limit of 30.
        width->SetValue("40");
        wxCommandEvent typed(wxEVT_TEXT, 1782);
        typed.SetEventObject(width);
        width->GetEventHandler()->ProcessEvent(typed);
        EXPECT_EQ(width->GetValue(), 30);
        EXPECT_EQ(dialog.PreviewFlags(), 0u);
    }
    // The dialog above edited the cue itself; RunEffectsDialog edits a clone.
    const TextEffect before = cue.TextData.Effect;
    // The cancel is armed first because RunEffectsDialog blocks until its dialog has ended.
    OnNextDialog([](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
    EXPECT_FALSE(RunEffectsDialog(cue, true, false, frame));
    EXPECT_TRUE(cue.TextData.Effect == before);
    EXPECT_TRUE(StringEqualsAnsi("Outline", "Outline"));
    // A shorter string that matches as far as it goes still counts as different.
    EXPECT_FALSE(StringEqualsAnsi("Outline", "Outlin"));
}

} // namespace
