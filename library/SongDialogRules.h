// The rules of the song dialogs that need no window: stanza numbering and entry, the
// state of the song picker's buttons and count text, the song selector's result and
// the song wizard's introduction option.
#pragma once

#include "model/Verse.h"

#include <wx/string.h>

#include <vector>

// String ids of the song dialogs.
enum : unsigned {
    IDS_SONG_TITLE_BLANK = 102,
    IDS_SELECT_SONGS_FOR_EXPORT = 106,
    IDS_SONG_ADDED_TO_LIBRARY = 117,
    IDS_LOADING_SONGS = 118,
    IDS_NO_SONGS_SELECTED = 119,
    IDS_ONE_SONG_SELECTED = 120,
    IDS_SONGS_SELECTED = 121,
    IDS_PAGE_NAME = 153,
    IDS_FIELD_NOT_EMPTY = 32963,
    IDS_ADD_RECORD_TO_LIBRARY = 50244,
    IDS_ADD_RECORD_TO_BACKUP = 50245,
    IDS_RECORD_EXISTS = 51731,
    IDS_STANZA_EXISTS = 51736,
    IDS_SONG_NEEDS_STANZA = 51770,
    IDS_MANAGE_SONG_GROUPS = 51741,
    IDS_SAVE_SONG = 59445,
    IDS_COPYRIGHT_TIP = 42787,
    IDS_INSERT_COPYRIGHT = 41896,
    // "Rename Stanza": the program's string 116 already names the library connection
    // dialog, so the caption has an id of its own.
    IDS_RENAME_STANZA = 65150,
};

// The number a new stanza of the type is offered: one above the highest of that type.
int NextStanzaNumber(const CVerseArray10WithText& content, int type);

// The labels of the stanzas a stanza list shows (no title or blank pages), with the index
// of each in content.
struct StanzaListEntry {
    wxString Label;
    int Index = 0;
};
std::vector<StanzaListEntry> StanzaListEntries(const CVerseArray10WithText& content);

// Puts a stanza into content at its sorted place (by type, then number), or, when one
// with that type and number is there, gives it the text. Returns its index; replaced
// says which happened.
int AddOrReplaceStanza(CVerseArray10WithText& content, int type, int number, const wxString& text,
                       bool* replaced = nullptr);

// A stanza number as typed is accepted from 1 to 255.
bool IsValidStanzaNumber(long number);

// The song picker's buttons and count text for what the finder and the chosen list hold.
struct SongPickerState {
    bool Select = false;
    bool Remove = false;
    bool Clear = false;
    bool Add = false;
    bool AddAll = false;
    wxString CountText;
};
SongPickerState ComputeSongPickerState(bool multiple, int finderSelected, int finderCount, int chosenCount);

// The song selector's answer: the count of selected songs and their record numbers, in
// list order.
struct SongSelection {
    int Count = 0;
    std::vector<int> Records;
};

// The wizard's introduction option after a pass: only a finished first pass that showed
// the introduction changes it.
bool IntroductionOptionAfterPass(bool option, bool introShown, bool finished, bool dontShowAgain);
