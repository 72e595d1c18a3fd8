// What a connection keeps for its lyric searches: the vocabulary of its coded lyrics and
// what the word search keeps between searches. One for each connection, made when its text
// functions are registered (RegisterTextFunctions, library/TextCompare) and owned by its
// function FoldedStanzasLike, so SQLite frees it when the connection closes and a
// connection opened later never meets what an earlier one kept.
#pragma once

#include "library/StanzaCodes.h"

#include <cstdint>
#include <vector>

class CDbSession;

struct CLyricSearchState {
    // The words by WordID, for FoldedStanzasLike on coded stanzas.
    CConnectionVocabulary vocabulary;

    // What told the file unchanged since the song records were read: the connection's own
    // changes, other connections' commits and the schema.
    struct Stamp {
        int64_t changes = -1, dataVersion = -1, schemaVersion = -1;
        bool operator==(const Stamp&) const = default;
    };
    // The records of the library's songs in order, as last read (library/SongSearch).
    std::vector<uint32_t> songRecords;
    bool haveSongRecords = false;
    Stamp stamp;
    // Filled by the full-text function SongLyricRecords during the step of its statement.
    std::vector<int64_t> found;
    // SongLyricRecords is registered with the connection's full-text module, which keeps
    // this state as its data without owning it.
    bool recordsFunction = false;
    // The song records read a part at a time while the program is idle
    // (ReadySongSearchesStep), with the stamp their first part was read at.
    std::vector<uint32_t> readingRecords;
    Stamp readingStamp;
    int readingRestarts = 0;
};

// The function that hands out a connection's state: it sets the CLyricSearchState* that
// its argument points to, bound as a pointer of this type (CDbStatement::BindPointer). Only
// the program's own statements may call it.
inline constexpr const char* kLyricSearchStateFunction = "LyricSearchState";
inline constexpr const char* kLyricSearchStatePointer = "cantivo_lyric_search_state";

// The state of the session's connection; null when it has none (not open, or its text
// functions are not registered).
CLyricSearchState* LyricSearchStateOf(CDbSession& session);
