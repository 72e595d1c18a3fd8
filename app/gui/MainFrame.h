// The main window and the script view as far as the program has them now: a document
// frame with the File menu and an empty script view. The full window with its command
// bars, panes and cue list replaces them.
#pragma once

#include <wx/docview.h>

#include <map>
#include <vector>

class wxFileHistory;

// Opens a script or file in the main window (path and open flags); posted by the
// first-script rules and by the hand-over from a second start.
wxDECLARE_EVENT(EVT_OPEN_SCRIPT, wxCommandEvent);
inline constexpr int ID_OPEN_SCRIPT_MESSAGE = 0x5F6;
// Opens a built-in item in the cue properties box; the event's id is the edit command.
wxDECLARE_EVENT(EVT_EDIT_BUILT_IN_ITEM, wxCommandEvent);
inline constexpr int ID_EDIT_BUILT_IN_ITEM_MESSAGE = 0x43C;

// The document manager of the program: one script at a time, ten recent files.
class CMyDocManager : public wxDocManager {
public:
    CMyDocManager();
    wxFileHistory* OnCreateFileHistory() override;
};

class CMainFrame : public wxDocParentFrame {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);

    // Posts a request to open a file with the given flags.
    void PostOpenScript(const wxString& path, int flags);
    // Restores the window when minimised and brings it to the front.
    void BringToFront();
    // The status-bar field of a pane id, -1 when the bar has no such pane.
    int FindStatusPane(int paneId) const;
    // Docking panes by id: each pane registers its window when it is made and leaves
    // when it goes.
    void RegisterPane(int paneId, wxWindow* window);
    void UnregisterPane(int paneId);
    wxWindow* GetPane(int paneId) const;

private:
    void OnOpenScript(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    // Pane ids of the status bar's fields: the message, then the progress.
    std::vector<int> m_statusPanes;
    std::map<int, wxWindow*> m_panes;
};

// 62000: the script view's window; -1: the active deck; any other id: the main window's
// pane of that id. None when the window is not there.
wxWindow* FindPaneWindowIn(int id, const CMainFrame* frame, wxWindow* scriptView, wxWindow* activeDeck);

// The script view: empty for now; the cue list takes its place.
class CReportView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CReportView);

public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    bool OnClose(bool deleteWindow) override;
};
