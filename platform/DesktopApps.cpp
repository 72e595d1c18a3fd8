/*
 * Asks GIO which programs open a content type and turns its records into DesktopApp values or
 * editor entries. An extension is first guessed into a content type, GIO's lists for that type are
 * walked, and Describe decides for each record whether it can be offered, so the list, the default
 * and the command lookup refuse the same entries. What GIO hands over as owned goes straight into
 * a small owner, which releases it on early returns too. No state is kept between calls.
 */
#include "platform/DesktopApps.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, GObjectUnref>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// A GList of GAppInfo, each element owning a reference.
class AppInfoList {
public:
    explicit AppInfoList(GList* list) : m_list(list) {}
    // Drops the reference held by each element and then the list nodes; a null list is simply
    // GLib's empty list.
    ~AppInfoList() { g_list_free_full(m_list, g_object_unref); }
    AppInfoList(const AppInfoList&) = delete;
    AppInfoList& operator=(const AppInfoList&) = delete;
    GList* get() const { return m_list; }

private:
    GList* m_list;
};

wxString FromUtf8(const char* text)
{
    return text ? wxString::FromUTF8(text) : wxString();
}

// The file a path finally names, links followed; the path itself when that fails.
wxString RealPath(const wxString& path)
{
    // With a null buffer realpath allocates the result with malloc, so it goes back through free,
    // not g_free.
    char* real = ::realpath(path.utf8_str(), nullptr);
    if (!real)
        return path;
    const wxString result = wxString::FromUTF8(real);
    std::free(real);
    return result;
}

wxString IconNameOf(GAppInfo* info)
{
    GIcon* icon = g_app_info_get_icon(info);   // not owned
    if (!icon)
        return wxString();
    if (G_IS_THEMED_ICON(icon)) {
        // The names stand in order of preference, so the first is the one to keep.
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? FromUtf8(names[0]) : wxString();
    }
    if (G_IS_FILE_ICON(icon)) {
        GFile* file = g_file_icon_get_file(G_FILE_ICON(icon));
        // The path is a new string owned here, and null for a file without a local path, which
        // ends as an empty name.
        GCharPtr path(file ? g_file_get_path(file) : nullptr);
        return FromUtf8(path.get());
    }
    return wxString();
}

// The application in the program's form; false for one that cannot be offered.
bool Describe(GAppInfo* info, DesktopApp& app)
{
    const char* id = g_app_info_get_id(info);
    const char* exec = g_app_info_get_commandline(info);
    const char* program = g_app_info_get_executable(info);
    if (!exec || !*exec || !program || !*program)
        return false;
    // The entry may name a program that was removed since it was installed.
    GCharPtr path(g_find_program_in_path(program));
    if (!path)
        return false;
    // The fields are filled before the last test can still refuse the entry, so callers may read
    // app only after true.
    app.id = FromUtf8(id);
    app.name = FromUtf8(g_app_info_get_name(info));
    app.command = DesktopExecToCommand(FromUtf8(exec));
    app.iconName = IconNameOf(info);
    app.executable = FromUtf8(path.get());
    if (IsOwnProgramName(app.id) || IsOwnProgramName(app.executable.AfterLast('/')))
        return false;
    return true;
}

// Keeps the order of the list and the first of several equal entries. The caller passes the same
// set for successive lists, so an application met in an earlier list is skipped in a later one.
void AppendApps(GList* list, std::set<wxString>& seen, std::vector<DesktopApp>& apps)
{
    for (GList* node = list; node; node = node->next) {
        DesktopApp app;
        if (!Describe(G_APP_INFO(node->data), app))
            continue;
        // An entry without a desktop id is told apart by its command instead; otherwise those
        // entries would share the empty key and only one would survive.
        const wxString key = app.id.empty() ? app.command : app.id;
        if (seen.insert(key).second)
            apps.push_back(std::move(app));
    }
}

} // namespace

// Copies the text and replaces each percent code as it is met. "viewer %U -n %f" becomes "viewer
// %1 -n " and, once trimmed, "viewer %1 -n".
wxString DesktopExecToCommand(const wxString& exec)
{
    wxString out;
    bool fileGiven = false;
    for (size_t i = 0; i < exec.length(); ++i) {
        const wxUniChar c = exec[i];
        // A percent sign at the very end has no code after it and is copied like other text.
        if (c != '%' || i + 1 >= exec.length()) {
            out += c;
            continue;
        }
        // The code letter is consumed here, so "%%f" gives the literal text "%f" and not a file.
        const wxUniChar code = exec[++i];
        switch (static_cast<char>(code.GetValue())) {
        case '%':
            out += '%';
            break;
        case 'f': case 'F': case 'u': case 'U':
            if (!fileGiven)
                out += "%1";
            fileGiven = true;
            break;
        default:
            // %i, %c, %k and the deprecated codes carry nothing the program hands over.
            break;
        }
    }
    out.Trim(true).Trim(false);
    // Blanks left where a code was removed do not matter to the split, but a doubled
    // blank reads badly in the settings.
    while (out.Replace("  ", " ") > 0) {
    }
    return out;
}

bool IsOwnProgramName(const wxString& text)
{
    return text.Lower().Contains("cantivo");
}

wxString ContentTypeForExtension(const wxString& extension)
{
    if (extension.empty())
        return wxString();
    // GIO guesses from a file name, so "png" is asked about as "file.png"; no file contents are
    // passed.
    const wxString name = "file." + extension;
    gboolean uncertain = FALSE;
    GCharPtr type(g_content_type_guess(name.utf8_str(), nullptr, 0, &uncertain));
    if (!type || g_content_type_is_unknown(type.get()))
        return wxString();
    return FromUtf8(type.get());
}

std::vector<DesktopApp> ListAppsForExtension(const wxString& extension)
{
    std::vector<DesktopApp> apps;
    const wxString type = ContentTypeForExtension(extension);
    if (type.empty())
        return apps;
    // Held in a local because both GIO calls below read from this buffer.
    const wxScopedCharBuffer utf8 = type.utf8_str();
    std::set<wxString> seen;
    // GIO puts the application used last at the head of the recommended ones.
    AppInfoList recommended(g_app_info_get_recommended_for_type(utf8.data()));
    AppendApps(recommended.get(), seen, apps);
    AppInfoList all(g_app_info_get_all_for_type(utf8.data()));
    AppendApps(all.get(), seen, apps);
    return apps;
}

bool GetDefaultAppForContentType(const wxString& contentType, DesktopApp& app)
{
    if (contentType.empty())
        return false;
    AppInfoPtr info(g_app_info_get_default_for_type(contentType.utf8_str(), FALSE));
    return info && Describe(info.get(), app);
}

// Tells a desktop id from a program by its form: "eog.desktop" is looked up as an entry, while a
// text with a slash or another ending is searched for as a program.
wxString GetApplicationCommand(const wxString& desktopIdOrProgram)
{
    const wxString& key = desktopIdOrProgram;
    if (key.empty())
        return wxString();
    if (key.EndsWith(".desktop") && !key.Contains("/")) {
        AppInfoPtr info(G_APP_INFO(g_desktop_app_info_new(key.utf8_str())));
        DesktopApp app;
        return info && Describe(info.get(), app) ? app.EditorEntry() : wxString();
    }
    GCharPtr found(g_find_program_in_path(key.utf8_str()));
    if (!found)
        return wxString();
    // Links are resolved on both sides of the comparison below, so an entry still matches when it
    // reaches the same file under another name.
    const wxString program = RealPath(FromUtf8(found.get()));
    if (IsOwnProgramName(FromUtf8(found.get()).AfterLast('/')))
        return wxString();
    // The desktop entry that runs this program gives its command and name.
    AppInfoList all(g_app_info_get_all());
    for (GList* node = all.get(); node; node = node->next) {
        DesktopApp app;
        if (Describe(G_APP_INFO(node->data), app) && RealPath(app.executable) == program)
            return app.EditorEntry();
    }
    // No entry runs the program, so the text is returned as the caller wrote it, not as the path
    // found.
    return key;
}
