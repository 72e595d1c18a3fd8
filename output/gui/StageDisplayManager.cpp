#include "output/gui/StageDisplayManager.h"

#include "model/Item.h"
#include "output/StageSnapshot.h"
#include "output/gui/StageWnd.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace {

// The stage display's frame: no border, no task-bar entry, never the parent of a dialog,
// and it never keeps the program running once the main window has gone.
class CStageDisplayFrame : public wxFrame {
public:
    CStageDisplayFrame(const wxRect& rect, bool topmost)
        : wxFrame(nullptr, wxID_ANY, wxS("Stage Display"), rect.GetPosition(), rect.GetSize(),
                  wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxCLIP_CHILDREN |
                      (topmost ? wxSTAY_ON_TOP : 0))
    {
        // Dialogs without a parent of their own must not open over the stage.
        SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
        SetBackgroundColour(*wxBLACK);
    }
    bool ShouldPreventAppExit() const override { return false; }
};

wxRect ToWxRect(const MonitorRect& r)
{
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

bool EncodeJpeg(const CRgbaPicture& picture, std::string& bytes)
{
    if (!picture.IsOk())
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    wxImage image(picture.GetWidth(), picture.GetHeight(), false);
    unsigned char* rgb = image.GetData();
    const std::vector<uint8_t>& src = picture.Pixels();
    for (size_t i = 0, o = 0; i < src.size(); i += 4, o += 3) {
        rgb[o] = src[i];
        rgb[o + 1] = src[i + 1];
        rgb[o + 2] = src[i + 2];
    }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 95);
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_JPEG))
        return false;
    bytes.resize(size_t(out.GetSize()));
    out.CopyTo(bytes.data(), bytes.size());
    return true;
}

} // namespace

CStageDisplayManager::CStageDisplayManager() : m_offscreen(std::make_unique<CStageRenderer>()) {}

CStageRenderer& CStageDisplayManager::Renderer()
{
    // Without a window the picture is still made, for the snapshot.
    if (m_window)
        return *m_window;
    return *m_offscreen;
}

CStageDisplayManager::~CStageDisplayManager() = default;

CStageDisplaySettings CStageDisplayManager::Settings() const
{
    return m_hooks.settings ? m_hooks.settings() : CStageDisplaySettings{};
}

bool CStageDisplayManager::CreateFrame(const MonitorRect& rect, bool topmost)
{
    auto* frame = new CStageDisplayFrame(ToWxRect(rect), topmost);
    auto* window = new CStageDisplay;
    if (!window->CreateDisplay(frame, Settings().hideCursor)) {
        delete window;
        frame->Destroy();
        return false;
    }
    // The window fills the frame; the operator never works in it.
    frame->Bind(wxEVT_SIZE, [frame, window](wxSizeEvent& event) {
        event.Skip();
        window->SetSize(frame->GetClientSize());
    });
    // The live cue shown so far went to the off-screen picture; the window takes it over,
    // so the stage shows it at once rather than at the next fire.
    StageNextItem next;
    if (const CMainItem* following = m_offscreen->GetNextItem())
        next = StageNextItem{following, following->GetCurrentPage(true)};
    window->SetItems(m_offscreen->GetCurrentItem(), next);
    m_offscreen->SetItems(nullptr, StageNextItem{});
    m_frame = frame;
    m_window = window;
    frame->ShowWithoutActivating();
    frame->Enable(false);
    return true;
}

void CStageDisplayManager::UpdateStageWindow()
{
    const CMonitorConfig& config = TheMonitorConfig();
    const CMonitorInfo* stage = config.GetMonitorByRole(ROLE_STAGE);
    if (!stage || config.GetDisplayMode() != 3) {
        if (m_frame)
            m_frame->Hide();
        return;
    }
    const MonitorRect target = stage->m_rcMonitor;
    const CStageDisplaySettings settings = Settings();
    if (m_frame) {
        long style = m_frame->GetWindowStyleFlag();
        style = settings.alwaysOnTop ? (style | wxSTAY_ON_TOP) : (style & ~long(wxSTAY_ON_TOP));
        if (style != m_frame->GetWindowStyleFlag())
            m_frame->SetWindowStyleFlag(style);
        if (m_frame->GetRect() != ToWxRect(target)) {
            m_frame->Hide();
            m_frame->SetSize(ToWxRect(target));
        }
        if (m_window)
            m_window->SetHideCursor(settings.hideCursor);
    } else if (!CreateFrame(target, settings.alwaysOnTop)) {
        return;
    }
    RelayoutAllStageWindows();
    if (!m_frame->IsShown())
        m_frame->ShowWithoutActivating();
}

void CStageDisplayManager::ShowItem(const CMainItem* cue, const StageNextItem& next)
{
    CStageRenderer& renderer = Renderer();
    renderer.SetItems(cue, next);
    // With no stage window on the screen and no remote client to hand "stage.jpg" to, no
    // one looks at the picture: it is painted when the window is laid out.
    const bool shown = m_window && TheMonitorConfig().GetDisplayMode() == 3;
    const bool serverOn = Settings().serverOn;
    if (!shown && !serverOn)
        return;
    if (!renderer.PaintLayout(true))
        return;
    if (shown)
        m_window->Refresh(false);
    if (serverOn)
        SaveSnapshot();
}

bool CStageDisplayManager::SaveSnapshot()
{
    const CRgbaPicture& picture = Renderer().GetPicture();
    std::string bytes;
    if (!m_hooks.snapshotPath || !EncodeJpeg(picture, bytes))
        return false;
    return WriteSnapshotUnderLock(m_snapshotLock, m_hooks.snapshotPath(), bytes);
}

void CStageDisplayManager::ShowStageWindow(bool show)
{
    if (!m_frame)
        return;
    if (show)
        m_frame->ShowWithoutActivating();
    else
        m_frame->Hide();
}

void CStageDisplayManager::RepaintStageWindow()
{
    if (m_window)
        m_window->Repaint();
}

void CStageDisplayManager::DestroyWindow()
{
    if (m_frame)
        m_frame->Destroy();
    m_frame = nullptr;
    m_window = nullptr;
}

CStageDisplayManager& TheStageDisplayManager()
{
    static CStageDisplayManager manager;
    return manager;
}
