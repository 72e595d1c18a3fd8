// "Print Songs": which songs of a list are printed and which fields each song shows,
// with the page setup of song printing. The dialog itself prints nothing.
#pragma once

#include "model/PrintSongs.h"
#include "platform/gui/DialogOwner.h"

#include <wx/cmndata.h>
#include <wx/dialog.h>

#include <functional>

class wxCheckBox;
class wxRadioButton;
class wxStaticText;

// The page settings of song printing, kept by the window that printed songs last.
SongPrintSettings& TheSongPrintSettings();

class CPrintModeDlg : public COwnerPlaced<wxDialog> {
public:
    // The settings are those of the window that opens the dialog.
    CPrintModeDlg(wxWindow* parent, unsigned allSongs, unsigned selectedSongs,
                  SongPrintSettings& settings = TheSongPrintSettings());

    bool TransferDataFromWindow() override;
    void OnPrintRangeChanged();
    void OnPageSetup();

    bool IncludeAuthor = true;
    bool IncludeCopyright = true;
    bool IncludeHymnalPage = false;
    bool IncludeInfo = false;
    bool IncludeSongGroups = false;
    bool IncludeTitle = true;
    int PrintRange = 0;   // 0 all songs, 1 the selected songs
    bool IncludeCcliNumber = false;
    bool IncludeLyrics = true;
    bool IncludePlayOrder = false;
    bool IncludeRecordNumber = false;
    bool IncludeID = true;

    // Runs the page setup; tests answer instead. True when confirmed.
    std::function<bool(wxPageSetupDialogData& data)> RunPageSetup;

    wxStaticText* GetCountText() const { return m_count; }
    wxRadioButton* GetRangeButton(int range) const { return m_range[range]; }

private:
    unsigned m_allSongs;
    unsigned m_selectedSongs;
    SongPrintSettings& m_settings;
    wxStaticText* m_count = nullptr;
    wxRadioButton* m_range[2] = {};
    wxButton* m_ok = nullptr;
};
