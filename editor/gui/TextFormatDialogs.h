// The text control's own dialogs: font (face, style, size in half points, colour,
// underline kind, strike-out, offset), paragraph (indents, alignment, spacing, line
// spacing and its rule), and the table's insert (rows and columns) and column widths.
// Each works on records: what was mixed in the selection shows empty and stays as it
// is unless the user sets it; the result's mask names what the dialog sets.
#pragma once

#include "editor/FormatRecords.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <vector>

class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxComboBox;
class wxListBox;
class wxTextCtrl;
class wxSpinCtrl;
class wxWindow;

class CTextFontDialog : public COwnerPlaced<wxDialog> {
public:
    CTextFontDialog(wxWindow* parent, const CHARFORMAT2W& cf);
    // The record as the dialog leaves it: the initial record with every value the user
    // set or that was single in the selection, named in the mask.
    CHARFORMAT2W GetFormat() const;

    wxComboBox* FaceBox() const { return m_face; }
    wxListBox* StyleBox() const { return m_style; }
    wxComboBox* SizeBox() const { return m_size; }
    wxChoice* UnderlineBox() const { return m_underline; }
    wxCheckBox* StrikeBox() const { return m_strike; }
    wxCheckBox* AutomaticBox() const { return m_automatic; }
    wxColourPickerCtrl* ColourBox() const { return m_colour; }
    wxTextCtrl* OffsetBox() const { return m_offset; }

private:
    void UpdateSample();

    CHARFORMAT2W m_initial;
    wxString m_initialFace, m_initialSize, m_initialOffset;
    wxComboBox* m_face = nullptr;
    wxListBox* m_style = nullptr;
    wxComboBox* m_size = nullptr;
    wxChoice* m_underline = nullptr;
    wxCheckBox* m_strike = nullptr;
    wxCheckBox* m_automatic = nullptr;
    wxColourPickerCtrl* m_colour = nullptr;
    bool m_colourPicked = false;
    wxTextCtrl* m_offset = nullptr;
    wxWindow* m_sample = nullptr;
};

class CTextParagraphDialog : public COwnerPlaced<wxDialog> {
public:
    CTextParagraphDialog(wxWindow* parent, const ParaFormatRecord& pf);
    ParaFormatRecord GetFormat() const;

    wxChoice* AlignmentBox() const { return m_alignment; }
    wxTextCtrl* LeftBox() const { return m_left; }
    wxTextCtrl* RightBox() const { return m_right; }
    wxTextCtrl* FirstLineBox() const { return m_firstLine; }
    wxTextCtrl* BeforeBox() const { return m_before; }
    wxTextCtrl* AfterBox() const { return m_after; }
    wxChoice* LineSpacingBox() const { return m_spacing; }
    wxTextCtrl* LineSpacingValueBox() const { return m_spacingValue; }

private:
    void UpdateSpacingValue();

    ParaFormatRecord m_initial;
    wxString m_initialLeft, m_initialRight, m_initialFirst, m_initialBefore, m_initialAfter, m_initialValue;
    wxChoice* m_alignment = nullptr;
    wxTextCtrl* m_left = nullptr;
    wxTextCtrl* m_right = nullptr;
    wxTextCtrl* m_firstLine = nullptr;
    wxTextCtrl* m_before = nullptr;
    wxTextCtrl* m_after = nullptr;
    wxChoice* m_spacing = nullptr;
    wxTextCtrl* m_spacingValue = nullptr;
};

// Rows and columns of a new table.
class CInsertTableDialog : public COwnerPlaced<wxDialog> {
public:
    CInsertTableDialog(wxWindow* parent, int rows, int columns);
    int GetRows() const;
    int GetColumns() const;
    wxSpinCtrl* RowsBox() const { return m_rows; }
    wxSpinCtrl* ColumnsBox() const { return m_columns; }

private:
    wxSpinCtrl* m_rows = nullptr;
    wxSpinCtrl* m_columns = nullptr;
};

// The widths of a table row's columns, in points.
class CTableColumnsDialog : public COwnerPlaced<wxDialog> {
public:
    CTableColumnsDialog(wxWindow* parent, const std::vector<int32_t>& widths);
    // The widths as typed; a width that is no number or below the least keeps its value.
    std::vector<int32_t> GetWidths() const;
    const std::vector<wxTextCtrl*>& WidthBoxes() const { return m_boxes; }

private:
    std::vector<int32_t> m_initial;
    std::vector<wxTextCtrl*> m_boxes;
};

// Runs the dialogs on records; true when confirmed (the record then holds the result).
bool RunTextFontDialog(wxWindow* parent, CHARFORMAT2W& cf);
bool RunTextParagraphDialog(wxWindow* parent, ParaFormatRecord& pf);
