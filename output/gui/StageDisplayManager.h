// The program's one stage display: a borderless window that fills the monitor of the
// stage role in the three-screen display mode, fed with the live cue, and the stage
// snapshot "stage.jpg" for the remote-control server.
#pragma once

#include "base/ReaderWriterLock.h"
#include "output/StageRenderer.h"

#include <wx/string.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

class CStageDisplay;
class wxFrame;

struct CStageDisplaySettings {
    bool hideCursor = true;     // "HideCursorSD"
    bool alwaysOnTop = true;    // "MonitorAlwaysOnTopSD"
    bool serverOn = false;      // "ServerOn": write the snapshot after each render
};

// What the application installs: its current options and the snapshot's path (the
// remote-control folder, made when missing, + "stage.jpg").
struct CStageDisplayHooks {
    std::function<CStageDisplaySettings()> settings;
    std::function<wxString()> snapshotPath;
};

class CStageDisplayManager {
public:
    CStageDisplayManager();
    virtual ~CStageDisplayManager();
    CStageDisplayManager(const CStageDisplayManager&) = delete;
    CStageDisplayManager& operator=(const CStageDisplayManager&) = delete;

    void SetHooks(CStageDisplayHooks hooks) { m_hooks = std::move(hooks); }

    // Places, shows or hides the window for the monitor configuration's display mode
    // and stage monitor; the window is made the first time it is needed.
    void UpdateStageWindow();
    // The live output shows a cue (null after a clear): the stage picture follows, with
    // what the cue's list reports as next in the footer.
    void ShowItem(const CMainItem* cue, const StageNextItem& next);
    void ShowStageWindow(bool show);
    // A keyed message went up or down.
    void RepaintStageWindow();
    // Closes the window (at exit, before the toolkit goes).
    void DestroyWindow();

    wxFrame* GetStageFrame() const { return m_frame.get(); }
    CStageDisplay* GetStageWindow() const { return m_window.get(); }
    CReaderWriterLock& GetSnapshotLock() { return m_snapshotLock; }
    // Writes the stage picture as "stage.jpg"; false when skipped or failed.
    bool SaveSnapshot();

private:
    CStageDisplaySettings Settings() const;
    CStageRenderer& Renderer();
    bool CreateFrame(const MonitorRect& rect, bool topmost);

    CStageDisplayHooks m_hooks;
    wxWeakRef<wxFrame> m_frame;
    wxWeakRef<CStageDisplay> m_window;
    std::unique_ptr<CStageRenderer> m_offscreen;
    CReaderWriterLock m_snapshotLock;
};

CStageDisplayManager& TheStageDisplayManager();
