// Template galleries and the template dialogs. A gallery is a small child panel (the
// "..." options button and a list of the templates of one cue type) that shows the
// templates for a cue it borrows from its host and applies the chosen one. Hosts hear
// of it through two events; a host that implements CTemplateDlgHolder is also told when
// the whole store was read again.
#pragma once

#include "base/HelpTopics.h"
#include "controls/gui/BaseDialog.h"
#include "model/CueTemplates.h"
#include "model/TemplateDialogs.h"

#include <wx/dialog.h>

#include <array>
#include <cstdint>
#include <functional>

class CIconButton;
class wxBitmapComboBox;
class wxCheckBox;
class wxListCtrl;
class wxTextCtrl;

// A gallery's notice to its host (sent): the int holds the bits below.
wxDECLARE_EVENT(EVT_TEMPLATE_GALLERY_NOTIFY, wxCommandEvent);
enum : int {
    kTemplateNotifyBeforeChange = 32,    // before a template is applied or saved from the cue
    kTemplateNotifyApplied = 145,        // after a template was applied
    kTemplateNotifyLinkChanged = 128,    // the cue's link to its template changed
    kTemplateNotifyRestored = 2048,      // the cue's own row is back after the user declined
};
// The user picked a template (sent first, before anything else happens).
wxDECLARE_EVENT(EVT_TEMPLATE_PICKED, wxCommandEvent);
// Posted to a holder after a refresh of the whole store (int 0, extra long 1): the
// display-template combo notice.
wxDECLARE_EVENT(EVT_DISPLAY_TEMPLATE_COMBO, wxCommandEvent);

// Command ids of the gallery's menus.
enum : int {
    ID_TEMPLATE_SAVE_TO = 33158,
    ID_TEMPLATE_SAVE_TO_NEW = 33159,
    ID_TEMPLATE_SET_DEFAULT = 33160,
    ID_TEMPLATE_PROPERTIES = 33161,
    ID_TEMPLATE_HELP = 33162,
    ID_TEMPLATE_REAPPLY = 33348,
};
constexpr unsigned kTemplateHelpContext = helptopic::kTemplates;

class CChildTemplateDialog : public CBaseForm, public ITemplateGallery {
public:
    // embedded: the menu with the save commands (the galleries of the template dialogs);
    // nameEntry: the list takes typed names.
    CChildTemplateDialog(wxWindow* host, bool embedded = false, bool nameEntry = false,
                         CCueTemplateStore& store = TheCueTemplates());
    ~CChildTemplateDialog() override;

    // Places a new gallery over the host's placeholder control (its size kept), shows it
    // and attaches the cue.
    static CChildTemplateDialog* ShowForItem(int placeholderId, wxWindow* host, CMainItem* cue,
                                             bool embedded = false, bool nameEntry = false);

    // The cue is borrowed: a host calls SetItem(nullptr) before it deletes the cue.
    void SetItem(CMainItem* cue);
    CMainItem* GetItem() const { return m_item; }
    void RefillForCueType(int cueType);
    void FillTemplateCombo();
    void ApplySelectedTemplate(bool wholeCue);
    void EnableGallery(bool enable);

    void OnTemplateSelected();
    void OnSaveToTemplate();
    void OnSaveToNewTemplate();
    void OnTemplateProperties();
    void OnSetAsDefaultTemplate();
    void SaveAsNewTemplate(const wxString& name);
    // Whether a menu command is enabled now.
    bool IsCommandEnabled(int commandId) const;
    void RunCommand(int commandId);
    // Menu 354 (embedded) or 31818, as the "..." button shows it.
    std::unique_ptr<wxMenu> BuildMenu() const;

    // ITemplateGallery
    int GetAttachedCueType() const override { return m_item ? m_item->GetCueType() : -1; }
    void RefillTemplates() override;
    void OnTemplatesRefreshed() override;

    const std::vector<TemplateGalleryRow>& GetRows() const { return m_rows; }
    int GetSelection() const;
    void SetSelection(int row);
    // The typed or selected text of the main list.
    wxString GetText() const;
    wxBitmapComboBox* GetMainCombo() const { return m_main; }
    wxWindow* GetOptionsButton() const;

    bool ApplyOnSelect = true;
    bool NameEntry = false;
    bool Embedded = false;
    int SaveMode = 2;

    // Asks for a new template's name (the name dialog); tests may answer instead.
    std::function<bool(wxString& name)> AskTemplateName;

private:
    void Notify(int bits);
    void ShowRowImages();
    const TemplateGalleryRow* SelectedRow() const;
    void OnOptionsClicked();
    void OnComboSelected(wxCommandEvent& event);

    CCueTemplateStore& m_store;
    CMainItem* m_item = nullptr;
    wxBitmapComboBox* m_main = nullptr;
    wxBitmapComboBox* m_hidden = nullptr;
    CIconButton* m_options = nullptr;
    std::vector<TemplateGalleryRow> m_rows;
    int m_shownSelection = -1;
};

// The five images of the template lists (16 by 16, drawn once).
const wxBitmap& GetTemplateImage(int image);

// "Apply Template": picking a row applies nothing until Apply.
class CTemplateDialogApply : public CBaseDialog {
public:
    explicit CTemplateDialogApply(wxWindow* parent);
    void SetItem(CMainItem* cue);
    CChildTemplateDialog* GetGallery() const { return m_gallery; }
    void OnApply();

protected:
    CChildTemplateDialog* m_gallery = nullptr;
    CMainItem* m_item = nullptr;
};

// "Save As Template...": the gallery takes typed names.
class CTemplateDialogSave : public CBaseDialog {
public:
    explicit CTemplateDialogSave(wxWindow* parent);
    void SetItem(CMainItem* cue);
    CChildTemplateDialog* GetGallery() const { return m_gallery; }
    void OnSave();

private:
    CChildTemplateDialog* m_gallery = nullptr;
    CMainItem* m_item = nullptr;
};

// The name of a new template.
class CNewTemplateDialog : public CBaseDialog {
public:
    explicit CNewTemplateDialog(wxWindow* parent);
    wxString m_strName;
    wxTextCtrl* GetNameEdit() const { return m_edit; }
    // Save: an empty name is refused and the dialog stays open.
    void OnSave();

private:
    wxTextCtrl* m_edit = nullptr;
};

// "Template Properties": which properties the template source cue saves.
class CSaveTemplateDialog : public CBaseDialog {
public:
    // templ: the template the dialog is for; source: the cue whose selection is shown.
    CSaveTemplateDialog(wxWindow* parent, const CMainItem* templ, CMainItem* source,
                        CCueTemplateStore& store = TheCueTemplates());
    wxListCtrl* GetList(int index) const { return m_lists[static_cast<size_t>(index)]; }
    void OnOK();

private:
    CMainItem* m_source;
    std::array<wxListCtrl*, 4> m_lists{};
};

// "Apply Template?": the warning before a template is applied.
class CApplyTemplateDialog : public CBaseDialog {
public:
    explicit CApplyTemplateDialog(wxWindow* parent);
    bool m_bDontShow = false;
    wxCheckBox* GetCheckBox() const { return m_check; }

private:
    wxCheckBox* m_check = nullptr;
};

// The warning unless the user switched it off; true to apply.
bool ConfirmApplyTemplate(wxWindow* parent = nullptr);
// The switch that turns the warning off (non-zero: off): the options' value, or the
// dialogs' own without options.
int32_t& ApplyTemplateWarningSwitch();
