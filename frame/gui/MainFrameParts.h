// What the main window's files share: the pane table, the layouts' names and small helpers.
#pragma once

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ViewerPanes.h"

#include <wx/aui/aui.h>
#include <wx/display.h>

#include <map>
#include <vector>

namespace mainframe {


// The audio decks' panes: 501700 and on, one per clone.
constexpr int kFirstAudioDeckPane = 501700;
constexpr int kNewAudioDeckCommand = 40104;

struct PaneTableEntry {
    int first;
    int last;
    int titleId;   // 0: no title
};

// The pane ids the window knows, with their titles.
constexpr PaneTableEntry kPaneTable[] = {
    {PaneElements, PaneElements, 375},        {PanePlayBox, PanePlayBox, 0},
    {PaneRightHolder, PaneRightHolder, 0},    {PaneLeftHolder, PaneLeftHolder, 0},
    {PaneFirstViewer, PaneLastViewer, 0},     {PaneText, PaneText, 41797},
    {PaneSongs, PaneSongs, 41793},            {PaneBibles, PaneBibles, 41790},
    {PaneFiles, PaneFiles, 41795},            {PaneCues, PaneCues, 6960},
    {PaneWeb, PaneWeb, 5995},                 {PaneQuiver, PaneQuiver, 5020},
    {PaneTextMessage, PaneTextMessage, 5021},
    {kFirstAudioDeckPane, kFirstAudioDeckPane + 8, 6588},
};

// The quick Bible decks take 5014 + 10k, k 0-8, all of one class.
inline int PaneClassId(int id)
{
    return id >= PaneBibles && id <= PaneBibles + 80 && (id - PaneBibles) % 10 == 0 ? PaneBibles : id;
}

inline const PaneTableEntry* FindPaneEntry(int id)
{
    id = PaneClassId(id);
    for (const PaneTableEntry& entry : kPaneTable)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

inline std::map<int, PaneFactory>& PaneClasses()
{
    static std::map<int, PaneFactory> classes;
    return classes;
}

inline bool IsViewerPane(int id)
{
    return id >= PaneFirstViewer && id <= PaneLastViewer;
}

inline wxString PaneName(int id)
{
    return wxString::Format("Pane%d", id);
}

// The pane id of a docking record; 0 for the bars and the script view.
inline int PaneIdOf(const wxAuiPaneInfo& pane)
{
    wxString number;
    long id = 0;
    return pane.name.StartsWith("Pane", &number) && number.ToLong(&id) && id > 0 ? int(id) : 0;
}

// The docking manager numbers the shown panes of a row again at each layout, not the
// hidden ones: a group's place is its row, where its pane shown moves the hidden ones.
inline bool SameDockRow(const wxAuiPaneInfo& a, const wxAuiPaneInfo& b)
{
    return a.IsDocked() && b.IsDocked() && a.dock_direction == b.dock_direction && a.dock_layer == b.dock_layer &&
           a.dock_row == b.dock_row;
}

inline bool SameDockPlace(const wxAuiPaneInfo& a, const wxAuiPaneInfo& b)
{
    return SameDockRow(a, b) && a.dock_pos == b.dock_pos;
}

// Layout names in the registry profile.
inline wxString LayoutName(int layout)
{
    return layout == LayoutSimple ? "Simple" : "Standard";
}

constexpr int kLayoutMarkerSize = 16;
constexpr int kFirstWorkspaceCommand = 40079;
constexpr int kLastWorkspaceCommand = 40088;

// Playback mode combo: the play menu's commands in the order of the modes 0-5.
constexpr int kPlaybackCommands[] = {40064, 40065, 40066, 40067, 40068, 40070};

// Pane commands of the View menu and the panes they show.
constexpr std::pair<int, int> kPaneCommands[] = {
    {40035, PaneElements}, {40100, PaneSongs}, {40101, PaneBibles}, {32908, PaneText},
    {40102, PaneFiles},    {6965, PaneCues},   {40105, PaneWeb},    {40051, PaneQuiver},
};

constexpr int kStatusIndicators[] = {59137, 59138, 59139};
constexpr int kStatusIndicatorTexts[] = {63610, 63611, 63612};
// "The cue properties box is not available yet."
constexpr unsigned kCuePropertiesNotAvailableId = 64240;

inline wxRect ControlDisplayRect()
{
    if (GetFrameHooks().controlDisplayRect) {
        const wxRect r = GetFrameHooks().controlDisplayRect();
        if (!r.IsEmpty())
            return r;
    }
    return wxDisplay(0u).GetGeometry();
}

inline std::vector<wxRect> MonitorRects()
{
    std::vector<wxRect> rects;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        rects.push_back(wxDisplay(i).GetGeometry());
    return rects;
}

// The docked viewer with the highest id; 0 when there is none.
inline int LastViewerPane(wxAuiManager& manager)
{
    for (int id = PaneLastViewer; id >= PaneFirstViewer; --id)
        if (manager.GetPane(PaneName(id)).IsOk())
            return id;
    return 0;
}

inline void ApplyPaneOptions(wxAuiPaneInfo& info, int options)
{
    info.CloseButton(!(options & PaneNoCloseable));
    info.Floatable(!(options & PaneNoFloatable));
    info.CaptionVisible(!(options & PaneNoCaption));
    // A pane that is not dockable stays where it is docked; once it floats it docks no
    // more. 2 (auto-hide) has no counterpart; the menu button (16) is the window's to draw.
    info.Dockable(!(options & PaneNoDockable));
}

} // namespace mainframe
