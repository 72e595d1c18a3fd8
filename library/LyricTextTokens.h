// The words of a song as another program keeps them in one text field (the title line
// first, stanza labels such as "(V1)" or "(C)", a copyright line beginning with "c."),
// split into tokens: a title, numbered verses, choruses, bridges and endings, and a
// copyright. Fed line by line with AddLine, then MergeTitleLines once.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

struct CLyricTextToken {
    // 0-3 verse, chorus, bridge, ending; 4 title; 5 copyright; 'T' text not yet
    // assigned; 'U' a label that is no stanza label; ' ' plain text.
    enum : uint8_t { Verse = 0, Chorus = 1, Bridge = 2, Ending = 3, Title = 4, Copyright = 5 };
    wxString text;
    uint8_t kind = ' ';
    int32_t number = 0;
};

class CLyricTextTokens {
public:
    // Tabs, line feeds, carriage returns and blanks are taken off both ends; an empty
    // text adds nothing, else a plain token is appended.
    void AddPlainToken(const wxString& text);
    // The last token becomes a 'T' token: a 'T' token already last stays as it is (the
    // label then follows as a 'U' token of its own), else the text is added first.
    void AppendToTitle(const wxString& text);
    // The decimal digits right after the label's first character: the label loses its
    // first character and those digits and the number is returned; 0 (the label as it
    // was) when there are none.
    static int TakeStanzaNumber(wxString& label);
    void AddLine(const wxString& line);
    // Takes the title from the first token, joins the unassigned lines into the stanzas
    // before them, splits off the copyright and numbers the stanzas again.
    void MergeTitleLines();
    void SplitCopyright();

    const std::vector<CLyricTextToken>& GetTokens() const { return m_tokens; }
    int GetCount() const { return int(m_tokens.size()); }

private:
    void Append(CLyricTextToken token);

    std::vector<CLyricTextToken> m_tokens;
    int m_counters[4] = {0, 0, 0, 0};
};
