// The left column of the Cue page: the cue's foreground transition (effect, direction or
// subtype, speed) and its advance (type and duration). Slide shows and PDF documents get
// their slide range page here instead of the transition. Every change goes straight into
// the box's copy and marks the box modified.
#pragma once

#include <wx/panel.h>

class CCuePropertiesPartPPT;
class CContentToolBar;
class CContentToolBarControl;
class CFloatSpinButtonCtrl;
class CMainItem;
class CMediaData;
class CMediaItem;
class CSeparatorComboBox;
class wxChoice;
class wxCommandEvent;
class wxOwnerDrawnComboBox;
class wxSlider;
class wxStaticBox;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
struct CueEditContext;

class CPropertiesCue : public wxPanel {
public:
    enum : int {
        IDD = 292, IDC_TRANSITION_GROUP = 39973, IDC_ICON_EFFECT = 1798, IDC_ICON_SUBTYPE = 1792,
        IDC_ICON_SPEED = 1801, IDC_EFFECT = 2136, IDC_SUBTYPE = 2137, IDC_SPEED = 1170, IDC_FASTER = 1101,
        IDC_ADVANCE_GROUP = 1946, IDC_ICON_ADVANCE = 1797, IDC_ICON_DURATION = 1791, IDC_ADVANCE = 1077,
        IDC_DURATION = 1078, IDC_DURATION_SPIN = 1079,
    };

    CPropertiesCue(wxWindow* parent, const wxRect& rect);
    ~CPropertiesCue() override;

    // Takes the box's context and fills every control from its copy. The page is kept
    // from cue to cue: a context of another copy (or none) first puts the page back as made.
    void SetContext(CueEditContext* context);
    // Forgets the copy and leaves every control as it shows, for a hidden box whose next
    // cue fills the page again (SetContext) and changes only what differs.
    void LetGoOfCue();

    CSeparatorComboBox* GetEffectList() const { return m_effect; }
    wxOwnerDrawnComboBox* GetSubtypeList() const { return m_subtype; }
    wxSlider* GetSpeedSlider() const { return m_speed; }
    wxChoice* GetAdvanceList() const { return m_advance; }
    wxTextCtrl* GetDurationEdit() const { return m_duration; }
    CFloatSpinButtonCtrl* GetDurationSpin() const { return m_spin; }
    CCuePropertiesPartPPT* GetSlideShowPart() const { return m_partPPT; }
    // The layer bars (foreground, background, soundtrack; null when the cue has none) and
    // the control bar under the advance controls.
    CContentToolBar* GetLayerBar(int slot) const { return m_layerBars[slot]; }
    CContentToolBarControl* GetControlBar() const { return m_controlBar; }
    // The balloon tip text of an icon (0 for none).
    static unsigned BalloonTipId(int iconId);

    void OnEffectChosen();
    void OnSubtypeChosen();
    void OnSpeedScrolled();
    void OnAdvanceChosen();
    void OnDurationTyped();

private:
    CMainItem* Cue() const;
    CMediaItem* MediaCue() const;
    // The record whose transition the page edits.
    CMediaData* TransitionRecord() const;
    bool OverVideoBackground() const;
    void FillEffects();
    void FillSubtypesAndSpeed();
    void FillAdvance();
    void UpdateControls();
    void RebuildBars();
    void UpdateTips();
    void Notify();
    void ShowBalloon(wxWindow* icon, unsigned textId);
    wxStaticBitmap* MakeIcon(wxWindow* parent, int windowId, int iconId);
    void OnPartChanged(wxCommandEvent& event);

    CCuePropertiesPartPPT* m_partPPT = nullptr;
    wxStaticBox* m_transitionGroup = nullptr;
    wxStaticBox* m_advanceGroup = nullptr;
    wxStaticBitmap* m_icons[5] = {};
    CSeparatorComboBox* m_effect = nullptr;
    wxOwnerDrawnComboBox* m_subtype = nullptr;
    wxSlider* m_speed = nullptr;
    wxStaticText* m_faster = nullptr;
    wxChoice* m_advance = nullptr;
    wxTextCtrl* m_duration = nullptr;
    CFloatSpinButtonCtrl* m_spin = nullptr;
    wxStaticText* m_sec = nullptr;
    CueEditContext* m_context = nullptr;
    CMainItem* m_cue = nullptr;
    CMainItem* m_partItem = nullptr;
    // The bars of the copy (null where the copy has no such layer) and all bars made so
    // far, kept hidden for the next cue that has their layer.
    CContentToolBar* m_layerBars[3] = {};
    CContentToolBarControl* m_controlBar = nullptr;
    CContentToolBar* m_keptLayerBars[3] = {};
    CContentToolBarControl* m_keptControlBar = nullptr;
    bool m_partPdf = false;
    int m_tickMaximum = -1;   // the slider's range its tick marks were set for (0 none)
    wxString m_madeDuration;
    wxWindow* m_top = nullptr;
    bool m_filling = false;
};
