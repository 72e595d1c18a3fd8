// Media files of the tests, made once with GStreamer in a folder of their own, with a
// hand-made MIDI file and a text file beside them.
#pragma once

#include "testsupport/TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

// The files are made on the first call, inside the initialiser of a function-local static. Later
// calls in the same process return the same map, so the pipelines run once however many tests ask.
inline const std::map<std::string, std::string>& ClipscanTestMedia()
{
    static const std::map<std::string, std::string> files = [] {
        const std::string folder = testsupport::MakeTempDir("clipscan-media");
        std::map<std::string, std::string> made;
        const std::pair<const char*, const char*> pipelines[] = {
            {"clip.mpg", "videotestsrc num-buffers=25 ! video/x-raw,format=I420,width=320,height=240,framerate=25/1 "
                         "! mpeg2enc format=0 ! avmux_mpeg"},
            {"tone.wav", "audiotestsrc num-buffers=10 ! wavenc"},
            {"tone.mp3", "audiotestsrc num-buffers=20 ! lamemp3enc ! mpegaudioparse"},
            {"clip.avi", "videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120 ! jpegenc ! avimux"},
            {"clip.webm", "videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120 ! vp8enc ! webmmux"},
            {"still.jpg", "videotestsrc num-buffers=1 ! video/x-raw,width=160,height=120 ! jpegenc"},
        };
        for (const auto& [name, pipeline] : pipelines) {
            const std::string path = folder + "/" + name;
            // Each table entry stops at its encoder, muxer or parser, because the file sink is
            // added here with the entry's own name. The output is thrown away, so the exit status
            // is the sole sign of success.
            const std::string command =
                "gst-launch-1.0 -q " + std::string(pipeline) + " ! filesink location='" + path + "' >/dev/null 2>&1";
            // A pipeline that fails, for instance for want of an encoder plugin, leaves its name
            // out of the map. Tests then see a missing key, not a path to a broken file.
            if (std::system(command.c_str()) == 0)
                made[name] = path;
        }
        // A format-0 MIDI file: one track holding only its end.
        const unsigned char midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60,
                                      'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can read the file.
        std::ofstream(folder + "/tune.mid", std::ios::binary).write(reinterpret_cast<const char*>(midi), sizeof midi);
        made["tune.mid"] = folder + "/tune.mid";
        std::ofstream(folder + "/notes.txt") << "Sunday service notes.\nBring the song sheets.\n";
        made["notes.txt"] = folder + "/notes.txt";
        // An APE tag with no items and nothing behind it.
        const unsigned char ape[] = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07, 0, 0, 32, 0, 0, 0,
                                     0,   0,   0,   0,   0,   0,   0,   0x80, 0,    0,    0, 0, 0,  0, 0, 0};
        std::ofstream(folder + "/tag.ape", std::ios::binary).write(reinterpret_cast<const char*>(ape), sizeof ape);
        made["tag.ape"] = folder + "/tag.ape";
        made["folder"] = folder;
        // The key exists but the file is not created, so looking up the name works and opening the
        // path fails.
        made["missing"] = folder + "/no-such-file.avi";
        return made;
    }();
    return files;
}
