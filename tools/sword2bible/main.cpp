// sword2bible <module> <output> [--name text] [--abbrev text] [--books John,Rom]
// Writes the SWORD Bible module as a Bible database ("*.msb" is found by the program's
// Bible library scan).
#include "tools/sword2bible/SwordToBible.h"

#include <wx/init.h>
#include <wx/tokenzr.h>

#include <clocale>
#include <cstdio>
#include <cstring>

// Exits with 2 when wxWidgets does not start or the command line is wrong, with 1 when the
// conversion fails, and with 0 after a written database. The error text goes to stderr, the counts
// to stdout.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    wxInitializer init;
    if (!init.IsOk()) {
        std::fprintf(stderr, "sword2bible: cannot start\n");
        return 2;
    }
    SwordConvertOptions options;
    // Counts the plain arguments taken: the first is the module, the second the output. 99 marks a
    // bad command line; no later argument brings it back to 2, so the usage text follows.
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Returns the argument after the named option and moves i onto it, so the loop does not
        // take the value for a plain argument. An option in last place has no value: it gives null
        // for each name, reaches the "--" branch and ends in the usage text.
        auto value = [&](const char* name) -> const char* {
            if (std::strcmp(arg, name) != 0 || i + 1 >= argc)
                return nullptr;
            return argv[++i];
        };
        if (const char* v = value("--name"))
            options.versionName = wxString::FromUTF8(v);
        else if (const char* v2 = value("--abbrev"))
            options.abbreviation = wxString::FromUTF8(v2);
        else if (const char* v3 = value("--books"))
            options.books = wxStringTokenize(wxString::FromUTF8(v3), wxT(","));
        else if (const char* v4 = value("--sword-path"))
            options.moduleFolder = wxString::FromUTF8(v4);
        else if (arg[0] == '-' && arg[1] == '-')
            positional = 99;
        else if (positional == 0 && ++positional)
            options.moduleName = wxString::FromUTF8(arg);
        else if (positional == 1 && ++positional)
            options.outputPath = wxString::FromUTF8(arg);
        else
            positional = 99;
    }
    if (positional != 2) {
        std::fprintf(stderr, "usage: sword2bible <module> <output.msb> [--name text] [--abbrev text]"
                             " [--books John,Rom] [--sword-path folder]\n");
        return 2;
    }
    const SwordConvertResult result = ConvertSwordModule(options);
    if (!result.ok) {
        std::fprintf(stderr, "sword2bible: %s\n", static_cast<const char*>(result.error.utf8_str()));
        return 1;
    }
    std::printf("%s: %d books, %d verses\n", static_cast<const char*>(options.outputPath.utf8_str()), result.books,
                result.verses);
    return 0;
}
