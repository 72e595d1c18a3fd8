/*
 * Shows the picture of one of several sources, with a check button under it for each enabled
 * source. SetSources stores the list, rebuilds the buttons and hands the active source to the
 * engine; a click goes through OnTool to OnSourceButton, which moves the active flag to the chosen
 * source and tells the engine again. The sources themselves hold that flag, so GetActiveSource
 * looks it up afresh on each call. RecalcLayout divides the client area between picture and bar
 * after a resize or a rebuild of the buttons.
 */
#include "output/gui/Viewer.h"

#include "output/ViewerProperties.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "platform/gui/PngImage.h"
#include "resources/icons/BuiltInIcons.h"

#include <wx/aui/auibar.h>
#include <wx/image.h>
#include <wx/wupdlock.h>

#include <algorithm>

namespace {

// The stage icon at the screen's size; empty when it cannot be read.
wxBitmap StageIcon(int size)
{
    wxImage image = ImageFromPng(GetBuiltInIconStripPng(CViewer::kStageIconId));
    if (!image.IsOk())
        return wxBitmap();
    // Rescale works in place on the local image, which is not used again.
    return wxBitmap(image.Rescale(size, size, wxIMAGE_QUALITY_HIGH));
}

} // namespace

CViewerHooks& ViewerHooks()
{
    // Made on the first call, so it is ready however early another file's static initialisation
    // asks for it.
    static CViewerHooks hooks;
    return hooks;
}

int CViewer::StageIconSize()
{
    const auto& scale = ViewerHooks().scaleByDpi;
    // Without the hook the side stays 16; with it, a screen at 144 DPI gives 24.
    return scale ? scale(16) : 16;
}

CViewer::CViewer() = default;

CViewer::~CViewer()
{
    OnDestroy();
}

bool CViewer::Create(wxWindow* parent, const wxString& name, const wxRect& rect)
{
    if (!wxWindow::Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxCLIP_CHILDREN, name))
        return false;
    // Check buttons with captions (and the stage icon beside them) under the picture.
    m_bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT | wxAUI_TB_HORIZONTAL | wxAUI_TB_NO_AUTORESIZE);
    m_bar->SetName("SourceButtons");
    m_bar->SetToolBitmapSize(wxSize(StageIconSize(), StageIconSize()));
    m_bar->Bind(wxEVT_TOOL, &CViewer::OnTool, this);
    m_bar->Realize();
    Bind(wxEVT_SIZE, &CViewer::OnSize, this);
    m_engine.AttachViewer(this);
    return true;
}

void CViewer::OnSize(wxSizeEvent& event)
{
    // Skipping lets the window's other size handlers run as well.
    event.Skip();
    RecalcLayout();
}

void CViewer::GetPictureRect(wxRect& rect) const
{
    const wxSize client = GetClientSize();
    // A bar without tools takes no height, so a box with no enabled source leaves its whole area
    // to the picture.
    int barHeight = 0;
    if (m_bar && m_bar->IsShown() && m_bar->GetToolCount() > 0)
        barHeight = std::min(client.y, m_bar->GetBestSize().y);
    // A client area of 400 x 300 with a bar 28 high gives a picture of 400 x 272. In a box only 20
    // high the bar is cut to 20 and the picture height is 0.
    rect = wxRect(0, 0, client.x, std::max(0, client.y - barHeight));
}

void CViewer::RecalcLayout()
{
    if (!GetHandle())
        return;
    wxRect picture;
    GetPictureRect(picture);
    const wxSize client = GetClientSize();
    if (m_bar) {
        // The bar paints itself at once on every size change; frozen meanwhile, it is
        // painted with the rest of the box instead.
        wxWindowUpdateLocker frozen(m_bar);
        // GetBottom is the last row inside the rectangle: for a picture 272 high it is 271, so the
        // bar starts at row 272 and takes the remaining 28 of 300.
        m_bar->SetSize(0, picture.GetBottom() + 1, client.x, client.y - picture.height);
    }
    if (wxWindow* child = m_engine.GetChild()) {
        child->SetSize(picture);
        // The output stands in this box when there is no output screen.
        CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
        // The position is relative to the engine's window, which already lies at the picture
        // rectangle, hence 0, 0.
        if (output && output->GetParent() == child) {
            output->SetSize(0, 0, picture.width, picture.height);
            output->Repaint();
        }
    }
    Refresh();
}

void CViewer::OnDestroy()
{
    // The destructor calls this again after an explicit call; the flag makes the second run do
    // nothing.
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_bar) {
        m_bar->Unbind(wxEVT_TOOL, &CViewer::OnTool, this);
        // Only the pointer is dropped: wxWidgets destroys the bar with its parent. Layout and
        // button code test it for null and skip the bar from here on.
        m_bar = nullptr;
    }
    m_sources.clear();
    // The output survives the box: hidden, without a parent of ours.
    ReleaseHostedOutput(this);
}

void CViewer::SetSources(const std::vector<CViewerSource*>& sources)
{
    // Stored first, because both the buttons and GetActiveSource read this list. The pointers are
    // dereferenced without a test, so none may be null and the sources must outlive their stay
    // here.
    m_sources = sources;
    RebuildSourceButtons();
    m_engine.SetSource(GetActiveSource());
    RecalcLayout();
}

void CViewer::RebuildSourceButtons()
{
    if (!m_bar)
        return;
    m_bar->ClearTools();
    const int size = StageIconSize();
    const wxBitmap icon = StageIcon(size);
    m_bar->SetToolBitmapSize(wxSize(size, size));
    for (CViewerSource* source : m_sources) {
        if (!source->IsEnabled())
            continue;
        // Off 96 DPI the captions sit two blanks away from the edge.
        const wxString caption = size != 16 ? "  " + source->GetLabel() : source->GetLabel();
        const bool stage = source->GetDisplay() == ViewerDisplayStage;
        // The source's id doubles as the tool's id, which is how OnTool gets from a click back to
        // the source.
        m_bar->AddTool(source->GetId(), caption, stage ? wxBitmapBundle(icon) : wxBitmapBundle(), caption,
                       wxITEM_CHECK);
        if (source->IsActive())
            m_bar->ToggleTool(source->GetId(), true);
    }
    m_bar->Realize();
    RecalcLayout();
}

void CViewer::OnTool(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < 1 || id > kViewerSourceCount) {
        event.Skip();
        return;
    }
    OnSourceButton(id);
}

void CViewer::OnSourceButton(int id)
{
    CViewerSource* active = GetActiveSource();
    if (active && active->GetId() == id) {
        // The bar toggled the button as it was clicked: it stays checked.
        if (m_bar)
            m_bar->ToggleTool(id, true);
        return;
    }
    CViewerSource* source = FindSource(id);
    // FindSource also finds disabled sources, but those got no button at the last rebuild, so the
    // tool test refuses them.
    if (!m_bar || !m_bar->FindTool(id) || !source)
        return;
    m_bar->ToggleTool(id, true);
    // The new source becomes active before the old one is switched off, so there is no moment
    // without an active source.
    source->SetActive(true);
    if (active) {
        active->SetActive(false);
        m_bar->ToggleTool(active->GetId(), false);
    }
    m_bar->Refresh();
    m_engine.SetSource(GetActiveSource());
}

CViewerSource* CViewer::GetActiveSource() const
{
    const auto it = std::find_if(m_sources.begin(), m_sources.end(),
                                 [](const CViewerSource* s) { return s->IsEnabled() && s->IsActive(); });
    return it == m_sources.end() ? nullptr : *it;
}

CViewerSource* CViewer::FindSource(int id) const
{
    const auto it =
        std::find_if(m_sources.begin(), m_sources.end(), [id](const CViewerSource* s) { return s->GetId() == id; });
    return it == m_sources.end() ? nullptr : *it;
}
