/*
 * Reads the GStreamer registry to tell which plugin file carries an element factory and which
 * version that plugin reports. LogDirectShowFilters goes from long name to file to version text
 * and traces one line per factory, while FindFilterServerFile and GetFileVersionNumbers answer the
 * same questions for a single name or file. A version travels as two 32-bit numbers of two 16-bit
 * parts, packed by ParseVersionNumbers and unpacked by VersionText.
 */
#include "tools/discprobe/FilterInventory.h"

#include "modules/stagevid/MediaPipeline.h"
#include "tools/discprobe/TraceLog.h"

#include <gst/gst.h>

#include <cstdio>
#include <strings.h>
#include <unordered_map>

namespace {

// The feature hands out a reference to its plugin, which is released here. The file name belongs
// to the plugin, so it is copied before that release. The result is empty when there is no plugin
// or it has no file.
std::string PluginFile(GstPluginFeature* feature)
{
    std::string file;
    if (GstPlugin* plugin = gst_plugin_feature_get_plugin(feature)) {
        if (const gchar* name = gst_plugin_get_filename(plugin))
            file = name;
        gst_object_unref(plugin);
    }
    return file;
}

std::string LongName(GstElementFactory* factory)
{
    const gchar* name = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
    return name ? name : "";
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(g_ascii_tolower(c));
    return text;
}

std::string VersionText(const std::string& file)
{
    uint32_t high = 0, low = 0;
    if (!GetFileVersionNumbers(file, high, low))
        return "File Version = not available";
    char text[80];
    // The halves come apart in the order they were packed: high 0x00010016 and low 0x00050000 read
    // as 1.22.5.0.
    std::snprintf(text, sizeof text, "File Version = %u.%u.%u.%u", high >> 16, high & 0xffff, low >> 16, low & 0xffff);
    return text;
}

} // namespace

bool ParseVersionNumbers(const std::string& text, uint32_t& high, uint32_t& low)
{
    // Parts the text leaves out stay 0, so "1.22" reads two numbers and counts as 1.22.0.0. An
    // empty text makes sscanf return a negative count and is refused, with high and low left as
    // they were.
    unsigned parts[4] = {0, 0, 0, 0};
    const int n = std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    if (n < 1)
        return false;
    high = (parts[0] & 0xffff) << 16 | (parts[1] & 0xffff);
    low = (parts[2] & 0xffff) << 16 | (parts[3] & 0xffff);
    return true;
}

bool GetFileVersionNumbers(const std::string& file, uint32_t& high, uint32_t& low)
{
    if (file.empty() || !EnsureGStreamer())
        return false;
    GstPlugin* plugin = nullptr;
    bool ok = false;
    GList* plugins = gst_registry_get_plugin_list(gst_registry_get());
    for (GList* p = plugins; p && !plugin; p = p->next) {
        const gchar* name = gst_plugin_get_filename(GST_PLUGIN(p->data));
        // The match is on the exact path text. The extra reference keeps the plugin alive after
        // the list, which holds references of its own, is freed.
        if (name && file == name)
            plugin = GST_PLUGIN(gst_object_ref(p->data));
    }
    gst_plugin_list_free(plugins);
    if (plugin) {
        const gchar* version = gst_plugin_get_version(plugin);
        ok = version && ParseVersionNumbers(version, high, low);
        gst_object_unref(plugin);
    }
    return ok;
}

std::string FindFilterServerFile(const std::string& name, bool mediaObject)
{
    if (mediaObject || !EnsureGStreamer())
        return {};
    std::string file;
    GList* factories = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    for (GList* f = factories; f; f = f->next) {
        GstElementFactory* factory = GST_ELEMENT_FACTORY(f->data);
        if (strcasecmp(LongName(factory).c_str(), name.c_str()) == 0) {
            file = PluginFile(GST_PLUGIN_FEATURE(factory));
            break;
        }
    }
    gst_plugin_feature_list_free(factories);
    return file;
}

void LogDirectShowFilters()
{
    WriteTraceLine("Started function for enumeration GStreamer elements. line: %d", 238);
    if (!EnsureGStreamer()) {
        WriteTraceLine("Error. Can not initialise GStreamer. line: %d", 243);
        AppendStatusText("Can not initialise GStreamer");
        return;
    }
    GstRegistry* registry = gst_registry_get();
    if (!registry) {
        WriteTraceLine("Error. Failed call to gst_registry_get. line: %d", 255);
        AppendStatusText("Can not read the GStreamer element registry");
        return;
    }
    GList* factories = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
    // The file of each long name (the first factory in registry order wins) and the
    // version of each file, each looked up once.
    std::unordered_map<std::string, std::string> fileOfName;
    for (GList* f = factories; f; f = f->next) {
        GstElementFactory* factory = GST_ELEMENT_FACTORY(f->data);
        fileOfName.emplace(Lower(LongName(factory)), PluginFile(GST_PLUGIN_FEATURE(factory)));
    }
    std::unordered_map<std::string, std::string> versionOfFile;
    WriteTraceLine("Started cycle through GStreamer element registry. line: %d", 261);
    for (GList* f = factories; f; f = f->next) {
        const std::string name = LongName(GST_ELEMENT_FACTORY(f->data));
        // The first pass entered this same lower-case key for every factory in the list, so the
        // lookup finds an entry and adds none.
        const std::string& file = fileOfName[Lower(name)];
        auto version = versionOfFile.find(file);
        // VersionText searches the plugin list, so its answer is kept per file; factories with no
        // file share the entry of the empty name.
        if (version == versionOfFile.end())
            version = versionOfFile.emplace(file, VersionText(file)).first;
        WriteTraceLine("Found GStreamer element. Name = %s\t File Name = %s\t%s", name.c_str(), file.c_str(),
                       version->second.c_str());
    }
    WriteTraceLine("Finished cycle through GStreamer element registry. line: %d", 315);
    gst_plugin_feature_list_free(factories);
}

std::string GStreamerVersionText()
{
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    char text[40];
    std::snprintf(text, sizeof text, "%u.%u.%u", major, minor, micro);
    return text;
}
