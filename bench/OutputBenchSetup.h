// What the benchmarks of the live output share: a text cue of verse slides on a coloured
// background, a few turns of the toolkit's loop, and the monitor configuration of a
// main display and an output display with the output windows laid out by it.
#pragma once

#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/gui/OutputWindows.h"
#include "platform/MessageBox.h"

#include <wx/app.h>

#include <functional>
#include <memory>
#include <vector>

namespace outputbench {

inline const wxString kVerse =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
    "\\f0\\cf1\\fs96 Amazing grace, how sweet the sound\\par That saved a wretch like me\\par"
    " I once was lost, but now am found\\par Was blind, but now I see\\par}";

// A text cue of that many verse slides (a lyric cue's slides when lyric).
inline std::unique_ptr<CTextItem> VerseCue(int32_t number, int slides, bool lyric = false)
{
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = number;
    if (lyric)
        cue->StoredCueType = CueTypeLyric;
    cue->Slides.RemoveAll();
    for (int i = 0; i < slides; ++i) {
        CVerse slide(SlideText);
        slide.Text = kVerse;
        slide.Background.SourceType = kSourceColor;
        slide.Background.BackgroundColor = 0x602010;
        cue->Slides.Add(slide);
    }
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = 0x602010;
    return cue;
}

inline void Settle(int turns = 5)
{
    for (int i = 0; i < turns; ++i)
        wxTheApp->Yield(true);
}

// The displays, roles 1 and 2 on the first two, the display mode, and `more` for the
// caller's own hooks (without a lay-out of its own the output windows are laid out
// directly); true when the output window was made.
inline bool SetUpOutput(std::vector<CDisplayDescription> displays, int mainEnable, int displayMode,
                        const std::function<void(CMonitorConfigHooks&)>& more = {})
{
    MessageBoxTestMode::Enable(true);
    CMonitorConfigHooks hooks;
    hooks.listDisplays = [displays] { return displays; };
    hooks.reloadOptions = [mainEnable](CDisplayOptions& o) {
        o.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
        o.MainEnable = mainEnable;
        o.OverlayFullScreen = 0;
        o.MouseMode = 0;
    };
    if (more)
        more(hooks);
    if (!hooks.layOutOutputWindows)
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
    TheMonitorConfig().SetHooks(hooks);
    TheMonitorConfig().Refresh();
    TheMonitorConfig().SetDisplayMode(displayMode);
    Settle();
    return TheOutputWindows().GetMonitorWindow() != nullptr;
}

// A display at that place and size.
inline CDisplayDescription Display(int x, int y, int width, int height, bool primary = false)
{
    CDisplayDescription display;
    display.geometry = display.workArea = {x, y, x + width, y + height};
    display.primary = primary;
    return display;
}

} // namespace outputbench
