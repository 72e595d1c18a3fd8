// The template store joined to the options, the settings record and the song library:
// a new lyric cue and a song converted from old library rows get the default lyric
// template of the folder the options name.
#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/Services.h"
#include "app/WiringTemplates.h"
#include "library/SongLoadSave.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(CueTemplateWiring, NewAndConvertedLyricCuesGetTheDefaultTemplate)
{
    const fs::path root = testsupport::MakeTempDir("template-wiring");
    const fs::path folder = root / "Plantillas ñ";
    fs::create_directories(folder);
    {
        CScriptDoc doc(true);
        std::unique_ptr<CMainItem> templ = CreateItemByCueType(CueTypeLyric, false);
        templ->Template = "Hymn";
        templ->ModificationTime = 1700001234;
        doc.Cues.Add(templ.release());
        ASSERT_TRUE(doc.OnSaveDocument(wxString::FromUTF8((folder / "Lyric - Hymn.cvt").string())));
    }
    CAppOptions& options = GetAppOptions();
    options.TemplatesFolder = wxString::FromUTF8(folder.string());
    options.MyCantaFolder = wxString::FromUTF8(root.string()) + "/";
    GetAppSettings().DefaultTemplateNames[CueTypeLyric] = "Gone";

    SongLibraryServices songLibrary;
    InstallCueTemplateConnections(songLibrary);
    EXPECT_EQ(CallService(GetAppServices().LoadCueTemplates), ServiceStatus::Done);
    EXPECT_EQ(options.TemplatesFolder, wxString::FromUTF8(folder.string()) + "/");
    // The fallback default lands in the settings record, which the exit save writes.
    EXPECT_EQ(GetAppSettings().DefaultTemplateNames[CueTypeLyric], "Hymn");

    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeLyric, true);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->Template, "Hymn");
    EXPECT_EQ(cue->TemplateModified, 1700001234);

    std::unique_ptr<CMainItem> song = CreateItemByCueType(CueTypeLyric, false);
    ASSERT_TRUE(songLibrary.ApplyDefaultTemplate);
    songLibrary.ApplyDefaultTemplate(static_cast<CLyricItem&>(*song));
    EXPECT_EQ(song->Template, "Hymn");

    TheCueTemplates().Clear();
    SetDefaultTemplateLookup(nullptr);
}
