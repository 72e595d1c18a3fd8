/*
 * Edits the remote server's settings in a working copy of the options and carries them into the
 * application's own options only on Apply. LoadControls fills the controls while m_loading holds
 * the change handlers off. After that a change to the port, HTTPS or presenter box is read back
 * into the working copy at once, and the shown address is rebuilt from that copy. Typed passwords
 * stay in their edits until OnApply hashes them. OnApply validates, compares the copy with the
 * live options, and saves and restarts the server only when something differs.
 */
#include "app/gui/RemotesPage.h"

#include "app/AppOptions.h"
#include "app/PasswordHash.h"
#include "app/gui/WiringRemote.h"
#include "base/GlobalHelpers.h"
#include "online/RemoteCertificate.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

namespace {

enum : unsigned {
    IDS_REMOTE_APPS = 63400,
    IDS_REMOTE_SERVER = 63401,
    IDS_REMOTE_PASSWORDS = 63402,
    IDS_REMOTE_PRESENTER = 63403,
    IDS_REMOTE_VIEWER = 63404,
    IDS_REMOTE_SSL = 63405,
    IDS_REMOTE_PORT = 63406,
    IDS_REMOTE_URL = 63407,
    IDS_REMOTE_PRESENTER_EMPTY = 63408,
    IDS_REMOTE_LOW_PORT = 63409,
    IDS_REMOTE_START_FAILED = 63410,
    IDS_REMOTE_LINK = 63411,
};

// Zero stands for "no valid port", since the accepted range starts at 1. An empty edit or text
// that is no number fails ToLong and gives 0 as well; "8080" gives 8080 and "70000" gives 0.
int PortOf(const wxTextCtrl* edit)
{
    long value = 0;
    return edit->GetValue().ToLong(&value) && value >= 1 && value <= 65535 ? static_cast<int>(value) : 0;
}

} // namespace

// The port is left out only when it is the default of the chosen scheme: HTTPS on 443 or HTTP on
// 80. Crossed pairs keep it, so HTTPS on port 80 ends in ":80", and HTTP on 8080 ends in ":8080".
wxString MakeRemoteUrl(bool serverOn, bool ssl, int port, const wxString& address)
{
    if (!serverOn)
        return wxString();
    wxString url = (ssl ? wxS("https://") : wxS("http://")) + address;
    if (!(ssl && port == 443) && !(!ssl && port == 80))
        url << ':' << port;
    return url;
}

wxString FirstNetworkAddress()
{
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: an address with "127." further along is not taken for a loopback one.
    for (const std::string& address : LocalIpv4Addresses())
        if (address.rfind("127.", 0) != 0)
            return wxString::FromUTF8(address);
    return wxS("127.0.0.1");
}

wxString CPageSettingsRemotes::RemoteAppAddress()
{
    // An installation value: packagers may point it elsewhere.
    wxString address;
    // A variable that is set but empty counts as not set, so the built-in address is used then.
    if (wxGetEnv("CANTIVO_REMOTE_APP_URL", &address) && !address.empty())
        return address;
    return wxS("https://www.cantivo.com/remote");
}

// The restart action starts out as the application's own server start; SetRestartServer can put
// another one in its place, or an empty one, which OnApply skips.
CPageSettingsRemotes::CPageSettingsRemotes(wxWindow* parent)
    : CSettingsPage(IDD_REMOTES_PAGE, parent), m_restart([] { StartRemoteServer(); })
{
    const int gap = FromDIP(6);
    m_server = new wxCheckBox(this, SettingsControlId(IDC_REMOTES_SERVER), LoadResString(IDS_REMOTE_SERVER));
    m_presenter = new wxCheckBox(this, SettingsControlId(IDC_REMOTES_PRESENTER), LoadResString(IDS_REMOTE_PRESENTER));
    m_presenterPassword = new wxTextCtrl(this, SettingsControlId(IDC_REMOTES_PRESENTER_PASSWORD), wxString(),
                                         wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    m_viewerPassword = new wxTextCtrl(this, SettingsControlId(IDC_REMOTES_VIEWER_PASSWORD), wxString(), wxDefaultPosition,
                                      wxDefaultSize, wxTE_PASSWORD);
    m_ssl = new wxCheckBox(this, SettingsControlId(IDC_REMOTES_SSL), LoadResString(IDS_REMOTE_SSL));
    m_port = new wxTextCtrl(this, SettingsControlId(IDC_REMOTES_PORT), wxString(), wxDefaultPosition,
                            wxSize(FromDIP(70), -1), 0, wxTextValidator(wxFILTER_DIGITS));
    // Five characters are enough for 65535 but still let 65536 to 99999 through, so the digit
    // filter and this limit do not replace the range check in PortOf.
    m_port->SetMaxLength(5);
    m_url = new wxTextCtrl(this, SettingsControlId(IDC_REMOTES_URL), wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_READONLY);
    m_status = new wxStaticText(this, wxID_ANY, wxString());
    auto* link = new wxButton(this, SettingsControlId(IDC_REMOTES_LINK), LoadResString(IDS_REMOTE_LINK));

    auto* passwords = new wxFlexGridSizer(2, gap, gap);
    // Columns count from 0, so this is the second one: the password edits take the spare width and
    // the labels keep theirs.
    passwords->AddGrowableCol(1);
    passwords->Add(m_presenter, wxSizerFlags().CenterVertical());
    passwords->Add(m_presenterPassword, wxSizerFlags().Expand());
    passwords->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_REMOTE_VIEWER)), wxSizerFlags().CenterVertical());
    passwords->Add(m_viewerPassword, wxSizerFlags().Expand());

    auto* port = new wxBoxSizer(wxHORIZONTAL);
    port->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_REMOTE_PORT)), wxSizerFlags().CenterVertical());
    port->Add(m_port, wxSizerFlags().Border(wxLEFT, gap));
    port->Add(m_ssl, wxSizerFlags().CenterVertical().Border(wxLEFT, gap * 3));

    auto* url = new wxBoxSizer(wxHORIZONTAL);
    url->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_REMOTE_URL)), wxSizerFlags().CenterVertical());
    url->Add(m_url, wxSizerFlags(1).Border(wxLEFT, gap));

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(IDS_REMOTE_APPS));
    group->Add(m_server, wxSizerFlags().Border(wxALL, gap));
    group->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_REMOTE_PASSWORDS)), wxSizerFlags().Border(wxLEFT | wxTOP, gap));
    group->Add(passwords, wxSizerFlags().Expand().Border(wxALL, gap));
    group->Add(port, wxSizerFlags().Border(wxALL, gap));
    group->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_REMOTE_LOW_PORT)), wxSizerFlags().Border(wxLEFT | wxRIGHT, gap));
    group->Add(url, wxSizerFlags().Expand().Border(wxALL, gap));
    group->Add(m_status, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    group->Add(link, wxSizerFlags().Border(wxALL, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(group, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizer(sizer);

    // These controls share one handler because their values go straight into the working copy. The
    // presenter password has its own, which only reports the change, as its text is not read
    // before Apply.
    m_ssl->Bind(wxEVT_CHECKBOX, &CPageSettingsRemotes::OnRemoteSettingChange, this);
    m_presenter->Bind(wxEVT_CHECKBOX, &CPageSettingsRemotes::OnRemoteSettingChange, this);
    // The server box and the viewer password have no handler of their own: the address
    // follows the server box at the next change of another control or on Apply.
    m_port->Bind(wxEVT_TEXT, &CPageSettingsRemotes::OnRemoteSettingChange, this);
    m_presenterPassword->Bind(wxEVT_TEXT, &CPageSettingsRemotes::OnPresenterPasswordChange, this);
    link->Bind(wxEVT_BUTTON, &CPageSettingsRemotes::OnRemoteAppLink, this);
}

void CPageSettingsRemotes::LoadControls()
{
    if (!m_options)
        return;
    const CAppOptions& o = *m_options;
    // The handlers test this flag, so filling the controls neither writes half-loaded values back
    // into the working copy nor marks the page as changed.
    m_loading = true;
    m_server->SetValue(o.ServerOn != 0);
    m_presenter->SetValue(o.Presenter != 0);
    // The stored forms are hashes: the edits start empty and keep them unless typed.
    m_presenterPassword->ChangeValue(wxString());
    m_viewerPassword->ChangeValue(wxString());
    m_ssl->SetValue(o.SSL != 0);
    m_port->ChangeValue(wxString::Format("%d", o.Port));
    m_loading = false;
    // The address is built from the working copy and not from the controls, so it can be refreshed
    // once loading is over.
    UpdateUrl();
    ShowServerStatus();
}

bool CPageSettingsRemotes::ReadControls()
{
    if (!m_options)
        return true;
    CAppOptions& o = *m_options;
    o.ServerOn = m_server->GetValue() ? 1 : 0;
    o.Presenter = m_presenter->GetValue() ? 1 : 0;
    o.SSL = m_ssl->GetValue() ? 1 : 0;
    // The port is read last, so with a bad port the three boxes are already stored and o.Port
    // keeps its last valid value. With 8080 stored and the edit emptied, the copy still holds 8080
    // and the method returns false.
    const int port = PortOf(m_port);
    if (port == 0)
        return false;
    o.Port = port;
    return true;
}

bool CPageSettingsRemotes::ValidatePage()
{
    // Without options there is nothing to check and the page passes. Otherwise the user is told
    // the range and the focus goes to the port edit, so the wrong number can be corrected at once.
    if (m_options && PortOf(m_port) == 0) {
        ShowMessageBox(wxString::Format("Please enter an integer between %d and %d.", 1, 65535), MB_ICONEXCLAMATION);
        m_port->SetFocus();
        return false;
    }
    return true;
}

void CPageSettingsRemotes::UpdateUrl()
{
    if (!m_options)
        return;
    // Whatever should show in the address must be in the working copy before this call;
    // OnRemoteSettingChange therefore runs ReadControls first.
    const CAppOptions& o = *m_options;
    m_url->ChangeValue(MakeRemoteUrl(o.ServerOn != 0, o.SSL != 0, o.Port, FirstNetworkAddress()));
}

void CPageSettingsRemotes::ShowServerStatus()
{
    // An empty error text clears the label, so a message from an earlier failed start goes away
    // after a good one.
    const wxString error = GetRemoteServerStartError();
    m_status->SetLabel(error.empty() ? wxString() : wxString::Format(LoadResString(IDS_REMOTE_START_FAILED), error));
}

void CPageSettingsRemotes::ReportChange()
{
    SetModified(true);
    SendPageModified(1);
}

void CPageSettingsRemotes::OnRemoteSettingChange(wxCommandEvent& event)
{
    event.Skip();
    if (m_loading || !m_options)
        return;
    // The result is ignored on purpose of typing: a half-typed or empty port is no reason for a
    // message here, and the address goes on showing the last valid port. OnApply is where a bad
    // port is reported.
    ReadControls();
    UpdateUrl();
    ReportChange();
}

void CPageSettingsRemotes::OnPresenterPasswordChange(wxCommandEvent& event)
{
    event.Skip();
    if (!m_loading)
        ReportChange();
}

void CPageSettingsRemotes::OnRemoteAppLink(wxCommandEvent&)
{
    wxLaunchDefaultBrowser(RemoteAppAddress());
}

bool CPageSettingsRemotes::OnApply()
{
    if (!m_options)
        return true;
    // ValidatePage comes first because it shows the message; ReadControls would only return false
    // without a word.
    if (!ValidatePage() || !ReadControls())
        return false;
    CAppOptions& o = *m_options;
    const CAppOptions& live = GetAppOptions();
    const wxString typedPresenter = m_presenterPassword->GetValue();
    const wxString typedViewer = m_viewerPassword->GetValue();
    // A typed password replaces the stored one; an empty edit keeps it.
    if (!typedPresenter.empty() && !CheckPassword(o.PresenterPassword, typedPresenter))
        o.PresenterPassword = MakePasswordHash(typedPresenter);
    if (!typedViewer.empty() && !CheckPassword(o.ViewerPassword, typedViewer))
        o.ViewerPassword = MakePasswordHash(typedViewer);
    // This test follows the hashing, so a presenter password typed for this same Apply counts. It
    // precedes the copy into the live options, so a refusal leaves those untouched and the typed
    // text in the edits.
    if (o.Presenter && o.PresenterPassword.empty()) {
        ShowMessageBox(LoadResString(IDS_REMOTE_PRESENTER_EMPTY), MB_ICONERROR);
        return false;
    }
    // ChangeValue sends no text event; SetValue would run OnPresenterPasswordChange and report the
    // page as changed in the middle of Apply.
    m_presenterPassword->ChangeValue(wxString());
    m_viewerPassword->ChangeValue(wxString());
    // With all six values equal, nothing is saved and the server keeps running. A setting added to
    // this page must join this comparison, or a change to it alone would be neither stored nor
    // followed by a restart.
    if (o.Presenter == live.Presenter && o.PresenterPassword == live.PresenterPassword && o.ServerOn == live.ServerOn &&
        o.ViewerPassword == live.ViewerPassword && o.SSL == live.SSL && o.Port == live.Port)
        return CSettingsPage::OnApply();
    CAppOptions& target = GetAppOptions();
    // The restart callback is handed no settings, so they are put in the application's options
    // before it is called.
    target.CopyGroups(o, OPTGROUP_REMOTES);
    target.Save(OPTGROUP_REMOTES);
    if (m_restart)
        m_restart();
    UpdateUrl();
    // The start error is asked for after the restart, so the label tells how this start went and
    // not the one before.
    ShowServerStatus();
    return CSettingsPage::OnApply();
}

void CPageSettingsRemotes::RestoreDefaults()
{
    if (!m_options)
        return;
    // Only the working copy is reset; the live options and the running server change at the next
    // Apply. LoadControls also empties the password edits, and since it reports no change itself,
    // the page is marked as modified afterwards.
    m_options->SetDefaults(OPTGROUP_REMOTES);
    LoadControls();
    SetModified(true);
}
