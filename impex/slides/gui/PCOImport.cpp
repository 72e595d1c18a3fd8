/*
 * Runs the two lyric import pages over a song and text that the caller hands in through the shared
 * import state, and copies the title and song id back before that state is emptied.
 */
#include "impex/slides/gui/PCOImport.h"

#include "model/LyricItem.h"

CPCOImport::CPCOImport(wxWindow* parent) : CLyricImport(parent)
{
}

void CPCOImport::Init()
{
    // The pages open the lyric import's help, as in "Import Song".
    m_slideMode = false;
    SetTitle("Add Song");
    CreateTitleFont();
    AddPage([this](wxWindow*) { return new CSlideTextDialog(this, true); });
    AddPage([this](wxWindow*) { return new SlideLyricDialog(this); });
    // Set before ShowPage, which builds the first page.
    TheSlideImportState().SongMode = true;
    ShowPage(0);
}

bool RunPCOImport(wxWindow* parent, const wxString& text, std::unique_ptr<CLyricItem> song, wxString& title,
                  wxString& songId)
{
    SlideImportState& state = TheSlideImportState();
    state.LyricText = text;
    state.CurrentSong = std::move(song);
    auto* wizard = new CPCOImport(parent);
    wizard->Init();
    const auto& runner = GetSlideImportRunners().run;
    const int result = runner ? runner(*wizard) : wizard->ShowModal();
    wizard->Destroy();
    const bool added = result == wxID_OK && state.CurrentSong;
    if (added) {
        // Copied out while the song still exists; the reset below destroys it.
        title = state.CurrentSong->SongTitle;
        songId = state.CurrentSong->SongID;
    }
    state.SongMode = false;
    state.LyricText.clear();
    state.CurrentSong.reset();
    return added;
}
