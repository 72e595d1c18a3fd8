#include "decks/gui/SelectPassageDlg.h"

#include "controls/gui/IconButton.h"
#include "decks/BibleCue.h"
#include "decks/gui/BibleControls.h"
#include "model/BibleItem.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
constexpr unsigned kSelectPassageDialog = 342;
constexpr char kSection[] = "SelectPassage";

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
};

wxButton* MakeButton(wxWindow* parent, int id, const wxString& label, unsigned tip)
{
    auto* button = new wxButton(parent, id, label);
    button->SetToolTip(StringTable::Load(tip));
    return button;
}
} // namespace

CSelectPassageDlg::CSelectPassageDlg(bool multiSelection, const CMainItem* cue, int layoutMode, wxWindow* parent,
                                     IProfileValues* profile)
    : CBaseDialog(kSelectPassageDialog, parent, StringTable::Load(kSelectPassageDialog)),
      CBibleEngine(0), m_multiSelection(multiSelection), m_layoutMode(layoutMode), m_profile(profile),
      m_workingCue(std::make_unique<CBibleItem>())
{
    if (!multiSelection)
        if (const auto* bible = dynamic_cast<const CBibleItem*>(cue))
            CloneByArchive(*bible, *m_workingCue);
    BuildControls();
}

CSelectPassageDlg::~CSelectPassageDlg() = default;

void CSelectPassageDlg::BuildControls()
{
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
    m_add = MakeButton(this, IDC_ADD, wxT("> Add"), 42758);
    m_addAll = MakeButton(this, IDC_ADD_ALL, wxT(">> Add All"), 60080);
    m_remove = MakeButton(this, IDC_REMOVE, wxT("< Remove"), 42793);
    m_clear = MakeButton(this, IDC_CLEAR, wxT("<< Clear"), 42794);
    m_selected = new wxListBox(this, IDC_SELECTED, wxDefaultPosition, FromDIP(wxSize(220, 160)), 0, nullptr,
                               m_multiSelection ? wxLB_EXTENDED : wxLB_SINGLE);
    m_count = new wxStaticText(this, IDC_COUNT, wxString());
    m_name = new wxStaticText(this, IDC_NAME, wxString());
    m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(220, 120)),
                            wxTE_MULTILINE | wxTE_READONLY);
    m_select = new wxButton(this, wxID_OK, wxT("Select"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxT("Cancel"));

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
    auto* end = new wxStdDialogButtonSizer();
    end->AddButton(m_select);
    end->AddButton(cancel);
    end->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(end, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap * 2));
    SetSizerAndFit(sizer);
    SetMinSize(FromDIP(wxSize(720, 460)));
    SetSize(FromDIP(wxSize(820, 520)));

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGo(); }, IDC_GO);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPassageMode(); }, IDC_PASSAGE_MODE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearchMode(); }, IDC_SEARCH_MODE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, IDC_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddAll(); }, IDC_ADD_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, IDC_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); }, IDC_CLEAR);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_OK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWith(wxID_CANCEL); });
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnLookInChanged(); }, IDC_LOOK_IN);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnToChanged(); }, IDC_TO);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowSelected(); }, IDC_SELECTED);
    excerpts->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    excerpts->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnAdd(); });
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
    versionCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        OnVersionChanged();
        if (!IsPassageMode())
            FillScopeCombos();
    });
    onPassageLoaded = [this] { ShowSelected(); };
}

bool CSelectPassageDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    int search = 0, start = 0, stop = -1;
    if (m_profile) {
        search = m_profile->GetProfileInt(kSection, "Search", 0);
        start = m_profile->GetProfileInt(kSection, "Start", 0);
        stop = m_profile->GetProfileInt(kSection, "Stop", -1);
    }
    if (m_multiSelection) {
        ApplyDefaultTemplate(m_workingCue.get());
        m_workingCue->Background.SetSourceType(-1);
    }
    CBibleEngine::Init(m_workingCue.get(), this, m_multiSelection, m_selected, m_profile);
    if (auto* button = dynamic_cast<CIconButton*>(FindWindow(IDC_PASSAGE_MODE)))
        button->SetCheck(1);
    UpdateCount();
    UpdateButtons();
    UpdateScopeCombos();
    if (search == 1) {
        m_savedLookIn = start;
        m_savedTo = stop;
        OnSearchMode();
    }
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
    if (auto* p = dynamic_cast<CIconButton*>(FindWindow(IDC_PASSAGE_MODE)))
        p->SetCheck(1);
    if (auto* t = dynamic_cast<CIconButton*>(FindWindow(IDC_SEARCH_MODE)))
        t->SetCheck(0);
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

void CSelectPassageDlg::OnLookInChanged()
{
    m_scope.lookIn = m_lookIn->GetSelection();
    m_scope.to = m_to->GetSelection();
    ::OnLookInChanged(m_scope, GetBookList().GetNumbers());
    m_to->SetSelection(m_scope.to);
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
    CScopeState state = m_scope;
    state.lookIn = m_lookIn->GetSelection();
    ScopeCombosEnabled(state, IsPassageMode(), lookIn, to);
    m_lookIn->Enable(lookIn);
    m_to->Enable(to);
}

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
    if (m_selected->GetSelections(selections) == 1) {
        CBibleItem* cue = GetSelectedCue(selections[0]);
        m_name->SetLabel(cue ? cue->GetDefaultName() : wxString());
        if (cue)
            CloneByArchive(*cue, *m_workingCue);
        m_text->ChangeValue(cue ? cue->GetAllText(false) : wxString());
        return;
    }
    m_workingCue->Slides.RemoveAll();
    m_name->SetLabel(wxString());
    m_text->ChangeValue(wxString());
}

void CSelectPassageDlg::AddHits(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    if (!m_multiSelection && rows.size() == 1) {
        wxArrayInt selections;
        m_selected->GetSelections(selections);
        for (size_t i = selections.size(); i-- > 0;)
            RemoveSelected(selections[i]);
    }
    m_selected->SetSelection(wxNOT_FOUND);
    for (int row : rows) {
        std::unique_ptr<CBibleItem> cue = CreateItemFromExcerpt(excerpts->GetHits()[static_cast<size_t>(row)].hit);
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
    m_profile->WriteProfileInt(kSection, "Start", search ? m_lookIn->GetSelection() : 0);
    m_profile->WriteProfileInt(kSection, "Stop", search ? m_to->GetSelection() : 0);
}

void CSelectPassageDlg::EndWith(int code)
{
    SaveState();
    std::vector<std::unique_ptr<CBibleItem>> cues = TakeSelected();
    if (code == wxID_OK)
        m_result = std::move(cues);
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}
