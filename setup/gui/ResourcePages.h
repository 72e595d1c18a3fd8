// The pages of the Resource Manager: what is installed (CUserResources), the packs of the
// product disc (CCVdisc), the online pack list (COnLineCopy) and a pack of another folder
// (COtherFileLocation). The three source pages offer their packs to the installer.
#pragma once

#include "setup/ResourcePackSources.h"

#include <wx/panel.h>

#include <functional>

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeListCtrl;

// Sent by the other-folder page to the Resource Manager with the index of the selected pack.
inline constexpr int WM_RESOURCE_PACK_SELECTED = 0x800C;
wxDECLARE_EVENT(EVT_RESOURCE_PACK_SELECTED, wxCommandEvent);

class CUserResources : public wxPanel {
public:
    enum : int { IDD = 25794, IDC_TREE = 15480 };
    explicit CUserResources(wxWindow* parent);
    // The user data folder; empty: the groups are taken relative to the current folder.
    void SetFolder(const wxString& folder) { m_folder = folder; }
    const wxString& GetFolder() const { return m_folder; }
    // Deletes every item and fills the three groups again.
    void Refresh();
    wxTreeCtrl* GetTree() const { return m_tree; }

private:
    wxString m_folder;
    wxTreeCtrl* m_tree = nullptr;
};

class CCVdisc : public wxPanel {
public:
    enum : int { IDD = 25764, IDC_TREE = 15479 };
    explicit CCVdisc(wxWindow* parent);
    void ClearPage();
    // Reads the drives' mount points; shows the page's message when nothing was found.
    void ScanDiscs(const std::vector<wxString>& mountPoints, const ResourceInstallation& installation);
    void SetAllTicks(bool ticked);
    // Takes the ticks the tree shows, for the installer (on the user-interface thread,
    // before an install starts).
    void ReadTicks();
    CDiscPacks& Packs() { return m_packs; }
    wxTreeListCtrl* GetTree() const { return m_tree; }

private:
    CDiscPacks m_packs;
    wxTreeListCtrl* m_tree = nullptr;
    std::vector<bool> m_ticks;   // copied from the tree when an install starts
};

class COnLineCopy : public wxPanel {
public:
    enum : int { IDD = 25774, IDC_LIST = 1019 };
    explicit COnLineCopy(wxWindow* parent);
    ~COnLineCopy() override;
    void SetListPath(const wxString& path) { m_listPath = path; }
    // Reads the list file into the rows; true with at least one item.
    bool ParseXML();
    void SetDescriptionBox(wxTextCtrl* box) { m_descriptionBox = box; }
    const std::vector<COnlineItem>& GetTickedItems() const { return m_ticked; }
    const std::vector<COnlineItem>& GetItems() const { return m_items; }
    void SetAllTicks(bool ticked);
    COnlinePack& Pack() { return m_pack; }
    wxListCtrl* GetList() const { return m_list; }

private:
    void OnItemState(wxListEvent& event, int state);
    // A row's tick: appends a copy of its item, or removes the first item of its title.
    void TickItem(const COnlineItem& item, bool ticked);
    wxString m_listPath;
    std::vector<COnlineItem> m_items;
    std::vector<COnlineItem> m_ticked;
    wxListCtrl* m_list = nullptr;
    wxTextCtrl* m_descriptionBox = nullptr;
    COnlinePack m_pack;
};

class COtherFileLocation : public wxPanel {
public:
    enum : int { IDD = 25784, IDC_TREE = 15481 };
    explicit COtherFileLocation(wxWindow* parent);
    void ClearPage();
    // Loads the pack; shows "Error loading resources from Res file" or "These resources
    // are not for your Cantivo version." when it cannot.
    void LoadPack(const wxString& path, const ResourceInstallation& installation);
    COtherFolderPack& Pack() { return m_pack; }
    wxTreeCtrl* GetTree() const { return m_tree; }
    // The window told of the selected pack.
    void SetReportWindow(wxWindow* window) { m_report = window; }

private:
    COtherFolderPack m_pack;
    wxTreeCtrl* m_tree = nullptr;
    wxWindow* m_report = nullptr;
};
