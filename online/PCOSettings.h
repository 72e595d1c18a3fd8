// What the Planning Center Online settings show and store: the organisation's folders and
// service types as a tree, and the list of service types the song finder leaves out
// ("PCOExcludedFolders" of section "CantaSinger": each unchecked service-type id followed
// by ";", despite the name).
#pragma once

#include <wx/string.h>

#include <vector>

struct PCOServiceTypeNode {
    wxString name;
    // A service type's id; 0 for a folder.
    int id = 0;
    bool folder = false;
    bool checked = true;
    // A folder's sub-folders first, then its service types, in the reply's order.
    std::vector<PCOServiceTypeNode> children;
};

struct PCOOrganizationTree {
    wxString name;
    std::vector<PCOServiceTypeNode> children;
};

// The tree of an "/organization.xml" reply; service types whose id is an entry of
// excluded are unchecked. False when the reply does not parse or holds no organisation.
bool ReadPCOOrganizationTree(const wxString& reply, const wxString& excluded, PCOOrganizationTree& tree);

// The stored list: every id in order followed by ";".
wxString JoinExcludedServiceTypes(const std::vector<int>& ids);

// The web site of a service (0 SongSelect, 1 Planning Center Online) that its settings
// link to: the installation value "<prefix>WebSite" of the online services' settings
// section; empty when not set up.
wxString OnlineServiceWebSite(int serviceIndex);

// The stored list and its write (through the online services' profile).
wxString ReadPCOExcludedServiceTypes();
void WritePCOExcludedServiceTypes(const wxString& value);
