/*
 * Cuts a song's text at its parentheses into tokens, then turns those tokens into titled, numbered
 * stanzas. AddLine appends to one shared token list, marking text outside parentheses 'T' and
 * labels as a numbered stanza or 'U'. MergeTitleLines then rebuilds that list: it picks the title,
 * folds 'T' and 'U' tokens into the stanza before them, has SplitCopyright cut the end off, and
 * numbers the stanzas. It needs all lines added first, since it also resets the counters AddLine
 * uses.
 */
#include "library/LyricTextTokens.h"

#include <wx/wxcrt.h>

#include <utility>

namespace {

bool IsStripped(wxUniChar c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

wxString Strip(const wxString& text)
{
    const wchar_t* chars = text.wc_str();
    size_t begin = 0, end = text.length();
    while (begin < end && IsStripped(chars[begin])) ++begin;
    while (end > begin && IsStripped(chars[end - 1])) --end;
    return begin == 0 && end == text.length() ? text : text.substr(begin, end - begin);
}

// The result is both the token kind and the index into m_counters; -1 means the label names no
// stanza. Case is ignored, so "v1" and "V1" give the same kind.
int StanzaKindOf(wxUniChar c)
{
    const wxUniChar upper = wxUniChar(c).GetValue() < 128 ? wxUniChar(wxToupper(int(c.GetValue()))) : c;
    if (upper == 'V') return CLyricTextToken::Verse;
    if (upper == 'C') return CLyricTextToken::Chorus;
    if (upper == 'B') return CLyricTextToken::Bridge;
    if (upper == 'E') return CLyricTextToken::Ending;
    return -1;
}

bool IsUnassigned(const CLyricTextToken& token)
{
    return token.kind == 'T' || token.kind == 'U';
}

} // namespace

void CLyricTextTokens::Append(CLyricTextToken token)
{
    m_tokens.push_back(std::move(token));
}

void CLyricTextTokens::AddPlainToken(const wxString& text)
{
    const wxString stripped = Strip(text);
    if (stripped.empty()) return;
    CLyricTextToken token;
    token.text = stripped;
    Append(std::move(token));
}

void CLyricTextTokens::AppendToTitle(const wxString& text)
{
    if (m_tokens.empty() || m_tokens.back().kind != 'T') AddPlainToken(text);
    if (!m_tokens.empty()) m_tokens.back().kind = 'T';
}

int CLyricTextTokens::TakeStanzaNumber(wxString& label)
{
    // Counting starts at 1 to step over the kind letter: "V12 x" returns 12 and leaves " x".
    size_t end = 1;
    while (end < label.length() && label[end] >= '0' && label[end] <= '9') ++end;
    if (end == 1) return 0;
    long number = 0;
    label.substr(1, end - 1).ToLong(&number);
    label = label.substr(end);
    return int(number);
}

void CLyricTextTokens::AddLine(const wxString& line)
{
    // Whole runs of characters are taken at once: outside parentheses up to "(" or the
    // end, inside up to ")", a line feed or the end.
    wxString collected;
    bool inside = false;
    size_t i = 0;
    const size_t length = line.length();
    const wchar_t* chars = line.wc_str();
    for (;;) {
        if (!inside) {
            size_t open = i;
            while (open < length && chars[open] != L'(') ++open;
            const size_t end = open;
            if (open >= length) open = wxString::npos;
            collected += line.substr(i, end - i);
            // Blank text adds no token, so the count is compared first; otherwise the mark would
            // fall on an earlier token.
            const int before = GetCount();
            AddPlainToken(collected);
            if (GetCount() > before) m_tokens.back().kind = 'T';
            inside = true;
            collected.clear();
            if (open == wxString::npos) return;
            i = open + 1;
            continue;
        }
        size_t close = i;
        while (close < length && chars[close] != L')' && chars[close] != L'\n') ++close;
        collected += line.substr(i, close - i);
        const bool atEnd = close >= length;
        i = close + 1;
        // A ")" right after "(" does not close the label but becomes its first character: "()ab)"
        // yields the label ")ab".
        if (collected.empty()) {
            collected += ')';
            if (atEnd) return;
            continue;
        }
        const int kind = StanzaKindOf(collected[0]);
        if (kind >= 0) {
            wxString label = collected;
            const int number = TakeStanzaNumber(label);
            CLyricTextToken token;
            token.text = label;
            if (number != 0) {
                token.kind = uint8_t(kind);
                // The written number only tells that this is a stanza label; the token gets a
                // running count, so a first "(V3)" becomes verse 1.
                token.number = ++m_counters[kind];
            } else {
                token.kind = 'U';
            }
            Append(std::move(token));
        } else {
            AppendToTitle(collected);
            const int before = GetCount();
            AddPlainToken(collected);
            if (GetCount() > before) m_tokens.back().kind = 'U';
        }
        inside = false;
        collected.clear();
        if (atEnd) return;
    }
}

void CLyricTextTokens::MergeTitleLines()
{
    std::vector<CLyricTextToken> old;
    old.swap(m_tokens);
    for (int& counter : m_counters) counter = 0;
    if (old.empty()) return;
    size_t next = 0;
    CLyricTextToken current = std::move(old[0]);
    if (IsUnassigned(current)) {
        const int lineFeed = current.text.Find('\n');
        // At least 1 rules out both wxNOT_FOUND (-1) and a line feed at the start, which would
        // leave no title.
        if (current.text.length() < 256 && lineFeed >= 1) {
            // For "Grace\r\nLine" the line feed is at 6; the title is "Grace" once AddPlainToken
            // strips the "\r", and "\nLine" goes on as a verse.
            AddPlainToken(current.text.Left(size_t(lineFeed)));
            if (!m_tokens.empty()) m_tokens.back().kind = CLyricTextToken::Title;
            current.text = current.text.Mid(size_t(lineFeed));
            current.kind = CLyricTextToken::Verse;
        } else {
            current.kind = current.text.length() < 256 ? CLyricTextToken::Title : CLyricTextToken::Verse;
        }
        Append(std::move(current));
        if (old.size() == 1) return;
        next = 1;
        current = std::move(old[1]);
    }
    // Words that follow the title without a label open a verse of their own.
    if (IsUnassigned(current)) current.kind = CLyricTextToken::Verse;
    for (size_t i = next + 1; i < old.size(); ++i) {
        CLyricTextToken& token = old[i];
        if (IsUnassigned(token)) {
            // A stanza label usually leaves an empty text, so the first words joined get no line
            // break before them. "(V1)Hello (ah) there" becomes one verse,
            // "Hello\r\n(ah)\r\nthere", with the parentheses AddLine removed put back.
            if (!current.text.empty()) current.text += "\r\n";
            current.text += token.kind == 'U' ? "(" + token.text + ")" : token.text;
            continue;
        }
        Append(std::move(current));
        current = std::move(token);
    }
    Append(std::move(current));
    SplitCopyright();
    for (CLyricTextToken& token : m_tokens) {
        // Only kinds 0 to 3 may index m_counters. Numbers are given afresh because a verse made
        // above has none yet: placed before "(V1)", it becomes verse 1 and the labelled one verse
        // 2.
        if (token.kind <= CLyricTextToken::Ending)
            token.number = ++m_counters[token.kind];
        else
            token.number = 0;
    }
}

void CLyricTextTokens::SplitCopyright()
{
    if (m_tokens.empty()) return;
    CLyricTextToken& last = m_tokens.back();
    const int at = last.text.Find("c.");
    if (at == wxNOT_FOUND) return;
    const auto clean = [](wxString text) {
        text.Replace("\n", " ");
        text.Replace("\r", "");
        return text;
    };
    if (at == 0) {
        last.kind = CLyricTextToken::Copyright;
        last.text = clean(last.text);
        return;
    }
    CLyricTextToken copyright;
    copyright.kind = CLyricTextToken::Copyright;
    copyright.text = clean(last.text.Mid(size_t(at)));
    // Must come before Append, which may reallocate the list and leave `last` dangling.
    last.text = last.text.Left(size_t(at));
    Append(std::move(copyright));
}
