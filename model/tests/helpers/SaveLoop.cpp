// A program the kill tests run and kill at random moments: it saves again and again
// through the program's own save paths and reports each save that returned success by
// writing its number (an int) to its standard output.
//   model_save_loop templates <template folder> <first number>
//     saves the template "Hymn <n mod 3>" of change n; its media path holds the user
//     data folder macro, so each save's reload also rewrites the file.
//   model_save_loop pack <presentation folder> <media folder> <first number>
//     packs a script of change n, replacing the whole presentation folder; each media
//     file is first rewritten to begin with "change <n> " (its size kept).
#include "model/CommentItem.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/Packer.h"
#include "model/ScriptDoc.h"

#include <wx/init.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

void Report(int change)
{
    if (::write(STDOUT_FILENO, &change, sizeof change) != sizeof change)
        std::_Exit(4);
}

// Long enough that kills land inside the writes as well as between them.
wxString Padding()
{
    wxString text;
    for (int i = 0; i < 200; ++i)
        text += wxString::Format("line %d of the words that make the file longer; ", i);
    return text;
}

[[noreturn]] void SaveTemplates(const wxString& folder, int first)
{
    CCueTemplateStore store;
    CueTemplateEnvironment env;
    env.templatesFolder = [folder] { return folder; };
    env.userDataFolder = [] { return wxString("/home/user/Cantivo"); };
    store.SetEnvironment(env);
    const wxString padding = Padding();
    for (int change = first;; ++change) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
        auto* media = static_cast<CMediaItem*>(cue.get());
        cue->Template = wxString::Format("Hymn %d", change % 3);
        cue->TemplateDescription = wxString::Format("change %d ", change) + padding;
        media->Foreground.SourceType = kSourceFile;
        media->Foreground.Path = "$(MyCanta)/Pictures/hymn.png";
        if (!store.WriteTemplateFile(*cue, true))
            std::_Exit(3);
        Report(change);
    }
}

[[noreturn]] void Pack(const wxString& folder, const wxString& media, int first)
{
    const std::string names[] = {"dawn.png", "hills.png", "sea.png"};
    for (int change = first;; ++change) {
        for (const std::string& name : names) {
            const fs::path path = fs::path(media.utf8_string()) / name;
            std::string bytes(fs::file_size(path), '.');
            const std::string mark = "change " + std::to_string(change) + " ";
            bytes.replace(0, std::min(mark.size(), bytes.size()), mark, 0, std::min(mark.size(), bytes.size()));
            // Whole or not at all, so a kill never changes a source's size.
            fs::path temp = path;
            temp += ".new";
            std::ofstream(temp, std::ios::binary | std::ios::trunc) << bytes;
            fs::rename(temp, path);
        }
        CScriptDoc script(true);
        auto title = std::make_unique<CCommentItem>();
        title->SetTitle(wxString::Format("change %d", change));
        script.Cues.Add(title.release());
        for (const std::string& name : names) {
            std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
            auto* picture = static_cast<CMediaItem*>(cue.get());
            picture->Foreground.ApplySource(picture, media + "/" + name, kSourceFile, kLayerForeground);
            script.Cues.Add(cue.release());
        }
        auto job = std::make_shared<PackerJob>();
        job->Folder = folder + "/";
        job->ScriptName = "service.cvk";
        job->ExistingFolderChoice = 2;
        PreparePackerJob(*job, script);
        PackerThreadProc(job);
        if (!job->Saved)
            std::_Exit(3);
        Report(change);
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "templates" && argc == 4)
        SaveTemplates(wxString::FromUTF8(argv[2]), std::atoi(argv[3]));
    if (mode == "pack" && argc == 5)
        Pack(wxString::FromUTF8(argv[2]), wxString::FromUTF8(argv[3]), std::atoi(argv[4]));
    return 1;
}
