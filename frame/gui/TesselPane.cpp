/*
 * Runs the pane in which a quick text cue is typed, named, paged and fired. History entry 0 is the
 * cue on show, and the name box, page list and preview all follow it. The constructor only makes
 * place holders and bindings; the first update builds the tool bar and fills entry 0 if it is
 * empty. Operations that switch cue or page first commit the preview's open edit, then change the
 * cue, then call SetPaneItem to bring the views back in step.
 */
#include "frame/gui/TesselPane.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "editor/TextControl.h"
#include "firing/SelectEngineRules.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportView.h"
#include "model/ItemFactory.h"
#include "model/TextItem.h"
#include "output/gui/PreviewWnd.h"
#include "platform/MessageBox.h"

#include <algorithm>

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

// Texts of the pane's own tool bar and menu.
constexpr unsigned kCueNameTip = 64500;
constexpr unsigned kStartDraggingTip = 64501;
constexpr unsigned kNewTextCueText = 64502;
constexpr unsigned kTextOptionsText = 64503;
constexpr unsigned kToolBarName = 64504;
constexpr unsigned kCopyToScriptText = 64505;
constexpr unsigned kEditCueText = 64506;
constexpr unsigned kSaveTextText = 64507;
constexpr unsigned kToolBarError = 64509;
constexpr unsigned kPlayTip = 41854;
constexpr unsigned kSaveTextTitle = 32953;
constexpr unsigned kUnableToSave = 51753;
constexpr int kComboWidth = 140;
// A long cue name widens the box up to here; beyond, the rest shows when it is opened.
constexpr int kComboMaxWidth = 280;
// Preview-source kinds of a page chosen in the list: shown only, or fired.
constexpr int32_t kSourceKindShown = 2;
constexpr int32_t kSourceKindFired = 6;
constexpr int32_t kSourceMaskMainAndStage = 6;
// The text list's plain text entry of the save prompt.
constexpr int kTextFormatPreset = 7;

// The history of a pane the application gave none (tests, a pane without start-up).
std::unique_ptr<CTextItem>* OwnHistory()
{
    // One set of slots serves all panes that fall back to it, and it lives until the program ends.
    static std::unique_ptr<CTextItem> slots[CTesselHistory::kCount];
    for (auto& slot : slots)
        if (!slot) {
            slot = std::make_unique<CTextItem>();
            slot->Foreground.SourceType = -1;
        }
    return slots;
}

std::unique_ptr<CTextItem>* HistorySlots()
{
    const auto& hook = TesselPaneHooks().history;
    // Both an empty hook and a hook that returns null lead to the fallback slots, so callers get a
    // usable array.
    std::unique_ptr<CTextItem>* slots = hook ? hook() : nullptr;
    return slots ? slots : OwnHistory();
}

wxBitmap Square(const wxColour& colour)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

} // namespace

CTesselPaneHooks& TesselPaneHooks()
{
    static CTesselPaneHooks hooks;
    return hooks;
}

// The base class is built before m_history, so slot 0 is read straight from the array here; Cue()
// can't be used yet.
CPaneTessel::CPaneTessel(wxWindow* parent, wxWindowID id)
    : CPaneCue(kTesselForm, parent, id, HistorySlots()[0].get()), m_history(HistorySlots())
{
    // The form: the tool bar's place, the preview, the page list.
    new wxStaticText(this, kTesselToolBarPlace, "", wxPoint(0, 0), wxSize(300, 26));
    // The text palette's and the text operation bar's places, under the tool bar.
    new wxStaticText(this, kSelPaletteFrame, "", wxPoint(0, 28), wxSize(200, 28));
    new wxStaticText(this, kSelOperationBarFrame, "", wxPoint(200, 28), wxSize(100, 28));
    // The sizes given here are only starting values; LayOutPane replaces them on the first size
    // event.
    m_previewFrame = new wxStaticText(this, kSelPreviewFrame, "", wxPoint(0, 58), wxSize(300, 169));
    m_report = new CReportPlayOrder(this, kTesselReport, wxPoint(0, 200), wxSize(300, 100));
    // The template gallery's place at the pane's foot.
    new wxStaticText(this, kSelTemplateFrame, "", wxPoint(0, 302), wxSize(300, 26));
    m_report->InitControl();
    m_report->Bind(wxEVT_LEFT_DOWN, &CPaneTessel::OnReportMouseDown, this);

    Bind(wxEVT_CHAR_HOOK, &CPaneTessel::OnCharHook, this);
    // The main window sends the first update when it makes the pane: the tool bar, the
    // quick text cue and its preview, which edits in place, come then.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& e) {
        e.Skip();
        OnInitialUpdate();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        // Only the pane's own request: its controls' menus are theirs.
        if (event.GetEventObject() != this) {
            event.Skip();
            return;
        }
        // A menu asked for from the keyboard carries no position, so it opens at the pane's top
        // left corner.
        ShowDeckMenu(event.GetPosition() == wxDefaultPosition ? ClientToScreen(wxPoint(0, 0)) : event.GetPosition());
    });
    // The main window's Play Text (F2 outside the pane) posts the fire command here.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { FireToOutput(0); }, kSelFire);
    // The main window asks for a new quick text cue as the bar's button does.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { NewQuickText(); }, MapCommandId(kTesselNewCue));
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayOutPane();
        // The preview composes the cue again at its new size, and the text being edited
        // in it moves onto the new place of its region.
        if (m_firstUpdateDone && e.GetSize() != m_laidOutSize) {
            // The size is remembered so that a repeated event with the same size lays the pane out
            // but doesn't compose the cue again.
            m_laidOutSize = e.GetSize();
            Reload();
        }
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SaveToTextFile(); }, MapCommandId(kTesselSaveText));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        // The editor exists only while the preview edits in place, so it is looked up afresh at
        // each update; no editor or no text disables the command.
        CTextControl* editor = GetPreviewWnd() ? GetPreviewWnd()->GetEditControl() : nullptr;
        e.Enable(editor && editor->GetTextLength() > 0);
    }, MapCommandId(kTesselSaveText));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EditStyle(); }, MapCommandId(kTesselStyle));
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(static_cast<bool>(TesselPaneHooks().textFormatDialog)); },
         MapCommandId(kTesselStyle));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, [this](wxCommandEvent&) { AutoTitle(); }, kTesselAutoTitle);
}

CPaneTessel::~CPaneTessel() = default;

CTextItem* CPaneTessel::Cue() const
{
    return m_history.Entry(0);
}

bool CPaneTessel::CanCopyCueToScript()
{
    // A copy needs a script view to receive it; without one the command has no target.
    return CReportView::GetScriptView() != nullptr;
}

void CPaneTessel::BuildToolBar()
{
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    if (!m_toolBar) {
        ShowMessageBox(LoadResString(kToolBarError), MB_OK);
        return;
    }
    m_toolBar->SetName(LoadResString(kToolBarName));
    m_toolBar->SetToolBitmapSize(FromDIP(wxSize(16, 16)));
    // This blank label shares its id with the "Start dragging" label below. The mouse handler
    // tells them apart by the label text, so only the one with text starts a drag.
    m_toolBar->AddLabel(MapCommandId(kTesselDragLabel), wxString(), FromDIP(16));
    // The box is a child of the tool bar, not of the pane, because wxAuiToolBar places only
    // controls it is the parent of.
    m_combo = new wxComboBox(m_toolBar, MapCommandId(kTesselHistoryCombo), wxString(), wxDefaultPosition,
                             wxSize(FromDIP(kComboWidth), -1), 0, nullptr, wxCB_DROPDOWN);
    m_combo->SetToolTip(LoadResString(kCueNameTip));
    m_toolBar->AddControl(m_combo);
    m_toolBar->AddTool(MapCommandId(kTesselPlay), LoadResString(kPlayTip), Square(wxColour(40, 160, 40)),
                       LoadResString(kPlayTip));
    m_toolBar->AddLabel(MapCommandId(kTesselDragLabel), LoadResString(kStartDraggingTip));
    m_toolBar->AddTool(MapCommandId(kTesselNewCue), LoadResString(kNewTextCueText), Square(wxColour(240, 240, 240)),
                       LoadResString(kNewTextCueText));
    m_toolBar->AddTool(MapCommandId(kTesselOptions), LoadResString(kTextOptionsText), Square(wxColour(120, 120, 200)),
                       LoadResString(kTextOptionsText));
    m_toolBar->Realize();

    // Tools were added under mapped ids, so the id is mapped back before it is compared with the
    // pane's constants. Other ids are skipped so that another handler can take them.
    m_toolBar->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
        switch (UnmapCommandId(e.GetId())) {
        case kTesselPlay: FireToOutput(0); break;
        case kTesselNewCue: NewQuickText(); break;
        case kTesselOptions: ShowOptionsMenu(); break;
        default: e.Skip(); break;
        }
    });
    m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ChooseHistoryEntry(m_combo->GetSelection()); });
    // Leaving the box is what commits a typed name. The event is skipped first because the native
    // control needs its own focus handling.
    m_combo->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        RenameFromCombo();
    });
    // A press on the "Start dragging" label drags the pane's cue.
    m_toolBar->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        wxAuiToolBarItem* item = m_toolBar->FindToolByPosition(e.GetX(), e.GetY());
        if (item && item->GetId() == MapCommandId(kTesselDragLabel) && !item->GetLabel().empty()) {
            DragPaneCue(false);
            return;
        }
        e.Skip();
    });
}

void CPaneTessel::OnInitialUpdate()
{
    // The flag makes a second init event harmless; otherwise another tool bar would be built over
    // the first.
    if (m_firstUpdateDone)
        return;
    m_firstUpdateDone = true;
    BuildToolBar();
    // A history that already holds a cue in entry 0 keeps it; only an unfilled entry becomes a new
    // text cue.
    if (CTextItem* cue = Cue(); cue && !CTesselHistory::IsFilled(*cue))
        CTesselHistory::MakeNewTextCue(*cue, wxString());
    m_paneItem = Cue();
    FillHistoryCombo();
    // Replaces the engine's default of 3, and must be set before the base update below, which runs
    // with it.
    m_previewFlags = 1;
    CPaneCue::OnInitialUpdate();
    LayOutPane();
    FocusPreviewEditor();
}

// Places the rows from the top down: tool bar, text tools, preview, page list, with the gallery
// fixed to the foot. The name box is fitted with false, since true would make FitHistoryCombo call
// back into this method.
void CPaneTessel::LayOutPane()
{
    const wxSize client = GetClientSize();
    // Text is measured in full only once the box is shown; the first fit came too early.
    FitHistoryCombo(false);
    // Size events can come before the first update, when there is no tool bar yet; 26 DIP then
    // holds its place.
    const int barHeight = m_toolBar ? m_toolBar->GetBestSize().y : FromDIP(26);
    if (m_toolBar)
        m_toolBar->SetSize(0, 0, client.x, barHeight);
    if (wxWindow* place = FindWindow(kTesselToolBarPlace))
        place->SetSize(0, 0, client.x, barHeight);
    // The palette stretches along the row under the tool bar, the operation bar keeps
    // its width at the row's right end.
    const CSelectEngineTextTools* tools = GetTextTools();
    // Without text tools both of their frames shrink to no height and the preview moves up
    // directly under the tool bar.
    const int toolsHeight = tools ? FromDIP(30) : 0;
    // In a narrow pane the operation bar takes at most half the row: at 100% scale, 300 pixels
    // give it 150 and the palette 150, while 500 give 190 and 310.
    const int operationWidth = std::min(FromDIP(190), client.x / 2);
    if (wxWindow* palette = FindWindow(kSelPaletteFrame))
        palette->SetSize(0, barHeight, std::max(0, client.x - operationWidth), toolsHeight);
    if (wxWindow* operation = FindWindow(kSelOperationBarFrame))
        operation->SetSize(client.x - operationWidth, barHeight, operationWidth, toolsHeight);
    LayOutTextTools();
    const int top = barHeight + toolsHeight;
    // The preview keeps the output's 16:9 over the pane's width; the page list takes
    // the rest.
    const int previewHeight = std::max(0, std::min(client.x * 9 / 16, client.y - top - FromDIP(60)));
    // At 100% scale, a 320 by 600 pane with a 26 pixel bar and 30 pixel tools has top 56 and a
    // preview of 320 by 180 starting at y 58. In a low pane the height is cut instead, to keep 60
    // DIP below for the list and gallery.
    const wxRect preview(0, top + 2, client.x, previewHeight);
    m_previewFrame->SetSize(preview);
    // The preview window lies over its frame as a separate window, so it must be given the same
    // rectangle; it is skipped until its native window exists.
    if (CPreviewWnd* wnd = GetPreviewWnd(); wnd && wnd->GetHandle())
        wnd->SetSize(preview);
    // The gallery keeps its height at the pane's foot; the page list takes the rest.
    const CSelectEngineTemplateChild* child = GetTemplateChild();
    // With no gallery the empty place holder is measured in its stead, so the rows above it are
    // computed the same way.
    wxWindow* gallery = child ? child->GetWindow() : FindWindow(kSelTemplateFrame);
    const int galleryHeight = gallery ? gallery->GetBestSize().y : 0;
    const int galleryTop = std::max(0, client.y - galleryHeight);
    if (wxWindow* place = FindWindow(kSelTemplateFrame))
        place->SetSize(0, galleryTop, client.x, galleryHeight);
    if (gallery)
        gallery->SetSize(0, galleryTop, client.x, galleryHeight);
    // GetBottom is the last row inside the rectangle: a preview at y 58 and 180 high ends at 237,
    // so the list starts at 240.
    const int reportTop = preview.GetBottom() + 3;
    m_report->SetSize(0, reportTop, client.x, std::max(0, galleryTop - 2 - reportTop));
}

void CPaneTessel::OnTemplatesRefreshed(CChildTemplateDialog*)
{
    if (CSelectEngineTemplateChild* child = GetTemplateChild())
        child->ApplyRow(0);
}

void CPaneTessel::SetPaneItem()
{
    // Entry 0 is read again before the base class runs, so the pane doesn't go on with a pointer
    // taken before the history changed.
    m_paneItem = Cue();
    CPaneCue::SetPaneItem();
    RefreshHistoryEntry0();
    FillPageList();
    FocusPreviewEditor();
}

void CPaneTessel::CopyItemInto(const CMainItem* source)
{
    if (!source)
        return;
    // A new quick cue is made first, so the source is copied into that one and not over the cue
    // that was on show.
    NewQuickText();
    CPaneCue::CopyItemInto(source);
}

void CPaneTessel::FillHistoryCombo()
{
    if (!m_combo)
        return;
    m_combo->Clear();
    for (const wxString& name : m_history.ComboNames())
        m_combo->Append(name);
    // Row 0 stands for entry 0, the pane's cue. Setting the selection from code sends no
    // wxEVT_COMBOBOX, so ChooseHistoryEntry isn't entered from here.
    m_combo->SetSelection(0);
    FitHistoryCombo();
}

// The closed box shows its names in full: the entry and its button take more than the
// box's first width on GTK ("(new Text cue" was all that showed), and the tool bar keeps
// a control at the size it had when it was added unless told otherwise.
void CPaneTessel::FitHistoryCombo(bool layOut)
{
    if (!m_combo || !m_toolBar)
        return;
    int textWidth = 0;
    for (unsigned i = 0; i < m_combo->GetCount(); ++i)
        textWidth = std::max(textWidth, m_combo->GetTextExtent(m_combo->GetString(i)).x);
    // The widest name decides, within 140 to 280 DIP: at 100% scale a need of 90 gives 140, 210
    // stays 210 and 400 gives 280.
    const int width = std::clamp(m_combo->GetSizeFromTextSize(textWidth).x, FromDIP(kComboWidth),
                                 FromDIP(kComboMaxWidth));
    // LayOutPane comes through here on each size event; an unchanged width ends the work before
    // the tool bar is realized again.
    if (width == m_combo->GetSize().x)
        return;
    const wxSize size(width, m_combo->GetBestSize().y);
    m_combo->SetMinSize(size);
    m_combo->SetSize(size);
    // The tool bar lays out by the item's own minimum size, so it has to be set besides the
    // control's.
    if (wxAuiToolBarItem* item = m_toolBar->FindTool(m_combo->GetId()))
        item->SetMinSize(size);
    m_toolBar->Realize();
    if (layOut && m_firstUpdateDone)
        LayOutPane();
}

void CPaneTessel::RefreshHistoryEntry0()
{
    if (!m_combo || !Cue())
        return;
    if (m_combo->GetCount() == 0)
        m_combo->Append(Cue()->GetName());
    else
        m_combo->SetString(0, Cue()->GetName());
    // Selecting the row again puts the changed name into the box's text field as well.
    m_combo->SetSelection(0);
    FitHistoryCombo();
}

void CPaneTessel::NewQuickText()
{
    // Must come before NewCue: the text still being typed belongs to the outgoing cue and is
    // committed while that is still entry 0.
    ClosePreviewMedia(true);
    m_history.NewCue();
    FillHistoryCombo();
    SetPaneItem();
}

void CPaneTessel::ChooseHistoryEntry(int index)
{
    // Index 0 is the cue already on show, and a box with no selection reports -1; neither is a
    // choice from the history.
    if (index <= 0 || index >= CTesselHistory::kCount)
        return;
    ClosePreviewMedia(true);
    if (!m_history.Choose(index))
        return;
    FillHistoryCombo();
    SetPaneItem();
}

void CPaneTessel::RenameFromCombo()
{
    if (!m_combo || !Cue())
        return;
    const wxString text = m_combo->GetValue();
    Cue()->SetTitle(text);
    // The box loses focus often without a new name. The preview is closed only when the text
    // differs from row 0, so merely passing through the box doesn't disturb it.
    if (m_combo->GetCount() == 0 || text != m_combo->GetString(0)) {
        ClosePreviewMedia(true);
        RefreshHistoryEntry0();
    }
    Refresh();
}

void CPaneTessel::AutoTitle()
{
    CTextControl* editor = GetPreviewWnd() ? GetPreviewWnd()->GetEditControl() : nullptr;
    if (editor)
        AutoTitleFromText(editor->GetText(FileTypeWideText, false));
}

void CPaneTessel::AutoTitleFromText(wxString text)
{
    // Acts only while the box still shows the default title, so a name the user has typed is not
    // overwritten.
    if (!m_combo || !Cue() || m_combo->GetValue() != NewTextCueTitle() || text.empty())
        return;
    // The first line ends at the first paragraph or line break.
    const size_t end = text.find_first_of(wxString::FromUTF8("\r\n\v\u2028\u2029"));
    if (end != wxString::npos && end > 0)
        text.Truncate(end);
    // Text of blanks alone becomes empty here, and the cue then keeps its default title.
    text.Trim(true).Trim(false);
    if (text.empty())
        return;
    Cue()->SetTitle(text);
    RefreshHistoryEntry0();
}

void CPaneTessel::ClearHistory()
{
    m_history.Clear();
    FillHistoryCombo();
    SetPaneItem();
}

void CPaneTessel::FillPageList()
{
    CTextItem* cue = Cue();
    if (!cue)
        m_report->DeleteAllItems();
    else
        m_report->FillFromLyricItem(cue);
}

void CPaneTessel::OnReportMouseDown(wxMouseEvent& event)
{
    // The list still needs the press to select its row, so the event is passed on whether or not a
    // page was hit.
    event.Skip();
    int flags = 0;
    const long row = m_report->HitTest(event.GetPosition(), flags);
    if (row == wxNOT_FOUND)
        return;
    const bool firstColumn = event.GetX() < m_report->GetColumnWidth(0);
    // Deferred until the list has finished with the press, because OnPageClicked refills that same
    // list. Row and column are copied, since the event is gone by then.
    CallAfter([this, row, firstColumn] { OnPageClicked(static_cast<int>(row), firstColumn); });
}

void CPaneTessel::OnPageClicked(int row, bool firstColumn)
{
    CTextItem* cue = Cue();
    // The call arrives later than the click, so the row is checked against the pages the cue has
    // now.
    if (!cue || row < 0 || row >= cue->Slides.GetSize())
        return;
    // Committed before the page changes, so the typed text stays with the page it was typed on.
    CommitPreviewEdit();
    cue->SetCurrentPage(row);
    SetPaneItem();
    int32_t kind = kSourceKindShown;
    if (firstColumn) {
        // Copied after the page is set, so the copy records the page being fired; the pane's own
        // cue can be edited further.
        m_lastFired = CloneItem(*cue);
        FireToOutput(0);
        kind = kSourceKindFired;
    }
    // A press in the first column announces kind 6, one elsewhere in the row kind 2; the pane's id
    // goes along so listeners can tell the source.
    CPreviewSourceKey key;
    key.Set(kind, kSourceMaskMainAndStage, GetId(), GetId());
    if (const auto& refresh = GetFrameHooks().refreshPreviewEngines)
        refresh(key);
}

void CPaneTessel::SaveToTextFile()
{
    if (!m_combo || m_combo->GetCount() == 0 || !Cue())
        return;
    // The cue's name from row 0 is the proposed file name; the prompt overwrites it with the
    // chosen path, and format with the chosen type.
    wxString path = m_combo->GetString(0);
    int format = kTextFormatPreset;
    const auto& prompt = TesselPaneHooks().promptSaveText;
    const bool ok = prompt ? prompt(path, format, this) : PromptForSaveTextFile(path, kSaveTextTitle, 0, &format, this);
    if (!ok)
        return;
    // Brings text still open in the preview into the cue, or the file would lack it. A cancelled
    // prompt has already returned and leaves the edit open.
    CommitPreviewEdit();
    if (!Cue()->SaveTextAsRtf(path, format))
    {
        wxString message = LoadResString(kUnableToSave);
        message.Replace("%s", path, false);
        ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CPaneTessel::EditStyle()
{
    CTextItem* cue = Cue();
    const auto& dialog = TesselPaneHooks().textFormatDialog;
    if (!cue || !dialog || !dialog(*cue, this))
        return;
    wxBusyCursor wait;
    CommitPreviewEdit();
    int stanza = 0;
    // A new format can change how many pages the text needs, so the pages are made again before
    // the current page is checked.
    cue->PaginateStanza(stanza, 0, 0);
    const int count = cue->Slides.GetSize();
    // If the cue stood on page index 4 and only 3 pages remain, it moves to index 2, the last one.
    if (cue->CurrentPage >= count)
        cue->SetCurrentPage(count - 1);
    SetPaneItem();
}

void CPaneTessel::ShowOptionsMenu()
{
    wxMenu menu;
    menu.Append(MapCommandId(kPaneCopyCueToScript), LoadResString(kCopyToScriptText));
    menu.Append(MapCommandId(kPaneEditCue), LoadResString(kEditCueText));
    menu.AppendSeparator();
    menu.Append(MapCommandId(kTesselSaveText), LoadResString(kSaveTextText));
    // PopupMenu takes pane coordinates. The tool bar sits at the pane's origin, so its height and
    // the button's left edge can be used without conversion.
    wxPoint below(0, m_toolBar ? m_toolBar->GetSize().y : 0);
    if (m_toolBar && m_toolBar->FindTool(MapCommandId(kTesselOptions)))
        below.x = m_toolBar->GetToolRect(MapCommandId(kTesselOptions)).x;
    PopupMenu(&menu, below);
}

void CPaneTessel::ShowDeckMenu(const wxPoint& screen)
{
    constexpr int kDeckMenuHelp = 40071;
    constexpr int kDeckMenuCloseDeck = 40073;
    constexpr int kQuicktextHelpContext = helptopic::kTextDeck;
    static_assert(helptopic::kPaneBase + kTesselForm == helptopic::kTextDeckPane, "the pane's F1 topic");
    wxMenu menu;
    menu.Append(MapCommandId(kDeckMenuHelp), LoadResString(kDeckMenuHelp));
    menu.Append(MapCommandId(kDeckMenuCloseDeck), LoadResString(kDeckMenuCloseDeck));
    const auto& answer = TesselPaneHooks().menuAnswer;
    const int chosen = answer ? answer(menu) : GetPopupMenuSelectionFromUser(menu, ScreenToClient(screen));
    // A menu closed without a choice returns wxID_NONE, which is not a mapped id and so bypasses
    // the unmapping and falls to the default case.
    switch (chosen == wxID_NONE ? chosen : UnmapCommandId(chosen)) {
    case kDeckMenuHelp: ShowHelp(kQuicktextHelpContext); break;
    case kDeckMenuCloseDeck:
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->ClosePane(GetId());
        break;
    default: break;
    }
}

void CPaneTessel::OnCharHook(wxKeyEvent& event)
{
    // The char hook sees the key before the focused control does. Not skipping it keeps F2 from
    // also reaching the text editor.
    if (event.GetKeyCode() == WXK_F2 && !event.HasAnyModifiers()) {
        FireToOutput(0);
        return;
    }
    if (event.GetKeyCode() == WXK_F10 && TranslateFunctionKey(event))
        return;
    event.Skip();
}

CMainItem* CPaneTessel::GetCurrentItem()
{
    return Cue();
}

CMainItem* CPaneTessel::GetNextItem()
{
    CTextItem* cue = Cue();
    if (!cue)
        return nullptr;
    const int next = cue->GetCurrentPage(false) + 1;
    if (next >= cue->Slides.GetSize())
        return nullptr;
    // The page is advanced on a copy, so asking for the next item doesn't move the pane's own cue.
    // The pane owns the copy, and the returned pointer lasts only until a later call replaces it.
    // With 3 pages, index 1 yields a copy at 2, and index 2 yields null.
    m_nextCopy = CloneItem(*cue);
    m_nextCopy->SetCurrentPage(next);
    return m_nextCopy.get();
}

void RegisterTesselPaneClass()
{
    // The factory returns a bare pointer because wxWidgets has the parent window destroy its
    // children.
    RegisterPaneClass(PaneText, PaneText,
                      [](wxWindow* parent, int paneId) -> wxWindow* { return new CPaneTessel(parent, paneId); });
}
