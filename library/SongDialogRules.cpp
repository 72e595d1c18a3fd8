#include "library/SongDialogRules.h"

#include "base/GlobalHelpers.h"

int NextStanzaNumber(const CVerseArray10WithText& content, int type)
{
    return MaxStanzaNumber(content, uint8_t(type)) + 1;
}

std::vector<StanzaListEntry> StanzaListEntries(const CVerseArray10WithText& content)
{
    std::vector<StanzaListEntry> entries;
    for (size_t i = 0; i < content.size(); ++i)
        if (content[i].SlideType != SlideTitle && content[i].SlideType != SlideBlank)
            entries.push_back({content[i].GetName(), int(i)});
    return entries;
}

int AddOrReplaceStanza(CVerseArray10WithText& content, int type, int number, const wxString& text, bool* replaced)
{
    CVerse10WithText stanza(number, uint8_t(type));
    stanza.Text = text;
    int position = 0;
    const bool found = FindVerse10Position(content, stanza, position);
    if (replaced)
        *replaced = found;
    if (found)
        content[size_t(position)].Text = text;
    else
        content.insert(content.begin() + position, stanza);
    return position;
}

bool IsValidStanzaNumber(long number)
{
    return number >= 1 && number <= 255;
}

SongPickerState ComputeSongPickerState(bool multiple, int finderSelected, int finderCount, int chosenCount)
{
    SongPickerState state;
    state.Select = state.Remove = state.Clear = chosenCount > 0;
    if (multiple) {
        state.Add = finderSelected > 0;
        state.AddAll = finderCount > 0;
    } else {
        state.Add = finderSelected == 1 && chosenCount == 0;
        state.AddAll = finderCount == 1 && chosenCount == 0;
    }
    if (chosenCount == 0)
        state.CountText = LoadResString(IDS_NO_SONGS_SELECTED);
    else if (chosenCount == 1)
        state.CountText = LoadResString(IDS_ONE_SONG_SELECTED);
    else
        state.CountText = wxString::Format(LoadResString(IDS_SONGS_SELECTED), unsigned(chosenCount));
    return state;
}

bool IntroductionOptionAfterPass(bool option, bool introShown, bool finished, bool dontShowAgain)
{
    if (!introShown || !finished)
        return option;
    return !dontShowAgain;
}
