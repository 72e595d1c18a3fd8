/*
 * Carries out the CD command texts: CSystemCDDevice splits a text into words, finds the drive by
 * its alias and calls the matching COpenDrive method. A drive reads the disc's layout through a
 * libcdio handle and plays one track at a time through a GStreamer pipeline that exists only while
 * playing or paused. Without a pipeline, m_track and m_offset say where playback will start. No
 * callback reports a track's end: it is noticed when the mode, current track or position is asked,
 * so a caller must keep asking for the disc to play on.
 */
#include "decks/CDDevice.h"

#include <cdio/cdio.h>
#include <gst/gst.h>

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cstdlib>
#include <map>

namespace {

// Error codes of the layer (the command texts' own numbering).
constexpr uint32_t kErrorUnknownCommand = 274;
constexpr uint32_t kErrorNoDevice = 275;
constexpr uint32_t kErrorNotReady = 276;
// Covers both a position that cannot be parsed and a track or offset out of range.
constexpr uint32_t kErrorBadPosition = 277;
constexpr uint32_t kErrorPlayback = 278;
constexpr int kFramesPerSecond = 75;

std::vector<wxString> ImagePaths()
{
    std::vector<wxString> paths;
    const char* images = std::getenv("CANTIVO_CD_IMAGES");
    if (!images)
        return paths;
    wxStringTokenizer tokens(wxString::FromUTF8(images), ":");
    while (tokens.HasMoreTokens()) {
        // Two colons in a row yield an empty token, which names no image.
        const wxString path = tokens.GetNextToken();
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

// The zero padding matters, as ParseCDTimeAnswer() reads fixed character positions: 205 seconds
// give "03:25:00".
wxString Msf(int seconds, int frames = 0)
{
    return wxString::Format("%02d:%02d:%02d", seconds / 60, seconds % 60, frames);
}

// One opened drive: its disc through libcdio, its playback through GStreamer.
class COpenDrive {
public:
    explicit COpenDrive(const wxString& path) : m_path(path) {}
    ~COpenDrive()
    {
        StopPipeline();
        Release();
    }

    bool Open()
    {
        Release();
        // DRIVER_UNKNOWN lets libcdio choose the driver, so one call opens both real drives and
        // CUE sheets.
        m_cdio = cdio_open(m_path.utf8_str(), DRIVER_UNKNOWN);
        return m_cdio != nullptr;
    }
    bool HasDisc()
    {
        // A drive's disc may have gone: it is read again.
        if (!m_cdio && !Open())
            return false;
        // The error value is not 0, so both must be tested. Reopening below replaces m_cdio, so a
        // handle copied before HasDisc() must not be used after it.
        const track_t count = cdio_get_num_tracks(m_cdio);
        if (count == CDIO_INVALID_TRACK || count == 0) {
            // Read once more: the handle may predate the disc.
            if (!Open())
                return false;
            const track_t again = cdio_get_num_tracks(m_cdio);
            return again != CDIO_INVALID_TRACK && again > 0;
        }
        return true;
    }
    int TrackCount() { return HasDisc() ? cdio_get_num_tracks(m_cdio) : 0; }
    int FirstTrack() { return HasDisc() ? cdio_get_first_track_num(m_cdio) : 1; }
    // Seconds of the disc where the track starts (the disc's first track at 0).
    int TrackStart(int track)
    {
        if (!HasDisc() || track < 1 || track > TrackCount())
            return 0;
        const lsn_t first = cdio_get_track_lsn(m_cdio, static_cast<track_t>(FirstTrack()));
        // Sector numbers run at 75 a second: a track 15000 sectors behind the first starts at 200
        // seconds.
        return static_cast<int>((cdio_get_track_lsn(m_cdio, static_cast<track_t>(track)) - first) / kFramesPerSecond);
    }
    int TrackLength(int track)
    {
        if (!HasDisc() || track < 1 || track > TrackCount())
            return 0;
        // The libcdio call counts sectors, not seconds: 13500 sectors make 180 seconds.
        return static_cast<int>(cdio_get_track_sec_count(m_cdio, static_cast<track_t>(track)) / kFramesPerSecond);
    }

    // ---- playback
    wxString Mode()
    {
        if (!HasDisc())
            return "not ready";
        // Polling comes before the test of m_pipeline, because it may drop the pipeline or replace
        // it with the next track's.
        PollBus();
        if (!m_pipeline)
            return "stopped";
        return m_paused ? "paused" : "playing";
    }
    uint32_t Play()
    {
        if (!HasDisc())
            return kErrorNotReady;
        // A paused pipeline resumes where it is, a playing one is left alone, and a stopped drive
        // starts at the remembered track and offset.
        if (m_pipeline && m_paused) {
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
            m_paused = false;
            return 0;
        }
        if (m_pipeline)
            return 0;
        return StartTrack(m_track, m_offset);
    }
    uint32_t Pause()
    {
        // With nothing playing there is nothing to pause, and the command still succeeds.
        if (m_pipeline && !m_paused) {
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            m_paused = true;
        }
        return 0;
    }
    uint32_t Stop()
    {
        // Stopped, the drive keeps its position.
        m_offset = PositionInTrack();
        // The offset had to be taken first, since it is asked of the pipeline that goes away here.
        StopPipeline();
        return 0;
    }
    // Seconds from the disc's start.
    uint32_t SeekDisc(int seconds)
    {
        const int count = TrackCount();
        if (count == 0)
            return kErrorNotReady;
        int track = FirstTrack();
        // Starts rise with the track number, so the last match is the track that holds the time.
        // With starts at 0, 200 and 380, second 250 falls in track 2 at offset 50. A negative time
        // leaves a negative offset, which SeekTrack() refuses.
        for (int t = FirstTrack(); t <= count; ++t)
            if (TrackStart(t) <= seconds)
                track = t;
        return SeekTrack(track, seconds - TrackStart(track));
    }
    uint32_t SeekTrack(int track, int offset)
    {
        if (track < FirstTrack() || track > TrackCount() || offset < 0)
            return kErrorBadPosition;
        // Must be read before StopPipeline() clears it. Only a playing drive starts again by
        // itself; a paused one ends up stopped at the new position, where the next Play() begins.
        const bool playing = m_pipeline && !m_paused;
        StopPipeline();
        m_track = track;
        m_offset = offset;
        return playing ? StartTrack(m_track, m_offset) : 0;
    }
    // Disc time in frames (75 a second), as the position answer carries it.
    int PositionFrames()
    {
        // CurrentTrack() polls the bus, so it has to run before the pipeline is queried: otherwise
        // the start of one track could be added to the position in another.
        const int start = TrackStart(CurrentTrack()) * kFramesPerSecond;
        gint64 position = 0;
        if (!m_pipeline || !gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position))
            return start + PositionInTrack() * kFramesPerSecond;
        // Multiplying before dividing keeps the fraction of a second: 1.5 seconds give 112 frames.
        // The product needs the 64 bits, as the position is in nanoseconds.
        return start + m_startOffset * kFramesPerSecond + static_cast<int>(position * kFramesPerSecond / GST_SECOND);
    }
    int CurrentTrack()
    {
        PollBus();
        return m_track;
    }
    void SetVolume(double volume)
    {
        // Kept besides being applied, because each started track gets a new volume element that
        // takes its level from here.
        m_volume = volume;
        if (m_volumeElement)
            g_object_set(m_volumeElement, "volume", volume, nullptr);
    }

private:
    void Release()
    {
        if (m_cdio)
            cdio_destroy(m_cdio);
        m_cdio = nullptr;
    }
    int PositionInTrack()
    {
        // Without a pipeline the remembered offset is the position; with one, the pipeline knows
        // it, cut to whole seconds.
        if (!m_pipeline)
            return m_offset;
        gint64 position = 0;
        if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position))
            return m_offset;
        return m_startOffset + static_cast<int>(position / GST_SECOND);
    }
    // Builds a pipeline for one track, brings it to PAUSED, seeks if needed and then plays. On
    // failure no pipeline is left, and m_offset keeps its value so that another Play() tries the
    // same place.
    uint32_t StartTrack(int track, int offset)
    {
        StopPipeline();
        const char* sinkName = std::getenv("CANTIVO_AUDIO_SINK");
        GstElement* pipeline = gst_pipeline_new("cd");
        GstElement* source = gst_element_factory_make("cdiocddasrc", nullptr);
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* resample = gst_element_factory_make("audioresample", nullptr);
        GstElement* volume = gst_element_factory_make("volume", nullptr);
        GstElement* sink = gst_element_factory_make(sinkName && *sinkName ? sinkName : "autoaudiosink", nullptr);
        if (!pipeline || !source || !convert || !resample || !volume || !sink) {
            // The elements are not in the pipeline yet, so each one that was made is released by
            // itself.
            for (GstElement* element : {source, convert, resample, volume, sink})
                if (element)
                    gst_object_unref(element);
            if (pipeline)
                gst_object_unref(pipeline);
            return kErrorPlayback;
        }
        g_object_set(source, "device", static_cast<const char*>(m_path.utf8_str()), "track", track, nullptr);
        g_object_set(volume, "volume", m_volume, nullptr);
        // A discarding sink keeps the disc's pace, as a sound card does.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
            g_object_set(sink, "sync", TRUE, nullptr);
        // From here the pipeline owns the elements, and releasing it releases them too.
        gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, volume, sink, nullptr);
        if (!gst_element_link_many(source, convert, resample, volume, sink, nullptr)) {
            gst_object_unref(pipeline);
            return kErrorPlayback;
        }
        // Stored before the first state change, so that StopPipeline() can clean up if that fails.
        m_pipeline = pipeline;
        m_volumeElement = volume;
        m_track = track;
        // The seek below moves the pipeline's own position, which then already counts from the
        // track's start; adding the offset here would count it twice.
        m_startOffset = 0;
        if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            StopPipeline();
            return kErrorPlayback;
        }
        // The change to PAUSED may finish later, and a seek needs the pipeline to have reached it.
        // The wait is limited to five seconds. A flushing seek prepares the pipeline anew, hence
        // the second wait.
        gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
        if (offset > 0 && gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                                  static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                                  static_cast<gint64>(offset) * GST_SECOND))
            gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            StopPipeline();
            return kErrorPlayback;
        }
        m_paused = false;
        // From now on the position comes from the pipeline.
        m_offset = 0;
        return 0;
    }
    void StopPipeline()
    {
        if (!m_pipeline)
            return;
        // GStreamer requires an element to be in the NULL state before its last reference goes.
        // The volume element belongs to the pipeline, so its pointer is cleared as well; m_track
        // and m_offset stay for the caller to set.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_volumeElement = nullptr;
        m_paused = false;
    }
    // The end of a track goes on with the next; the end of the disc stops at its start.
    void PollBus()
    {
        if (!m_pipeline)
            return;
        GstBus* bus = gst_element_get_bus(m_pipeline);
        bool ended = false;
        bool failed = false;
        // Takes all waiting end and error messages; the filter discards other kinds. If both came,
        // the error decides.
        while (GstMessage* message = gst_bus_pop_filtered(bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            ended = ended || GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
            failed = failed || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        if (failed) {
            // After an error the drive stands stopped at the start of the same track.
            StopPipeline();
            m_offset = 0;
        } else if (ended) {
            const int next = m_track + 1;
            StopPipeline();
            // On a disc of 12 tracks, the end of track 11 starts 12, and the end of 12 leaves the
            // drive stopped at the first track. A removed disc counts 0 tracks and so ends
            // playback too.
            if (next <= TrackCount()) {
                StartTrack(next, 0);
            } else {
                m_track = FirstTrack();
                m_offset = 0;
            }
        }
    }

    wxString m_path;
    CdIo_t* m_cdio = nullptr;
    GstElement* m_pipeline = nullptr;
    // Borrowed from m_pipeline: valid only as long as that is.
    GstElement* m_volumeElement = nullptr;
    bool m_paused = false;
    int m_track = 1;
    // Seconds into m_track where the next start begins; 0 while a started pipeline tells the
    // position.
    int m_offset = 0;
    int m_startOffset = 0;
    double m_volume = 1.0;
};

// One device serves all opened drives. The second word of a command is the alias that picks the
// drive, except in "open", where it is the drive's name.
class CSystemCDDevice : public ICDCommandDevice {
public:
    CSystemCDDevice()
    {
        // GStreamer must be initialised before a pipeline is made, and another part of the program
        // may have done it already.
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
    }

    uint32_t SendCommand(const wxString& command, wxString& answer) override
    {
        answer.clear();
        wxArrayString words = wxStringTokenize(command, " ");
        if (words.size() < 2)
            return kErrorUnknownCommand;
        const wxString verb = words[0];
        if (verb == "open") {
            // open sr0: type cdaudio alias CD_sr0 shareable wait
            const int alias = words.Index("alias");
            if (alias == wxNOT_FOUND || alias + 1 >= static_cast<int>(words.size()))
                return kErrorUnknownCommand;
            // The word still carries the colon of "sr0:", which is cut off here.
            const wxString path = CDDrivePath(words[1].BeforeLast(':'));
            if (path.empty())
                return kErrorNoDevice;
            auto drive = std::make_unique<COpenDrive>(path);
            if (!drive->Open())
                return kErrorNoDevice;
            // The volume may have been set before this drive was opened.
            drive->SetVolume(m_volume);
            // Stored only after a successful open, so a failed one leaves its alias unknown. A
            // drive already under this alias is destroyed, which ends its playback.
            m_drives[words[static_cast<size_t>(alias + 1)]] = std::move(drive);
            return 0;
        }
        const auto found = m_drives.find(words[1]);
        if (found == m_drives.end())
            return kErrorNoDevice;
        COpenDrive& drive = *found->second;
        // What follows the alias: "status CD_sr0 position track 3" leaves "position track 3".
        const wxString rest = command.AfterFirst(' ').AfterFirst(' ');
        if (verb == "close") {
            // Erasing destroys the drive, which stops its playback and releases its handle; the
            // reference above is invalid afterwards.
            m_drives.erase(found);
            return 0;
        }
        if (verb == "play")
            return drive.Play();
        if (verb == "pause")
            return drive.Pause();
        if (verb == "stop")
            return drive.Stop();
        if (verb == "set") {
            // One setting for all drives; any text but the tmsf one selects msf.
            m_tmsf = rest == "time format tmsf";
            return 0;
        }
        if (verb == "seek") {
            if (rest == "to start")
                return drive.SeekTrack(drive.FirstTrack(), 0);
            // "to 03:25:00 wait" leaves "03:25:00".
            const wxString position = rest.AfterFirst(' ').BeforeFirst(' ');
            wxArrayString parts = wxStringTokenize(position, ":");
            long a = 0, b = 0, c = 0;
            if (parts.size() < 3 || !parts[0].ToLong(&a) || !parts[1].ToLong(&b) || !parts[2].ToLong(&c))
                return kErrorBadPosition;
            // The same fields mean different things: in tmsf "03:00:00:00" is track 3 from its
            // start, in msf "03:25:00" is second 205 of the disc. Frames are not used in either.
            if (m_tmsf)
                return drive.SeekTrack(static_cast<int>(a), static_cast<int>(b * 60 + c));
            return drive.SeekDisc(static_cast<int>(a * 60 + b));
        }
        if (verb == "status") {
            if (rest == "media present") {
                answer = drive.HasDisc() ? "true" : "false";
                return 0;
            }
            if (rest == "mode wait" || rest == "mode") {
                answer = drive.Mode();
                return 0;
            }
            // The two queries above also work without a disc, as they are how a caller learns that
            // there is none.
            if (!drive.HasDisc())
                return kErrorNotReady;
            if (rest == "number of tracks") {
                answer = wxString::Format("%d", drive.TrackCount());
                return 0;
            }
            if (rest == "current track") {
                answer = wxString::Format("%d", drive.CurrentTrack());
                return 0;
            }
            if (rest == "position") {
                const int frames = drive.PositionFrames();
                // Frame 15112 is 201 seconds and 37 frames, answered as "03:21:37".
                answer = Msf(frames / kFramesPerSecond, frames % kFramesPerSecond);
                return 0;
            }
            // A number that does not parse falls through to the unknown command code, while a
            // track the disc does not have answers "00:00:00".
            long track = 0;
            if (rest.StartsWith("position track ") && rest.AfterLast(' ').ToLong(&track)) {
                answer = Msf(drive.TrackStart(static_cast<int>(track)));
                return 0;
            }
            if (rest.StartsWith("length track ") && rest.AfterLast(' ').ToLong(&track)) {
                answer = Msf(drive.TrackLength(static_cast<int>(track)));
                return 0;
            }
        }
        return kErrorUnknownCommand;
    }
    void SetVolume(double volume) override
    {
        m_volume = volume;
        for (auto& [alias, drive] : m_drives)
            drive->SetVolume(volume);
    }
    double GetVolume() const override { return m_volume; }

private:
    // Owns the drives by alias, so destroying the device stops and releases them all.
    std::map<wxString, std::unique_ptr<COpenDrive>> m_drives;
    double m_volume = 1.0;
    bool m_tmsf = false;
};

} // namespace

std::vector<wxString> ListCDDrives()
{
    std::vector<wxString> drives;
    if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
        for (char** device = devices; *device; ++device)
            drives.push_back(wxFileName(wxString::FromUTF8(*device)).GetFullName());
        cdio_free_device_list(devices);
    }
    for (const wxString& image : ImagePaths())
        drives.push_back(wxFileName(image).GetName());
    return drives;
}

wxString CDDrivePath(const wxString& drive)
{
    // Images are searched first, so one that shares its name with a real drive hides that drive.
    for (const wxString& image : ImagePaths())
        if (wxFileName(image).GetName() == drive)
            return image;
    if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
        wxString path;
        // The loop ends at the first match instead of returning, so that the device list is still
        // freed below; the path is a copy and outlives it.
        for (char** device = devices; *device && path.empty(); ++device)
            if (wxFileName(wxString::FromUTF8(*device)).GetFullName() == drive)
                path = wxString::FromUTF8(*device);
        cdio_free_device_list(devices);
        if (!path.empty())
            return path;
    }
    return wxString();
}

std::unique_ptr<ICDCommandDevice> MakeSystemCDDevice()
{
    return std::make_unique<CSystemCDDevice>();
}
