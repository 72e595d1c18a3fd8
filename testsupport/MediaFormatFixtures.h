// Small media files of the containers and codecs a user brings (160 x 120, 2 seconds),
// made with ffmpeg when a test first asks for one, and their lengths as ffprobe reads them.
#pragma once

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <ostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct MediaFormat {
    const char* name;                  // test name
    const char* file;                  // file name (its extension as users have it)
    bool video;                        // has a picture (else sound only)
    std::vector<std::string> encoders; // ffmpeg encoders it needs
    std::vector<std::string> output;   // ffmpeg output options before the file name
};

inline const std::vector<MediaFormat>& MediaFormats()
{
    static const std::vector<MediaFormat> formats = {
        {"Mp4H264Aac", "h264-aac.mp4", true, {"libx264", "aac"}, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
        {"MovH264Aac", "h264-aac.mov", true, {"libx264", "aac"}, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
        {"MkvH264Aac", "h264-aac.mkv", true, {"libx264", "aac"}, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
        {"AviMpeg4Mp3", "mpeg4-mp3.avi", true, {"mpeg4", "libmp3lame"}, {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {"Mpeg1SystemMp2", "mpeg1-mp2.mpg", true, {"mpeg1video", "mp2"}, {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"}},
        {"Mpeg2ProgramMp2", "mpeg2-mp2.mpg", true, {"mpeg2video", "mp2"}, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
        {"Mpeg2ProgramAc3", "mpeg2-ac3.mpg", true, {"mpeg2video", "ac3"}, {"-c:v", "mpeg2video", "-c:a", "ac3", "-f", "vob"}},
        {"WmvAsf", "wmv2-wma.wmv", true, {"wmv2", "wmav2"}, {"-c:v", "wmv2", "-c:a", "wmav2"}},
        {"AsfWmv1", "wmv1-wma.asf", true, {"wmv1", "wmav1"}, {"-c:v", "wmv1", "-c:a", "wmav1"}},
        {"WebmVp8Vorbis", "vp8-vorbis.webm", true, {"libvpx", "libvorbis"}, {"-c:v", "libvpx", "-c:a", "libvorbis"}},
        {"WebmVp9Opus", "vp9-opus.webm", true, {"libvpx-vp9", "libopus"},
         {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-c:a", "libopus"}},
        // The sound is the container's first stream, ahead of the picture.
        {"MkvSoundFirst", "sound-first.mkv", true, {"libx264", "aac"},
         {"-map", "1:a", "-map", "0:v", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
        {"Mp4SoundFirst", "sound-first.mp4", true, {"libx264", "aac"},
         {"-map", "1:a", "-map", "0:v", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
        {"SoundMp3", "sound.mp3", false, {"libmp3lame"}, {"-c:a", "libmp3lame"}},
        {"SoundWav", "sound.wav", false, {"pcm_s16le"}, {"-c:a", "pcm_s16le"}},
        {"SoundOgg", "sound.ogg", false, {"libvorbis"}, {"-c:a", "libvorbis"}},
        {"SoundFlac", "sound.flac", false, {"flac"}, {"-c:a", "flac"}},
        {"SoundM4a", "sound.m4a", false, {"aac"}, {"-c:a", "aac"}},
    };
    return formats;
}

// Failures name the row by its file.
inline void PrintTo(const MediaFormat& format, std::ostream* out)
{
    *out << format.file;
}

inline std::string MediaFormatName(const testing::TestParamInfo<MediaFormat>& info)
{
    return info.param.name;
}

// The names of the encoders this machine's ffmpeg has; empty without ffmpeg.
inline const std::set<std::string>& FfmpegEncoders()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        std::string text;
        const std::string ffmpeg = FindProgramOnSearchPath("ffmpeg");
        if (ffmpeg.empty() || !RunChildProcessForOutput({ffmpeg, "-hide_banner", "-encoders"}, 20000, text, 1 << 20))
            return out;
        // Lines such as " V....D libx264   libx264 H.264 ...": capabilities, then the name.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string flags, name;
            if (words >> flags >> name && flags.size() == 6)
                out.insert(name);
        }
        return out;
    }();
    return names;
}

// Runs make once per process for path: empty when the file is there, else why it cannot
// be made (a test skips the format with that text).
template <class Make>
std::string MakeFileOnce(const std::string& path, Make make)
{
    static std::mutex lock;
    static std::map<std::string, std::string> made; // path -> failure text ("" when made)
    std::lock_guard guard(lock);
    if (auto it = made.find(path); it != made.end())
        return it->second;
    return made[path] = make();
}

// Makes the format's file in folder once per process.
inline std::string MakeMediaFormatFile(const MediaFormat& format, const std::string& folder, std::string& path)
{
    path = folder + "/" + format.file;
    return MakeFileOnce(path, [&format, &path]() -> std::string {
        const std::string ffmpeg = FindProgramOnSearchPath("ffmpeg");
        if (ffmpeg.empty())
            return "ffmpeg is not installed";
        for (const std::string& encoder : format.encoders)
            if (!FfmpegEncoders().count(encoder))
                return "this ffmpeg has no " + encoder + " encoder to write " + format.file;
        std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                                         "sine=frequency=440:sample_rate=44100:duration=2"};
        if (!format.video)
            args.erase(args.begin() + 5, args.begin() + 9);
        args.insert(args.end(), format.output.begin(), format.output.end());
        args.push_back(path);
        if (RunChildProcess(args, 60000) != ChildRunResult::Succeeded)
            return "ffmpeg could not write " + path;
        return std::string();
    });
}

// The file's length in milliseconds as ffprobe reads it; -1 when it cannot.
inline double FfprobeLengthMs(const std::string& path)
{
    const std::string ffprobe = FindProgramOnSearchPath("ffprobe");
    std::string out;
    if (ffprobe.empty()
        || !RunChildProcessForOutput({ffprobe, "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path},
                                     20000, out))
        return -1;
    std::istringstream in(out);
    double seconds = -1;
    in.imbue(std::locale::classic());
    return in >> seconds ? seconds * 1000 : -1;
}

// Video files of the common kinds made with GStreamer's own encoders and multiplexers
// (Debian's plugin packages; gst-libav's MPEG-1 encoder refuses every frame rate, so
// MPEG-1 and MPEG-2 come from mjpegtools' encoder and multiplexer as authoring tools
// write them): a moving test picture and a tone, 352 x 240 at 29.97 frames a second.
struct GstMediaFormat {
    const char* name;                  // test name
    const char* file;                  // file name (its extension as users have it)
    std::vector<std::string> video;    // encoder (and parser) after the raw picture
    std::vector<std::string> audio;    // encoder (and parser) after the raw sound
    std::vector<std::string> muxer;    // the multiplexer element with its settings
};

inline const std::vector<GstMediaFormat>& GstMediaFormats()
{
    static const std::vector<GstMediaFormat> formats = {
        // A system stream with MPEG-1 pack headers, as a VCD-era file is.
        {"Mpeg1System", "mpeg1-system.mpg", {"mpeg2enc", "format=0"}, {"twolamemp2enc"}, {"mplex", "format=0"}},
        {"Mpeg2Program", "mpeg2-program.mpg", {"mpeg2enc", "format=3"}, {"twolamemp2enc"}, {"mplex", "format=3"}},
        {"AviMpeg4Mp3", "mpeg4-mp3.avi", {"avenc_mpeg4"}, {"lamemp3enc"}, {"avimux"}},
        {"Mp4H264Aac", "h264-aac.mp4", {"x264enc", "!", "h264parse"}, {"voaacenc", "!", "aacparse"}, {"mp4mux"}},
        {"WebmVp8Vorbis", "vp8-vorbis.webm", {"vp8enc"}, {"vorbisenc"}, {"webmmux"}},
        {"OggTheoraVorbis", "theora-vorbis.ogv", {"theoraenc"}, {"vorbisenc"}, {"oggmux"}},
    };
    return formats;
}

inline void PrintTo(const GstMediaFormat& format, std::ostream* out)
{
    *out << format.file;
}

inline std::string GstMediaFormatName(const testing::TestParamInfo<GstMediaFormat>& info)
{
    return info.param.name;
}

// Whether GStreamer on this machine has the element.
inline bool HasGstElement(const std::string& name)
{
    const std::string inspect = FindProgramOnSearchPath("gst-inspect-1.0");
    return !inspect.empty() && RunChildProcess({inspect, "--exists", name}, 20000) == ChildRunResult::Succeeded;
}

// Makes the format's file of `seconds` in folder once per process with gst-launch-1.0.
// Empty when it is there, else why it cannot be made (a test skips the format then).
inline std::string MakeGstMediaFile(const GstMediaFormat& format, const std::string& folder, int seconds,
                                    std::string& path)
{
    path = folder + "/" + format.file;
    return MakeFileOnce(path, [&format, &path, seconds]() -> std::string {
        const std::string launch = FindProgramOnSearchPath("gst-launch-1.0");
        if (launch.empty())
            return "gst-launch-1.0 is not installed";
        for (const auto* part : {&format.video, &format.audio, &format.muxer})
            if (!HasGstElement(part->front()))
                return "GStreamer has no " + part->front() + " to write " + format.file;
        const int frames = seconds * 30000 / 1001;
        const int blocks = seconds * 44100 / 1024 + 1;
        std::vector<std::string> args = {launch, "-q", "videotestsrc", "num-buffers=" + std::to_string(frames),
                                         "pattern=smpte", "horizontal-speed=4", "!",
                                         "video/x-raw,width=352,height=240,framerate=30000/1001", "!", "videoconvert",
                                         "!"};
        args.insert(args.end(), format.video.begin(), format.video.end());
        args.insert(args.end(), {"!", "queue", "!", "mux.", "audiotestsrc", "num-buffers=" + std::to_string(blocks),
                                 "samplesperbuffer=1024", "!", "audio/x-raw,rate=44100,channels=2", "!", "audioconvert",
                                 "!"});
        args.insert(args.end(), format.audio.begin(), format.audio.end());
        args.insert(args.end(), {"!", "queue", "!", "mux."});
        args.insert(args.end(), format.muxer.begin(), format.muxer.end());
        args.insert(args.end(), {"name=mux", "!", "filesink", "location=" + path});
        // The MPEG multiplexer now and then never finishes (about one run in twelve on a
        // loaded machine): a run that takes far longer than the few seconds it needs is
        // ended and the file made again.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (RunChildProcess(args, 30000) == ChildRunResult::Succeeded)
                return std::string();
        return "gst-launch-1.0 could not write " + path;
    });
}

} // namespace testsupport
