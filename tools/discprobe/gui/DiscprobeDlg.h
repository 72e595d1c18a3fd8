// The diagnostic tool's window: a video area, a status box and the buttons that play the
// built-in test clip, a live capture device or a DVD, each tracing what it does.
#pragma once

#include "modules/stagevid/MovieWindow.h"
#include "platform/gui/DialogOwner.h"

#include <wx/aboutdlg.h>
#include <wx/dialog.h>

#include <memory>

class CDvdTestPlayer;
class CWindowRenderTarget;
class wxIconBundle;
class wxListView;
class wxStaticText;
class wxTextCtrl;

enum {
    IDC_DISCPROBE_VIDEO = 1000,
    IDC_DISCPROBE_PLAY_DVD = 1001,
    IDC_DISCPROBE_PLAY_CLIP = 1002,
    IDC_DISCPROBE_STATUS = 1005,
    IDC_DISCPROBE_VIDEO_FEED = 1008,
    IDC_DISCPROBE_DEVICES = 1009,
    IDM_ABOUTBOX = 16,
};

// The program's icon (resource 128), for the window and the About box.
constexpr int kDiscprobeIconId = 128;
const wxIconBundle& DiscprobeIcons();

// The capture device chooser: the video inputs by display name.
class CSelectDevice : public COwnerPlaced<wxDialog> {
public:
    CSelectDevice(wxString* result, wxWindow* parent);
    static void EnumVideoDevices(wxArrayString& names);
    wxListView* DeviceList() const { return m_list; }
    // Says that no device was found; shown only then.
    wxStaticText* NoDeviceNote() const { return m_noDevice; }

private:
    void OnInitDialog();
    void OnOK(wxCommandEvent& event);

    wxString* m_result;
    wxListView* m_list = nullptr;
    wxStaticText* m_noDevice = nullptr;
};

class CDiscprobeDlg : public COwnerPlaced<wxDialog>, private IMovieWindowOwner {
public:
    // Runs the element inventory into the log before the window is shown.
    explicit CDiscprobeDlg(wxWindow* parent = nullptr);
    ~CDiscprobeDlg() override;

    void PlayMedia(const wxString& path);
    void OnPlayClip(wxCommandEvent& event);
    void OnVideoFeed(wxCommandEvent& event);
    void OnPlayDvd(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // What the About box shows: name, version, description and icon.
    static wxAboutDialogInfo AboutInfo();

    // Appends a line to the status box (the first without a line break before it).
    void AppendStatus(const wxString& text);
    CWindowRenderTarget* VideoArea() const { return m_video; }
    wxTextCtrl* StatusBox() const { return m_status; }
    CDvdTestPlayer* DvdPlayer() const { return m_dvd.get(); }
    CMovieWindow* ClipPlayer() const { return m_movie.get(); }

private:
    void RequestPump() override;
    void DeletePlayers();

    CWindowRenderTarget* m_video = nullptr;
    wxTextCtrl* m_status = nullptr;
    std::unique_ptr<CMovieWindow> m_movie;
    std::unique_ptr<CDvdTestPlayer> m_dvd;
};
