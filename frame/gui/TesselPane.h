// The Text pane (pane 5005): a quick text cue typed straight into its preview and fired
// without entering the script. Its own tool bar offers the last ten quick texts by name,
// fires, starts a new one and opens the options menu; a list of the cue's pages shows
// or fires a page; the template gallery at its foot applies a template to the cue. The
// pane is also a preview source for the picture boxes.
#pragma once

#include "firing/FireNotify.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/TesselPaneHistory.h"
#include "library/gui/ReportPlayOrder.h"
#include "model/TemplateDialogs.h"

#include <functional>
#include <memory>

class wxMenu;

class CTextItem;
class wxAuiToolBar;
class wxComboBox;
class wxListCtrl;

// Controls and commands of the pane and its tool bar.
enum : int {
    kTesselForm = 299,
    kTesselReport = 1102,
    kTesselToolBarPlace = 1103,
    kTesselStyle = 1414,
    kTesselPlay = 40021,
    kTesselDragLabel = 40022,
    kTesselNewCue = 40023,
    kTesselOptions = 40024,
    kTesselHistoryCombo = 40025,
    kTesselSaveText = 33086,
    // The in-place editor's change notice: a title may be taken from the first line.
    kTesselAutoTitle = 1130,
};

// What the pane asks of the application; each entry may be empty.
struct CTesselPaneHooks {
    // The program's ten quick text cues.
    std::function<std::unique_ptr<CTextItem>*()> history;
    // The text format dialog on the cue; true on OK. Empty: the command is disabled.
    std::function<bool(CTextItem& cue, wxWindow* parent)> textFormatDialog;
    // The text save prompt (path in and out, format code); true on OK. Empty: the
    // program's text-file save dialog.
    std::function<bool(wxString& path, int& format, wxWindow* parent)> promptSaveText;
    // Answers the pane's menu in place of the user (the chosen item's id, or wxID_NONE).
    std::function<int(const wxMenu& menu)> menuAnswer;
};
CTesselPaneHooks& TesselPaneHooks();

class CPaneTessel : public CPaneCue, public CPreviewSourceDeck, public CTemplateDlgHolder {
public:
    CPaneTessel(wxWindow* parent, wxWindowID id);
    ~CPaneTessel() override;

    void OnInitialUpdate() override;
    void SetPaneItem() override;
    void CopyItemInto(const CMainItem* source) override;
    bool RefusesDrop() override { return false; }
    bool CanCopyCueToScript() override;

    // The history's commands.
    void NewQuickText();
    void ChooseHistoryEntry(int index);
    void RenameFromCombo();
    // A title from the editor's first line while the cue still has the new cue's title.
    void AutoTitle();
    // The same for the editor's plain text.
    void AutoTitleFromText(wxString text);
    // The history emptied by the application.
    void ClearHistory();
    void FillHistoryCombo();
    void RefreshHistoryEntry0();
    void FitHistoryCombo(bool layOut = true);

    // A click in the page list (the first column also fires the page).
    void OnPageClicked(int row, bool firstColumn);
    void SaveToTextFile();
    void EditStyle();
    void ShowOptionsMenu();
    // The pane's deck menu (Help, Close Deck) from its caption's menu button.
    void ShowDeckMenu(const wxPoint& screen);

    // CPreviewSourceDeck: the pane's id, its cue at the current page, and at the next.
    int GetSourceId() const override { return GetId(); }
    CMainItem* GetCurrentItem() override;
    CMainItem* GetNextItem() override;

    // CTemplateDlgHolder: after the store was read again the cue takes the first
    // template of the gallery's list.
    void OnTemplatesRefreshed(CChildTemplateDialog* gallery) override;

    CTesselHistory& History() { return m_history; }
    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    wxComboBox* GetHistoryCombo() const { return m_combo; }
    CReportPlayOrder* GetPageList() const { return m_report; }
    const CMainItem* GetLastFiredCopy() const { return m_lastFired.get(); }

private:
    CTextItem* Cue() const;
    void BuildToolBar();
    void FillPageList();
    void LayOutPane();
    void OnCharHook(wxKeyEvent& event);
    void OnReportMouseDown(wxMouseEvent& event);

    CTesselHistory m_history;
    wxAuiToolBar* m_toolBar = nullptr;
    wxComboBox* m_combo = nullptr;
    CReportPlayOrder* m_report = nullptr;
    wxWindow* m_previewFrame = nullptr;
    bool m_firstUpdateDone = false;
    wxSize m_laidOutSize;   // the size the preview was last composed for
    bool m_reportFirstColumn = false;
    std::unique_ptr<CMainItem> m_lastFired;
    std::unique_ptr<CMainItem> m_nextCopy;
};

// The pane as the main window's pane 5005.
void RegisterTesselPaneClass();
