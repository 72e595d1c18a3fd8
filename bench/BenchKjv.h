// The King James Version converted from Debian's SWORD module into a Bible library of
// its own in a fresh temporary folder, with its version list read.
#pragma once

#include "decks/BiblePassage.h"
#include "decks/BibleVersions.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tools/sword2bible/SwordToBible.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace benchkjv {

struct KjvLibrary {
    wxString folder;
    std::unique_ptr<CProfileFile> profile;
};

// Empty folder when the folder or the conversion failed.
inline KjvLibrary MakeKjvLibrary(const char* prefix)
{
    KjvLibrary made;
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return made;
    const wxString folder = wxString::FromUTF8(pattern);
    const wxString library = Paths::Join(folder, wxT("Bibles"));
    wxFileName::Mkdir(library, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    SetBibleLibraryFolder(library);
    SwordConvertOptions options;
    options.moduleName = wxT("engKJV2006eb");
    options.outputPath = Paths::Join(library, wxT("kjv.msb"));
    options.versionName = wxT("King James Version");
    options.abbreviation = wxT("KJV");
    if (!ConvertSwordModule(options).ok) {
        std::fprintf(stderr, "conversion failed\n");
        return made;
    }
    made.profile = std::make_unique<CProfileFile>(Paths::Join(folder, wxT("settings.ini")));
    LoadBibleVersions(library, *made.profile, wxT("Bibles"));
    made.folder = folder;
    return made;
}

} // namespace benchkjv
