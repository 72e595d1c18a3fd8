// Printing a song list: the pages of the chosen songs laid out on the printer's device
// context with its default font, word-wrapped by our own measuring.
#pragma once

#include "model/PrintSongs.h"
#include "online/SongFinderCommands.h"

#include <wx/print.h>

#include <memory>

class CSongListPrintout : public wxPrintout {
public:
    CSongListPrintout(const wxString& title, const SongPrintChoices& choices, std::vector<int> selected,
                      int printableCount, const SongPrintSettings& settings);

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

    // Lays the songs out for a device context of that resolution and page size (in
    // device units); the date line as given.
    static std::unique_ptr<CSongListLayout> LayOut(wxDC& dc, wxSize dotsPerInch, wxSize pageSize,
                                                   const SongPrintSettings& settings, const SongPrintChoices& choices,
                                                   const std::vector<int>& records, const wxString& date);
    // Draws one page (from 0) of a layout.
    static void DrawPage(wxDC& dc, const CSongListLayout& layout, int page);

    const CSongListLayout* GetLayout() const { return m_layout.get(); }

private:
    SongPrintChoices m_choices;
    std::vector<int> m_selected;
    int m_printableCount;
    SongPrintSettings m_settings;
    std::unique_ptr<CSongListLayout> m_layout;
};

// The date line of the first page: local time now.
wxString SongListPrintDate();
// Reads the print settings of the song finder (section "CantaSinger"; margins 500,
// portrait, A4 by default).
SongPrintSettings ReadSongFinderPrintSettings();
