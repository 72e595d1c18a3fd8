/*
 * Shows which outside programs open which kinds of content, in a property grid with editor rows
 * that can be changed and player rows that can only be read. The grid is built from a table of
 * editor rows, and a row's index ties together its grid item, its file extension and its option
 * field. A row's button leads to a program chooser, whose answer goes into the working options and
 * into the grid. Applying the page copies the pictures group to the live options and saves it.
 */
#include "app/gui/OutsideAppsPage.h"

#include "app/AppOptions.h"
#include "app/OutsideEditors.h"
#include "app/OutsidePrograms.h"
#include "app/SettingsPagesRules.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/OpenWithDlg.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

constexpr unsigned IDS_NONE = 60096;
constexpr unsigned IDS_EDITORS = 60116;
constexpr unsigned IDS_PLAYERS = 60117;
constexpr unsigned IDS_PAGE_TEXT = 63570;
// The order matters: FillGrid puts the presentation program into the row at index 1.
constexpr std::array<unsigned, 4> kPlayerCaptions{60113, 60114, 60105, 60115};

EditorProgramChooser& ProgramChooser()
{
    // Made on first use and empty until SetEditorProgramChooser fills it. While it is empty,
    // ChooseProgram uses the dialog.
    static EditorProgramChooser chooser;
    return chooser;
}

bool ChooseWithDialog(wxWindow* parent, const wxString& extension, wxString& entry)
{
    COpenWithDlg dialog(extension, parent);
    // Closing with OK but without a command counts as no choice, and entry is then left untouched.
    if (dialog.ShowModal() != wxID_OK || dialog.GetCommand().empty())
        return false;
    entry = dialog.GetCommand();
    return true;
}

// An editor row: its value and one choice, and a "..." button that calls back.
class CEditorRowItem : public wxEditEnumProperty {
public:
    CEditorRowItem(const wxString& label, std::function<void()> onButton)
        : wxEditEnumProperty(label, wxPG_LABEL), m_onButton(std::move(onButton))
    {
    }
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON) {
            if (m_onButton)
                m_onButton();
            // False tells the grid that the event itself changed no value; the callback has
            // already updated the row where needed. Other events go to the base class, which
            // handles the drop-down.
            return false;
        }
        return wxEditEnumProperty::OnEvent(grid, primary, event);
    }

private:
    std::function<void()> m_onButton;
};

// The presentation program the slide show support uses, when one is installed.
wxString InstalledPresentationProgram()
{
    // Stays empty if PATH is not set, and the search then runs with an empty path.
    wxString path;
    wxGetEnv("PATH", &path);
    const std::vector<wxString> command = FindImpressCommand(path);
    // Just the first part of the command, the program, is shown; the parts after it are left out.
    return command.empty() ? wxString() : command.front();
}

} // namespace

void SetEditorProgramChooser(EditorProgramChooser chooser)
{
    // Replaces the dialog for all pages of this class; an empty function brings the dialog back.
    ProgramChooser() = std::move(chooser);
}

CPageSettingsPictures::CPageSettingsPictures(wxWindow* parent) : CSettingsPage(IDD_OUTSIDE_APPS_PAGE, parent)
{
    const int gap = FromDIP(6);
    auto* text = new wxStaticText(this, wxID_ANY, LoadResString(IDS_PAGE_TEXT));
    text->Wrap(FromDIP(420));
    m_grid = new wxPropertyGrid(this, SettingsControlId(IDC_OUTSIDE_APPS_GRID), wxDefaultPosition,
                                wxSize(FromDIP(420), FromDIP(300)), wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(m_grid, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    SetSizer(sizer);
}

wxPGProperty* CPageSettingsPictures::GetEditorItem(int row) const
{
    // A row outside the range gives null instead of reading past the array. The range is tested
    // before the cast, as a negative row would turn into a huge index.
    return row >= 0 && row < static_cast<int>(m_editors.size()) ? m_editors[static_cast<size_t>(row)] : nullptr;
}

wxPGProperty* CPageSettingsPictures::GetPlayerItem(int row) const
{
    return row >= 0 && row < static_cast<int>(m_players.size()) ? m_players[static_cast<size_t>(row)] : nullptr;
}

void CPageSettingsPictures::BuildGrid()
{
    // The grid owns its properties and deletes them here, so pointers from an earlier build are no
    // longer valid. The loops below replace those in both arrays.
    m_grid->Clear();
    const wxString none = LoadResString(IDS_NONE);
    m_grid->Append(new wxPropertyCategory(LoadResString(IDS_EDITORS)));
    for (size_t i = 0; i < EditorRows().size(); ++i) {
        const int row = static_cast<int>(i);
        // The button captures the row number, not the item, so it finds the current item through
        // m_editors.
        auto* item = new CEditorRowItem(LoadResString(EditorRows()[i].captionId), [this, row] { ChooseProgram(row); });
        m_grid->Append(item);
        m_grid->SetPropertyEditor(item, wxPGEditor_ChoiceAndButton);
        item->SetValue(none);
        m_editors[i] = item;
    }
    m_grid->Append(new wxPropertyCategory(LoadResString(IDS_PLAYERS)));
    for (size_t i = 0; i < kPlayerCaptions.size(); ++i) {
        auto* item = new wxEnumProperty(LoadResString(kPlayerCaptions[i]), wxPG_LABEL);
        m_grid->Append(item);
        m_players[i] = item;
    }
    // Comes after both loops, because it goes through the items they have just stored.
    FillGrid();
    m_grid->ExpandAll();
}

void CPageSettingsPictures::FillGrid()
{
    const wxString none = LoadResString(IDS_NONE);
    // Gives the item a single choice and a value, each replaced by the "none" text when empty. The
    // two are set apart because a row can offer a suggestion while its value is still empty.
    auto setChoice = [&none](wxPGProperty* item, const wxString& choice, const wxString& value) {
        wxPGChoices choices;
        choices.Add(choice.empty() ? none : choice);
        item->SetChoices(choices);
        item->SetValue(value.empty() ? none : value);
    };
    // Without working options the editor rows keep the "none" text that BuildGrid gave them; the
    // player rows are still filled.
    if (m_options) {
        for (size_t i = 0; i < EditorRows().size(); ++i) {
            const EditorRow& row = EditorRows()[i];
            std::vector<wxString> suggestions;
            wxString suggestion;
            // The row is recognised by the option field it points to, not by its position, so the
            // table can be reordered. Rows for other fields get no suggestion.
            if (row.field == &CAppOptions::SlideshowEditor)
                suggestion = GetDefaultSlideshowEditor();
            else if (row.field == &CAppOptions::CustomTextEditor)
                suggestion = GetDefaultTextEditor();
            if (!suggestion.empty())
                suggestions.push_back(suggestion);
            const EditorRowContent content = EditorRowFor(m_options->*row.field, suggestions);
            setChoice(m_editors[i], content.choice, content.value);
        }
    }
    // No animation or PDF player component exists here, as on a machine without them:
    // those rows keep "(None)".
    const wxString presentation = InstalledPresentationProgram();
    for (size_t i = 0; i < m_players.size(); ++i) {
        wxPGChoices choices;
        // Each player row has exactly one choice, which is why the value set below is index 0.
        choices.Add(i == 1 && !presentation.empty() ? presentation : none);
        m_players[i]->SetChoices(choices);
        m_players[i]->SetValue(0L);
        m_players[i]->ChangeFlag(wxPG_PROP_READONLY, true);
    }
}

void CPageSettingsPictures::ChooseProgram(int row)
{
    // A row outside the table becomes -1. The chooser then runs with an empty extension, and its
    // answer is not stored in an option.
    const int index = row >= 0 && row < static_cast<int>(EditorRows().size()) ? row : -1;
    const wxString extension = index >= 0 ? wxString(EditorRows()[static_cast<size_t>(index)].extension) : wxString();
    wxString entry;
    const bool chosen = ProgramChooser() ? ProgramChooser()(this, extension, entry) : ChooseWithDialog(this, extension, entry);
    // Cancelling, or an empty answer, leaves the options, the grid and the modified state as they
    // were.
    if (!chosen || entry.empty())
        return;
    if (index >= 0 && m_options) {
        wxPGProperty* item = m_editors[static_cast<size_t>(index)];
        // The grid shows just the part that TextAfterTab returns, while the option below keeps the
        // whole entry.
        const wxString name = TextAfterTab(entry);
        wxPGChoices choices;
        choices.Add(name);
        item->SetChoices(choices);
        item->SetValue(name);
        m_options->*EditorRows()[static_cast<size_t>(index)].field = entry;
        m_grid->RefreshProperty(item);
    }
    SetModified(true);
    SendPageModified(1);
}

bool CPageSettingsPictures::OnApply()
{
    if (m_options) {
        CAppOptions& live = GetAppOptions();
        // The group is copied first and then saved from the live options, so the values saved are
        // the ones now in use.
        live.CopyGroups(*m_options, OPTGROUP_PICTURES);
        live.Save(OPTGROUP_PICTURES);
    }
    return CSettingsPage::OnApply();
}

void CPageSettingsPictures::RestoreDefaults()
{
    if (!m_options)
        return;
    m_options->SetDefaults(OPTGROUP_PICTURES);
    // The rows are built anew from the restored working copy. The live options and the saved ones
    // change when the page is applied.
    BuildGrid();
    SetModified(true);
}
