// "Planning Center Online Settings": connects the program to Planning Center Online or
// resets the connection, and lets the user choose the service types whose plans the
// song finder offers (the unchecked ones are stored as excluded).
#pragma once

#include "controls/gui/BaseDialog.h"

#include <functional>

class CPageSongFinder;
struct PCOOrganizationTree;
class wxButton;
class wxPGProperty;
class wxPropertyGrid;

class CPCOSettingsDialog : public CBaseDialog {
public:
    enum { IDD = 25817, IDC_GRID_PLACE = 2154, IDC_GRID = 2155, IDC_LINK = 1168, IDC_CONNECT = 1202, IDC_REFRESH = 1064 };
    // deckFinder gives the song finder of the main window's song deck (null when there is
    // none); empty: the one of the main window.
    explicit CPCOSettingsDialog(wxWindow* parent, std::function<CPageSongFinder*()> deckFinder = nullptr);
    ~CPCOSettingsDialog() override;

    bool IsConnected() const { return m_connected; }
    wxPropertyGrid* GetGrid() const { return m_grid; }
    wxButton* GetConnectButton() const { return m_connect; }

    // 1202: resets a connection, or asks the service for access.
    void OnConnect();
    // 1064: the grid anew from the service.
    void OnRefresh();
    // The organisation from the service into the grid (also when access was granted).
    void LoadOrganization();
    // The grid from an organisation reply; an unreadable reply leaves it empty.
    void FillGrid(const wxString& reply);
    // OK: the unchecked service types are stored when they changed, and the finder that
    // shows Planning Center Online reloads its plans.
    void OnOK();
    // The unchecked service types in walk order (children before their parent).
    wxString CollectExcluded() const;

private:
    CPageSongFinder* DeckFinder() const;
    void SetConnectedState(bool connected);
    void AddNodes(wxPGProperty* parent, const void* nodes);

    std::function<CPageSongFinder*()> m_deckFinder;
    wxPropertyGrid* m_grid = nullptr;
    wxButton* m_connect = nullptr;
    wxButton* m_refresh = nullptr;
    bool m_connected = false;
    // The client's notices come here while this dialog asked for access.
    bool m_notifyHere = false;
    int m_nextName = 0;
};

// The song finder of the main window's song deck pane, null when there is none.
CPageSongFinder* MainWindowDeckFinder();
// The Planning Center Online client's notices go to the finder's song list again.
void NotifyFinderOfPlanningCenter(CPageSongFinder* finder);
