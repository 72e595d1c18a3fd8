// The visible parts of the cue properties box around its pages: the preview page (the
// copy shown and edited in place), the play-order tree in the left column and the Play
// Cue button. The box makes them once and calls Refresh whenever it shows its copy again.
#pragma once

#include <wx/treebase.h>

#include <memory>

class CCuePropertiesDialog2;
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
    // The box lets its copy go: nothing of it stays shown.
    void Release();
    // Stops the preview's medium; the text typed in place goes into the copy first.
    void StopMedia();
    long GetMediaPosition();
    // (Re)builds the tree's nodes; after a selection only the current page's node is
    // selected again.
    void FillTree();
    // Play Cue: the copy to the output.
    void PlayCue();
    // Files dropped on the box: one file that suits the current page is taken into the
    // copy; false (refused) otherwise.
    bool DropFiles(const wxArrayString& files);
    // The tree's context menu for the copy's kind (none on the Stage page and for cues
    // other than text and Bible cues), with its entries enabled as they apply.
    bool ShowTreeMenu(const wxPoint& clientPoint);
    // The play-order and template commands of the tree's menus.
    bool IsPlayOrderCommandEnabled(int id) const;
    void RunPlayOrderCommand(int id);

    CPropertiesPreview* GetPreviewPage() const { return m_preview; }
    CPlayOrderTreeCtrl* GetTree() const { return m_tree; }
    CTimeTriggerGrid* GetTimeGrid() const { return m_timeGrid.get(); }

private:
    void OnTreeSelection(wxTreeEvent& event);
    void OnTreeDrop(wxCommandEvent& event);
    void SelectTreeNode(const wxTreeItemId& node);

    CCuePropertiesDialog2& m_box;
    CueEditContext& m_context;
    CPropertiesPreview* m_preview = nullptr;
    CPlayOrderTreeCtrl* m_tree = nullptr;
    wxButton* m_playButton = nullptr;
    std::unique_ptr<CTimeTriggerGrid> m_timeGrid;
    bool m_rebuildTree = true;
    bool m_filling = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
