// The Remote Apps page of the Settings dialog: the remote-control web server on or off,
// the presenter and viewer passwords, HTTPS and the port, the address remote devices
// open, and a link to the companion remote app. Applying a changed setting stores the
// group and restarts the server.
#pragma once

#include "app/gui/SettingsPage.h"

#include <functional>

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

enum : int {
    IDD_REMOTES_PAGE = 25819,
    IDC_REMOTES_SSL = 1220,
    IDC_REMOTES_PRESENTER = 1221,
    IDC_REMOTES_SERVER = 1222,
    IDC_REMOTES_PRESENTER_PASSWORD = 1223,
    IDC_REMOTES_VIEWER_PASSWORD = 1224,
    IDC_REMOTES_LINK = 1226,
    IDC_REMOTES_URL = 2062,
    IDC_REMOTES_PORT = 4466,
};

// The address remote devices open: empty while the server is off; the scheme, the
// address and the port unless it is the scheme's own.
wxString MakeRemoteUrl(bool serverOn, bool ssl, int port, const wxString& address);
// The first IPv4 address of this computer that is not a loopback one (the host name
// maps to 127.0.1.1 on many systems); 127.0.0.1 when there is none.
wxString FirstNetworkAddress();

class CPageSettingsRemotes : public CSettingsPage {
public:
    explicit CPageSettingsRemotes(wxWindow* parent);

    void Init() { LoadControls(); }
    void LoadControls();
    bool ValidatePage() override;
    bool OnApply() override;
    void RestoreDefaults() override;
    void UpdateUrl();

    // What Apply calls to restart the server (the application's by default), and where
    // the link goes.
    void SetRestartServer(std::function<void()> restart) { m_restart = std::move(restart); }
    static wxString RemoteAppAddress();

private:
    // Moves the controls into the working copy; false when the port is out of range.
    bool ReadControls();
    void OnRemoteSettingChange(wxCommandEvent& event);
    void OnPresenterPasswordChange(wxCommandEvent& event);
    void OnRemoteAppLink(wxCommandEvent& event);
    void ReportChange();
    void ShowServerStatus();

    std::function<void()> m_restart;
    wxCheckBox* m_server = nullptr;
    wxCheckBox* m_presenter = nullptr;
    wxTextCtrl* m_presenterPassword = nullptr;
    wxTextCtrl* m_viewerPassword = nullptr;
    wxCheckBox* m_ssl = nullptr;
    wxTextCtrl* m_port = nullptr;
    wxTextCtrl* m_url = nullptr;
    wxStaticText* m_status = nullptr;
    bool m_loading = false;
};
