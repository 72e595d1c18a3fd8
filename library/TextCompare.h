// Text comparison of the library files: case-insensitive for accented letters too,
// as the old database engine compared text. Shared by the column collation, LIKE and
// the search index, so searches and uniqueness agree.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct fts5_api;

// The name of the collation that every text column of a library declares.
inline constexpr const char* kLibraryCollation = "UNOCASE";

// Lower case of a letter of the Latin, Greek and Cyrillic alphabets; others unchanged.
char32_t FoldCase(char32_t c);

// Compares two UTF-8 texts ignoring case: <0, 0 or >0.
int CompareTextNoCase(std::string_view a, std::string_view b);

// SQL LIKE on UTF-8 texts: '%' any run, '_' one character, case ignored, typographic
// quote marks equal to plain ones (’ to ', “ ” to "); escape 0 = none.
bool LikeMatch(std::string_view pattern, std::string_view text, char32_t escape = 0);

// The text with every character folded to lower case, each in as many bytes as before, so
// character boundaries stay where they were: LikeMatch(p, FoldText(t)) == LikeMatch(p, t)
// for every pattern, and a folded word is found in folded text by a plain byte search.
std::string FoldText(std::string_view text);

// FoldText, then the quote marks folded (base/TextFolding.h): what the packed stanzas of
// the lyric search hold. Shorter than the text where a mark was folded.
std::string FoldSearchText(std::string_view text);

// True when every character is in its shortest UTF-8 form, so that a byte search finds
// exactly the character matches.
bool IsCanonicalUtf8(std::string_view s);

// The full-text tokenizer of the lyric word index: a text's runs between ASCII white space,
// each folded by FoldSearchText.
inline constexpr const char* kLyricWordTokenizer = "cantivo_words";

// The full-text module of a connection, which takes its tokenizers and functions; null
// when it cannot be reached.
fts5_api* FullTextApi(sqlite3* db);

// True when text (non-empty, without '%', '_' or ASCII white space) is found in a stanza
// LIKE '%text%' exactly when it is found so in one of the stanza's words: the word index
// answers it whole.
bool IsLyricWordText(std::string_view text);

// Registers on a connection: the collation; LIKE replaced; the aggregate
// FoldedStanzas(text), which packs a song's stanzas, each folded by FoldSearchText, into
// one blob, coded with the connection's vocabulary where it holds every word
// (library/StanzaCodes.h); and FoldedStanzasLike(pattern, blob), true when one of the
// packed stanzas, plain or coded, is LIKE the pattern; it owns the connection's lyric
// search state (library/LyricSearchState.h), which LyricSearchState hands out. Also the
// per-connection flag of the search index triggers: SongSearchPaused() reads it,
// PauseSongSearch(on) sets it (program statements only) and gives the old value. And the lyric words: the aggregate LyricWords(text), a JSON array of
// the distinct folded words of its texts, and the tokenizer kLyricWordTokenizer that splits
// and folds alike.
bool RegisterTextFunctions(sqlite3* db);
