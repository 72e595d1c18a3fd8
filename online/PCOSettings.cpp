/*
 * Turns an organization reply into a tree of folders and service types with their check marks, and
 * reads and writes the related settings. The stored exclusion list goes in as text, decides each
 * check mark, and is built again from ids by JoinExcludedServiceTypes. The settings functions
 * fetch the profile on each call and do nothing, or return an empty string, when there is none.
 */
#include "online/PCOSettings.h"

#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "online/PlanningCenter.h"
#include "platform/Profile.h"

#include <pugixml.hpp>

namespace {

const char* const kSection = "CantaSinger";
const char* const kExcludedKey = "PCOExcludedFolders";

wxString Text(const pugi::xml_node& node, const char* path)
{
    return wxString::FromUTF8(node.first_element_by_path(path).text().get());
}

void AddServiceTypes(const pugi::xml_node& node, const wxString& excluded, std::vector<PCOServiceTypeNode>& into)
{
    for (pugi::xml_node type : node.child("service-types").children("service-type")) {
        PCOServiceTypeNode item;
        item.name = Text(type, "name");
        const wxString id = Text(type, "id");
        // The exclusion test uses the id as text, so it does not depend on the conversion to a
        // number below.
        item.checked = !IsServiceTypeExcluded(excluded, id);
        long value = 0;
        // An id that is not entirely a number becomes 0, the value folders have as well; the
        // folder flag tells them apart.
        item.id = id.ToLong(&value) ? static_cast<int>(value) : 0;
        into.push_back(std::move(item));
    }
}

// Folders hold folders and service types at any depth.
void AddFolders(const pugi::xml_node& node, const wxString& excluded, std::vector<PCOServiceTypeNode>& into)
{
    for (pugi::xml_node folder : node.child("service-type-folders").children("service-type-folder")) {
        PCOServiceTypeNode item;
        item.name = Text(folder, "name");
        item.folder = true;
        // The children are filled in before the item is moved into the list, since the local item
        // is not usable afterwards.
        AddFolders(folder, excluded, item.children);
        AddServiceTypes(folder, excluded, item.children);
        into.push_back(std::move(item));
    }
}

} // namespace

bool ReadPCOOrganizationTree(const wxString& reply, const wxString& excluded, PCOOrganizationTree& tree)
{
    // Cleared before any check, so a failed read leaves an empty tree and not the previous one.
    tree = PCOOrganizationTree();
    pugi::xml_document document;
    if (reply.empty() || !LoadXmlText(reply, document))
        return false;
    const pugi::xml_node organization = document.child("organization");
    if (!organization)
        return false;
    tree.name = Text(organization, "name");
    AddFolders(organization, excluded, tree.children);
    AddServiceTypes(organization, excluded, tree.children);
    return true;
}

wxString JoinExcludedServiceTypes(const std::vector<int>& ids)
{
    wxString text;
    // The ids 12 and 34 give "12;34;", the form IsServiceTypeExcluded splits again.
    for (int id : ids)
        text << id << ";";
    return text;
}

wxString OnlineServiceWebSite(int serviceIndex)
{
    IProfileValues* profile = GetOnlineServicesProfile();
    if (!profile)
        return wxString();
    return profile->GetProfileString("OnlineServices", ServiceSettingPrefix(serviceIndex) + "WebSite").Trim().Trim(false);
}

wxString ReadPCOExcludedServiceTypes()
{
    IProfileValues* profile = GetOnlineServicesProfile();
    return profile ? profile->GetProfileString(kSection, kExcludedKey) : wxString();
}

void WritePCOExcludedServiceTypes(const wxString& value)
{
    if (IProfileValues* profile = GetOnlineServicesProfile())
        profile->WriteProfileString(kSection, kExcludedKey, value);
}
