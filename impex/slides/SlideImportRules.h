// The rules of the slide import and the lyric import, without windows: the state that
// the pages of one run share, the text of a slide's shapes, the song data fields that
// take pasted text, the stanza tagging of the lyric page and the play order edits.
#pragma once

#include "media/office/PptxReader.h"
#include "model/Verse.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CLyricItem;

// What the pages of the import wizards share for the whole process; each run overwrites
// what it uses.
struct SlideImportState {
    int SlideCount = 0;
    int CheckedCount = 0;
    wxString BaseName;
    // The target named on the result page ("Graphic cue", "Text cues.", "Data", ...).
    wxString ResultMessage;
    wxString SourcePath;
    // The text the lyric pages start from.
    wxString LyricText;
    wxString CommonBackgroundPath;
    wxString LyricTemplateName;
    // The song the song pages build, until the script takes its lyric cue.
    std::unique_ptr<CLyricItem> CurrentSong;
    // The import ends in the song library (no lyric cue in the script).
    bool SongMode = false;

    SlideImportState();
    ~SlideImportState();
};
SlideImportState& TheSlideImportState();

// One shape of a slide as the import reads it (type, name, top, text).
using SlideShape = PptxShape;

// Shapes that stay on a slide's background picture (pictures, charts, diagrams, OLE
// objects, media, lines); every other shape is hidden for it.
bool IsBackgroundShapeType(int type);

// Line breaks of every kind become CR LF; tab, backspace, form feed and bell a blank.
wxString NormalizeImportText(const wxString& text);
// The slide's text for text cues: the text shapes in shape order, "Text Box: " removed
// once from each, joined by CR LF.
wxString SlideTextForTextCue(const std::vector<SlideShape>& shapes);
// The slide's text for a song: the text shapes from top to bottom, joined by CR LF.
wxString SlideTextForSong(const std::vector<SlideShape>& shapes);

// A text with "Title:", "Author:" and "Song ID:" is tagged song text for the text
// importer, not for the lyric import.
bool IsTaggedSongText(const wxString& text);

// The presentation kinds the import opens (".ppt", ".pps", ".pptx", ".ppsx", ".odp",
// either letter case).
bool IsPresentationFileName(const wxString& path);

// A typed picture folder name with "\" and "/" trimmed from both ends; false when what
// is left is empty or still leaves the chosen place ("/" or "..").
bool CleanFolderName(const wxString& typed, wxString& name);

// The result message of a graphic import (50209 for one slide, "Graphic cues." for
// more) and of a text import.
wxString GraphicResultMessage(int checked);
wxString TextResultMessage(int checked, bool singleCue);
// The result page's text; empty (the page keeps its text) for no checked slide.
wxString ResultPageText(int checked, const wxString& message);

// Percent of the progress (whole steps, cut); 0 for a total of 0.
int SlideProgressPercent(int step, int total);

// ---------------------------------------------------------------- song data

enum SongDataField : int {
    kFieldTitle = 100, kFieldCueName, kFieldAuthor, kFieldCopyright, kFieldSongId, kFieldCcli, kFieldPage,
    kFieldInfo,
};
// The longest text a paste leaves in the field.
int PasteLimitOf(int field);
// A pasted selection for the field: line breaks as blanks, no trailing blank, cut to the
// field's limit; false (field unchanged) when "Page" would get anything but digits.
bool PasteIntoSongField(int field, const wxString& selection, wxString& value);

// The song's record fields as the song data page holds them.
struct SongDataFields {
    wxString Title, CueName, Author, Copyright, SongId, Ccli, Info, Page;
};
// Copies the fields into the song; the cue takes the cue name, else the title.
void FillSongFields(CLyricItem& song, const SongDataFields& fields);
// Sets the song's groups to the names (in their order), replacing those it had.
void SetSongGroups(CLyricItem& song, const std::vector<wxString>& names);

// ---------------------------------------------------------------- stanza tags

enum class TagResult { Added, Exists, BadNumber, NoText };

// The "Other" kinds, in the order of their combo.
constexpr int kOtherStanzaKinds = 7;
int OtherStanzaType(int index);

// The stanzas tagged on the lyric page, kept sorted by type and number and copied into
// the song after every change.
class CLyricTagger {
public:
    explicit CLyricTagger(CLyricItem* song = nullptr) : m_song(song) {}
    void SetSong(CLyricItem* song) { m_song = song; }
    CLyricItem* GetSong() const { return m_song; }

    // Tags the text as stanza (type, number). The number edit of the type shows
    // nextNumber afterwards when the number was acceptable (1 to 255).
    TagResult Tag(int type, int number, const wxString& text, int& nextNumber);
    // The display name of the stanza that Tag found existing.
    const wxString& ExistingName() const { return m_existing; }
    // The counter of an "Other" kind, raised before each of its tags.
    int NextOtherCounter(int index);
    int OtherCounter(int index) const { return m_other[size_t(index)]; }
    // Empties tags, play order, counters.
    void Reset();
    const CVerseArray10WithText& Tags() const { return m_tags; }
    // Takes the song's stanzas back as the tags (after the play order changed them).
    void TakeTagsFromSong();

private:
    CLyricItem* m_song;
    CVerseArray10WithText m_tags;
    std::vector<int> m_other = std::vector<int>(kOtherStanzaKinds, 1);
    wxString m_existing;
};

// Puts one page of the song's stanza `stanza` into the play order at position p (the
// drop position, or the selected stanza for "+"; -1 for none) and repaginates.
void InsertStanzaIntoPlayOrder(CLyricItem& song, int stanza, int position);
// Removes the stanza of slide i (a continuation page stands for its stanza) with its
// continuation pages; false when i is outside the slides.
bool RemoveStanzaFromPlayOrder(CLyricItem& song, int slide);
// Prepares a tagged song for the library: the common background, backgrounds of every
// slide inherited from the cue, the modification time.
void PrepareSongForLibrary(CLyricItem& song, const wxString& commonBackground);

// ---------------------------------------------------------------- cue conversion

// What the script view's cue conversion makes cues from: kind 0 graphic cues, 1 a text
// cue per slide, -1 one text cue of several pages, 2 the current song's lyric cue.
struct SlideConversionJob {
    int Kind = 0;
    int SlideCount = 0;
    std::vector<int> Checked;
    std::vector<wxString> SlideTexts;
    wxString PicturesBase;
    wxString TemplateName;
    // The progress while the cues are made: a step text with its total, then the steps.
    std::function<void(const wxString& text, int total)> setStatus;
    std::function<void(int step)> step;
};
enum : int { kInsertGraphicCueCommand = 55055, kInsertTextCueCommand = 32772 };

// What the import asks of the rest of the program; each may be empty.
struct SlideImportHooks {
    // The script view's cue conversion; false when no script takes the cues.
    std::function<bool(int commandId, const SlideConversionJob& job)> convertCues;
    // The program's picture folder for new slide folders ("GraphicFiles" in the user data).
    std::function<wxString()> graphicFilesFolder;
    // The help topic of a page.
    std::function<void(int topic)> showHelp;
};
SlideImportHooks& GetSlideImportHooks();
