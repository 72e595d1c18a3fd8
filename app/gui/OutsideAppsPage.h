// The Applications page of the Settings dialog: the outside programs that edit each kind
// of media file, which the user chooses, and the players found on the machine.
#pragma once

#include "app/gui/SettingsPage.h"

#include <array>
#include <functional>

class wxPGProperty;
class wxPropertyGrid;

// The program chooser of an editor row's "..." button: true with the chosen editor
// entry ("command<TAB>name"). Tests replace it; empty: the open-with dialog.
using EditorProgramChooser = std::function<bool(wxWindow* parent, const wxString& extension, wxString& entry)>;
void SetEditorProgramChooser(EditorProgramChooser chooser);

enum : int {
    IDD_OUTSIDE_APPS_PAGE = 14784,
    IDC_OUTSIDE_APPS_GRID = 2155,
};

class CPageSettingsPictures : public CSettingsPage {
public:
    explicit CPageSettingsPictures(wxWindow* parent);

    // Fills the grid from the working options.
    void Init() { BuildGrid(); }
    bool OnApply() override;
    void RestoreDefaults() override;

    wxPropertyGrid* GetGrid() const { return m_grid; }
    // The grid item of an editor row (0-7 in grid order) or of a player row (0-3).
    wxPGProperty* GetEditorItem(int row) const;
    wxPGProperty* GetPlayerItem(int row) const;
    // The "..." button of an editor row.
    void ChooseProgram(int row);

private:
    void BuildGrid();
    void FillGrid();

    wxPropertyGrid* m_grid = nullptr;
    std::array<wxPGProperty*, 8> m_editors{};
    std::array<wxPGProperty*, 4> m_players{};
};
