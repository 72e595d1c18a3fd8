/*
 * Keeps each page's control in step with the pack data behind it. Each page is a panel filled by
 * one control, and what the user does there becomes something the installer can read. The disc
 * page copies its ticks into m_ticks on demand, the online page collects copies of the ticked
 * items as notices arrive, and the other-folder page posts an event for the selected pack. Rows
 * find their data by position on the disc page, by item data on the online page and by label on
 * the other-folder page, so rows and data have to be cleared and filled together.
 */
#include "setup/gui/ResourcePages.h"

#include "base/GlobalHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/treelist.h>
#include <wx/utils.h>

wxDEFINE_EVENT(EVT_RESOURCE_PACK_SELECTED, wxCommandEvent);

namespace {

// The English text stands in when the string table has nothing for the id, so a missing string
// does not leave a message blank.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

void FillWith(wxPanel* page, wxWindow* child)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(child, wxSizerFlags(1).Expand());
    page->SetSizer(sizer);
}

void ShowPageMessage(wxWindow* owner, const wxString& text)
{
    MessageBoxRequest request;
    request.owner = owner ? wxGetTopLevelParent(owner) : nullptr;
    request.text = text;
    request.caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    request.type = MB_OK;
    PlatformMessageBox(request);
}

} // namespace

// ---------------------------------------------------------------- installed resources

CUserResources::CUserResources(wxWindow* parent) : wxPanel(parent, IDD)
{
    m_tree = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    m_tree->AddRoot(wxString());
    FillWith(this, m_tree);
}

void CUserResources::Refresh()
{
    wxBusyCursor busy;
    m_tree->Freeze();
    m_tree->DeleteAllItems();
    // DeleteAllItems has removed the hidden root as well, so the groups need a new one to hang
    // from.
    const wxTreeItemId root = m_tree->AddRoot(wxString());
    for (const UserResourceGroup& group : UserResourceGroups()) {
        const wxTreeItemId item = m_tree->AppendItem(root, LoadResString(group.titleId));
        for (const wxString& file : ListUserResourceGroup(m_folder, group)) m_tree->AppendItem(item, file);
    }
    m_tree->Thaw();
}

// ---------------------------------------------------------------- the product disc

CCVdisc::CCVdisc(wxWindow* parent) : wxPanel(parent, IDD)
{
    m_tree = new wxTreeListCtrl(this, IDC_TREE, wxDefaultPosition, wxDefaultSize, wxTL_CHECKBOX | wxTL_SINGLE);
    m_tree->AppendColumn(wxString(), 400);
    FillWith(this, m_tree);
    // The installer's worker asks for the ticks: they are read here when it starts.
    m_packs.isTicked = [this](size_t i) { return i < m_ticks.size() && m_ticks[i]; };
}

// Rows, packs and ticks go together because they share one index: tick i belongs to row i and to
// entry i.
void CCVdisc::ClearPage()
{
    m_tree->DeleteAllItems();
    m_packs.Clear();
    m_ticks.clear();
}

// Appends one row per entry in the order of Entries() and removes none, so the rows of an earlier
// scan must be cleared first or row and entry numbers no longer match. The ticks start as false,
// one per entry.
void CCVdisc::ScanDiscs(const std::vector<wxString>& mountPoints, const ResourceInstallation& installation)
{
    wxBusyCursor busy;
    const CDiscPacks::ScanMessage message = m_packs.Scan(mountPoints, installation);
    for (const CDiscPacks::Entry& entry : m_packs.Entries()) m_tree->AppendItem(m_tree->GetRootItem(), entry.label);
    m_ticks.assign(m_packs.Entries().size(), false);
    if (message == CDiscPacks::ScanMessage::NoDrive)
        ShowPageMessage(this, Text(50056, "Couldn't find any CD_ROM."));
    else if (message == CDiscPacks::ScanMessage::InsertDisc)
        ShowPageMessage(this, Text(50057, "Please insert Cantivo DVD."));
}

void CCVdisc::SetAllTicks(bool ticked)
{
    for (wxTreeListItem item = m_tree->GetFirstChild(m_tree->GetRootItem()); item.IsOk();
         item = m_tree->GetNextSibling(item))
        m_tree->CheckItem(item, ticked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
}

// Walks the rows from the top, so m_ticks[i] becomes the state of entry i: with the first and
// third of three rows ticked it ends as {true, false, true}. Later clicks do not reach m_ticks
// until the next call.
void CCVdisc::ReadTicks()
{
    m_ticks.clear();
    for (wxTreeListItem item = m_tree->GetFirstChild(m_tree->GetRootItem()); item.IsOk();
         item = m_tree->GetNextSibling(item))
        m_ticks.push_back(m_tree->GetCheckedState(item) == wxCHK_CHECKED);
}

// ---------------------------------------------------------------- the online list

COnLineCopy::COnLineCopy(wxWindow* parent) : wxPanel(parent, IDD)
{
    m_list = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    m_list->EnableCheckBoxes(true);
    m_list->AppendColumn(Text(67101, "Item Name"), wxLIST_FORMAT_LEFT, 250);
    FillWith(this, m_list);
    // One handler serves the three notices; the number tells it which one came: 2 ticked, 1
    // unticked, 0 selected.
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& e) { OnItemState(e, 2); });
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& e) { OnItemState(e, 1); });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnItemState(e, 0); });
}

COnLineCopy::~COnLineCopy()
{
    m_list->DeleteAllItems();
    m_items.clear();
}

bool COnLineCopy::ParseXML()
{
    // Cleared before the file is read, so a failed read or parse leaves an empty page and not the
    // previous list.
    m_list->DeleteAllItems();
    m_items.clear();
    std::string bytes;
    std::vector<COnlineItem> items;
    if (!ReadWholeFile(m_listPath, bytes) || !ParseOnlineList(bytes, items)) return false;
    m_items = items;
    // Rows sorted by title; each row's data is its item's index.
    std::vector<size_t> order(m_items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes and leaves m_items as parsed; being stable, it keeps equal titles in list
    // order. Titles "b" and "A" give the order {1, 0}: row 0 shows "A" and carries the index 1.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_items[a].title.CmpNoCase(m_items[b].title) < 0; });
    for (size_t i : order) {
        const long row = m_list->InsertItem(m_list->GetItemCount(), m_items[i].title);
        m_list->SetItemData(row, static_cast<long>(i));
    }
    return true;
}

void COnLineCopy::OnItemState(wxListEvent& event, int state)
{
    // While the page is hidden or has no description box, notices are dropped, ticks included;
    // SetAllTicks makes up for that itself.
    if (!IsShown() || !m_descriptionBox) return;
    const size_t index = static_cast<size_t>(m_list->GetItemData(event.GetIndex()));
    if (index >= m_items.size()) return;
    const COnlineItem& item = m_items[index];
    if (state == 0)
        m_descriptionBox->SetValue(item.description);
    else
        TickItem(item, state == 2);
}

// A tick appends without looking for the item, so each change may be reported just once. Unticking
// goes by title and drops a single copy; a title that is not there changes nothing.
void COnLineCopy::TickItem(const COnlineItem& item, bool ticked)
{
    if (ticked) {
        m_ticked.push_back(item);
        return;
    }
    const auto first = std::find_if(m_ticked.begin(), m_ticked.end(),
                                    [&](const COnlineItem& t) { return t.title == item.title; });
    if (first != m_ticked.end()) m_ticked.erase(first);
}

void COnLineCopy::SetAllTicks(bool ticked)
{
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        // Rows already in the wanted state are passed over; ticking one again would add a second
        // copy of its item.
        if (m_list->IsItemChecked(row) == ticked) continue;
        // The size shows whether the handler ran inside CheckItem. With two items ticked and the
        // page hidden it is still 2 afterwards, so the item is added below; had the handler run,
        // it would be 3.
        const size_t before = m_ticked.size();
        m_list->CheckItem(row, ticked);
        // The toolkit does not send a notice for a programmatic tick everywhere: where the
        // row's notice did not reach the array, change it as that notice would have.
        if (m_ticked.size() != before) continue;
        const size_t index = static_cast<size_t>(m_list->GetItemData(row));
        if (index < m_items.size()) TickItem(m_items[index], ticked);
    }
}

// ---------------------------------------------------------------- a pack of another folder

COtherFileLocation::COtherFileLocation(wxWindow* parent) : wxPanel(parent, IDD)
{
    m_tree = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    m_tree->AddRoot(wxString());
    FillWith(this, m_tree);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        if (!m_report || !event.GetItem().IsOk() || !m_pack.IsLoaded()) return;
        wxTreeItemId item = event.GetItem();
        const wxTreeItemId parent = m_tree->GetItemParent(item);
        // A click on a child counts as a click on its pack: the item moves up to its parent unless
        // that is the hidden root.
        if (parent.IsOk() && parent != m_tree->GetRootItem()) item = parent;
        if (m_tree->GetItemText(item) != m_pack.Label()) return;
        wxCommandEvent selected(EVT_RESOURCE_PACK_SELECTED);
        // The page holds one pack, hence index 0. The event is posted, so the report window
        // handles it after the tree has finished its selection change.
        selected.SetInt(0);
        wxPostEvent(m_report, selected);
    });
}

void COtherFileLocation::ClearPage()
{
    m_tree->DeleteAllItems();
    m_tree->AddRoot(wxString());
    m_pack.Clear();
}

// Adds the pack as one item with its children below it and leaves earlier items in place, so
// ClearPage comes first when another pack is shown. After either error the tree is unchanged.
void COtherFileLocation::LoadPack(const wxString& path, const ResourceInstallation& installation)
{
    switch (m_pack.Load(path, installation)) {
    case COtherFolderPack::LoadResult::NotXml:
        ShowPageMessage(this, Text(67102, "Error loading resources from Res file"));
        return;
    case COtherFolderPack::LoadResult::NotForVersion:
        ShowPageMessage(this, Text(67103, "These resources are not for your Cantivo version."));
        return;
    case COtherFolderPack::LoadResult::Ok: break;
    }
    const wxTreeItemId item = m_tree->AppendItem(m_tree->GetRootItem(), m_pack.Label());
    for (const wxString& child : m_pack.Children()) m_tree->AppendItem(item, child);
    m_tree->Expand(item);
}
