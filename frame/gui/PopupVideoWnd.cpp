/*
 * Shows one video file in a modal dialog with its own transport controls, built on the firing
 * engine's preview. Opening a file wraps it in a temporary text cue, builds the controls in code,
 * hands the cue to the engine and starts playback. The engine's position tick then drives the
 * rest: it retries a start that has not taken, renews the time read-out and ends the window once
 * the clip has stopped at its end. Full screen resizes the same dialog and preview and turns the
 * cue to a second page with a hint, which a timer or leaving full screen turns back.
 */
#include "frame/gui/PopupVideoWnd.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/IconButton.h"
#include "firing/SelectEngineRules.h"
#include "media/MediaClassification.h"
#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/MotionManager.h"
#include "output/gui/PreviewWnd.h"
#include "platform/MessageBox.h"

#include <fontconfig/fontconfig.h>

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// The resource string wins; the English text stands in when the lookup gives an empty string.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

// The controls full screen hides, in this order.
const int kHiddenInFullScreen[] = {IDC_POPUP_CLOSE,   IDC_POPUP_PLAY_PAUSE,  kSelPosition,
                                   kPopupReadOutWindowId, IDC_POPUP_FULL_SCREEN, IDC_POPUP_VOLUME};

// These values choose the branch in DrawPopupIcon, which draws each picture instead of loading it.
enum : int { ICON_PAUSE = 16327, ICON_PLAY = 16328, ICON_FULL_SCREEN = 16329, ICON_VOLUME = 16330, ICON_CLOSE = 16332 };

// The window's button pictures, drawn at the given size.
wxBitmap DrawPopupIcon(int icon, int size)
{
    wxBitmap bitmap(size, size, 32);
    bitmap.UseAlpha();
    {
        // The inner block ends the DC's life before the bitmap is returned, because a bitmap
        // should not be used elsewhere while a memory DC still has it selected.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        const wxColour ink(50, 50, 50);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ink));
        // Margin, far edge, centre and stroke width all follow from the size, so the pictures
        // scale with the DPI. For size 24 they are m = 4, e = 20, c = 12 and w = 3; the stroke
        // never gets thinner than 2.
        const int m = size / 5, e = size - m, c = size / 2, w = std::max(2, size / 8);
        switch (icon) {
        case ICON_PLAY: {
            wxPoint p[3] = {wxPoint(m + 1, m), wxPoint(e, c), wxPoint(m + 1, e)};
            dc.DrawPolygon(3, p);
            break;
        }
        case ICON_PAUSE:
            dc.DrawRectangle(m + 1, m, size / 5, e - m);
            dc.DrawRectangle(e - size / 5 - 1, m, size / 5, e - m);
            break;
        case ICON_VOLUME: {
            // The loudspeaker's outline; at size 24 its points are (4,9), (8,9), (12,4), (12,20),
            // (8,15) and (4,15). The two arcs drawn after it are the sound waves, so the brush is
            // made transparent first to leave them unfilled.
            wxPoint p[6] = {wxPoint(m, c - size / 8), wxPoint(m + size / 5, c - size / 8), wxPoint(c, m),
                            wxPoint(c, e),           wxPoint(m + size / 5, c + size / 8), wxPoint(m, c + size / 8)};
            dc.DrawPolygon(6, p);
            dc.SetPen(wxPen(ink, std::max(1, size / 12)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawEllipticArc(c - size / 6, c - size / 4, size / 3, size / 2, -60, 60);
            dc.DrawEllipticArc(c - size / 6, m, size / 2, e - m, -60, 60);
            break;
        }
        case ICON_FULL_SCREEN: {
            // Each corner is an L of two bars, l long and w thick, at size 24 6 by 3 pixels.
            const int l = size / 4;
            dc.DrawRectangle(m, m, l, w); dc.DrawRectangle(m, m, w, l);
            dc.DrawRectangle(e - l, m, l, w); dc.DrawRectangle(e - w, m, w, l);
            dc.DrawRectangle(m, e - w, l, w); dc.DrawRectangle(m, e - l, w, l);
            dc.DrawRectangle(e - l, e - w, l, w); dc.DrawRectangle(e - w, e - l, w, l);
            break;
        }
        default: // close
            dc.SetPen(wxPen(ink, w));
            dc.DrawLine(m, m, e, e);
            dc.DrawLine(e, m, m, e);
            break;
        }
    }
    return bitmap;
}

// The length of the layer's clip, kept in the layer once known.
long LayerClipLength(CMotionManager& motion)
{
    // A length read before the clip is ready is 0 and not kept.
    if (motion.m_clipLength <= 0) {
        // A layer with m_pFollow set is measured on clip 1. Otherwise clip 0 counts if its source
        // is loaded, and clip 1 only after that. With no handle or nothing loaded the length stays
        // unset, and the next call tries again.
        CMediaHandle* handle = motion.GetPlayingHandle();
        if (handle) {
            if (motion.m_pFollow)
                motion.m_clipLength = handle->GetClipLength(1);
            else if (handle->IsSourceLoaded(0))
                motion.m_clipLength = handle->GetClipLength(0);
            else if (handle->IsVideoLoaded(1))
                motion.m_clipLength = handle->GetClipLength(1);
        }
    }
    return std::max<long>(0, motion.m_clipLength);
}

// The minutes and seconds of "hh:mm:ss".
wxString LastFive(long ms)
{
    // Negative times count as 0. The hours are cut off: 3,725,000 ms is "01:02:05" and gives
    // "02:05".
    const wxString text = FormatDurationMs(static_cast<uint32_t>(std::max<long>(0, ms)));
    return text.length() > 5 ? text.Right(5) : text;
}

wxString EscapeRtf(const wxString& text)
{
    wxString out;
    for (wxUniChar ch : text) {
        if (ch == '\\' || ch == '{' || ch == '}')
            out << '\\' << ch;
        else if (ch.GetValue() > 127)
            out << wxString::Format("\\u%d?", static_cast<int>(static_cast<int16_t>(ch.GetValue())));
        else
            out << ch;
    }
    return out;
}

} // namespace

wxString FormatPopupReadOut(long positionMs, long lengthMs)
{
    return LastFive(positionMs) + "/" + LastFive(lengthMs);
}

// Asks fontconfig which installed family stands in for the wanted face. The static is filled on
// the first call and reused after that, so fonts installed later are not noticed. If no match is
// found, the wanted name itself is returned.
wxString ResolveHintFace()
{
    static const wxString face = [] {
        wxString resolved = "Franklin Gothic Medium";
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Franklin Gothic Medium"));
        if (!pattern)
            return resolved;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            // The family string belongs to the match pattern, so it is copied into the result
            // before that pattern is destroyed.
            FcChar8* family = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
                resolved = wxString::FromUTF8(reinterpret_cast<const char*>(family));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return resolved;
    }();
    return face;
}

// ---------------------------------------------------------------- volume slider

CPVWSliderCtrl::CPVWSliderCtrl(wxWindow* parent, wxWindowID id)
    : wxSlider(parent, id, 0, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_VERTICAL)
{
    // The slider closes itself when it loses the focus, except to the volume button. If it hid
    // there too, the button's handler would find it hidden and open it again instead of closing
    // it.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        const wxWindow* next = event.GetWindow();
        if (!next || next->GetId() != IDC_POPUP_VOLUME)
            Hide();
        event.Skip();
    });
}

// ---------------------------------------------------------------- window

CPopupVideoWnd::CPopupVideoWnd(wxWindow* parent)
    : COwnerPlaced(parent, 104, Text(64354, "Video"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      CSelectEngine(false, false, nullptr), m_hintTimer(this, kPopupHintTimerId)
{
    m_layer = 0;
    m_previewFlags = 3;
    m_reloadOnAttach = false;
    // The light grey of the window's controls.
    SetBackgroundColour(wxColour(192, 192, 192));
    // The char hook sees Esc before the dialog's own escape handling, which OnCharHook relies on.
    Bind(wxEVT_CHAR_HOOK, &CPopupVideoWnd::OnCharHook, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnHintTimer(); }, kPopupHintTimerId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlayPause(); }, IDC_POPUP_PLAY_PAUSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnVolumeButton(); }, IDC_POPUP_VOLUME);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EnterFullScreen(); }, IDC_POPUP_FULL_SCREEN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWindow(); }, IDC_POPUP_CLOSE);
    // The title bar's close box takes the same path as the Close button, so m_ended and the modal
    // loop are handled in one place.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWindow(); });
}

CPopupVideoWnd::~CPopupVideoWnd()
{
    // The hint timer's handler refreshes the preview, so it is stopped before the preview is
    // released.
    m_hintTimer.Stop();
    // The preview lets go of the temporary cue before it goes.
    ForgetHeldItem();
    ReleasePreview();
}

bool CPopupVideoWnd::PlayFile(const wxString& path)
{
    if (!Open(path))
        return false;
    // Blocks until EndWindow ends the modal loop. The result therefore says that the file could be
    // opened, not that it played to its end.
    ShowModal();
    return true;
}

bool CPopupVideoWnd::Open(const wxString& path)
{
    // Refuses an empty path, a missing file and whatever does not classify as video, before a cue
    // or control is made.
    if (path.empty() || !FileExists(path) || MediaTypeToCueType(GetMediaType(path, true)) != CueTypeVideo)
        return false;
    wxBusyCursor wait;
    BuildCue(path);
    BuildControls();
    // Esc (when not in full screen) closes as the Close button does.
    SetEscapeId(IDC_POPUP_CLOSE);
    // The cue and the controls are made first, so the preview frame and the slider already exist
    // when the engine attaches to the dialog.
    AttachToDialog(this);
    SetItem(m_cue.get());
    m_layer = 0;
    RefreshPreview(kSelShowForeground | kSelShowBackground);
    // The clip's end closes the window (the position need not reach the probed length).
    if (CPreviewWnd* preview = GetPreviewWnd()) {
        preview->Bind(EVT_MEDIA_CLIP_ENDED, [this](CClipEndedEvent&) {
            if (m_fullScreen)
                LeaveFullScreen();
            EndWindow();
        });
        // A click into the video closes the volume slider.
        preview->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            if (m_volumeSlider)
                m_volumeSlider->Hide();
            event.Skip();
        });
    }
    // A clip still loading ignores Play; the position timer asks again until it runs.
    m_startPending = true;
    Play();
    // The button shows Pause at once, even if the clip is still loading and the tick has yet to
    // get it running.
    UpdatePlayPauseIcon(true);
    return true;
}

void CPopupVideoWnd::BuildCue(const wxString& path)
{
    // A text cue with the clip as its background: the full-screen hint is a page of
    // text over the running clip.
    m_cue = std::make_unique<CTextItem>();
    m_cue->Background.SetSource(path, kSourceFile, m_cue.get(), kLayerBackground);
    // Page 0 must exist before it is indexed below. It takes its background from the cue, as the
    // hint page does, so that both pages show the same clip.
    if (m_cue->Slides.IsEmpty())
        m_cue->Slides.Add(CVerse(SlideText));
    m_cue->Slides[0].Background.SetSourceType(kSourceInheritCue);
    m_cue->SetCurrentPage(0);
}

void CPopupVideoWnd::BuildControls()
{
    const wxSize frame = FromDIP(wxSize(640, 360));
    const int gap = FromDIP(6);
    const int icon = FromDIP(24);
    const wxSize button(icon + FromDIP(8), icon + FromDIP(8));
    // The preview takes the place of frame 1011.
    auto* previewFrame = new wxStaticText(this, kSelPreviewFrame, wxString(), wxPoint(gap, gap), frame);
    // The frame stays hidden because it only marks the place and size of the preview.
    previewFrame->Hide();
    const int row = gap + frame.y + gap;
    int x = gap;
    // Places a button at x and moves x on past it, so the order of the calls is the order of the
    // buttons from left to right.
    auto makeButton = [&](int id, int iconId, unsigned style) {
        auto* b = new CIconButton(this, id, wxString());
        b->SetSize(x, row, button.x, button.y);
        b->ModifyButtonStyle(style, 0);
        SetButtonIcon(b, DrawPopupIcon(iconId, icon), wxSize(icon, icon));
        x += button.x + gap;
        return b;
    };
    m_playPause = makeButton(IDC_POPUP_PLAY_PAUSE, ICON_PLAY, ICONBUTTON_THEMED);
    auto* position = new wxSlider(this, kSelPosition, 0, 0, 1, wxPoint(x, row), wxSize(frame.x / 2, button.y));
    x += position->GetSize().x + gap;
    // The starting text has the full "mm:ss/mm:ss" form, so the width measured from it leaves room
    // for later times before the volume button.
    m_readOut = new wxStaticText(this, kPopupReadOutWindowId, "00:00/00:00", wxPoint(x, row + gap));
    m_readOut->SetForegroundColour(wxColour(128, 128, 128));
    x += m_readOut->GetBestSize().x + gap;
    m_volume = makeButton(IDC_POPUP_VOLUME, ICON_VOLUME, ICONBUTTON_THEMED);
    m_fullScreenButton = makeButton(IDC_POPUP_FULL_SCREEN, ICON_FULL_SCREEN, ICONBUTTON_THEMED);
    // Lines the Close button up with the preview's right edge unless the row already reaches
    // further. At 96 DPI that is 6 + 640 - 32 = 614, so the button ends at 646 and the client area
    // becomes 652 by 410.
    x = std::max(x, gap + frame.x - button.x);
    m_close = makeButton(IDC_POPUP_CLOSE, ICON_CLOSE, ICONBUTTON_THEMED | ICONBUTTON_NOFACE);
    SetClientSize(std::max(gap + frame.x + gap, x), row + button.y + gap);

    // The volume slider opens above its button.
    m_volumeSlider = new CPVWSliderCtrl(this, kSelVolume);
    // The slider lies over the lower part of the preview, which is why OnVolumeButton raises it
    // when it opens.
    m_volumeSlider->SetSize(m_volume->GetPosition().x, row - FromDIP(110), button.x, FromDIP(110));
    m_volumeSlider->Hide();

    m_fullScreenButton->SetToolTip(Text(50180, "Full Screen"));
    m_volume->SetToolTip(Text(60304, "Volume"));
    m_volumeSlider->SetToolTip(Text(60304, "Volume"));
    m_close->SetToolTip(Text(60156, "Close"));
    position->SetToolTip(Text(64355, "Current Media Position"));
    CentreOnParent();
}

void CPopupVideoWnd::UpdatePlayPauseIcon(bool playing)
{
    if (!m_playPause)
        return;
    const int icon = FromDIP(24);
    SetButtonIcon(m_playPause, DrawPopupIcon(playing ? ICON_PAUSE : ICON_PLAY, icon), wxSize(icon, icon));
    m_playPause->SetToolTip(playing ? Text(41855, "Pause") : Text(41854, "Play"));
}

void CPopupVideoWnd::OnPlayPause()
{
    // The state is read before it is changed, and the icon is then set from the state asked for,
    // since a clip may not report the change immediately.
    CMotionManager* motion = GetMotion(m_layer);
    const bool playing = motion && motion->IsPlaying();
    // A press by the user ends the automatic start; otherwise the next tick could start a clip
    // that was just paused.
    m_startPending = false;
    if (playing)
        Pause();
    else
        Play();
    UpdatePlayPauseIcon(!playing);
}

void CPopupVideoWnd::OnVolumeButton()
{
    if (!m_volumeSlider)
        return;
    if (m_volumeSlider->IsShown()) {
        m_volumeSlider->Hide();
    } else {
        m_volumeSlider->Show();
        m_volumeSlider->Raise();
        // Without the focus the slider would get no kill-focus event and would not close when the
        // user clicks another control.
        m_volumeSlider->SetFocus();
    }
}

bool CPopupVideoWnd::ProcessEvent(wxEvent& event)
{
    const bool handled = wxDialog::ProcessEvent(event);
    // The engine's position tick first, then the read-out and the end test.
    if (event.GetEventType() == wxEVT_TIMER && event.GetId() == kSelPositionTimerId)
        OnReadOutTick();
    return handled;
}

long CPopupVideoWnd::ReadOutPosition()
{
    return GetMediaPosition(m_layer);
}

long CPopupVideoWnd::ReadOutLength()
{
    CMotionManager* motion = GetMotion(m_layer);
    return motion ? LayerClipLength(*motion) : 0;
}

bool CPopupVideoWnd::ReadOutPlaying()
{
    CMotionManager* motion = GetMotion(m_layer);
    return motion && motion->IsPlaying();
}

wxString CPopupVideoWnd::GetReadOut() const
{
    return m_readOut ? m_readOut->GetLabel() : wxString();
}

void CPopupVideoWnd::OnReadOutTick()
{
    // A tick that arrives after the window has ended must not start the clip again.
    if (m_ended)
        return;
    const long position = ReadOutPosition();
    const long length = ReadOutLength();
    // The retry stops as soon as the clip is seen playing. A clip that stands still past position
    // 0 has already run, so it is not started again here.
    if (m_startPending) {
        if (ReadOutPlaying())
            m_startPending = false;
        else if (position <= 0)
            Play();
    }
    const wxString text = FormatPopupReadOut(position, length);
    // The label is set only when its text changes, which spares a redraw on the ticks within the
    // same second.
    if (m_readOut && m_readOut->GetLabel() != text)
        m_readOut->SetLabel(text);
    // A position read at the end may stop short of the probed length or pass it.
    if (length > 0 && position >= length && !ReadOutPlaying()) {
        if (m_fullScreen)
            LeaveFullScreen();
        EndWindow();
    }
}

void CPopupVideoWnd::EndWindow()
{
    if (m_ended)
        return;
    // Set before the loop ends, because the clip's end event, the tick and the Close button can
    // each get here; later calls return above. A window that was opened without ShowModal is only
    // hidden.
    m_ended = true;
    m_hintTimer.Stop();
    if (IsModal())
        EndModal(IDCANCEL);
    else
        Hide();
}

bool CPopupVideoWnd::AddHintPage()
{
    // The hint page is added once and stays in the cue, so a second change to full screen finds
    // two pages and adds none.
    if (!m_cue || m_cue->Slides.GetSize() != 1)
        return false;
    CVerse hint(SlideText);
    hint.Background.SetSourceType(kSourceInheritCue);
    // Centred white text at 24 points, as \fs counts half points. The face name and the translated
    // text are escaped so that a brace or backslash in them cannot break the RTF groups.
    hint.Text = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss " + EscapeRtf(ResolveHintFace()) +
                ";}}{\\colortbl;\\red255\\green255\\blue255;}\\pard\\qc\\f0\\fs48\\cf1 " +
                EscapeRtf(Text(57684, "Press Esc to exit full screen mode")) + "\\par}";
    m_cue->Slides.Add(hint);
    return true;
}

void CPopupVideoWnd::ShowPage(int page)
{
    // Showing a page again leaves the preview's clip paused at its picture; a clip that
    // was playing goes on, since full screen hides the Play button.
    CMotionManager* motion = GetMotion(m_layer);
    // Must be read before the refresh, which leaves the clip paused. Callers make sure that m_cue
    // exists.
    const bool playing = motion && motion->IsPlaying();
    m_cue->SetCurrentPage(page);
    RefreshPreview(kSelShowForeground | kSelShowBackground);
    if (playing)
        Play();
}

void CPopupVideoWnd::EnterFullScreen()
{
    if (m_fullScreen)
        return;
    wxRect screen;
    // The monitor with the control role is used if its rectangle has a size; otherwise the display
    // the dialog is on, or display 0 if that is not known.
    if (const CMonitorInfo* monitor = TheMonitorConfig().GetMonitorByRole(ROLE_CONTROL);
        monitor && monitor->m_rcMonitor.Width() > 0 && monitor->m_rcMonitor.Height() > 0) {
        const MonitorRect& r = monitor->m_rcMonitor;
        screen = wxRect(r.left, r.top, r.Width(), r.Height());
    } else {
        const int index = wxDisplay::GetFromWindow(this);
        screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
    }
    CPreviewWnd* preview = GetPreviewWnd();
    // Both rectangles are saved before anything is resized, for LeaveFullScreen to put back.
    if (preview)
        m_savedPreviewRect = preview->GetRect();
    m_savedDialogRect = GetRect();
    for (int id : kHiddenInFullScreen)
        if (wxWindow* w = FindWindow(id))
            w->Hide();
    if (m_volumeSlider)
        m_volumeSlider->Hide();
    Freeze();
    SetSize(screen);
    if (preview) {
        // Comes after the dialog's own resize, since the client size read here has to be the
        // full-screen one.
        preview->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
        preview->Reposition();
    }
    AddHintPage();
    // Tests the page count rather than AddHintPage's result, which is false when the page is there
    // from an earlier time.
    if (m_cue && m_cue->Slides.GetSize() > 1) {
        ShowPage(1);
    }
    Thaw();
    Refresh();
    m_hintTimer.StartOnce(kPopupHintMs);
    m_fullScreen = true;
}

void CPopupVideoWnd::OnHintTimer()
{
    m_hintTimer.Stop();
    if (m_cue)
        ShowPage(0);
}

void CPopupVideoWnd::LeaveFullScreen()
{
    if (!m_fullScreen)
        return;
    // A hint timer still running would otherwise refresh the page again after the window is back
    // to normal.
    m_hintTimer.Stop();
    Freeze();
    // Page 1 is still current only if full screen ends before the hint has timed out; otherwise
    // the refresh is spared.
    if (m_cue && m_cue->GetCurrentPage(true) == 1)
        ShowPage(0);
    SetSize(m_savedDialogRect);
    if (CPreviewWnd* preview = GetPreviewWnd()) {
        preview->SetSize(m_savedPreviewRect);
        preview->Reposition();
    }
    // The volume slider is not in this list, so it stays closed until its button is pressed.
    for (int id : kHiddenInFullScreen)
        if (wxWindow* w = FindWindow(id))
            w->Show();
    Thaw();
    m_fullScreen = false;
}

void CPopupVideoWnd::OnCharHook(wxKeyEvent& event)
{
    // Not skipping the event keeps Esc from also pressing the Close button, so the first Esc only
    // leaves full screen and a second one closes the window.
    if (event.GetKeyCode() == WXK_ESCAPE && m_fullScreen) {
        LeaveFullScreen();
        return;
    }
    event.Skip();
}
