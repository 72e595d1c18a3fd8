/*
 * Finds a file's media type from its content and lists the registered GStreamer elements that
 * accept a given video format. For a file, FindFileMediaType opens it, lets the typefinders pull
 * bytes through ReadRange, and hands the first caps structure to Classify, which sets the flags
 * and display names. For the filter list, SubtypeCaps turns a format name into caps text and
 * FindVideoFilters tests the pad templates of the registered element factories against it. Both
 * paths must get past EnsureGStreamer before they make other GStreamer calls. The open file
 * reaches ReadRange through a thread-local pointer that is set only around one search.
 */
#include "modules/clipscan/MediaTypes.h"

#include "modules/stagevid/CaptureSubgraph.h"
#include "modules/stagevid/MediaPipeline.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// The file the typefinders read (one search at a time per thread).
thread_local FILE* t_file = nullptr;

// The pull callback of the typefind helper. Its object arguments carry no file, so it reads from
// t_file. On success the new buffer belongs to the caller; on the other returns *buffer is left
// untouched.
GstFlowReturn ReadRange(GstObject*, GstObject*, guint64 offset, guint length, GstBuffer** buffer)
{
    if (!t_file || fseeko(t_file, off_t(offset), SEEK_SET) != 0)
        return GST_FLOW_ERROR;
    GstBuffer* out = gst_buffer_new_allocate(nullptr, length, nullptr);
    GstMapInfo map;
    gst_buffer_map(out, &map, GST_MAP_WRITE);
    const size_t n = fread(map.data, 1, length, t_file);
    gst_buffer_unmap(out, &map);
    if (n == 0) {
        gst_buffer_unref(out);
        return GST_FLOW_EOS;
    }
    // A read near the end can be short: 4096 bytes asked at offset 1000 of a 1500-byte file yield
    // 500. Shrinking the buffer keeps the typefinders from seeing the unwritten rest.
    gst_buffer_set_size(out, gssize(n));
    *buffer = out;
    return GST_FLOW_OK;
}

// A field that is missing or not an int leaves the 0 in place, so callers cannot tell absent from
// zero.
int IntField(const GstStructure* s, const char* field)
{
    int value = 0;
    gst_structure_get_int(s, field, &value);
    return value;
}

bool BoolField(const GstStructure* s, const char* field)
{
    gboolean value = FALSE;
    gst_structure_get_boolean(s, field, &value);
    return value;
}

// What a recognised type means here: media, sound only, and the dialog's two names.
void Classify(const GstStructure* s, FileMediaType& type)
{
    // The name is the media type alone, such as "video/mpeg"; fields like the version have to be
    // asked for separately.
    const std::string name = gst_structure_get_name(s);
    const char* byteStream = "Byte stream (no time stamps)";
    struct Listed {
        const char* caps;
        const char* major;
        const char* minor;
        bool audio;
    };
    // Types settled by their name alone. AIFF and AU count as media but not as plain sound
    // streams, so their audio flag stays false.
    static const Listed listed[] = {
        {"video/x-msvideo", "Byte stream (no time stamps)", "AVI", false},
        {"video/x-ms-asf", "Byte stream (no time stamps)", "ASF", false},
        {"audio/x-wav", "Byte stream (no time stamps)", "Wave", true},
        {"audio/x-aiff", "Byte stream (no time stamps)", "AIFF", false},
        {"audio/x-au", "Byte stream (no time stamps)", "AU", false},
        {"audio/midi", "Byte stream (no time stamps)", "MIDI", true},
        {"audio/riff-midi", "Byte stream (no time stamps)", "MIDI", true},
        {"video/mpegts", "MPEG2 (DVD)", "MPEG-2 Transport Stream", false},
    };
    // These texts remain for types that are playable but not listed, such as "video/quicktime",
    // which only the prefix test further down marks as media.
    type.majorName = "Unknown";
    type.minorName = "Unknown";
    for (const Listed& l : listed)
        if (name == l.caps) {
            type.media = true;
            type.audio = l.audio;
            type.majorName = l.major;
            type.minorName = l.minor;
            return;
        }
    // This name covers both containers and bare video streams, so the fields decide. A system
    // stream with version 1 is MPEG1 System; one with another version, or with none (read as 0),
    // is named a program stream.
    if (name == "video/mpeg") {
        const int version = IntField(s, "mpegversion");
        const bool system = BoolField(s, "systemstream");
        type.media = true;
        if (system && version == 1) {
            type.majorName = byteStream;
            type.minorName = "MPEG1 System";
        } else if (system) {
            type.majorName = "MPEG2 (DVD)";
            type.minorName = "MPEG-2 Program Stream";
        } else {
            type.majorName = byteStream;
            type.minorName = version == 1 ? "MPEG1 Video" : "MPEG2 Video";
        }
        return;
    }
    if (name == "audio/mpeg" || name == "application/x-id3") {
        // A tagged file is MPEG audio behind its tag.
        type.media = true;
        // An ID3 structure is taken as MPEG-1 without looking at a version. An "audio/mpeg" with
        // mpegversion 4 (AAC) is still media, but audio stays false and the names stay "Unknown".
        const bool mpeg1 = name != "audio/mpeg" || IntField(s, "mpegversion") == 1;
        type.audio = mpeg1;
        if (mpeg1) {
            type.majorName = byteStream;
            type.minorName = "MPEG1 Audio";
        }
        return;
    }
    // Other recognised media play without being plain sound streams; pictures and
    // other byte streams of no known kind are not media.
    static const char* mediaPrefixes[] = {"video/", "audio/"};
    // Containers whose names start with neither prefix and so need an exact match. A type such as
    // "image/png" passes neither test and leaves media false.
    static const char* mediaTypes[] = {"application/ogg", "application/mxf", "application/vnd.rn-realmedia",
                                       "application/x-shockwave-flash"};
    for (const char* prefix : mediaPrefixes)
        if (name.rfind(prefix, 0) == 0)
            type.media = true;
    for (const char* media : mediaTypes)
        if (name == media)
            type.media = true;
}

} // namespace

// A result with opened false means that GStreamer did not start, the path is no regular file, or
// opening it failed. With opened true and empty caps, the file was opened but not recognised.
FileMediaType FindFileMediaType(const std::string& path)
{
    FileMediaType type;
    if (!EnsureGStreamer())
        return type;
    // Only a regular file can be a source (a folder opens for reading too).
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return type;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return type;
    // Set before the search, so an empty or unrecognised file still reports "Unknown" rather than
    // blank names.
    type.opened = true;
    type.majorName = "Unknown";
    type.minorName = "Unknown";
    // The position left at the end does no harm, because ReadRange seeks to an absolute offset
    // before each read.
    fseeko(file, 0, SEEK_END);
    const off_t size = ftello(file);
    // The typefinders need an object to report on; a plain bin serves.
    GstElement* owner = gst_bin_new(nullptr);
    // A new element starts with a floating reference. Sinking it makes this function the owner, so
    // the unref below destroys the bin.
    gst_object_ref_sink(owner);
    t_file = file;
    GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
    // The text after the last dot is only a hint for the typefinders: "clip.tar.gz" gives "gz".
    const std::string extension = path.find('.') != std::string::npos ? path.substr(path.rfind('.') + 1) : "";
    // An empty file skips the search and takes the same path as one with no match.
    GstCaps* caps = size > 0 ? gst_type_find_helper_get_range(GST_OBJECT(owner), nullptr, ReadRange, guint64(size),
                                                              extension.c_str(), &probability)
                             : nullptr;
    // Cleared before the file is closed, so the callback can never be left with a dangling FILE
    // pointer.
    t_file = nullptr;
    std::fclose(file);
    gst_object_unref(owner);
    if (!caps)
        return type;
    // Guards the access to structure 0. All the structures go into the caps text, but only the
    // first is classified. It is borrowed from caps, so the unref has to come after Classify.
    if (gst_caps_get_size(caps) > 0) {
        gchar* text = gst_caps_to_string(caps);
        type.caps = text;
        g_free(text);
        Classify(gst_caps_get_structure(caps, 0), type);
    }
    gst_caps_unref(caps);
    return type;
}

// Built once on first use; the reference stays valid for the rest of the run, and callers that
// need another order sort their own copy.
const std::vector<std::string>& VideoSubtypeNames()
{
    static const std::vector<std::string> names{
        "YVU9", "YUV 411", "Y41P", "YUY2", "YVYU", "UYVY", "YUV 211", "Cirrus YUV 411", "Indeo YVU9",
        "Cinepak UYVY", "Motion JPEG", "TrueVision MJPG", "MJPG (Wake)", "MJPG (CFCC)", "Intergraph JPEG",
        "Plum MJPG", "RGB1 (Palettized)", "RGB4 (Palettized)", "RGB8 (Palettized)", "RGB565", "RGB555", "RGB24",
        "RGB32", "ARGB32", "Overlay video (from HW)", "Apple QuickTime", "QuickTime RPZA", "QuickTime SMC",
        "QuickTime RLE", "QuickTime JPEG", "Standard DV", "High Definition DV", "Long Play DV",
        "MPEG1 Video Packet", "MPEG1 Video Payload", "Video port video", "Video port VBI"};
    return names;
}

// Matches the name exactly, case included, so the spellings here must agree with
// VideoSubtypeNames. Several names may share one caps text, as the MJPG variants share
// "image/jpeg". A listed name without an entry, such as "YUV 211", gives an empty string, for
// which FindVideoFilters returns no rows.
std::string SubtypeCaps(const std::string& name)
{
    // GStreamer names raw formats by byte order in memory, which is why RGB24 maps to BGR and
    // RGB32 to BGRx.
    static const std::pair<const char*, const char*> caps[] = {
        {"<Don't care>", "video/*"},
        {"YVU9", "video/x-raw, format=(string)YVU9"},
        {"YUV 411", "video/x-raw, format=(string)Y41B"},
        {"Y41P", "video/x-raw, format=(string)Y41P"},
        {"YUY2", "video/x-raw, format=(string)YUY2"},
        {"YVYU", "video/x-raw, format=(string)YVYU"},
        {"UYVY", "video/x-raw, format=(string)UYVY"},
        {"Cirrus YUV 411", "video/x-raw, format=(string)Y41B"},
        {"Indeo YVU9", "video/x-indeo"},
        {"Cinepak UYVY", "video/x-cinepak"},
        {"Motion JPEG", "image/jpeg"},
        {"TrueVision MJPG", "image/jpeg"},
        {"MJPG (Wake)", "image/jpeg"},
        {"MJPG (CFCC)", "image/jpeg"},
        {"Intergraph JPEG", "image/jpeg"},
        {"Plum MJPG", "image/jpeg"},
        {"RGB8 (Palettized)", "video/x-raw, format=(string)RGB8P"},
        {"RGB565", "video/x-raw, format=(string)RGB16"},
        {"RGB555", "video/x-raw, format=(string)RGB15"},
        {"RGB24", "video/x-raw, format=(string)BGR"},
        {"RGB32", "video/x-raw, format=(string)BGRx"},
        {"ARGB32", "video/x-raw, format=(string)BGRA"},
        {"Apple QuickTime", "video/quicktime"},
        {"QuickTime RPZA", "video/x-apple-video"},
        {"QuickTime SMC", "video/x-smc"},
        {"QuickTime RLE", "video/x-rle, layout=(string)quicktime"},
        {"QuickTime JPEG", "image/jpeg"},
        {"Standard DV", "video/x-dv"},
        {"High Definition DV", "video/x-dv"},
        {"Long Play DV", "video/x-dv"},
        {"MPEG1 Video Packet", "video/mpeg, mpegversion=(int)1, systemstream=(boolean)false"},
        {"MPEG1 Video Payload", "video/mpeg, mpegversion=(int)1, systemstream=(boolean)false"},
    };
    for (const auto& [n, c] : caps)
        if (name == n)
            return c;
    return {};
}

// Only exact rank values get a name. A rank in between is shown in hex: one above primary (256) is
// 257, giving "0x00000101".
std::string GetMeritName(unsigned rank)
{
    switch (rank) {
    case GST_RANK_PRIMARY:
        return "GST_RANK_PRIMARY";
    case GST_RANK_SECONDARY:
        return "GST_RANK_SECONDARY";
    case GST_RANK_MARGINAL:
        return "GST_RANK_MARGINAL";
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", rank);
        return text;
    }
    }
}

namespace {

// Whether a sink template of the factory takes the caps (any video for "video/*").
bool SinkTakes(GstElementFactory* factory, GstCaps* wanted, bool anyVideo)
{
    // Both must become true: an element with no source pad, such as a video output, is no filter
    // here. The loop therefore goes on after a fitting sink, since a source template may follow
    // it.
    bool sink = false, source = false;
    // The static templates describe the pads without an element having to be created.
    for (const GList* t = gst_element_factory_get_static_pad_templates(factory); t; t = t->next) {
        auto* templ = static_cast<GstStaticPadTemplate*>(t->data);
        if (templ->direction == GST_PAD_SRC) {
            source = true;
            continue;
        }
        if (templ->direction != GST_PAD_SINK || sink)
            continue;
        GstCaps* caps = gst_static_pad_template_get_caps(templ);
        if (anyVideo) {
            // Elements that accept anything are left out in both branches; otherwise pass-through
            // ones such as queue would turn up under every format.
            if (!gst_caps_is_any(caps))
                for (guint i = 0; i < gst_caps_get_size(caps) && !sink; ++i)
                    sink = g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, i)), "video/");
        } else {
            // One common format is enough: a sink taking I420 or YUY2 intersects a request for
            // YUY2.
            sink = !gst_caps_is_any(caps) && gst_caps_can_intersect(caps, wanted);
        }
        gst_caps_unref(caps);
    }
    return sink && source;
}

} // namespace

std::vector<FilterRow> FindVideoFilters(const std::string& capsText)
{
    std::vector<FilterRow> rows;
    if (capsText.empty() || !EnsureGStreamer())
        return rows;
    const bool anyVideo = capsText == "video/*";
    GstCaps* wanted = anyVideo ? nullptr : gst_caps_from_string(capsText.c_str());
    if (!anyVideo && !wanted)
        return rows;
    // The list holds a reference to each factory, so it may be freed only after the last row is
    // built.
    GList* factories = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    for (GList* f = factories; f; f = f->next) {
        GstElementFactory* factory = GST_ELEMENT_FACTORY(f->data);
        const unsigned rank = gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory));
        if (rank <= GST_RANK_NONE || !SinkTakes(factory, wanted, anyVideo))
            continue;
        FilterRow row;
        const gchar* longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
        // The metadata may be null, and a std::string must not be built from a null pointer.
        row.name = longName ? longName : "";
        row.merit = GetMeritName(rank);
        row.id = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
        // This returns a new reference, or null. The file name belongs to the plugin, so it is
        // copied into the row before the unref; without a plugin or a file name, row.file stays
        // empty.
        if (GstPlugin* plugin = gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory))) {
            if (const gchar* file = gst_plugin_get_filename(plugin))
                row.file = file;
            gst_object_unref(plugin);
        }
        rows.push_back(std::move(row));
    }
    gst_plugin_feature_list_free(factories);
    if (wanted)
        gst_caps_unref(wanted);
    return rows;
}

// Keeps the order of ListCaptureDevices and does not merge devices of the same name.
std::vector<std::string> ListVideoCaptureDevices()
{
    std::vector<std::string> names;
    for (const CaptureDeviceInfo& device : ListCaptureDevices(true))
        names.push_back(std::string(device.name.utf8_str()));
    return names;
}
