// The song pages of the import wizards on a real display (run under xvfb-run), through
// the pages' own handlers as a click reaches them. Targets: a stanza selected, tagged
// with its button, picked in the contents list and put into the play order with "+",
// repainted, <= 16 ms; "Import" of a 12-stanza song into the song library <= 100 ms.
#include "BenchSongLibrary.h"
#include "BenchTiming.h"
#include "WindowBenchMain.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "controls/gui/SmallControls.h"
#include "impex/slides/gui/SlideImportWizard.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kStanzas = 12;

wxString StanzaText(int n)
{
    return wxString::Format("Stanza %d line one\r\nline two of %d\r\nline three of %d\r\nline four of %d", n, n, n, n);
}

wxString SongText()
{
    wxString text;
    for (int n = 1; n <= kStanzas; ++n)
        text << (n > 1 ? "\r\n\r\n" : "") << StanzaText(n);
    return text;
}

// A page's own button pressed as a click does.
void Press(wxWindow* page, int id)
{
    for (wxWindow* child : page->GetChildren())
        if (child->GetId() == id)
            if (auto* button = dynamic_cast<wxButton*>(child)) {
                wxCommandEvent press(wxEVT_BUTTON, id);
                press.SetEventObject(button);
                button->ProcessWindowEvent(press);
                return;
            }
}

// "Import Song" over the twelve stanzas, on its "Add Lyrics" page; null when the song
// data page stayed.
SlideLyricDialog* OpenLyricPages(CLyricImport*& wizard, const wxString& title)
{
    TheSlideImportState().LyricText = SongText();
    wizard = new CLyricImport(nullptr);
    wizard->Init();
    wizard->Show();
    CSlideTextDialog* data = wizard->GetTextPage();
    data->Fields().Title = title;
    data->ShowFields();
    return data->OnNext() ? wizard->GetLyricPage() : nullptr;
}

// Stanza n (the first stanza left in the edit) tagged as Verse n and put behind the
// play order's selected page, as the user does it.
void TagAndOrder(SlideLyricDialog* page, int n)
{
    wxTextCtrl* edit = page->GetTextEdit();
    const wxString text = edit->GetValue();
    const wxString last = wxString::Format("line four of %d", n);
    const int from = text.Find(wxString::Format("Stanza %d line one", n));
    const int to = text.Find(last) + int(last.length());
    edit->SetSelection(from, to);
    Press(page, SlideLyricDialog::IDC_VERSE);
    wxListBox* contents = page->GetContents();
    contents->SetSelection(n - 1);
    wxCommandEvent pick(wxEVT_LISTBOX, contents->GetId());
    pick.SetInt(n - 1);
    pick.SetEventObject(contents);
    contents->ProcessWindowEvent(pick);
    Press(page, SlideLyricDialog::IDC_ADD);
    edit->Update();
    contents->Update();
    page->GetTree()->Update();
}

// Median and worst of the times, in milliseconds.
benchtiming::Timing Summary(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

double TimeOf(const std::function<void()>& step)
{
    return benchtiming::Measure(1, step).median;
}

bool TagStanzas()
{
    CScratchSongLibrary library("slidepagesbench");
    if (!library.IsReady())
        return false;
    CLyricImport* wizard = nullptr;
    SlideLyricDialog* page = OpenLyricPages(wizard, "Tagged");
    if (!page) {
        std::printf("tag a stanza into the play order: NO LYRIC PAGE\n");
        return false;
    }
    wxTheApp->Yield(true);
    bool ordered = true;
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        for (int n = 1; n <= kStanzas; ++n)
            times.push_back(TimeOf([&] { TagAndOrder(page, n); }));
        ordered = ordered && TheSlideImportState().CurrentSong->Slides.GetSize() == kStanzas;
        // The untagged text again for the next round.
        Press(page, SlideLyricDialog::IDC_RESTORE);
        wxTheApp->Yield(true);
    }
    const benchtiming::Timing tag = Summary(times);
    std::printf("tag a stanza with its button and put it into the play order with \"+\": median %.2f ms, "
                "worst %.2f ms (target <= 16 ms)%s %s\n",
                tag.median, tag.worst, ordered ? "" : " NOT ORDERED", benchverdict::AtMost(tag.median, 16));
    wizard->Destroy();
    wxTheApp->Yield(true);
    return ordered && tag.median <= 16;
}

bool ImportSong()
{
    CScratchSongLibrary library("slidepagesbench");
    if (!library.IsReady())
        return false;
    int run = 0;
    bool saved = true;
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        CLyricImport* wizard = nullptr;
        const wxString title = wxString::Format("Imported %d", ++run);
        SlideLyricDialog* page = OpenLyricPages(wizard, title);
        if (!page) {
            saved = false;
            wizard->Destroy();
            break;
        }
        for (int n = 1; n <= kStanzas; ++n)
            TagAndOrder(page, n);
        const wxString songId = TheSlideImportState().CurrentSong->SongID;
        wxTheApp->Yield(true);
        times.push_back(TimeOf([&] { Press(page, SlideLyricDialog::IDC_IMPORT); }));
        saved = saved && wizard->GetReturnCode() == wxID_OK && FindSongRecordInLibrary(title, songId) >= 0;
        wizard->Destroy();
        wxTheApp->Yield(true);
    }
    const benchtiming::Timing import = Summary(times);
    std::printf("Import of a 12-stanza song on the Add Lyrics page: median %.1f ms, worst %.1f ms "
                "(target <= 100 ms)%s %s\n",
                import.median, import.worst, saved ? "" : " NOT SAVED", benchverdict::AtMost(import.median, 100));
    return saved && !times.empty() && import.median <= 100;
}

} // namespace

int main(int argc, char** argv)
{
    MessageBoxTestMode::Enable(true);
    return benchmain::RunWindowBenchmarks(argc, argv, {TagStanzas, ImportSong});
}
