// The script document's dialogs: Script Properties of a 2,000-cue script that uses 1,000
// media files shown; the same script packed with its small media; a template gallery
// of 200 templates filled.
#include "WindowBenchMain.h"

#include "media/MediaEnvironment.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/Packer.h"
#include "model/ScriptDoc.h"
#include "dialogs/model/ScriptPropertiesDlg.h"
#include "dialogs/model/TemplateDialogs.h"

#include <wx/bookctrl.h>
#include <wx/frame.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Report(const char* name, double ms, double limit)
{
    std::printf("%-48s %8.1f ms (limit %.0f ms) %s\n", name, ms, limit, benchverdict::AtMost(ms, limit));
    return ms <= limit;
}

struct BigScript {
    fs::path root = testsupport::MakeTempDir("bench-script");
    CScriptDoc doc{true};
    BigScript()
    {
        fs::create_directories(root / "media");
        for (int i = 0; i < 1000; ++i)
            std::ofstream(root / "media" / ("pic" + std::to_string(i) + ".png")) << "picture " << i;
        for (int i = 0; i < 2000; ++i) {
            auto cue = CreateItemByCueType(CueTypeImage, false);
            auto* media = static_cast<CMediaItem*>(cue.get());
            const fs::path file = root / "media" / ("pic" + std::to_string(i % 1000) + ".png");
            media->Foreground.ApplySource(media, wxString::FromUTF8(file.string()), kSourceFile, kLayerForeground);
            doc.Cues.Add(cue.release());
        }
    }
    ~BigScript() { doc.Cues.DeleteAll(); }
};

BigScript& Script()
{
    static BigScript script;
    return script;
}

double OpenScriptProperties()
{
    Script();   // the script and its files are made before the clock starts
    // The user opens the sheet from the main window of a running program: by then the
    // playback engine has started (the capture-device watch asks for it at start-up) and
    // the main window has loaded the toolkit's theme. Neither is the sheet's cost.
    IsPlaybackEngineAvailable();
    auto* mainWindow = new wxFrame(nullptr, wxID_ANY, "bench");
    mainWindow->Show();
    wxTheApp->Yield();
    const auto start = Clock::now();
    {
        CScriptPropertiesSheet sheet(mainWindow, Script().doc.Cues, Script().doc);
        sheet.Show();
        sheet.GetBookCtrl()->SetSelection(1);
        sheet.Update();
        wxTheApp->Yield();
    }
    const double ms = Ms(start);
    mainWindow->Destroy();
    return ms;
}

// The first sheet of the process: what the toolkit does once for its first dialog, list
// and notebook counts too.
bool ScriptPropertiesShown()
{
    return Report("Script Properties, 2000 cues, 1000 files", OpenScriptProperties(), 300);
}

bool PackingSmallMedia()
{
    auto job = std::make_shared<PackerJob>();
    job->Folder = wxString::FromUTF8((Script().root / "Packed").string()) + "/";
    job->ScriptName = "Bench.cvk";
    const auto start = Clock::now();
    PreparePackerJob(*job, Script().doc);
    PackerThreadProc(job);
    const bool saved = job->Saved;
    return Report("Packing 2000 cues, 1000 small files", Ms(start), 2000) && saved;
}

bool GalleryOf200Templates()
{
    const fs::path folder = testsupport::MakeTempDir("bench-templates");
    CueTemplateEnvironment env;
    const wxString path = wxString::FromUTF8(folder.string()) + "/";
    env.templatesFolder = [path] { return path; };
    TheCueTemplates().SetEnvironment(std::move(env));
    for (int i = 0; i < 200; ++i) {
        auto templ = CreateItemByCueType(CueTypeImage, false);
        templ->Template = wxString::Format("Template %03d", i);
        CScriptDoc doc(true);
        doc.Cues.Add(templ.release());
        doc.OnSaveDocument(TheCueTemplates().GetTemplateFileName(CueTypeImage, wxString::Format("Template %03d", i)));
        doc.Cues.DeleteAll();
    }
    TheCueTemplates().ReloadTemplates(-1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto cue = CreateItemByCueType(CueTypeImage, false);
    cue->Template = "Template 150";
    // The first gallery of the process draws the list's pictures; the second one is timed.
    auto* first = new CChildTemplateDialog(frame);
    first->SetItem(cue.get());
    auto* gallery = new CChildTemplateDialog(frame);
    const auto start = Clock::now();
    gallery->SetItem(cue.get());
    const double ms = Ms(start);
    const bool filled = gallery->GetRows().size() == 200;
    first->SetItem(nullptr);
    gallery->SetItem(nullptr);
    frame->Destroy();
    TheCueTemplates().Clear();
    return Report("Gallery of 200 templates filled", ms, 10) && filled;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {ScriptPropertiesShown, PackingSmallMedia, GalleryOf200Templates});
}
