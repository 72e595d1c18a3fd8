/*
 * Lets the user choose, for up to three displays, which one is primary, which are attached, and
 * their role, resolution and colour depth. Each view keeps one record: clicks are read into it,
 * the controls are set from it, and the page is then told. The page gathers the records, has the
 * roles settled across them and hands changed ones back, which starts another round until no view
 * is reported as changed. Going forward passes the records to the feature registered with the
 * wizard. The page can also show each display's number on its screen for about two seconds.
 */
#include "setup/gui/DisplayPropertiesPage.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/utils.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

// The number stands first so that sscanf with "%d" can read the depth back from the list's text;
// depths other than 8, 16 and 32 get no name after it.
wxString DepthText(int depth)
{
    wxString text = wxString::Format("%d Bit ", depth);
    if (depth == 8)
        text += LoadResString(63784);
    else if (depth == 16)
        text += LoadResString(63785);
    else if (depth == 32)
        text += LoadResString(63786);
    return text;
}

// "%dx%d" read back: width and height, 0 when unreadable.
std::pair<int, int> ReadSize(const wxString& text)
{
    int width = 0, height = 0;
    if (std::sscanf(text.utf8_str(), "%dx%d", &width, &height) != 2)
        return {0, 0};
    return {width, height};
}

// A display's number drawn straight over the screen: white with a black outline. The
// window is shaped to the outlined number, so nothing else of it shows.
class CDisplayNumberWindow : public wxFrame {
public:
    // The number's text starts at textOrigin (screen coordinates).
    CDisplayNumberWindow(const wxPoint& textOrigin, int number, int baseHeight)
        : wxFrame(nullptr, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                  wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_NONE | wxFRAME_SHAPED),
          m_text(wxString::Format("%d", number)),
          m_font(wxFontInfo().Family(wxFONTFAMILY_SWISS).Bold().FaceName("Arial"))
    {
        m_font.SetPixelSize(wxSize(0, std::max(8, ScaleByDpi(baseHeight))));
        wxSize extent;
        GetTextExtent(m_text, &extent.x, &extent.y, nullptr, nullptr, &m_font);
        const wxSize size(extent.x + 2 * kMargin, extent.y + 2 * kMargin);
        // Moved up and left by the margin, so that the text itself begins at textOrigin.
        SetSize(wxRect(textOrigin - wxPoint(kMargin, kMargin), size));
        // The shape: the number and its outline, everything else left out.
        wxBitmap mask(size, 24);
        {
            wxMemoryDC dc(mask);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            dc.SetFont(m_font);
            dc.SetTextForeground(*wxWHITE);
            // 25 copies, shifted by -2 to 2 pixels each way, merge into a number thickened by the
            // outline.
            for (int dx = -kOutline; dx <= kOutline; ++dx)
                for (int dy = -kOutline; dy <= kOutline; ++dy)
                    dc.DrawText(m_text, kMargin + dx, kMargin + dy);
        }
        // Black counts as transparent here, so the window keeps only the pixels the copies
        // touched.
        SetShape(wxRegion(mask, *wxBLACK));
        // wxAutoBufferedPaintDC requires this style, which leaves the background to the paint
        // handler.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
    }

private:
    // Half the outline's width of 5 pixels, and the room left for it around the text.
    static constexpr int kOutline = 2;
    static constexpr int kMargin = 4;

    void Paint()
    {
        // The shape leaves only the outline of the black and the number in white.
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetFont(m_font);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(m_text, kMargin, kMargin);
    }
    wxString m_text;
    wxFont m_font;
};

} // namespace

// ------------------------------------------------------------------------ view

CSelDispProperties::CSelDispProperties(CLauncherDispProperties* page, DisplayDeviceMap* map, int number)
    : wxPanel(page), m_page(page), m_map(map), m_number(number)
{
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(59505) + " " + wxString::Format("%d", number));
    m_group = group->GetStaticBox();
    m_group->SetId(1063);
    wxWindow* box = m_group;
    m_primary = new wxCheckBox(box, 1064, LoadResString(59503) + " (" + LoadResString(59499) + " " + LoadResString(59504) + ")");
    m_attached = new wxCheckBox(box, 1065, LoadResString(63777));
    m_resolutions = new wxChoice(box, 1066);
    m_depths = new wxChoice(box, 1070);
    // wxRB_GROUP starts the group that the next two buttons join, so one of the three is chosen at
    // a time; in this order they stand for roles 1, 2 and 4.
    m_roles[0] = new wxRadioButton(box, 1067, LoadResString(63778), wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    m_roles[1] = new wxRadioButton(box, 1068, LoadResString(63779));
    m_roles[2] = new wxRadioButton(box, 1069, LoadResString(63780));
    m_roles[2]->Hide();
    m_description = new wxStaticText(box, 1216, "");
    const wxSizerFlags item = wxSizerFlags().Expand().Border(wxALL, FromDIP(2));
    group->Add(m_primary, item);
    group->Add(m_attached, item);
    group->Add(new wxStaticText(box, wxID_ANY, LoadResString(63781)), item);
    group->Add(m_resolutions, item);
    group->Add(new wxStaticText(box, wxID_ANY, LoadResString(63782)), item);
    group->Add(m_depths, item);
    for (wxRadioButton* radio : m_roles)
        group->Add(radio, item);
    group->Add(m_description, item);
    SetSizer(group);
    SetMinSize(ConvertDialogToPixels(wxSize(136, 139)));

    // Choosing a resolution stores it in the record and rebuilds the list of depths. The page is
    // not told of a new resolution or depth; it finds them when it next reads the record.
    m_resolutions->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillColorDepths(); });
    m_depths->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        int depth = 0;
        if (m_depths->GetSelection() != wxNOT_FOUND &&
            std::sscanf(m_depths->GetStringSelection().utf8_str(), "%d", &depth) == 1 && depth)
            m_record.record.bitsPerPixel = depth;
    });
    for (wxCheckBox* check : {m_primary, m_attached})
        check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            // Reading comes first: UpdateControls sets the controls from the record and would undo
            // the click if the record did not hold it yet.
            ReadControls();
            UpdateControls();
        });
    for (wxRadioButton* radio : m_roles)
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { RoleClicked(); });
}

void CSelDispProperties::SetRecord(const DisplayWithRole& record)
{
    // Labels and resolutions are rebuilt only for another device; a record of the same device with
    // a new role or state just goes through UpdateControls.
    const bool first = m_record.record.deviceName != record.record.deviceName;
    m_record = record;
    if (first) {
        wxString primaryText = LoadResString(59503) + " (";
        if (m_record.role != 1)
            primaryText += LoadResString(59499) + " ";
        m_primary->SetLabel(primaryText + LoadResString(59504) + ")");
        m_description->SetLabel(
            FormatResString(63783, {m_record.record.monitorDescription, m_record.record.adapterDescription}));
        FillResolutions();
        // No resolution is selected yet, so this fills in 8, 16 and 32; UpdateControls then
        // selects one and fills the list again with the depths that go with it.
        FillColorDepths();
    }
    UpdateControls();
}

void CSelDispProperties::ShowStageRole(bool show)
{
    m_roles[2]->Show(show);
    Layout();
}

void CSelDispProperties::FillResolutions()
{
    m_resolutions->Clear();
    // The pairs hold the height first while the text shows the width first: {1080, 1920} becomes
    // "1920x1080". FillColorDepths has to swap them back for GetColorDepths.
    for (const auto& [height, width] : ::GetResolutions(*m_map, m_record.record.deviceName))
        m_resolutions->Append(wxString::Format("%dx%d", width, height));
}

void CSelDispProperties::FillColorDepths()
{
    std::vector<int> depths;
    const auto [width, height] =
        m_resolutions->GetSelection() != wxNOT_FOUND ? ReadSize(m_resolutions->GetStringSelection())
                                                     : std::pair<int, int>{0, 0};
    if (width && height) {
        m_record.record.width = width;
        m_record.record.height = height;
        depths = GetColorDepths(*m_map, m_record.record.deviceName, {height, width});
    } else {
        depths = {8, 16, 32};
    }
    std::sort(depths.rbegin(), depths.rend());
    m_depths->Clear();
    for (int depth : depths)
        m_depths->Append(DepthText(depth));
    // A depth the list lacks leaves nothing selected, and ReadControls then keeps the record's
    // value.
    m_depths->SetStringSelection(DepthText(m_record.record.bitsPerPixel));
}

void CSelDispProperties::ReadControls()
{
    DisplayDeviceRecord& record = m_record.record;
    if (m_primary->GetValue()) {
        record.primary = record.attached = true;
        m_record.role = 1;
    } else {
        record.primary = false;
        record.attached = m_attached->GetValue();
        m_record.role = m_roles[0]->GetValue() ? 1 : m_roles[1]->GetValue() ? 2 : 4;
    }
    if (m_resolutions->GetSelection() != wxNOT_FOUND) {
        const auto [width, height] = ReadSize(m_resolutions->GetStringSelection());
        if (width && height) {
            record.width = width;
            record.height = height;
        }
    }
    int depth = 0;
    if (m_depths->GetSelection() != wxNOT_FOUND &&
        std::sscanf(m_depths->GetStringSelection().utf8_str(), "%d", &depth) == 1 && depth)
        record.bitsPerPixel = depth;
}

void CSelDispProperties::UpdateControls()
{
    const DisplayDeviceRecord& record = m_record.record;
    const bool enabled = record.attached || record.primary;
    // Set for the general state first; the branches below then lock single controls, and this line
    // frees the role buttons again when a later record allows it.
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_resolutions, m_depths, m_roles[0], m_roles[1], m_roles[2]})
        control->Enable(enabled);
    // The primary mark cannot be cleared in its own view: both boxes are locked, and it goes only
    // when the page hands over a record without it.
    if (record.primary) {
        m_primary->SetValue(true);
        m_primary->Disable();
        m_attached->SetValue(true);
        m_attached->Disable();
        m_roles[0]->SetValue(true);
        m_roles[1]->Disable();
        m_roles[2]->Disable();
    } else {
        m_primary->SetValue(false);
        m_attached->Enable();
        m_attached->SetValue(record.attached);
        m_primary->Enable(record.attached);
        m_roles[m_record.role == 1 ? 0 : m_record.role == 2 ? 1 : 2]->SetValue(true);
        // With role 1 the other two buttons are locked, so the view leaves this role only through
        // a new record from the page.
        if (m_record.role == 1) {
            m_roles[1]->Disable();
            m_roles[2]->Disable();
        }
    }
    // The resolution is selected before the depths are filled, since FillColorDepths works from
    // the selection; ReadControls then takes back what the controls show.
    m_resolutions->SetStringSelection(wxString::Format("%dx%d", record.width, record.height));
    FillColorDepths();
    ReadControls();
    PostChanged();
}

void CSelDispProperties::RoleClicked()
{
    if (m_roles[0]->GetValue()) {
        m_record.role = 1;
        m_roles[1]->Disable();
        m_roles[2]->Disable();
    } else {
        m_record.role = m_roles[1]->GetValue() ? 2 : 4;
    }
    PostChanged();
}

void CSelDispProperties::PostChanged()
{
    // Put off until the current event is done, since the page may answer with SetRecord, which
    // resets these controls. During BuildDisplayViews it also means that the page looks only after
    // all views are in its list. The page only compares self with its views and does not follow
    // the pointer.
    m_page->CallAfter([page = m_page, self = this] { page->ResolveDisplayRoles(self); });
}

// ------------------------------------------------------------------------ page

CLauncherDispProperties::CLauncherDispProperties(CLauncherWizard* sheet) : CLauncherPage(sheet), m_timer(this, 1)
{
    SetMinSize(ConvertDialogToPixels(wxSize(450, 201)));
    Bind(wxEVT_TIMER, &CLauncherDispProperties::OnTimer, this);
}

// The number windows have no parent and would outlive the page, and the cursor would stay hidden.
CLauncherDispProperties::~CLauncherDispProperties() { CloseIdentifyWindows(); }

void CLauncherDispProperties::OnInitPage()
{
    wxBoxSizer* column = MakeColumn();
    auto* title = new wxStaticText(this, 1061, LoadResString(63774));
    SetTitleFont(title);
    column->Add(title, wxSizerFlags().Border(wxALL, FromDIP(8)));
    auto* text = new wxStaticText(this, 1062, LoadResString(63775));
    text->Wrap(ConvertDialogToPixels(wxSize(430, 0)).x);
    column->Add(text, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(8)));
    auto* identify = new wxButton(this, 1070, LoadResString(63776));
    identify->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { IdentifyDisplays(); });
    column->Add(identify, wxSizerFlags().Border(wxALL, FromDIP(8)));
    m_viewRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(m_viewRow, wxSizerFlags(1).Expand());
    if (!GetDisplaySystem().IsAvailable()) {
        identify->Disable();
        column->Add(new wxStaticText(this, wxID_ANY, LoadResString(67200)), wxSizerFlags().Border(wxALL, FromDIP(8)));
    } else {
        BuildDisplayViews();
    }
    auto feature = std::make_unique<CDispSettingsFeature>(&m_map);
    // Taken before the move below hands the object to the sheet, which leaves the local pointer
    // empty; the page does not own the feature.
    m_feature = feature.get();
    Sheet()->AddFeature(DisplaySettingsPageTitle(), std::move(feature));
}

void CLauncherDispProperties::BuildDisplayViews()
{
    const DisplayViews proposed = ProposeDisplayViews(GetDisplayList(m_map, true));
    for (int i = 0; i < 3; ++i) {
        // The first gap ends the row, so the views are numbered from 1 without holes.
        if (!proposed[size_t(i)])
            break;
        auto* view = new CSelDispProperties(this, &m_map, i + 1);
        m_views.push_back(view);
        m_viewRow->Add(view, wxSizerFlags().Border(wxALL, FromDIP(4)));
        view->SetRecord(*proposed[size_t(i)]);
    }
    if (m_views.size() == 3)
        for (CSelDispProperties* view : m_views)
            view->ShowStageRole(true);
}

int CLauncherDispProperties::OnWizardNext()
{
    if (m_feature) {
        m_feature->Select();
        DisplayViews views;
        for (size_t i = 0; i < m_views.size() && i < 3; ++i)
            views[i] = m_views[i]->GetRecord();
        m_feature->SetDisplays(views);
    }
    return 0;
}

int CLauncherDispProperties::OnWizardBack()
{
    // Going back withdraws the selection made by OnWizardNext; the next step forward selects the
    // feature and hands over the records anew.
    if (m_feature)
        m_feature->Deselect();
    return 0;
}

void CLauncherDispProperties::ResolveDisplayRoles(CSelDispProperties* changed)
{
    DisplayViews views;
    int index = -1;
    for (size_t i = 0; i < m_views.size() && i < 3; ++i) {
        views[i] = m_views[i]->GetRecord();
        if (m_views[i] == changed)
            index = int(i);
    }
    // The leading :: picks the free function over this member of the same name. Bit i of the
    // result marks view i as changed: 5 means the first and the third.
    const unsigned result = ::ResolveDisplayRoles(views, index);
    // Changed views get their copies back in the order C, A, B.
    std::vector<int> order = {index, index == 0 ? 1 : 0, index == 2 ? 1 : 2};
    // When the second view was changed, the order is 1, 0, 2. Each SetRecord posts a further call
    // of this method, and the rounds end once no bit is set.
    for (int i : order)
        if (i >= 0 && (result & (1u << i)) && size_t(i) < m_views.size())
            m_views[size_t(i)]->SetRecord(*views[size_t(i)]);
}

void CLauncherDispProperties::IdentifyDisplays()
{
    CloseIdentifyWindows();
    // The mouse cursor is hidden while the numbers show.
    if (!m_cursorHidden) {
        static const wxCursor blank(wxCURSOR_BLANK);
        wxBeginBusyCursor(&blank);
        m_cursorHidden = true;
    }
    m_ticks = 0;
    m_timer.Start(500);
    // The numbers follow the outputs' enumeration order (outputs outside the desktop count
    // but show nothing), not the views'; without the display system, the toolkit's order.
    std::vector<std::pair<int, wxRect>> numbered;
    IDisplaySystem& system = GetDisplaySystem();
    if (system.IsAvailable()) {
        // With three outputs of which the second is not attached, the screens show 1 and 3.
        const std::vector<DisplayDeviceEntry> outputs = system.Enumerate(true);
        for (size_t i = 0; i < outputs.size(); ++i) {
            const DisplayDeviceRecord& record = outputs[i].record;
            if (record.attached)
                numbered.emplace_back(int(i) + 1, wxRect(record.x, record.y, record.width, record.height));
        }
    }
    if (numbered.empty())
        for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
            numbered.emplace_back(int(i) + 1, wxDisplay(i).GetGeometry());
    for (const auto& [number, area] : numbered) {
        // A display of 1920 by 1080 gives base 981, x 672 and y 50. These count from the display's
        // own corner, which is added below because the displays share one coordinate space.
        const int base = int(area.height / 1.1);
        const int halfWidth = area.width / 2, halfHeight = area.height / 2;
        const int x = int(halfWidth * 0.7), y = halfHeight - base / 2;
        auto* window = new CDisplayNumberWindow(wxPoint(area.x + x, area.y + y), number, base);
        window->Show();
        m_identify.push_back(window);
    }
}

void CLauncherDispProperties::OnTimer(wxTimerEvent&)
{
    // Ticks come every 500 ms and find 0, 1, 2 and 3 in m_ticks; the fourth closes the windows,
    // about two seconds after the click.
    if (m_ticks > 2) {
        CloseIdentifyWindows();
        m_timer.Stop();
    }
    ++m_ticks;
}

void CLauncherDispProperties::CloseIdentifyWindows()
{
    // Destroy may delete a top-level window only later, so the pointers are dropped right after
    // and not used again.
    for (wxFrame* window : m_identify)
        window->Destroy();
    m_identify.clear();
    // Each wxBeginBusyCursor needs one matching end; the flag lets this method be called again, as
    // the destructor does, without a second one.
    if (m_cursorHidden) {
        wxEndBusyCursor();
        m_cursorHidden = false;
    }
}
