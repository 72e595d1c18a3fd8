// The text palette: a "Format" tool bar (font, size, text colour, bold, italic,
// underline, alignment, text effects) over the records of the embedded font page. Each
// change goes to the parent as EVT_FONTPAGE_CHANGE and, when the host supplies a target
// text control, at once to that control's selection.
#pragma once

#include "cueeditor/bars/gui/ChildFontDialog.h"

#include <wx/bmpbndl.h>
#include <wx/odcombo.h>

#include <functional>

class CMainItem;
class CTextControl;
class wxAuiToolBar;

// Tools of the palette's tool bar and items of its menus. The palette's commands are
// 52002 to 52011; the toolkit takes ids below 32767 only, so its tools carry them less
// 30000 (the font and colour commands 57696, 52004, 9948 and 9949 alike).
enum : int {
    kPaletteFontBox = 22002,
    kPaletteSizeBox = 22003,
    kPaletteTextColor = 22005,
    kPaletteBold = 22006,
    kPaletteItalic = 22007,
    kPaletteUnderline = 22008,
    kPaletteAlignment = 22009,
    kPaletteTextEffects = 22010,
    kPaletteAutomaticColor = 9948,
    kPaletteMoreColors = 9949,
    kPaletteFirstGridColor = 22100,   // the colour grid's cells
};

// What the text tools ask of the application; each entry may be empty.
struct CTextToolHooks {
    // The program's colour dialog; true on OK with the colour (0x00BBGGRR) changed.
    std::function<bool(wxWindow* parent, uint32_t& color)> chooseColor;
};
CTextToolHooks& TextToolHooks();

// The font box: each family drawn in its own face at 10 points.
class CControlPaletteFontComboBox : public wxOwnerDrawnComboBox {
public:
    CControlPaletteFontComboBox(wxWindow* parent, wxWindowID id, int width);
    // The face of the text: its entry selected. A face this computer does not have (the
    // desktop draws another in its place) is shown too, as an entry of its own at the top
    // that lasts while the text has that face.
    void ShowFace(const wxString& face);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;

private:
    wxString m_missingFace;
};

class CTextPaletteDialog : public CChildFontDialog {
public:
    explicit CTextPaletteDialog(int paintTheme = 2);

    // The host's cue pointer (its address, so the palette follows the host's cue).
    void SetItem(CMainItem** cue, bool itemMode);
    void SetParaFormat(const ParaFormatRecord& pf, bool applyToTarget);
    void GetParaFormat(ParaFormatRecord& pf) const { pf = m_pf; }
    void RepositionToolBar();

    void SetFormat(const CHARFORMAT2W& cf) override;
    void NotifyChanged(uint32_t mask) override;
    const std::vector<int>& GetSizeTable() const override;

    // The target's selection read back into the palette (after its notification).
    void ReadTarget();
    bool CanEdit() const;
    CTextControl* Target() const;

    // Commands, as the tool bar runs them (tests drive them too).
    void ToggleBold() { ToggleAttribute(0); }
    void ToggleItalic() { ToggleAttribute(1); }
    void ToggleUnderline() { ToggleAttribute(2); }
    void ApplyColor(uint32_t color);
    void ChooseAutomaticColor();
    void SetAlignment(int command);
    void PaletteChooseSize(int twips);
    void PaletteTypeSize(const wxString& text);
    void RunTextEffects();

    // 0 off, 1 on, 2 mixed.
    int GetAttributeState(int attribute) const { return m_states[attribute]; }
    uint32_t GetCurrentColor() const { return m_currentColor; }
    wxAuiToolBar* ToolBar() const { return m_toolBar; }
    CControlPaletteFontComboBox* PaletteFontBox() const { return m_paletteFont; }
    CSizeComboBox* PaletteSizeBox() const { return m_paletteSize; }
    // Enables the tool bar's items as the command states say (idle does it too).
    void UpdateCommandStates();

protected:
    void InitPage() override;

private:
    void ToggleAttribute(int attribute);
    void UpdateAttributeStates();
    void UpdateAlignmentButton();
    void RefillPaletteSizes();
    void Refocus();
    void ShowColorMenu();
    void ShowAlignmentMenu();

    int m_paintTheme;
    uint32_t m_currentColor = 0;
    bool m_itemMode = false;
    CMainItem** m_cue = nullptr;
    int m_states[3] = {0, 0, 0};
    // B, I and U as drawn, and whether each shows its mixed (greyed) picture.
    wxBitmapBundle m_attributeArt[3];
    bool m_mixedShown[3] = {false, false, false};
    int m_alignmentIcon = -1;
    wxAuiToolBar* m_toolBar = nullptr;
    CControlPaletteFontComboBox* m_paletteFont = nullptr;
    CSizeComboBox* m_paletteSize = nullptr;
};
