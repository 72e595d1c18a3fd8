/*
 * Shows the palette of cue elements as a list or as icons, from which rows are dragged, activated
 * or put in another order. A row's item data holds its element index, or kNoElement while the
 * element is unavailable; its text still tells which element it is. BeginDrag builds a cue,
 * records the moved row and runs the drag; while that lasts, the list's own drop target accepts it
 * and Drop rearranges the rows. View and order are read from the profile when the pane is built
 * and written back when it is destroyed. The application's part comes through
 * GetElementDeckServices, whose entries are tested before they are called.
 */
#include "decks/gui/ElementPane.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/ModalQuestions.h"
#include "firing/CueKinds.h"
#include "media/MediaData.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/Profile.h"

#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cmath>

namespace {

constexpr const char* kStyleSection = "Element Deck";
constexpr const char* kStyleEntry = "Icon Current Style";
constexpr int kIconSize = 32;
// The insertion bar: 100 long and 2 thick between list rows. In icon view the thickness becomes
// its width, and it is as tall as the icon's rectangle.
constexpr int kBarWidth = 100;
constexpr int kBarHeight = 2;
constexpr int kElementsHelpContext = helptopic::kElementsDeckMenu;

// The pane built last, not owned. The drop target asks it whether a drag began in the palette.
CPaneElements* g_current = nullptr;

// Falls back to the English text when the string table gives an empty string for the id.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

// Null when the application supplies no profile; callers must allow for that.
IProfileValues* Profile()
{
    const ElementDeckServices& services = GetElementDeckServices();
    return services.profile ? services.profile() : nullptr;
}

// The unavailable images 18 to 23 belong to Lyric, Bible, Video DVD, Video Feed,
// Slideshow and PDF.
constexpr int kGreyedKinds[6] = {ElementLyric, ElementBible, ElementVideoDvd, ElementVideoFeed, ElementSlideShow,
                                 ElementPdf};

// Images below kElementCount are the elements in their normal look, and the six after them are the
// greyed ones: kElementCount + 2 is the greyed Video DVD. An image of kElementCount + 6 or more
// would read past the table.
wxBitmap IconOfImage(int image)
{
    const bool greyed = image >= kElementCount;
    const int kind = greyed ? kGreyedKinds[image - kElementCount] : image;
    const ElementDeckServices& services = GetElementDeckServices();
    wxBitmap icon = services.icon ? services.icon(GetCueKindIconId(kind, greyed)) : wxBitmap();
    if (!icon.IsOk()) {
        // A missing icon still yields a bitmap of the right size, so it takes its place in the
        // image list and later images keep their numbers.
        icon = wxBitmap(kIconSize, kIconSize, 24);
        return icon;
    }
    if (icon.GetWidth() != kIconSize || icon.GetHeight() != kIconSize)
        icon = wxBitmap(icon.ConvertToImage().Scale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH));
    return icon;
}

// The palette takes only drags that began in it: its own rows being reordered.
class CElementDropTarget : public wxDropTarget {
public:
    explicit CElementDropTarget(CDraggedList* list) : m_list(list)
    {
        // The same format as BeginDrag's data, without which the toolkit would not offer the drag
        // to this target. The target takes ownership of the object.
        SetDataObject(new wxCustomDataObject(GetScriptClipboardFormat()));
    }
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult) override
    {
        m_list->Refresh();
        m_list->Update();
        return m_list->DragOver(wxPoint(x, y));
    }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override { return m_list->DragOver(wxPoint(x, y)); }
    bool OnDrop(wxCoord x, wxCoord y) override
    {
        const CPaneElements* pane = CPaneElements::Current();
        // The row is moved while the source's drag loop is still running, so the dragging flag is
        // still set for the palette's own drags.
        const bool own = pane && pane->IsDragging();
        if (own)
            m_list->Drop(wxPoint(x, y));
        else
            m_list->RemoveInsertMark();
        return false;   // nothing to read: the row moved here
    }
    // Not reached in a normal drop, since the toolkit asks for data after OnDrop has returned
    // true.
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult) override { return wxDragNone; }
    void OnLeave() override
    {
        m_list->RemoveInsertMark();
        m_list->Refresh();
    }

private:
    CDraggedList* m_list;
};

} // namespace

ElementDeckServices& GetElementDeckServices()
{
    static ElementDeckServices services;
    return services;
}

// Black and white cues are made directly from their command; other commands go through a cue type.
// A command without one gives null, which callers must expect.
std::unique_ptr<CMainItem> CreateElementItem(int command)
{
    if (command == kInsertBlackCommand || command == kInsertWhiteCommand)
        return CreateColourCue(command);
    const int cueType = ElementCommandToCueType(command);
    if (cueType < 0)
        return nullptr;
    return CreateItemByCueType(cueType, true);
}

// ---------------------------------------------------------------- the list

CDraggedList::CDraggedList(CPaneElements* pane, wxWindow* parent, bool iconMode)
    : wxListCtrl(parent, IDC_ELEMENT_LIST, wxDefaultPosition, wxDefaultSize,
                 (iconMode ? wxLC_ICON : wxLC_LIST) | wxLC_SINGLE_SEL | wxLC_AUTOARRANGE | wxBORDER_SUNKEN),
      m_pane(pane), m_iconMode(iconMode)
{
    // The bar is a sibling of the list, not its child, so PlaceBar has to convert positions to the
    // parent's coordinates.
    m_bar = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(kBarWidth, kBarHeight));
    m_bar->SetBackgroundColour(*wxBLACK);
    m_bar->Hide();
    SetDropTarget(new CElementDropTarget(this));
}

// The row under the point, the row count for empty space (meaning after the last row), or -1 for
// an empty list. With five rows, a point on row 2 gives 2 and one on blank space gives 5.
int CDraggedList::TargetRowAt(const wxPoint& point) const
{
    const int count = GetItemCount();
    if (count == 0)
        return -1;
    int flags = 0;
    const long row = HitTest(point, flags);
    return row >= 0 ? static_cast<int>(row) : count;
}

// A row whose rectangle holds the point wins at once; otherwise the row with the nearest centre.
// For centres at (16,16) and (80,16), the point (60,40) is about 50 and 31 away, so the second is
// taken. Equal distances keep the earlier row, and -1 means that no row had a rectangle.
int CDraggedList::InsertMarkAt(const wxPoint& point) const
{
    int best = -1;
    double bestDistance = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        wxRect rect;
        if (!GetItemRect(row, rect))
            continue;
        if (rect.Contains(point))
            return row;
        const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
        const double distance = std::hypot(double(point.x - centre.x), double(point.y - centre.y));
        if (best < 0 || distance < bestDistance) {
            best = row;
            bestDistance = distance;
        }
    }
    return best;
}

bool CDraggedList::IsMarkShown() const
{
    return m_bar && m_bar->IsShown();
}

void CDraggedList::PlaceBar(const wxRect& rect)
{
    // GTK lists draw no insertion mark: a small black window over the list stands in.
    const wxPoint origin = GetPosition();
    // The rectangle comes in the list's coordinates; adding the list's position gives the
    // parent's. The bar overlaps the list, so it must then be raised above it.
    m_bar->SetSize(origin.x + rect.x, origin.y + rect.y, rect.width, rect.height);
    m_bar->Show();
    m_bar->Raise();
}

wxDragResult CDraggedList::DragOver(const wxPoint& point)
{
    if (!m_iconMode) {
        const int target = TargetRowAt(point);
        if (target >= 0) {
            wxRect rect;
            // Past the end, the last row is measured instead and the bar goes under it: a last row
            // at y = 64 with height 32 has its bottom at 95, and the bar is placed at 96.
            const int shown = target < GetItemCount() ? target : GetItemCount() - 1;
            GetItemRect(shown, rect);
            const int bar = target < GetItemCount() ? rect.y : rect.GetBottom() + 1;
            // Drag events arrive in quick succession, so the list is repainted only when the bar
            // changes its height.
            if (bar != m_lastBar) {
                m_lastBar = bar;
                Refresh();
            }
            PlaceBar(wxRect(rect.x, bar, kBarWidth, kBarHeight));
        }
    } else {
        const int mark = InsertMarkAt(point);
        // Kept for Drop, which in icon view works from this mark instead of looking for the
        // nearest icon again.
        m_mark = mark;
        wxRect rect;
        if (mark >= 0 && GetItemRect(mark, rect))
            PlaceBar(wxRect(rect.GetRight() - 1, rect.y, kBarHeight, rect.height));
    }
    const CPaneElements* pane = CPaneElements::Current();
    // Copy matches the copy-only drag that BeginDrag starts. A drag from elsewhere is refused,
    // even though it carries a format this target knows.
    return pane && pane->IsDragging() ? wxDragCopy : wxDragNone;
}

// Reads the rows into memory, reorders them there and writes them back over the same items. Text,
// image and data must travel together, because activation goes by the data and availability by the
// text.
void CDraggedList::MoveRow(int moved, int target)
{
    struct Row {
        wxString text;
        int image;
        long data;
    };
    std::vector<Row> rows;
    for (int row = 0; row < GetItemCount(); ++row) {
        wxListItem item;
        item.SetId(row);
        // GetItem fills in just the fields named in the mask.
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA);
        GetItem(item);
        rows.push_back({item.GetText(), item.GetImage(), static_cast<long>(item.GetData())});
    }
    MoveElementRow(rows, moved, target);
    // Holds back painting, so the half-rewritten list is not seen.
    Freeze();
    for (size_t row = 0; row < rows.size(); ++row) {
        SetItem(static_cast<long>(row), 0, rows[row].text, rows[row].image);
        SetItemData(static_cast<long>(row), rows[row].data);
    }
    Thaw();
}

bool CDraggedList::Drop(const wxPoint& point)
{
    // The row recorded by BeginDrag, not one found from the drop point.
    const int moved = m_moved;
    if (!m_iconMode) {
        RemoveInsertMark();
        const int target = TargetRowAt(point);
        MoveRow(moved, target);
        return true;
    }
    // Read before RemoveInsertMark, which sets the mark back to -1.
    const int mark = m_mark;
    RemoveInsertMark();
    wxRect bounds;
    if (mark >= 0)
        GetItemRect(mark, bounds);
    const int target = IconViewDropTarget(moved, mark, bounds, point);
    // A negative target means the rows stay as they are.
    if (target < 0)
        return false;
    MoveRow(moved, target);
    // The icons are arranged anew.
    SetSingleStyle(wxLC_LIST);
    SetSingleStyle(wxLC_ICON);
    return true;
}

void CDraggedList::RemoveInsertMark()
{
    m_mark = -1;
    // With no last position, the next drag over the list repaints it even if the bar returns to
    // the same place.
    m_lastBar = -1;
    if (m_bar)
        m_bar->Hide();
    Refresh();
}

// ---------------------------------------------------------------- the pane

CPaneElements::CPaneElements(wxWindow* parent, int paneId)
    : wxPanel(parent, paneId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN)
{
    // Without a profile the pane starts in list view.
    IProfileValues* profile = Profile();
    m_iconView = profile && profile->GetProfileInt(kStyleSection, kStyleEntry, 0) != 0;
    m_list = new CDraggedList(this, this, m_iconView);
    // Comes before FillElementList, whose rows refer to these images by number.
    BuildImages();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, wxSizerFlags(1).Expand());
    SetSizer(sizer);
    ApplyViewStyle();
    FillElementList();

    auto drag = [this](wxListEvent& event) {
        m_menuPending = false;   // the drag takes the place of the menu
        // Brings the row's data up to date before the drag reads it, so the cue is built for what
        // is available now.
        RefreshAvailability();
        BeginDrag(static_cast<int>(event.GetIndex()));
    };
    m_list->Bind(wxEVT_LIST_BEGIN_DRAG, drag);
    m_list->Bind(wxEVT_LIST_BEGIN_RDRAG, drag);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        RefreshAvailability();
        ActivateRow(static_cast<int>(event.GetIndex()));
    });
    // The availability is asked again whenever the list is used.
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        event.Skip();
        RefreshAvailability();
    });
    // The toolkit asks for the context menu when the right button goes down, which would
    // leave no right-button drags: a click's menu waits for the button to come up.
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        wxPoint point = event.GetPosition();
        if (point != wxDefaultPosition && wxGetMouseState().RightIsDown()) {
            m_menuPending = true;
            m_menuAt = point;
            // The event is not skipped: passed on, it would reach the pane's own handler below,
            // which opens the menu at once.
            return;
        }
        // The default position means the keyboard asked for the menu, so it opens at the pane's
        // top left corner.
        if (point == wxDefaultPosition)
            point = ClientToScreen(wxPoint(0, 0));
        ShowContextMenu(point);
    });
    // Mouse and focus events go to the list's inner window, where the rows are drawn.
    for (wxWindow* inner : m_list->GetChildren()) {
        inner->Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) {
            event.Skip();
            RefreshAvailability();
        });
        inner->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            RefreshAvailability();
        });
        inner->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& event) {
            event.Skip();
            // Without a waiting menu, the button's release ends a drag or belongs to a menu
            // already dealt with.
            if (!m_menuPending)
                return;
            m_menuPending = false;
            // The menu runs an event loop of its own, so it is opened after the button's event has
            // been handled completely.
            CallAfter([this] { ShowContextMenu(m_menuAt); });
        });
    }
    // The menu button on the pane's caption asks the pane itself.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        ShowContextMenu(event.GetPosition() == wxDefaultPosition ? ClientToScreen(wxPoint(0, 0)) : event.GetPosition());
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_list->SetFocus(); });
    g_current = this;
}

CPaneElements::~CPaneElements()
{
    // The view and the order stay in the settings file.
    if (IProfileValues* profile = Profile())
        profile->WriteProfileInt(kStyleSection, kStyleEntry, m_iconView ? 1 : 0);
    // The list is still there: child windows are destroyed by the base class after this body has
    // run.
    SaveOrder();
    // A pane built later may have taken the place already and must keep it.
    if (g_current == this)
        g_current = nullptr;
}

CPaneElements* CPaneElements::Current()
{
    return g_current;
}

void CPaneElements::BuildImages()
{
    m_images = std::make_unique<wxImageList>(kIconSize, kIconSize, true, 1);
    // The order of adding fixes the image numbers: the elements first, then the six greyed images,
    // as IconOfImage reads them.
    for (int image = 0; image < kElementCount + 6; ++image)
        m_images->Add(IconOfImage(image));
    // SetImageList does not take ownership, so m_images keeps the images for the list. Both views
    // share the one set.
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_NORMAL);
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
}

// The list's own flag and its window style must change together, because DragOver and Drop choose
// their way of working by the flag.
void CPaneElements::ApplyViewStyle()
{
    m_list->SetIconMode(m_iconView);
    m_list->SetSingleStyle(m_iconView ? wxLC_ICON : wxLC_LIST);
}

// Rebuilds the rows from the profile. Each element has a stored position under its own key, 0 when
// none is stored, and ElementOrder turns the positions into the order of the rows.
void CPaneElements::FillElementList()
{
    m_list->DeleteAllItems();
    IProfileValues* profile = Profile();
    std::array<int, kElementCount> positions;
    for (int index = 0; index < kElementCount; ++index)
        positions[index] = profile ? profile->GetProfileInt(kElementOrderSection, GetElementKind(index)->profileKey, 0) : 0;
    for (int index : ElementOrder(positions))
        AddElement(index);
}

void CPaneElements::AddElement(int index)
{
    const bool available = IsElementAvailable(index, GetElementDeckServices().availability);
    const long row = m_list->InsertItem(m_list->GetItemCount(), GetElementDisplayName(index), ElementImage(index, available));
    // An unavailable element keeps its name but loses its index, so activating it does nothing
    // while RefreshAvailability can still recognise it.
    m_list->SetItemData(row, available ? index : kNoElement);
}

// The counterpart of FillElementList: works out each element's position from the row texts and
// writes it under the same key. Texts are used because the data of unavailable rows names no
// element.
void CPaneElements::SaveOrder()
{
    IProfileValues* profile = Profile();
    if (!profile)
        return;
    std::vector<wxString> texts;
    for (int row = 0; row < GetRowCount(); ++row)
        texts.push_back(GetRowText(row));
    const std::array<int, kElementCount> positions = ElementPositions(texts);
    for (int index = 0; index < kElementCount; ++index)
        profile->WriteProfileInt(kElementOrderSection, GetElementKind(index)->profileKey, positions[index]);
}

// Finds the element by its displayed name, as the data may be kNoElement. A row is touched only
// when its state has changed, which matters because this runs whenever the pointer, the focus or
// the selection comes to the list.
void CPaneElements::RefreshAvailability()
{
    const ElementAvailability& availability = GetElementDeckServices().availability;
    for (int row = 0; row < GetRowCount(); ++row) {
        const wxString text = GetRowText(row);
        for (int index = 0; index < kElementCount; ++index) {
            if (!IsConditionalElement(index) || text != GetElementDisplayName(index))
                continue;
            const bool available = IsElementAvailable(index, availability);
            const int data = GetRowData(row);
            if (!available && data != kNoElement) {
                m_list->SetItemImage(row, ElementImage(index, false));
                m_list->SetItemData(row, kNoElement);
            } else if (available && data == kNoElement) {
                m_list->SetItemImage(row, ElementImage(index, true));
                m_list->SetItemData(row, index);
            }
            break;
        }
    }
}

int CPaneElements::GetRowCount() const
{
    return m_list->GetItemCount();
}

wxString CPaneElements::GetRowText(int row) const
{
    return m_list->GetItemText(row);
}

int CPaneElements::GetRowData(int row) const
{
    return static_cast<int>(m_list->GetItemData(row));
}

int CPaneElements::GetRowImage(int row) const
{
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    m_list->GetItem(item);
    return item.GetImage();
}

// Builds the cue that a drag of this row carries, owned by the caller. A row out of range or an
// unavailable one is treated as kNoElement.
std::unique_ptr<CMainItem> CPaneElements::MakeDragCue(int row) const
{
    const int command = ElementToCommand(row >= 0 && row < GetRowCount() ? GetRowData(row) : kNoElement);
    std::unique_ptr<CMainItem> cue = CreateElementItem(command);
    auto* media = dynamic_cast<CMediaItem*>(cue.get());
    // A DVD cue gets its source type with an empty name; a feed cue below gets the first capture
    // device, or an empty name if there is none to ask for.
    if (media && command == kInsertDvdCommand)
        media->Foreground.SetSource(wxString(), kSourceDvd, media, kLayerForeground);
    if (media && command == kInsertFeedCommand) {
        const ElementAvailability& availability = GetElementDeckServices().availability;
        const wxString device = availability.firstCaptureDevice ? availability.firstCaptureDevice() : wxString();
        media->Foreground.SetSource(device, kSourceCapture, media, kLayerForeground);
    }
    return cue;
}

void CPaneElements::BeginDrag(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    const int command = ElementToCommand(GetRowData(row));
    std::unique_ptr<wxDataObject> data;
    if (std::unique_ptr<CMainItem> cue = MakeDragCue(row)) {
        CMainItemArray one;
        one.Add(cue.get());
        data.reset(CreateScriptDataObject(one));
        // The cue belongs to the unique_ptr and is destroyed at the end of this block, before the
        // drag runs; the array just lent its pointer.
        one.RemoveAll();
    } else {
        // A row without a cue still gets an object of the same format, so it can be moved within
        // the palette.
        data = std::make_unique<wxCustomDataObject>(GetScriptClipboardFormat());
    }
    // The row and the flag must be set before the drag starts, because the drop target reads both
    // while it runs.
    m_list->SetMovedRow(row);
    m_dragging = true;
    m_dragCueType = ElementCommandToCueType(command);
    const ElementDeckServices& services = GetElementDeckServices();
    // The application's runDrag, when present, takes the place of the toolkit's drag loop.
    if (services.runDrag) {
        services.runDrag(*data);
    } else {
        wxDropSource source(*data, m_list);
        RunDragLoop(source, wxDrag_CopyOnly);
    }
    m_dragging = false;
    // A drag that was cancelled or ended in another window may have left the bar showing.
    m_list->RemoveInsertMark();
}

void CPaneElements::ActivateRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    const int data = GetRowData(row);
    // An unavailable element sends no command.
    if (data == kNoElement)
        return;
    const ElementDeckServices& services = GetElementDeckServices();
    if (services.sendCommand)
        services.sendCommand(ElementToCommand(data));
}

void CPaneElements::ShowContextMenu(const wxPoint& screenPoint)
{
    wxMenu menu;
    menu.AppendCheckItem(MapCommandId(ID_ELEMENT_ICON_VIEW), Text(ID_ELEMENT_ICON_VIEW, "Icon View"));
    menu.AppendCheckItem(MapCommandId(ID_ELEMENT_LIST_VIEW), Text(ID_ELEMENT_LIST_VIEW, "List View"));
    menu.AppendSeparator();
    menu.Append(MapCommandId(ID_ELEMENT_PROPERTIES), Text(ID_ELEMENT_PROPERTIES, "Deck Properties..."));
    menu.AppendSeparator();
    menu.Append(MapCommandId(ID_ELEMENT_HELP), Text(40071, "Help"));
    menu.Append(MapCommandId(ID_ELEMENT_CLOSE), Text(40073, "Close Deck"));
    menu.Check(MapCommandId(m_iconView ? ID_ELEMENT_ICON_VIEW : ID_ELEMENT_LIST_VIEW), true);
    const ElementDeckServices& services = GetElementDeckServices();
    const int chosen = services.runMenu ? services.runMenu(menu)
                                        : GetPopupMenuSelectionFromUser(menu, ScreenToClient(screenPoint));
    // A dismissed menu becomes command 0, which RunMenuCommand treats as no choice; wxID_NONE
    // itself is not a mapped id.
    RunMenuCommand(chosen == wxID_NONE ? 0 : UnmapCommandId(chosen));
}

void CPaneElements::RunMenuCommand(int command)
{
    const ElementDeckServices& services = GetElementDeckServices();
    switch (command) {
    case ID_ELEMENT_PROPERTIES: ShowProperties(); break;
    case ID_ELEMENT_HELP:
        if (services.help)
            services.help(kElementsHelpContext);
        break;
    case ID_ELEMENT_CLOSE:
        if (services.closePane)
            services.closePane(kElementsPaneId);
        break;
    case ID_ELEMENT_LIST_VIEW: m_iconView = false; break;
    case ID_ELEMENT_ICON_VIEW: m_iconView = true; break;
    default: break;
    }
    // Applied after whatever was chosen, so the view items need only set the flag. The choice is
    // written to the profile when the pane is destroyed.
    ApplyViewStyle();
}

void CPaneElements::ShowProperties()
{
    // When the properties call returns true, the rows are rebuilt with order and availability read
    // afresh. Without that service nothing happens.
    const ElementDeckServices& services = GetElementDeckServices();
    if (services.showProperties && services.showProperties(this, Profile()))
        FillElementList();
}

