// What the library knows of media types: a file's type found by GStreamer's typefinders,
// the named video formats of the filter dialog as caps, and the elements that take them.
#pragma once

#include <string>
#include <vector>

// A file's type as far as its content tells it.
struct FileMediaType {
    bool opened = false;     // the file could be read
    std::string caps;        // the typefinder's caps; empty when nothing was recognised
    bool media = false;      // playable media
    bool audio = false;      // a plain sound stream
    std::string majorName;   // "Check Media Type" texts ("Unknown" when not listed)
    std::string minorName;
};

// Runs the typefinders over the file's content.
FileMediaType FindFileMediaType(const std::string& path);

// The video subtype names of the filter dialog, in order (37).
const std::vector<std::string>& VideoSubtypeNames();
// The caps a subtype name stands for; "video/x-raw(ANY)" style text. Empty for a format
// GStreamer has no caps for, "video/*" for "<Don't care>".
std::string SubtypeCaps(const std::string& name);

// One row of the filter list.
struct FilterRow {
    std::string name;   // the element's long name
    std::string merit;  // the rank's name, or "0x%08x"
    std::string id;     // the factory name
    std::string file;   // the plugin file
};
// The elements ranked above none whose sink takes the caps (any video for "video/*")
// and that have a source pad, in registry order. Empty caps give no rows.
std::vector<FilterRow> FindVideoFilters(const std::string& caps);
// The merit text of a rank.
std::string GetMeritName(unsigned rank);
// The video capture devices by display name.
std::vector<std::string> ListVideoCaptureDevices();
