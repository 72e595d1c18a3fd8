// The Select Passage dialog: the Bible engine in a dialog that collects one or several
// Bible cues (hits of a text search or typed passages) and hands them to its opener. Its
// right-hand area previews the selected cue with a template gallery and media controls.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "decks/SelectPassageRules.h"
#include "decks/gui/BibleEngine.h"
#include "frame/gui/SelectEngine.h"

#include <memory>
#include <vector>

class CBibleItem;
class CChildTemplateDialog;
class CMainItem;
class IProfileValues;
class wxButton;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

class CSelectPassageDlg : public CBaseDialog, public CSelectEngine, public CBibleEngine {
public:
    // multiSelection: several cues may be chosen; cue: the cue to edit (single mode);
    // layoutMode 0, 1 (no right-hand area: no preview) or 2 (no template gallery).
    CSelectPassageDlg(bool multiSelection, const CMainItem* cue, int layoutMode, wxWindow* parent,
                      IProfileValues* profile);
    ~CSelectPassageDlg() override;

    bool OnInitDialog() override;
    // After OK the chosen cues in list order, owned by the caller.
    std::vector<std::unique_ptr<CBibleItem>>& GetResult() { return m_result; }

    void OnGo();
    void OnPassageMode();
    void OnSearchMode();
    void OnLookInChanged();
    void OnToChanged();
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnClear();
    void UpdateButtons();
    void UpdateCount();
    void ShowSelected();
    void FillScopeCombos();
    void UpdateScopeCombos();
    void SaveState();
    // The gallery applied a template to the working cue: the selected cues take it too.
    void OnTemplateApplied();

    wxChoice* GetLookIn() const { return m_lookIn; }
    wxChoice* GetTo() const { return m_to; }
    wxListBox* GetSelectedList() const { return m_selected; }
    CBibleItem* GetPreviewCue() const { return m_workingCue.get(); }
    CChildTemplateDialog* GetGallery() const { return m_gallery; }
    int GetLayoutMode() const { return m_layoutMode; }

private:
    void BuildControls();
    wxSizer* BuildPreviewArea();
    void ShowWorkingCue();
    void FitVersionBox();
    void FollowPreviewFrame();
    void AddHits(const std::vector<int>& rows);
    void EndWith(int code);

    bool m_multiSelection;
    int m_layoutMode;
    IProfileValues* m_profile;
    std::unique_ptr<CBibleItem> m_workingCue;
    std::vector<std::unique_ptr<CBibleItem>> m_result;
    wxChoice* m_lookIn = nullptr;
    wxChoice* m_to = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_addAll = nullptr;
    wxButton* m_remove = nullptr;
    wxButton* m_clear = nullptr;
    wxButton* m_select = nullptr;
    wxListBox* m_selected = nullptr;
    wxStaticText* m_count = nullptr;
    wxStaticText* m_name = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxWindow* m_previewFrame = nullptr;
    wxSizer* m_previewArea = nullptr;
    CChildTemplateDialog* m_gallery = nullptr;
    CScopeState m_scope;
    int m_savedLookIn = 0, m_savedTo = -1;
    int m_startSearch = 0;
};
