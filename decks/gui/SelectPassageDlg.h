// The Select Passage dialog: the Bible engine in a dialog that collects one or several
// Bible cues (hits of a text search or typed passages) and hands them to its opener.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "decks/SelectPassageRules.h"
#include "decks/gui/BibleEngine.h"

#include <memory>
#include <vector>

class CBibleItem;
class CMainItem;
class IProfileValues;
class wxButton;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

class CSelectPassageDlg : public CBaseDialog, public CBibleEngine {
public:
    // multiSelection: several cues may be chosen; cue: the cue to edit (single mode);
    // layoutMode 0, 1 (no right-hand area) or 2 (no template gallery place).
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

    wxChoice* GetLookIn() const { return m_lookIn; }
    wxChoice* GetTo() const { return m_to; }
    wxListBox* GetSelectedList() const { return m_selected; }

private:
    void BuildControls();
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
    CScopeState m_scope;
    int m_savedLookIn = 0, m_savedTo = -1;
    int m_startSearch = 0;
};
