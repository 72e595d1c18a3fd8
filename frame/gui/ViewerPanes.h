// Viewer panes: docking panes of the main window (ids 4900 to 4999, viewer number =
// id - 4899) that hold one, two or four picture boxes, and the functions that make,
// find, title, save and close them. Without a main window every function does nothing
// and every search finds nothing.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <vector>

class CViewer;
class CViewerProperties;
class wxAuiManager;
class wxAuiPaneInfo;

constexpr int kFirstViewerPaneId = 4900;
constexpr int kLastViewerPaneId = 4999;
// Bitmaps of the panes' titles by layout: Deuce, Solo, Quad.
constexpr int kViewerIconDeuce = 343;
constexpr int kViewerIconSolo = 344;
constexpr int kViewerIconQuad = 345;

// "Viewer Properties" of the viewer menu.
constexpr int kViewerPropertiesCommand = 40004;

// The viewers of a layout value (0 Solo 1, 1 Deuce 2, 2 Quad 4, others none), the
// record's boxes each takes, and a viewer's rectangle in the pane's client area: halves
// and quarters of half the client size, the later ones one pixel past the earlier.
int ViewerCountForLayout(int layout);
int BoxesPerViewer(int layout);
wxRect ViewerRect(int layout, int index, const wxSize& client);

// The pane form: its viewer record and its picture boxes.
class CPaneViewer : public wxPanel {
public:
    // The window's id is the pane id.
    CPaneViewer(wxWindow* parent, int paneId);
    ~CPaneViewer() override;

    // The first update: builds the record (the manager's pending preset, "Viewer%d",
    // "Viewer %d"), loads it, titles the pane and makes the picture boxes. Once.
    void OnInitialUpdate();
    // The record; null before the first update.
    CViewerProperties* GetViewer() const { return m_record.get(); }
    const std::vector<CViewer*>& GetPictureBoxes() const { return m_boxes; }
    // Whether a picture box shows the program.
    bool IsProgramShown() const;
    // Opens the properties dialog on the record and applies what it changed.
    void ShowProperties();
    // Whether a picture box shows an active source in a shown window.
    bool HasActiveViewer() const;
    // The pane's menu (its command id, or wxID_NONE) answered in place of the user.
    static void SetMenuAnswer(std::function<int()> answer);
    // After a save of the workspace the record stays; closing keeps or drops its settings.
    void ForgetRecord(bool deleteSettings);
    // Saves the record's settings now: the main window does this before it is destroyed,
    // as the panes go only after it stopped being a main window.
    void SaveRecordNow();

protected:
    // The boxes follow the pane's size, never the other way round: without this the
    // docking manager would keep the first pane as tall as its boxes and give the
    // panes docked below it no room.
    wxSize DoGetBestSize() const override;

private:
    void CreatePictureBoxes();
    void DestroyPictureBoxes();
    void AssignSources();
    void LayOutBoxes();
    void OnContextMenu(wxContextMenuEvent& event);

    std::unique_ptr<CViewerProperties> m_record;
    std::vector<CViewer*> m_boxes;
    int m_boxLayout = -1;
    static std::function<int()> s_menuAnswer;
};

bool IsViewerPaneId(int paneId);
// The viewer number of a pane window (1 for 4900); -1 without a window.
int GetViewerPaneIndex(const wxWindow* pane);
int CountViewerPanes();
wxAuiPaneInfo* FindFirstViewerPane();
wxAuiPaneInfo* FindLastViewerPane();
// The first pane with an id above the given one; none above 4998.
wxAuiPaneInfo* FindNextViewerPane(int paneId);
// The lowest unused viewer pane id; 0 when all 100 are used.
int FindFreeViewerPaneId();
bool IsProgramShownInViewer();
// The pane id of a docking record; 0 for none.
int GetViewerPaneId(const wxAuiPaneInfo* pane);
// The pane form of a viewer pane id; null when there is none.
CPaneViewer* FindViewerPaneForm(int paneId);

// Makes, docks and shows a new viewer pane with a preset (3 Solo, 4 Deuce, 5 Quad,
// 1 and 2 the default viewers); none when all ids are used.
wxAuiPaneInfo* CreateViewerPane(int preset);
// The first two viewers: the program, then the preview with the next cue.
void ShowDefaultViewers();
// The pane's title and icon from its record (the pane of the form's id when none given).
void UpdatePaneCaption(wxAuiPaneInfo* pane, CPaneViewer* form);
// Every viewer pane gets its window (made when missing) and its title again.
void RefreshViewerPanes();
void SaveAllViewers();
// Closes a pane; unless all are closing, its stored settings go too.
void CloseViewerPane(wxAuiPaneInfo* pane, bool closingAll);
// Closes every viewer pane, keeping their settings.
void CloseAllViewerPanes();

// While one lives, closing viewer panes and setting their titles leave the docking
// manager's update for later: a caller that changes the whole layout lays the window
// out and draws it once instead of once per viewer. It ends with that update when an
// operation held one back.
class CViewerPaneUpdates {
public:
    CViewerPaneUpdates();
    ~CViewerPaneUpdates();
    CViewerPaneUpdates(const CViewerPaneUpdates&) = delete;
    CViewerPaneUpdates& operator=(const CViewerPaneUpdates&) = delete;
    // Updates the docking manager now, whether or not an operation held an update back.
    void UpdateNow(wxAuiManager& manager);
};

// Registers the pane class for 4900-4999 and the New Viewer commands (Solo, Deuce,
// Quad) of the main window; closing a viewer pane's docking pane closes the viewer.
void RegisterViewerPaneClass();
void InstallViewerCommands(wxWindow* mainFrame);
