/*
 * Sorts a path into a media type and reads picture sizes, page counts and stream facts from files.
 * GetMediaType moves from cheap evidence to costly: special paths, the extension, the first ten
 * bytes, Office names within the first megabyte, picture headers and at last GStreamer's
 * discoverer. The extension lists sit in one map shared by threads and guarded by g_listLock. The
 * picture readers share a plain byte buffer and are tried in turn until one accepts it.
 */
#include "media/MediaClassification.h"

#include "base/GlobalHelpers.h"
#include "media/MediaEnvironment.h"
#include "modules/stagevid/ProgramStreamLength.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------------
// Extension lists

std::mutex g_listLock;

// The built-in strings mix semicolons with commas and blanks; the parser takes both, so "*.doc,
// *.rtf" gives "doc" and "rtf".
std::vector<wxString> Split(const char* list)
{
    return ParseExtensionPatterns(wxString::FromUTF8(list));
}

// The map is filled on the first call and stays changeable afterwards. Hold g_listLock for as long
// as the returned reference is in use, as the callers here do.
std::map<MediaExtensionList, std::vector<wxString>>& Lists()
{
    static std::map<MediaExtensionList, std::vector<wxString>> lists = {
        {MediaExtensionList::Graphics,
         Split("*.eps;*.gif;*.ico;*.cur;*.iff;*.jpg;*.jif;*.jpeg;*.fpx;*.pcd;*.mac;*.pct;*.pict;*.msp;*.pcx;*.psd;"
               "*.pnm;*.pbm;*.png;*.ppm;*.ras;*.tif;*.tiff;*.tga;*.emf;*.wmf;*.bmp;*.wpg;*.xbm;*.xpm")},
        {MediaExtensionList::Text, Split("*.doc, *.rtf, *.htm, *.txt")},
        {MediaExtensionList::Video,
         Split("*.mpg;*.mpeg;*.mpe;*.mov;*.wmv;*.qt;*.avi;*.m1v;*.m2v;*.m4v;*.mp4;*.mpe;*.divx;*.asf")},
        {MediaExtensionList::Audio, Split("*.aif;*.aiff;*.mid;*.rmi;*.mp3;*.snd;*.au;*.wma;*.wav")},
        {MediaExtensionList::Flash, Split("*.swf")},
        {MediaExtensionList::Pdf, Split("*.pdf")},
        {MediaExtensionList::PowerPoint, Split("*.ppt, *.pps, *.pptx, *.ppsx, *.pptm, *.ppsm, *.odp")},
        {MediaExtensionList::Script, Split("*.cvk")},
        {MediaExtensionList::OldScript, Split("*.cvm")},
    };
    return lists;
}

// The comparison is exact and the stored entries are in lower case, so pass a lower-case extension
// without its dot. The lock is not recursive: do not call this while holding it.
bool InList(MediaExtensionList list, const wxString& extension)
{
    std::lock_guard guard(g_listLock);
    const auto& entries = Lists()[list];
    return std::find(entries.begin(), entries.end(), extension) != entries.end();
}

// ---------------------------------------------------------------------------------
// File bytes

// Up to `limit` bytes of the file; false when it cannot be opened.
bool ReadFileHead(const wxString& path, size_t limit, std::string& bytes)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        return false;
    // The buffer gets its full limit first and is then cut to what was read. A file shorter than
    // the limit is no failure, and an empty file gives true with empty bytes.
    bytes.resize(limit);
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return true;
}

constexpr size_t kImageReadLimit = 64u << 20;

bool StartsWith(std::string_view data, std::string_view prefix)
{
    return data.size() >= prefix.size() && data.substr(0, prefix.size()) == prefix;
}

// A zip container whose members say it is a presentation: an Office Open XML
// presentation names "presentationml" in [Content_Types].xml, an OpenDocument one
// names its media type in the first member "mimetype". Stored members are read as
// they are; a compressed [Content_Types].xml is recognised by the presentation part's
// file name in the central directory.
bool IsZipPresentation(std::string_view data)
{
    if (!StartsWith(data, "PK\x03\x04"))
        return false;
    // Only the bytes handed in are searched. GetMediaType passes at most the first 1 MiB, so a
    // name lying further on is not seen.
    return data.find("application/vnd.oasis.opendocument.presentation") != std::string_view::npos ||
           data.find("presentationml") != std::string_view::npos ||
           data.find("ppt/presentation.xml") != std::string_view::npos;
}

// An old binary Office file (compound document): tell the PowerPoint and Word streams
// apart by their directory names (UTF-16).
int32_t ClassifyCompoundDocument(std::string_view data)
{
    static const std::string_view magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // -2 says this is no compound document, so the caller keeps looking; kMediaNotMedia at the end
    // is a final answer for a compound document with neither stream name.
    if (!StartsWith(data, magic))
        return -2;
    // Works for ASCII names only: each character is followed by a zero byte, low byte first, so
    // "Wo" becomes 57 00 6F 00.
    auto utf16 = [](const char* text) {
        std::string out;
        for (const char* c = text; *c; ++c) {
            out.push_back(*c);
            out.push_back('\0');
        }
        return out;
    };
    // Tested before the Word name, so a file holding both names counts as a presentation.
    if (data.find(utf16("PowerPoint Document")) != std::string_view::npos)
        return kMediaPowerPoint;
    if (data.find(utf16("WordDocument")) != std::string_view::npos)
        return kMediaText;
    return kMediaNotMedia;
}

// ---------------------------------------------------------------------------------
// Picture headers

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// The 16-bit readers can shift the promoted int directly; the 32-bit ones cast first, because a
// byte of 0x80 or more shifted by 24 does not fit an int. None of them checks bounds, so the
// caller must have done so.
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }

bool ReadPng(const uint8_t* d, size_t n, ImageFileInfo& info)
{
    // 24 bytes cover the 8-byte signature, the chunk's length and name, then width at 16 and
    // height at 20. The length test must come first, as it guards both comparisons.
    if (n < 24 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0)
        return false;
    info = {ImageFormat::Png, int(Be32(d + 16)), int(Be32(d + 20)), 1};
    return true;
}

// Hops from segment to segment until a frame header gives the size; the picture data itself is
// never decoded.
bool ReadJpeg(const uint8_t* d, size_t n, ImageFileInfo& info)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= n) {
        if (d[at] != 0xFF)
            return false;
        const uint8_t marker = d[at + 1];
        // Step by one byte only, so that the last 0xFF of a run is the one paired with the marker
        // code.
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field; reading one would take the following
        // bytes for a length and lose the place.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const size_t length = Be16(d + at + 2);
        // C4, C8 and CC lie inside the frame range but are not frame headers: C4 and CC carry
        // coding tables, C8 is reserved.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (at + 9 > n)
                return false;
            // After the marker, length and precision byte the height comes first, at +5, and the
            // width second, at +7.
            info = {ImageFormat::Jpeg, int(Be16(d + at + 7)), int(Be16(d + at + 5)), 1};
            return true;
        }
        if (length < 2)
            return false;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to the next marker at 20.
        at += 2 + length;
    }
    return false;
}

// Skips GIF data sub-blocks; returns the position after the terminator, or n.
size_t SkipGifSubBlocks(const uint8_t* d, size_t n, size_t at)
{
    // Each sub-block is a size byte and that many bytes, and size 0 ends the chain: 02 aa bb 00 at
    // 10 goes to 13, then returns 14. A start already past the end is allowed and returns n, so
    // callers may jump ahead unchecked.
    while (at < n) {
        const uint8_t size = d[at];
        at += 1 + size_t(size);
        if (size == 0)
            return at;
    }
    return n;
}

bool ReadGif(const uint8_t* d, size_t n, ImageFileInfo& info)
{
    if (n < 13 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0))
        return false;
    // Pages starts at 0 because the walk below counts image descriptors, one for each frame.
    info = {ImageFormat::Gif, Le16(d + 6), Le16(d + 8), 0};
    size_t at = 13;
    // The low three bits k stand for 2^(k+1) colours of three bytes: k = 0 skips 6 bytes, k = 7
    // skips 768.
    if (d[10] & 0x80)
        at += 3u * (1u << ((d[10] & 7) + 1));
    while (at < n) {
        const uint8_t block = d[at];
        if (block == 0x2C) {   // image descriptor
            if (at + 10 > n)
                break;
            ++info.Pages;
            const uint8_t flags = d[at + 9];
            at += 10;
            if (flags & 0x80)
                at += 3u * (1u << ((flags & 7) + 1));
            at += 1;           // LZW minimum code size
            at = SkipGifSubBlocks(d, n, at);
        } else if (block == 0x21) {   // extension
            // The two bytes skipped are the introducer and the label; what follows is an ordinary
            // sub-block chain.
            at = SkipGifSubBlocks(d, n, at + 2);
        } else {
            break;   // trailer or damage: what was counted stands
        }
    }
    // A valid header with no countable frame still reports one page, so GetMediaType treats it as
    // a still picture.
    if (info.Pages == 0)
        info.Pages = 1;
    return true;
}

bool ReadBmp(const uint8_t* d, size_t n, ImageFileInfo& info)
{
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return false;
    const uint32_t header = Le32(d + 14);
    // The 12-byte header holds 16-bit sizes, while headers of 40 bytes and more hold 32-bit ones.
    if (header == 12) {
        info = {ImageFormat::Bmp, Le16(d + 18), Le16(d + 20), 1};
        return true;
    }
    if (header < 40 || n < 26)
        return false;
    // A negative height marks rows stored from the top down; -480 is reported as 480.
    const int32_t height = int32_t(Le32(d + 22));
    info = {ImageFormat::Bmp, int(int32_t(Le32(d + 18))), height < 0 ? -height : height, 1};
    return true;
}

bool ReadTiff(const uint8_t* d, size_t n, ImageFileInfo& info)
{
    if (n < 8)
        return false;
    // The signature also settles the byte order, and every later number must go through u16 and
    // u32 to follow it. All four bytes are compared, the zero included, hence memcmp.
    const bool little = std::memcmp(d, "II*\0", 4) == 0;
    if (!little && std::memcmp(d, "MM\0*", 4) != 0)
        return false;
    auto u16 = [&](size_t at) { return little ? Le16(d + at) : Be16(d + at); };
    auto u32 = [&](size_t at) { return little ? Le32(d + at) : Be32(d + at); };
    info = {ImageFormat::Tiff, 0, 0, 0};
    size_t ifd = u32(4);
    // Each directory is counted once; a loop or a directory past the end stops the walk.
    std::vector<size_t> seen;
    while (ifd != 0 && ifd + 2 <= n && std::find(seen.begin(), seen.end(), ifd) == seen.end() && seen.size() < 10000) {
        seen.push_back(ifd);
        const size_t count = u16(ifd);
        // The whole directory, its two-byte count, 12 bytes per entry and the four-byte link to
        // the next, must lie in the buffer before any entry is read.
        if (ifd + 2 + count * 12 + 4 > n)
            break;
        // Width and height come from the first directory only; later ones just add to the page
        // count.
        if (info.Pages == 0) {
            for (size_t i = 0; i < count; ++i) {
                const size_t entry = ifd + 2 + i * 12;
                const uint16_t tag = u16(entry);
                const uint16_t type = u16(entry + 2);
                // A 16-bit value (type 3) fills the first two bytes of the four-byte field. Read
                // as 32 bits in a big-endian file, 640 would come out as 0x02800000.
                const uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
                if (tag == 256)
                    info.Width = int(value);
                else if (tag == 257)
                    info.Height = int(value);
            }
        }
        ++info.Pages;
        // The link follows the entries: a directory at 8 with 10 entries has it at 130. Zero ends
        // the walk.
        ifd = u32(ifd + 2 + count * 12);
    }
    return info.Pages > 0;
}

// ---------------------------------------------------------------------------------
// Discoverer

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Frees the list together with the references it holds on the stream infos; g_list_free alone
// would leak those.
struct StreamListFree {
    void operator()(GList* list) const { gst_discoverer_stream_info_list_free(list); }
};

} // namespace

// ---------------------------------------------------------------------------------

void SetMediaExtensions(MediaExtensionList list, const std::vector<wxString>& extensions)
{
    // Entries are lowered before the lock is taken, which keeps the locked part short. Nothing is
    // stripped here, so pass bare extensions such as ParseExtensionPatterns returns.
    std::vector<wxString> lower;
    for (const wxString& e : extensions)
        lower.push_back(e.Lower());
    std::lock_guard guard(g_listLock);
    Lists()[list] = std::move(lower);
}

// Returns a copy made under the lock, so a later SetMediaExtensions does not disturb the caller.
std::vector<wxString> GetMediaExtensions(MediaExtensionList list)
{
    std::lock_guard guard(g_listLock);
    return Lists()[list];
}

std::vector<wxString> ParseExtensionPatterns(const wxString& patterns)
{
    std::vector<wxString> result;
    wxString current;
    // Ends one piece: " *.JPG " becomes "jpg". Empty pieces, as in "a;;b", are dropped, and
    // repeated ones are kept.
    auto flush = [&] {
        current.Trim(true).Trim(false);
        if (current.StartsWith(wxS("*.")))
            current = current.Mid(2);
        else if (current.StartsWith(wxS(".")))
            current = current.Mid(1);
        if (!current.empty())
            result.push_back(current.Lower());
        current.clear();
    };
    for (wxUniChar c : patterns) {
        if (c == ';' || c == ',')
            flush();
        else
            current += c;
    }
    // The last pattern has no separator after it, so it is still waiting in current.
    flush();
    return result;
}

bool IsRtfText(const wxString& text)
{
    return text.StartsWith(wxS("{\\rtf1"));
}

bool HasExtension(const wxString& path, const wxString& extension)
{
    // Searches from the end, so "show.old.ppt" has the extension "ppt" only.
    const int dot = path.Find('.', true);
    return dot != wxNOT_FOUND && path.Mid(dot + 1).CmpNoCase(extension) == 0;
}

int MediaTypeToCueType(int32_t flag)
{
    switch (flag) {
    case kMediaText: return 0;
    case kMediaPdf: return 17;
    case kMediaImage: return 2;
    case kMediaVideo: return 3;
    case kMediaSound: return 4;
    case kMediaFlash: return 8;
    case kMediaPowerPoint:
    case kMediaPowerPointZip: return 9;
    case kMediaWeb: return 13;
    default: return -100;
    }
}

bool ReadImageInfoFromBytes(const uint8_t* data, size_t size, ImageFileInfo& info)
{
    // TIFF fills in the format before its directories prove readable, so use info only when the
    // result is true.
    info = ImageFileInfo();
    return ReadPng(data, size, info) || ReadJpeg(data, size, info) || ReadGif(data, size, info) ||
           ReadBmp(data, size, info) || ReadTiff(data, size, info);
}

bool ReadImageFileInfo(const wxString& path, ImageFileInfo& info)
{
    // Look at the signature first, so a large file that is no picture costs one small read.
    std::string bytes;
    // Four bytes are the least needed for the signature tests below to read safely.
    if (!ReadFileHead(path, 16, bytes) || bytes.size() < 4)
        return false;
    const auto* head = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t limit = 0;
    if (head[0] == 0x89 || (head[0] == 'B' && head[1] == 'M'))
        limit = 64;                   // PNG, BMP: size in the first header
    else if (head[0] == 0xFF && head[1] == 0xD8)
        limit = 1u << 20;             // JPEG: the frame header follows the metadata
    else if (head[0] == 'G' || head[0] == 'I' || head[0] == 'M')
        limit = kImageReadLimit;      // GIF frames, TIFF directories: the whole file
    else
        return false;
    // Refills the buffer that head points into, so head must not be used from here on.
    if (!ReadFileHead(path, limit, bytes))
        return false;
    return ReadImageInfoFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info);
}

bool DiscoverMediaFile(const wxString& path, MediaStreamInfo& info)
{
    info = MediaStreamInfo();
    if (!FileExists(path) || !IsPlaybackEngineAvailable())
        return false;
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.utf8_str(), &error);
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    std::unique_ptr<gchar, decltype(&g_free)> uriOwner(uri, g_free);
    // The discovery blocks the calling thread, for up to the 10 seconds given here.
    std::unique_ptr<GstDiscoverer, GObjectUnref> discoverer(gst_discoverer_new(10 * GST_SECOND, &error));
    if (!discoverer) {
        g_clear_error(&error);
        return false;
    }
    std::unique_ptr<GstDiscovererInfo, GObjectUnref> result(gst_discoverer_discover_uri(discoverer.get(), uri, &error));
    // An error can be set even when a result object comes back, so it is freed in either case and
    // the result code decides.
    g_clear_error(&error);
    if (!result || gst_discoverer_info_get_result(result.get()) != GST_DISCOVERER_OK)
        return false;

    std::unique_ptr<GList, StreamListFree> videos(gst_discoverer_info_get_video_streams(result.get()));
    std::unique_ptr<GList, StreamListFree> audios(gst_discoverer_info_get_audio_streams(result.get()));
    info.HasAudio = audios != nullptr;
    for (GList* item = videos.get(); item; item = item->next) {
        auto* video = GST_DISCOVERER_VIDEO_INFO(item->data);
        if (gst_discoverer_video_info_is_image(video)) {
            info.IsImage = true;
        } else {
            info.HasVideo = true;
        }
        // The first stream that reports a width gives the size; later ones leave it alone.
        if (info.Width == 0) {
            info.Width = int(gst_discoverer_video_info_get_width(video));
            info.Height = int(gst_discoverer_video_info_get_height(video));
        }
    }
    // A picture stream beside real video, such as a cover, does not make the file an image.
    if (info.HasVideo)
        info.IsImage = false;
    const GstClockTime duration = gst_discoverer_info_get_duration(result.get());
    // Nanoseconds become units of 100 ns, and an unknown duration becomes 0. If Choose keeps the
    // demuxed value, 2.5 s runs 2,500,000,000 to 25,000,000 to 2500 ms.
    const int64_t demuxed = GST_CLOCK_TIME_IS_VALID(duration) ? int64_t(duration / 100) : 0;
    info.DurationMs = programstream::Choose(demuxed, programstream::Length(path)) / 10000;
    return info.HasVideo || info.HasAudio || info.IsImage;
}

bool ProbeMediaFile(const wxString& path, bool& soundOnly)
{
    soundOnly = false;
    MediaStreamInfo info;
    if (!DiscoverMediaFile(path, info) || info.IsImage)
        return false;
    // With images refused above, success means video or audio is present, so soundOnly means audio
    // without video. It stays false on failure.
    soundOnly = info.HasAudio && !info.HasVideo;
    return true;
}

int32_t GetMediaType(const wxString& path, bool excludeScripts)
{
    if (path.empty())
        return kMediaNone;
    if (IsDVDPath(path) || IsLiveInputSource(path))
        return kMediaVideo;
    const wxString ext = GetFileExtension(path);

    // Must precede the Graphics list, which holds "gif" by default: an animated one plays as
    // video, a single frame goes on to the lists.
    if (ext == wxS("gif")) {
        ImageFileInfo info;
        if (ReadImageFileInfo(path, info) && info.Format == ImageFormat::Gif && info.Pages > 1)
            return kMediaVideo;
    }
    // With excludeScripts false, "cvk" ends as kMediaNotMedia further down, while "cvm" is judged
    // by its content under the default lists.
    if (excludeScripts && (InList(MediaExtensionList::Script, ext) || InList(MediaExtensionList::OldScript, ext)))
        return kMediaScript;
    // Must precede the Text list, whose default entries include "htm".
    if (ext == wxS("htm") || ext == wxS("html"))
        return kMediaWeb;
    // The first list holding the extension wins, so this order decides for one entered in two
    // lists.
    if (InList(MediaExtensionList::Graphics, ext)) return kMediaImage;
    if (InList(MediaExtensionList::Text, ext)) return kMediaText;
    if (InList(MediaExtensionList::Video, ext)) return kMediaVideo;
    if (InList(MediaExtensionList::Audio, ext)) return kMediaSound;
    if (InList(MediaExtensionList::Flash, ext)) return kMediaFlash;
    if (InList(MediaExtensionList::Pdf, ext)) return kMediaPdf;
    if (InList(MediaExtensionList::PowerPoint, ext)) {
        if (ext == wxS("pptx") || ext == wxS("ppsx"))
            return kMediaPowerPointZip;
        std::string head;
        // Two bytes tell the zip form from the old binary one whatever the name says. An
        // unreadable file counts as the binary form.
        return ReadFileHead(path, 2, head) && head == "PK" ? kMediaPowerPointZip : kMediaPowerPoint;
    }
    static const char* const notMedia[] = {"xml", "exe", "dll", "zip", "rar", "hlp", "mdb", "cvk", "cvt", "lex", "swt"};
    for (const char* e : notMedia)
        if (ext == e)
            return kMediaNotMedia;

    // Unknown names: look at the content.
    std::string head;
    if (!ReadFileHead(path, 10, head))
        return kMediaNone;
    // An existing file of zero bytes counts as text, while one that cannot be opened gives
    // kMediaNone.
    if (head.empty())
        return kMediaText;
    if (head.size() >= 4 && (head[0] == 'F' || head[0] == 'C') && head[1] == 'W' && head[2] == 'S')
        return kMediaFlash;
    if (head.size() >= 7) {
        if (StartsWith(head, "<html>") || StartsWith(head, "{\\rtf1"))
            return kMediaText;
        if (StartsWith(head, "%PDF-"))
            return kMediaPdf;
        if (StartsWith(head, "<?xml"))
            return kMediaNotMedia;
    }
    // Office documents whose name does not say what they are.
    if (StartsWith(head, "PK\x03\x04") || StartsWith(head, std::string_view("\xD0\xCF\x11\xE0", 4))) {
        std::string data;
        // The result can be ignored: on failure data is empty, neither test matches, and the
        // checks below go on.
        ReadFileHead(path, 1u << 20, data);
        if (IsZipPresentation(data))
            return kMediaPowerPointZip;
        // A compound document is settled here, whereas a zip that is no presentation yields -2 and
        // falls through to the picture and stream checks.
        const int32_t office = ClassifyCompoundDocument(data);
        if (office != -2)
            return office;
    }
    ImageFileInfo image;
    if (ReadImageFileInfo(path, image))
        return image.Format == ImageFormat::Gif && image.Pages > 1 ? kMediaVideo : kMediaImage;
    // Kept for last, as it is the slowest check and may wait for the discoverer's timeout.
    MediaStreamInfo stream;
    if (DiscoverMediaFile(path, stream)) {
        if (stream.IsImage)
            return kMediaImage;
        return stream.HasVideo ? kMediaVideo : kMediaSound;
    }
    return kMediaNone;
}
