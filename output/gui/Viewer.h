// A picture box of a viewer pane: the picture of one source, drawn by a preview engine
// of its own, with a bar of buttons under it for the box's other sources.
#pragma once

#include "output/gui/PreviewEngine.h"

#include <wx/window.h>

#include <functional>
#include <vector>

class CViewerSource;
class wxAuiToolBar;
class wxCommandEvent;

// What the picture boxes ask of the program; each entry may be empty.
struct CViewerHooks {
    // A length scaled by the screen's dots per inch over 96 (unscaled while empty).
    std::function<int(int length)> scaleByDpi;
};
CViewerHooks& ViewerHooks();

class CViewer : public wxWindow {
public:
    // The stage icon beside the buttons of stage sources.
    static constexpr int kStageIconId = 13325;

    CViewer();
    // Gives back the output when it is hosted here (OnDestroy).
    ~CViewer() override;

    // Makes the window with its button bar under the picture and attaches the engine.
    bool Create(wxWindow* parent, const wxString& name, const wxRect& rect);

    // The bar at the bottom, the engine's window over the rest.
    void RecalcLayout();
    // The client area left above the bar.
    void GetPictureRect(wxRect& rect) const;
    // The bar goes, the list empties, and a hosted output is hidden and given back.
    void OnDestroy();

    // The box's sources (not owned; same pointers, same order); the buttons follow and
    // the engine shows the active one.
    void SetSources(const std::vector<CViewerSource*>& sources);
    const std::vector<CViewerSource*>& GetSources() const { return m_sources; }
    void RebuildSourceButtons();
    // A button (source id 1 to 4) was chosen.
    void OnSourceButton(int id);
    // The first enabled and active source; null when none.
    CViewerSource* GetActiveSource() const;
    // The first source with that id, enabled or not; null when none.
    CViewerSource* FindSource(int id) const;

    CPreviewEngine& GetEngine() { return m_engine; }
    wxAuiToolBar* GetSourceBar() const { return m_bar; }
    // The stage icon's side: 16 scaled by the screen's DPI.
    static int StageIconSize();

private:
    void OnSize(wxSizeEvent& event);
    void OnTool(wxCommandEvent& event);

    std::vector<CViewerSource*> m_sources;
    CPreviewEngine m_engine;
    wxAuiToolBar* m_bar = nullptr;
    bool m_destroyed = false;
};
