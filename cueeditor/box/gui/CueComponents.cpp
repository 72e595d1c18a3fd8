/*
 * Runs the tabs of the cue properties box, where one component per page owns a tab button, a
 * property grid with its builder and a navigation bar. CreatePage ties a component to the edit
 * context and makes or reuses those windows. ShowPage then shows or hides them by comparing the
 * context's current page with the component's own, and fills the grid when its page comes up.
 * ReleasePage drops the builder but keeps the windows, so the next CreatePage can take them over.
 * CreatePage calls ReleasePage itself before it makes anything.
 */
#include "cueeditor/box/gui/CueComponents.h"

#include "controls/gui/ControlHooks.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/BGGridBuilder.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "cueeditor/grid/gui/CueGridBuilder.h"
#include "cueeditor/grid/gui/DataGridBuilder.h"
#include "cueeditor/grid/gui/FGGridBuilder.h"
#include "cueeditor/grid/gui/STGridBuilder.h"
#include "cueeditor/grid/gui/StageGridBuilder.h"
#include "cueeditor/grid/gui/NavigationBar.h"
#include "model/Item.h"

#include <wx/propgrid/propgrid.h>
#include <wx/wupdlock.h>

#include <utility>

namespace {

// Indexed directly by ComponentKind, so the order must follow that enum's values. A kind without
// an entry here would read 0, and CreateTabButton then sets no icon.
constexpr int kIconIds[kComponentCount] = {651, 652, 654, 673, 657, 682, 658, 323, 156};

} // namespace

CTabButton::CTabButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxRect& rect)
    : CXTDragDropButton(parent, id, label, rect.GetPosition(), rect.GetSize(), wxBU_EXACTFIT | wxBORDER_NONE)
{
}

void CTabButton::SetChecked(bool checked)
{
    // ShowPage calls this at every page change, so an unchanged state returns before the font is
    // set and the button repainted.
    if (m_checked == checked)
        return;
    m_checked = checked;
    wxFont font = GetFont();
    font.SetWeight(checked ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    SetFont(font);
    Refresh();
}

void CTabButton::SetIcon(const wxBitmapBundle& icon)
{
    // An invalid bundle leaves m_hasIcon untouched, so PlaceTabButton reserves no width for an
    // icon that isn't there.
    if (!icon.IsOk())
        return;
    SetBitmap(icon);
    m_hasIcon = true;
}

CBaseComponent::CBaseComponent(ComponentKind kind)
    : m_kind(kind), m_font(wxFontInfo(wxSize(0, ScaleByDpi(16))).Family(wxFONTFAMILY_SWISS).FaceName("Arial"))
{
}

CBaseComponent::~CBaseComponent()
{
    if (m_button)
        m_button->Destroy();
    m_button = nullptr;
    m_builder.reset();
    if (m_spareGrid)
        m_spareGrid->Destroy();
    m_spareGrid = nullptr;
    if (m_bar)
        m_bar->Destroy();
    m_bar = nullptr;
}

// Hint 0 re-reads the values of the current page and hint 1 switches pages; other hints are
// ignored.
void CBaseComponent::Update(int hint)
{
    if (hint == 0)
        Refresh();
    else if (hint == 1)
        ShowPage();
}

// Without a copy, cueType and isTextItem keep the defaults of ComponentQuery, while the view mode
// and page still come from the context.
ComponentQuery CBaseComponent::Query() const
{
    ComponentQuery q;
    q.hasCopy = m_context && m_context->copy;
    if (q.hasCopy) {
        q.cueType = m_context->copy->GetCueType();
        q.isTextItem = m_context->copy->IsTextItem();
    }
    if (m_context) {
        q.multiple = m_context->multiple;
        q.viewMode = m_context->viewMode;
        q.currentPage = m_context->page;
    }
    return q;
}

// m_made is tested first, so after ReleasePage this returns false without reading the old context
// pointer.
bool CBaseComponent::IsAvailable() const
{
    // A kept page's windows without a cue of their own show nothing.
    return m_made && IsAvailableForCue();
}

// Leaves m_made out on purpose: CreatePage asks this before it sets that flag. For a sound control
// cue m_enabled is false, so the background component, for example, is refused here before
// IsComponentAvailable is asked.
bool CBaseComponent::IsAvailableForCue() const
{
    ComponentQuery q = Query();
    // The enabled flag of the component, set when its page was created.
    if (!m_enabled && m_kind != ComponentCue && m_kind != ComponentSoundControl && m_kind != ComponentScriptControl)
        return false;
    return IsComponentAvailable(m_kind, q);
}

wxString CBaseComponent::GetCaption() const
{
    return ComponentCaption(m_kind);
}

int CBaseComponent::GetIconId() const
{
    return kIconIds[m_kind];
}

// The stage, command and data pages are hidden in the simple view; the other pages show whenever
// they are available.
bool CBaseComponent::IsShown() const
{
    if (!IsAvailable())
        return false;
    const int page = Page();
    if (page == PageStage || page == PageCommand || page == PageData)
        return m_context && m_context->viewMode != ViewSimple;
    return true;
}

// A page hidden by the view mode is not current even if the context still names it, so its grid
// and bar stay hidden too.
bool CBaseComponent::IsCurrent() const
{
    return m_context && IsShown() && m_context->page == Page();
}

// The tab row's parent stands for the box; a missing row or parent counts as not shown.
bool CBaseComponent::BoxShown(const CuePageControls& controls)
{
    wxWindow* row = controls.windows[0];
    return row && row->GetParent() && row->GetParent()->IsShown();
}

void CBaseComponent::CreatePage(CueEditContext* context, const CuePageControls& controls, int* stateWord)
{
    // While the box is visible the old windows stay on screen until the new cue takes them over,
    // or until HideKeptWindows removes them because this component has no page for it.
    ReleasePage(!BoxShown(controls));
    const int type = context && context->copy ? context->copy->GetCueType() : -1;
    m_enabled = type != CueTypeScriptControl && type != CueTypeSoundControl;
    if (!context) {
        HideKeptWindows();
        return;
    }
    m_context = context;
    m_stateWord = stateWord;
    // The check reads m_context and m_enabled, so both must be set above it.
    if (!IsAvailableForCue()) {
        HideKeptWindows();
        return;
    }
    // Set before the tab button is made, because IsShown and PlaceTabButton give up while it is
    // false.
    m_made = true;
    CreateTabButton(controls.windows[0]);
    if (CreateGridBuilder(controls.windows[1]))
        CreateNavigationBar(controls.windows[4]);
}

// Gives up the cue but not the windows: the builder hands back its grid, which is parked in
// m_spareGrid for the next builder. With keepShown nothing is hidden here, and m_keptShown records
// that for the steps that follow.
void CBaseComponent::ReleasePage(bool keepShown)
{
    if (!m_made && !m_builder)
        return;
    m_made = false;
    m_keptShown = keepShown;
    if (m_builder) {
        if (wxPropertyGrid* grid = m_builder->ReleaseGrid(keepShown)) {
            // Only one grid is kept, so a different one already parked is destroyed first.
            if (m_spareGrid && m_spareGrid != grid)
                m_spareGrid->Destroy();
            m_spareGrid = grid;
        }
        m_builder.reset();
    }
    if (m_bar) {
        if (!keepShown)
            m_bar->Hide();
        // Its categories went with the grid's items.
        m_bar->RefreshCategories();
    }
    if (m_button && !keepShown) {
        m_button->Hide();
        m_button->SetChecked(false);
    }
}

// Acts only if the last release left windows on screen, and clears the flag so that a second call
// does nothing.
void CBaseComponent::HideKeptWindows()
{
    if (!m_keptShown)
        return;
    m_keptShown = false;
    for (wxWindow* window : {static_cast<wxWindow*>(m_button), static_cast<wxWindow*>(m_bar),
                             static_cast<wxWindow*>(m_spareGrid)})
        if (window)
            window->Hide();
    if (m_button)
        m_button->SetChecked(false);
}

// Passes the parked grid on and clears the member in one step, so this component no longer hides
// or destroys a grid the builder is using. Callers do this before Create.
void CBaseComponent::TakeSpareGrid(CCuePropertiesGridBuilder& builder)
{
    if (m_spareGrid)
        builder.ReuseGrid(std::exchange(m_spareGrid, nullptr));
}

void CBaseComponent::AddCategories() const
{
    // Without a grid the flag stays false, so a later call can still add the categories.
    if (m_categoriesBuilt || !m_builder || !m_builder->GetGrid())
        return;
    m_categoriesBuilt = true;
    // Filled frozen: the grid sizes itself once, not again at each item added.
    wxWindowUpdateLocker frozen(m_builder->GetGrid());
    m_builder->BuildCategories();
}

void CBaseComponent::CreateTabButton(wxWindow* row)
{
    if (!row || !row->GetParent())
        return;
    // The button must be a sibling of the row, since it is placed in the row's coordinates; one
    // under another parent is made anew.
    if (m_button && m_button->GetParent() != row->GetParent()) {
        m_button->Destroy();
        m_button = nullptr;
    }
    if (!m_button) {
        m_button = new CTabButton(row->GetParent(), ComponentButtonId(m_kind), GetCaption(), row->GetRect());
        m_button->SetFont(m_font);
        if (GetIconId() > 0)
            m_button->SetIcon(LoadEditorIcon(GetIconId()));
    } else {
        m_button->SetSize(row->GetRect());
    }
    m_button->Show(IsShown());
    m_button->SetChecked(IsCurrent());
    if (IsShown())
        PlaceTabButton(row);
}

// Cuts the button from the left end of the row and moves the row past it, so the next component's
// button follows on. With the row at x 10, a caption 40 wide and an icon of 16, the width is 40 +
// 10 + 16 = 66 and the row moves to 77. The row stays moved, so a new round of placing needs it
// back at its start.
void CBaseComponent::PlaceTabButton(wxWindow* row)
{
    if (!m_button || !row || !m_made)
        return;
    if (IsShown()) {
        // The caption and font never change: measured once, by the button's own text
        // layout (a device context costs more than the rest of the placing).
        if (m_tabWidth <= 0) {
            m_tabWidth = m_button->GetTextExtent(GetCaption()).x + 10;
            if (m_button->HasIcon())
                m_tabWidth += ScaleByDpi(16);
        }
        const int width = m_tabWidth;
        const wxRect rowRect = row->GetRect();
        m_button->SetSize(rowRect.x, rowRect.y, width, rowRect.height);
        row->Move(rowRect.x + width + 1, rowRect.y);
    }
    if (IsAvailable())
        m_button->Show(IsShown());
}

// True also covers a page without a builder or a failed Create; CreateNavigationBar checks for the
// grid itself.
bool CBaseComponent::CreateGridBuilder(wxWindow* placeholder)
{
    if (!placeholder || !m_context || m_builder)
        return false;
    m_builder = MakeGridBuilder(Page(), *m_context);
    if (!m_builder)
        return true;
    TakeSpareGrid(*m_builder);
    // The categories come when the page is first shown: most opens show one page only.
    m_categoriesBuilt = false;
    // A grid kept on screen stays visible until ShowPage decides, instead of vanishing in between.
    if (m_builder->Create(placeholder, m_context, m_stateWord) && !m_keptShown)
        m_builder->ShowGrid(false);
    return true;
}

void CBaseComponent::CreateNavigationBar(wxWindow* placeholder)
{
    if (!placeholder || !m_builder || !m_builder->GetGrid())
        return;
    // A bar belongs to one grid. If the grid was reused the bar still fits and needs only its
    // categories read again; otherwise it is replaced.
    if (m_bar && m_bar->GetGrid() == m_builder->GetGrid()) {
        m_bar->RefreshCategories();
        if (!m_keptShown)
            m_bar->Hide();
        return;
    }
    if (m_bar)
        m_bar->Destroy();
    m_bar = new CNavigationBar(m_builder->GetGrid(), placeholder->GetParent());
    m_bar->PlaceOverWindow(placeholder);
    m_bar->Hide();
}

void CBaseComponent::ShowPage()
{
    if (!IsAvailable())
        return;
    // From here visibility follows the current page, so a later HideKeptWindows has nothing left
    // to hide.
    m_keptShown = false;
    const bool current = IsCurrent();
    if (m_button)
        m_button->SetChecked(current);
    if (m_builder)
        m_builder->ShowGrid(current);
    if (m_bar)
        m_bar->Show(current);
    // A grid the page has no builder for now never shows.
    if (m_spareGrid)
        m_spareGrid->Hide();
    if (current && m_builder) {
        // Built every time: the grid's lists of the script's cues follow the script.
        // Filled frozen, so the grid paints once when done, not half-built whenever an
        // item's choices are set.
        {
            // AddCategories takes a lock of its own inside this one; freezes nest, so painting
            // resumes only when the outer lock ends.
            wxWindowUpdateLocker frozen(m_builder->GetGrid());
            AddCategories();
            m_builder->Build();
        }
        if (m_bar)
            m_bar->RefreshCategories();
    }
}

// Other pages need no refresh, because ShowPage builds their contents again when they come up.
void CBaseComponent::Refresh()
{
    if (IsCurrent() && m_builder)
        m_builder->RefreshGrid();
}

// Returns false for a page that isn't current, so a change is handled only by the component whose
// grid is showing.
bool CBaseComponent::HandleGridNotify(int code, wxPGProperty* item)
{
    return IsCurrent() && m_builder && m_builder->OnItemValueChanged(code, item);
}

CSoundControlComponent::CSoundControlComponent() : COtherComponent(ComponentSoundControl) {}

// Unlike the base version, fills the grid at once. Setting m_categoriesBuilt makes the
// AddCategories call in ShowPage return early, though Build still runs there.
bool CSoundControlComponent::CreateGridBuilder(wxWindow* placeholder)
{
    if (m_builder || !placeholder || !m_context)
        return false;
    auto builder = std::make_unique<CPropertiesSoundControlGridBuilder>();
    // Its items are its page: no categories to add when it shows.
    m_categoriesBuilt = true;
    TakeSpareGrid(*builder);
    if (builder->Create(placeholder, m_context, m_stateWord)) {
        builder->BuildItems();
        if (!m_keptShown)
            builder->ShowGrid(false);
    }
    m_builder = std::move(builder);
    return true;
}

CScriptControlComponent::CScriptControlComponent() : COtherComponent(ComponentScriptControl) {}

// Follows the same steps as the sound control page, with the script control builder.
bool CScriptControlComponent::CreateGridBuilder(wxWindow* placeholder)
{
    if (m_builder || !placeholder || !m_context)
        return false;
    auto builder = std::make_unique<CPropertiesScriptControlGridBuilder>();
    // Its items are its page: no categories to add when it shows.
    m_categoriesBuilt = true;
    TakeSpareGrid(*builder);
    if (builder->Create(placeholder, m_context, m_stateWord)) {
        builder->BuildItems();
        if (!m_keptShown)
            builder->ShowGrid(false);
    }
    m_builder = std::move(builder);
    return true;
}

// Buttons take the row's left end in the order they are placed, so a caller walking this list gets
// its tabs left to right in this order.
std::vector<std::unique_ptr<CBaseComponent>> MakeCueComponents()
{
    std::vector<std::unique_ptr<CBaseComponent>> list;
    list.push_back(std::make_unique<CCueComponent>());
    list.push_back(std::make_unique<CFGComponent>());
    list.push_back(std::make_unique<CBGComponent>());
    list.push_back(std::make_unique<CSTComponent>());
    list.push_back(std::make_unique<CCommandComponent>());
    list.push_back(std::make_unique<CStageComponent>());
    list.push_back(std::make_unique<CDataComponent>());
    list.push_back(std::make_unique<CSoundControlComponent>());
    list.push_back(std::make_unique<CScriptControlComponent>());
    return list;
}

// The foreground page depends on the copy: a text item gets its own builder, while other cues, or
// no copy, share the background builder in foreground mode. That is why builders are made per cue
// while grids are reused. Null means the page has no grid from here; the sound and script control
// components make their builders themselves.
std::unique_ptr<CCuePropertiesGridBuilder> MakeGridBuilder(int page, const CueEditContext& context)
{
    switch (page) {
    case PageCue: return std::make_unique<CPropertiesCueGridBuilder>();
    case PageForeground:
        if (context.copy && context.copy->IsTextItem())
            return std::make_unique<CPropertiesFGGridBuilder>();
        return std::make_unique<CPropertiesBGGridBuilder>(CPropertiesBGGridBuilder::ModeForeground);
    case PageStage: return std::make_unique<CPropertiesGridStageBuilder>();
    case PageBackground: return std::make_unique<CPropertiesBGGridBuilder>(CPropertiesBGGridBuilder::ModeBackground);
    case PageSoundtrack: return std::make_unique<CPropertiesSTGridBuilder>();
    case PageCommand: return std::make_unique<CPropertiesCommandGridBuilder>();
    case PageData: return std::make_unique<CPropertiesDataGridBuilder>();
    default: return nullptr;
    }
}
