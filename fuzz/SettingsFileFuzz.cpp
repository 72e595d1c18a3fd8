// Settings files (the program's own and the previous version's, which the set-up
// assistant takes settings over from) as the settings reader reads them: any bytes are
// read without a crash, undefined behaviour or a stall. A value written changes that
// value alone: every other section and entry reads as before, and the file read again
// from the disk holds what was written. The previous version's values taken over land in
// a file that reads back the same.
#include "fuzz/FuzzTarget.h"
#include "platform/Profile.h"
#include "setup/Migration.h"

#include <wx/init.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using fuzztarget::Finding;
using Entries = std::map<wxString, std::vector<std::pair<wxString, wxString>>>;

Entries ReadAll(const CProfileFile& file)
{
    Entries all;
    for (const wxString& section : file.GetSectionNames())
        all[section] = file.GetEntries(section);
    return all;
}

// A value the writer keeps as it is: one line, no blanks at its ends.
wxString PlainValue(const wxString& text)
{
    wxString value = text.BeforeFirst('\n').BeforeFirst('\r');
    value.Replace(wxString(wxUniChar(0)), "");
    return value.Strip(wxString::both);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    const auto path = WriteInput("settings.ini", data, size);
    const wxString file = wxString::FromUTF8(path.string());
    {
        CProfileFile settings(file);
        const Entries before = ReadAll(settings);
        for (const auto& [section, entries] : before)
            for (const auto& [key, value] : entries) {
                (void)settings.GetInt(section, key, 0);
                (void)settings.GetBinary(section, key);
            }
        // One value written: the first entry's when there is one, else one of a new section.
        wxString section = "Fuzz", key = "Value";
        for (const auto& [name, entries] : before)
            if (!entries.empty() && !entries.front().first.empty()) {
                section = name;
                key = entries.front().first;
                break;
            }
        const wxString value = PlainValue(wxString::FromUTF8(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64)));
        if (settings.WriteString(section, key, value)) {
            if (settings.GetString(section, key) != value)
                Finding("a written value reads back otherwise");
            Entries after = ReadAll(settings);
            for (const auto& [name, entries] : before) {
                if (name.CmpNoCase(section) == 0)
                    continue;
                if (after[name] != entries)
                    Finding("writing one value changed another section");
            }
            CProfileFile again(file);
            if (ReadAll(again) != ReadAll(settings))
                Finding("the settings saved read back otherwise");
        }
    }

    // The same bytes as the previous version's settings, taken over into a new file.
    const wxString taken = wxString::FromUTF8((ScratchFolder() / "taken.ini").string());
    ::unlink(taken.fn_str());
    {
        CProfileFile oldFile(file), newFile(taken);
        MigrationContext context;
        context.validateDictionary = [](const wxString&, bool) { return false; };
        MigrateSettings(UserSettingsMigrationTable(), oldFile, newFile, nullptr, context);
        MigrateSettings(CcliMigrationTable(), oldFile, newFile, nullptr, context);
        const Entries written = ReadAll(newFile);
        CProfileFile again(taken);
        if (ReadAll(again) != written)
            Finding("the settings taken over read back otherwise");
    }
    return 0;
}
