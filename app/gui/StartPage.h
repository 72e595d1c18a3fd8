// The start page: a modal dialog before the first script opens, from which the user
// makes a new presentation, opens one, reopens a recent one, opens a sample, plays a
// tutorial or the intro video, or opens the online video page. Its result tells
// start-up what to open.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/bitmap.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/font.h>

#include <functional>
#include <vector>

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxPanel;

// Results of the start page.
enum : int {
    START_PAGE_RESULT_OK = 1,
    START_PAGE_RESULT_CLOSE = 2,
    START_PAGE_NEW = 57600,
    START_PAGE_OPEN = 57601,
    START_PAGE_RECENT = 57616,
};

// Rows of the samples tree.
enum : int { SAMPLE_GROUP = 1, SAMPLE_VIDEO = 2, SAMPLE_SCRIPT = 3, SAMPLE_LINK = 4 };

struct StartPageInputs {
    // The program's recent scripts, most recent first; empty names are not shown.
    std::vector<wxString> recentFiles;
    wxString userDataFolder;   // ends with a separator
};

// Every entry of the folder, folders included, with its full path; with recurse the
// folders are entered instead.
bool ListFolderFiles(const wxString& folder, std::vector<wxString>& files, bool recurse);
// The hands-on tutorials: the scripts of the user data folder's "V4/Tutorials/" (the
// folder ends with a separator), sorted by name.
std::vector<wxString> ListTutorialScripts(const wxString& userDataFolder);
// The recent list's texts: "%i. %s" with the file name, numbered over the shown ones.
std::vector<wxString> FormatRecentEntries(const std::vector<wxString>& recentFiles);

class CStartPageDlg : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDD = 1020,
        IDC_NEW = 1193,
        IDC_OPEN = 1194,
        IDC_RECENT_BUTTON = 1195,
        IDC_INTRO = 1196,
        IDC_RECENT_LIST = 1197,
        IDC_BANNER = 1198,
        IDC_LEFT_PANEL = 1199,
        IDC_RIGHT_PANEL = 1200,
        IDC_SAMPLES = 1203,
        IDC_SHOW_AT_STARTUP = 1192,
    };

    CStartPageDlg(wxWindow* parent, const StartPageInputs& inputs);
    ~CStartPageDlg() override;

    const wxString& GetChosenFile() const { return m_chosenFile; }

    // Plays a video in the pop-up video window; tests put their own player here.
    std::function<void(const wxString& path)> playVideo;
    // Opens an address in the browser.
    std::function<void(const wxString& url)> openUrl;

    // What the controls do; the event handlers call them.
    void OpenRecent(long index);
    void ToggleRecentList();
    void PlayIntro();
    void ActivateSample(const wxDataViewItem& item);
    void EndWith(int result);

    wxListCtrl* GetRecentList() const { return m_recentList; }
    wxDataViewTreeCtrl* GetSamples() const { return m_samples; }
    wxCheckBox* GetShowAtStartup() const { return m_showAtStartup; }
    wxButton* GetIntroButton() const { return m_introButton; }
    wxString GetIntroVideoFile() const;
    // The kind and path of a samples row.
    int GetSampleKind(const wxDataViewItem& item) const;
    wxString GetSamplePath(const wxDataViewItem& item) const;

private:
    void BuildControls();
    void FillRecentList();
    void FillSamples();
    void ExchangeData();
    void OnRecentKey(wxListEvent& event);
    void OnRecentMouseUp(wxMouseEvent& event);
    void OnSamplesMouseUp(wxMouseEvent& event);
    void OnBannerPaint(wxPaintEvent& event);
    wxDataViewItem AddSample(const wxDataViewItem& parent, int kind, const wxString& caption, const wxString& path);

    StartPageInputs m_inputs;
    wxString m_chosenFile;
    wxString m_introPath;
    wxPanel* m_banner = nullptr;
    wxButton* m_recentButton = nullptr;
    wxButton* m_introButton = nullptr;
    wxListCtrl* m_recentList = nullptr;
    wxDataViewTreeCtrl* m_samples = nullptr;
    wxCheckBox* m_showAtStartup = nullptr;
    wxBitmap m_picture;
    bool m_ended = false;
};

// The program-wide link font: the default GUI font, 16 pixels high (scaled), underlined.
const wxFont& GetStartPageLinkFont();

// Installs the start page, the user data folder check and the recent lists at
// start-up (before the settings load).
void InstallStartupWindowParts();

// The program is asked to end: a start-up dialog waiting for the user ends as its close
// box would, and none is shown any more.
void CloseStartupDialogs();
