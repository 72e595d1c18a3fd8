/*
 * Joins the slide and lyric import wizards to the script view, the song finder and the quick song
 * deck by filling their hooks. A slide conversion job becomes cue insertion parameters for the
 * script view. Texts, whether from a cue's slides or from a file, go to the lyric import; file
 * texts it does not take fall back to the song file import, which runs an import engine and
 * reports the first imported song to the finders.
 */
#include "app/gui/WiringSlideImport.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ImportServices.h"
#include "app/gui/QuilletApp.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "editor/DocumentFormats.h"
#include "frame/EditingCommands.h"
#include "frame/SlideImportCues.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/ReportView.h"
#include "impex/ImportExportEngine.h"
#include "impex/gui/ImportDialogs.h"
#include "impex/slides/gui/PCOImport.h"
#include "impex/slides/gui/SlideImportWizard.h"
#include "library/SongImportFiles.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "online/SongFinder.h"
#include "online/gui/PCOLinkSongDlg.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

namespace {

constexpr unsigned kHelpCommandContext = 1;

// "GraphicFiles" beside the thumbnail folder of the user data.
wxString GraphicFilesFolder()
{
    const wxString thumbnails = GetThumbnailsFolder(GetAppOptions().MyCantaFolder);
    const int at = thumbnails.Find("Thumb");
    // The cut falls just before "Thumb", so the separator stays: "Data/Thumbnails" gives
    // "Data/GraphicFiles".
    return (at == wxNOT_FOUND ? thumbnails : thumbnails.Left(size_t(at))) + "GraphicFiles";
}

bool ConvertSlideCues(int commandId, const SlideConversionJob& job)
{
    CReportView* view = CReportView::GetScriptView();
    if (!view)
        return false;
    // Passed by address in the parameters below, so it is valid only until CreateAndInsertCue
    // returns; it carries the job's own callbacks for text and steps.
    SlideImportStatus status;
    status.setText = job.setStatus;
    status.step = job.step;
    CInsertCueParams params;
    params.FromSlideImport = true;
    params.Kind = job.Kind;
    params.SlideCount = job.SlideCount;
    params.Chosen.assign(job.Checked.begin(), job.Checked.end());
    params.SlideTexts = job.SlideTexts;
    params.PictureBaseName = job.PicturesBase;
    params.TemplateName = job.TemplateName;
    params.PresentationName = TheSlideImportState().BaseName;
    // Only kind 2 hands over a song already prepared; the import state keeps its hold on it and
    // the parameters merely borrow the pointer.
    params.PreparedCue = job.Kind == 2 ? TheSlideImportState().CurrentSong.get() : nullptr;
    params.Status = &status;
    return view->Editing().CreateAndInsertCue(commandId, params);
}

// A word-processor or rich text file's plain text.
bool DocumentText(const wxString& path, wxString& text)
{
    // Rich text is read as it stands and any other type is first converted to it, so both end in
    // the same plain text step. On failure the caller's text is left untouched.
    const wxString ext = Paths::ExtensionOf(path).Lower();
    std::string rtf;
    if (ext == ".rtf") {
        if (!ReadWholeFile(path, rtf))
            return false;
    } else if (!ConvertDocumentToRtf(path, 11, rtf)) {
        return false;
    }
    // Takes each byte as one character, so no character set decoding happens before the rich text
    // is parsed.
    text = RichTextToPlain(wxString::From8BitData(rtf.data(), rtf.size()));
    return true;
}

// The import through the song file import of a text: once plainly, once more with the
// results shown.
void ImportTextAsSongFile(const wxString& text)
{
    // The song file import takes a path, not a string, so the text goes through a file; the object
    // stays in scope over both attempts.
    CTemporaryTextFile temporary(text, false);
    if (temporary.GetPath().empty())
        return;
    // The second run comes only when the first brought in no song.
    if (!ImportSongTextFile(temporary.GetPath(), IMPEX_SONG_TEXT, false))
        ImportSongTextFile(temporary.GetPath(), IMPEX_SONG_TEXT, true);
}

wxWindow* MainWindow()
{
    return GetMainFrameWindow();
}

} // namespace

bool ImportSongTextFile(const wxString& path, int kind, bool showResults)
{
    if (!WaitForSongFile(path))
        return false;
    CImportExportEngine engine;
    engine.Kind = kind;
    engine.IsImport = true;
    engine.CallerMode = 1;
    engine.LibraryPath = TheSongLibrary().SongLibraryPath;
    engine.SourceFiles.Add(path);
    // The dialog works on the engine it is given, so the outcome is read from the engine
    // afterwards.
    CImportCVDataDlg import(&engine);
    import.RunImport(showResults);
    // An empty list of imported lines is what counts as failure here, and it is what sends callers
    // to their second attempt.
    if (engine.ImportedLines.empty())
        return false;
    // Escape character 0 turns off wxSplit's backslash handling, so a backslash in a field stays.
    // Only the first line is shown: "A", "B", "C" parted by tabs passes "A" and "C". With fewer
    // than three fields the finders are not told, yet the import still counts as done.
    const wxArrayString fields = wxSplit(engine.ImportedLines[0], '\t', 0);
    if (GetSongDialogHooks().showSongInFinders && fields.size() >= 3)
        GetSongDialogHooks().showSongInFinders(fields[0], fields[2]);
    return true;
}

void ImportSongsFromCueTexts(const std::vector<CMainItem*>& cues)
{
    for (CMainItem* cue : cues) {
        auto* text = dynamic_cast<CTextItem*>(cue);
        // A null entry fails the cast and is skipped like a cue of another type.
        if (!text || !cue->IsTextItem())
            continue;
        if (text->IsLyricOrBibleText()) {
            wxString all;
            // Each slide ends with a blank line, which keeps the slides apart as blocks in the
            // joined text.
            for (const CVerse& slide : text->Slides)
                all << RichTextToPlain(slide.Text) << "\r\n\r\n";
            RunLyricImport(MainWindow(), all);
            continue;
        }
        const wxString path = text->Foreground.GetSourcePath(text);
        // The path is tested first, so the length is asked only of a named file; a missing or
        // empty one is passed over and the loop goes on.
        if (path.empty() || GetFileLength(path) <= 0)
            continue;
        const wxString ext = Paths::ExtensionOf(path).Lower();
        if (ext == ".txt") {
            wxString content;
            if (!ReadSongTextFile(path, content))
                continue;
            // A true result ends the work on this cue; otherwise the same file goes to the song
            // file import, again with results shown if the first run imports nothing.
            if (RunLyricImport(MainWindow(), content))
                continue;
            if (!ImportSongTextFile(path, IMPEX_SONG_TEXT, false))
                ImportSongTextFile(path, IMPEX_SONG_TEXT, true);
        } else if (ext == ".doc" || ext == ".rtf") {
            wxString content;
            if (!DocumentText(path, content))
                continue;
            // The fallback works on the extracted text, not on the document itself. Files with
            // other extensions match no branch and are left alone.
            if (!RunLyricImport(MainWindow(), content))
                ImportTextAsSongFile(content);
        }
    }
}

void InstallSlideImportConnections()
{
    SlideImportHooks& hooks = GetSlideImportHooks();
    hooks.convertCues = &ConvertSlideCues;
    hooks.graphicFilesFolder = &GraphicFilesFolder;
    hooks.showHelp = [](int topic) {
        if (wxTheApp)
            wxGetApp().WinHelp(static_cast<uint32_t>(topic), kHelpCommandContext);
    };
    // File > Import > PowerPoint Slides: the slide import into the script.
    SetSlideImportRunner([](const wxString& path) {
        // The import state is shared by the whole program, so the mode is set before the wizard
        // starts.
        TheSlideImportState().SongMode = false;
        RunSlideImport(MainWindow(), path);
    });
    GetSongFinderHooks().lyricImportWithoutPath = [] { RunSlideImportAsLyrics(MainWindow()); };

    VerselPaneHooks& deck = GetVerselPaneHooks();
    deck.importSongTextFile = &ImportSongTextFile;
    deck.runLyricImport = [](const wxString& text) { return RunLyricImport(MainWindow(), text); };
    deck.documentText = &DocumentText;
    deck.importSongsFromCues = &ImportSongsFromCueTexts;

    // Text to Song Library on the script view's selection.
    CFrameHooks& frame = GetFrameHooks();
    // The capture takes the handler installed so far before the assignment replaces it, and the
    // new one calls it first. Without this chain, earlier set-up of the view would be lost.
    frame.scriptViewCreated = [previous = frame.scriptViewCreated](CReportView& view) {
        if (previous)
            previous(view);
        view.Editing().Hooks().importSongsFromCues = [](CMainItemArray& cues) {
            std::vector<CMainItem*> list;
            // The list borrows the cue pointers; the array's owner keeps the cues.
            for (int i = 0; i < cues.GetSize(); ++i)
                list.push_back(static_cast<CMainItem*>(cues[i]));
            ImportSongsFromCueTexts(list);
        };
    };

    // Link Song's "Add as New Song": the plan song through "Add Song".
    GetPCOLinkSongHooks().addAsNewSong = &RunPCOImport;
}
