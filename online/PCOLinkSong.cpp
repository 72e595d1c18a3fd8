/*
 * Edits a song's stanza list and its slides together and builds the texts for linking a song. The
 * two lists are matched by slide type and number, so both stanza functions first find the entry in
 * Content and then the slides with the same pair. Storing a text ends with pagination and a page
 * refresh, while deleting also corrects the current page.
 */
#include "online/PCOLinkSong.h"

#include "base/GlobalHelpers.h"
#include "library/LyricStanzaEditing.h"
#include "model/LyricItem.h"
#include "model/Verse.h"
#include "online/PlanningCenter.h"

enum : unsigned { IDS_ALREADY_LINKED = 39931 };

bool StoreStanzaText(CLyricItem& song, int stanza, const wxString& text)
{
    if (stanza < 0 || stanza >= static_cast<int>(song.Content.size()))
        return false;
    CVerse10WithText& entry = song.Content[static_cast<size_t>(stanza)];
    entry.Text = text;
    CVerseArray& slides = song.Slides;
    int first = -1;
    for (int i = 0; i < slides.GetSize() && first < 0; ++i)
        if (slides[i].SlideType == entry.SlideType && slides[i].Number == entry.Number)
            first = i;
    // A stanza that the play order does not use has no slide to update; its stored text is all
    // that changes.
    if (first < 0)
        return true;
    // A stanza spread over pages is one slide again before it is cut anew.
    int following = 0;
    // Counts the continuation pages directly behind the first slide. A run with Sub 1, 2, 3 gives
    // 2, and a repeat of the stanza starting with Sub 1 ends the count.
    while (first + 1 + following < slides.GetSize() && slides[first + 1 + following].Sub >= 2 &&
           slides[first + 1 + following].SlideType == entry.SlideType &&
           slides[first + 1 + following].Number == entry.Number)
        ++following;
    if (following > 0)
        slides.RemoveAt(first + 1, following);
    CVerse& slide = slides[first];
    slide.Sub = 0;
    slide.Text = text;
    slide.LastBreak = 0;
    slide.NextSymbol = 0;
    slide.FirstBlank = 0;
    int index = first;
    song.PaginateStanza(index, 0, song.SplitMode);
    RefreshPages(song, first);
    return true;
}

int DeleteStanzaWithSlides(CLyricItem& song, int stanza)
{
    const int count = static_cast<int>(song.Content.size());
    if (stanza < 0 || stanza >= count)
        return count > 0 ? 0 : -1;
    // A copy, because the erase below destroys the entry while its type and number are still
    // needed to find the slides.
    const CVerse10WithText removed = song.Content[static_cast<size_t>(stanza)];
    song.Content.erase(song.Content.begin() + stanza);
    // Goes backwards so that a removal does not shift slides still to be checked.
    for (int i = song.Slides.GetSize() - 1; i >= 0; --i)
        if (song.Slides[i].SlideType == removed.SlideType && song.Slides[i].Number == removed.Number)
            song.Slides.RemoveAt(i);
    if (song.Slides.IsEmpty())
        song.Slides.RemoveAll();
    // With no slides left this becomes -1.
    if (song.CurrentPage >= song.Slides.GetSize())
        song.CurrentPage = song.Slides.GetSize() - 1;
    const int left = static_cast<int>(song.Content.size());
    if (left == 0)
        return -1;
    // Removing index 2 of three entries leaves two and selects 1; removing index 0 selects 0, the
    // entry that moved up.
    return stanza >= left ? left - 1 : stanza;
}

wxString LinkSongSavePrompt(const wxString& title, const wxString& songId)
{
    return "Song " + title + "(" + songId + ")" +
           " is changed in memory. Do you want to save this changes to the Song Lbrary?";
}

wxString LinkSongAlreadyLinkedText()
{
    wxString text = LoadResString(IDS_ALREADY_LINKED);
    text.Replace("Teamlyre", "Planning Center Online");
    return text;
}

wxString PlanSongLinkLyrics(const wxString& title, const wxString& authors, const wxString& copyright,
                            const std::string& chordChartUtf8)
{
    wxString lyrics = title + "\n";
    if (!authors.empty())
        lyrics += authors + "\n";
    if (!copyright.empty())
        lyrics += copyright + "\n";
    lyrics += "\n";
    lyrics += wxString::FromUTF8(ChordChartToLyrics(chordChartUtf8));
    return lyrics;
}

wxString ToImportLineEnds(const wxString& text)
{
    wxString converted = text;
    // Expects bare line feeds: a "\r\n" already in the text would become "\r\r\n".
    converted.Replace("\n", "\r\n");
    return converted;
}
