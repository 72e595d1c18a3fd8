/*
 * Builds the cue editor's tool bars for the foreground, background and soundtrack sources of a
 * cue, and a further bar for its command. The bars work on the cue copy held in the shared
 * CueEditContext, so they must cope with a context or a copy that is null. A choice from a path
 * list or from the browse button is written into that copy, remembered in a recent list where a
 * hook supplies one, and reported to the top-level window by a notification. Constructors lay out
 * the source bars but leave their path lists empty until FillPathList runs, and Renew empties them
 * again. Drags over a source bar are passed on to the top-level window while the bar is marked as
 * the target.
 */
#include "cueeditor/box/gui/ContentToolBars.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/MRUList.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DragDropControls.h"
#include "controls/gui/MRUComboBox.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/gui/CueComponents.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "model/DBItem.h"
#include "model/ItemFactory.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "model/MediaItem.h"
#include "model/TimeTriggerSet.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/statbmp.h>

#include <algorithm>

namespace {

// Unscaled pixels: every use passes it through ScaleByDpi first.
constexpr int kPathWidth = 150;
constexpr unsigned kBarTitle = 60201;   // "Content ToolBar"
// GetCaption indexes this with the bar's layer and no range check, so the order must stay in step
// with the layer constants.
constexpr unsigned kLayerCaptions[3] = {230, 229, 231};   // by layer: background, foreground, soundtrack
constexpr unsigned kInheritStanza = 264;
constexpr unsigned kInheritVerse = 266;
// The command kinds of the command bar: none, script control, sound control, time trigger.
constexpr unsigned kCommandKindNames[4] = {41802, 60084, 60085, 60089};

// Tool tips written by the cue editor's own developers (ids of our own range).
enum : unsigned {
    kTipSelectPassage = 66001, kTipSelectText = 66002, kTipSelectPicture = 66003, kTipSelectVideo = 66004,
    kTipSelectWeb = 66005, kTipEditSlideshow = 66006, kTipEditText = 66007, kTipEditPicture = 66008,
    kTipEditAnimation = 66009, kTipEditVideo = 66010, kTipEditWeb = 66011, kTipEditPdf = 66012,
    kTipEditBackground = 66013, kTipEditSound = 66014, kTipRefresh = 66015, kTipSaveSong = 66016,
    kTipSaveSongAs = 66017, kTipSaveWebAs = 66018, kTipSyncData = 66019,
};
// The control bar's time-trigger controls.
enum : int {
    // These ids serve both as tool ids and as the keys by which ButtonArt picks a picture, so a
    // new trigger button needs a case there too or it gets the fallback picture.
    kTriggerReference = 30067, kTriggerRecordButton = 30063, kTriggerClearButton = 30060, kTriggerConvertButton = 30070,
    kTriggerWindowButton = 30071,
};
constexpr unsigned kTipReference = 60071, kTipRecord = 60046, kTipClearGrid = 60073, kTipConvert = 60249,
                   kTipTriggerWindow = 60089;
constexpr unsigned kTimerLabel = 67720;   // "Timer"
constexpr int kCommandIcon = 657;
constexpr unsigned kCommandCaption = 232;   // "Command"
constexpr unsigned kTipSelectSlideshow = 33053, kTipSelectPdf = 39934, kTipSelectAnimation = 32886,
                   kTipSelectBackground = 32889, kTipSelectSound = 32841;

// Commands without a case, such as kBarSyncData and kBarControlLast, fall through to the
// information picture, so a tool never ends up without a case. The bitmaps are asked for at 16
// pixels scaled by DPI, the same size the bars set with SetToolBitmapSize.
wxBitmap ButtonArt(int command)
{
    const wxSize size(ScaleByDpi(16), ScaleByDpi(16));
    switch (command) {
    case kBarSelect: return wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR, size);
    case kBarEdit: return wxArtProvider::GetBitmap(wxART_EDIT, wxART_TOOLBAR, size);
    case kBarRefresh: return wxArtProvider::GetBitmap(wxART_REFRESH, wxART_TOOLBAR, size);
    case kBarSaveSong: return wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, size);
    case kBarSaveSongAs: return wxArtProvider::GetBitmap(wxART_FILE_SAVE_AS, wxART_TOOLBAR, size);
    case kBarControlHelp: return wxArtProvider::GetBitmap(wxART_HELP, wxART_TOOLBAR, size);
    case kTriggerRecordButton: return wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_TOOLBAR, size);
    case kTriggerClearButton: return wxArtProvider::GetBitmap(wxART_DELETE, wxART_TOOLBAR, size);
    case kTriggerConvertButton: return wxArtProvider::GetBitmap(wxART_REDO, wxART_TOOLBAR, size);
    case kTriggerWindowButton: return wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_TOOLBAR, size);
    default: return wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_TOOLBAR, size);
    }
}

// The design's path combo is 150 pixels wide; the desktop's combo arrow and frame take
// far more of that than the design's did, so the text gets the 150 pixels and the combo
// what the desktop adds ("(Inherit from current)" whole).
int PathComboWidth(wxComboCtrl* combo)
{
    // The std::max keeps a negative button width from making the combo narrower than its text
    // needs.
    return ScaleByDpi(kPathWidth) + PathComboExtraWidth(combo) + std::max(combo->GetButtonSize().x, 0);
}

// The page decides in every mode; the bar's own layer counts as well in mode 2 alone. With mode 2,
// a soundtrack bar therefore matches the soundtrack even when the context's page is another one.
bool OnLayer(int layer, int page, int mode, int wantedLayer, int wantedPage)
{
    return page == wantedPage || (mode == 2 && layer == wantedLayer);
}

} // namespace

// Returns how far the widest fixed text, with its margins, exceeds the scaled 150 pixels, and zero
// if it fits. At 100 % scaling a widest text of 170 pixels gives 170 + 16 - 150 = 36, while one of
// 120 gives -14 and so 0. Kind names count 24 pixels more, so a kind name of 150 weighs as much as
// a path entry of 174.
int PathComboExtraWidth(wxWindow* window)
{
    // The fixed entries every path list may hold, whole in the language shown.
    int widest = 0;
    for (unsigned id : {41785u, 32779u, kInheritStanza, kInheritVerse})
        widest = std::max(widest, window->GetTextExtent(LoadResString(id)).x);
    // The command bar's kind combo shares the column (its own arrow is wider).
    for (unsigned id : kCommandKindNames)
        widest = std::max(widest, window->GetTextExtent(LoadResString(id)).x + ScaleByDpi(24));
    // The text's own margins inside the combo.
    return std::max(0, widest + ScaleByDpi(16) - ScaleByDpi(kPathWidth));
}

// One set of hooks is shared by all the bars, created on the first call. A hook may be left empty,
// and the callers here test for that: without a recent list the combo is simply cleared, and
// without changeSource the bar calls SetSource on the media itself.
ContentBarHooks& GetContentBarHooks()
{
    static ContentBarHooks hooks;
    return hooks;
}

// The order of the ids is the order on screen, and 0 stands for a separator, so code that walks
// the result must treat 0 apart. Modes 1 and 2 have no edit or refresh button, which is why
// UpdateButtons looks for each tool before it enables it.
std::vector<int> ContentBarButtons(int mode)
{
    switch (mode) {
    case 1: return {kBarPath, 0, kBarSelect, kBarSaveSong, kBarSaveSongAs, 0, kBarSyncData};
    case 2: return {kBarLabel, kBarPath, kBarSelect};
    default: return {kBarPath, 0, kBarSelect, kBarEdit, kBarRefresh};
    }
}

// Leaves id at 0 when no tip fits, for example for the cue type -1 that Build passes when there is
// no cue, and then returns an empty string instead of loading a resource.
wxString ContentBarTip(int command, int cueType, int page, int layer, int mode)
{
    unsigned id = 0;
    switch (command) {
    case kBarSelect:
        // The foreground test comes first and wins when more than one layer matches, so the order
        // of these three tests is part of the result.
        if (OnLayer(layer, page, mode, kLayerForeground, PageForeground)) {
            switch (cueType) {
            case CueTypeBible: id = kTipSelectPassage; break;
            case CueTypeText: id = kTipSelectText; break;
            case CueTypePowerPoint: id = kTipSelectSlideshow; break;
            case CueTypePDF: id = kTipSelectPdf; break;
            case CueTypeImage: id = kTipSelectPicture; break;
            case CueTypeAnimation: id = kTipSelectAnimation; break;
            case CueTypeVideo: id = kTipSelectVideo; break;
            case CueTypeWeb: id = kTipSelectWeb; break;
            default: break;
            }
        } else if (OnLayer(layer, page, mode, kLayerBackground, PageBackground)) {
            id = kTipSelectBackground;
        } else if (OnLayer(layer, page, mode, kLayerSoundtrack, PageSoundtrack)) {
            id = kTipSelectSound;
        }
        break;
    case kBarEdit:
        // By the box's page alone.
        if (page == PageForeground) {
            switch (cueType) {
            case CueTypePowerPoint: id = kTipEditSlideshow; break;
            case CueTypeText: id = kTipEditText; break;
            case CueTypeImage: id = kTipEditPicture; break;
            case CueTypeAnimation: id = kTipEditAnimation; break;
            case CueTypeVideo: id = kTipEditVideo; break;
            case CueTypeWeb: id = kTipEditWeb; break;
            case CueTypePDF: id = kTipEditPdf; break;
            default: break;
            }
        } else if (page == PageBackground) {
            id = kTipEditBackground;
        } else if (page == PageSoundtrack) {
            id = kTipEditSound;
        }
        break;
    case kBarRefresh: id = kTipRefresh; break;
    case kBarSaveSong: id = cueType == CueTypeLyric ? unsigned(kTipSaveSong) : 0u; break;
    case kBarSaveSongAs:
        // Two cue types have a tip here: a lyric cue gets the song text and a web cue the web
        // text. The plain save button above has a tip for lyric cues alone.
        id = cueType == CueTypeLyric ? unsigned(kTipSaveSongAs) : (cueType == CueTypeWeb ? unsigned(kTipSaveWebAs) : 0u);
        break;
    case kBarSyncData: id = kTipSyncData; break;
    default: break;
    }
    return id ? LoadResString(id) : wxString();
}

// ---------------------------------------------------------------- tool-bar window

CContentComboBox::CContentComboBox(wxWindow* parent, CContentToolBar* owner)
    : CThemedToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT),
      m_owner(owner)
{
    SetName(LoadResString(kBarTitle));
}

// Looks the box up anew on each call and gives null when the top-level window is not a
// CDragDropOwner, so each drag handler has to test the result. The const_cast is needed because
// wxGetTopLevelParent takes a non-const window.
CDragDropOwner* CContentComboBox::Box() const
{
    return dynamic_cast<CDragDropOwner*>(wxGetTopLevelParent(const_cast<CContentComboBox*>(this)));
}

// The mark set here stays for the whole hover if the box accepts the drag; OnDragLeave takes it
// off again.
wxDragResult CContentComboBox::OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point)
{
    // Marked first: the box picks the bar a drag is for by this mark.
    m_owner->SetDropTargetBar(true);
    CDragDropOwner* box = Box();
    const wxDragResult result = box ? box->OnDragEnter(data, keyState, point) : wxDragNone;
    // The toolkit tells a leave only to a target that took the drag: a refused drag must
    // not leave this bar marked for a later drop on another bar.
    if (result == wxDragNone)
        m_owner->SetDropTargetBar(false);
    return result;
}

// Does not touch the mark, since OnDragEnter has already set it for an accepted drag.
wxDragResult CContentComboBox::OnDragOver(wxDataObject* data, int keyState, const wxPoint& point)
{
    CDragDropOwner* box = Box();
    return box ? box->OnDragOver(data, keyState, point) : wxDragNone;
}

bool CContentComboBox::OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point)
{
    CDragDropOwner* box = Box();
    return box && box->OnDrop(data, effect, point);
}

wxDragResult CContentComboBox::OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                                        const wxPoint& point)
{
    // GTK says the drag left just before it drops: the drop is still this bar's.
    m_owner->SetDropTargetBar(true);
    CDragDropOwner* box = Box();
    return box ? box->OnDropEx(data, dropDefault, dropList, point) : DROPEX_USE_DROP;
}

void CContentComboBox::OnDragLeave()
{
    // The mark goes before the box is told, so the box's own OnDragLeave already sees this bar as
    // no longer the target.
    m_owner->SetDropTargetBar(false);
    if (CDragDropOwner* box = Box())
        box->OnDragLeave();
}

// ---------------------------------------------------------------- content bar

CContentToolBar::CContentToolBar(wxWindow* parent, CueEditContext* context, int layer, int mode)
    : CBaseBar(parent), m_context(context), m_layer(layer), m_mode(mode)
{
}

wxString CContentToolBar::GetCaption() const
{
    return LoadResString(kLayerCaptions[m_layer]);
}

// Reads the copy from the context on every call instead of keeping a pointer, so the bar follows
// when the context is given another copy. Callers must expect null.
CMainItem* CContentToolBar::Cue() const
{
    return m_context ? m_context->copy : nullptr;
}

// The static_cast holds only because IsMediaItem is asked first; a cue of another sort gives null,
// just as no cue does.
CMediaItem* CContentToolBar::MediaCue() const
{
    CMainItem* cue = Cue();
    return cue && cue->IsMediaItem() ? static_cast<CMediaItem*>(cue) : nullptr;
}

// Called from the constructors of the layer classes, not from the base constructor. The handlers
// bound here run later and reach the layer class's own OnPathChosen and BrowseContent. The path
// list is not filled here.
void CContentToolBar::Build()
{
    m_bar = new CContentComboBox(this, this);
    m_bar->SetToolBitmapSize(wxSize(ScaleByDpi(16), ScaleByDpi(16)));
    const int cueType = Cue() ? Cue()->GetCueType() : -1;
    const int page = m_context ? m_context->page : 0;
    for (int command : ContentBarButtons(m_mode)) {
        if (command == 0) {
            m_bar->AddSeparator();
        } else if (command == kBarPath) {
            // Command 34956 lies past the toolkit's window ids: the combo goes without one.
            m_combo = new CDragDropComboBox(m_bar, wxID_ANY, TOOLTIPCOMBO_ITEMTIPS, -1, wxDefaultPosition,
                                            wxSize(ScaleByDpi(kPathWidth), -1), wxCB_READONLY);
            m_combo->SetInitialSize(wxSize(PathComboWidth(m_combo), -1));
            m_bar->AddControl(m_combo);
        } else if (command == kBarLabel) {
            // The layer's icon and caption: "Foreground", "Background" or "Soundtrack".
            const wxBitmapBundle icon = LoadEditorIcon(GetIconId());
            if (icon.IsOk())
                m_bar->AddControl(new wxStaticBitmap(m_bar, wxID_ANY, icon));
            m_bar->AddLabel(kBarLabel, GetCaption());
        } else {
            m_bar->AddTool(command, wxString(), ButtonArt(command), ContentBarTip(command, cueType, page, m_layer, m_mode));
        }
    }
    // wxAuiToolBar works out its layout in Realize, so this has to follow the last tool or control
    // added.
    m_bar->Realize();
    AddRow(m_bar);
    SetReady();
    if (m_combo)
        m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
            // The force argument is true, so picking the entry that is already in use still runs
            // the steps after the change check in the foreground and background bars. The notice
            // below is posted whether or not the source changed; OnPathChosen posts its own when
            // it takes a change.
            OnPathChosen(true);
            MarkModified(NotifyRefresh | NotifyLight | NotifyNotModified);
        });
    // A click arrives under the toolkit's id of the command.
    m_bar->Bind(wxEVT_TOOL, [this](wxCommandEvent& event) {
        // Only the select button is handled in this class. The others are skipped so that the
        // event travels on to the parent windows, and without the Skip their clicks would end
        // here.
        if (UnmapCommandId(event.GetId()) != kBarSelect) {
            event.Skip();
            return;
        }
        // A cancelled or failed browse returns false and posts nothing.
        if (BrowseContent())
            MarkModified(NotifyRefresh | NotifyNotModified);
    });
    UpdateButtons();
}

// Readies an existing bar for another cue without building it again. The tips depend on cue type
// and page, so they are worked out afresh, and the combo is enabled because FillPathList may have
// disabled it for the cue before. The list stays empty until FillPathList is called.
void CContentToolBar::Renew()
{
    m_dropTarget = false;
    Enable();
    if (m_combo) {
        m_combo->Clear();
        m_combo->Enable();
    }
    if (m_bar) {
        const int cueType = Cue() ? Cue()->GetCueType() : -1;
        const int page = m_context ? m_context->page : 0;
        // Separators have the id 0 and are passed over. The path combo was added under an
        // automatic id, so a search for kBarPath is not meant to find it, and FindTool filters it
        // out.
        for (int command : ContentBarButtons(m_mode))
            if (command != 0 && m_bar->FindTool(command))
                m_bar->SetToolShortHelp(command, ContentBarTip(command, cueType, page, m_layer, m_mode));
    }
    UpdateButtons();
}

// Sends the flags to the top-level window rather than to the direct parent; without such a window
// nothing is sent.
void CContentToolBar::MarkModified(unsigned flags)
{
    if (wxWindow* box = wxGetTopLevelParent(this))
        PostCuePageNotify(box->GetEventHandler(), flags);
}

// Enables the combo before filling it, which undoes an earlier Disable. A caller that wants it
// disabled must therefore do so afterwards, as CContentToolBarFG::BrowseContent does for library
// cues. A null list empties the combo.
void CContentToolBar::FillCombo(const CMRUArray* list, int placeholderMode, bool verse)
{
    if (!m_combo)
        return;
    m_combo->Enable();
    if (list)
        FillComboFromMRU(m_combo, *list, placeholderMode, verse);
    else
        m_combo->Clear();
}

// The pointer leads into the cue copy itself and is good only as long as that copy and its current
// page stay, so use it at once and do not keep it. It is null without a media cue, and for a
// background when the cue has no cue data.
CMediaData* CContentToolBar::GetLayerMedia() const
{
    CMediaItem* cue = MediaCue();
    if (!cue)
        return nullptr;
    switch (m_layer) {
    case kLayerBackground: return cue->HasCueData() ? &cue->GetCurrentBackgroundData() : nullptr;
    case kLayerForeground: return &cue->Foreground;
    default: return &cue->GetCurrentSoundtrackData();
    }
}

// Editing needs a file source with a path, while refreshing needs the file to exist as well. For a
// file source naming a file that has been removed, edit stays enabled and refresh is disabled.
// With no media for the layer both are disabled.
void CContentToolBar::UpdateButtons()
{
    if (!m_bar)
        return;
    CMediaData* media = GetLayerMedia();
    if (m_bar->FindTool(kBarEdit))
        m_bar->EnableTool(kBarEdit, media != nullptr && media->SourceType == kSourceFile && !media->Path.empty());
    // The source type is tested before FileExists, so the disk is not asked about sources that are
    // not files.
    if (m_bar->FindTool(kBarRefresh))
        m_bar->EnableTool(kBarRefresh, media && media->SourceType == kSourceFile && FileExists(media->Path));
    m_bar->Refresh();
}

// ---------------------------------------------------------------- foreground

CContentToolBarFG::CContentToolBarFG(wxWindow* parent, CueEditContext* context, int mode)
    : CContentToolBar(parent, context, kLayerForeground, mode)
{
    Build();
}

// Cues with a fixed source show one disabled entry; the others get the recent list with their
// present source added to it first, so that it can be shown.
void CContentToolBarFG::FillPathList()
{
    CMainItem* cue = Cue();
    if (!cue || !m_combo)
        return;
    // These cue types leave the combo as it is, without clearing or disabling it.
    const int type = cue->GetCueType();
    if (type == CueTypeSound || type == CueTypeSection || type == CueTypeScriptControl)
        return;
    // A lyric cue shows its own name as the single entry, and the combo is disabled so that the
    // song cannot be swapped from this list.
    if (type == CueTypeLyric) {
        m_combo->Clear();
        m_combo->SelectPath(cue->GetDefaultName(), true);
        m_combo->Disable();
        return;
    }
    CMediaItem* media = MediaCue();
    // A DVD source is no file path, so a fixed text stands for it and the combo is disabled.
    if (media && media->IsVideo() && media->Foreground.SourceType == kSourceDvd) {
        m_combo->Clear();
        m_combo->SelectPath(LoadResString(41803), true);
        m_combo->Disable();
        return;
    }
    // A library cue goes into the list under its default name, any other media cue under the
    // display name of its source.
    CMRUArray* list = GetContentBarHooks().recentListForItem ? GetContentBarHooks().recentListForItem(cue) : nullptr;
    if (list && media)
        list->AddItem(cue->IsDBItem() ? cue->GetDefaultName() : media->Foreground.GetSourceDisplayName(),
                      media->Foreground.SourceType, false);
    FillCombo(list, 0, false);
}

// Writes the chosen entry into the cue copy. Without force, choosing the present source does
// nothing. With force, the change and its notice are still left out for the present source, but
// the recent list and the availability check run again.
void CContentToolBarFG::OnPathChosen(bool force)
{
    CMainItem* cue = Cue();
    CMediaItem* media = MediaCue();
    if (!cue || !m_combo)
        return;
    // The combo's stored path comes first; its visible text is used only when no path is stored.
    const wxString text = m_combo->GetSelectedPath().empty() ? m_combo->GetValue() : m_combo->GetSelectedPath();
    if (cue->GetCueType() == CueTypeBible) {
        // The passage is the box's to read; the bar only says the copy changed.
        MarkModified();
        return;
    }
    if (!media)
        return;
    const wxString present = media->Foreground.GetSourceDisplayName();
    if (text == present && !force)
        return;
    if (text != present) {
        // The list yields just a text, so the source type has to be worked out from it,
        // placeholder names included, before the source is changed.
        const int32_t source = GetSourceTypeFromName(text, BookBackPlaceholders());
        if (GetContentBarHooks().changeSource)
            GetContentBarHooks().changeSource(*cue, media->Foreground, text, source);
        else
            media->Foreground.SetSource(text, source, media, kLayerForeground);
        MarkModified();
    }
    CMRUArray* list = GetContentBarHooks().recentListForItem ? GetContentBarHooks().recentListForItem(cue) : nullptr;
    if (list)
        list->AddItem(text, media->Foreground.SourceType, false);
    // The check tells the user what is wrong with the chosen source itself.
    if (!media->Foreground.IsForegroundSourceAvailable(media) && media->Foreground.SourceType == kSourceFile)
        FillPathList();
}

// Returns true only when a new source was taken, which is what makes the handler in Build post its
// notice. Web cues go through a clone and OnPathChosen; the others are changed in place and put
// back if the new source turns out to be unavailable.
bool CContentToolBarFG::BrowseContent()
{
    CMediaItem* cue = MediaCue();
    if (!cue)
        return false;
    // A copy by value, so it keeps the old foreground while the chooser changes the cue in place.
    const auto saved = cue->Foreground;
    const int type = cue->GetCueType();
    if (type == CueTypeWeb) {
        // The chooser works on a copy of the cue: the address chosen is then taken as if
        // chosen from the list, an undoable change that marks the box modified.
        std::unique_ptr<CMainItem> work = CloneItem(*cue);
        auto* web = work && work->IsMediaItem() ? static_cast<CMediaItem*>(work.get()) : nullptr;
        if (!web || !m_combo)
            return false;
        const wxString name = web->Foreground.GetSourceDisplayName();
        web->Foreground.SourceType = kSourceWeb;
        web->Foreground.Path = name;
        if (!web->SelectReplacementMedia(false, false, false, false, false, true))
            return false;
        // The name is read from the clone; the cue being edited is still unchanged here. The list
        // is filled before the name is selected, because filling would replace the selection, and
        // OnPathChosen then reads that selection.
        const wxString chosen = web->Foreground.GetSourceDisplayName();
        FillPathList();
        m_combo->SelectPath(chosen, true);
        OnPathChosen(true);
        return true;
    }
    // A library cue's header, footer and title screen tags stay as they were.
    auto* library = cue->IsDBItem() ? dynamic_cast<CDBItem*>(cue) : nullptr;
    std::vector<CTextTagArray> tags;
    // Copied before the chooser runs, in the order header, footer, title screen; the restore below
    // relies on the same order.
    if (library)
        tags = {library->Header, library->Footer, library->TitleScreen};
    const bool accepted = cue->SelectReplacementMedia(true, true, true, true, true, true);
    if (!accepted)
        return false;
    if (library) {
        library->Header = tags[0];
        library->Footer = tags[1];
        library->TitleScreen = tags[2];
    }
    // This check comes before the recent list and the notice, so a refused source leaves no trace
    // in either.
    if (!cue->Foreground.IsForegroundSourceAvailable(cue)) {
        cue->Foreground = saved;
        return false;
    }
    const wxString name = cue->Foreground.GetSourceDisplayName();
    CMRUArray* list = GetContentBarHooks().recentListForItem ? GetContentBarHooks().recentListForItem(cue) : nullptr;
    if (list)
        list->AddItem(name, cue->Foreground.SourceType, false);
    FillPathList();
    // File sources pass false and all other source types pass true. The selection must follow
    // FillPathList, which rebuilds the list.
    m_combo->SelectPath(name, cue->Foreground.SourceType != kSourceFile);
    if (cue->IsDBItem())
        m_combo->Disable();
    MarkModified();
    return true;
}

// ---------------------------------------------------------------- background

CContentToolBarBG::CContentToolBarBG(wxWindow* parent, CueEditContext* context, int mode)
    : CContentToolBar(parent, context, kLayerBackground, mode)
{
    Build();
}

// The cue data is tested first because the current background is read from it below. Without cue
// data the combo is left untouched.
void CContentToolBarBG::FillPathList()
{
    CMediaItem* cue = MediaCue();
    if (!cue || !m_combo || !cue->HasCueData())
        return;
    CMRUArray* list = GetContentBarHooks().recentList ? GetContentBarHooks().recentList(MRU_BACKGROUND) : nullptr;
    const bool bible = cue->GetCueType() == CueTypeBible;
    if (list) {
        // Set on every fill, to false as well as to true, so that the result does not depend on
        // the sort of cue the list was last filled for.
        list->ShowExtraFixedEntries(bible);
        CMediaData& background = cue->GetCurrentBackgroundData();
        list->AddItem(background.GetSourceDisplayName(), background.SourceType, true);
    }
    // The placeholder mode comes from the cue here, where the foreground and soundtrack bars pass
    // 0.
    FillCombo(list, cue->IsCurrentPageContinuation(), bible);
}

// Differs from the foreground in two ways: a change is passed on to the cue's other settings
// through PropagateVerseSettings, and the list is refilled after every choice that gets past the
// force check.
void CContentToolBarBG::OnPathChosen(bool force)
{
    CMediaItem* cue = MediaCue();
    if (!cue || !m_combo || !cue->HasCueData())
        return;
    wxString text = m_combo->GetSelectedPath().empty() ? m_combo->GetValue() : m_combo->GetSelectedPath();
    // The Bible cue's list calls the stanza a verse; the name stored is the stanza's.
    if (cue->GetCueType() == CueTypeBible && text == LoadResString(kInheritVerse))
        text = LoadResString(kInheritStanza);
    CMediaData& background = cue->GetCurrentBackgroundData();
    // Kept in a variable because the source's name is different once the change below is made, yet
    // the answer is needed again after it.
    const bool changed = text != background.GetSourceDisplayName();
    if (changed) {
        const int32_t source = GetSourceTypeFromName(text, BookBackPlaceholders());
        if (GetContentBarHooks().changeSource)
            GetContentBarHooks().changeSource(*cue, background, text, source);
        else
            background.SetSource(text, source, cue, kLayerBackground);
        // Runs before the notice goes out, so that whoever acts on the notice finds the settings
        // already carried over.
        cue->PropagateVerseSettings(true);
        MarkModified();
    }
    if (!changed && !force)
        return;
    CMRUArray* list = GetContentBarHooks().recentList ? GetContentBarHooks().recentList(MRU_BACKGROUND) : nullptr;
    if (list)
        list->AddItem(text, cue->GetCurrentBackgroundData().SourceType, false);
    FillPathList();
}

// ReplaceMediaSource changes the cue itself; when it returns false, the list, the verse settings
// and the box are left alone.
bool CContentToolBarBG::BrowseContent()
{
    CMediaItem* cue = MediaCue();
    if (!cue || !ReplaceMediaSource(*cue, kLayerBackground))
        return false;
    CMRUArray* list = GetContentBarHooks().recentList ? GetContentBarHooks().recentList(MRU_BACKGROUND) : nullptr;
    if (list)
        list->AddItem(cue->GetCurrentBackgroundData().GetSourceDisplayName(), cue->GetCurrentBackgroundData().SourceType,
                      false);
    cue->PropagateVerseSettings(true);
    FillPathList();
    MarkModified();
    return true;
}

// ---------------------------------------------------------------- soundtrack

CContentToolBarST::CContentToolBarST(wxWindow* parent, CueEditContext* context, int mode)
    : CContentToolBar(parent, context, kLayerSoundtrack, mode)
{
    Build();
}

// Cue data is needed only to add the present soundtrack to the list. Without it the combo is still
// filled from the recent entries.
void CContentToolBarST::FillPathList()
{
    CMediaItem* cue = MediaCue();
    if (!cue || !m_combo)
        return;
    CMRUArray* list = GetContentBarHooks().recentList ? GetContentBarHooks().recentList(MRU_SOUNDTRACK) : nullptr;
    if (list && cue->HasCueData())
        list->AddItem(cue->GetCurrentSoundtrackData().GetSourceDisplayName(), cue->GetCurrentSoundtrackData().SourceType,
                      false);
    FillCombo(list, 0, false);
}

// Ignores the force argument: choosing the present soundtrack again ends at the comparison. The
// handler in Build still posts its own notice in that case.
void CContentToolBarST::OnPathChosen(bool)
{
    CMediaItem* cue = MediaCue();
    if (!cue || !m_combo)
        return;
    const wxString text = m_combo->GetSelectedPath().empty() ? m_combo->GetValue() : m_combo->GetSelectedPath();
    // A reference into the cue, so after the change its SourceType is already the new one, which
    // is what the recent list is given below.
    CMediaData& soundtrack = cue->GetCurrentSoundtrackData();
    if (text == soundtrack.GetSourceDisplayName())
        return;
    const int32_t source = GetSourceTypeFromName(text, BookBackPlaceholders());
    if (GetContentBarHooks().changeSource)
        GetContentBarHooks().changeSource(*cue, soundtrack, text, source);
    else
        soundtrack.SetSource(text, source, cue, kLayerSoundtrack);
    MarkModified();
    CMRUArray* list = GetContentBarHooks().recentList ? GetContentBarHooks().recentList(MRU_SOUNDTRACK) : nullptr;
    if (list)
        list->AddItem(text, soundtrack.SourceType, false);
    FillPathList();
}

// No recent entry is added here because FillPathList itself adds the present soundtrack.
bool CContentToolBarST::BrowseContent()
{
    CMediaItem* cue = MediaCue();
    if (!cue || !ReplaceMediaSource(*cue, kLayerSoundtrack))
        return false;
    FillPathList();
    MarkModified();
    return true;
}

// ---------------------------------------------------------------- control bar

CContentToolBarControl::CContentToolBarControl(wxWindow* parent, CueEditContext* context, int kind)
    : CBaseBar(parent), m_context(context), m_kind(kind)
{
    // The time-trigger controls take a second row: beside the command's they are wider
    // than the bar's place, and a tool past a row's end cannot be reached.
    for (wxAuiToolBar** row : {&m_bar, &m_triggerRow}) {
        *row = new CThemedToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT);
        (*row)->SetToolBitmapSize(wxSize(ScaleByDpi(16), ScaleByDpi(16)));
        (*row)->SetName(LoadResString(kBarTitle));
    }
    // Both rows must exist by now, as they are the parents of the controls made here, and
    // LayControls can lay out only what MakeControls has put into m_controls.
    MakeControls();
    LayControls(Shown::Resource);
    AddRow(m_bar);
    AddRow(m_triggerRow);
    SetReady();
    // Neither the help button nor the kind-2 bar's last button has a handler: both stay
    // disabled.
    for (int id : {int(kBarControlHelp), int(kBarControlLast)})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, id);
    FillKindCombo();
    FillReferenceCombo();
}

// Refills only the command kinds. The time references wait until the trigger row is shown again,
// since ShowAllControls fills them then. On a kind-2 bar ShowTriggerControls returns at once, so
// its layout stays.
void CContentToolBarControl::Renew()
{
    ShowTriggerControls(false);
    FillKindCombo();
}

// Creates the windows once and records every control in m_controls in screen order; LayControls
// rebuilds the rows from that list as often as needed. The first entry matters: it is the one that
// stays in the Shown::First layout, which is the kind combo unless the bar is of kind 2.
void CContentToolBarControl::MakeControls()
{
    m_kinds = new wxComboBox(m_bar, wxID_ANY, wxString(), wxDefaultPosition, wxSize(ScaleByDpi(kPathWidth), -1), 0,
                             nullptr, wxCB_READONLY);
    // As wide as its longest kind in the language shown (the desktop draws a combo in a
    // shown tool bar a few pixels wider than one still being made).
    for (unsigned id : kCommandKindNames)
        m_kinds->Append(LoadResString(id));
    // Measured while the names are still in the combo, then cleared, since FillKindCombo supplies
    // the real entries. At 100 % scaling a best width of 170 gives 178, and one of 120 gives the
    // minimum of 150.
    m_kinds->SetInitialSize(
        wxSize(std::max(ScaleByDpi(kPathWidth), m_kinds->GetBestSize().x + ScaleByDpi(8)), -1));
    m_kinds->Clear();
    m_kinds->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnKindChosen(); });
    if (m_kind == 2) {
        // The label: the command icon and "Command:".
        const wxBitmapBundle icon = LoadEditorIcon(kCommandIcon);
        if (icon.IsOk())
            m_controls.push_back({ControlEntry::Window, kBarLabel, new wxStaticBitmap(m_bar, wxID_ANY, icon)});
        m_controls.push_back({ControlEntry::Label, kBarLabel});
        m_controls.push_back({ControlEntry::Window, kBarPath, m_kinds});
        m_controls.push_back({ControlEntry::Tool, kBarControlLast});
    } else {
        m_controls.push_back({ControlEntry::Window, kBarPath, m_kinds});
        m_controls.push_back({ControlEntry::Tool, kBarControlHelp});
    }
    // The time-trigger controls, on their own row, hidden until the box shows them. The
    // Time Trigger window (the points seen as the pages they show) comes first.
    m_controls.push_back({ControlEntry::Tool, kTriggerWindowButton, nullptr, true, kTipTriggerWindow});
    m_reference = new wxComboBox(m_triggerRow, kTriggerReference, wxString(), wxDefaultPosition,
                                 wxSize(ScaleByDpi(kPathWidth), -1), 0, nullptr, wxCB_READONLY);
    m_reference->SetToolTip(LoadResString(kTipReference));
    m_controls.push_back({ControlEntry::Window, kTriggerReference, m_reference, true});
    m_controls.push_back({ControlEntry::Separator, 0, nullptr, true});
    m_controls.push_back({ControlEntry::Tool, kTriggerRecordButton, nullptr, true, kTipRecord});
    m_controls.push_back({ControlEntry::Separator, 0, nullptr, true});
    m_controls.push_back({ControlEntry::Tool, kTriggerClearButton, nullptr, true, kTipClearGrid});
    m_controls.push_back({ControlEntry::Tool, kTriggerConvertButton, nullptr, true, kTipConvert});
}

// Rebuilds both rows from m_controls for one of three states: Resource shows the first row whole,
// First only its first control, and All the first row together with the triggers.
void CContentToolBarControl::LayControls(Shown shown)
{
    // A tool bar cannot hide a tool: the first row is laid out again with the controls to
    // show; the windows of the others stay, hidden. The time-trigger row always holds its
    // controls (the box reserves its room by them) and is shown or hidden whole.
    m_bar->Clear();
    m_triggerRow->Clear();
    const bool triggers = shown == Shown::All;
    bool first = true;
    for (const ControlEntry& entry : m_controls) {
        // Hidden entries follow the trigger state, ordinary ones are shown except in the First
        // state, where only the first entry passes. On a bar not of kind 2 in that state, the kind
        // combo is shown and the help button is left out.
        const bool show = entry.hidden ? triggers
                                       : shown != Shown::First || first;
        first = false;
        // Clearing a wxAuiToolBar does not destroy or hide the windows in it, so one that is not
        // laid out again has to be hidden here or it would stay visible over the row.
        if (entry.window)
            entry.window->Show(show);
        if (!show && !entry.hidden)
            continue;
        wxAuiToolBar* row = entry.hidden ? m_triggerRow : m_bar;
        switch (entry.type) {
        case ControlEntry::Window: row->AddControl(entry.window); break;
        case ControlEntry::Label: row->AddLabel(kBarLabel, LoadResString(kCommandCaption) + ":"); break;
        case ControlEntry::Separator: row->AddSeparator(); break;
        case ControlEntry::Tool:
            row->AddTool(entry.id, wxString(), ButtonArt(entry.id), entry.tip ? LoadResString(entry.tip) : wxString());
            // The tools were made anew after Clear and start out enabled, so they are disabled
            // again on each layout.
            if (entry.id == kBarControlHelp || entry.id == kBarControlLast)
                row->EnableTool(entry.id, false);
            break;
        }
    }
    m_bar->Realize();
    m_triggerRow->Realize();
    m_triggerRow->Show(triggers);
    m_shown = shown;
    RecalcLayout();
}

// Fills the references every time, because the cue or its media may have changed while the row was
// hidden.
void CContentToolBarControl::ShowAllControls()
{
    LayControls(Shown::All);
    FillReferenceCombo();
}

// Does nothing on a kind-2 bar or when the wanted state is already there. The constructor leaves
// the state at Resource, which equals neither All nor First, so a first call acts either way.
// Hiding also takes the help button off the first row; showing brings it back, as LayControls
// rebuilds from m_controls.
void CContentToolBarControl::ShowTriggerControls(bool show)
{
    if (m_kind == 2 || m_shown == (show ? Shown::All : Shown::First))
        return;
    if (show) {
        ShowAllControls();
        return;
    }
    ShowFirstControlOnly(*m_bar);
    m_reference->Hide();
    m_triggerRow->Hide();
    // LayControls is not used on this path, so the state has to be recorded here; otherwise the
    // test at the top would turn away the next call to show the triggers, or repeat this one.
    m_shown = Shown::First;
    RecalcLayout();
}

// Deletes from the end, so the indexes of the remaining tools stay valid and the tool at index 0
// survives. A bar with no tool or one tool is only realized again.
void ShowFirstControlOnly(wxAuiToolBar& bar)
{
    while (bar.GetToolCount() > 1) {
        const int last = static_cast<int>(bar.GetToolCount()) - 1;
        // Deleting a tool leaves its control window alive, so the window is hidden first or it
        // would stay on the bar.
        if (wxWindow* window = bar.FindToolByIndex(last)->GetWindow())
            window->Hide();
        bar.DeleteByIndex(last);
    }
    bar.Realize();
}

// The timer comes first and is there even without a media cue, so the list is never empty and
// index 0 is a valid fallback for FillReferenceCombo.
std::vector<TriggerReference> TriggerReferences(const CMainItem* cue)
{
    std::vector<TriggerReference> list{{LoadResString(kTimerLabel), TimeBaseClock}};
    const auto* media = cue && cue->IsMediaItem() ? static_cast<const CMediaItem*>(cue) : nullptr;
    if (!media)
        return list;
    const auto add = [&](const CMediaData& data, int layer, int32_t base) {
        // Only layers that play as sound or video can serve as a time reference. A cue with the
        // video clip.mp4 in front, a picture behind and the sound song.mp3 gives three entries:
        // the timer, clip.mp4 and song.mp3.
        const int type = data.GetCueTypeForLayer(media->GetCueType(), layer);
        if (type == CueTypeSound || type == CueTypeVideo)
            list.push_back({wxFileName(data.Path).GetFullName(), base});
    };
    add(media->Foreground, kLayerForeground, TimeBaseForeground);
    add(media->Background, kLayerBackground, TimeBaseBackground);
    add(media->Soundtrack, kLayerSoundtrack, TimeBaseSoundtrack);
    return list;
}

// Selects the entry whose time base the cue has stored. If that layer no longer offers sound or
// video, selected stays 0 and the timer is shown, while the stored time base is left unchanged.
void CContentToolBarControl::FillReferenceCombo()
{
    if (!m_reference)
        return;
    m_reference->Clear();
    CMainItem* cue = m_context ? m_context->copy : nullptr;
    const int32_t wanted = cue ? cue->LoopCommand.TBMTrigger.TimeBase : TimeBaseClock;
    int selected = 0, index = 0;
    for (const TriggerReference& entry : TriggerReferences(cue)) {
        m_reference->Append(entry.label);
        if (entry.timeBase == wanted)
            selected = index;
        ++index;
    }
    m_reference->SetSelection(selected);
}

// The entries carry the stored control types -1, 0, 1 and 5, which are not their positions: the
// time trigger is at index 3 but is stored as 5. Code that reads the choice must take the data,
// not the index.
void CContentToolBarControl::FillKindCombo()
{
    ChoiceList list;
    list.entries = {{LoadResString(kCommandKindNames[0]), -1}, {LoadResString(kCommandKindNames[1]), 0},
                    {LoadResString(kCommandKindNames[2]), 1}, {LoadResString(kCommandKindNames[3]), 5}};
    CMainItem* cue = m_context ? m_context->copy : nullptr;
    const int32_t type = cue ? cue->LoopCommand.ControlType : -1;
    // A negative index is raised to 0, so a type without an entry shows as none.
    list.current = std::max(0, list.IndexOfData(type));
    FillComboChoices(m_kinds, list);
    // Disabled without a cue and also when the context is marked multiple.
    m_kinds->Enable(cue && !(m_context && m_context->multiple));
}

// Stores the chosen type in the cue copy and tells the box. Choosing the present type again
// changes nothing and posts nothing.
void CContentToolBarControl::OnKindChosen()
{
    CMainItem* cue = m_context ? m_context->copy : nullptr;
    if (!cue)
        return;
    const int32_t kind = ComboGetSelectedData(m_kinds);
    const int32_t before = cue->LoopCommand.ControlType;
    if (kind == before)
        return;
    cue->LoopCommand.ControlType = kind;
    unsigned flags = NotifyRefresh;
    // The second flag is left out only when going from none to a kind other than the time trigger.
    // From -1 to 0 just NotifyRefresh is posted; from -1 to 5, or from 0 to 1, both flags are.
    if (!(before == -1 && kind != 5))
        flags |= NotifyNotModified;
    if (wxWindow* box = wxGetTopLevelParent(this))
        PostCuePageNotify(box->GetEventHandler(), flags);
}
