/*
 * Builds a row of six tool buttons above a property grid and turns their clicks into scrolling.
 * The constructor fills the toolbar, then RefreshCategories looks up the Format, In, Play and Out
 * categories in the grid and keeps plain pointers to them. Both the enabled state of the buttons
 * and RunCommand read those pointers, so RefreshCategories has to run again whenever categories of
 * the grid are added, removed or hidden.
 */
#include "cueeditor/grid/gui/NavigationBar.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/CommandPictures.h"
#include "controls/gui/ThemedToolBar.h"

#include <wx/aui/auibar.h>
#include <wx/propgrid/propgrid.h>

namespace {

// Same order as kNavFormat to kNavOut: CategoryOf and RefreshCategories share this index.
constexpr unsigned kCategoryCaptions[4] = {215, 219, 220, 221};
constexpr unsigned kToolTips[6] = {60022, 60023, 60024, 60025, 60026, 60027};
constexpr unsigned kTitle = 60204;   // "Navigation ToolBar"

// The program's own pictures of the six commands.
wxBitmapBundle ToolPicture(int command)
{
    return GetCommandPicture(command, ScaleByDpi(16));
}

} // namespace

CNavigationBar::CNavigationBar(wxPropertyGrid* grid, wxWindow* parent) : CBaseBar(parent), m_grid(grid)
{
    m_toolBar = new CThemedToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT);
    m_toolBar->SetName(LoadResString(kTitle));
    // Counts through the ids, so the six commands have to stay consecutive and in the order of
    // kToolTips.
    for (int command = kNavScrollTop; command <= kNavScrollEnd; ++command) {
        const bool category = command != kNavScrollTop && command != kNavScrollEnd;
        const wxString caption = category ? LoadResString(static_cast<unsigned>(command)).BeforeFirst('\n') : wxString();
        m_toolBar->AddTool(command, caption, ToolPicture(command), LoadResString(kToolTips[command - kNavScrollTop]));
    }
    m_toolBar->Realize();
    AddRow(m_toolBar);
    // The toolkit hands the click over under the toolkit's id of the command.
    m_toolBar->Bind(wxEVT_TOOL, [this](wxCommandEvent& event) { RunCommand(UnmapCommandId(event.GetId())); });
    SetSize(wxSize(ScaleByDpi(185 * 2), 1));
    RefreshCategories();
    SetReady();
}

// For example kNavPlay gives 34963 - 34961 = 2, the third slot. The two scroll commands and
// categories not found give null.
wxPGProperty* CNavigationBar::CategoryOf(int command) const
{
    if (command < kNavFormat || command > kNavOut)
        return nullptr;
    return m_categories[command - kNavFormat];
}

bool CNavigationBar::HasVisibleChild(const wxPGProperty* category)
{
    // Hidden, not collapsed: the button of a collapsed category is what opens it again.
    for (unsigned i = 0; category && i < category->GetChildCount(); ++i)
        if (!category->Item(i)->HasFlag(wxPG_PROP_HIDDEN))
            return true;
    return false;
}

void CNavigationBar::RefreshCategories()
{
    for (int i = 0; i < 4; ++i) {
        // Cleared before the search, so a category that has left the grid leaves null here and not
        // its old pointer.
        m_categories[i] = nullptr;
        if (!m_grid)
            continue;
        const wxString caption = LoadResString(kCategoryCaptions[i]);
        for (wxPropertyGridIterator it = m_grid->GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd(); ++it) {
            // The label is the sole link to the builders: both sides must load the same string,
            // and the first match wins.
            if ((*it)->GetLabel() == caption) {
                m_categories[i] = *it;
                break;
            }
        }
    }
    if (!m_toolBar)
        return;
    for (int command = kNavScrollTop; command <= kNavScrollEnd; ++command)
        m_toolBar->EnableTool(command, IsCommandEnabled(command));
    m_toolBar->Refresh();
}

bool CNavigationBar::IsCommandEnabled(int command) const
{
    if (command == kNavScrollTop || command == kNavScrollEnd) {
        for (wxPGProperty* category : m_categories)
            if (category)
                return true;
        return false;
    }
    wxPGProperty* category = CategoryOf(command);
    return category && HasVisibleChild(category);
}

void CNavigationBar::RunCommand(int command)
{
    if (!m_grid)
        return;
    if (command == kNavScrollTop || command == kNavScrollEnd) {
        const int rows = static_cast<int>(m_grid->GetRoot()->GetChildCount()) > 0 ? m_grid->GetVirtualSize().y : 0;
        if (command == kNavScrollTop || rows == 0) {
            m_grid->Scroll(0, 0);
        } else {
            int unitX = 0, unitY = 0;
            // Scroll counts in scroll units, not pixels: with a height of 1000, rows of 20 and a
            // unit of 10, the last row starts at 980 and the target is 98.
            m_grid->GetScrollPixelsPerUnit(&unitX, &unitY);
            const int lastRowTop = std::max(0, m_grid->GetVirtualSize().y - m_grid->GetRowHeight());
            m_grid->Scroll(0, unitY > 0 ? lastRowTop / unitY : 0);
        }
        return;
    }
    wxPGProperty* category = CategoryOf(command);
    if (!category)
        return;
    // Expanding first gives the grid its full height, so the scroll below can bring the category
    // to the top where its rows allow it.
    m_grid->Expand(category);
    m_grid->EnsureVisible(category);
    int unitX = 0, unitY = 0;
    m_grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY > 0)
        m_grid->Scroll(0, category->GetY() / unitY);
}
