// The visible parts of the cue properties box around its pages: the preview page (the
// copy shown and edited in place), the play-order tree in the left column and the Play
// Cue button. The box makes them once and calls Refresh whenever it shows its copy again.
#pragma once

#include <wx/treebase.h>

#include <memory>

class CChildTemplateDialog;
class CContentToolBar;
class CCuePropertiesDialog2;
class CMainItem;
class CPlayOrderTreeCtrl;
class CPropertiesPreview;
class CTimeTriggerGrid;
class wxArrayString;
class wxButton;
class wxCommandEvent;
class wxPoint;
class wxRect;
class wxTreeEvent;
class wxWindow;
struct CueEditContext;

class CCueBoxViews {
public:
    // previewArea: where the preview page goes; treeHost: the left column; gridArea: the
    // property-grid place the time-trigger grid covers.
    CCueBoxViews(CCuePropertiesDialog2& box, CueEditContext& context, const wxRect& previewArea, wxWindow* treeHost,
                 wxButton* playButton, wxWindow* gridArea);
    ~CCueBoxViews();
    CCueBoxViews(const CCueBoxViews&) = delete;
    CCueBoxViews& operator=(const CCueBoxViews&) = delete;

    // The copy shown again: the preview page and the tree.
    void Refresh();
    // The box lets its copy go: nothing of it stays shown. A hidden box's gallery keeps
    // its enabled state (keepShown) for the next cue to change only if it differs.
    void Release(bool keepShown = false);
    // Stops the preview's medium; the text typed in place goes into the copy first.
    void StopMedia();
    long GetMediaPosition();
    // (Re)builds the tree's nodes; after a selection only the current page's node is
    // selected again.
    void FillTree();
    // Play Cue: the copy to the output.
    void PlayCue();
    // Files dropped on the box: one file that suits the page (the current page for -1)
    // is taken into the copy, and that layer's content bar shows it and puts it on its
    // recent list; false (refused) otherwise.
    bool DropFiles(const wxArrayString& files, int pageKind = -1);
    // Files dropped on a content bar's path combo: on the Cue page the page of the first
    // bar marked as drop target (background, soundtrack, foreground), else the current page.
    bool DropFilesOnBar(const wxArrayString& files);
    // The tree's context menu for the copy's kind (none on the Stage page and for cues
    // other than text and Bible cues), with its entries enabled as they apply.
    bool ShowTreeMenu(const wxPoint& clientPoint);
    // The play-order and template commands of the tree's menus.
    bool IsPlayOrderCommandEnabled(int id) const;
    void RunPlayOrderCommand(int id);

    CPropertiesPreview* GetPreviewPage() const { return m_preview; }
    CPlayOrderTreeCtrl* GetTree() const { return m_tree; }
    CTimeTriggerGrid* GetTimeGrid() const { return m_timeGrid.get(); }
    // The template gallery beside the title combo: it shows the copy's templates and is
    // enabled by the page (TemplateGalleryEnabled).
    CChildTemplateDialog* GetGallery() const { return m_gallery; }

private:
    void OnTreeSelection(wxTreeEvent& event);
    void OnTreeDrop(wxCommandEvent& event);
    void SelectTreeNode(const wxTreeItemId& node);
    // The shown content bar of a layer, or none.
    CContentToolBar* LayerBar(int layer) const;
    void CreateGallery();
    void UpdateGallery();
    // Play Cue of an unchanged cue through its source window; false when not handled.
    bool HandPlayToSource(const CMainItem& copy);

    CCuePropertiesDialog2& m_box;
    CueEditContext& m_context;
    CPropertiesPreview* m_preview = nullptr;
    CPlayOrderTreeCtrl* m_tree = nullptr;
    CChildTemplateDialog* m_gallery = nullptr;
    wxButton* m_playButton = nullptr;
    std::unique_ptr<CTimeTriggerGrid> m_timeGrid;
    bool m_rebuildTree = true;
    bool m_filling = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
