// "Add Song": the lyric import's two pages (song data, then lyrics) over a song whose
// title, song id, author, copyright and CCLI number are given, as the Planning Center
// link dialog adds a plan song to the song library.
#pragma once

#include "impex/slides/gui/SlideImportWizard.h"

#include <memory>

class CLyricItem;

class CPCOImport : public CLyricImport {
public:
    explicit CPCOImport(wxWindow* parent);
    void Init() override;
};

// Runs the wizard over the text (CR LF line ends) and the given song. True when the song
// went into the library; its title and song id as saved come back.
bool RunPCOImport(wxWindow* parent, const wxString& text, std::unique_ptr<CLyricItem> song, wxString& title,
                  wxString& songId);
