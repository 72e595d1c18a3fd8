/*
 * Shows a viewer's id, name, layout and four picture sources for editing and writes the choices
 * back to the caller's record on OK. The constructor builds the controls, OnInitDialog fills them
 * from the record, and from then on the controls hold the state: the event handlers read and
 * change them but leave the record alone until TransferDataFromWindow. Controls are found by id, a
 * base plus the source number 1 to 4, so one set of helpers serves the four columns. LoadSource
 * and ReadSource are the two directions between a source and its column, and presets pass through
 * LoadSource as well.
 */
#include "dialogs/output/ViewerPropertiesDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "output/ViewerProperties.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

enum : unsigned {
    // A format pattern that takes the preset number, 1 or 2.
    IDS_VIEWER_N = 60154,
    IDS_TITLE = 63050,
    IDS_SOURCES = 63051,
    IDS_BOX1_SOURCES = 63052,
    IDS_BOX2_SOURCES = 63053,
    // BuildControls adds n - 1 to this id, so the four box titles must stay consecutive.
    IDS_BOX1 = 63054,   // to 63057
    IDS_SHOW_BUTTON = 63058,
    IDS_PROGRAM = 63059,
    IDS_PREVIEW_SELECTED = 63060,
    IDS_NEXT = 63061,
    IDS_FROM_DECK = 63062,
    IDS_ACTIVE = 63063,
    IDS_MAIN = 63064,
    IDS_STAGE = 63065,
    IDS_LABEL = 63066,
    IDS_DUAL_PLAY = 63067,
    IDS_ID = 63068,
    IDS_NAME = 63069,
    IDS_LAYOUT = 63070,
    IDS_SHOW = 63071,
    IDS_DISPLAY = 63072,
};

using Dlg = CViewerPropertiesDlg;

// Packs a small integer into the client data of a list entry, so nothing is allocated and nothing
// has to be freed with the list. Going through intptr_t keeps the sign and avoids a cast between
// types of different size.
void* ItemData(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

// The reverse of ItemData; valid just for entries whose client data was made by it.
int ItemValue(void* data)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

// The source a control id belongs to, when it lies in the run of base + 1 to base + 4.
int32_t SourceOf(int id, int base)
{
    // The base itself is outside the run. For example, base + 3 gives 3, while base and base + 5
    // give 0, which OnSourceControl takes as "not this kind of control".
    return id > base && id <= base + kViewerSourceCount ? id - base : 0;
}

// The line that follows a frame title.
int LineId(int titleId)
{
    // The offset lets ShowLayoutTitles find a line from its title's id alone; no other control may
    // use an id that is 10000 above a title's.
    return titleId + 10000;
}

} // namespace

// The record is held by reference and written on OK, so it must outlive the dialog.
CViewerPropertiesDlg::CViewerPropertiesDlg(CViewerProperties& record, wxWindow* parent)
    : CBaseDialog(IDD, parent, LoadResString(IDS_TITLE), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_record(record)
{
    BuildControls();
    Bind(wxEVT_COMBOBOX, &CViewerPropertiesDlg::OnNameChosen, this, IDC_VIEWER_NAME);
    Bind(wxEVT_CHOICE, &CViewerPropertiesDlg::OnTypeChosen, this, IDC_VIEWER_TYPE);
    // One handler serves the ranges bound below and works out the control and its source from the
    // event's id.
    Bind(wxEVT_CHECKBOX, &CViewerPropertiesDlg::OnSourceControl, this, IDC_SHOW_BASE + 1,
         IDC_SHOW_BASE + kViewerSourceCount);
    // This range starts at the Program buttons and ends at the Next buttons, so it takes in the
    // Preview buttons as long as their base lies between the two. An id that no branch of
    // OnSourceControl knows is ignored there.
    Bind(wxEVT_RADIOBUTTON, &CViewerPropertiesDlg::OnSourceControl, this, IDC_PROGRAM_BASE + 1,
         IDC_NEXT_BASE + kViewerSourceCount);
    Bind(wxEVT_RADIOBUTTON, &CViewerPropertiesDlg::OnSourceControl, this, IDC_MAIN_BASE + 1,
         IDC_STAGE_BASE + kViewerSourceCount);
    Bind(wxEVT_CHOICE, &CViewerPropertiesDlg::OnSourceControl, this, IDC_DECK_LIST_BASE + 1,
         IDC_DECK_LIST_BASE + kViewerSourceCount);
}

// Defaulted here, where wxFont is a complete type, as deleting the title font through its smart
// pointer requires.
CViewerPropertiesDlg::~CViewerPropertiesDlg() = default;

// Creates the controls as children of the dialog, which destroys them with itself; no pointers to
// them are kept, as later code looks them up by id. The order of creation matters for the radio
// buttons, because it decides which of them form a group.
void CViewerPropertiesDlg::BuildControls()
{
    const int gap = FromDIP(4);
    const int border = FromDIP(10);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxFlexGridSizer(2, gap, FromDIP(8));
    header->AddGrowableCol(1);
    header->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_ID)), wxSizerFlags().CenterVertical());
    header->Add(new wxStaticText(this, IDC_VIEWER_ID, wxString()), wxSizerFlags().CenterVertical().Expand());
    header->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_NAME)), wxSizerFlags().CenterVertical());
    header->Add(new wxComboBox(this, IDC_VIEWER_NAME), wxSizerFlags().Expand());
    header->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LAYOUT)), wxSizerFlags().CenterVertical());
    header->Add(new wxChoice(this, IDC_VIEWER_TYPE), wxSizerFlags().Expand());
    top->Add(header, wxSizerFlags().Expand().Border(wxALL, border));

    // A title is its text and a line that runs to the end of the columns it covers. The
    // titles of single boxes stand in the layout; the wider ones are placed over them.
    // The title font is set before the layout, so the titles take their room in it.
    m_titleFont = std::make_unique<wxFont>(
        wxFontInfo(wxSize(0, ScaleByDpi(14))).FaceName("Arial").Weight(wxFONTWEIGHT_HEAVY).AntiAliased(true));
    // Makes a title and its line as a pair tied together by LineId. Neither is in a sizer yet; the
    // caller decides whether the layout places them.
    const auto makeTitle = [this](int id, const wxString& text) {
        auto* title = new wxStaticText(this, id, text);
        title->SetFont(*m_titleFont);
        auto* line = new wxStaticLine(this, LineId(id));
        return std::make_pair(title, line);
    };
    // These three are not added to a sizer, so they take no room in the layout and stay unplaced
    // until ShowLayoutTitles runs.
    makeTitle(IDC_TITLE_SOLO, LoadResString(IDS_SOURCES));
    makeTitle(IDC_TITLE_DEUCE1, LoadResString(IDS_BOX1_SOURCES));
    makeTitle(IDC_TITLE_DEUCE2, LoadResString(IDS_BOX2_SOURCES));

    // The grid has one column for each source and two rows: the first loop below adds the four
    // titles, the second the four columns of controls. The cells fill row by row, so the loops
    // can't be merged.
    auto* grid = new wxFlexGridSizer(kViewerSourceCount, FromDIP(6), FromDIP(14));
    for (int n = 1; n <= kViewerSourceCount; ++n) {
        grid->AddGrowableCol(static_cast<size_t>(n - 1), 1);
        const auto [title, line] = makeTitle(IDC_TITLE_BOX1 + n - 1, LoadResString(IDS_BOX1 + n - 1));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(title, wxSizerFlags().CenterVertical());
        row->Add(line, wxSizerFlags(1).CenterVertical().Border(wxLEFT, gap));
        grid->Add(row, wxSizerFlags().Expand());
    }
    for (int n = 1; n <= kViewerSourceCount; ++n) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        const auto add = [&](wxWindow* control, int indent = 0) {
            column->Add(control, wxSizerFlags().Border(wxTOP, gap).Border(wxLEFT, indent));
        };
        const int indent = FromDIP(12);
        // The Show box is the one control of the column that UpdateEnabling leaves enabled, so
        // that a hidden source can be shown again.
        add(new wxCheckBox(this, IDC_SHOW_BASE + n, LoadResString(IDS_SHOW_BUTTON)));
        add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_SHOW)));
        // wxRB_GROUP starts a new group, and the radio buttons created after it join it until the
        // next one with that style. Each column thus has three independent groups: Program,
        // Preview and Next; active deck or chosen deck; Main and Stage. A radio button inserted
        // between them would join the group before it.
        add(new wxRadioButton(this, IDC_PROGRAM_BASE + n, LoadResString(IDS_PROGRAM), wxDefaultPosition,
                              wxDefaultSize, wxRB_GROUP),
            indent);
        add(new wxRadioButton(this, IDC_PREVIEW_BASE + n, LoadResString(IDS_PREVIEW_SELECTED)), indent);
        add(new wxRadioButton(this, IDC_NEXT_BASE + n, LoadResString(IDS_NEXT)), indent);
        add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_FROM_DECK)));
        add(new wxRadioButton(this, IDC_ANY_DECK_BASE + n, LoadResString(IDS_ACTIVE), wxDefaultPosition,
                              wxDefaultSize, wxRB_GROUP),
            indent);
        auto* deckRow = new wxBoxSizer(wxHORIZONTAL);
        // The button has no text of its own, as the deck list beside it serves as its label.
        deckRow->Add(new wxRadioButton(this, IDC_DECK_CHOICE_BASE + n, wxString()), wxSizerFlags().CenterVertical());
        deckRow->Add(new wxChoice(this, IDC_DECK_LIST_BASE + n), wxSizerFlags(1).CenterVertical());
        column->Add(deckRow, wxSizerFlags().Expand().Border(wxTOP, gap).Border(wxLEFT, indent));
        add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_DISPLAY)));
        add(new wxRadioButton(this, IDC_MAIN_BASE + n, LoadResString(IDS_MAIN), wxDefaultPosition, wxDefaultSize,
                              wxRB_GROUP),
            indent);
        add(new wxRadioButton(this, IDC_STAGE_BASE + n, LoadResString(IDS_STAGE)), indent);
        add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL)));
        column->Add(new wxTextCtrl(this, IDC_LABEL_BASE + n), wxSizerFlags().Expand().Border(wxTOP, gap));
        add(new wxCheckBox(this, IDC_DUAL_PLAY_BASE + n, LoadResString(IDS_DUAL_PLAY)));
        grid->Add(column, wxSizerFlags().Expand());
    }
    top->Add(grid, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, border));
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, border));
    SetSizerAndFit(top);
}

// The controls are told apart with dynamic_cast: wxDynamicCast's compile-time check casts
// the window to the class first, undefined where it is another control.
wxWindow* CViewerPropertiesDlg::SourceControl(int baseId, int32_t sourceId) const
{
    // A number outside 1 to 4 could otherwise reach the id of an unrelated control. Callers treat
    // null as "nothing to do" or as an unset value.
    if (sourceId < 1 || sourceId > kViewerSourceCount)
        return nullptr;
    return FindWindow(baseId + sourceId);
}

// Fills the controls from the record. The titles can be placed here because the constructor has
// already laid the dialog out.
bool CViewerPropertiesDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();

    if (auto* id = dynamic_cast<wxStaticText*>(FindWindow(IDC_VIEWER_ID)))
        id->SetLabel(m_record.GetId());
    if (auto* name = dynamic_cast<wxComboBox*>(FindWindow(IDC_VIEWER_NAME))) {
        name->Clear();
        // The entries are presets, not names of stored viewers; the client data carries the preset
        // number to OnNameChosen.
        for (int preset : {1, 2})
            name->Append(wxString::Format(LoadResString(IDS_VIEWER_N), preset), ItemData(preset));
        // Set after the entries are added, so that the box shows the record's own name rather than
        // a preset's.
        name->SetValue(m_record.GetName());
    }
    if (auto* type = dynamic_cast<wxChoice*>(FindWindow(IDC_VIEWER_TYPE))) {
        type->Clear();
        for (int32_t layout = ViewerLayoutSolo; layout <= ViewerLayoutQuad; ++layout)
            type->Append(GetViewerManager().GetLayoutName(layout), ItemData(layout));
        // The type serves directly as the list index, which holds as long as ViewerLayoutSolo is 0
        // and the layouts are numbered without gaps. A type outside the range leaves nothing
        // selected, and TransferDataFromWindow then keeps the record's type.
        type->SetSelection(m_record.GetType() >= ViewerLayoutSolo && m_record.GetType() <= ViewerLayoutQuad
                               ? m_record.GetType()
                               : wxNOT_FOUND);
    }
    ShowLayoutTitles(m_record.GetType());
    for (const auto& [id, source] : m_record.GetSources())
        LoadSource(*source);
    return true;
}

// Shows the one set of titles that fits the layout: a single title over the four columns below
// Deuce, two titles over two columns each for Deuce, and four single ones above it. Hidden windows
// keep their position and size, so the single titles still serve as the measure while they are not
// shown.
void CViewerPropertiesDlg::ShowLayoutTitles(int32_t layout)
{
    // The columns' extent comes from the single-box titles, which the layout placed.
    const auto columnLeft = [this](int n) { return FindWindow(IDC_TITLE_BOX1 + n - 1)->GetPosition().x; };
    const auto columnRight = [this](int n) {
        const wxRect line = FindWindow(LineId(IDC_TITLE_BOX1 + n - 1))->GetRect();
        return line.GetRight();
    };
    const auto place = [&](int id, int first, int last, bool shown) {
        wxWindow* title = FindWindow(id);
        wxWindow* line = FindWindow(LineId(id));
        if (!title || !line)
            return;
        // The sizer has placed the single-box titles; just the wide ones are moved.
        if (id < IDC_TITLE_BOX1 || id > IDC_TITLE_BOX1 + 3) {
            const wxPoint at(columnLeft(first), FindWindow(IDC_TITLE_BOX1)->GetPosition().y);
            title->SetPosition(at);
            const wxRect model = FindWindow(LineId(IDC_TITLE_BOX1))->GetRect();
            const int lineLeft = at.x + title->GetSize().x + FromDIP(4);
            // GetRight is the last pixel inside the line, hence the + 1. With a title at x 10 that
            // is 60 wide and a gap of 4, the line starts at 74; if the last column ends at 300,
            // its width is 227 and it covers 74 to 300. A title longer than its columns gives a
            // width of 0 instead of a negative one.
            line->SetSize(lineLeft, model.y, std::max(0, columnRight(last) - lineLeft + 1), model.height);
        }
        title->Show(shown);
        line->Show(shown);
    };
    place(IDC_TITLE_SOLO, 1, 4, layout < ViewerLayoutDeuce);
    place(IDC_TITLE_DEUCE1, 1, 2, layout == ViewerLayoutDeuce);
    place(IDC_TITLE_DEUCE2, 3, 4, layout == ViewerLayoutDeuce);
    for (int n = 1; n <= kViewerSourceCount; ++n)
        place(IDC_TITLE_BOX1 + n - 1, n, n, layout > ViewerLayoutDeuce);
}

// Puts one source into the column of its id, whether it comes from the record or from a preset.
// Setting values in code sends no check box, radio button or text events, so the handlers don't
// run and the enabling has to be updated here.
void CViewerPropertiesDlg::LoadSource(const CViewerSource& source)
{
    const int32_t n = source.GetId();
    const auto check = [this, n](int base, bool value) {
        if (auto* box = dynamic_cast<wxCheckBox*>(SourceControl(base, n)))
            box->SetValue(value);
    };
    // Sets a button but does not clear one: turning a radio button on turns off the rest of its
    // group, so one true call per group is enough.
    const auto choose = [this, n](int base, bool value) {
        if (auto* radio = dynamic_cast<wxRadioButton*>(SourceControl(base, n)); radio && value)
            radio->SetValue(true);
    };
    check(IDC_SHOW_BASE, source.IsEnabled());
    choose(IDC_PROGRAM_BASE, source.GetType() == ViewerSourceProgram);
    choose(IDC_PREVIEW_BASE, source.GetType() == ViewerSourcePreview);
    choose(IDC_NEXT_BASE, source.GetType() == ViewerSourceNext);
    // A negative deck id means that the source follows the active deck. The two calls are
    // opposites, so one button of this group gets set.
    choose(IDC_ANY_DECK_BASE, source.GetDeckId() < 0);
    choose(IDC_DECK_CHOICE_BASE, source.GetDeckId() >= 0);
    FillDeckList(n, source.GetDeckId());
    choose(IDC_MAIN_BASE, source.GetDisplay() == ViewerDisplayMain);
    choose(IDC_STAGE_BASE, source.GetDisplay() == ViewerDisplayStage);
    if (auto* label = dynamic_cast<wxTextCtrl*>(SourceControl(IDC_LABEL_BASE, n)))
        label->ChangeValue(source.GetLabel());
    // UpdateEnabling reads the Show box and the Program button back from the controls, so it must
    // come after they are set.
    check(IDC_DUAL_PLAY_BASE, source.IsDualPlay());
    UpdateEnabling(n);
}

// Rebuilds the deck list of one column and selects the source's deck. Negative ids are left out,
// since the "active" radio button stands for them.
void CViewerPropertiesDlg::FillDeckList(int32_t sourceId, int32_t deckId)
{
    auto* list = dynamic_cast<wxChoice*>(SourceControl(IDC_DECK_LIST_BASE, sourceId));
    if (!list)
        return;
    const CViewerManager& manager = GetViewerManager();
    list->Clear();
    for (const auto& [id, name] : manager.GetDeckNames()) {
        // The deck the source follows stays listed while its pane is closed, so that
        // OK does not quietly turn it into a source of any deck.
        if (id >= 0 && (id == kViewerPresentationDeck || id == deckId || manager.IsDeckOpen(id)))
            list->Append(name, ItemData(id));
    }
    // The entry is looked up by name, not by id: case is ignored and the entry may continue after
    // the wanted name. The first match in list order wins, and without one nothing is selected.
    const wxString wanted = manager.GetDeckName(deckId).Lower();
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        if (list->GetString(i).Lower().StartsWith(wanted)) {
            list->SetSelection(static_cast<int>(i));
            return;
        }
    }
    list->SetSelection(wxNOT_FOUND);
}

// Enables a column's controls from its Show box and Program button. With Show off, everything but
// the Show box is disabled. With Show on, Program enables dual play and disables the deck
// controls, while Preview or Next does the reverse. Values are kept while a control is disabled.
void CViewerPropertiesDlg::UpdateEnabling(int32_t sourceId)
{
    const auto value = [this, sourceId](int base) {
        wxWindow* control = SourceControl(base, sourceId);
        if (auto* box = dynamic_cast<wxCheckBox*>(control))
            return box->GetValue();
        if (auto* radio = dynamic_cast<wxRadioButton*>(control))
            return radio->GetValue();
        return false;
    };
    const auto enable = [this, sourceId](int base, bool on) {
        if (wxWindow* control = SourceControl(base, sourceId))
            control->Enable(on);
    };
    const bool shown = value(IDC_SHOW_BASE);
    const bool program = value(IDC_PROGRAM_BASE);
    for (int base : {IDC_PROGRAM_BASE, IDC_PREVIEW_BASE, IDC_NEXT_BASE, IDC_MAIN_BASE, IDC_STAGE_BASE, IDC_LABEL_BASE})
        enable(base, shown);
    for (int base : {IDC_ANY_DECK_BASE, IDC_DECK_CHOICE_BASE, IDC_DECK_LIST_BASE})
        enable(base, shown && !program);
    enable(IDC_DUAL_PLAY_BASE, shown && program);
}

// Builds a source from what a column shows now, including disabled controls. It changes neither
// the controls nor the record, so RefreshDefaultLabel can use it for a trial reading.
CViewerSource CViewerPropertiesDlg::ReadSource(int32_t sourceId) const
{
    const auto value = [this, sourceId](int base) {
        wxWindow* control = SourceControl(base, sourceId);
        if (auto* box = dynamic_cast<wxCheckBox*>(control))
            return box->GetValue();
        if (auto* radio = dynamic_cast<wxRadioButton*>(control))
            return radio->GetValue();
        return false;
    };
    // Preview is also the result when no button of the group is set.
    int32_t type = ViewerSourcePreview;
    if (value(IDC_NEXT_BASE))
        type = ViewerSourceNext;
    else if (value(IDC_PREVIEW_BASE))
        type = ViewerSourcePreview;
    else if (value(IDC_PROGRAM_BASE))
        type = ViewerSourceProgram;
    // A deck is taken over just when its radio button is set and the list has a selection;
    // otherwise the source follows any deck.
    int32_t deckId = kViewerAnyDeck;
    if (value(IDC_DECK_CHOICE_BASE)) {
        auto* list = dynamic_cast<wxChoice*>(SourceControl(IDC_DECK_LIST_BASE, sourceId));
        if (list && list->GetSelection() != wxNOT_FOUND)
            deckId = ItemValue(list->GetClientData(static_cast<unsigned>(list->GetSelection())));
    }
    const int32_t display = value(IDC_STAGE_BASE) ? ViewerDisplayStage : ViewerDisplayMain;
    CViewerSource source(sourceId, type, deckId, display, false, value(IDC_SHOW_BASE));
    if (auto* label = dynamic_cast<wxTextCtrl*>(SourceControl(IDC_LABEL_BASE, sourceId)))
        source.SetLabel(label->GetValue());
    source.SetDualPlay(value(IDC_DUAL_PLAY_BASE));
    return source;
}

// Replaces the label, including one the user typed, with the one that belongs to the column's
// current choices.
void CViewerPropertiesDlg::RefreshDefaultLabel(int32_t sourceId)
{
    auto* label = dynamic_cast<wxTextCtrl*>(SourceControl(IDC_LABEL_BASE, sourceId));
    if (!label)
        return;
    // ReadSource takes its label from this box, so the box is emptied first; otherwise the old
    // text would come straight back. What is shown then is what GetLabel returns for a source that
    // was given an empty label. ChangeValue sends no text event for either step.
    label->ChangeValue(wxString());
    label->ChangeValue(ReadSource(sourceId).GetLabel());
}

// Overwrites the four columns with a preset's sources. The record, the name and the selected type
// stay as they are, so Cancel still discards the whole change.
void CViewerPropertiesDlg::LoadPreset(int preset)
{
    // No id: the temporary record is never stored.
    const CViewerProperties temporary(preset, wxString(), wxString());
    for (const auto& [id, source] : temporary.GetSources())
        LoadSource(*source);
}

// Runs when an entry is picked from the list; typing a name of one's own does not touch the
// sources.
void CViewerPropertiesDlg::OnNameChosen(wxCommandEvent& event)
{
    auto* name = dynamic_cast<wxComboBox*>(FindWindow(IDC_VIEWER_NAME));
    const int selection = event.GetSelection();
    if (!name || selection < 0 || static_cast<unsigned>(selection) >= name->GetCount())
        return;
    LoadPreset(ItemValue(name->GetClientData(static_cast<unsigned>(selection))));
}

// Picking a layout replaces whatever was edited in the columns, even when the same layout is
// picked again.
void CViewerPropertiesDlg::OnTypeChosen(wxCommandEvent& event)
{
    auto* type = dynamic_cast<wxChoice*>(FindWindow(IDC_VIEWER_TYPE));
    const int selection = event.GetSelection();
    if (!type || selection < 0 || static_cast<unsigned>(selection) >= type->GetCount())
        return;
    const int layout = ItemValue(type->GetClientData(static_cast<unsigned>(selection)));
    ShowLayoutTitles(layout);
    // Solo, Deuce and Quad start from the presets of the new-viewer commands.
    LoadPreset(layout + 3);
}

// Finds the kind of control by trying one id run after another; SourceOf gives 0 for a run that
// doesn't hold the id, and the chain goes on. A change that affects the enabling updates it, and
// one that affects the default label renews the label.
void CViewerPropertiesDlg::OnSourceControl(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (const int32_t n = SourceOf(id, IDC_SHOW_BASE)) {
        UpdateEnabling(n);
    } else if (const int32_t n = SourceOf(id, IDC_PROGRAM_BASE)) {
        UpdateEnabling(n);
        // The enabling comes from the buttons, which already hold the new choice when the event
        // arrives.
        RefreshDefaultLabel(n);
    } else if (const int32_t n = SourceOf(id, IDC_PREVIEW_BASE) + SourceOf(id, IDC_NEXT_BASE)) {
        // At most one of the two terms is non-zero as long as the runs don't overlap: the Preview
        // button of source 3 gives 3 + 0.
        UpdateEnabling(n);
        RefreshDefaultLabel(n);
    } else if (const int32_t n = SourceOf(id, IDC_MAIN_BASE) + SourceOf(id, IDC_STAGE_BASE)) {
        // The display has no influence on which controls are enabled, so just the label is
        // renewed.
        RefreshDefaultLabel(n);
    } else if (const int32_t n = SourceOf(id, IDC_DECK_LIST_BASE)) {
        auto* list = dynamic_cast<wxChoice*>(SourceControl(IDC_DECK_LIST_BASE, n));
        const bool chosen = list && list->GetSelection() != wxNOT_FOUND;
        // Picking a deck implies that the source follows it, so the matching radio button is set
        // along with it.
        const int radioBase = chosen ? IDC_DECK_CHOICE_BASE : IDC_ANY_DECK_BASE;
        if (auto* radio = dynamic_cast<wxRadioButton*>(SourceControl(radioBase, n)))
            radio->SetValue(true);
        // Must follow the radio button, since ReadSource ignores the list while the "active"
        // button is set.
        RefreshDefaultLabel(n);
    }
}

// wxWidgets calls this when OK is pressed, and a false result keeps the dialog open. This is the
// one place where the dialog writes to the record.
bool CViewerPropertiesDlg::TransferDataFromWindow()
{
    if (!CBaseDialog::TransferDataFromWindow())
        return false;
    if (auto* name = dynamic_cast<wxComboBox*>(FindWindow(IDC_VIEWER_NAME))) {
        wxString text = name->GetValue();
        // Spaces are removed from both ends; if nothing is left, the record keeps its old name.
        text.Trim(true).Trim(false);
        if (!text.empty())
            m_record.SetName(text);
    }
    if (auto* type = dynamic_cast<wxChoice*>(FindWindow(IDC_VIEWER_TYPE)); type && type->GetSelection() != wxNOT_FOUND)
        m_record.SetType(ItemValue(type->GetClientData(static_cast<unsigned>(type->GetSelection()))));
    for (int32_t n = 1; n <= kViewerSourceCount; ++n) {
        // A source the record does not have is skipped rather than added.
        const CViewerSource* own = m_record.GetSource(n);
        if (!own)
            continue;
        // The picture boxes' buttons set the active flags, not this dialog.
        CViewerSource source = ReadSource(n);
        // Copied before SetSource, because ReadSource can't know the flag from the controls and
        // would lose it.
        source.SetActive(own->IsActive());
        m_record.SetSource(source);
    }
    // Comes last, once the new type and the sources are in the record.
    m_record.NormalizeActive();
    return true;
}

// Runs the dialog modally. It returns true after OK, with props updated; after Cancel it returns
// false and props is unchanged.
bool ShowViewerPropertiesDialog(wxWindow* parent, CViewerProperties& props)
{
    CViewerPropertiesDlg dialog(props, parent);
    return dialog.ShowModal() == wxID_OK;
}
