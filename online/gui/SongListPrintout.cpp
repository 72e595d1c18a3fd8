/*
 * Song lists are printed in two passes over the same texts. OnPreparePrinting collects the record
 * numbers and LayOut measures the songs on the printer's device context, which fixes the positions
 * and the page count. The page queries and OnPrintPage then work only from that stored layout.
 * Both passes must use the same font and the same wrapping, or the drawn lines would not fit the
 * heights reserved for them.
 */
#include "online/gui/SongListPrintout.h"

#include "controls/gui/ControlHooks.h"
#include "library/SongLibrary.h"
#include "model/StatusProgress.h"
#include "platform/Profile.h"

#include <wx/datetime.h>
#include <wx/dc.h>
#include <wx/settings.h>

CSongListPrintout::CSongListPrintout(const wxString& title, const SongPrintChoices& choices, std::vector<int> selected,
                                     int printableCount, const SongPrintSettings& settings)
    : wxPrintout(title), m_choices(choices), m_selected(std::move(selected)), m_printableCount(printableCount),
      m_settings(settings)
{
}

std::unique_ptr<CSongListLayout> CSongListPrintout::LayOut(wxDC& dc, wxSize dotsPerInch, wxSize pageSize,
                                                           const SongPrintSettings& settings,
                                                           const SongPrintChoices& choices,
                                                           const std::vector<int>& records, const wxString& date)
{
    // The font has to be selected before anything is measured, and DrawPage selects the same one.
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int lineHeight = dc.GetCharHeight();
    const auto widthOf = [&dc](const wxString& text) { return dc.GetTextExtent(text).x; };
    // A text that wraps to 3 lines at a line height of 40 is 120 units high. The function holds
    // the device context by reference through widthOf, so it must not be called once that context
    // is gone.
    const auto heightOf = [lineHeight, widthOf](const wxString& text, int width) {
        return static_cast<int>(WrapTextLines(text, width, widthOf).size()) * lineHeight;
    };
    // Left and top are passed as margins, right and bottom as edges: on a page 4960 units wide, a
    // right margin of 200 units gives the edge 4760.
    auto layout = std::make_unique<CSongListLayout>(
        MarginToPrinterUnits(settings.LeftMargin, dotsPerInch.x), MarginToPrinterUnits(settings.TopMargin, dotsPerInch.y),
        pageSize.x - MarginToPrinterUnits(settings.RightMargin, dotsPerInch.x),
        pageSize.y - MarginToPrinterUnits(settings.BottomMargin, dotsPerInch.y), heightOf);
    CDbSession& library = TheSongLibrary().SongLibrarySession;
    CStatusProgressScope progress(0, static_cast<int>(records.size()), "Print Songs");
    for (size_t i = 0; i < records.size(); ++i) {
        layout->AddSong(ReadSongPrintTexts(library, choices, records[i]), date);
        // Counted from 1, so the last song brings the progress to its full value.
        progress.Step(static_cast<int>(i) + 1);
    }
    return layout;
}

void CSongListPrintout::DrawPage(wxDC& dc, const CSongListLayout& layout, int page)
{
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(*wxBLACK);
    const int lineHeight = dc.GetCharHeight();
    const auto widthOf = [&dc](const wxString& text) { return dc.GetTextExtent(text).x; };
    for (const PrintedText& text : layout.Texts()) {
        // The layout holds the texts of all pages in one list, so each page picks out its own.
        if (text.page != page)
            continue;
        int y = text.top;
        // Wrapped again to the width between the text's edges, because the layout keeps whole
        // texts and not their lines.
        for (const wxString& line : WrapTextLines(text.text, text.right - text.left, widthOf)) {
            dc.DrawText(line, text.left, y);
            y += lineHeight;
        }
    }
}

void CSongListPrintout::OnPreparePrinting()
{
    // The print framework calls this before it asks for pages, and the page count depends on the
    // layout made here. Without a device context there is no layout, and the printout reports no
    // pages.
    wxDC* dc = GetDC();
    if (!dc)
        return;
    std::vector<int> records;
    {
        // The inner block ends this progress display before LayOut opens one of its own.
        CStatusProgressScope progress(0, m_printableCount, m_choices.range == 0 ? "Define Songs to Print" : "Print songs");
        records = CollectSongsToPrint(TheSongLibrary().SongLibrarySession, m_choices, m_selected, m_printableCount);
    }
    int ppiX = 0, ppiY = 0;
    // The resolution serves to convert the margins; the page size is taken from the device context
    // in its own units.
    GetPPIPrinter(&ppiX, &ppiY);
    m_layout = LayOut(*dc, wxSize(ppiX, ppiY), dc->GetSize(), m_settings, m_choices, records, SongListPrintDate());
}

bool CSongListPrintout::HasPage(int page)
{
    // The print framework counts pages from 1, the layout from 0. Before the layout exists every
    // page is missing.
    return m_layout && page >= 1 && page <= m_layout->PageCount();
}

void CSongListPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    // Three pages give the range 1 to 3, while an empty or missing layout gives zeros throughout.
    const int count = m_layout ? m_layout->PageCount() : 0;
    *minPage = count > 0 ? 1 : 0;
    *maxPage = count;
    *pageFrom = *minPage;
    *pageTo = count;
}

bool CSongListPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // Returning false tells the print framework to cancel the job.
    if (!dc || !m_layout)
        return false;
    DrawPage(*dc, *m_layout, page - 1);
    return true;
}

wxString SongListPrintDate()
{
    const wxDateTime now = wxDateTime::Now();
    // wxDateTime counts months from 0, so March arrives as 2 and is passed on as 3.
    return FormatPrintDate(static_cast<int>(now.GetMonth()) + 1, now.GetDay(), now.GetYear(), now.GetHour(),
                           now.GetMinute(), now.GetSecond());
}

SongPrintSettings ReadSongFinderPrintSettings()
{
    SongPrintSettings settings;
    // These values stand when there is no profile. The reads below repeat them as fallbacks for
    // single missing entries, so a changed default has to be changed in both places.
    settings.LeftMargin = settings.TopMargin = settings.RightMargin = settings.BottomMargin = 500;
    settings.Orientation = 1;
    settings.PaperSize = 9;
    IProfileValues* profile = GetControlsProfile();
    if (!profile)
        return settings;
    settings.LeftMargin = profile->GetProfileInt("CantaSinger", "Left margin", 500);
    settings.TopMargin = profile->GetProfileInt("CantaSinger", "Top margin", 500);
    settings.RightMargin = profile->GetProfileInt("CantaSinger", "Right margin", 500);
    settings.BottomMargin = profile->GetProfileInt("CantaSinger", "Bottom margin", 500);
    settings.Orientation = static_cast<int16_t>(profile->GetProfileInt("CantaSinger", "Paper orientation", 1));
    settings.PaperSize = static_cast<int16_t>(profile->GetProfileInt("CantaSinger", "Paper size", 9));
    return settings;
}
