// The displays of the machine, the role each plays (control display, main output, stage
// display, overlay area), the display mode, and the sizes that answer for a role when no
// display has it. Every window that shows a role's picture asks it for the rectangle,
// size or resolution of that role and for the letterboxed picture rectangle.
//
// The logic here works over a plain list of displays; output/gui/MonitorDisplays.h reads
// that list from the window system and follows its changes.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Windows' MulDiv: a * b / c rounded to the nearest integer, -1 for a zero divisor or
// a result outside 32 bits. Named apart from the fire manager's MulDiv so a program can
// link both folders.
int OutputMulDiv(int a, int b, int c);

struct MonitorRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const MonitorRect&, const MonitorRect&) = default;
};

struct MonitorSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const MonitorSize&, const MonitorSize&) = default;
};

// One display as the window system reports it.
struct CDisplayDescription {
    MonitorRect geometry;
    MonitorRect workArea;
    bool primary = false;
    int dpiX = 96;
    int dpiY = 96;
    int bitsPerPixel = 0;
    wxString name;        // the output's name ("HDMI-1", "screen")
    wxString description; // the monitor's model, when known
};

enum MonitorRole : int {
    ROLE_NONE = 0,
    ROLE_CONTROL = 1,
    ROLE_MAIN = 2,
    ROLE_STAGE = 4,
    ROLE_OVERLAY = 8,
};

// One display.
class CMonitorInfo {
public:
    CMonitorInfo() = default;
    // The record that stands for an area rather than a display (the overlay area).
    static CMonitorInfo FromRect(const MonitorRect& rect);
    virtual ~CMonitorInfo() = default;

    void Set(int ordinal, int adapter, uintptr_t handle, const CDisplayDescription& display);

    uintptr_t m_hMonitor = 0;
    int m_displayOrdinal = -1;
    int m_adapterIndex = 0;
    uint8_t m_primary = 0;
    int m_dpiX = 96;
    int m_dpiY = 96;
    MonitorRect m_rcMonitor{0, 0, 800, 600};
    MonitorRect m_rcWork{0, 0, 800, 600};
    wxString m_adapterDescription;
    wxString m_monitorDescription;
    int m_bitsPerPixel = 0;
};

// Position 0 always holds the primary display; only positions 0 to 8 carry a role.
class CMonitorArray : public std::vector<CMonitorInfo> {
public:
    // Rebuilds the array from the displays in the window system's order. Position 0 keeps
    // its previous record until the primary display overwrites it.
    void EnumerateMonitors(const std::vector<CDisplayDescription>& displays);
};

// The "Display" settings the configuration reads and changes; the application copies
// them from and back into its options record.
struct CDisplayOptions {
    std::array<int, 9> MonitorRole{1, 2, 4, 0, 0, 0, 0, 0, 0};
    // The operator's choice of main output and stage display. Displays missing at a
    // refresh never clear them; the display mode says what is shown now.
    int MainEnable = 1;
    int StageEnable = 0;
    int MainDisplayCx = 800;
    int MainDisplayCy = 600;
    int StageDisplayCx = 800;
    int StageDisplayCy = 600;
    int OverlayFullScreen = 0;
    int OverlaySizeCx = 800;
    int OverlaySizeCy = 600;
    int OverlayDisplayLayoutX = 1;
    int OverlayDisplayLayoutY = 1;
    int ReduceForTV_MD = 0;
    int ReducePercent_MD = 95;
    int ReduceForTV_SD = 0;
    int ReducePercent_SD = 95;
    int MouseMode = 1;

    // Brings values read from a hand-edited or foreign profile into range: a role other
    // than 1, 2 or 4 becomes none (control at position 0), a percentage outside 75 to 99
    // the default 95, a layout choice outside 0 to 2 the centre.
    void Normalize();
};

// Where a window shows a role's picture.
struct COutputLayout {
    MonitorSize monitorSize;
    MonitorRect windowRect;
    MonitorRect pictureRect;
    int displayOrdinal = -1;
};

// What the configuration asks of the rest of the program; each hook may be empty.
struct CMonitorConfigHooks {
    // The displays as the window system reports them now.
    std::function<std::vector<CDisplayDescription>()> listDisplays;
    // Re-reads the "Display" group of the profile into the options.
    std::function<void(CDisplayOptions&)> reloadOptions;
    // The configuration changed options (roles, enable flags, stored sizes).
    std::function<void(const CDisplayOptions&)> optionsChanged;
    // A mode or roles chosen by the operator are kept in the profile at once: a refresh
    // (after a change of the system's displays) reads the profile again.
    std::function<void(const CDisplayOptions&)> writeOptions;
    // The main output's size and resolution after every Apply; without a hook they go
    // straight to the media records (SetMainOutputMetrics).
    std::function<void(int width, int height, int dpiX, int dpiY)> mainOutputMetrics;
    // Keeps the main frame and its floating panes on visible monitors.
    std::function<void()> fitMainFrame;
    // Re-creates or re-lays the output windows for the mode.
    std::function<void(int mode)> layOutOutputWindows;
    // Updates the output window's cover.
    std::function<void()> updateOutputCover;
    // Entering the overlay: take the Escape hot key (requester bit) and, with "MouseMode",
    // the mouse playback mode.
    std::function<void(int requester)> requestEscapeHotKey;
    std::function<void()> enterMousePlaybackMode;
};

class CMonitorConfig {
public:
    static constexpr MonitorSize kDefaultSize{800, 600};
    static constexpr MonitorSize kMinWindowSize{400, 225};
    static constexpr MonitorSize kMaxWindowSize{8000, 6000};
    static constexpr int kMinPercent = 75;
    static constexpr int kMaxPercent = 99;
    static constexpr int kRoleSlots = 9;

    CMonitorConfig() = default;
    CMonitorConfig(const CMonitorConfig&) = delete;
    CMonitorConfig& operator=(const CMonitorConfig&) = delete;

    void SetHooks(CMonitorConfigHooks hooks) { m_hooks = std::move(hooks); }
    const CMonitorConfigHooks& Hooks() const { return m_hooks; }
    CDisplayOptions& Options() { return m_options; }
    const CDisplayOptions& Options() const { return m_options; }
    CMonitorArray& Monitors() { return m_monitors; }
    const CMonitorArray& Monitors() const { return m_monitors; }
    int GetDisplayMode() const { return m_mode; }

    // Queries.
    const CMonitorInfo* GetMonitorByRole(int role) const;
    const CMonitorInfo* GetMonitorByIndex(int index) const;
    const CMonitorInfo* GetMonitorFromPoint(int x, int y) const;
    int GetMonitorCount() const;
    MonitorSize GetMonitorSizeByRole(int role) const;
    MonitorSize GetLayoutSizeByRole(int role) const;
    MonitorSize ClampSizeToRoleMonitor(MonitorSize size, int role) const;
    static MonitorSize ClampWindowSize(MonitorSize size);
    bool ComputeOutputLayout(COutputLayout& layout, int role, const MonitorRect& client, int screenX,
                             int screenY) const;

    // Changes.
    void Refresh();
    void Apply();
    bool SetDisplayMode(int mode);
    bool SwapRoles(int roleA, int roleB);
    bool AssignRoleToFreeMonitor(int role);
    void EnumerateMonitors(const std::vector<CDisplayDescription>& displays);

    // Steps of Apply, public for the window code that lays out without re-listing.
    void NormalizeRoles();
    void BuildOverlayRecord();

    const CMonitorInfo* GetOverlayRecord() const { return m_overlay.get(); }

private:
    int RoleAt(int position) const;
    int FindRole(int role) const; // first position below GetMonitorCount() with the role, or -1

    CDisplayOptions m_options;
    CMonitorArray m_monitors;
    std::unique_ptr<CMonitorInfo> m_overlay;
    int m_mode = 0;
    CMonitorConfigHooks m_hooks;
};

// The program's one configuration, built at static initialisation.
CMonitorConfig& TheMonitorConfig();

// The picture rectangle of a w x h window showing a monitor of the given size: the
// largest centred rectangle of the monitor's aspect, shrunk by a TV-safe percentage
// (1 to 99; 0 for none).
MonitorRect FitPictureRect(int w, int h, MonitorSize monitor, int percent);
