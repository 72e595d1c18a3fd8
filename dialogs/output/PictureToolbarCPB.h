// The picture tool bar above the cue editor's preview: the picture format and the
// rotation angle of the edited media data. It observes that media data, tells it of
// every change the user makes and takes the record of changes made elsewhere.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "media/Observer.h"

class CItem;
class wxComboBox;
class wxCommandEvent;

class CPictureToolbarCPB : public CBaseForm, public CObserver {
public:
    enum : unsigned { IDD = 15013 };
    enum : int {
        IDC_PICTURE_FORMAT = 1004,
        IDC_ROTATE = 1008,
    };

    // fillFormats: the entries of the picture-format box for an item and page kind
    // (1 foreground, 3 background), from the cue editor's content-source list.
    CPictureToolbarCPB(wxWindow* parent, CPictureToolbarLogic::FormatFiller fillFormats);
    ~CPictureToolbarCPB() override;

    bool OnInitDialog() override;

    // Observes the subject (null: none); the one observed so far is let go.
    void SetSubject(CSubject* subject);
    CSubject* GetSubject() const { return m_subject; }
    // The edited item; the picture-format box is filled again for it.
    void SetItem(CItem* item, bool background);
    CItem* GetItem() const { return m_logic.Item; }

    // CObserver: the record of whoever else changed the media data.
    using CBaseForm::Update;
    void Update(const CPictureToolbarState* hint, CItem* value) override;
    CPictureToolbarState GetState() override;

    wxComboBox* GetFormatCombo() const { return m_format; }
    wxComboBox* GetRotationCombo() const { return m_rotation; }

private:
    void BuildControls();
    // The combo boxes show the logic's entries and selections.
    void ShowLogic();
    void FitCombos();
    // The logic takes what the combo boxes show.
    void ReadControls();

    void OnFormatSelChange(wxCommandEvent& event);
    void OnRotationSelChange(wxCommandEvent& event);
    void OnRotationText(wxCommandEvent& event);

    CPictureToolbarLogic m_logic;
    CSubject* m_subject = nullptr;
    wxComboBox* m_format = nullptr;
    wxComboBox* m_rotation = nullptr;
    // Set while the tool bar tells its subject or fills its own boxes: what comes back
    // is its own.
    bool m_notifying = false;
};
