// Outside-editor entries ("command<TAB>name") are kept only while their program exists.
#include "app/OutsidePrograms.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(EditorEntries, ProgramsInFoldersWithBlanksAreFound)
{
    const fs::path folder = fs::path(testsupport::MakeTempDir("editors")) / "My Editors" / "Image Tool";
    fs::create_directories(folder);
    const fs::path program = folder / "paint";
    // The stream is a temporary that closes at the end of the statement, so the mode is set on a
    // finished file.
    std::ofstream(program) << "#!/bin/sh\n";
    ::chmod(program.c_str(), 0755);
    const wxString path = wxString::FromUTF8(program.string());

    // Adding "er" to the path gives "painter", so a name that merely begins like an existing
    // program must be dropped.
    const struct {
        wxString entry;
        bool kept;
    } cases[] = {
        {path + "\tPaint", true},
        {path + " --new %1\tPaint", true},       // unquoted, with blanks in the folders
        {"\"" + path + "\" %1\tPaint", true},
        {path + "er --new\tPaint", false},      // a name that is not there
        {wxString::FromUTF8(folder.string()) + "/gone %1\tGone", false},
    };
    for (const auto& c : cases) {
        wxString entry = c.entry;
        // ValidateEditorPath edits its argument in place, so it gets a copy. A kept entry comes
        // back unchanged, arguments and name included; a dropped one comes back empty.
        ValidateEditorPath(entry);
        EXPECT_EQ(entry, c.kept ? c.entry : wxString()) << c.entry;
    }
}
