// The text effects dialog: outline and shadow of a media cue's foreground text and the
// picture filters and adjustments of one of its layers, with a live preview. It edits a
// clone of the cue; RunEffectsDialog copies the clone back on OK.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <cstdint>
#include <string>

class CMediaData;
class CMediaItem;
class CPreviewWnd;
class wxCheckBox;
class wxColourPickerCtrl;
class wxSpinCtrl;
class wxToggleButton;

// Runs the dialog on a clone of the cue and copies the clone back on OK; true on OK.
bool RunEffectsDialog(CMediaItem& cue, bool foregroundMode, bool multiple, wxWindow* parent);
// True when the wide text equals the 8-bit text read as wide characters.
bool StringEqualsAnsi(const wxString& wide, const std::string& text);

class CEffectsDialog : public CBaseDialog {
public:
    CEffectsDialog(CMediaItem& cue, bool foregroundMode, bool multiple, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The grid button selected (0-24) or -1.
    int GetDirection() const { return m_direction; }
    void SelectDirectionButton(int index);
    // Reselects the grid button from the offset boxes (leaving one of them).
    void ReselectFromOffsets();
    // The drawing flags the preview gets: 4 without the background, 8 without the foreground.
    uint32_t PreviewFlags() const;
    void DrawPreview();
    CPreviewWnd* Preview() const { return m_preview; }
    // The scale of the direction grid, one for the whole run.
    static int& ButtonScale();

private:
    CMediaData& Layer();
    wxSpinCtrl* AddSpin(wxWindow* parent, int id, int low, int high, unsigned tip);
    void ClampWhileTyping(wxSpinCtrl* spin, bool redraw);
    void OnApplyBox(int box);
    void UpdateFilterBoxes();
    void UpdateLayerTips();

    CMediaItem& m_cue;
    bool m_foregroundMode;
    bool m_multiple;
    int m_direction = -1;
    bool m_initialised = false;
    bool m_updating = false;
    CPreviewWnd* m_preview = nullptr;
    wxToggleButton* m_buttons[25] = {};
    wxColourPickerCtrl* m_outlineColor = nullptr;
    wxColourPickerCtrl* m_shadowColor = nullptr;
    wxToggleButton* m_foregroundButton = nullptr;
    wxToggleButton* m_backgroundButton = nullptr;
    wxCheckBox* m_applyBoxes[4] = {};
};
