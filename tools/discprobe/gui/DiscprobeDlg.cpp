/*
 * Shows the diagnostic window, which plays the built-in clip, a capture device or a DVD into one
 * video area and lists progress in a status box. The constructor logs the element inventory,
 * builds the controls and installs the status, message and engine sinks; the destructor deletes
 * the players and then takes the sinks away. Clip and capture go through PlayMedia to a
 * CMovieWindow, the DVD through OnPlayDvd to a CDvdTestPlayer, and DeletePlayers runs before
 * either is made. Status lines from other threads reach the box through CallAfter.
 */
#include "tools/discprobe/gui/DiscprobeDlg.h"

#include "modules/stagevid/CaptureSubgraph.h"
#include "modules/stagevid/EngineTrace.h"
#include "modules/stagevid/MediaPipeline.h"
#include "modules/stagevid/gui/WindowRenderTarget.h"
#include "platform/MessageBox.h"
#include "platform/gui/PngImage.h"
#include "resources/icons/BuiltInIcons.h"
#include "tools/discprobe/DvdTestPlayer.h"
#include "tools/discprobe/FilterInventory.h"
#include "tools/discprobe/TestClip.h"
#include "tools/discprobe/TraceLog.h"

#include <wx/aboutdlg.h>
#include <wx/button.h>
#include <wx/iconbndl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// ---- Icon and About box -----------------------------------------------------------------

const wxIconBundle& DiscprobeIcons()
{
    // Built once, on the first call, and kept until the program ends. If the strip does not
    // decode, the bundle stays empty, which AboutInfo tests for before it asks for an icon.
    static const wxIconBundle icons = [] {
        wxIconBundle bundle;
        const wxImage master = ImageFromPng(GetBuiltInIconStripPng(kDiscprobeIconId));
        if (!master.IsOk())
            return bundle;
        for (int size : {16, 32, 48, 64, 128}) {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(master.Scale(size, size, wxIMAGE_QUALITY_HIGH)));
            bundle.AddIcon(icon);
        }
        return bundle;
    }();
    return icons;
}

wxAboutDialogInfo CDiscprobeDlg::AboutInfo()
{
    wxAboutDialogInfo info;
    info.SetName("Discprobe");
    info.SetVersion(wxString::Format("%d.%d.%d", CANTIVO_VERSION_MAJOR, CANTIVO_VERSION_MINOR, CANTIVO_VERSION_PATCH));
    info.SetDescription("Cantivo video diagnostic tools");
    const wxIconBundle& icons = DiscprobeIcons();
    if (!icons.IsEmpty())
        info.SetIcon(icons.GetIcon(wxSize(64, 64)));
    return info;
}

// ---- Capture device chooser -------------------------------------------------------------

CSelectDevice::CSelectDevice(wxString* result, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "Select Device"), m_result(result)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListView(this, IDC_DISCPROBE_DEVICES, wxDefaultPosition, wxSize(300, 160),
                            wxLC_LIST | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    top->Add(m_list, 1, wxEXPAND | wxALL, 8);
    m_noDevice = new wxStaticText(this, wxID_ANY, "No video capture device was found.");
    top->Add(m_noDevice, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    Bind(wxEVT_BUTTON, &CSelectDevice::OnOK, this, wxID_OK);
    // The list is filled before the sizer fits the dialog, so the size already allows for the note
    // being shown or hidden.
    OnInitDialog();
    SetSizerAndFit(top);
    CentreOnParent();
}

void CSelectDevice::EnumVideoDevices(wxArrayString& names)
{
    names.clear();
    if (!EnsureGStreamer()) {
        wxMessageBox("Error Creating Device Enumerator", "Video Control", wxOK);
        return;
    }
    for (const CaptureDeviceInfo& device : ListCaptureDevices(true))
        names.push_back(device.name);
}

void CSelectDevice::OnInitDialog()
{
    wxArrayString names;
    EnumVideoDevices(names);
    for (size_t i = 0; i < names.size(); ++i)
        m_list->InsertItem(long(i), names[i]);
    if (!names.empty()) {
        m_list->Select(0);
        m_list->Focus(0);
    }
    // An empty list alone reads as a fault of the window.
    m_noDevice->Show(names.empty());
}

void CSelectDevice::OnOK(wxCommandEvent&)
{
    // Without a selection GetFirstSelected returns -1 and the result is an empty string, which
    // OnVideoFeed treats like Cancel. The result is written through m_result when OK is pressed,
    // so the caller's string must outlive the dialog.
    const long item = m_list->GetFirstSelected();
    *m_result = item < 0 ? wxString() : m_list->GetItemText(item);
    EndModal(wxID_OK);
}

// ---- Main window ------------------------------------------------------------------------

CDiscprobeDlg::CDiscprobeDlg(wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "Cantivo Video Diagnostic Tool", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX)
{
    // The inventory is in the log before the window is shown.
    LogDirectShowFilters();

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_video = new CWindowRenderTarget(this, IDC_DISCPROBE_VIDEO);
    m_video->SetWindowStyle(m_video->GetWindowStyle() | wxBORDER_SUNKEN);
    m_video->SetMinSize(ConvertDialogToPixels(wxSize(308, 185)));
    m_video->SetBackgroundColour(*wxBLACK);
    left->Add(m_video, 0, wxALL, 8);
    m_status = new wxTextCtrl(this, IDC_DISCPROBE_STATUS, wxString(), wxDefaultPosition,
                              wxSize(-1, ConvertDialogToPixels(wxSize(0, 60)).y),
                              wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    left->Add(m_status, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    top->Add(left, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(this, IDC_DISCPROBE_PLAY_CLIP, "Play Clip"), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, IDC_DISCPROBE_VIDEO_FEED, "Video Feed..."), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, IDC_DISCPROBE_PLAY_DVD, "Play DVD"), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->AddStretchSpacer();
    // There is no window menu to carry the About item: it is a button of its own.
    buttons->Add(new wxButton(this, IDM_ABOUTBOX, "&About Discprobe..."), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxEXPAND);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);
    SetIcons(DiscprobeIcons());
    // Started beside the presentation program, the tool comes to the front when it shows.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // Raise waits until the show event has been dealt with.
        if (event.IsShown())
            CallAfter([this] { Raise(); });
    });

    Bind(wxEVT_BUTTON, &CDiscprobeDlg::OnPlayClip, this, IDC_DISCPROBE_PLAY_CLIP);
    Bind(wxEVT_BUTTON, &CDiscprobeDlg::OnVideoFeed, this, IDC_DISCPROBE_VIDEO_FEED);
    Bind(wxEVT_BUTTON, &CDiscprobeDlg::OnPlayDvd, this, IDC_DISCPROBE_PLAY_DVD);
    Bind(wxEVT_BUTTON, &CDiscprobeDlg::OnAbout, this, IDM_ABOUTBOX);

    // Status lines may come from the engine's threads; the box is written on this one.
    SetStatusSink([this](const wxString& text) {
        // The deferred call captures the text by value, because it may run after the caller's
        // string is gone.
        if (wxIsMainThread())
            AppendStatus(text);
        else
            CallAfter([this, text] { AppendStatus(text); });
    });
    SetDvdTestMessageBox([this](const wxString& text, const wxString& caption) {
        wxMessageBox(text, caption, wxOK | wxICON_ERROR, this);
    });
    // The tool's engine also shows each of its failures in a box of its own.
    SetEngineTraceSink([](const wxString& line) { WriteTraceText(line); },
                       [](const wxString& line) {
                           // The line goes through the status sink, which moves it to the main
                           // thread when it comes from another one.
                           AppendStatusText(line);
                           MessageBoxRequest box;
                           box.text = line;
                           box.caption = "Video Control";
                           box.type = MB_OK;
                           PlatformMessageBox(box);
                       });
}

CDiscprobeDlg::~CDiscprobeDlg()
{
    // The players go first, so anything they report while closing still finds its sinks. The
    // status and message sinks hold this and must be gone before the window is.
    DeletePlayers();
    SetEngineTraceSink({}, {});
    SetStatusSink({});
    SetDvdTestMessageBox({});
}

// Both kinds of player draw into m_video, so PlayMedia and OnPlayDvd call this before they make a
// new one. Calling it with no player does nothing.
void CDiscprobeDlg::DeletePlayers()
{
    m_dvd.reset();
    m_movie.reset();
}

// Main thread only. The whole text is set again with the new line at its end; ChangeValue does
// this without sending a text event. Update paints the box at once, so the line shows even if the
// thread then stays busy opening a disc.
void CDiscprobeDlg::AppendStatus(const wxString& text)
{
    wxString all = m_status->GetValue();
    if (!all.empty())
        all += "\n";
    all += text;
    m_status->ChangeValue(all);
    m_status->ShowPosition(m_status->GetLastPosition());
    m_status->Update();
}

// The events are taken later from the main event loop, by which time the movie may have been
// deleted; m_movie is therefore tested before every call.
void CDiscprobeDlg::RequestPump()
{
    // The tool does not act on the clip's events; they are taken so none piles up.
    CallAfter([this] {
        int stage = 0;
        std::vector<MovieEvent> fired;
        while (m_movie && m_movie->TakeNextEvent(stage, fired))
            fired.clear();
    });
}

void CDiscprobeDlg::PlayMedia(const wxString& path)
{
    DeletePlayers();
    m_movie = std::make_unique<CMovieWindow>(static_cast<IMovieWindowOwner*>(this));
    // The engine reports its own failures; the results are not looked at here.
    m_movie->Bind(m_video, nullptr, 0, 0);
    m_movie->Load(0, path);
    m_movie->PlayMovie(500, wxString(), 0);
    AppendStatusText("Ready");
}

void CDiscprobeDlg::OnPlayClip(wxCommandEvent&)
{
    AppendStatusText("Playback video starting...");
    PlayMedia(wxString::FromUTF8(TestClipPath()));
}

void CDiscprobeDlg::OnVideoFeed(wxCommandEvent&)
{
    wxString device;
    CSelectDevice select(&device, this);
    if (select.ShowModal() != wxID_OK || device.empty())
        return;
    AppendStatusText("Playback from capturing device starting...");
    PlayMedia("Capture://" + device);
}

// Runs the whole test inside the click handler, in the order bind, open, run, dump. The player
// stays in m_dvd afterwards, so the disc can go on playing once the handler returns.
void CDiscprobeDlg::OnPlayDvd(wxCommandEvent&)
{
    AppendStatusText("Playback DVD starting...");
    DeletePlayers();
    m_dvd = std::make_unique<CDvdTestPlayer>();
    // While the first picture is awaited the window goes on painting, showing what comes
    // and taking the engine's status lines; the buttons that would replace the player
    // under the test wait until it has run its steps.
    const int actions[] = {IDC_DISCPROBE_PLAY_CLIP, IDC_DISCPROBE_VIDEO_FEED, IDC_DISCPROBE_PLAY_DVD, IDM_ABOUTBOX};
    for (int id : actions)
        FindWindow(id)->Disable();
    // The true argument makes a nested Yield return quietly instead of raising an assertion when a
    // yield is already under way.
    m_dvd->SetWaitPump([] { wxTheApp->Yield(true); });
    // Each step reports its own failure.
    m_dvd->Initialize(m_video);
    m_dvd->OpenDvd("DVD");
    m_dvd->Run();
    m_dvd->DumpDvdText();
    // The pump is removed before the buttons come back, so no later call into the player can yield
    // through it.
    m_dvd->SetWaitPump({});
    for (int id : actions)
        FindWindow(id)->Enable();
}

void CDiscprobeDlg::OnAbout(wxCommandEvent&)
{
    wxAboutBox(AboutInfo(), this);
}
