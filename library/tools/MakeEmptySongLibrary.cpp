// Build step: writes the empty library that new libraries are copied from.
#include "library/SongLibrarySchema.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_empty_song_library <file>\n");
        return 2;
    }
    if (!CreateSongLibraryFile(wxString::FromUTF8(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
