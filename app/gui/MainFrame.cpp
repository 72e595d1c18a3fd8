#include "app/gui/MainFrame.h"

#include "app/AppSettings.h"
#include "app/gui/QuilletApp.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"

#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <algorithm>

wxDEFINE_EVENT(EVT_OPEN_SCRIPT, wxCommandEvent);
wxDEFINE_EVENT(EVT_EDIT_BUILT_IN_ITEM, wxCommandEvent);

CMyDocManager::CMyDocManager()
{
    SetMaxDocsOpen(1);
}

wxFileHistory* CMyDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(10);
}

CMainFrame::CMainFrame(wxDocManager* manager, const wxString& title)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 700), wxDEFAULT_FRAME_STYLE,
                       "Cantivo30")
{
    auto* file = new wxMenu;
    file->Append(wxID_NEW);
    file->Append(wxID_OPEN);
    file->Append(wxID_SAVE);
    file->Append(wxID_SAVEAS);
    file->AppendSeparator();
    // Until the main window has its Tools menu, the settings are reached from here.
    file->Append(MapCommandId(ID_SETTINGS), LoadResString(ID_SETTINGS));
    file->AppendSeparator();
    file->Append(wxID_EXIT);
    manager->FileHistoryUseMenu(file);
    manager->FileHistoryAddFilesToMenu(file);
    auto* bar = new wxMenuBar;
    bar->Append(file, wxGetStockLabel(wxID_FILE));
    SetMenuBar(bar);

    m_statusPanes = {0, 1001};
    CreateStatusBar(static_cast<int>(m_statusPanes.size()));
    const int widths[] = {-1, FromDIP(160)};
    SetStatusWidths(2, widths);

    Bind(EVT_OPEN_SCRIPT, &CMainFrame::OnOpenScript, this);
    // The firing keys work wherever the focus is inside the main window.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        if (!wxGetApp().TranslateFunctionKey(event))
            event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

void CMainFrame::PostOpenScript(const wxString& path, int flags)
{
    auto* event = new wxCommandEvent(EVT_OPEN_SCRIPT, ID_OPEN_SCRIPT_MESSAGE);
    event->SetString(path);
    event->SetInt(flags);
    wxQueueEvent(this, event);
}

void CMainFrame::BringToFront()
{
    if (IsIconized())
        Iconize(false);
    if (!IsShown())
        Show();
    Raise();
    RequestUserAttention();
}

int CMainFrame::FindStatusPane(int paneId) const
{
    const auto it = std::find(m_statusPanes.begin(), m_statusPanes.end(), paneId);
    return it == m_statusPanes.end() || !GetStatusBar() ? -1 : static_cast<int>(it - m_statusPanes.begin());
}

void CMainFrame::RegisterPane(int paneId, wxWindow* window)
{
    m_panes[paneId] = window;
}

void CMainFrame::UnregisterPane(int paneId)
{
    m_panes.erase(paneId);
}

wxWindow* CMainFrame::GetPane(int paneId) const
{
    const auto it = m_panes.find(paneId);
    return it == m_panes.end() ? nullptr : it->second;
}

wxWindow* FindPaneWindowIn(int id, const CMainFrame* frame, wxWindow* scriptView, wxWindow* activeDeck)
{
    if (id == 62000)
        return scriptView;
    if (id == -1)
        return activeDeck;
    return frame ? frame->GetPane(id) : nullptr;
}

void CMainFrame::OnOpenScript(wxCommandEvent& event)
{
    wxGetApp().OpenOrInsertFile(event.GetString(), event.GetInt());
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // The placement is kept while the window still has it.
    CAppSettings& settings = GetAppSettings();
    settings.Maximized = IsMaximized() ? 1 : 0;
    if (!IsMaximized() && !IsIconized()) {
        const wxRect r = GetRect();
        settings.FrameRect = {r.x, r.y, r.x + r.width, r.y + r.height};
    }
    event.Skip();   // the document frame asks to save and closes the script
}

wxIMPLEMENT_DYNAMIC_CLASS(CReportView, wxView);

bool CReportView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    SetFrame(wxGetApp().GetMainFrame());
    return true;
}

void CReportView::OnDraw(wxDC*) {}

bool CReportView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    return true;
}
