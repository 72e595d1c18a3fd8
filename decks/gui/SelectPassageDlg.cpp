/*
 * Lets the user gather Bible hits as cues in a list, previews the one selected, and hands the list
 * to the opener when the dialog ends with OK. One working cue, owned by the dialog, is what the
 * engine, gallery and preview look at; list entries are copied into it, so its address stays the
 * same for the dialog's lifetime. The constructor only creates and lays out the windows, and
 * OnInitDialog then attaches the preview, starts the engine and restores the saved mode, in that
 * order. Button, list and query events lead to handlers that refresh the button states afterwards,
 * and EndWith is the common exit.
 */
#include "decks/gui/SelectPassageDlg.h"

#include "controls/gui/IconButton.h"
#include "decks/BibleCue.h"
#include "decks/gui/BibleControls.h"
#include "model/BibleItem.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "dialogs/model/TemplateDialogs.h"
#include "output/gui/PreviewWnd.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {
// The same number is the dialog's id and the string id of its title.
constexpr unsigned kSelectPassageDialog = 342;
// OnInitDialog reads the keys under this section and SaveState writes them, so key names must
// change in both places together.
constexpr char kSection[] = "SelectPassage";

// Handlers are bound on the dialog by these ids, and some controls are looked up by id, so a new
// control needs a number no sibling uses.
enum : int {
    IDC_ADD = 1279,
    IDC_ADD_ALL = 1872,
    IDC_REMOVE = 1873,
    IDC_CLEAR = 1045,
    IDC_SELECTED = 1874,
    IDC_COUNT = 1101,
    IDC_NAME = 1875,
    IDC_TEXT = 1617,
    IDC_LOOK_IN = 1819,
    IDC_TO = 1028,
    IDC_RIGHT_AREA_EDGE = 1115,
};
// The preview keeps the output's shape.
constexpr int kPreviewWidth = 256, kPreviewHeight = 144;

// The parent window owns the button and deletes it with its other children, which is why the
// dialog keeps plain pointers.
wxButton* MakeButton(wxWindow* parent, int id, const wxString& label, unsigned tip)
{
    auto* button = new wxButton(parent, id, label);
    button->SetToolTip(StringTable::Load(tip));
    return button;
}
} // namespace

// In multi-selection mode cue is ignored. In single mode its contents are copied into the working
// cue; a null pointer or a cue of another type fails the cast and leaves the working cue blank.
CSelectPassageDlg::CSelectPassageDlg(bool multiSelection, const CMainItem* cue, int layoutMode, wxWindow* parent,
                                     IProfileValues* profile)
    : CBaseDialog(kSelectPassageDialog, parent, StringTable::Load(kSelectPassageDialog)),
      CSelectEngine(false, false, nullptr), CBibleEngine(0), m_multiSelection(multiSelection), m_layoutMode(layoutMode), m_profile(profile),
      m_workingCue(std::make_unique<CBibleItem>())
{
    if (!multiSelection)
        if (const auto* bible = dynamic_cast<const CBibleItem*>(cue))
            CloneByArchive(*bible, *m_workingCue);
    // Controls must exist before OnInitDialog, which passes m_selected to the engine and measures
    // the version box.
    BuildControls();
}

// Members are destroyed after this body, and child windows later still, in the base window's
// destructor. The gallery window therefore outlives m_workingCue and has to drop its pointer here.
CSelectPassageDlg::~CSelectPassageDlg()
{
    // The preview and the gallery let go of the working cue before it goes.
    if (m_gallery)
        m_gallery->SetItem(nullptr);
    ForgetHeldItem();
    ReleasePreview();
}

// In layout mode 2 no gallery is made and m_gallery stays null, so its users test it first. Mode 1
// still builds the complete area, which BuildControls then hides.
wxSizer* CSelectPassageDlg::BuildPreviewArea()
{
    const int gap = FromDIP(4);
    auto* area = new wxBoxSizer(wxVERTICAL);
    if (m_layoutMode != 2) {
        m_gallery = new CChildTemplateDialog(this);
        area->Add(m_gallery, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    }
    // An empty label that reserves the room: FollowPreviewFrame lays the real preview window over
    // its rectangle whenever the dialog is resized.
    m_previewFrame = new wxStaticText(this, kSelPreviewFrame, wxString(), wxDefaultPosition,
                                      FromDIP(wxSize(kPreviewWidth, kPreviewHeight)));
    area->Add(m_previewFrame, wxSizerFlags().Border(wxBOTTOM, gap));

    auto* pages = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, unsigned> pageButtons[] = {
        {kSelFirstPage, 41844}, {kSelPreviousPage, 41845}, {kSelNextPage, 41846}, {kSelLastPage, 41847}};
    for (const auto& [id, tip] : pageButtons) {
        auto* button = new CIconButton(this, id, wxString(), BUTTON_TYPE_PUSH, wxDefaultPosition, FromDIP(wxSize(24, 24)));
        button->SetToolTip(StringTable::Load(tip));
        pages->Add(button, wxSizerFlags().Border(wxRIGHT, gap / 2));
    }
    pages->AddStretchSpacer();
    auto* fire = new wxButton(this, kSelFire, StringTable::Load(41837), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    fire->SetToolTip(StringTable::Load(41837));
    pages->Add(fire);
    area->Add(pages, wxSizerFlags().Expand().Border(wxBOTTOM, gap));

    auto* media = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, unsigned> mediaButtons[] = {{kSelPlay, 41879}, {kSelPause, 41881}, {kSelStop, 41880}};
    for (const auto& [id, tip] : mediaButtons) {
        auto* button = new CIconButton(this, id, wxString(), BUTTON_TYPE_PUSH, wxDefaultPosition, FromDIP(wxSize(24, 24)));
        button->SetToolTip(StringTable::Load(tip));
        media->Add(button, wxSizerFlags().Border(wxRIGHT, gap / 2));
    }
    auto* position = new wxSlider(this, kSelPosition, 0, 0, 1);
    position->SetToolTip(StringTable::Load(168));
    media->Add(position, wxSizerFlags(1).CenterVertical());
    auto* mute = new wxCheckBox(this, kSelMute, StringTable::Load(63212));
    mute->SetToolTip(StringTable::Load(41857));
    media->Add(mute, wxSizerFlags().CenterVertical());
    area->Add(media, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    auto* preview = new wxCheckBox(this, kSelPreviewCheck, StringTable::Load(63211));
    area->Add(preview);
    return area;
}

void CSelectPassageDlg::BuildControls()
{
    // This has to come first, because the layout below places versionCombo, passageCombo, status,
    // excerpts and picker, which this method does not create itself.
    CreateControls(this, m_multiSelection, false);
    auto* go = new CIconButton(this, IDC_GO, wxT("G"));
    auto* passage = new CIconButton(this, IDC_PASSAGE_MODE, wxT("P"), BUTTON_TYPE_AUTO_CHECKBOX);
    auto* search = new CIconButton(this, IDC_SEARCH_MODE, wxT("T"), BUTTON_TYPE_AUTO_CHECKBOX);
    for (auto [button, tip] : {std::pair{go, 41839u}, std::pair{passage, 41841u}, std::pair{search, 41840u}}) {
        button->SetShowText(true);
        button->SetToolTip(StringTable::Load(tip));
    }
    m_lookIn = new wxChoice(this, IDC_LOOK_IN);
    m_to = new wxChoice(this, IDC_TO);
    m_add = MakeButton(this, IDC_ADD, StringTable::Load(66606), 42758);
    m_addAll = MakeButton(this, IDC_ADD_ALL, StringTable::Load(66607), 60080);
    m_remove = MakeButton(this, IDC_REMOVE, StringTable::Load(66608), 42793);
    m_clear = MakeButton(this, IDC_CLEAR, StringTable::Load(66609), 42794);
    // The extended style permits several selected rows and the single style one. The handlers read
    // the selection through GetSelections, which copes with both.
    m_selected = new wxListBox(this, IDC_SELECTED, wxDefaultPosition, FromDIP(wxSize(220, 160)), 0, nullptr,
                               m_multiSelection ? wxLB_EXTENDED : wxLB_SINGLE);
    m_count = new wxStaticText(this, IDC_COUNT, wxString());
    m_name = new wxStaticText(this, IDC_NAME, wxString());
    m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(220, 120)),
                            wxTE_MULTILINE | wxTE_READONLY);
    m_select = new wxButton(this, wxID_OK, StringTable::Load(66610));
    auto* cancel = new wxButton(this, wxID_CANCEL, StringTable::Load(42765));

    const int gap = FromDIP(4);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(versionCombo, wxSizerFlags(2).Expand().Border(wxRIGHT, gap));
    top->Add(passageCombo, wxSizerFlags(3).Expand().Border(wxRIGHT, gap));
    for (wxWindow* button : {static_cast<wxWindow*>(go), static_cast<wxWindow*>(passage), static_cast<wxWindow*>(search)})
        top->Add(button, wxSizerFlags().Border(wxRIGHT, gap));
    auto* scope = new wxBoxSizer(wxHORIZONTAL);
    scope->Add(m_lookIn, wxSizerFlags(1).Border(wxRIGHT, gap));
    scope->Add(m_to, wxSizerFlags(1));
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(top, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    left->Add(status, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    // The excerpts and the picker both have proportion 1, so they split the column's free height
    // evenly while both are shown, and a hidden one leaves its share to the other.
    left->Add(excerpts, wxSizerFlags(1).Expand());
    left->Add(picker, wxSizerFlags(1).Expand());
    left->Add(scope, wxSizerFlags().Expand().Border(wxTOP, gap));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (wxButton* button : {m_add, m_addAll, m_remove, m_clear})
        buttons->Add(button, wxSizerFlags().Expand().Border(wxBOTTOM, gap));
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_selected, wxSizerFlags(1).Expand());
    right->Add(m_count, wxSizerFlags().Expand().Border(wxTOP, gap));
    right->Add(m_name, wxSizerFlags().Expand().Border(wxTOP, gap));
    right->Add(m_text, wxSizerFlags(1).Expand().Border(wxTOP, gap));
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left, wxSizerFlags(3).Expand().Border(wxRIGHT, gap * 2));
    body->Add(buttons, wxSizerFlags().Border(wxRIGHT, gap * 2));
    body->Add(right, wxSizerFlags(2).Expand());
    // Where the right-hand area begins; layout mode 1 cuts the dialog off there.
    body->Add(new wxStaticText(this, IDC_RIGHT_AREA_EDGE, wxString(), wxDefaultPosition, wxSize(1, 1)));
    m_previewArea = BuildPreviewArea();
    body->Add(m_previewArea, wxSizerFlags().Expand().Border(wxLEFT, gap * 2));
    // Hiding needs the recursive flag because the area holds nested rows. The controls still exist
    // afterwards, so code that finds them by pointer or id works in mode 1 too.
    if (m_layoutMode == 1)
        body->Hide(m_previewArea, true);
    auto* end = new wxStdDialogButtonSizer();
    end->AddButton(m_select);
    end->AddButton(cancel);
    end->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(end, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap * 2));
    // SetSizerAndFit sets a minimum size of its own from the sizer, so the explicit minimum and
    // starting sizes below must follow it.
    SetSizerAndFit(sizer);
    // At 100% scaling the preview adds 256 + 8 = 264 pixels: the minimum width becomes 720 + 264 =
    // 984 and the starting width 820 + 264 = 1084. Mode 1 adds nothing.
    const int previewWidth = m_layoutMode == 1 ? 0 : FromDIP(kPreviewWidth) + gap * 2;
    SetMinSize(FromDIP(wxSize(720, 460)) + wxSize(previewWidth, 0));
    SetSize(FromDIP(wxSize(820, 520)) + wxSize(previewWidth, 0));
    // Skip lets the sizer lay out the controls first. The preview is moved through CallAfter, once
    // the frame label has its new rectangle.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { FollowPreviewFrame(); });
    });
    Bind(EVT_TEMPLATE_GALLERY_NOTIFY, [this](wxCommandEvent& e) {
        if (e.GetInt() == kTemplateNotifyApplied)
            OnTemplateApplied();
    });

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGo(); }, IDC_GO);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPassageMode(); }, IDC_PASSAGE_MODE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearchMode(); }, IDC_SEARCH_MODE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, IDC_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddAll(); }, IDC_ADD_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, IDC_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); }, IDC_CLEAR);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_OK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_CANCEL); }, wxID_CANCEL);
    // The event is not skipped, so closing the window takes the same path as Cancel, including
    // SaveState.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWith(wxID_CANCEL); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnLookInChanged(); }, IDC_LOOK_IN);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnToChanged(); }, IDC_TO);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowSelected(); }, IDC_SELECTED);
    excerpts->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    excerpts->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnAdd(); });
    // A query started from the engine or by Enter refreshes the count and the buttons but, unlike
    // OnGo, does not call ShowSelected, so the previewed cue stays as it is.
    Bind(EVT_BIBLE_RUN_QUERY, [this](wxCommandEvent&) {
        RunQuery(false, true, false);
        UpdateCount();
        UpdateButtons();
    });
    Bind(EVT_ENTER_COMBO, [this](wxCommandEvent&) {
        RunQuery(false, true, false);
        UpdateCount();
        UpdateButtons();
    });
    passageCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        OnPassageChosen();
        ShowSelected();
    });
    // The scope boxes list the book names of GetBookList, so a new version refills them in search
    // mode, which also resets the scope to the first row. In passage mode they stay blank until
    // OnSearchMode fills them.
    versionCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        OnVersionChanged();
        if (!IsPassageMode())
            FillScopeCombos();
    });
    onPassageLoaded = [this] {
        ShowWorkingCue();
        ShowSelected();
    };
}

void CSelectPassageDlg::FitVersionBox()
{
    // The boxes were placed once, before the versions were known: the version box takes
    // the room its longest name needs from the passage box beside it (which keeps enough
    // for a reference).
    versionCombo->InvalidateBestSize();
    const wxRect version = versionCombo->GetRect();
    const wxRect passage = passageCombo->GetRect();
    // With a version box 100 wide that wants 180 and a passage box of 220, at 100% scaling, this
    // is min(80, 120) = 80. If the passage box had 150, it could give up only 50. Zero or less
    // means there is nothing to move.
    const int extra = std::min(versionCombo->GetBestSize().x - version.width, passage.width - FromDIP(100));
    if (extra <= 0)
        return;
    // Both rectangles were read before either box moves. These are direct moves outside the sizer,
    // so OnInitDialog calls this after Layout.
    versionCombo->SetSize(version.x, version.y, version.width + extra, version.height);
    passageCombo->SetSize(passage.x + extra, passage.y, passage.width - extra, passage.height);
}

void CSelectPassageDlg::FollowPreviewFrame()
{
    // This can run from a deferred call, so the preview window or its handle may not be there;
    // then nothing is moved. Comparing rectangles first spares a resize when the frame has not
    // changed.
    CPreviewWnd* preview = GetPreviewWnd();
    if (!preview || !preview->GetHandle() || !m_previewFrame || m_layoutMode == 1)
        return;
    if (preview->GetRect() != m_previewFrame->GetRect())
        preview->SetSize(m_previewFrame->GetRect());
}

// The working cue's address does not change when its contents do, so after each change the
// gallery, the engine and the preview have to be told again. Call this after altering
// m_workingCue.
void CSelectPassageDlg::ShowWorkingCue()
{
    if (m_gallery)
        m_gallery->SetItem(m_workingCue.get());
    Reload();
    RefreshPreview(0);
}

void CSelectPassageDlg::OnTemplateApplied()
{
    wxBusyCursor wait;
    // The name is copied out first, because cloning the last selected cue at the end overwrites
    // the working cue it comes from.
    const wxString name = m_workingCue->Template;
    m_workingCue->Background.SetSourceType(-1);
    wxArrayInt selections;
    m_selected->GetSelections(selections);
    CBibleItem* last = nullptr;
    for (int index : selections) {
        if (CBibleItem* cue = GetSelectedCue(index)) {
            ApplyTemplateByName(cue, name, true);
            last = cue;
        }
    }
    // With several rows selected, the last one becomes the previewed cue. With none selected, just
    // the working cue has taken the template.
    if (last)
        CloneByArchive(*last, *m_workingCue);
    ShowWorkingCue();
}

bool CSelectPassageDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // These defaults hold when there is no profile: passage mode, first scope row, and no end
    // book, as -1 fails the range check in OnSearchMode.
    int search = 0, start = 0, stop = -1;
    if (m_profile) {
        search = m_profile->GetProfileInt(kSection, "Search", 0);
        start = m_profile->GetProfileInt(kSection, "Start", 0);
        stop = m_profile->GetProfileInt(kSection, "Stop", -1);
    }
    // In single mode the constructor has already copied the cue to edit, which a default template
    // would alter, so this is for multi-selection.
    if (m_multiSelection) {
        ApplyDefaultTemplate(m_workingCue.get());
        m_workingCue->Background.SetSourceType(-1);
    }
    // Layout gives the controls their places before the preview is attached and before
    // FitVersionBox measures the boxes.
    Layout();
    SetItem(m_workingCue.get());
    AttachToDialog(this);
    if (m_layoutMode == 1)
        HidePreview();
    if (m_gallery)
        m_gallery->SetItem(m_workingCue.get());
    CBibleEngine::Init(m_workingCue.get(), this, m_multiSelection, m_selected, m_profile);
    // The box is fitted to its longest name, so the engine must have been initialised first.
    FitVersionBox();
    if (auto* button = dynamic_cast<CIconButton*>(FindWindow(IDC_PASSAGE_MODE)))
        button->SetCheck(1);
    UpdateCount();
    UpdateButtons();
    UpdateScopeCombos();
    // The stored rows go through the m_saved fields because OnSearchMode refills the boxes, which
    // would wipe a selection made here, and then applies the saved rows.
    if (search == 1) {
        m_savedLookIn = start;
        m_savedTo = stop;
        OnSearchMode();
    }
    // The first query is skipped in just one case: multi-selection with passage mode stored. A
    // single-cue dialog runs it to show its cue, and a stored search is run again in either kind
    // of dialog.
    if (!(m_multiSelection && search == 0)) {
        RunQuery(false, true, false);
        UpdateCount();
        UpdateButtons();
        ShowSelected();
    }
    return true;
}

void CSelectPassageDlg::OnGo()
{
    RunQuery(false, true, false);
    UpdateCount();
    UpdateButtons();
    ShowSelected();
}

void CSelectPassageDlg::OnPassageMode()
{
    // Both checks are set outright, so pressing the button of the mode that is already on, which
    // toggles it, leaves it down.
    if (auto* p = dynamic_cast<CIconButton*>(FindWindow(IDC_PASSAGE_MODE)))
        p->SetCheck(1);
    if (auto* t = dynamic_cast<CIconButton*>(FindWindow(IDC_SEARCH_MODE)))
        t->SetCheck(0);
    // The rows must be saved before UpdateScopeCombos, which deselects both boxes in passage mode.
    // OnSearchMode puts them back.
    m_savedLookIn = m_lookIn->GetSelection();
    m_savedTo = m_to->GetSelection();
    SwitchToPassageMode();
    UpdateScopeCombos();
    UpdateButtons();
}

void CSelectPassageDlg::OnSearchMode()
{
    if (auto* p = dynamic_cast<CIconButton*>(FindWindow(IDC_PASSAGE_MODE)))
        p->SetCheck(0);
    if (auto* t = dynamic_cast<CIconButton*>(FindWindow(IDC_SEARCH_MODE)))
        t->SetCheck(1);
    SwitchToSearchMode();
    m_name->SetLabel(wxString());
    m_text->ChangeValue(wxString());
    FillScopeCombos();
    // The saved row may be -1 or lie beyond the end if another version lists fewer books, hence
    // the range checks. SetSelection sends no event, so the handler is called by hand. The start
    // goes before the end because OnLookInChanged rewrites the To box.
    if (m_savedLookIn >= 0 && m_savedLookIn < static_cast<int>(m_lookIn->GetCount())) {
        m_lookIn->SetSelection(m_savedLookIn);
        OnLookInChanged();
    }
    if (m_savedTo >= 0 && m_savedTo < static_cast<int>(m_to->GetCount())) {
        m_to->SetSelection(m_savedTo);
        OnToChanged();
    }
    UpdateButtons();
}

void CSelectPassageDlg::FillScopeCombos()
{
    m_lookIn->Clear();
    m_to->Clear();
    // The three fixed entries come first in the start box only, so a book's row there is its row
    // in the To box plus 3: the third book is row 2 in To and row 5 here.
    for (unsigned id : {51783u, 51784u, 51785u})
        m_lookIn->Append(StringTable::Load(id));
    for (const wxString& name : GetBookList().GetNames()) {
        m_lookIn->Append(name);
        m_to->Append(name);
    }
    m_lookIn->SetSelection(0);
    m_scope = CScopeState();
    UpdateScopeCombos();
}

// The start box leads: the free function of the same name works out the scope from both rows, and
// the To box then takes the row it settled on. OnToChanged is the mirror image and writes back the
// start box.
void CSelectPassageDlg::OnLookInChanged()
{
    m_scope.lookIn = m_lookIn->GetSelection();
    m_scope.to = m_to->GetSelection();
    ::OnLookInChanged(m_scope, GetBookList().GetNumbers());
    m_to->SetSelection(m_scope.to);
    // Values above 3 are passed on as 3, so 7 becomes 3 while 2 stays 2; the books themselves
    // travel in firstBook and lastBook.
    excerpts->scope = m_scope.scope >= 3 ? 3 : m_scope.scope;
    excerpts->firstBook = m_scope.firstBook;
    excerpts->lastBook = m_scope.lastBook;
    UpdateScopeCombos();
}

void CSelectPassageDlg::OnToChanged()
{
    m_scope.lookIn = m_lookIn->GetSelection();
    m_scope.to = m_to->GetSelection();
    ::OnToChanged(m_scope, GetBookList().GetNumbers());
    m_lookIn->SetSelection(m_scope.lookIn);
    excerpts->scope = m_scope.scope >= 3 ? 3 : m_scope.scope;
    excerpts->firstBook = m_scope.firstBook;
    excerpts->lastBook = m_scope.lastBook;
    UpdateScopeCombos();
}

void CSelectPassageDlg::UpdateScopeCombos()
{
    if (IsPassageMode()) {
        m_lookIn->SetSelection(wxNOT_FOUND);
        m_to->SetSelection(wxNOT_FOUND);
    }
    bool lookIn = false, to = false;
    // The rule is asked with a copy, so putting the box's present row into it, which is -1 in
    // passage mode, leaves m_scope untouched.
    CScopeState state = m_scope;
    state.lookIn = m_lookIn->GetSelection();
    ScopeCombosEnabled(state, IsPassageMode(), lookIn, to);
    m_lookIn->Enable(lookIn);
    m_to->Enable(to);
}

// Gathers the counts and leaves the decision to ComputeSelectPassageButtons, so a new enabling
// rule belongs there. Call this after any change to the hits, the list or the mode.
void CSelectPassageDlg::UpdateButtons()
{
    CSelectPassageCounts counts;
    counts.passageMode = IsPassageMode();
    counts.multiSelection = m_multiSelection;
    counts.hits = static_cast<int>(excerpts->GetHits().size());
    counts.selectedHits = static_cast<int>(excerpts->GetSelectedRows().size());
    counts.listEntries = static_cast<int>(m_selected->GetCount());
    wxArrayInt selections;
    counts.selectedEntries = m_selected->GetSelections(selections);
    const CSelectPassageButtons b = ComputeSelectPassageButtons(counts);
    m_add->Enable(b.add);
    m_addAll->Enable(b.addAll);
    m_remove->Enable(b.remove);
    m_clear->Enable(b.clear);
    m_select->Enable(b.select);
    // Disabling the button that was just pressed can leave no window with the focus; the keyboard
    // then goes to the passage box.
    if (!FindFocus() && passageCombo->IsEnabled())
        passageCombo->SetFocus();
}

void CSelectPassageDlg::UpdateCount()
{
    m_count->SetLabel(SelectedCountText(static_cast<int>(m_selected->GetCount())));
}

void CSelectPassageDlg::ShowSelected()
{
    UpdateButtons();
    UpdateCount();
    wxArrayInt selections;
    // Exactly one selected row is previewed from a copy, so what the gallery does to the working
    // cue does not reach the list entry directly. If the row has no cue, the name and text are
    // blanked.
    if (m_selected->GetSelections(selections) == 1) {
        CBibleItem* cue = GetSelectedCue(selections[0]);
        m_name->SetLabel(cue ? cue->GetDefaultName() : wxString());
        if (cue)
            CloneByArchive(*cue, *m_workingCue);
        ShowWorkingCue();
        m_text->ChangeValue(cue ? cue->GetAllText(false) : wxString());
        return;
    }
    // With no row or several rows selected there is no single cue to show, so the working cue is
    // emptied and its views are refreshed.
    m_workingCue->Slides.RemoveAll();
    m_workingCue->Background.SetSourceType(-1);
    ShowWorkingCue();
    m_name->SetLabel(wxString());
    m_text->ChangeValue(wxString());
}

void CSelectPassageDlg::AddHits(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    // In single mode one new hit replaces the selected entry. Rows are removed from the last to
    // the first: taking row 1 before row 3 would shift row 3 to 2.
    if (!m_multiSelection && rows.size() == 1) {
        wxArrayInt selections;
        m_selected->GetSelections(selections);
        for (size_t i = selections.size(); i-- > 0;)
            RemoveSelected(selections[i]);
    }
    // The old selection is dropped so that the new entries end up as the selected ones. Adding one
    // hit therefore previews it at once, through ShowSelected.
    m_selected->SetSelection(wxNOT_FOUND);
    for (int row : rows) {
        std::unique_ptr<CBibleItem> cue = CreateItemFromExcerpt(excerpts->GetHits()[static_cast<size_t>(row)].hit);
        // The name is read before the call because the move empties cue, and the order in which
        // arguments are evaluated is not fixed.
        const wxString name = cue->GetDefaultName();
        AddSelected(name, std::move(cue));
        m_selected->SetSelection(static_cast<int>(m_selected->GetCount()) - 1);
    }
    ShowSelected();
}

void CSelectPassageDlg::OnAdd()
{
    AddHits(excerpts->GetSelectedRows());
}

void CSelectPassageDlg::OnAddAll()
{
    wxBusyCursor wait;
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(excerpts->GetHits().size()); ++i)
        rows.push_back(i);
    AddHits(rows);
}

void CSelectPassageDlg::OnRemove()
{
    wxArrayInt selections;
    m_selected->GetSelections(selections);
    // Going backwards keeps the remaining row numbers valid while entries disappear.
    for (size_t i = selections.size(); i-- > 0;)
        RemoveSelected(selections[i]);
    ShowSelected();
}

void CSelectPassageDlg::OnClear()
{
    ClearSelected();
    ShowSelected();
}

void CSelectPassageDlg::SaveState()
{
    if (!m_profile)
        return;
    const bool search = !IsPassageMode();
    m_profile->WriteProfileInt(kSection, "Search", search ? 1 : 0);
    // In passage mode the scope boxes have no selection, so zeros are stored. OnInitDialog uses
    // the two rows only when Search is 1.
    m_profile->WriteProfileInt(kSection, "Start", search ? m_lookIn->GetSelection() : 0);
    m_profile->WriteProfileInt(kSection, "Stop", search ? m_to->GetSelection() : 0);
}

void CSelectPassageDlg::EndWith(int code)
{
    // The mode and scope are stored on Cancel as well as on OK. The cues leave the list either
    // way, and when the code is not OK they are deleted with the local vector.
    SaveState();
    std::vector<std::unique_ptr<CBibleItem>> cues = TakeSelected();
    if (code == wxID_OK)
        m_result = std::move(cues);
    // EndModal is valid only while the dialog runs modally; otherwise just the return code is
    // recorded.
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}
