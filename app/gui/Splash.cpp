#include "app/gui/Splash.h"

#include "app/ProfileAccess.h"
#include "app/gui/SplashPictures.h"
#include "base/Globals.h"

#include <wx/dcbuffer.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <future>

wxString FormatSplashVersion(const wxString (&parts)[4])
{
    long numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (!parts[i].Strip(wxString::both).ToLong(&numbers[i]))
            numbers[i] = 0;
    return wxString::Format("%d.%d.%d.%03d", static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                            static_cast<int>(numbers[2]), static_cast<int>(numbers[3]));
}

wxString FormatSplashUserText(const wxString& userName, const wxString& company)
{
    return userName + "\n" + company + "\n";
}

int FitWholePointSize(int start, int pixelHeight, const std::function<int(int)>& heightAt)
{
    // No font is this tall; the search stops here rather than grow without end.
    constexpr int kLargest = 4096;
    start = std::clamp(start, 1, kLargest);
    // The largest size known to fit (0 always does) and the smallest known not to.
    int good = 0;
    int bad = kLargest + 1;
    const auto measure = [&](int size) {
        const int height = heightAt(size);
        if (height <= pixelHeight)
            good = std::max(good, size);
        else
            bad = std::min(bad, size);
        return height;
    };
    const auto unknown = [&](long long size) { return size > good && size < bad; };
    // Heights grow about in proportion to the size: a first guess from the start's
    // height, a second from the line through the two heights known.
    const int startHeight = measure(start);
    const long long guess = startHeight > 0 ? static_cast<long long>(start) * pixelHeight / startHeight : start;
    if (unknown(guess)) {
        const int guessHeight = measure(static_cast<int>(guess));
        const double perPoint = static_cast<double>(guessHeight - startHeight) / static_cast<double>(guess - start);
        if (perPoint > 0) {
            const double aimed = static_cast<double>(guess) + std::floor((pixelHeight - guessHeight) / perPoint);
            if (aimed >= 1 && aimed <= kLargest && unknown(static_cast<long long>(aimed)))
                measure(static_cast<int>(aimed));
        }
    }
    // Then steps growing from the largest fitting size until one does not fit, and the
    // bracket halved.
    for (int step = 1; bad > kLargest; step *= 2) {
        if (good == kLargest)
            return good;
        measure(std::min(kLargest, good + step));
    }
    while (bad - good > 1)
        measure(good + (bad - good) / 2);
    return good;
}

wxFont FitFontToPixelHeight(wxFont font, int pixelHeight)
{
    // The toolkit's search loads a font for every size it tries, most of the splash's
    // first paint; the size found is kept for the paints after.
    static wxString lastFont;
    static int lastHeight = 0;
    static int lastSize = 0;
    const wxString description = font.GetNativeFontInfoDesc();
    if (lastSize == 0 || description != lastFont || pixelHeight != lastHeight) {
        // Measured as the toolkit measures: on the screen, the first size as the font is.
        wxScreenDC dc;
        const int start = font.GetPointSize();
        wxFont sized = font;
        lastSize = FitWholePointSize(start, pixelHeight, [&](int points) {
            if (points != start)
                sized.SetPointSize(points);
            dc.SetFont(points != start ? sized : font);
            return dc.GetCharHeight();
        });
        lastFont = description;
        lastHeight = pixelHeight;
    }
    if (lastSize > 0)
        font.SetPointSize(lastSize);
    else
        font.SetPixelSize(wxSize(0, pixelHeight));
    return font;
}

CSplashDlg::CSplashDlg(const wxString (&versionParts)[4], const wxString& userName, const wxString& company)
{
    // The picture is drawn on a thread of its own while the toolkit makes the window: the
    // process's first window waits for the toolkit to read its theme, longer than the
    // drawing takes.
    const wxSize size = FromDIP(wxSize(kWidth, kHeight), nullptr);
    // The font map reads the system's font configuration on a thread of its own once it
    // is first asked for; asked here, that runs while the window is made rather than
    // holding up the first paint.
    pango_cairo_font_map_get_default();
    std::future<wxImage> drawn =
        std::async(std::launch::async | std::launch::deferred, [size] { return DrawSplashPicture(size); });
    Create(nullptr, wxID_ANY, "Cantivo", wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW);
    m_version = FormatSplashVersion(versionParts);
    m_user = FormatSplashUserText(userName, company);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetClientSize(FromDIP(wxSize(kWidth, kHeight)));
    // A window that came out of another size gets its picture drawn again when painted.
    m_picture = wxBitmap(drawn.get());
    Bind(wxEVT_PAINT, &CSplashDlg::OnPaint, this);
    // Brought forward by a click, it goes back behind the main window.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive())
            KeepBehindMainWindow(true);
    });
    CentreOnScreen();
}

void CSplashDlg::SetMainWindow(wxWindow* main)
{
    m_main = main;
    if (!m_main)
        return;
    // Whenever the main window comes up, the splash goes below it. Handlers bound to
    // this window's methods are undone by the toolkit when the splash goes.
    m_main->Bind(wxEVT_SHOW, &CSplashDlg::OnMainWindowShown, this);
    m_main->Bind(wxEVT_ACTIVATE, &CSplashDlg::OnMainWindowActivated, this);
    KeepBehindMainWindow(false);
}

void CSplashDlg::OnMainWindowShown(wxShowEvent& event)
{
    event.Skip();
    KeepBehindMainWindow(false);
}

void CSplashDlg::OnMainWindowActivated(wxActivateEvent& event)
{
    event.Skip();
    KeepBehindMainWindow(false);
}

void CSplashDlg::KeepBehindMainWindow(bool raiseMain)
{
    if (!m_main || !m_main->IsShown() || !IsShown())
        return;
    Lower();
    if (raiseMain)
        m_main->Raise();
}

void CSplashDlg::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    if (m_picture.IsOk() && m_picture.GetSize() != client)
        m_picture = wxBitmap(DrawSplashPicture(client));
    if (m_picture.IsOk())
        dc.DrawBitmap(m_picture, 0, 0);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The program's name over the sky, above the light panel of the texts.
    wxFont title = FitFontToPixelHeight(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT), client.y / 8);
    title.MakeBold();
    dc.SetFont(title);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText("Cantivo 4", wxPoint(client.x * 217 / 353, client.y * 30 / 201));
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // Places of the texts in the picture, as fractions of its size.
    dc.DrawText(m_user, wxPoint(client.x * 217 / 353, client.y * 113 / 201));
    dc.DrawText(m_version, wxPoint(client.x * 218 / 353, client.y * 141 / 201));
}

CSplashDlg* ShowSplashWindow()
{
    wxString parts[4];
    for (int i = 0; i < 4; ++i)
        parts[i] = ProgramVersionParts[static_cast<size_t>(i)];
    auto* splash = new CSplashDlg(parts, GetAppProfile().GetProfileString("User Info", "Name"),
                                  GetAppProfile().GetProfileString("User Info", "Company"));
    splash->Show();
    splash->Raise();
    splash->Update();
    return splash;
}
