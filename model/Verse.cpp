/*
 * Holds the slides of a cue, their names, notes and page texts, and reads and writes them in
 * several archive versions and in XML. A CVerse10 is a reference made of type and number, and
 * CVerse adds text, note, layers and stage data to it. CVerseArray keeps the slides in order,
 * hands out free numbers and loads into a separate list, so a failed load leaves the old slides
 * alone. Stored counts are checked before memory is set aside for slides. Rich text becomes plain
 * text through one converter that can be replaced at run time and is shared by all slides.
 */
#include "model/Verse.h"

#include "base/XmlExchange.h"
#include "model/Item.h"
#include "model/LoadBudget.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <charconv>

namespace {

[[noreturn]] void ThrowBadRecord()
{
    throw CArchiveException(CArchiveException::genericException);
}

// Older readers know four stanza kinds; the others are written as one of them.
uint8_t LegacySlideType(uint8_t type)
{
    // Type 4 becomes 1, type 7 becomes 3, and 5, 6 and 8 to 11 become 0. Types outside this range
    // pass unchanged.
    if (type >= 4 && type <= 11)
        return type == 4 ? 1 : type == 7 ? 3 : 0;
    return type;
}

// Reads the text runs of a rich text: enough for page texts, note comparisons and old
// records until the text control provides its own conversion.
wxString BuiltInRichTextToPlain(const wxString& rtf, int32_t, int32_t)
{
    wxString out;
    // One flag for each open group tells whether its text is dropped. The bottom entry stands for
    // the text outside all groups and is never popped, so back() stays valid even with surplus
    // closing braces.
    std::vector<bool> skipStack{false};
    int ucSkip = 1;
    int pendingSkip = 0;
    size_t i = 0;
    const size_t n = rtf.length();
    auto emit = [&](const wxString& s) {
        if (skipStack.back())
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        out += s;
    };
    while (i < n) {
        wxUniChar c = rtf[i];
        if (c == '{') {
            // A group starts with its parent's flag, so groups nested in a skipped one are skipped
            // as well.
            bool skip = skipStack.back();
            // Destination groups that hold no text.
            wxString head = rtf.Mid(i + 1, 12);
            if (head.StartsWith("\\*") || head.StartsWith("\\fonttbl") || head.StartsWith("\\colortbl") ||
                head.StartsWith("\\stylesheet") || head.StartsWith("\\info") || head.StartsWith("\\pict"))
                skip = true;
            skipStack.push_back(skip);
            ++i;
        } else if (c == '}') {
            if (skipStack.size() > 1)
                skipStack.pop_back();
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            wxUniChar d = rtf[i];
            if (d == '\\' || d == '{' || d == '}') {
                emit(wxString(d));
                ++i;
            } else if (d == '\'') {
                unsigned long code = 0;
                rtf.Mid(i + 1, 2).ToULong(&code, 16);
                char byte = static_cast<char>(code);
                emit(wxString(&byte, wxCSConv("windows-1252"), 1));
                // This passes the apostrophe and its two hex digits. For \'e9 the byte E9 is
                // emitted as the letter it stands for in windows-1252.
                i += 3;
            } else if (wxIsalpha(d)) {
                size_t start = i;
                while (i < n && wxIsalpha(rtf[i]))
                    ++i;
                // The whole word is read before it is compared, so \pard is not taken for \par.
                // Words not listed below have no effect on the text.
                wxString word = rtf.Mid(start, i - start);
                size_t numStart = i;
                if (i < n && rtf[i] == '-')
                    ++i;
                while (i < n && wxIsdigit(rtf[i]))
                    ++i;
                long value = 0;
                bool hasValue = rtf.Mid(numStart, i - numStart).ToLong(&value);
                // One space after a control word ends the word and is not text. A second space
                // would be kept.
                if (i < n && rtf[i] == ' ')
                    ++i;
                if (word == "par" || word == "line")
                    emit("\n");
                else if (word == "tab")
                    emit("\t");
                else if (word == "uc" && hasValue)
                    ucSkip = static_cast<int>(value);
                else if (word == "u" && hasValue) {
                    // Rich text writes the number as a signed 16-bit value, so codes above 32767
                    // arrive negative: -4064 stands for 61472.
                    emit(wxString(wxUniChar(static_cast<unsigned>(value < 0 ? value + 65536 : value))));
                    pendingSkip = ucSkip;
                }
            } else {
                ++i;   // control symbols such as \~ or \-
            }
        } else {
            // Line ends in the source of a rich text are not text. Breaks come from \par and
            // \line.
            if (c != '\r' && c != '\n')
                emit(wxString(c));
            ++i;
        }
    }
    // Rich text ends its last paragraph with a mark of its own.
    if (out.EndsWith("\n"))
        out.RemoveLast();
    return out;
}

RichTextToPlainFn g_richTextToPlain = &BuiltInRichTextToPlain;

} // namespace

void SetRichTextToPlainConverter(RichTextToPlainFn fn)
{
    // Null brings the built-in converter back, so the pointer can be called without a test.
    g_richTextToPlain = fn ? fn : &BuiltInRichTextToPlain;
}

wxString RichTextToPlain(const wxString& rtf)
{
    return g_richTextToPlain(rtf, 0, 0);
}

// ---------------------------------------------------------------------------
// References

bool IsKnownSlideType(const CVerse10& ref)
{
    uint8_t t = ref.SlideType;
    return t <= 11 || t == SlideTitle || t == SlideBlank || t == SlideBibleVerse || t == SlideText;
}

wxString CVerse10::GetName() const
{
    // Names come from the string table, so the Spanish interface shows its own.
    static const unsigned kStanzaNameIds[] = {41741, 41742, 41743, 41744, 42798, 42799,
                                              42800, 34901, 34902, 34903, 57682, 736};
    // The number is appended as digits: a formatted print of each name cost a script
    // of thousands of songs a noticeable part of its open.
    const auto withNumber = [this](wxString name) {
        // The longest 32-bit number, -2147483648, has 11 characters, so the conversion always fits
        // and its error code needs no test.
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, Number);
        name += ' ';
        name += wxString::FromAscii(digits, static_cast<size_t>(written.ptr - digits));
        return name;
    };
    // The table above has exactly 12 entries, for types 0 to 11, so this test also guards the
    // index.
    if (SlideType <= 11)
        return withNumber(StringTable::Load(kStanzaNameIds[SlideType]));
    if (SlideType == SlideTitle || SlideType == SlideBlank) {
        wxString name = StringTable::Load(SlideType == SlideTitle ? 41740 : 41739);
        return Number != 0 ? withNumber(name) : name;
    }
    // Chapter and verse share Number, with the chapter in the low 16 bits and the verse in the
    // high 16. 3:16 is 16 * 65536 + 3 = 1048579.
    if (SlideType == SlideBibleVerse)
        return wxString::Format("%d:%d", static_cast<int16_t>(Number & 0xFFFF),
                                static_cast<int16_t>((static_cast<uint32_t>(Number) >> 16) & 0xFFFF));
    return wxString();
}

pugi::xml_node CVerse10::ExchangeXml(const char* name, bool save, pugi::xml_node parent)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node)
        ThrowBadRecord();
    ExchangeIntProperty(Number, "Number", save, node);
    if (save) {
        // These types are written twice: type 7 gives Type1 = 7 and Type = 3. A reader that knows
        // only Type still gets a kind it can show.
        if (SlideType >= 4 && SlideType <= 11) {
            int32_t type1 = SlideType;
            int32_t type = LegacySlideType(SlideType);
            ExchangeIntProperty(type1, "Type1", true, node);
            ExchangeIntProperty(type, "Type", true, node);
        } else {
            int32_t type = SlideType;
            ExchangeIntProperty(type, "Type", true, node);
        }
        return node;
    }
    int32_t type = 0;
    ExchangeIntProperty(type, "Type1", false, node, true);
    // Type1 wins when it is there. A value of 0 falls through to Type, which is where type 0
    // itself is stored.
    if (type == 0)
        ExchangeIntProperty(type, "Type", false, node);
    // The range is tested before the cast to one byte, which would otherwise turn 256 into the
    // valid type 0.
    if (type < 0 || type > 255)
        ThrowBadRecord();
    SlideType = static_cast<uint8_t>(type);
    if (!IsKnownSlideType(*this))
        ThrowBadRecord();
    return node;
}

void CVerse10WithText::ExchangeXml(const char* name, bool save, pugi::xml_node parent)
{
    pugi::xml_node node = CVerse10::ExchangeXml(name, save, parent);
    ExchangeXmlRawString(Text, "strText", save, node);
}

// Expects the list sorted by type and then by number. When the reference is not found, position is
// where it would have to be inserted: with (0,1), (0,3), (1,1) in the list, (0,2) gives position
// 1. For a reference beyond the last entry it is the size of the list.
bool FindVerse10Position(const CVerseArray10WithText& list, const CVerse10& ref, int& position)
{
    position = 0;
    for (const CVerse10WithText& e : list) {
        if (e.SlideType == ref.SlideType && e.Number == ref.Number)
            return true;
        if (e.SlideType > ref.SlideType || (e.SlideType == ref.SlideType && e.Number > ref.Number))
            return false;
        ++position;
    }
    return false;
}

// Looks at entries until one matches and does not stop at a larger one, so unlike
// FindVerse10Position it does not need a sorted list.
bool ContainsVerse10(const CVerseArray10WithText& list, const CVerse10& ref)
{
    return std::any_of(list.begin(), list.end(), [&](const CVerse10WithText& e) {
        return e.SlideType == ref.SlideType && e.Number == ref.Number;
    });
}

int32_t MaxStanzaNumber(const CVerseArray10WithText& list, uint8_t slideType)
{
    // A type that does not occur in the list gives 0, so the result plus one is a usable next
    // number.
    int32_t best = 0;
    for (const CVerse10WithText& e : list)
        if (e.SlideType == slideType)
            best = std::max(best, e.Number);
    return best;
}

void SerializeVerse10WithTextList(CArchive& ar, CVerseArray10WithText& list)
{
    if (ar.IsStoring()) {
        ar.WriteCount(list.size());
        for (const CVerse10WithText& e : list)
            ar << e.Number << e.SlideType << e.Text;
        return;
    }
    uint64_t count = ar.ReadCount();
    // Each element holds at least its number, type and an empty string.
    ar.EnsureAvailable(count * 6);
    list.clear();
    list.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        CVerse10WithText e;
        ar >> e.Number >> e.SlideType >> e.Text;
        list.push_back(e);
    }
}

wxString SubPageSuffix(int32_t sub)
{
    // Sub-pages 2 to 27 get the letters a to z, and 28 goes on with [2]. Values below 2 add
    // nothing to the label.
    if (sub < 2)
        return wxString();
    if (sub <= 27)
        return wxString(wxUniChar('a' + (sub - 2)));
    return wxString::Format("[%d]", sub - 26);
}

wxString InsertTextBreaks(const std::vector<uint8_t>& breakList, const wxString& text)
{
    // The list consists of 8-byte entries, low byte first: the position in the first two bytes and
    // the kind in the last four. Bytes 2 and 3 are not used.
    wxString result = text;
    size_t entries = breakList.size() / 8;
    // Insertions move later positions; work from the back so each entry's position holds.
    std::vector<std::pair<size_t, uint32_t>> breaks;
    // The last entry is left out, so a list of three entries gives two breaks and a list of one
    // gives none.
    for (size_t e = 0; e + 1 < entries; ++e) {
        const uint8_t* p = breakList.data() + e * 8;
        size_t pos = static_cast<size_t>(p[0] | (p[1] << 8));
        uint32_t kind = static_cast<uint32_t>(p[4]) | (static_cast<uint32_t>(p[5]) << 8) |
                        (static_cast<uint32_t>(p[6]) << 16) | (static_cast<uint32_t>(p[7]) << 24);
        breaks.emplace_back(pos, kind);
    }
    // Needs the entries in ascending order of position. With line breaks at 2 and 4, "abcdef"
    // first becomes "abcd|ef" and then "ab|cd|ef", where the bar marks a break. Going forward, the
    // second break would land one character too early.
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        // A position past the end is moved to the end, so the insertions stay within the text.
        size_t pos = std::min(it->first, result.length());
        // Kind 0 inserts a line break, and 1 and 3 insert a form feed. Any other kind puts the
        // form feed in place of the character there, so at the end of the text it does nothing.
        if (it->second == 0)
            result.insert(pos, wxString("\n"));
        else if (it->second == 1 || it->second == 3)
            result.insert(pos, wxString(wxUniChar(12)));
        else if (pos < result.length())
            result[pos] = wxUniChar(12);
    }
    return result;
}

// ---------------------------------------------------------------------------
// CVerse

namespace {
// A slide's own cue data starts without a transition and without an advance target.
void InitSlideCueData(CCueData& data)
{
    data.FGTransition = 0;
    data.FGTransitionSpeed = 0;
    data.Advance = 0;
    data.AdvanceTime = 5000;
    data.AdvanceTarget = -3;
    data.AdvanceTargetUnique = -3;
    data.Soundtrack.PlayTimes = 1;
}
} // namespace

CVerse::CVerse()
{
    // ExchangeXml compares layers with a slide built here and leaves out equal ones, so changing
    // these starting values also changes what a slide without those elements reads back as.
    InitSlideCueData(*this);
}

CVerse::CVerse(uint8_t slideType) : CVerse()
{
    SlideType = slideType;
}

CVerse::CVerse(int32_t chapter, int32_t verse, int32_t startOffset, const wxString& text, int32_t sub) : CVerse()
{
    SlideType = SlideBibleVerse;
    // The shift is done unsigned, so a large verse number cannot overflow a signed value. GetName
    // splits the number again in the same way.
    Number = static_cast<int32_t>((static_cast<uint32_t>(chapter) & 0xFFFF) | (static_cast<uint32_t>(verse) << 16));
    // Note type 1 makes the note follow the page text.
    NoteType = 1;
    FirstBlank = 1;
    StartVerseOffset = startOffset;
    Text = text;
    Sub = sub;
}

wxString CVerse::GetLabel(bool withSub) const
{
    wxString label;
    // Number holds the last verse of the range and the offset leads back to the first. Verse 18 of
    // chapter 3 with an offset of 2 gives 3:16-18.
    if (SlideType == SlideBibleVerse && StartVerseOffset > 0)
        label = wxString::Format("%d:%d-%d", GetChapter(), GetVerse() - StartVerseOffset, GetVerse());
    else
        label = GetName();
    if (withSub)
        label += SubPageSuffix(Sub);
    return label;
}

wxString CVerse::GetPageText() const
{
    // Text may hold either rich or plain text, and its beginning decides which. Plain text is
    // returned as it stands.
    if (Text.StartsWith("{\\rtf1"))
        return g_richTextToPlain(Text, LastBreak, FirstBlank);
    return Text;
}

// Sorts the text into one of three states: 0 no note, 1 the same as the page text, 2 a text of its
// own. In state 1 nothing is stored in Note, so the note shown changes along with the page text.
// Title and blank pages have no automatic note, so a text given to them is kept as their own.
void CVerse::SetNote(const wxString& text)
{
    wxString automatic = IsTitleOrBlank() ? wxString() : GetPageText();
    if (text.empty()) {
        Note.clear();
        NoteType = 0;
    } else if (text == automatic) {
        Note.clear();
        NoteType = 1;
    } else {
        Note = text;
        NoteType = 2;
    }
}

wxString CVerse::GetDisplayNote() const
{
    if (NoteType == 0)
        return wxString();
    if (NoteType == 1)
        return IsTitleOrBlank() ? wxString() : GetPageText();
    return Note;
}

bool SameCueData(const CCueData& a, const CCueData& b)
{
    // The transition and advance parts are base classes, so the casts pick out their own
    // comparisons.
    return static_cast<const CFGTransition&>(a) == static_cast<const CFGTransition&>(b) &&
           static_cast<const CMDAdvance&>(a) == static_cast<const CMDAdvance&>(b) && a.Foreground == b.Foreground &&
           a.Background == b.Background && a.Soundtrack == b.Soundtrack;
}

bool SameSlide(const CVerse& a, const CVerse& b)
{
    // Each field is named here, so a field added to the slide has to be added as well or two
    // slides that differ in it count as equal.
    return a.Number == b.Number && a.SlideType == b.SlideType && a.Text == b.Text && SameCueData(a, b) &&
           a.Note == b.Note && a.NoteType == b.NoteType && a.Sub == b.Sub && a.LastBreak == b.LastBreak &&
           a.NextSymbol == b.NextSymbol && a.FirstBlank == b.FirstBlank && a.SkipPage == b.SkipPage &&
           a.StartVerseOffset == b.StartVerseOffset && a.StageData == b.StageData &&
           a.PageNumber == b.PageNumber && a.Title == b.Title && a.TitleType == b.TitleType;
}

// The order of the fields is the file format, and the loading half has to mirror the storing half
// for each version. Below 20 a record has no text, from 20 to 29 it has plain text, from 30 on the
// full slide, and version 40 adds four more fields. Loading an older record leaves the fields it
// lacks as they were, so it should go into a new slide.
void CVerse::Serialize(CArchive& ar, int version)
{
    if (ar.IsStoring()) {
        ar << Number;
        ar << (version < 30 ? LegacySlideType(SlideType) : SlideType);
        if (version < 20) {
            ar << int32_t{1};
            // The sub-page is stored as a character code, with 1 as 97, the letter a, and 0 for
            // none. Loading takes the 96 off again.
            ar << static_cast<uint16_t>(Sub >= 1 ? Sub + 96 : 0);
            ar << int32_t{0} << int32_t{0};
            ar.WriteCount(0);
            return;
        }
        ar << Sub;
        if (version < 30) {
            // An empty break list is written because the reader of these versions expects one
            // before the text.
            ar.WriteCount(0);
            ar << GetPageText();
            return;
        }
        ar << Text << Title << TitleType << Note << NoteType << LastBreak << NextSymbol << FirstBlank;
        if (version >= 40)
            ar << SkipPage << StartVerseOffset << FGTransition << FGTransitionSpeed;
        ar << PageNumber;
        ar << Advance << AdvanceTime << AdvanceTarget << AdvanceTargetUnique;
        Foreground.Store(ar);
        Background.Store(ar);
        Soundtrack.Store(ar);
        StageData.Store(ar, version);
        return;
    }
    ar >> Number;
    ar >> SlideType;
    // The type is checked at once, so a damaged record is refused before the rest of it is read.
    if (!IsKnownSlideType(*this))
        ThrowBadRecord();
    if (version < 20) {
        int32_t kind = 0;
        ar >> kind;
        if (kind < 1 || kind > 4)
            ThrowBadRecord();
        uint16_t letter = 0;
        ar >> letter;
        if (letter == 0)
            Sub = 0;
        else if (letter >= 97)
            Sub = letter - 96;
        else
            ThrowBadRecord();
        int32_t unused = 0;
        ar >> unused >> unused;
        uint64_t words = ar.ReadCount();
        ar.EnsureAvailable(words * 2);
        // The words have no use here but must be read, because the next record starts right after
        // them.
        for (uint64_t i = 0; i < words; ++i) {
            uint16_t w = 0;
            ar >> w;
        }
        return;
    }
    ar >> Sub;
    if (version < 30) {
        uint64_t breaks = ar.ReadCount();
        ar.EnsureAvailable(breaks * 8);
        std::vector<uint8_t> skipped(8);
        for (uint64_t i = 0; i < breaks; ++i)
            ar.Read(skipped.data(), 8);
        ar >> Text;
        // In these versions vertical tabs and form feeds mark breaks inside the text. Both become
        // plain line breaks, and the separate break entries above are skipped.
        Text.Replace(wxString(wxUniChar(11)), "\n");
        Text.Replace(wxString(wxUniChar(12)), "\n");
        return;
    }
    ar >> Text >> Title >> TitleType >> Note >> NoteType >> LastBreak >> NextSymbol >> FirstBlank;
    if (version >= 40)
        ar >> SkipPage >> StartVerseOffset >> FGTransition >> FGTransitionSpeed;
    ar >> PageNumber;
    ar >> Advance >> AdvanceTime >> AdvanceTarget >> AdvanceTargetUnique;
    Foreground.Load(ar);
    Background.Load(ar);
    Soundtrack.Load(ar);
    StageData.Load(ar, version);
}

void CVerse::ExchangeXml(CItem* cue, const char* name, bool save, pugi::xml_node parent,
                         const wxString& mediaFolder, int version)
{
    pugi::xml_node node = CVerse10::ExchangeXml(name, save, parent);
    ExchangeXmlString(Title, "Title", save, node);
    ExchangeIntProperty(TitleType, "TitleType", save, node);
    if (!save && TitleType != 0 && TitleType != 1)
        TitleType = 0;
    ExchangeXmlString(Note, "Note", save, node);
    ExchangeIntProperty(NoteType, "NoteType", save, node);
    // In files before version 40 a note type of 0 is taken as the automatic note, so these slides
    // show their page text as the note.
    if (!save && version < 40 && NoteType == 0)
        NoteType = 1;
    if (!save && !IsKnownSlideType(*this))
        ThrowBadRecord();
    ExchangeIntProperty(Sub, "Sub", save, node);
    ExchangeIntProperty(NextSymbol, "NextSymbol", save, node, true);
    ExchangeIntProperty(LastBreak, "LastBreak", save, node, true);
    ExchangeIntProperty(FirstBlank, "FirstBlank", save, node, true);
    ExchangeIntProperty(SkipPage, "SkipPage", save, node, true);
    // Saving leaves out an offset of 0, while loading still looks for the element.
    if (!save || StartVerseOffset != 0)
        ExchangeIntProperty(StartVerseOffset, "StartVerseOffset", save, node, true);
    ExchangeIntProperty(FGTransition, "FGTransition", save, node, true);
    ExchangeIntProperty(FGTransitionSpeed, "FGTransitionSpeed", save, node, true);
    ExchangeXmlString(Text, "Text", save, node);
    if (!save && Text.StartsWith("{\\rtf1"))
        Text.Replace("\\line", "\n");
    // A layer that is as a new slide has it (the advance, which its foreground element
    // carries, too) is left out of a current file: a reader that finds no element keeps
    // the new slide's values, so the slide reads back the same. Songs of many stanzas
    // would otherwise store three records of defaults for every page.
    static const CVerse fresh;
    // This is one condition for all three layers: a slide whose advance differs from a new slide's
    // gets all of them written, even those with default values. When loading it is false, so each
    // layer is read.
    const bool leaveOutDefaults = save && version >= 40 &&
                                  static_cast<const CMDAdvance&>(*this) == static_cast<const CMDAdvance&>(fresh);
    if (!(leaveOutDefaults && Foreground == fresh.Foreground))
        Foreground.ExchangeXml(cue, this, "Foreground", save, node, mediaFolder, version, false);
    if (!(leaveOutDefaults && Background == fresh.Background))
        Background.ExchangeXml(cue, this, "Background", save, node, mediaFolder, version, true);
    if (!(leaveOutDefaults && Soundtrack == fresh.Soundtrack))
        Soundtrack.ExchangeXml(cue, this, "Soundtrack", save, node, mediaFolder, version, false);
    StageData.ExchangeXml("StageData", save, node, version);
    ExchangeXmlString(PageNumber, "PageNumber", save, node, true);
}

// ---------------------------------------------------------------------------
// CVerseArray

CVerse& CVerseArray::ElementAt(int index)
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return m_slides[static_cast<size_t>(index)];
}

const CVerse& CVerseArray::ElementAt(int index) const
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return m_slides[static_cast<size_t>(index)];
}

// Growing adds new slides with their starting values, and shrinking drops slides from the end. The
// second argument is ignored.
void CVerseArray::SetSize(int count, int)
{
    if (count < 0)
        throw CInvalidArgException();
    m_slides.resize(static_cast<size_t>(count));
}

void CVerseArray::InsertAt(int index, const CVerse& slide, int n)
{
    if (n < 1 || index < 0)
        throw CInvalidArgException();
    const CVerse copy = slide;   // the slide may live in this array
    // An index past the end fills the gap with new slides. With 3 slides, inserting 2 at index 5
    // makes 7: slides 3 and 4 are new, 5 and 6 are the copies.
    if (index >= GetSize()) {
        SetSize(index + n);
        for (int i = index; i < index + n; ++i)
            m_slides[static_cast<size_t>(i)] = copy;
        return;
    }
    m_slides.insert(m_slides.begin() + index, static_cast<size_t>(n), copy);
}

int CVerseArray::Add(const CVerse& slide)
{
    m_slides.push_back(slide);
    return GetSize() - 1;
}

void CVerseArray::RemoveAt(int index, int count)
{
    // A count of 0 is allowed and removes nothing. A range that runs past the end is refused
    // whole, not shortened.
    if (index < 0 || count < 0 || index + count > GetSize())
        throw CInvalidArgException();
    m_slides.erase(m_slides.begin() + index, m_slides.begin() + index + count);
}

// Returns the smallest number from 1 up that no main page of this type has, so gaps are filled: 1,
// 2 and 4 in use give 3. Sub-pages and pages numbered 0 are not counted.
int32_t CVerseArray::GetFreeNumber(uint8_t slideType) const
{
    std::vector<int32_t> used;
    for (const CVerse& s : m_slides)
        if (s.SlideType == slideType && s.Sub == 0 && s.Number != 0)
            used.push_back(s.Number);
    int32_t n = 1;
    while (std::find(used.begin(), used.end(), n) != used.end())
        ++n;
    return n;
}

int CVerseArray::AppendBlankPage()
{
    CVerse slide(SlideBlank);
    // The number is chosen before the slide is added, so the new slide does not take part in the
    // search.
    slide.Number = GetFreeNumber(SlideBlank);
    slide.NoteType = 0;
    slide.Background.SourceType = kSourceInheritCue;
    return Add(slide);
}

void CVerseArray::InsertTitlePage(int index)
{
    CVerse slide(SlideTitle);
    slide.Number = GetFreeNumber(SlideTitle);
    slide.Background.SourceType = kSourceInheritCue;
    InsertAt(index, slide);
}

void CVerseArray::InsertBlankPage(int index)
{
    CVerse slide(SlideBlank);
    slide.Number = GetFreeNumber(SlideBlank);
    slide.Background.SourceType = kSourceInheritCue;
    InsertAt(index, slide);
}

int CVerseArray::AppendBiblePage(int32_t chapter, int32_t verse, int32_t startOffset, const wxString& text,
                                 const wxString& pageNumber)
{
    CVerse slide(chapter, verse, startOffset, text, 0);
    slide.PageNumber = pageNumber;
    return Add(slide);
}

void CVerseArray::NumberTitleAndBlankPages()
{
    for (CVerse& s : m_slides) {
        // Each number is set before the next page is looked at, so two unnumbered blank pages get
        // different numbers. Sub-pages are passed over.
        if (s.IsTitleOrBlank() && s.Number == 0 && s.Sub == 0)
            s.Number = GetFreeNumber(s.SlideType);
    }
}

void CVerseArray::Serialize(CArchive& ar, int version)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_slides.size());
        for (CVerse& s : m_slides)
            s.Serialize(ar, version);
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count < 0 || count > kMaxStoredSlides)
        ThrowBadRecord();
    // The smallest slide record (versions 20 to 29, empty text) is 12 bytes.
    ar.EnsureAvailable(static_cast<uint64_t>(count) * 12);
    // The slides are charged to the load budget after the count has passed both checks and before
    // the memory for them is taken.
    CLoadBudget::Charge(static_cast<uint64_t>(count));
    std::vector<CVerse> slides(static_cast<size_t>(count));
    for (CVerse& s : slides)
        s.Serialize(ar, version);
    // The old slides are replaced only here, after the last record has been read without an
    // exception.
    m_slides = std::move(slides);
}

void CVerseArray::ExchangeXml(CItem* cue, const char* name, bool save, pugi::xml_node parent,
                              const wxString& mediaFolder, int version)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node)
        ThrowBadRecord();
    int32_t count = GetSize();
    ExchangeIntProperty(count, "ArraySize", save, node);
    if (!save) {
        const size_t children = CountXmlChildren(node);
        // Each slide has an element of its own below this node, so a count above the number of
        // children is refused before the list is created.
        if (count < 0 || count > kMaxStoredSlides || static_cast<size_t>(count) > children)
            ThrowBadRecord();
        std::vector<CVerse> slides(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            slides[static_cast<size_t>(i)].ExchangeXml(cue, ("Element" + std::to_string(i)).c_str(), false, node,
                                                      mediaFolder, version);
        m_slides = std::move(slides);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        m_slides[static_cast<size_t>(i)].ExchangeXml(cue, ("Element" + std::to_string(i)).c_str(), true, node,
                                                    mediaFolder, version);
}

// Writes the type of the source cue and then the slides into a memory block. ReadSlidesFromGlobal
// reads them in the same order, and both use version 40, so the two have to be changed together.
std::vector<uint8_t> CopySlidesToGlobal(CVerseArray& slides, int32_t sourceCueType)
{
    CMemFile file(4096);
    {
        CArchive ar(&file, CArchive::store);
        ar << sourceCueType;
        slides.Serialize(ar, 40);
    }
    // The archive has gone out of scope by now, so it is finished with the file before the bytes
    // are taken from it.
    return file.Detach();
}

void ReadSlidesFromGlobal(const std::vector<uint8_t>& block, CVerseArray& slides, int32_t& sourceCueType)
{
    CMemFile file(block.data(), block.size());
    CArchive ar(&file, CArchive::load);
    ar >> sourceCueType;
    slides.Serialize(ar, 40);
}
