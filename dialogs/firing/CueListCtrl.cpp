/*
 * Mirrors a deck's rows into a list control and draws the pictures that stand beside them. Changes
 * in the rows arrive through the observer calls, and ShowRow copies one row's text, image,
 * selection, focus and dimming into the list. The user's own selection and focus changes travel
 * the other way through OnSelectionEvent, with m_syncing marking list events that the mirroring
 * itself caused so they are not written back. The view mode decides whether a row's image number
 * is a thumbnail index or a cue type, so changing the view rebuilds the list.
 */
#include "dialogs/firing/CueListCtrl.h"

#include "controls/FileKinds.h"
#include "media/DibPicture.h"
#include "media/MediaEnvironment.h"
#include "media/PlaceholderPictures.h"
#include "media/RgbaPicture.h"
#include "media/ThumbnailCache.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "output/ItemSnapshot.h"

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// Both ends are included, so the icon lists hold 18 - (-2) + 1 = 21 images. FillIcons and
// IconIndex must keep using the same first type, or rows get another type's icon.
constexpr int kFirstIconType = -2;
constexpr int kLastIconType = 18;
const wxColour kFrameColour(192, 192, 192);

wxImage RgbaToImage(const CRgbaPicture& picture)
{
    wxImage image(picture.GetWidth(), picture.GetHeight(), false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x, out += 3) {
            // The source pixels are already in red, green, blue order, as wxImage wants them; the
            // thumbnail pixels in RenderCueThumbnail are not and get swapped there.
            const uint8_t* p = picture.Pixel(x, y);
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    return image;
}

// The cue type's placeholder at the size asked for; a light grey square when it has none.
wxImage PlaceholderImage(int cueType, int size)
{
    CRgbaPicture picture;
    wxImage image;
    if (LoadPlaceholderPicture(GetCueTypeBitmapId(cueType), picture) && picture.IsOk())
        image = RgbaToImage(picture);
    else {
        image = wxImage(size, size);
        image.Clear(0xE0);
    }
    // Scales to a square without keeping proportions, because an image list needs images of the
    // size it was created with.
    if (image.GetWidth() != size || image.GetHeight() != size)
        image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    return image;
}

void FillIcons(wxImageList& list, int size)
{
    // No masks are used. The images go in by ascending type, which is what lets IconIndex work by
    // plain subtraction.
    list.Create(size, size, false, kLastIconType - kFirstIconType + 1);
    for (int type = kFirstIconType; type <= kLastIconType; ++type)
        list.Add(wxBitmap(PlaceholderImage(type, size)));
}

} // namespace

// Starts from a white square, centres the page picture between white bands, and falls back to the
// type's placeholder whenever no picture was drawn. The result is kCueThumbnailSize on both sides
// in either case, so it fits m_thumbnails.
wxBitmap RenderCueThumbnail(CMainItem& item)
{
    const int size = kCueThumbnailSize;
    wxImage image(size, size, false);
    image.SetRGB(wxRect(0, 0, size, size), 255, 255, 255);
    auto* media = dynamic_cast<CMediaItem*>(&item);
    bool drawn = false;
    if (media && item.HasThumbnail() && item.GetCueType() != CueTypeSound && media->GetPageCountOrOne() > 0) {
        int outputWidth = 0, outputHeight = 0;
        GetMainOutputSize(outputWidth, outputHeight);
        // The height follows the main output's shape: at 1920 x 1080 it is 96 * 1080 / 1920 = 54.
        // An output taller than wide is clamped to 96, and without a known output width 4:3 is
        // assumed, giving 72.
        const int height = outputWidth > 0 ? std::clamp(size * outputHeight / outputWidth, 1, size) : size * 3 / 4;
        // A negative current page is treated as the first one.
        const int page = std::max(0, media->GetCurrentPage(false));
        CDibPicture* picture = nullptr;
        try {
            picture = GetVerseThumbnail(*media, nullptr, size, height, page, true, false);
        } catch (const std::exception&) {
            picture = nullptr;   // a page past the slides: the placeholder stands in
        }
        if (picture && picture->IsOk()) {
            // A picture 54 high starts at row (96 - 54) / 2 = 21. The loop limits below stop at
            // the right and bottom edges of the square, since the picture's size is its own and
            // need not equal the size requested.
            const int top = (size - picture->GetHeight()) / 2;
            for (int y = 0; y < picture->GetHeight() && top + y < size; ++y)
                for (int x = 0; x < picture->GetWidth() && x < size; ++x) {
                    const uint8_t* p = picture->Pixel(x, y);   // blue, green, red, alpha
                    image.SetRGB(x, top + y, p[2], p[1], p[0]);
                }
            drawn = true;
        }
    }
    if (!drawn)
        image = PlaceholderImage(item.GetCueType(), size);
    // Drawn last, so the frame lies over the outermost pixels of a page picture and of a
    // placeholder alike.
    for (int i = 0; i < size; ++i) {
        image.SetRGB(i, 0, kFrameColour.Red(), kFrameColour.Green(), kFrameColour.Blue());
        image.SetRGB(i, size - 1, kFrameColour.Red(), kFrameColour.Green(), kFrameColour.Blue());
        image.SetRGB(0, i, kFrameColour.Red(), kFrameColour.Green(), kFrameColour.Blue());
        image.SetRGB(size - 1, i, kFrameColour.Red(), kFrameColour.Green(), kFrameColour.Blue());
    }
    return wxBitmap(image, 24);
}

wxString GetSingleDroppedFile(const wxArrayString& files)
{
    if (files.size() != 1)
        return wxString();
    const wxString& path = files[0];
    if (IsScriptFile(wxFileName(path).GetExt(), true))
        return wxString();
    return path;
}

// The rows are held by reference and must outlive this control, whose destructor still calls them.
CCueListCtrl::CCueListCtrl(wxWindow* parent, wxWindowID id, CCueRows& rows, int menuNoSelection, int menuSelection)
    : CTooltipListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_LIST | wxLC_EDIT_LABELS),
      CContextMenuHost(menuNoSelection, menuSelection == -1 ? menuNoSelection : menuSelection), m_rows(rows)
{
    FillIcons(m_smallIcons, 16);
    FillIcons(m_largeIcons, 32);
    m_thumbnails.Create(kCueThumbnailSize, kCueThumbnailSize, false);
    // SetImageList does not take ownership; the lists stay members of this control, which lets
    // ApplyViewStyle swap between them.
    SetImageList(&m_smallIcons, wxIMAGE_LIST_SMALL);
    SetImageList(&m_largeIcons, wxIMAGE_LIST_NORMAL);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CCueListCtrl::OnSelectionEvent, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CCueListCtrl::OnSelectionEvent, this);
    Bind(wxEVT_LIST_ITEM_FOCUSED, &CCueListCtrl::OnSelectionEvent, this);
    Bind(wxEVT_CONTEXT_MENU, &CCueListCtrl::OnContextMenuEvent, this);
    Bind(wxEVT_CHAR_HOOK, &CCueListCtrl::OnKeyDown, this);
    Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CCueListCtrl::OnBeginLabelEdit, this);
    // Registered only after the image lists are in place. The reset that follows picks up rows
    // that existed before this control did.
    m_rows.SetObserver(this);
    OnRowsReset();
}

CCueListCtrl::~CCueListCtrl()
{
    // The base list sends selection notices while it takes its rows down, after this
    // window's rows are gone.
    Unbind(wxEVT_LIST_ITEM_SELECTED, &CCueListCtrl::OnSelectionEvent, this);
    Unbind(wxEVT_LIST_ITEM_DESELECTED, &CCueListCtrl::OnSelectionEvent, this);
    Unbind(wxEVT_LIST_ITEM_FOCUSED, &CCueListCtrl::OnSelectionEvent, this);
    // The rows can live on after the control, so they must stop notifying it.
    m_rows.SetObserver(nullptr);
}

void CCueListCtrl::SetOptionFlag(uint32_t bits, bool on)
{
    m_rows.SetOptionFlag(bits, on);
}

void CCueListCtrl::OnTypeOptionsChanged()
{
    ApplyTypeOptions();
}

void CCueListCtrl::ApplyTypeOptions()
{
    // The rows tell of every row whose dimmed state changed, which redraws it.
    m_rows.ApplyTypeOptions();
}

void CCueListCtrl::SetPlaceholder(bool on)
{
    m_rows.SetPlaceholder(on);
    OnRowsReset();
}

wxString CCueListCtrl::GetRowTipText(long row) const
{
    return m_rows.GetItemTipText(static_cast<int>(row));
}

void CCueListCtrl::SelectAll()
{
    m_rows.SelectAll();
    Refresh();
}

void CCueListCtrl::BeginRename(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    // EditLabel raises the begin-edit event before it returns, so the flag is set just long enough
    // for OnBeginLabelEdit to let this edit through. Edits started by a click find it false and
    // are vetoed.
    m_renaming = true;
    EditLabel(row);
    m_renaming = false;
}

void CCueListCtrl::OnBeginLabelEdit(wxListEvent& event)
{
    if (!m_renaming)
        event.Veto();
}

int CCueListCtrl::GetContextMenuId() const
{
    return ChooseContextMenuId(m_firstMenuId, m_secondMenuId, m_rows.GetSelectedCount() == 0);
}

wxColour CCueListCtrl::GetRowTextColour(int row) const
{
    // Dimmed rows (unwanted cue types) and, in a playlist, rows its player cannot play
    // are grey.
    const bool playlist = GetListKind() == CueListVideoPlaylist || GetListKind() == CueListSoundPlaylist;
    if (m_rows.IsDimmed(row) || (playlist && !m_rows.IsPlayedByDeck(row)))
        return wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    return wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
}

// ---- views ----

void CCueListCtrl::ApplyViewStyle(int viewMode)
{
    m_viewMode = viewMode;
    // Mode 2 is the only list layout; the other modes share the icon layout and differ in which
    // image list serves as the normal one.
    SetSingleStyle(viewMode == 2 ? wxLC_LIST : wxLC_ICON);
    SetImageList(viewMode == 4 ? &m_thumbnails : &m_largeIcons, wxIMAGE_LIST_NORMAL);
    // The image number set on each row depends on m_viewMode, so the rows are filled in again
    // after the change.
    OnRowsReset();
}

void CCueListCtrl::ClearThumbnails()
{
    m_thumbnails.RemoveAll();
}

int CCueListCtrl::GetThumbnailCount() const
{
    return m_thumbnails.GetImageCount();
}

int CCueListCtrl::AddThumbnail(CMainItem& item)
{
    // Returns the new image's index, which is what a row's image number has to be in Thumbnails
    // view.
    return m_thumbnails.Add(RenderCueThumbnail(item));
}

void CCueListCtrl::ReplaceThumbnail(int index, CMainItem& item)
{
    if (index >= 0 && index < m_thumbnails.GetImageCount())
        m_thumbnails.Replace(index, RenderCueThumbnail(item));
}

// Maps a cue type to its place in the icon lists: -2 gives 0, 0 gives 2 and 18 gives 20. Types
// outside the range give -1, which shows no image.
int CCueListCtrl::IconIndex(int cueType) const
{
    if (cueType < kFirstIconType || cueType > kLastIconType)
        return -1;
    return cueType - kFirstIconType;
}

// ---- mirror of the rows ----

void CCueListCtrl::ShowRow(int row)
{
    m_syncing = true;
    SetItemText(row, m_rows.GetText(row));
    const int image = m_rows.GetImage(row);
    // In Thumbnails view the rows' image number is used directly as an index into m_thumbnails;
    // otherwise it is a cue type.
    SetItemImage(row, m_viewMode == 4 ? image : IconIndex(image));
    const long state = (m_rows.IsSelected(row) ? wxLIST_STATE_SELECTED : 0)
                       | (m_rows.GetFocused() == row ? wxLIST_STATE_FOCUSED : 0)
                       | (m_rows.IsDimmed(row) ? wxLIST_STATE_CUT : 0);
    // The mask names all three states, so those missing from the value are cleared too: a row that
    // lost its selection is deselected here as well.
    SetItemState(row, state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED | wxLIST_STATE_CUT);
    SetItemTextColour(row, GetRowTextColour(row));
    m_syncing = false;
}

void CCueListCtrl::OnRowsReset()
{
    m_syncing = true;
    Freeze();
    DeleteAllItems();
    for (int row = 0; row < m_rows.GetCount(); ++row) {
        // Inserted empty because ShowRow fills in the text, image and state.
        InsertItem(row, wxString());
        ShowRow(row);
    }
    Thaw();
    m_syncing = false;
}

void CCueListCtrl::OnRowInserted(int row)
{
    m_syncing = true;
    InsertItem(row, wxString());
    m_syncing = false;
    ShowRow(row);
    // The new row has to be judged against the type options as well, or it would not be dimmed
    // when its type is unwanted.
    OnTypeOptionsChanged();
}

void CCueListCtrl::OnRowDeleting(int row)
{
    // Removing a row can raise selection and focus events, which must not be taken for the user's
    // and written to the rows.
    m_syncing = true;
    DeleteItem(row);
    m_syncing = false;
}

void CCueListCtrl::OnRowChanged(int row)
{
    if (row >= 0 && row < GetItemCount())
        ShowRow(row);
}

void CCueListCtrl::EnsureRowVisible(int row)
{
    // The list lays every row out again to scroll to one just inserted, so a file of a
    // thousand cues, each scrolled to as it arrives, took seconds. Only the last request
    // counts; it is carried out once the rows have arrived, at the events' next turn.
    if (row < 0 || row >= m_rows.GetCount())
        return;
    // A row number of 0 or more doubles as the sign that a call is already waiting, so later
    // requests only replace the target.
    const bool queued = m_visibleRow >= 0;
    m_visibleRow = row;
    m_visibleItem = m_rows.GetItem(row);
    if (queued)
        return;
    CallAfter([this] {
        // The row's cue may have moved (a sort) or gone since.
        int target = m_visibleItem ? m_rows.FindRowOfItem(m_visibleItem) : m_visibleRow;
        if (m_visibleItem && target < 0)
            target = m_visibleRow;
        // Cleared before scrolling, so a request made from now on queues a call of its own.
        m_visibleRow = -1;
        m_visibleItem = nullptr;
        if (target >= 0 && target < GetItemCount())
            EnsureVisible(target);
    });
}

// ---- events ----

void CCueListCtrl::OnSelectionEvent(wxListEvent& event)
{
    // Skipped before the guard, so other handlers still get the event even when the mirroring
    // caused it.
    event.Skip();
    if (m_syncing)
        return;
    const int row = static_cast<int>(event.GetIndex());
    // Focus moves separately from selection: it updates the focused row and leaves the selected
    // rows alone.
    if (event.GetEventType() == wxEVT_LIST_ITEM_FOCUSED) {
        m_rows.SetFocused(row);
        return;
    }
    m_syncing = true;
    m_rows.Select(row, event.GetEventType() == wxEVT_LIST_ITEM_SELECTED);
    m_syncing = false;
}

void CCueListCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key == 'A' || key == 'a') && event.ControlDown() && !event.AltDown()) {
        SelectAll();
        // Returning without Skip consumes the key, so the list does not also handle Ctrl+A.
        return;
    }
    event.Skip();
}

// CCueListDragDrop binds its own handler to this list later, and wxWidgets calls the later one
// first. A menu request made while the right button is down therefore gets here only when it is
// replayed after the button comes up.
void CCueListCtrl::OnContextMenuEvent(wxContextMenuEvent& event)
{
    const int menuId = GetContextMenuId();
    if (menuId == -1)
        return;
    ShowContextMenu(GetParent() ? GetParent() : this, menuId, event.GetPosition());
}
