/*
 * Decides which display serves as control, main output and stage display, and works out the sizes
 * and rectangles that follow from it. A role belongs to a position in the monitor list, where the
 * primary display comes first. Refresh, SetDisplayMode and SwapRoles bring their changes into
 * force through Apply, which settles roles and mode, rebuilds the overlay record and then calls
 * the hooks. The queries read this settled state, and the monitor pointers they return last only
 * until the list or the overlay record is rebuilt.
 */
#include "output/MonitorConfig.h"

#include "media/MediaEnvironment.h"

#include <algorithm>
#include <climits>

// Computes a * b / c in 64 bits, so the product cannot overflow, and rounds halves away from zero:
// 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4. A zero divisor or a result outside int gives -1, so a
// caller cannot tell these from a true -1.
int OutputMulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t p = int64_t(a) * b;
    int64_t d = c;
    // The sign moves to the product, so that adding half the divisor below works with a positive
    // divisor.
    if (d < 0) {
        p = -p;
        d = -d;
    }
    const int64_t r = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    if (r > INT_MAX || r < INT_MIN)
        return -1;
    return int(r);
}

// ---------------------------------------------------------------- records

CMonitorInfo CMonitorInfo::FromRect(const MonitorRect& rect)
{
    CMonitorInfo info;
    info.m_adapterIndex = -1;
    info.m_dpiX = 0;
    info.m_dpiY = 0;
    info.m_rcMonitor = rect;
    info.m_rcWork = rect;
    return info;
}

void CMonitorInfo::Set(int ordinal, int adapter, uintptr_t handle, const CDisplayDescription& display)
{
    m_displayOrdinal = ordinal;
    m_adapterIndex = adapter;
    m_hMonitor = handle;
    m_primary = display.primary ? 1 : 0;
    m_rcMonitor = display.geometry;
    m_rcWork = display.workArea;
    m_adapterDescription = display.name;
    m_monitorDescription = display.description;
    m_bitsPerPixel = display.bitsPerPixel;
    // A display that reports no resolution counts as 96 dpi, so later users do not get a zero.
    m_dpiX = display.dpiX > 0 ? display.dpiX : 96;
    m_dpiY = display.dpiY > 0 ? display.dpiY : 96;
}

// Rebuilds the list with the primary display at position 0 and the others after it in the order
// given. Displays A, B (primary) and C become B, A, C, while their ordinals stay 1, 0 and 2, so a
// position in this list is not a display's ordinal. With no display flagged primary, the first
// record keeps its former content.
void CMonitorArray::EnumerateMonitors(const std::vector<CDisplayDescription>& displays)
{
    if (empty())
        emplace_back();
    // Drops the former secondary displays but keeps the first record, which the primary display
    // then overwrites in place.
    resize(1);
    int ordinal = 0;
    for (size_t i = 0; i < displays.size(); ++i, ++ordinal) {
        const CDisplayDescription& display = displays[i];
        // The window system has no handle of its own; the position in its list plus one
        // keeps zero free for "none".
        const uintptr_t handle = i + 1;
        if (display.primary) {
            front().Set(ordinal, int(i), handle, display);
        } else {
            CMonitorInfo info;
            info.Set(ordinal, int(i), handle, display);
            push_back(std::move(info));
        }
    }
}

// Brings loaded options into the ranges the rest of the code counts on. The roles left are
// control, main, stage and none; an unusable role at position 0 becomes control, elsewhere none.
void CDisplayOptions::Normalize()
{
    for (size_t i = 0; i < MonitorRole.size(); ++i) {
        const int role = MonitorRole[i];
        if (role != ROLE_CONTROL && role != ROLE_MAIN && role != ROLE_STAGE)
            MonitorRole[i] = i == 0 ? ROLE_CONTROL : ROLE_NONE;
    }
    for (int* percent : {&ReducePercent_MD, &ReducePercent_SD})
        if (*percent < CMonitorConfig::kMinPercent || *percent > CMonitorConfig::kMaxPercent)
            *percent = 95;
    // The value 1 centres the overlay, so an unusable layout falls back to the middle.
    for (int* layout : {&OverlayDisplayLayoutX, &OverlayDisplayLayoutY})
        if (*layout < 0 || *layout > 2)
            *layout = 1;
    MainEnable = MainEnable ? 1 : 0;
    StageEnable = StageEnable ? 1 : 0;
}

// ---------------------------------------------------------------- queries

int CMonitorConfig::RoleAt(int position) const
{
    // A position outside the role table simply has no role, so loops over monitors need no check
    // of their own.
    return position >= 0 && position < kRoleSlots ? m_options.MonitorRole[size_t(position)] : ROLE_NONE;
}

// Searches only positions within GetMonitorCount, so a role kept for a display that is absent now
// is not found. The first match wins when a role stands twice.
int CMonitorConfig::FindRole(int role) const
{
    const int n = GetMonitorCount();
    for (int i = 0; i < n; ++i)
        if (RoleAt(i) == role)
            return i;
    return -1;
}

// Bounded by the real list size, not by GetMonitorCount, which answers 1 even for an empty list.
// The overlay role falls back to its own record, which is null in modes that have no overlay.
const CMonitorInfo* CMonitorConfig::GetMonitorByRole(int role) const
{
    const int limit = std::min<int>(kRoleSlots, int(m_monitors.size()));
    for (int i = 0; i < limit; ++i)
        if (RoleAt(i) == role)
            return &m_monitors[size_t(i)];
    if (role == ROLE_OVERLAY)
        return m_overlay.get();
    return nullptr;
}

// Null for an index outside the list.
const CMonitorInfo* CMonitorConfig::GetMonitorByIndex(int index) const
{
    if (index < 0 || index >= int(m_monitors.size()))
        return nullptr;
    return &m_monitors[size_t(index)];
}

const CMonitorInfo* CMonitorConfig::GetMonitorFromPoint(int x, int y) const
{
    for (const CMonitorInfo& info : m_monitors)
        if (info.m_rcMonitor.Contains(x, y))
            return &info;
    return nullptr;
}

// At least 1 even before displays are listed, and at most the number of role slots, so further
// displays get no role.
int CMonitorConfig::GetMonitorCount() const
{
    return std::clamp(int(m_monitors.size()), 1, kRoleSlots);
}

// Without a display for the role, main and stage answer with the sizes saved in the options, so
// layout can go on while the display is away. Other roles give 0 by 0.
MonitorSize CMonitorConfig::GetMonitorSizeByRole(int role) const
{
    if (const CMonitorInfo* info = GetMonitorByRole(role))
        return {info->m_rcMonitor.Width(), info->m_rcMonitor.Height()};
    if (role == ROLE_MAIN)
        return {m_options.MainDisplayCx, m_options.MainDisplayCy};
    if (role == ROLE_STAGE)
        return {m_options.StageDisplayCx, m_options.StageDisplayCy};
    return {0, 0};
}

// Layout units keep a fixed width of 12000, and the height follows the display's shape: 1920 by
// 1080 gives 12000 by 6750.
MonitorSize CMonitorConfig::GetLayoutSizeByRole(int role) const
{
    const MonitorSize size = GetMonitorSizeByRole(role);
    return {12000, OutputMulDiv(12000, size.cy * 10, size.cx * 10)};
}

// Either side out of range replaces the whole size, not just that side: 4000 by 900 on a display
// of 1920 by 1080 becomes 1920 by 1080. Without a display for the role the size comes back
// unchanged.
MonitorSize CMonitorConfig::ClampSizeToRoleMonitor(MonitorSize size, int role) const
{
    const CMonitorInfo* info = GetMonitorByRole(role);
    if (!info)
        return size;
    if (size.cx < kMinWindowSize.cx || size.cy < kMinWindowSize.cy)
        return kMinWindowSize;
    const MonitorSize display{info->m_rcMonitor.Width(), info->m_rcMonitor.Height()};
    if (size.cx > display.cx || size.cy > display.cy)
        return display;
    return size;
}

// Like the role's clamp, it swaps the pair as a whole, so a size with one side too small becomes
// the full minimum. The minimum is tested first and wins when one side is too small and the other
// too large.
MonitorSize CMonitorConfig::ClampWindowSize(MonitorSize size)
{
    if (size.cx < kMinWindowSize.cx || size.cy < kMinWindowSize.cy)
        return kMinWindowSize;
    if (size.cx > kMaxWindowSize.cx || size.cy > kMaxWindowSize.cy)
        return kMaxWindowSize;
    return size;
}

// Fits the monitor's shape into a window of w by h, centred, and then shrinks it by an equal share
// on each side. Percentages outside 1 to 99 leave the picture at full size.
MonitorRect FitPictureRect(int w, int h, MonitorSize monitor, int percent)
{
    MonitorRect picture{0, 0, w, h};
    if (w != monitor.cx || h != monitor.cy) {
        // The width the picture would need at full height decides where the bars go. For a monitor
        // of 1920 by 1080 and a window of 1000 by 1000 it is 1778, more than 1000, so the full
        // width is used: the height is 563 and the picture runs from 218 to 781.
        if (OutputMulDiv(monitor.cx, h, monitor.cy) > w) {
            const int ph = OutputMulDiv(w, monitor.cy, monitor.cx);
            picture = {0, (h - ph) / 2, w, (h - ph) / 2 + ph};
        } else {
            const int pw = OutputMulDiv(h, monitor.cx, monitor.cy);
            picture = {(w - pw) / 2, 0, (w - pw) / 2 + pw, h};
        }
    }
    if (percent >= 1 && percent < 100) {
        // Each side loses 50 - percent / 2 hundredths, in whole numbers: 90 takes 5 percent off
        // each side, and 95 takes 3, since 95 / 2 is 47.
        const int dx = OutputMulDiv(picture.Width(), 50 - percent / 2, 100);
        const int dy = OutputMulDiv(picture.Height(), 50 - percent / 2, 100);
        picture = {picture.left + dx, picture.top + dy, picture.right - dx, picture.bottom - dy};
    }
    return picture;
}

// Fills the layout for a window and tells whether its window or picture rectangle changed. A new
// display ordinal or monitor size alone is stored but does not count as a change.
bool CMonitorConfig::ComputeOutputLayout(COutputLayout& layout, int role, const MonitorRect& client, int screenX,
                                         int screenY) const
{
    // Zero means no reduction, because FitPictureRect shrinks only from 1 to 99.
    int percent = 0;
    if (role == ROLE_MAIN)
        percent = m_options.ReduceForTV_MD ? m_options.ReducePercent_MD : 0;
    else if (role == ROLE_STAGE)
        percent = m_options.ReduceForTV_SD ? m_options.ReducePercent_SD : 0;
    const MonitorSize size = GetMonitorSizeByRole(role);
    const CMonitorInfo* under = GetMonitorFromPoint(screenX, screenY);
    const int ordinal = under ? under->m_displayOrdinal : -1;

    const MonitorRect picture = FitPictureRect(client.Width(), client.Height(), size, percent);
    // Compared before the fields are overwritten below; afterwards the old rectangles are gone.
    const bool changed = !(picture == layout.pictureRect) || !(client == layout.windowRect);
    layout.monitorSize = size;
    layout.windowRect = client;
    layout.pictureRect = picture;
    layout.displayOrdinal = ordinal;
    return changed;
}

// ---------------------------------------------------------------- changes

void CMonitorConfig::EnumerateMonitors(const std::vector<CDisplayDescription>& displays)
{
    m_monitors.EnumerateMonitors(displays);
}

// The displays are listed first and the options reloaded next, and both must be in place before
// Apply matches roles to displays. Without a list hook the known monitors stay, or one default
// record is made.
void CMonitorConfig::Refresh()
{
    if (m_hooks.listDisplays)
        EnumerateMonitors(m_hooks.listDisplays());
    else if (m_monitors.empty())
        m_monitors.emplace_back();
    if (m_hooks.reloadOptions)
        m_hooks.reloadOptions(m_options);
    // Reloaded options may hold values out of range, so they are checked before they are used.
    m_options.Normalize();
    Apply();
}

// Brings the current monitors, options and mode into force. The order matters: the overlay record
// depends on the mode and sizes that NormalizeRoles settles, and the hooks must see the finished
// state.
void CMonitorConfig::Apply()
{
    if (m_monitors.empty())
        m_monitors.emplace_back();
    NormalizeRoles();
    BuildOverlayRecord();

    // The main output's size and resolution, for the media records' twips.
    const MonitorSize main = GetMonitorSizeByRole(ROLE_MAIN);
    const CMonitorInfo* mainInfo = GetMonitorByRole(ROLE_MAIN);
    const int dpiX = mainInfo ? mainInfo->m_dpiX : 96;
    const int dpiY = mainInfo ? mainInfo->m_dpiY : 96;
    if (m_hooks.mainOutputMetrics)
        m_hooks.mainOutputMetrics(main.cx, main.cy, dpiX, dpiY);
    else
        SetMainOutputMetrics(main.cx, main.cy, dpiX, dpiY);

    if (m_hooks.optionsChanged)
        m_hooks.optionsChanged(m_options);
    if (m_hooks.fitMainFrame)
        m_hooks.fitMainFrame();
    if (m_hooks.layOutOutputWindows)
        m_hooks.layOutOutputWindows(m_mode);
    if (m_hooks.updateOutputCover)
        m_hooks.updateOutputCover();
}

// Gives the role to the first display without one. False when a present display already holds the
// role or when none is free, so an existing assignment is not moved.
bool CMonitorConfig::AssignRoleToFreeMonitor(int role)
{
    const int limit = std::min<int>(kRoleSlots, int(m_monitors.size()));
    for (int i = 0; i < limit; ++i)
        if (RoleAt(i) == role)
            return false;
    const int n = GetMonitorCount();
    for (int i = 0; i < n; ++i)
        if (RoleAt(i) == ROLE_NONE) {
            m_options.MonitorRole[size_t(i)] = role;
            return true;
        }
    return false;
}

// Makes roles, mode and saved sizes agree with the displays present. Mode 1 is kept with one or
// two displays; otherwise the mode follows the enable flags and the number of displays.
void CMonitorConfig::NormalizeRoles()
{
    CDisplayOptions& o = m_options;
    const int c = int(m_monitors.size());

    int control = FindRole(ROLE_CONTROL);
    // The other roles are settled around the control display, so one is forced at position 0 when
    // no present display holds it.
    if (control < 0) {
        control = 0;
        o.MonitorRole[0] = ROLE_CONTROL;
    }

    // A display that is missing now (a laptop started away from its projector) leaves
    // the operator's choice of main output and stage display as it is: only the mode
    // follows the displays, so the outputs come back at the next start or refresh that
    // finds them, and the options saved at exit still hold the choice.
    if (c <= 1) {
        if (m_mode != 1)
            m_mode = 0;
    } else if (c == 2) {
        if (m_mode != 1)
            m_mode = o.MainEnable ? 2 : 0;
        // The display that is not the control becomes the main output, even if it held the stage
        // role: control and stage become control and main.
        if (m_mode == 2 && FindRole(ROLE_MAIN) < 0)
            o.MonitorRole[control == 0 ? 1 : 0] = ROLE_MAIN;
    } else {
        AssignRoleToFreeMonitor(ROLE_MAIN);
        AssignRoleToFreeMonitor(ROLE_STAGE);
        const int main = FindRole(ROLE_MAIN);
        const int stage = FindRole(ROLE_STAGE);
        // With control, control and stage on three displays no place is free for main. The roles
        // then fall back to control alone and both outputs are switched off. The next Apply finds
        // the places free and assigns main and stage again, but the outputs stay off until they
        // are enabled.
        if (main < 0 || stage < 0 || main == control || stage == control || main == stage) {
            o.MainEnable = 0;
            o.StageEnable = 0;
            m_mode = 0;
            o.MonitorRole.fill(ROLE_NONE);
            o.MonitorRole[size_t(control)] = ROLE_CONTROL;
        }
        if (o.MainEnable)
            m_mode = o.StageEnable ? 3 : 2;
        else if (m_mode != 1)
            m_mode = 0;
    }

    if (const CMonitorInfo* info = GetMonitorByRole(ROLE_CONTROL)) {
        // The overlay's size is replaced as a pair: a side too small gives the minimum, a side
        // larger than the control display gives that display's size.
        if (o.OverlaySizeCx < kMinWindowSize.cx || o.OverlaySizeCy < kMinWindowSize.cy) {
            o.OverlaySizeCx = kMinWindowSize.cx;
            o.OverlaySizeCy = kMinWindowSize.cy;
        } else if (o.OverlaySizeCx > info->m_rcMonitor.Width() || o.OverlaySizeCy > info->m_rcMonitor.Height()) {
            o.OverlaySizeCx = info->m_rcMonitor.Width();
            o.OverlaySizeCy = info->m_rcMonitor.Height();
        }
    }
    // A display holding the main role is the size the output was last shown at: it is kept
    // as the intended resolution, so with that display gone (one monitor) the output keeps
    // its shape and text laid out for it is not taken for another shape's.
    if (const CMonitorInfo* main = GetMonitorByRole(ROLE_MAIN)) {
        o.MainDisplayCx = main->m_rcMonitor.Width();
        o.MainDisplayCy = main->m_rcMonitor.Height();
    }
    // The pairs hold pointers, so the clamped values are written straight into the options.
    for (auto [cx, cy] : {std::pair{&o.MainDisplayCx, &o.MainDisplayCy}, std::pair{&o.StageDisplayCx, &o.StageDisplayCy}}) {
        const MonitorSize clamped = ClampWindowSize({*cx, *cy});
        *cx = clamped.cx;
        *cy = clamped.cy;
    }
}

// Rebuilds the overlay's rectangle on the control display. The old record is dropped first, so in
// modes other than 0 and 1 the overlay role has no monitor.
void CMonitorConfig::BuildOverlayRecord()
{
    m_overlay.reset();
    if (m_mode != 0 && m_mode != 1)
        return;
    const CMonitorInfo* control = GetMonitorByRole(ROLE_CONTROL);
    const CMonitorInfo fallback;
    const CMonitorInfo& c = control ? *control : fallback;
    const MonitorRect& work = c.m_rcWork;

    MonitorRect rect;
    switch (m_options.OverlayFullScreen) {
    case 0:
        rect = c.m_rcMonitor;
        break;
    case 1: {
        MonitorSize size{m_options.MainDisplayCx, m_options.MainDisplayCy};
        if (const CMonitorInfo* main = GetMonitorByRole(ROLE_MAIN))
            size = {main->m_rcMonitor.Width(), main->m_rcMonitor.Height()};
        rect = {work.left, work.top, work.left + size.cx, work.top + size.cy};
        // Centred in the work area only when narrower than it; otherwise it stays at the top left
        // corner. A size of 1280 by 720 in a work area of 1920 by 1040 at the origin moves by 320
        // and 160.
        if (size.cx < work.Width()) {
            const int dx = (work.Width() - size.cx) / 2;
            const int dy = (work.Height() - size.cy) / 2;
            rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        }
        break;
    }
    case 2: {
        const MonitorSize size{m_options.OverlaySizeCx, m_options.OverlaySizeCy};
        const int freeX = work.Width() - size.cx;
        const int freeY = work.Height() - size.cy;
        // Layout 0 keeps the overlay at the left or top, 1 centres it and 2 puts it at the right
        // or bottom. With 1120 pixels free the shifts are 0, 560 and 1120.
        auto shift = [](int layout, int space) { return layout == 0 ? 0 : layout == 1 ? space / 2 : space; };
        const int dx = shift(m_options.OverlayDisplayLayoutX, freeX);
        const int dy = shift(m_options.OverlayDisplayLayoutY, freeY);
        rect = {work.left + dx, work.top + dy, work.left + dx + size.cx, work.top + dy + size.cy};
        break;
    }
    default:
        rect = {0, 0, 800, 600};
        break;
    }
    m_overlay = std::make_unique<CMonitorInfo>(CMonitorInfo::FromRect(rect));
}

// False when the mode is already set or when modes 2 and 3 lack as many displays. Apply may still
// correct the mode, so a true result does not prove that m_mode equals the request.
bool CMonitorConfig::SetDisplayMode(int mode)
{
    if (mode == m_mode)
        return false;
    if ((mode == 2 || mode == 3) && GetMonitorCount() < mode)
        return false;
    if (mode == 1) {
        if (m_hooks.requestEscapeHotKey)
            m_hooks.requestEscapeHotKey(2);
        if (m_options.MouseMode && m_hooks.enterMousePlaybackMode)
            m_hooks.enterMousePlaybackMode();
    }
    m_mode = mode;
    // Both flags must follow the mode, because NormalizeRoles derives the mode from them again and
    // would undo a change made to m_mode alone.
    m_options.MainEnable = mode > 1 ? 1 : 0;
    m_options.StageEnable = mode > 2 ? 1 : 0;
    Apply();
    // Written after Apply, so the saved options are the corrected ones.
    if (m_hooks.writeOptions)
        m_hooks.writeOptions(m_options);
    return true;
}

// Searches the whole role table, including positions without a display now, so the choice for an
// absent display can be swapped too. True also when nothing was swapped because a role is not
// assigned.
bool CMonitorConfig::SwapRoles(int roleA, int roleB)
{
    int a = -1, b = -1;
    for (int i = 0; i < kRoleSlots; ++i) {
        if (a < 0 && m_options.MonitorRole[size_t(i)] == roleA)
            a = i;
        if (b < 0 && m_options.MonitorRole[size_t(i)] == roleB)
            b = i;
    }
    if (a >= 0 && b >= 0 && a != b) {
        std::swap(m_options.MonitorRole[size_t(a)], m_options.MonitorRole[size_t(b)]);
        Apply();
        if (m_hooks.writeOptions)
            m_hooks.writeOptions(m_options);
    }
    return true;
}

CMonitorConfig& TheMonitorConfig()
{
    // Built on the first call and shared by all callers after that.
    static CMonitorConfig config;
    return config;
}
