// How the script view's report looks: the grid, the selection colours, the text and
// small fonts, the text of an empty script and the height of every kind of row.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class CReportColumns;
class CReportRow;

class CPaintManager {
public:
    explicit CPaintManager(const CReportColumns& columns);

    // The height of a row by its kind; -1 for no row.
    int GetRowHeight(const CReportRow* row) const;
    // The first line of a row: the script font's height with its leading, at least a
    // small icon with its margins.
    int GetBaseRowHeight() const { return m_nRowHeight; }
    void SetBaseRowHeight(int height);
    // n pixels at 96 DPI scaled to the screen.
    static int Scaled(int n);
    // The row carries the face-coloured band at its bottom: a collapsed section or cue
    // with several child rows, or the last page of a cue.
    static bool HasBottomBand(const CReportRow& row);

    // The script font and its colour; the small bold font of the advance texts.
    void SetTextFont(const wxFont& font, const wxColour& colour);
    const wxFont& GetTextFont() const { return m_textFont; }
    const wxColour& GetTextColour() const { return m_textColour; }
    const wxFont& GetSmallBoldFont() const { return m_smallBold; }
    // Chorus page names drawn in their own colour (option "HighlightChorusNames").
    void SetChorusHighlight(bool on, const wxColour& colour);
    bool HighlightsChorus() const { return m_highlightChorus; }
    const wxColour& GetChorusColour() const { return m_chorusColour; }

    wxColour m_clrGrid = *wxBLACK;
    wxColour m_clrSelectedBack = *wxBLACK;
    wxColour m_clrSelectedText = *wxWHITE;
    wxColour m_clrHeaderBack{128, 128, 128};
    wxString m_strNoItems;

private:
    const CReportColumns& m_columns;
    int m_nRowHeight;
    wxFont m_textFont;
    wxColour m_textColour = *wxBLACK;
    wxFont m_smallBold;
    bool m_highlightChorus = false;
    wxColour m_chorusColour{0, 0, 255};
};
