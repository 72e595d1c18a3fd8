// Small services of the application that many parts of the program call: the nestable
// status progress, DPI scaling, twips of the control screen, the print margin
// rectangle, the program's fixed sub-folders of the user data folder and the two
// questions asked of a media layer by firing and the commands.
#pragma once

#include "output/MonitorConfig.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

// A coordinate nobody has set; the twips conversions pass it through.
inline constexpr int UnsetCoordinate = 0x7FFFFFFF;

// ---------------------------------------------------------------- status progress

// Where the status progress shows: the main window's status bar. Absent while the
// program has no main window.
class IStatusProgressView {
public:
    virtual ~IStatusProgressView() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void SetStatusText(const wxString& text) = 0;
    // Repaints what is pending at once; never handles input.
    virtual void PaintPending() = 0;
};

// The nesting of the status progress: only the outermost run sets the range and the
// title, every end clears the title.
class CStatusProgressCounter {
public:
    // The view of the moment (null: no main window); asked at every call.
    using ViewSource = std::function<IStatusProgressView*()>;
    void SetViewSource(ViewSource source) { m_source = std::move(source); }

    int BeginStatusProgress(int lower, int upper, const wxString& text);
    void StepStatusProgress(int position, bool set);
    void EndStatusProgress(bool reset);
    int GetDepth() const { return m_depth; }

private:
    IStatusProgressView* View() const { return m_source ? m_source() : nullptr; }

    ViewSource m_source;
    int m_depth = 0;
};

// ---------------------------------------------------------------- DPI and twips

// value × dpi / 96, rounded as Windows rounds.
int ScaleByDpiAt(int value, int dpi);
// The icon size for a scaled value: below 20 gives 16, below 24 gives 20, else 24.
int DpiIconSizeForScaled(int scaled);

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Horizontal and vertical DPI of the control screen (the monitor of role 1); 0 when
// there is no such monitor.
struct ScreenDpi {
    int x = 0;
    int y = 0;
};
// The DPI of the monitor holding role 1 in a configuration.
inline ScreenDpi GetControlScreenDpi(const CMonitorConfig& config)
{
    const CMonitorInfo* monitor = config.GetMonitorByRole(ROLE_CONTROL);
    return monitor ? ScreenDpi{monitor->m_dpiX, monitor->m_dpiY} : ScreenDpi{};
}
// The screen of the monitor holding role 1; false when no monitor holds it.
inline bool GetControlScreenRect(const CMonitorConfig& config, MonitorRect& rect)
{
    const CMonitorInfo* monitor = config.GetMonitorByRole(ROLE_CONTROL);
    if (!monitor || monitor->m_rcMonitor.Width() <= 0 || monitor->m_rcMonitor.Height() <= 0)
        return false;
    rect = monitor->m_rcMonitor;
    return true;
}
// Where the conversions without a DPI argument take the control screen's DPI; the
// window layer installs the monitor configuration's answer.
void SetControlScreenDpiSource(std::function<ScreenDpi()> source);
ScreenDpi GetControlScreenDpi();

int PixelsToTwips(int pixels, int dpi);
int TwipsToPixels(int twips, int dpi);
PixelPoint OutputPixelsToTwips(PixelPoint pixels, ScreenDpi dpi);
MonitorRect OutputPixelsRectToTwips(const MonitorRect& pixels, ScreenDpi dpi);
PixelPoint TwipsToOutputPixels(PixelPoint twips, ScreenDpi dpi);
MonitorRect TwipsRectToOutputPixels(const MonitorRect& twips, ScreenDpi dpi);
// The same against the program's monitor configuration.
PixelPoint OutputPixelsToTwips(PixelPoint pixels);
MonitorRect OutputPixelsRectToTwips(const MonitorRect& pixels);
PixelPoint TwipsToOutputPixels(PixelPoint twips);
MonitorRect TwipsRectToOutputPixels(const MonitorRect& twips);

// ---------------------------------------------------------------- printing

// Margins in thousandths of an inch.
struct PrintMargins {
    int left = 500;
    int top = 500;
    int right = 500;
    int bottom = 500;
};

// What the printer tells of its page, in device pixels: resolution, the whole paper and
// where the printable area starts on it.
struct PrintDeviceMetrics {
    int dpiX = 0;
    int dpiY = 0;
    int paperWidth = 0;
    int paperHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
};

// The rectangle inside the margins, in the coordinates of the printable area.
MonitorRect GetPrintMarginRect(const PrintDeviceMetrics& device, const PrintMargins& margins);

// ---------------------------------------------------------------- folders and strings

// The user data folder ends with a separator; so do the results, except the thumbnails
// folder and the library folders.
wxString GetUserSettingsFolder(const wxString& userDataFolder);
wxString GetDictionariesFolder(const wxString& userDataFolder);
wxString GetThumbnailsFolder(const wxString& userDataFolder);
wxString GetLibrarySoundsFolder(const wxString& userDataFolder);
wxString GetLibraryVideosFolder(const wxString& userDataFolder);
wxString GetLibraryAnimationsFolder(const wxString& userDataFolder);
wxString GetLibraryTextsFolder(const wxString& userDataFolder);
wxString GetLibraryGraphicsFolder(const wxString& userDataFolder);

wxString AppendCharW(const wxString& text, wxUniChar c);
wxString PrependCharW(const wxString& text, wxUniChar c);

// ---------------------------------------------------------------- media layers

// What firing and the commands ask of a media layer of the output.
class IMediaLayerState {
public:
    virtual ~IMediaLayerState() = default;
    virtual bool IsLiveCapture() const = 0;
    // Position and start mark in the media's time units.
    virtual int64_t GetMediaPosition() const = 0;
    virtual int64_t GetStartMark() const = 0;
    virtual bool IsAudioFadeRunning(bool withFade) const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsPlayingDvd() const = 0;
    // Finished: not running; with the fade flag also no fade left.
    virtual bool IsFinished(bool withFade) const = 0;
    // The layer's media holds sound only.
    virtual bool IsAudioLoaded() const = 0;
};

// True while a layer has made progress worth stopping: a live capture always; not
// before its start mark or during a running audio fade; with the fade flag only while
// it plays.
bool CheckMediaLayerProgress(const IMediaLayerState& layer, bool fade);
// The output's background layer (1), or else its own layer (0), plays a DVD.
bool IsDvdPlayingOnOutput(const IMediaLayerState* backgroundLayer, const IMediaLayerState* ownLayer);

// ---------------------------------------------------------------- decks and panes

// A deck whose preview follows what the output shows (the cue deck, the file deck).
class IPreviewLinkDeck {
public:
    virtual ~IPreviewLinkDeck() = default;
    virtual void SetPreviewLink(bool on) = 0;
};

// Origins of shown items that come from a deck.
enum : int { ORIGIN_FILE_DECK = 2003, ORIGIN_CUE_DECK = 2004 };

// For every shown item: both decks follow the output, except the deck the item came from.
void SelectPreviewDeck(int origin, IPreviewLinkDeck* cueDeck, IPreviewLinkDeck* fileDeck);

// A quick-lyrics pane (nine of them).
class IQuickLyricsPane {
public:
    virtual ~IQuickLyricsPane() = default;
    virtual void RefreshSongList() = 0;
    virtual void SelectEntry(const wxString& entry) = 0;
};

// Only lyric cues (type 5) concern the quick-lyrics panes; missing panes are null.
void RefreshVerselPanes(int cueType, const std::vector<IQuickLyricsPane*>& panes);
void SelectInVerselPanes(int cueType, const wxString& entry, const std::vector<IQuickLyricsPane*>& panes);

// ---------------------------------------------------------------- screen copy

struct CAppServices;
// Installs the start-up service that starts the screen copy (idle until enabled).
void InstallScreenCopyService(CAppServices& services);
