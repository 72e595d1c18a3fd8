/*
 * Runs the working parts of the cue box: preview, play-order tree, time-trigger grid, template
 * gallery, file drops and Play Cue. They share the copy in the edit context: a tree command or a
 * dropped file changes it and tells the box, and the box's RefreshPreview leads back to Refresh,
 * which shows the parts anew. Two flags steer the tree: m_filling mutes its selection events while
 * code fills it, and a cleared m_rebuildTree keeps its nodes for one refresh. The box's own drop
 * and preview methods stand at the end and hand on to these views.
 */
#include "cueeditor/box/gui/CueBoxViews.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DragDropControls.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/CueBoxViewRules.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CueEditorPreview.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "cueeditor/box/gui/TimeTriggerGrid.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "cueeditor/grid/GridHelpers.h"
#include "firing/CueFireManager.h"
#include "firing/FiringHost.h"
#include "frame/FireCueRequest.h"
#include "frame/gui/ReportView.h"
#include "media/MediaClassification.h"
#include "model/Item.h"
#include "model/TextItem.h"
#include "dialogs/model/TemplateDialogs.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <functional>
#include <vector>

namespace {

constexpr int kTreeId = 2195;
constexpr int kGalleryId = 1002;
constexpr unsigned kBeforeSelection = 32;       // stop the medium
constexpr unsigned kAfterSelection = 6145;      // light refresh, not modified
constexpr unsigned kCaptionChanged = 64;
constexpr int kPlayCueSource = 11;
constexpr uint32_t kPlayCueFlags = 3;

// The play-order menus 31817 (text cues) and 31822 (Bible cues), and the commands.
enum : int {
    kCmdApplyTemplate = 6784, kCmdSaveAsTemplate = 6786, kCmdTemplateProperties = 6788, kCmdCut = 6798,
    kCmdCopy = 6799, kCmdPaste = 6800, kCmdDelete = 6801, kCmdRemoveAll = 40011, kCmdCollapseAll = 40013,
    kCmdExpandAll = 40015,
};
constexpr unsigned kPlayOrderTitle = 66106;      // "Play Order"
constexpr unsigned kAskDeleteObject = 39924;
constexpr unsigned kAskRemoveAll = 66105;

// Gives null for no cue and for a cue without text pages, so that callers need to test one pointer
// only.
CTextItem* TextOf(CMainItem* cue)
{
    return cue && cue->IsTextItem() ? static_cast<CTextItem*>(cue) : nullptr;
}

// Another program's files dropped on the box. GTK does not say which button dropped
// them: every drop acts as a left-button drop.
class CBoxFileDrop : public wxFileDropTarget {
public:
    CBoxFileDrop(CCueBoxViews& views, std::shared_ptr<bool> alive) : m_views(views), m_alive(std::move(alive)) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        // The drop target belongs to its window and can outlive the views, so the flag is read
        // before m_views is touched.
        return *m_alive && m_views.DropFiles(files);
    }

private:
    CCueBoxViews& m_views;
    std::shared_ptr<bool> m_alive;
};

} // namespace

// The preview and the grid are always made, the tree only when it has a host. The handlers bound
// here stay bound, and most of them carry the alive flag so that they do nothing after the
// destructor has run.
CCueBoxViews::CCueBoxViews(CCuePropertiesDialog2& box, CueEditContext& context, const wxRect& previewArea,
                           wxWindow* treeHost, wxButton* playButton, wxWindow* gridArea)
    : m_box(box), m_context(context), m_playButton(playButton),
      m_timeGrid(std::make_unique<CTimeTriggerGrid>(box, context, gridArea))
{
    m_preview = new CPropertiesPreview();
    m_preview->Create(&box, previewArea);
    m_preview->SetRecord(&m_context);

    if (treeHost) {
        m_tree = new CPlayOrderTreeCtrl(treeHost, kTreeId + 10000, wxDefaultPosition, treeHost->GetClientSize());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_tree, 1, wxEXPAND);
        treeHost->SetSizer(sizer);
        m_tree->SetDropOutside(true);
        // The tree knows its nodes by position only. Whether a page may move is decided by the
        // copy, looked up during the drag because the box can have changed to another cue since
        // the tree was made.
        m_tree->SetDragFilter([this](int page) {
            return m_context.copy && CanDragPlayOrderPage(*m_context.copy, page);
        });
        m_tree->SetDropFilter([this](int dragged, int target) {
            if (!m_context.copy)
                return false;
            // A negative target stands for the place behind the last page, which has a rule of its
            // own.
            return target < 0 ? CanDropPlayOrderAtEnd(*m_context.copy, dragged)
                              : CanDropPlayOrderPage(*m_context.copy, dragged, target);
        });
        m_tree->SetTipSource([this](const wxTreeItemId& node) {
            if (!m_context.copy || m_context.multiple)
                return wxString();
            // The tip is worked out without access to the tree, so the positions of the node's
            // direct children are gathered for it here.
            std::vector<int> children;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = m_tree->GetFirstChild(node, cookie); child.IsOk();
                 child = m_tree->GetNextChild(node, cookie))
                children.push_back(m_tree->GetItemPositionOf(child));
            return PlayOrderNodeTip(*m_context.copy, m_context.page, m_tree->GetItemPositionOf(node), children,
                                    m_tree->GetItemText(node));
        });
        auto alive = m_alive;
        m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this, alive](wxTreeEvent& event) {
            if (*alive)
                OnTreeSelection(event);
        });
        // The move event is caught at the tree's parent; OnTreeDrop checks that it came from this
        // tree.
        treeHost->Bind(EVT_PLAYORDER_MOVE, [this, alive](wxCommandEvent& event) {
            if (*alive)
                OnTreeDrop(event);
        });
    }
    if (m_tree) {
        auto alive = m_alive;
        m_tree->Bind(wxEVT_CONTEXT_MENU, [this, alive](wxContextMenuEvent& event) {
            if (!*alive)
                return;
            // A menu asked for by keyboard has no mouse position and opens at the tree's top left
            // corner; a mouse position is in screen coordinates and has to be converted.
            const wxPoint at = event.GetPosition() == wxDefaultPosition
                                   ? wxPoint(0, 0)
                                   : m_tree->ScreenToClient(event.GetPosition());
            ShowTreeMenu(at);
        });
        // Commands from 32767 on arrive under the toolkit's id of the command.
        auto command = [this, alive](wxCommandEvent& event) {
            const int id = UnmapCommandId(event.GetId());
            // The state is tested again when the command arrives, since it need not be the one the
            // menu was built with, and RunPlayOrderCommand depends on it.
            if (*alive && IsPlayOrderCommandEnabled(id))
                RunPlayOrderCommand(id);
        };
        for (int id : {kCmdApplyTemplate, kCmdSaveAsTemplate, kCmdTemplateProperties, kCmdCut, kCmdCopy, kCmdPaste,
                       kCmdDelete, kCmdRemoveAll, kCmdCollapseAll, kCmdExpandAll})
            m_box.Bind(wxEVT_MENU, command, MapCommandId(id));
    }
    // A window takes ownership of its drop target, so the box and the preview each need an object
    // of their own.
    box.SetDropTarget(new CBoxFileDrop(*this, m_alive));
    if (m_preview)
        m_preview->SetDropTarget(new CBoxFileDrop(*this, m_alive));
    CreateGallery();
    if (m_playButton) {
        auto alive = m_alive;
        m_playButton->Bind(wxEVT_BUTTON, [this, alive](wxCommandEvent&) {
            if (*alive)
                PlayCue();
        });
        m_playButton->Bind(wxEVT_UPDATE_UI, [this, alive](wxUpdateUIEvent& event) {
            // The button follows the copy at each update event: without a copy, or with one that
            // cannot fire, it is disabled.
            if (*alive)
                event.Enable(m_context.copy && m_context.copy->CanFire());
        });
    }
}

CCueBoxViews::~CCueBoxViews()
{
    *m_alive = false;
    // The gallery is a child window of the box and can outlive this object, so it has to let go of
    // the cue here.
    if (m_gallery)
        m_gallery->SetItem(nullptr);
}

void CCueBoxViews::CreateGallery()
{
    // Beside the title combo, inside the narrow views' width.
    const auto s = [](int n) { return ScaleByDpi(n); };
    m_gallery = new CChildTemplateDialog(&m_box);
    m_gallery->SetId(kGalleryId);
    m_gallery->SetSize(s(372), s(4), s(200), -1);
    m_gallery->EnableGallery(false);
    auto alive = m_alive;
    // The gallery's notices are the box's page notification bits.
    m_box.Bind(EVT_TEMPLATE_GALLERY_NOTIFY, [this, alive](wxCommandEvent& event) {
        // Notices from another gallery are passed on; only those of the box's own become page
        // notifications.
        if (!*alive || event.GetEventObject() != m_gallery) {
            event.Skip();
            return;
        }
        SendCuePageNotify(&m_box, static_cast<unsigned>(event.GetInt()));
    });
}

void CCueBoxViews::UpdateGallery()
{
    if (!m_gallery)
        return;
    // The cue is set only when it is another one, which spares the gallery a reset at each
    // refresh.
    if (m_gallery->GetItem() != m_context.copy)
        m_gallery->SetItem(m_context.copy);
    // A single cue always agrees with itself in type; with several cues the context's
    // textSelection decides.
    const bool sameType = !m_context.multiple || m_context.textSelection;
    m_gallery->EnableGallery(TemplateGalleryEnabled(m_context.copy, m_context.page, m_context.multiple, sameType));
}

void CCueBoxViews::Refresh()
{
    if (m_preview) {
        // The record is set again when the preview has lost it, as after Release, or when its
        // player still holds an earlier copy than the context.
        if (m_preview->GetRecord() != &m_context || (m_preview->GetPlayer() &&
                                                     m_preview->GetPlayer()->GetItem() != m_context.copy))
            m_preview->SetRecord(&m_context);
        m_preview->ShowRecord();
    }
    FillTree();
    m_timeGrid->Refresh();
    UpdateGallery();
}

void CCueBoxViews::Release(bool keepShown)
{
    if (m_preview) {
        // The media is stopped while the record is still set; only then is the preview cut off
        // from the cue.
        m_preview->StopMedia(true);
        m_preview->SetRecord(nullptr);
        if (m_preview->GetPlayer())
            m_preview->GetPlayer()->Show();
    }
    if (m_tree) {
        // Clearing the nodes can raise selection events, which must not be taken for a page chosen
        // by the user.
        m_filling = true;
        m_tree->ClearNodes();
        m_filling = false;
    }
    if (m_gallery) {
        m_gallery->SetItem(nullptr);
        // With keepShown the gallery loses its cue but keeps its enabled state.
        if (!keepShown)
            m_gallery->EnableGallery(false);
    }
    // The nodes are gone, so the next FillTree has to build them and must not look for a node to
    // select.
    m_rebuildTree = true;
}

void CCueBoxViews::StopMedia()
{
    if (!m_preview || !m_preview->GetPlayer())
        return;
    // Text typed in the preview is written back before the player stops. Callers such as PlayCue
    // rely on the copy being up to date after this.
    m_preview->StoreEditedText();
    m_preview->GetPlayer()->Stop();
}

long CCueBoxViews::GetMediaPosition()
{
    return m_preview ? m_preview->GetCurrentPosition() : 0;
}

// ---------------------------------------------------------------- tree

void CCueBoxViews::FillTree()
{
    // There are two ways through: after a choice in the tree the nodes stay and only the selection
    // is set, in all other cases the tree is cleared and built from the copy.
    if (!m_tree)
        return;
    CMainItem* cue = m_context.copy;
    const int page = m_context.page;
    // The tree shows on the pages with pages of their own.
    const bool shown = cue && page != PageCue && page != PageData;
    // The tree shares its column with the version combo and the object bar.
    if (m_tree->Show(shown))
        m_tree->GetParent()->Layout();
    m_filling = true;
    if (!m_rebuildTree && cue) {
        // The shortcut holds for a single refresh; setting the flag back makes the next call build
        // the tree again unless another selection clears it.
        m_rebuildTree = true;
        const int current = cue->CurrentPage;
        // Searches the tree depth first for the node of the current page. The test for 0 or more
        // keeps a cue without a current page from matching a node that has a negative position.
        std::function<bool(const wxTreeItemId&)> find = [&](const wxTreeItemId& node) {
            if (m_tree->GetItemPositionOf(node) == current && current >= 0) {
                m_tree->SelectItem(node);
                return true;
            }
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = m_tree->GetFirstChild(node, cookie); child.IsOk();
                 child = m_tree->GetNextChild(node, cookie))
                if (find(child))
                    return true;
            return false;
        };
        find(m_tree->GetRootItem());
        m_filling = false;
        return;
    }
    // Painting is held back until Thaw, so the tree does not redraw for each node added.
    m_tree->Freeze();
    m_tree->ClearNodes();
    std::vector<wxTreeItemId> ids;
    wxTreeItemId selected, header;
    for (const PlayOrderNode& node : BuildPlayOrderNodes(cue, page, m_context.multiple)) {
        // A parent is an index into the nodes already added, so a parent must come before its
        // children in the list. With parent 0 a node hangs under the first one, with -1 at the
        // top.
        const wxTreeItemId parent = node.parent >= 0 ? ids[static_cast<size_t>(node.parent)] : wxTreeItemId();
        const wxTreeItemId id = m_tree->AppendNode(parent, node.label, node.data);
        if (node.bold)
            m_tree->SetItemBold(id);
        if (node.selected)
            selected = id;
        // The first node added is the header, which is opened below whatever its own expanded mark
        // says.
        if (!header.IsOk())
            header = id;
        ids.push_back(id);
    }
    // Opening waits until all nodes are in place: ItemHasChildren is false for a node whose
    // children have not been added yet.
    const std::vector<PlayOrderNode> nodes = BuildPlayOrderNodes(cue, page, m_context.multiple);
    for (size_t i = 0; i < nodes.size() && i < ids.size(); ++i)
        if (nodes[i].expanded && m_tree->ItemHasChildren(ids[i]))
            m_tree->Expand(ids[i]);
    if (header.IsOk())
        m_tree->Expand(header);
    if (selected.IsOk())
        m_tree->SelectItem(selected);
    m_tree->Thaw();
    m_filling = false;
}

void CCueBoxViews::OnTreeSelection(wxTreeEvent& event)
{
    // Skipped so that other handlers of the selection event still get it.
    event.Skip();
    if (m_filling)
        return;
    SelectTreeNode(event.GetItem());
}

void CCueBoxViews::SelectTreeNode(const wxTreeItemId& node)
{
    CMainItem* cue = m_context.copy;
    if (!cue || !node.IsOk())
        return;
    const int page = m_tree->GetItemPositionOf(node);
    // Choosing the current page again must not stop the medium or refresh the box.
    if (page == cue->CurrentPage)
        return;
    // Sent while the old page is still current: stopping the medium also stores text edited in the
    // preview, and that text belongs to the page being left.
    SendCuePageNotify(&m_box, kBeforeSelection);
    cue->CurrentPage = page;
    // A selection does not change the nodes, so the refresh that follows may keep them, and the
    // branches the user opened stay open.
    m_rebuildTree = false;
    SendCuePageNotify(&m_box, kAfterSelection);
}

void CCueBoxViews::OnTreeDrop(wxCommandEvent& event)
{
    CMainItem* cue = m_context.copy;
    if (!cue || !m_tree || event.GetEventObject() != m_tree) {
        event.Skip();
        return;
    }
    // The event carries the dragged page as its number and the kind of drop as its string:
    // "remove", "end", or anything else for a drop on the page whose position is in the extra
    // long.
    const int dragged = event.GetInt();
    const wxString kind = event.GetString();
    if (kind == "remove") {
        bool verse = false;
        if (!RemovePlayOrderPage(*cue, dragged, verse))
            return;
        // The caption is renewed only when the removal reported a verse.
        if (verse)
            SendCuePageNotify(&m_box, kCaptionChanged);
        m_rebuildTree = true;
        // The tree is filled at once with its new pages, and the notification then refreshes the
        // rest of the box.
        FillTree();
        SendCuePageNotify(&m_box, kAfterSelection);
        m_box.SetModified(true);
        return;
    }
    int position = static_cast<int>(event.GetExtraLong());
    bool accepted = false;
    if (kind == "end") {
        accepted = CanDropPlayOrderAtEnd(*cue, dragged);
        // The page count is one past the last index: with 5 pages the last is 4, and position 5
        // stands behind it.
        position = cue->GetPageCount();
    } else {
        accepted = CanDropPlayOrderPage(*cue, dragged, position);
    }
    // The move is the last part of this condition, so it runs only for an accepted drop on a media
    // cue. A negative result means nothing was moved, and the box is then neither refreshed nor
    // marked modified.
    if (!accepted || !cue->IsMediaItem() || MovePlayOrderPage(*cue, dragged, position) < 0)
        return;
    m_rebuildTree = true;
    FillTree();
    m_box.SetModified(true);
    SendCuePageNotify(&m_box, kAfterSelection);
}

// ---------------------------------------------------------------- file drops

bool CCueBoxViews::DropFiles(const wxArrayString& files, int pageKind)
{
    CMainItem* cue = m_context.copy;
    auto* media = cue && cue->IsMediaItem() ? static_cast<CMediaItem*>(cue) : nullptr;
    // A negative page kind stands for the box's current page. DropFilesOnBar names the page itself
    // when the drop is on the Cue page.
    if (pageKind < 0)
        pageKind = m_context.page;
    // Several files, or one that does not suit the page, are refused.
    if (!media || m_context.multiple || files.size() != 1)
        return false;
    const wxString& path = files[0];
    // The file is classed by its path and turned into a cue type, so that the page's rule can
    // compare it with the type of the cue.
    const int fileType = MediaTypeToCueType(GetMediaType(path, true));
    if (!AcceptsDroppedFile(pageKind, cue->GetCueType(), fileType))
        return false;
    // Remembers which layer took the file, so that the bar of this layer can be found after the
    // switch.
    int layer = kLayerForeground;
    switch (pageKind) {
    // On the Foreground page the whole cue takes the file as its content; the other two pages only
    // set the source of their layer's media data.
    case PageForeground: media->SetContent(path, kSourceFile); break;
    case PageBackground:
        GetCurrentBGMediaData(*media).SetSource(path, kSourceFile, media, kLayerBackground);
        media->PropagateVerseSettings(true);
        layer = kLayerBackground;
        break;
    case PageSoundtrack:
        media->GetCurrentSoundtrackData().SetSource(path, kSourceFile, media, kLayerSoundtrack);
        layer = kLayerSoundtrack;
        break;
    default: return false;
    }
    // The layer's bar shows the file and puts it on its recent list.
    if (CContentToolBar* bar = LayerBar(layer); bar && bar->GetPathCombo()) {
        bar->GetPathCombo()->SelectPath(path);
        bar->OnPathChosen(true);
        // A file gone by now (another program's drop names it only): once more, so that
        // the bar shows what the copy holds after the source test.
        const CMediaData* data = bar->GetLayerMedia();
        if (data && data->SourceType == kSourceFile && !FileExists(data->Path))
            bar->OnPathChosen(true);
    }
    // New content can change the cue's pages, so the old nodes must not be kept.
    m_rebuildTree = true;
    m_box.SetModified(true);
    m_box.RefreshAll(true);
    return true;
}

bool CCueBoxViews::DropFilesOnBar(const wxArrayString& files)
{
    // Only the Cue page shows a bar per layer; on the other pages the page itself settles the
    // layer.
    if (m_context.page != PageCue)
        return DropFiles(files);
    for (const auto& [layer, page] : {std::pair{kLayerBackground, PageBackground},
                                      std::pair{kLayerSoundtrack, PageSoundtrack},
                                      std::pair{kLayerForeground, PageForeground}}) {
        CContentToolBar* bar = LayerBar(layer);
        if (bar && bar->IsDropTargetBar()) {
            // The drag mark tells which of the bars was under the pointer. It is cleared before
            // the file is handled, so that a later drop does not find it still set.
            bar->SetDropTargetBar(false);
            return DropFiles(files, page);
        }
    }
    // A drop on the Cue page that hit none of the marked bars is refused.
    return false;
}

CContentToolBar* CCueBoxViews::LayerBar(int layer) const
{
    // The Cue page holds a bar per layer, the other pages one bar for their own layer.
    std::function<CContentToolBar*(wxWindow*)> find = [&](wxWindow* window) -> CContentToolBar* {
        for (wxWindow* child : window->GetChildren()) {
            // Hidden windows are passed over with all their children: bars are kept hidden for
            // other pages and modes, and such a bar can have the same layer as the visible one.
            // Top-level children are windows of their own and not part of the box's page.
            if (child->IsTopLevel() || !child->IsShown())
                continue;
            if (auto* bar = dynamic_cast<CContentToolBar*>(child); bar && bar->GetLayer() == layer)
                return bar;
            if (CContentToolBar* bar = find(child))
                return bar;
        }
        return nullptr;
    };
    return find(&m_box);
}

// ---------------------------------------------------------------- play-order commands

bool CCueBoxViews::ShowTreeMenu(const wxPoint& clientPoint)
{
    CMainItem* cue = m_context.copy;
    // The Stage page has no play-order menu, nor has a box without a cue; below, the kind of the
    // cue limits it to text and Bible cues.
    if (!cue || !m_tree || m_context.page == PageStage)
        return false;
    const int type = cue->GetCueType();
    if (type != CueTypeText && type != CueTypeBible)
        return false;
    wxMenu menu(LoadResString(kPlayOrderTitle));
    // A 0 in the list stands for a separator; the other numbers serve both as command ids and as
    // the ids of their menu texts.
    const int entries[] = {kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete, 0, kCmdApplyTemplate, kCmdSaveAsTemplate,
                           kCmdTemplateProperties};
    for (int id : entries) {
        if (id == 0) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(id, LoadResString(static_cast<unsigned>(id)));
        menu.Enable(id, IsPlayOrderCommandEnabled(id));
    }
    // The commands go to the box, which owns the copy.
    return m_box.PopupMenu(&menu, m_box.ScreenToClient(m_tree->ClientToScreen(clientPoint)));
}

// Decides for the menu and for the command handler. RunPlayOrderCommand uses the text cue and the
// tree without testing them, so a case that needs either must refuse here when it is missing.
bool CCueBoxViews::IsPlayOrderCommandEnabled(int id) const
{
    CMainItem* cue = m_context.copy;
    CTextItem* text = TextOf(cue);
    switch (id) {
    case kCmdExpandAll: case kCmdCollapseAll: return m_tree != nullptr;
    case kCmdApplyTemplate: case kCmdSaveAsTemplate: return cue != nullptr && m_box.IsShown();
    case kCmdTemplateProperties:
        return cue != nullptr && m_box.IsShown() && m_gallery && m_gallery->IsCommandEnabled(ID_TEMPLATE_PROPERTIES);
    case kCmdCopy: return text && text->CurrentPage >= 0 && text->CurrentPage < text->GetPageCount();
    // Cutting needs a second page besides a valid current one, so that the cue is not emptied by
    // way of its only page.
    case kCmdCut: return text && text->GetPageCount() > 1 && IsPlayOrderCommandEnabled(kCmdCopy);
    case kCmdPaste: return text && text->CanPastePagesFromSystemClipboard();
    case kCmdDelete: {
        if (!text || text->GetPageCount() <= 1 || text->CurrentPage < 0 || text->CurrentPage >= text->GetPageCount())
            return false;
        // Deleting in a song takes a whole stanza, so it is offered only on the slide that starts
        // one; other text cues have no such condition.
        return text->GetCueType() != CueTypeLyric || text->Slides[text->CurrentPage].StartsStanza();
    }
    case kCmdRemoveAll: return text && text->GetCueType() == CueTypeLyric && text->GetPageCount() > 0;
    default: return false;
    }
}

// To be called only for a command that IsPlayOrderCommandEnabled allows. The cases that change
// pages end in the shared step below, which has the tree built again, marks the box modified and
// refreshes it.
void CCueBoxViews::RunPlayOrderCommand(int id)
{
    CMainItem* cue = m_context.copy;
    CTextItem* text = TextOf(cue);
    auto changed = [this] {
        m_rebuildTree = true;
        m_box.SetModified(true);
        m_box.RefreshAll(true);
    };
    // The current object: the current page with the continuation pages of its stanza.
    auto removeCurrent = [text] {
        int first = 0, end = 0;
        text->GetStanzaRange(first, end);
        // The end is the first slide not removed, so a range of 2 to 5 takes slides 2, 3 and 4.
        // Both ends are held within the slides that exist, and an empty range removes nothing.
        first = std::max(first, 0);
        end = std::min(end, text->Slides.GetSize());
        if (first < end)
            text->Slides.RemoveAt(first, end - first);
        // When the removed slides stood at the end, the old index points past the list and no page
        // is current any more: of 5 slides 3 to 5 go, 3 remain, and a current page of 3 becomes
        // -1.
        if (text->CurrentPage >= text->Slides.GetSize())
            text->CurrentPage = -1;
    };
    switch (id) {
    case kCmdExpandAll:
    case kCmdCollapseAll: {
        wxTreeItemIdValue cookie;
        // Only the nodes directly under the header are opened or closed; the header itself stays
        // as it is.
        const wxTreeItemId header = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
        if (!header.IsOk())
            break;
        for (wxTreeItemId node = m_tree->GetFirstChild(header, cookie); node.IsOk();
             node = m_tree->GetNextChild(header, cookie))
            if (m_tree->ItemHasChildren(node))
                id == kCmdExpandAll ? m_tree->Expand(node) : m_tree->Collapse(node);
        break;
    }
    case kCmdCopy: text->CopyPagesToSystemClipboard(); break;
    case kCmdCut:
        // The pages are removed only after they have reached the clipboard, so a failed copy loses
        // nothing.
        if (text->CopyPagesToSystemClipboard()) {
            removeCurrent();
            changed();
        }
        break;
    case kCmdPaste:
        if (text->PastePagesFromSystemClipboard())
            changed();
        break;
    case kCmdDelete:
        if (ShowWindowMessageBox(&m_box, LoadResString(kAskDeleteObject), wxString(), MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            break;
        if (text->GetCueType() == CueTypeText) {
            // A plain text cue loses its current page only.
            text->Slides.RemoveAt(text->CurrentPage);
            // If the last page was removed, the one before it becomes current: of 3 pages with
            // page 2 current, 2 remain and the current page becomes 1.
            if (text->CurrentPage >= text->Slides.GetSize())
                text->CurrentPage = text->Slides.GetSize() - 1;
        } else {
            removeCurrent();
        }
        changed();
        break;
    case kCmdRemoveAll:
        if (ShowWindowMessageBox(&m_box, LoadResString(kAskRemoveAll), wxString(), MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            break;
        text->Slides.RemoveAll();
        text->CurrentPage = -1;
        changed();
        break;
    case kCmdApplyTemplate: {
        CTemplateDialogApply dialog(&m_box);
        dialog.SetItem(cue);
        if (dialog.ShowModal() != wxID_OK)
            break;
        const bool hasPage = cue->CurrentPage >= 0;
        // The second argument is true when the two facts disagree after the template was applied:
        // a current page in a cue without sub-items, or sub-items with no page current.
        m_box.SetModified(true, !(hasPage == cue->HasSubItems()));
        m_box.RefreshAll(false);
        break;
    }
    case kCmdSaveAsTemplate: {
        CTemplateDialogSave dialog(&m_box);
        dialog.SetItem(cue);
        // Saving a template leaves the cue as it is, so the box is refreshed but not marked
        // modified.
        if (dialog.ShowModal() == wxID_OK)
            m_box.RefreshAll(true);
        break;
    }
    case kCmdTemplateProperties:
        // Its OK reaches the box as the gallery's notice 0x80 (modified, no time stamp).
        if (m_gallery) {
            m_gallery->SetItem(cue);
            m_gallery->OnTemplateProperties();
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- Play Cue

void CCueBoxViews::PlayCue()
{
    // Stopping stores text still being edited in the preview, so it has to come before the copy is
    // judged or fired.
    StopMedia();
    CMainItem* cue = m_context.copy;
    if (!cue)
        return;
    // The window that opened the cue is asked first, then the script's fire manager for a
    // script-control cue of that view; whatever neither takes goes to the firing host.
    if (HandPlayToSource(*cue))
        return;
    wxWindow* scriptView = CReportView::GetScriptView() ? CReportView::GetScriptView()->GetViewWindow() : nullptr;
    if (cue->IsScriptControl() && scriptView && m_box.GetSourceWindow() == scriptView) {
        // A script-control cue acts on the script's play order, which only its fire
        // manager knows; the manager finds the cue by its number.
        if (CCueFireManager* manager = CReportView::GetScriptView()->Core().GetFireManager())
            manager->FireItemById(cue, 0, FireFlagNewCue);
        return;
    }
    if (!cue->CanFire())
        return;
    IFiringHost& host = GetFiringHost();
    host.FireItem(cue, kPlayCueSource, &m_box, kPlayCueFlags, host.GetPlaybackMode(), 0);
}

bool CCueBoxViews::HandPlayToSource(const CMainItem& copy)
{
    // An unchanged cue is fired by the window that opened it, as its own cue, at the page
    // the box shows; a window that does not answer leaves the firing to the box.
    auto* opened = const_cast<CMainItem*>(m_box.GetOpenedCue());
    wxWindow* source = m_box.GetSourceWindow();
    // With changes not yet applied the source's own cue differs from what the box shows, so the
    // copy has to be fired here instead.
    if (m_box.IsModified() || m_context.multiple || !opened || !source)
        return false;
    // The opened cue borrows the page of the copy for the time of the request only, and gets its
    // own back whether or not the request was handled.
    const int32_t page = opened->CurrentPage;
    opened->CurrentPage = copy.CurrentPage;
    wxThreadEvent request(EVT_FIRE_CUE_REQUEST);
    request.SetPayload(CueFireRequest::ForEntry(opened, CueFireRequest::Editor));
    // ProcessEvent runs the handler before it returns, which is why the page can be put back on
    // the next line.
    const bool handled = source->GetEventHandler()->ProcessEvent(request);
    opened->CurrentPage = page;
    return handled;
}

// ---------------------------------------------------------------- drops on the content bars

// The window system names the files only at the drop: a drag is taken until then.
wxDragResult CCuePropertiesDialog2::OnDragEnter(wxDataObject*, int, const wxPoint&)
{
    return m_views && m_copy && !m_context.multiple ? wxDragCopy : wxDragNone;
}

wxDragResult CCuePropertiesDialog2::OnDragOver(wxDataObject* data, int keyState, const wxPoint& point)
{
    return OnDragEnter(data, keyState, point);
}

wxDragResult CCuePropertiesDialog2::OnDropEx(wxDataObject*, wxDragResult, wxDragResult, const wxPoint&)
{
    // This answer sends the drop on to OnDrop, where the files are read.
    return DROPEX_USE_DROP;
}

bool CCuePropertiesDialog2::OnDrop(wxDataObject* data, wxDragResult, const wxPoint&)
{
    // The files come either inside a composite object with several formats or as a file object of
    // their own. Any other data leaves the pointer null and the drop is refused.
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    auto* files = dynamic_cast<wxFileDataObject*>(composite ? composite->GetObject(wxDF_FILENAME) : data);
    return m_views && files && m_views->DropFilesOnBar(files->GetFilenames());
}

// ---------------------------------------------------------------- the box's preview

void CCuePropertiesDialog2::ReleasePreview()
{
    if (m_views)
        m_views->Release(m_releaseKeepsWindows);
}

void CCuePropertiesDialog2::SetItemAndReload(CMainItem* item)
{
    CSelectEngineEx::SetItem(item);
    // The new item shows only when the queued refresh runs, not when this call returns.
    RefreshPreview(0);
}

void CCuePropertiesDialog2::RefreshPreview(uint32_t)
{
    // One notification asks for the preview more than once (its own step, then the
    // refresh of the pages): the preview is shown again once, when the box is idle.
    if (!m_views || m_previewQueued)
        return;
    m_previewQueued = true;
    // The queued call can run after the box is gone, so it holds its own reference to the flag and
    // reads it before any member.
    auto alive = m_alive;
    CallAfter([this, alive] {
        // Not when the preview was shown again meanwhile (the box's preparation after start).
        if (!*alive || !m_previewQueued)
            return;
        // Cleared before the refresh, so that a request made while it runs is queued again and not
        // lost.
        m_previewQueued = false;
        if (m_views)
            m_views->Refresh();
    });
}

void CCuePropertiesDialog2::Stop()
{
    if (m_views)
        m_views->StopMedia();
}

long CCuePropertiesDialog2::GetMediaPosition(int)
{
    // Without views there is no medium, and the position is 0.
    return m_views ? m_views->GetMediaPosition() : 0;
}
