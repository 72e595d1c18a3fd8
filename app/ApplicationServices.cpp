/*
 * Counts nested progress runs for the status bar, scales by DPI, converts between pixels and
 * twips, works out the print rectangle, builds sub-folder paths and answers small questions about
 * media layers, decks and panes. The conversions without a DPI argument ask the installed source
 * for the control screen's DPI at each call and pass it to the overloads that take one; those work
 * axis by axis through PixelsToTwips and TwipsToPixels. That source must be installed before they
 * give anything but 0 for set coordinates.
 */
#include "app/ApplicationServices.h"

#include "app/Services.h"
#include "output/ScreenCopyThread.h"

// Windows' MulDiv (64-bit product, halves away from zero) is the fire manager's.
#include "firing/ShuffleRandom.h"

#include <algorithm>

// ---------------------------------------------------------------- status progress

int CStatusProgressCounter::BeginStatusProgress(int lower, int upper, const wxString& text)
{
    // Counted even without a view, so that begins and ends stay paired when the main window comes
    // or goes between them.
    ++m_depth;
    // Begin(0, 100) followed by Begin(0, 10) returns 2 and leaves the bar on 0 to 100.
    if (m_depth == 1) {
        if (IStatusProgressView* view = View()) {
            view->SetRange(lower, upper);
            view->SetStatusText(text);
        }
    }
    return m_depth;
}

void CStatusProgressCounter::StepStatusProgress(int position, bool set)
{
    IStatusProgressView* view = View();
    if (!view)
        return;
    // With `set` false the bar keeps its position and only the pending painting is done.
    if (set)
        view->SetPosition(position);
    view->PaintPending();
}

void CStatusProgressCounter::EndStatusProgress(bool reset)
{
    if (IStatusProgressView* view = View()) {
        if (reset)
            view->SetPosition(0);
        view->PaintPending();
        view->SetStatusText(wxString());
    }
    // An unmatched end must not leave the next run believing it is nested.
    m_depth = std::max(0, m_depth - 1);
}

// ---------------------------------------------------------------- DPI and twips

int ScaleByDpiAt(int value, int dpi)
{
    // 15 at 144 DPI is 22.5 and gives 23; -15 gives -23.
    return MulDiv(value, dpi, 96);
}

int DpiIconSizeForScaled(int scaled)
{
    // A base size of 16 scaled by ScaleByDpiAt gives 16 at 96 DPI, 20 at 120 and 24 at 144; at 192
    // it is 32, and the icon stays at 24.
    if (scaled < 20)
        return 16;
    if (scaled < 24)
        return 20;
    return 24;
}

namespace {
std::function<ScreenDpi()>& DpiSource()
{
    // Built at the first call, so the source can be installed from code that runs before main.
    static std::function<ScreenDpi()> source;
    return source;
}
} // namespace

void SetControlScreenDpiSource(std::function<ScreenDpi()> source)
{
    DpiSource() = std::move(source);
}

ScreenDpi GetControlScreenDpi()
{
    return DpiSource() ? DpiSource()() : ScreenDpi{};
}

int PixelsToTwips(int pixels, int dpi)
{
    // Scaling the marker would turn it into an ordinary number that later checks no longer
    // recognise.
    if (pixels == UnsetCoordinate)
        return pixels;
    // The DPI is the divisor here, so 0 is answered before MulDiv sees it. At 96 DPI, 100 pixels
    // give 1500 twips.
    return dpi == 0 ? 0 : MulDiv(pixels, 1440, dpi);
}

int TwipsToPixels(int twips, int dpi)
{
    if (twips == UnsetCoordinate)
        return twips;
    // The DPI is a factor here and needs no guard: 0 gives 0. Going there and back is not exact:
    // at 96 DPI, 10 twips become 1 pixel, which is 15 twips.
    return MulDiv(twips, dpi, 1440);
}

PixelPoint OutputPixelsToTwips(PixelPoint pixels, ScreenDpi dpi)
{
    return {PixelsToTwips(pixels.x, dpi.x), PixelsToTwips(pixels.y, dpi.y)};
}

MonitorRect OutputPixelsRectToTwips(const MonitorRect& pixels, ScreenDpi dpi)
{
    return {PixelsToTwips(pixels.left, dpi.x), PixelsToTwips(pixels.top, dpi.y), PixelsToTwips(pixels.right, dpi.x),
            PixelsToTwips(pixels.bottom, dpi.y)};
}

PixelPoint TwipsToOutputPixels(PixelPoint twips, ScreenDpi dpi)
{
    return {TwipsToPixels(twips.x, dpi.x), TwipsToPixels(twips.y, dpi.y)};
}

MonitorRect TwipsRectToOutputPixels(const MonitorRect& twips, ScreenDpi dpi)
{
    return {TwipsToPixels(twips.left, dpi.x), TwipsToPixels(twips.top, dpi.y), TwipsToPixels(twips.right, dpi.x),
            TwipsToPixels(twips.bottom, dpi.y)};
}

PixelPoint OutputPixelsToTwips(PixelPoint pixels)
{
    return OutputPixelsToTwips(pixels, GetControlScreenDpi());
}

MonitorRect OutputPixelsRectToTwips(const MonitorRect& pixels)
{
    return OutputPixelsRectToTwips(pixels, GetControlScreenDpi());
}

PixelPoint TwipsToOutputPixels(PixelPoint twips)
{
    return TwipsToOutputPixels(twips, GetControlScreenDpi());
}

MonitorRect TwipsRectToOutputPixels(const MonitorRect& twips)
{
    return TwipsRectToOutputPixels(twips, GetControlScreenDpi());
}

// ---------------------------------------------------------------- printing

MonitorRect GetPrintMarginRect(const PrintDeviceMetrics& device, const PrintMargins& margins)
{
    const int l = MulDiv(margins.left, device.dpiX, 1000);
    const int t = MulDiv(margins.top, device.dpiY, 1000);
    const int r = MulDiv(margins.right, device.dpiX, 1000);
    const int b = MulDiv(margins.bottom, device.dpiY, 1000);
    MonitorRect rect;
    // The origin moves from the paper's corner to that of the printable area. At 600 DPI, margins
    // of 500 are 300 pixels; with an offset of 100 and paper 5100 wide, left is 200 and right is
    // 200 + 5100 - 300 - 300 = 4700.
    rect.left = l - device.offsetX;
    rect.top = t - device.offsetY;
    rect.right = rect.left + device.paperWidth - std::max(device.offsetX, l) - r;
    rect.bottom = rect.top + device.paperHeight - std::max(device.offsetY, t) - b;
    return rect;
}

// ---------------------------------------------------------------- folders and strings

wxString GetUserSettingsFolder(const wxString& userDataFolder)
{
    return userDataFolder + "V4/User Settings/";
}

wxString GetDictionariesFolder(const wxString& userDataFolder)
{
    return userDataFolder + "V4/Plugins/Dictionaries/";
}

wxString GetThumbnailsFolder(const wxString& userDataFolder)
{
    return userDataFolder + "V4/Thumbnails";
}

wxString GetLibrarySoundsFolder(const wxString& userDataFolder)
{
    return userDataFolder + "Cantable Library/Velmora/Sounds";
}

wxString GetLibraryVideosFolder(const wxString& userDataFolder)
{
    return userDataFolder + "Cantable Library/Velmora/Videos";
}

wxString GetLibraryAnimationsFolder(const wxString& userDataFolder)
{
    return userDataFolder + "Cantable Library/Velmora/Animations";
}

wxString GetLibraryTextsFolder(const wxString& userDataFolder)
{
    return userDataFolder + "Cantable Library/Velmora/Texts";
}

wxString GetLibraryGraphicsFolder(const wxString& userDataFolder)
{
    // Without a closing separator, so a file name is added with its own, as the built-in items do
    // with "/Black.jpg".
    return userDataFolder + "Cantable Library/Velmora/Graphics";
}

wxString AppendCharW(const wxString& text, wxUniChar c)
{
    return text + wxString(c);
}

wxString PrependCharW(const wxString& text, wxUniChar c)
{
    return wxString(c) + text;
}

// ---------------------------------------------------------------- media layers

bool CheckMediaLayerProgress(const IMediaLayerState& layer, bool fade)
{
    if (layer.IsLiveCapture())
        return true;
    // Standing exactly on the start mark is no progress yet.
    if (layer.GetMediaPosition() <= layer.GetStartMark())
        return false;
    if (layer.IsAudioFadeRunning(fade))
        return false;
    // Without the fade flag, a layer past its start mark counts even when it is not playing.
    return fade ? layer.IsPlaying() : true;
}

bool IsDvdPlayingOnOutput(const IMediaLayerState* backgroundLayer, const IMediaLayerState* ownLayer)
{
    if (backgroundLayer && backgroundLayer->IsPlayingDvd())
        return true;
    return ownLayer && ownLayer->IsPlayingDvd();
}

// ---------------------------------------------------------------- decks and panes

void SelectPreviewDeck(int origin, IPreviewLinkDeck* cueDeck, IPreviewLinkDeck* fileDeck)
{
    // Both links go on first, so that a link cut for an earlier item comes back when the next one
    // has another origin.
    if (cueDeck)
        cueDeck->SetPreviewLink(true);
    if (fileDeck)
        fileDeck->SetPreviewLink(true);
    if (origin == ORIGIN_FILE_DECK && fileDeck)
        fileDeck->SetPreviewLink(false);
    else if (origin == ORIGIN_CUE_DECK && cueDeck)
        cueDeck->SetPreviewLink(false);
}

void RefreshVerselPanes(int cueType, const std::vector<IQuickLyricsPane*>& panes)
{
    if (cueType != 5)
        return;
    for (IQuickLyricsPane* pane : panes)
        if (pane)
            pane->RefreshSongList();
}

void SelectInVerselPanes(int cueType, const wxString& entry, const std::vector<IQuickLyricsPane*>& panes)
{
    if (cueType != 5)
        return;
    for (IQuickLyricsPane* pane : panes)
        if (pane)
            pane->SelectEntry(entry);
}

// ---------------------------------------------------------------- screen copy

void InstallScreenCopyService(CAppServices& services)
{
    // Nothing starts here: the copy thread is started when the service is called, and a failed
    // start is reported as Failed.
    services.CreateScreenCopyThread = [] {
        return GetScreenCopyThread().Start() ? ServiceStatus::Done : ServiceStatus::Failed;
    };
}
