#include "decks/PassageParser.h"

#include <glib.h>

namespace {

struct BookNameRow {
    const wchar_t* shortForm1; // a form that begins with '*' is absent
    const wchar_t* shortForm2;
    const wchar_t* fullName;   // lower case, no blanks
};

// Names the operator may type when the version's own book names do not match.
const BookNameRow BookNameTable[] = {
    {L"*", L"*", L"genesis"},
    {L"*", L"*", L"exodus"},
    {L"*", L"*", L"leviticus"},
    {L"*", L"*", L"numbers"},
    {L"dt", L"*", L"deuteronomy"},
    {L"*", L"*", L"joshua"},
    {L"jdg", L"*", L"judges"},
    {L"rth", L"*", L"ruth"},
    {L"*", L"*", L"1samuel"},
    {L"*", L"*", L"2samuel"},
    {L"1kgs", L"*", L"1kings"},
    {L"2kgs", L"*", L"2kings"},
    {L"*", L"*", L"1chronicles"},
    {L"*", L"*", L"2chronicles"},
    {L"*", L"*", L"ezra"},
    {L"*", L"*", L"nehemiah"},
    {L"*", L"*", L"esther"},
    {L"*", L"*", L"job"},
    {L"pslm", L"*", L"psalms"},
    {L"*", L"*", L"proverbs"},
    {L"*", L"*", L"ecclesiastes"},
    {L"*", L"*", L"songofsolomon"},
    {L"*", L"*", L"isaiah"},
    {L"*", L"*", L"jeremiah"},
    {L"*", L"*", L"lamentations"},
    {L"*", L"*", L"ezekiel"},
    {L"*", L"*", L"daniel"},
    {L"*", L"*", L"hosea"},
    {L"*", L"*", L"joel"},
    {L"*", L"*", L"amos"},
    {L"*", L"*", L"obadiah"},
    {L"jnh", L"*", L"jonah"},
    {L"*", L"*", L"micah"},
    {L"*", L"*", L"nahum"},
    {L"*", L"*", L"habakkuk"},
    {L"*", L"*", L"zephaniah"},
    {L"*", L"*", L"haggai"},
    {L"*", L"*", L"zechariah"},
    {L"*", L"*", L"malachi"},
    {L"*", L"*", L"tobit"},
    {L"jdt", L"jdth", L"judith"},
    {L"addes", L"addesth", L"additionstoesther"},
    {L"*", L"wisdofsol", L"wisdomofsolomon"},
    {L"*", L"*", L"sirach"},
    {L"*", L"*", L"baruch"},
    {L"letjer", L"*", L"letterofjeremiah"},
    {L"songthr", L"songofthree", L"songofthreeyouths"},
    {L"*", L"*", L"susanna"},
    {L"*", L"*", L"belandthedragon"},
    {L"*", L"*", L"1maccabees"},
    {L"*", L"*", L"2maccabees"},
    {L"*", L"*", L"1esdras"},
    {L"prman", L"profman", L"prayerofmanasseh"},
    {L"addps", L"addpsalm", L"additionalpsalm"},
    {L"*", L"*", L"3maccabees"},
    {L"*", L"*", L"2esdras"},
    {L"4*", L"*", L"4maccabees"},
    {L"*", L"*", L"ode"},
    {L"pssol", L"pssolomon", L"psalmsofsolomon"},
    {L"laod", L"laodiceans", L"epistletothelaodiceans"},
    {L"mt", L"*", L"matthew"},
    {L"mk", L"mrk", L"mark"},
    {L"lk", L"*", L"luke"},
    {L"jn", L"*", L"john"},
    {L"*", L"*", L"acts"},
    {L"*", L"*", L"romans"},
    {L"*", L"*", L"1corinthians"},
    {L"*", L"*", L"2corinthians"},
    {L"*", L"*", L"galatians"},
    {L"*", L"*", L"ephesians"},
    {L"php", L"*", L"philippians"},
    {L"*", L"*", L"colossians"},
    {L"*", L"*", L"1thessalonians"},
    {L"*", L"*", L"2thessalonians"},
    {L"*", L"*", L"1timothy"},
    {L"*", L"*", L"2timothy"},
    {L"*", L"*", L"titus"},
    {L"phm", L"*", L"philemon"},
    {L"*", L"*", L"hebrews"},
    {L"jas", L"*", L"james"},
    {L"*", L"*", L"1peter"},
    {L"2pet", L"*", L"2peter"},
    {L"1jn", L"*", L"1john"},
    {L"2jn", L"*", L"2john"},
    {L"3jn", L"*", L"3john"},
    {L"*", L"*", L"jude"},
    {L"*", L"*", L"revelation"},
};
static_assert(sizeof(BookNameTable) / sizeof(BookNameTable[0]) == 87);

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool IsShortFormPresent(const wchar_t* form)
{
    return form[0] != L'*';
}

void CollapseSpaces(wxString& text)
{
    text.Replace(wxT("\t"), wxT(" "));
    text.Trim(true).Trim(false);
    while (text.Replace(wxT("  "), wxT(" ")) > 0) {
    }
}

// Index where the book part ends: for a text that starts with a digit, the first digit
// after the first character (0 when none); otherwise the first digit (-1 when none).
int FindBookEnd(const wxString& text)
{
    if (text.empty())
        return -1;
    const bool leadingDigit = IsDigit(text[0]);
    for (size_t i = leadingDigit ? 1 : 0; i < text.length(); ++i) {
        if (IsDigit(text[i]))
            return static_cast<int>(i);
    }
    return leadingDigit ? 0 : -1;
}

// Replaces ordinal and roman prefixes by their digit ("1st", "II", "First", "second").
// 'first' is the text's first character, taken before lower-casing only when it is a capital I.
void ReplaceOrdinalPrefix(wxString& s, wxUniChar first)
{
    if (s.empty())
        return;
    const wxString lower = BibleLower(s);
    if ((first == '1' && s.Mid(1, 2) == wxT("st")) || (first == '2' && s.Mid(1, 2) == wxT("nd"))
        || (first == '3' && s.Mid(1, 2) == wxT("rd")) || (first == '4' && s.Mid(1, 2) == wxT("th"))) {
        s.erase(1, 2);
    } else if (first == 'I') {
        if (s.StartsWith(wxT("III")))
            s.replace(0, 3, wxT("3"));
        else if (s.StartsWith(wxT("II")))
            s.replace(0, 2, wxT("2"));
        else if (s.StartsWith(wxT("IV")))
            s.replace(0, 2, wxT("4"));
        else if (!lower.StartsWith(wxT("isa")) && !lower.StartsWith(wxT("ioa")))
            s.replace(0, 1, wxT("1"));
    } else if (first == 'f') {
        if (s.Mid(1, 4) == wxT("irst"))
            s.replace(0, 5, wxT("1"));
        else if (s.Mid(1, 5) == wxT("ourth"))
            s.replace(0, 6, wxT("4"));
    } else if (first == 't' && s.Mid(1, 4) == wxT("hird")) {
        s.replace(0, 5, wxT("3"));
    } else if (s.StartsWith(wxT("second"))) {
        s.replace(0, 6, wxT("2"));
    }
}

// A numbered book written with a number word and a blank ("I Samuel", "ii kings",
// "First Peter", "3rd John", in any case): the word becomes its digit. The blank tells a
// roman one from the letter I that begins "Isaiah"; forms without a blank are left to
// ReplaceOrdinalPrefix.
void ReplaceNumberWord(wxString& text)
{
    static const struct {
        const wchar_t* word;
        const wchar_t* digit;
    } kWords[] = {
        {L"i ", L"1 "},      {L"ii ", L"2 "},      {L"iii ", L"3 "},    {L"iv ", L"4 "},
        {L"1st ", L"1 "},    {L"2nd ", L"2 "},     {L"3rd ", L"3 "},    {L"4th ", L"4 "},
        {L"first ", L"1 "},  {L"second ", L"2 "},  {L"third ", L"3 "},  {L"fourth ", L"4 "},
    };
    const wxString lower = BibleLower(text.Left(8));
    for (const auto& w : kWords) {
        if (lower.StartsWith(w.word) && text.length() > wxStrlen(w.word)) {
            text.replace(0, wxStrlen(w.word), w.digit);
            return;
        }
    }
}

} // namespace

wxString BibleLower(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        out += wxUniChar(static_cast<wxUint32>(g_unichar_tolower(static_cast<gunichar>(c.GetValue()))));
    return out;
}

wxString BibleBookKey(const wxString& name)
{
    wxString key = name;
    ReplaceNumberWord(key);
    RemoveChar(key, ' ');
    return BibleLower(key);
}

void RemoveChar(wxString& text, wxUniChar ch)
{
    text.Replace(wxString(ch), wxEmptyString);
}

CPassageParser::CPassageParser(const wxString& input) : text(input)
{
    CollapseSpaces(text);
    length = text.length();
}

bool CPassageParser::Parse(const wxArrayString& bookNames)
{
    if (text.empty())
        return false;
    ParseBook(bookNames);
    ParseNumbers();
    return true;
}

void CPassageParser::ParseBook(const wxArrayString& bookNames)
{
    {
        // The book as typed: up to the first digit after the first character, or up to a
        // translation in parentheses.
        size_t end = 1;
        while (end < text.length() && !IsDigit(text[end]) && text[end] != '(')
            ++end;
        typedBook = text.Left(end);
        typedBook.Trim(true);
    }
    ReplaceNumberWord(text);
    wxUniChar first = text[0];
    wxString kept = text;
    RemoveChar(text, ' ');

    if (first != 'I') {
        text = BibleLower(text);
        first = text[0];
    }
    // The kept copy still holds the operator's blanks and case; the same prefix is
    // replaced in it when it reads the same way.
    ReplaceOrdinalPrefix(text, first);
    if (!kept.empty())
        ReplaceOrdinalPrefix(kept, first == 'I' ? first : wxUniChar(BibleLower(wxString(kept[0]))[0]));

    text = BibleLower(text);
    length = text.length();

    int bookEnd = FindBookEnd(text);
    if (bookEnd <= 0) {
        book = text;
        bookEnd = static_cast<int>(length);
        position = length;
    }
    const wxString bookPart = text.Left(static_cast<size_t>(bookEnd));

    bool found = false;
    for (const BookNameRow& row : BookNameTable) {
        if ((IsShortFormPresent(row.shortForm1) && text == row.shortForm1)
            || (IsShortFormPresent(row.shortForm2) && text == row.shortForm2)) {
            book = row.fullName;
            bookSource = BookSource::ShortForm;
            found = true;
            break;
        }
    }

    if (!found) {
        for (const wxString& name : bookNames) {
            // A version may name its books "I Samuel", "II Kings": compared as "1samuel".
            wxString s = name;
            ReplaceNumberWord(s);
            if (s.length() < static_cast<size_t>(bookEnd))
                continue;
            RemoveChar(s, ' ');
            s = BibleLower(s.Left(static_cast<size_t>(bookEnd)));
            if (bookPart.StartsWith(s)) {
                book = name;
                RemoveChar(book, ' ');
                bookSource = BookSource::VersionName;
                found = true;
                break;
            }
        }
    }

    if (!found && !text.empty()) {
        for (const BookNameRow& row : BookNameTable) {
            if (row.fullName[0] == static_cast<wchar_t>(text[0].GetValue())) {
                book = row.fullName;
                bookSource = BookSource::FirstLetter;
                found = true;
                break;
            }
        }
    }

    if (!found) {
        // A book the table does not know (another script or language): keep the
        // operator's own letters and case.
        text = kept;
        RemoveChar(text, ' ');
        length = text.length();
        bookEnd = FindBookEnd(text);
        if (bookEnd <= 0)
            bookEnd = static_cast<int>(length);
        book = text.Left(static_cast<size_t>(bookEnd));
        bookSource = BookSource::AsTyped;
    }

    position = static_cast<size_t>(bookEnd);
    book.Trim(true);
}

int CPassageParser::NextToken()
{
    while (position < length && text[position] == ' ')
        ++position;
    if (position >= length) {
        endOfText = true;
        return 0;
    }
    const wxUniChar c = text[position++];
    if (c == ',' || c == '.' || c == ':' || c == ';')
        return -1;
    if (c == '-' || c == wxUniChar(0x2013) || c == wxUniChar(0x2014))
        return -2;
    if (!IsDigit(c))
        return 0;

    long value = c.GetValue() - '0';
    while (true) {
        if (position >= length) {
            endOfText = true;
            break;
        }
        const wxUniChar d = text[position++];
        if (!IsDigit(d)) {
            --position;
            break;
        }
        // Absurdly long digit runs are held at a value no book reaches.
        value = std::min<long>(value * 10 + (d.GetValue() - '0'), 0x7FFFFFF);
    }
    return static_cast<int>(value);
}

void CPassageParser::ParseNumbers()
{
    tokenCount = 0;
    while (tokenCount < kMaxTokens) {
        const int token = NextToken();
        if (token == 0)
            break;
        tokens[tokenCount++] = token;
    }

    int* places[2][2] = {{&startChapter, &endChapter}, {&startVerse, &endVerse}};
    int held[2] = {0, 0};
    int group = 0;
    for (int i = 0; i < tokenCount; ++i) {
        if (held[0] == 2 && held[1] == 2)
            break;
        const int token = tokens[i];
        if (token == -1) {
            group = 1;
        } else if (token == -2) {
            group = 0;
        } else if (held[group] < 2) {
            // A third number in a group has no place and is dropped.
            *places[group][held[group]++] = token;
        }
    }

    if (held[0] == 2 && held[1] == 1) {
        endVerse = endChapter;
        endChapter = startChapter;
    }

    if (!endOfText)
        ParseTranslation();
    else
        translation.clear();
}

void CPassageParser::ParseTranslation()
{
    const int open = text.Find('(', true);
    const int close = text.Find(')', true);
    if (open != wxNOT_FOUND && close != wxNOT_FOUND && close > open)
        translation = text.Mid(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1));
    else
        translation.clear();
}

wxString CompleteBibleReference(const wxString& typed, const wxArrayString& bookNames)
{
    CPassageParser parser(typed);
    if (parser.Parse(bookNames))
        return parser.GetBook();
    return typed;
}
