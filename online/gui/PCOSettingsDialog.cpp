/*
 * Builds and runs a dialog that connects to an online planning service and shows its service types
 * as a tree of checkboxes. A shared OAuth client fetches the organisation, the reply becomes a
 * tree of nodes, and the nodes become grid properties that carry the service type ids. On OK the
 * grid is walked back into a list of unchecked ids, which is stored if it differs from the saved
 * one. The client has a single notice callback, so the dialog takes it over while asking for
 * access and later hands it back to the song finder's list.
 */
#include "online/gui/PCOSettingsDialog.h"

#include <wx/stattext.h>

#include "base/GlobalHelpers.h"
#include "frame/gui/MainFrame.h"
#include "controls/gui/ControlHooks.h"
#include "online/OAuthClient.h"
#include "online/PCOSettings.h"
#include "online/SongFinder.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/hyperlink.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstdint>

namespace {

// A folder: a read-only line that only holds its folders and service types.
class CFolderProperty : public wxPGProperty {
public:
    CFolderProperty(const wxString& label, const wxString& name) : wxPGProperty(label, name)
    {
        // An empty string is still a value, so the property does not count as unspecified.
        SetValue(wxString());
    }
    // The base class would otherwise compose a text from the children's values and show it beside
    // the folder name.
    wxString ValueToString(wxVariant&, int) const override { return wxString(); }
};

bool ShowsPlanningCenter(CPageSongFinder* finder)
{
    return finder && finder->GetListSourceKind() == FinderPlanningCenter;
}

void PostAuthorised(wxEvtHandler* target, int index)
{
    // The event is queued rather than handled at once, so the client's callback returns before the
    // receiver starts its own request.
    wxCommandEvent event(EVT_SERVICE_AUTHORISED, WM_SERVICE_AUTHORISED);
    event.SetInt(index);
    target->AddPendingEvent(event);
}

} // namespace

CPageSongFinder* MainWindowDeckFinder()
{
    // Each step may give null, and a null at any step makes the result null; callers have to test
    // for it.
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    auto* pane = frame ? dynamic_cast<CPaneVersel*>(frame->GetPane(PaneSongs)) : nullptr;
    return pane ? pane->GetFinder() : nullptr;
}

void NotifyFinderOfPlanningCenter(CPageSongFinder* finder)
{
    CListSong* list = finder ? finder->GetList() : nullptr;
    if (!list)
        return;
    // The callback stays in the client and can outlive the list. The weak reference turns null
    // when the list is destroyed, and the notice is then dropped.
    wxWeakRef<CListSong> target(list);
    PlanningCenterOAuthClient().notifyWindow = [target](int index) {
        if (target)
            PostAuthorised(target->GetEventHandler(), index);
    };
}

CPCOSettingsDialog::CPCOSettingsDialog(wxWindow* parent, std::function<CPageSongFinder*()> deckFinder)
    : CBaseDialog(IDD, parent, "Planning Center Online Settings", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_deckFinder(std::move(deckFinder))
{
    wxBusyCursor wait;
    COAuthClient& client = PlanningCenterOAuthClient();
    // The client must be configured before the stored token is loaded; the outcome decides below
    // whether the organisation is fetched straight away.
    client.Configure(1, ReadServiceInstallation(1));
    m_connected = client.LoadAccessToken();

    m_grid = new wxPropertyGrid(this, IDC_GRID, wxDefaultPosition, FromDIP(wxSize(360, 280)),
                                wxPG_DEFAULT_STYLE | wxPG_HIDE_MARGIN);
    const wxString site = OnlineServiceWebSite(1);
    // wxHyperlinkCtrl must not get an empty label together with an empty URL, so placeholders
    // stand in and the link is disabled.
    auto* link = new wxHyperlinkCtrl(this, IDC_LINK, site.empty() ? wxString(" ") : site,
                                     site.empty() ? wxString("about:blank") : site);
    link->Enable(!site.empty());
    m_connect = new wxButton(this, IDC_CONNECT, "Connect to Planning Center Online");
    m_refresh = new wxButton(this, IDC_REFRESH, "Refresh Service Types");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    actions->Add(m_connect);
    actions->Add(m_refresh, wxSizerFlags().Border(wxLEFT, FromDIP(8)));
    sizer->Add(actions, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(10)));
    sizer->Add(new wxStaticText(this, wxID_ANY, "For more information and registration, visit"),
               wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(10)));
    sizer->Add(link, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(10)));
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, "OK"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
    SetSizerAndFit(sizer);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConnect(); }, IDC_CONNECT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, IDC_REFRESH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(EVT_SERVICE_AUTHORISED, [this](wxCommandEvent&) { LoadOrganization(); });

    // This comes after the controls exist, because both branches use the buttons and loading also
    // fills the grid.
    if (m_connected)
        LoadOrganization();
    else
        SetConnectedState(false);
    CentreOnParent();
}

CPCOSettingsDialog::~CPCOSettingsDialog()
{
    // Notices of an authorisation still under way go to the finder again.
    if (m_notifyHere)
        NotifyFinderOfPlanningCenter(DeckFinder());
}

// The finder is looked up on each call instead of being kept, so no pointer to it is held between
// events.
CPageSongFinder* CPCOSettingsDialog::DeckFinder() const
{
    return m_deckFinder ? m_deckFinder() : MainWindowDeckFinder();
}

void CPCOSettingsDialog::SetConnectedState(bool connected)
{
    m_connected = connected;
    m_connect->SetLabel(connected ? "Reset Planning Center Online Connection" : "Connect to Planning Center Online");
    m_refresh->Enable(connected);
}

void CPCOSettingsDialog::OnConnect()
{
    COAuthClient& client = PlanningCenterOAuthClient();
    if (m_connected) {
        // Resetting also drops the stored exclusions, and a finder showing this service goes back
        // to the standard source, since its plans came from the connection now gone.
        m_grid->Clear();
        client.ResetConnection();
        SetConnectedState(false);
        WritePCOExcludedServiceTypes(wxString());
        if (CPageSongFinder* finder = DeckFinder(); ShowsPlanningCenter(finder))
            finder->SetSourceKind(FinderStandard, true);
        return;
    }
    client.Configure(1, ReadServiceInstallation(1));
    if (!client.IsSetUp()) {
        ShowMessageBox(wxString::Format(LoadResString(65350), "Planning Center Online"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The authorisation runs in its own window; granted access comes back as a notice.
    wxWeakRef<CPCOSettingsDialog> self(this);
    // This replaces the finder's callback. The weak reference covers an authorisation that
    // finishes after the dialog is closed.
    client.notifyWindow = [self](int index) {
        if (self)
            PostAuthorised(self->GetEventHandler(), index);
    };
    m_notifyHere = true;
    client.GetRequestToken("/oauth/request_token");
}

void CPCOSettingsDialog::OnRefresh()
{
    // FillGrid appends a category, so without clearing the organisation would appear twice. Ticks
    // not yet confirmed with OK are lost, as the stored exclusions are read again.
    m_grid->Clear();
    LoadOrganization();
}

void CPCOSettingsDialog::LoadOrganization()
{
    wxBusyCursor wait;
    // Once access is granted the notices go back to the finder. Without a finder the flag stays
    // set, and the destructor tries again.
    if (m_notifyHere) {
        if (CPageSongFinder* finder = DeckFinder()) {
            NotifyFinderOfPlanningCenter(finder);
            m_notifyHere = false;
        }
    }
    FillGrid(PlanningCenterOAuthClient().SignedGet("/organization.xml", -1, -1, std::string()));
    SetConnectedState(true);
}

// The pointer must be to a std::vector of PCOServiceTypeNode, because the cast is unchecked.
// Folders recurse with themselves as parent, so the grid nests as deeply as the reply.
void CPCOSettingsDialog::AddNodes(wxPGProperty* parent, const void* nodes)
{
    for (const PCOServiceTypeNode& node : *static_cast<const std::vector<PCOServiceTypeNode>*>(nodes)) {
        // Property names come from a counter that is never reset, so they stay unique even when
        // two service types share a label or the grid is refilled.
        const wxString name = wxString::Format("p%d", ++m_nextName);
        if (node.folder) {
            wxPGProperty* folder = m_grid->AppendIn(parent, new CFolderProperty(node.name, name));
            AddNodes(folder, &node.children);
            folder->ChangeFlag(wxPG_PROP_READONLY, true);
            m_grid->Expand(folder);
            continue;
        }
        wxPGProperty* type = m_grid->AppendIn(parent, new wxBoolProperty(node.name, name, true));
        type->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        type->SetValue(node.checked);
        // The id itself is packed into the pointer, so nothing is allocated or freed. Folders and
        // the category keep null, which reads back as 0.
        type->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(node.id)));
    }
}

void CPCOSettingsDialog::FillGrid(const wxString& reply)
{
    PCOOrganizationTree tree;
    if (!ReadPCOOrganizationTree(reply, ReadPCOExcludedServiceTypes(), tree))
        return;
    wxPGProperty* category = m_grid->Append(new wxPropertyCategory(tree.name, wxString::Format("p%d", ++m_nextName)));
    AddNodes(category, &tree.children);
    m_grid->Expand(category);
}

namespace {

// Walks depth first. For a folder holding 12 (unchecked) and 15 (checked), 12 is added, 15 is not,
// and the folder is passed over because its id is 0.
void CollectUnchecked(wxPGProperty* property, std::vector<int>& ids)
{
    for (unsigned i = 0; i < property->GetChildCount(); ++i)
        CollectUnchecked(property->Item(i), ids);
    const auto id = static_cast<int>(reinterpret_cast<intptr_t>(property->GetClientData()));
    // The id test must come first, since only service types hold a boolean value; a folder holds a
    // string.
    if (id != 0 && !property->GetValue().GetBool())
        ids.push_back(id);
}

} // namespace

wxString CPCOSettingsDialog::CollectExcluded() const
{
    std::vector<int> ids;
    CollectUnchecked(m_grid->GetRoot(), ids);
    return JoinExcludedServiceTypes(ids);
}

void CPCOSettingsDialog::OnOK()
{
    // EndModal only ends the modal loop; ShowModal returns after this handler, so the grid can
    // still be read below. The test lets OnOK also run when the dialog is not modal.
    if (IsModal())
        EndModal(wxID_OK);
    const wxString excluded = CollectExcluded();
    if (excluded == ReadPCOExcludedServiceTypes())
        return;
    // The exclusions are stored before the notice is posted, so they are in place when the list
    // handles it.
    WritePCOExcludedServiceTypes(excluded);
    CPageSongFinder* finder = DeckFinder();
    if (!ShowsPlanningCenter(finder))
        return;
    // The plan selector is filled again from the organisation.
    if (wxComboBox* plans = finder->GetSourceCombo())
        plans->Clear();
    if (CListSong* list = finder->GetList())
        PostAuthorised(list->GetEventHandler(), 1);
}
