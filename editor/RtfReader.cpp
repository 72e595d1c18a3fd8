/*
 * Turns RTF text into the runs, paragraph styles, fields and pictures of a CTextDocument. ReadRtf
 * checks the opening signature and hands the text to an RtfReader, whose Run walks it once,
 * copying the format state when a group opens and dropping the copy when it closes. Control words
 * pass through ControlAt to Word, which changes the state on top of the stack; characters pass
 * through Char, which routes them by destination, to Emit. Two buffers sit between: m_bytes must
 * be decoded before the font changes, and m_pending must reach the document before a mark, object
 * or field end is placed by its length.
 */
#include "editor/Rtf.h"

#include "platform/CodePage.h"

#include <wx/strconv.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Deeper nesting than any editor writes; a file beyond it is refused rather than
// growing the group stack without bound.
constexpr size_t kMaxGroupDepth = 1000;

// Where the characters of a group go. Text alone reaches the document; Skip and Background drop
// them, and the others gather them for a table, a field instruction, a shape property or a
// picture.
enum class Dest { Text, Skip, FontTable, ColorTable, FieldInst, Background, ShapeName, ShapeValue, Picture };

// The charset decides how \'hh bytes in this font are decoded, see CurrentCodePage.
struct FontEntry {
    wxString name;
    int charset = 0;
};

// An entry that ends without \red, \green or \blue stays automatic, as the customary empty first
// entry does. The colour is held as 0x00BBGGRR.
struct ColorEntry {
    bool automatic = true;
    uint32_t color = 0;
};

// Everything that a group inherits on opening and gives back on closing. Whatever must outlast a
// group, such as the font table or the name of a shape property, belongs in RtfReader itself.
struct State {
    Dest dest = Dest::Text;
    RunFormat rf;
    // The font number is kept beside the face in rf because the code page is looked up by number.
    // -1 finds no font, so the document's code page applies.
    int font = -1;
    ParaStyle ps;
    // The raw RTF values stay here because UpdateIndents and UpdateLineSpacing need both halves of
    // a pair, and the two words can come in either order.
    int li = 0, fi = 0;          // RTF indents: left of later lines, first line relative to it
    int sl = 0;
    int slmult = 0;
    int uc = 1;
    int field = -1;              // open field this group belongs to
};

// depth is the stack size inside the group that holds \field, so the field is over once the stack
// is smaller. start stays -1 until the first result character is emitted, which marks a field
// without text.
struct OpenField {
    int depth = 0;
    std::string inst;
    long start = -1;
};

// Code page of a font character set; 0 means the document's code page.
int CodePageOfCharset(int charset)
{
    // Charset 0 has no entry, so bytes in such a font follow \ansicpg; charset 204, for example,
    // selects 1251 whatever the document says.
    static const std::map<int, int> table = {
        {77, 10000}, {128, 932}, {129, 949}, {134, 936}, {136, 950}, {161, 1253}, {162, 1254},
        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}};
    auto it = table.find(charset);
    return it == table.end() ? 0 : it->second;
}

wxString DecodeBytes(const std::string& bytes, int codePage)
{
    // Code page 1252 goes straight to our own decoder, which is also the fallback when the
    // platform lacks the converter or the bytes do not convert.
    if (codePage != 1252 && codePage > 0) {
        wxCSConv conv(wxString::Format("CP%d", codePage));
        if (conv.IsOk()) {
            wxString s(bytes.data(), conv, bytes.size());
            // An empty result means the conversion failed, since FlushBytes never passes an empty
            // string.
            if (!s.empty())
                return s;
        }
    }
    return DecodeWindows1252(bytes);
}

// Destinations whose content is not text of the document.
bool IsSkippedDestination(const std::string& word)
{
    // Word tests the destinations it handles itself before asking this list, so a word placed here
    // has no effect if an earlier branch there takes it.
    static const std::set<std::string> skipped = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "object", "themedata", "colorschememapping",
        "latentstyles", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
        "datastore", "pgdsctbl", "revtbl", "filetbl", "nonshppict", "shp", "shpinst",
        "private", "template", "xe", "tc", "bkmkstart", "bkmkend", "userprops", "docvar",
        "annotation", "atnid", "atnauthor", "objdata", "pn", "pntext"};
    return skipped.count(word) != 0;
}

// One reader serves one call of Run: the stack, the tables and the buffers are not reset between
// runs. It holds references to the source and the document, so both must outlive it.
class RtfReader {
public:
    RtfReader(const std::u32string& src, CTextDocument& doc, RtfPageSettings* page)
        : m_src(src), m_doc(doc), m_page(page) {}

    // False, with the reason, when the text is refused.
    bool Run(wxString* error)
    {
        // This bottom entry stands for the state outside the outermost group, so S() is valid from
        // the first character on.
        m_stack.push_back(State{});
        m_stack.back().rf = DefaultRun();
        m_lastRun = m_stack.back().rf;
        size_t i = 0;
        const size_t n = m_src.size();
        while (i < n) {
            const char32_t c = m_src[i];
            if (c == U'{') {
                // The first entry is the state outside every group.
                if (m_stack.size() > kMaxGroupDepth) {
                    if (error)
                        *error = wxString::Format("RTF groups nested deeper than %zu levels at character %zu",
                                                  kMaxGroupDepth, i);
                    return false;
                }
                // The waiting bytes belong to the outer group and its font, so they are decoded
                // before the copy is pushed.
                FlushBytes();
                m_stack.push_back(m_stack.back());
                ++i;
            } else if (c == U'}') {
                // Same order as above: the bytes must be decoded and emitted while the closing
                // group's font, format and destination are still on top.
                FlushBytes();
                CloseGroup();
                ++i;
                // A closing brace too many has removed the bottom entry. Nothing may call S() from
                // here on, so reading ends.
                if (m_stack.empty())
                    break;
            } else if (c == U'\\') {
                i = ControlAt(i + 1);
            } else if (c == U'\r' || c == U'\n') {
                ++i;
            } else {
                ++i;
                // Fallback characters are dropped before Char sees them, so the "?" between the
                // two halves of a surrogate pair does not break the pair.
                if (Skipping())
                    continue;
                FlushBytes();
                Char(c);
            }
        }
        FlushBytes();
        // Groups left open by a truncated text are closed here, so their fields and pictures are
        // still finished.
        while (m_stack.size() > 1)
            CloseGroup();
        FlushText();
        // The closing paragraph mark, in the format the content ended with.
        const long pos = m_doc.Length();
        // m_doc.Length() must already include all pending text, which is why FlushText comes first
        // and pos is taken after it.
        m_doc.Insert(pos, std::u32string(1, kParagraphEnd), m_doc.InternRun(m_lastRun));
        const uint32_t para = m_doc.InternPara(m_lastPara);
        m_doc.SetParaIndexOfParagraph(pos, para);
        // The position after the closing mark gets the same paragraph format as the paragraph the
        // mark ends.
        m_doc.SetParaIndexOfParagraph(m_doc.Length(), para);
        m_doc.SetCaretFormat(m_doc.InternRun(m_lastRun));
        return true;
    }

private:
    State& S() { return m_stack.back(); }

    RunFormat DefaultRun() const
    {
        RunFormat rf;
        // 240 twips are 12 points, the size RTF assumes when no \fs is given.
        rf.height = 240;
        rf.autoColor = true;
        rf.color = 0;
        // The font table may not have been read yet, in which case the face stays as RunFormat
        // sets it. The next \plain looks it up again.
        ApplyFont(rf, m_defaultFont);
        return rf;
    }

    // A number missing from the font table leaves the face and charset as they were.
    void ApplyFont(RunFormat& rf, int font) const
    {
        auto it = m_fonts.find(font);
        if (it != m_fonts.end()) {
            rf.face = it->second.name;
            rf.charSet = uint8_t(it->second.charset);
        }
    }

    // Asking also consumes: each call that returns true uses up one fallback character. Call it
    // once per source item, and before any test that could cut the call short.
    bool Skipping()
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return true;
        }
        return false;
    }

    void CloseGroup()
    {
        // Fields and pictures below take their positions from the document length, so the pending
        // text has to go in first.
        FlushText();
        if (m_stack.empty())
            return;
        // The state is copied out before the pop because the steps below need both the closed
        // group and, through S(), its parent.
        const State closed = m_stack.back();
        m_stack.pop_back();
        const int depth = int(m_stack.size());
        // The formats in force when the document ends go to its closing paragraph mark.
        if (m_stack.size() == 1 && closed.dest == Dest::Text) {
            m_lastRun = closed.rf;
            m_lastPara = closed.ps;
        }
        // Close fields whose group has ended.
        while (!m_fields.empty() && m_fields.back().depth > depth) {
            OpenField f = m_fields.back();
            m_fields.pop_back();
            FinishField(f);
        }
        // Each font usually sits in a group of its own inside the table; this catches a name that
        // ended without its semicolon.
        if (!m_stack.empty() && closed.dest == Dest::FontTable && S().dest == Dest::FontTable)
            CommitFontName();
        // Groups nested in the picture inherit its destination, so only the one whose parent is
        // not a picture completes it.
        if (closed.dest == Dest::Picture && !m_stack.empty() && S().dest != Dest::Picture)
            FinishPicture(closed);
        // Name and value arrive in sibling groups, hence the two members. The value is a decimal
        // 0x00BBGGRR number: 255 is pure red.
        if (closed.dest == Dest::ShapeValue && m_shapeName == "fillColor" && m_page && !m_shapeValue.empty()) {
            m_page->pageColor = uint32_t(std::strtoul(m_shapeValue.c_str(), nullptr, 10)) & 0xFFFFFF;
            m_page->hasPageColor = true;
        }
    }

    // Runs when the outermost picture group has closed; closed supplies the format of the object's
    // character, while S() is already the surrounding group.
    void FinishPicture(const State& closed)
    {
        // The data is moved out and m_pict reset at once, so that no early return below leaves old
        // bytes for the next picture.
        PictureInfo info = std::move(m_pict);
        m_pict = PictureInfo{};
        // Formats other than PNG and JPEG are left out, and so is a picture whose surrounding
        // group is not document text.
        if (!(info.png || info.jpeg) || S().dest != Dest::Text)
            return;
        std::shared_ptr<const TextPicture> picture = DecodeTextPicture(std::move(info.data));
        if (!picture)
            return;   // a picture that does not decode is left out
        TextObject object;
        object.pos = m_doc.Length();
        // Without a goal size a pixel counts as 15 twips, that is 1440 twips to the inch at 96
        // pixels: 200 pixels become 3000 twips. \picscalex50 would then halve that to 1500.
        object.width = info.wGoal > 0 ? info.wGoal : picture->pixelWidth * 15;
        object.height = info.hGoal > 0 ? info.hGoal : picture->pixelHeight * 15;
        if (info.scaleX > 0)
            object.width = int(int64_t(object.width) * info.scaleX / 100);
        if (info.scaleY > 0)
            object.height = int(int64_t(object.height) * info.scaleY / 100);
        // The 64-bit product keeps the scaling from overflowing, and the clamp keeps even a tiny
        // scale from giving a size of zero.
        object.width = std::clamp(object.width, 1, kMaxLayoutTwips);
        object.height = std::clamp(object.height, 1, kMaxLayoutTwips);
        object.picture = std::move(picture);
        m_doc.AddObject(object, m_doc.InternRun(closed.rf));
        m_lastRun = S().rf;
        m_lastPara = S().ps;
    }

    void FinishField(const OpenField& f)
    {
        // Our own fields carry "TAG <id>"; other fields keep only their result text.
        const size_t at = f.inst.find("TAG ");
        if (at == std::string::npos || f.start < 0)
            return;
        // For "TAG 12" the search gives 0, and the number is read from offset 4, giving 12. A
        // missing or zero number yields no field, nor does an empty result.
        const int id = std::atoi(f.inst.c_str() + at + 4);
        if (id != 0 && m_doc.Length() > f.start)
            m_doc.AddField({id, f.start, m_doc.Length()});
    }

    // Stores the name gathered so far under the current number. It is called at the semicolon, at
    // the next \f and at the end of the entry's group; the later calls find an empty name and do
    // nothing.
    void CommitFontName()
    {
        wxString name = m_fontName;
        name.Trim(true).Trim(false);
        if (name.EndsWith(";"))
            name.RemoveLast();
        // The first definition of a number wins. A name that came before any \f has number -1 and
        // is dropped.
        if (m_fontNumber >= 0 && !name.empty() && !m_fonts.count(m_fontNumber))
            m_fonts[m_fontNumber] = {name, m_fontCharset};
        m_fontName.clear();
    }

    int CurrentCodePage() const
    {
        auto it = m_fonts.find(m_stack.back().font);
        if (it != m_fonts.end()) {
            const int cp = CodePageOfCharset(it->second.charset);
            if (cp != 0)
                return cp;
        }
        return m_codePage;
    }

    // Bytes are gathered rather than decoded singly because a character may take two: \'82\'a0 in
    // code page 932 is the one character U+3042. Call this before anything that changes the font,
    // the destination or the group.
    void FlushBytes()
    {
        if (m_bytes.empty())
            return;
        // The buffer is emptied before Char runs, so the same bytes cannot be decoded twice.
        const std::string bytes = std::move(m_bytes);
        m_bytes.clear();
        const wxString text = DecodeBytes(bytes, CurrentCodePage());
        for (auto it = text.begin(); it != text.end(); ++it)
            Char(char32_t((*it).GetValue()));
    }

    // Takes one decoded character and hands it to the destination of the current group; only Text
    // goes on to Emit.
    void Char(char32_t c)
    {
        State& s = S();
        switch (s.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (c == U';') {
                CommitFontName();
                return;
            }
            m_fontName += wxUniChar(static_cast<wxUint32>(c));
            return;
        case Dest::ColorTable:
            if (c == U';') {
                // The semicolon closes an entry, so the position in m_colors is the number \cf
                // uses.
                m_colors.push_back(m_color);
                m_color = ColorEntry{};
            }
            return;
        case Dest::FieldInst:
            // An instruction belongs to the innermost open field. Characters past ASCII are
            // dropped, as only the tag and its digits are read from it.
            if (!m_fields.empty() && c < 0x80)
                m_fields.back().inst.push_back(char(c));
            return;
        case Dest::Background:
            return;
        case Dest::Picture: {
            int v = -1;
            if (c >= U'0' && c <= U'9') v = int(c - U'0');
            else if (c >= U'a' && c <= U'f') v = int(c - U'a' + 10);
            else if (c >= U'A' && c <= U'F') v = int(c - U'A' + 10);
            // Anything but a hex digit is passed over, and once the size limit is reached further
            // digits are ignored.
            if (v < 0 || m_pict.data.size() >= kMaxPictureBytes)
                return;
            if (m_pict.half >= 0) {
                // The first digit of a pair waits in half: "8" then "9" gives 8 << 4 | 9, the byte
                // 0x89.
                m_pict.data.push_back(char(m_pict.half << 4 | v));
                m_pict.half = -1;
            } else {
                m_pict.half = v;
            }
            return;
        }
        case Dest::ShapeName:
            if (c < 0x80 && m_shapeName.size() < 64)
                m_shapeName.push_back(char(c));
            return;
        case Dest::ShapeValue:
            if (c < 0x80 && m_shapeValue.size() < 64)
                m_shapeValue.push_back(char(c));
            return;
        case Dest::Text:
            break;
        }
        // Surrogate pairs written as two \u values join into one character.
        if (c >= 0xD800 && c <= 0xDBFF) {
            m_highSurrogate = c;
            return;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            if (m_highSurrogate == 0)
                return;
            c = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (c - 0xDC00);
        }
        // A high half followed by an ordinary character is forgotten here, so it cannot pair with
        // a later low half.
        m_highSurrogate = 0;
        Emit(c);
    }

    void Emit(char32_t c)
    {
        State& s = S();
        // Characters in one format go into the document together.
        if (!m_pending.empty() && !(s.rf == m_pendingFormat))
            FlushText();
        // The field begins at its first emitted character, which may still be behind text in
        // m_pending; that is why the pending length is added.
        if (s.field >= 0 && s.field < int(m_fields.size()) && m_fields[size_t(s.field)].start < 0)
            m_fields[size_t(s.field)].start = m_doc.Length() + long(m_pending.size());
        if (m_pending.empty())
            m_pendingFormat = s.rf;
        m_pending.push_back(c);
        // The mark must be in the document before its paragraph can be given a style. A paragraph
        // thus takes the format in force at its end, not at its start.
        if (c == kParagraphEnd) {
            FlushText();
            m_doc.SetParaIndexOfParagraph(m_doc.Length() - 1, m_doc.InternPara(s.ps));
        }
        m_lastRun = s.rf;
        m_lastPara = s.ps;
    }

    void FlushText()
    {
        if (m_pending.empty())
            return;
        m_doc.Insert(m_doc.Length(), m_pending, m_doc.InternRun(m_pendingFormat));
        m_pending.clear();
    }

    // RTF measures the first line from the left indent, the document measures the later lines from
    // the first. With \li720 and \fi-360, startIndent is 360 and offset is 360.
    void UpdateIndents(State& s)
    {
        s.ps.startIndent = s.li + s.fi;
        s.ps.offset = -s.fi;
    }

    // Runs after \sl and again after \slmult: \sl360 alone means at least 360 twips, and \slmult1
    // then turns it into one and a half lines.
    void UpdateLineSpacing(State& s)
    {
        ParaStyle& ps = s.ps;
        ps.lineSpacing = 0;
        if (s.sl == 0) {
            ps.lineSpacingRule = LineSpacingSingle;
        } else if (s.slmult) {
            if (s.sl == 240) {
                ps.lineSpacingRule = LineSpacingSingle;
            } else if (s.sl == 360) {
                ps.lineSpacingRule = LineSpacingOneAndHalf;
            } else if (s.sl == 480) {
                ps.lineSpacingRule = LineSpacingDouble;
            } else {
                ps.lineSpacingRule = LineSpacingTwentieths;
                // A multiple counts 240 to the line and the document counts 20, hence the 12:
                // \sl300 becomes 25 twentieths, or 1.25 lines.
                ps.lineSpacing = s.sl / 12;
            }
        } else if (s.sl > 0) {
            ps.lineSpacingRule = LineSpacingAtLeast;
            ps.lineSpacing = s.sl;
        } else {
            ps.lineSpacingRule = LineSpacingExactly;
            // RTF marks an exact height by a negative number, the document by the rule, so the
            // sign is removed.
            ps.lineSpacing = -s.sl;
        }
    }

    ColorEntry ColorAt(int index) const
    {
        // An index outside the table counts as the automatic colour.
        if (index < 0 || index >= int(m_colors.size()))
            return ColorEntry{};
        return m_colors[size_t(index)];
    }

    // Reads a control word or symbol starting after the backslash; returns the next index.
    size_t ControlAt(size_t i)
    {
        const size_t n = m_src.size();
        if (i >= n)
            return i;
        const char32_t c = m_src[i];
        if (c == U'\'') {
            unsigned value = 0;
            size_t k = i + 1;
            for (int d = 0; d < 2 && k < n; ++d, ++k) {
                const char32_t h = m_src[k];
                unsigned v;
                if (h >= U'0' && h <= U'9')
                    v = h - U'0';
                else if (h >= U'a' && h <= U'f')
                    v = h - U'a' + 10;
                else if (h >= U'A' && h <= U'F')
                    v = h - U'A' + 10;
                else
                    break;
                value = value * 16 + v;
            }
            if (!Skipping() && S().dest != Dest::Skip)
                m_bytes.push_back(char(value));
            return k;
        }
        if (!((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) {
            // A control symbol counts as one fallback character, whichever symbol it is.
            const bool skip = Skipping();
            switch (c) {
            case U'*':
                // Remembered for the next control word, which may then be treated as an optional
                // destination.
                m_star = true;
                break;
            case U'~':
                if (!skip) { FlushBytes(); Char(0x00A0); }
                break;
            case U'_':
                if (!skip) { FlushBytes(); Char(0x2011); }
                break;
            case U'-':
                break;
            case U'\n':
            case U'\r':
                if (!skip) { FlushBytes(); Char(kParagraphEnd); }
                break;
            case U'{':
            case U'}':
            case U'\\':
                if (!skip) { FlushBytes(); Char(c); }
                break;
            default:
                break;
            }
            return i + 1;
        }
        size_t k = i;
        std::string word;
        while (k < n && ((m_src[k] >= U'a' && m_src[k] <= U'z') || (m_src[k] >= U'A' && m_src[k] <= U'Z')))
            word.push_back(char(m_src[k++]));
        bool hasParam = false;
        bool negative = false;
        long param = 0;
        if (k < n && m_src[k] == U'-') {
            negative = true;
            ++k;
        }
        while (k < n && m_src[k] >= U'0' && m_src[k] <= U'9') {
            hasParam = true;
            param = param * 10 + long(m_src[k++] - U'0');
            // Capping at each digit keeps the sum within a 32-bit long, as 100000000 * 10 + 9
            // still fits, and lets the later cast to int hold.
            if (param > 100000000)
                param = 100000000;
        }
        if (negative)
            param = -param;
        // One space after a control word is its delimiter and not text; a second space is.
        if (k < n && m_src[k] == U' ')
            ++k;
        const bool star = m_star;
        m_star = false;
        if (word != "u" && word != "bin")
            FlushBytes();
        if (S().dest == Dest::Skip)
            return k;
        if (word == "bin") {
            // Binary data in the text: skip it.
            return std::min(n, k + size_t(std::max(0L, param)));
        }
        if (Skipping() && word != "u")
            return k;
        Word(word, hasParam, int(param), star);
        return k;
    }

    // The order of the tests matters: destinations handled here come first, then skipped ones,
    // then table contents, and only then words that act on document text. A new word must go into
    // the block of the destination where it applies.
    void Word(const std::string& w, bool hasParam, int p, bool star)
    {
        State& s = S();
        // A bare \b or \b1 switches on, \b0 switches off.
        const bool on = !hasParam || p != 0;

        // Destinations
        if (w == "fonttbl") { s.dest = Dest::FontTable; m_fontNumber = -1; return; }
        if (w == "colortbl") { s.dest = Dest::ColorTable; m_color = ColorEntry{}; return; }
        // Usually written as \*\fldinst, so it has to be recognised before the star test below
        // would skip it.
        if (w == "fldinst") { s.dest = Dest::FieldInst; return; }
        if (w == "fldrslt") { s.dest = Dest::Text; return; }
        if (w == "field") {
            // The stack size taken here is what CloseGroup compares against, and the index stored
            // in the state is inherited by the result group.
            m_fields.push_back({int(m_stack.size()), std::string(), -1});
            s.field = int(m_fields.size()) - 1;
            return;
        }
        // Pictures: the PNG or JPEG data of \pict, also inside \shppict (whose
        // \nonshppict twin is a copy for old readers and skipped).
        if (w == "shppict" && s.dest == Dest::Text)
            return;
        if (w == "pict" && s.dest == Dest::Text) {
            s.dest = Dest::Picture;
            m_pict = PictureInfo{};
            return;
        }
        // Nothing in a picture group reaches the format words below. Starred groups inside it are
        // skipped, because letters a to f in their text would otherwise be taken for picture data.
        if (s.dest == Dest::Picture) {
            if (w == "pngblip") m_pict.png = true;
            else if (w == "jpegblip") m_pict.jpeg = true;
            else if (w == "picwgoal") m_pict.wGoal = p;
            else if (w == "pichgoal") m_pict.hGoal = p;
            else if (w == "picscalex") m_pict.scaleX = p;
            else if (w == "picscaley") m_pict.scaleY = p;
            else if (IsSkippedDestination(w) || star) s.dest = Dest::Skip;
            return;
        }
        // The page colour is the fill colour of the background shape; nothing else of it is kept.
        if (w == "background" && star) {
            s.dest = Dest::Background;
            return;
        }
        // This must precede the skip list, which contains \shp and \shpinst: the fill colour lies
        // inside both.
        if (s.dest == Dest::Background || s.dest == Dest::ShapeName || s.dest == Dest::ShapeValue) {
            if (w == "sn") {
                s.dest = Dest::ShapeName;
                m_shapeName.clear();
            } else if (w == "sv") {
                s.dest = Dest::ShapeValue;
                m_shapeValue.clear();
            }
            return;
        }
        if (IsSkippedDestination(w) || star) {
            s.dest = Dest::Skip;
            return;
        }

        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                // The name before a new number is stored first, which also covers tables that list
                // fonts without a group for each.
                CommitFontName();
                m_fontNumber = p;
                m_fontCharset = 0;
            } else if (w == "fcharset") {
                m_fontCharset = p;
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            // Each word replaces its own byte and keeps the others: \red255\green128\blue0 gives
            // 0x0080FF.
            if (w == "red") { m_color.automatic = false; m_color.color = (m_color.color & 0xFFFF00) | uint32_t(p & 0xFF); }
            else if (w == "green") { m_color.automatic = false; m_color.color = (m_color.color & 0xFF00FF) | (uint32_t(p & 0xFF) << 8); }
            else if (w == "blue") { m_color.automatic = false; m_color.color = (m_color.color & 0x00FFFF) | (uint32_t(p & 0xFF) << 16); }
            return;
        }
        if (s.dest == Dest::FieldInst)
            return;

        // Document
        if (w == "ansicpg") { if (p > 0) m_codePage = p; return; }
        if (w == "deff") { m_defaultFont = p; return; }
        if (w == "uc") { s.uc = std::max(0, p); return; }
        if (w == "u") {
            // Bytes given before it come first.
            FlushBytes();
            m_skipChars = 0;
            // A signed 16-bit number, or from some writers a whole code point; a number
            // past the last code point is no character (its fallback is still skipped).
            const long code = p >= 0 ? long(p) : p >= -32768 ? long(p) + 65536 : -1;
            if (code >= 0 && code <= 0x10FFFF)
                Char(char32_t(code));
            m_skipChars = s.uc;
            return;
        }
        // Without a page to fill, these words match nothing further down and are ignored.
        if (m_page) {
            if (w == "paperw") { m_page->width = p; return; }
            if (w == "paperh") { m_page->height = p; return; }
            if (w == "margl") { m_page->left = p; m_page->hasMargins = true; return; }
            if (w == "margt") { m_page->top = p; m_page->hasMargins = true; return; }
            if (w == "margr") { m_page->right = p; m_page->hasMargins = true; return; }
            if (w == "margb") { m_page->bottom = p; m_page->hasMargins = true; return; }
        }

        // Table rows: the row's cell edges and borders, its cells and its end. Paragraphs
        // inside a cell become line breaks; cells without a row definition stay tabs.
        if (w == "trowd") {
            m_rowCells.clear();
            m_rowGrid = false;
            return;
        }
        if (w == "cellx") {
            // Cells past the 64th edge are not recorded, which bounds the size of a row's style.
            if (m_rowCells.size() < 64)
                m_rowCells.push_back(std::clamp(p, 0, kMaxLayoutTwips));
            return;
        }
        if (w == "clbrdrt" || w == "clbrdrb" || w == "clbrdrl" || w == "clbrdrr") {
            // One border on any cell turns on the grid for the whole row.
            m_rowGrid = true;
            return;
        }
        if (w == "cell" || w == "nestcell") {
            Char(m_rowCells.empty() ? U'\t' : kCellEnd);
            // Tells \row whether real cell ends were written or only tabs.
            m_cellsInRow = !m_rowCells.empty();
            return;
        }
        if (w == "row" || w == "nestrow") {
            if (m_cellsInRow && !m_rowCells.empty()) {
                ParaStyle& ps = S().ps;
                // The cell edges must be on the style only while the row's mark is emitted, since
                // Emit assigns the style at that moment; otherwise the text after the table would
                // become a row too.
                const ParaStyle kept = ps;
                ps.cellRights = m_rowCells;
                ps.gridLines = m_rowGrid;
                Char(kParagraphEnd);
                ps = kept;
            } else {
                Char(kParagraphEnd);
            }
            m_cellsInRow = false;
            return;
        }
        if (w == "intbl") {
            m_inTable = true;
            return;
        }
        // A paragraph mark here would split the row, as a row is one paragraph of the document.
        // \intbl alone is not enough: without a \trowd the paragraph stays an ordinary one.
        if (w == "par" && (m_cellsInRow || (m_inTable && !m_rowCells.empty()))) {
            Char(kLineBreak);
            return;
        }

        // Special characters
        static const std::map<std::string, char32_t> specials = {
            {"par", kParagraphEnd}, {"sect", kParagraphEnd}, {"line", kLineBreak},
            {"page", kPageBreak}, {"tab", U'\t'}, {"emdash", 0x2014}, {"endash", 0x2013},
            {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            {"bullet", 0x2022}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005}};
        if (auto it = specials.find(w); it != specials.end()) {
            Char(it->second);
            return;
        }

        // Character formats
        RunFormat& rf = s.rf;
        if (w == "plain") {
            rf = DefaultRun();
            // The number has to follow the face, or later bytes would be decoded for the previous
            // font.
            s.font = m_defaultFont;
        } else if (w == "f") {
            s.font = p;
            ApplyFont(rf, p);
        } else if (w == "fs") {
            // \fs counts half points of 10 twips, so \fs24 gives 240.
            if (p > 0) rf.height = p * 10;
        } else if (w == "fstw") {
            // Our own exact size in twips, written beside \fs for sizes between half points.
            if (p > 0) rf.height = p;
        } else if (w == "b") {
            rf.bold = on;
        } else if (w == "i") {
            rf.italic = on;
        } else if (w == "strike" || w == "striked") {
            rf.strike = on;
        } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" ||
                   w == "ulth" || w == "ulwave" || w == "ulhwave" || w == "ululdbwave" || w == "ulthd" ||
                   w == "ulthdash" || w == "ulldash" || w == "ulthldash" || w == "ulthdashd" || w == "ulthdashdd") {
            rf.underline = on ? CFU_UNDERLINE : CFU_UNDERLINENONE;
        } else if (w == "uldb") {
            rf.underline = on ? CFU_UNDERLINEDOUBLE : CFU_UNDERLINENONE;
        } else if (w == "ulw") {
            rf.underline = on ? CFU_UNDERLINEWORD : CFU_UNDERLINENONE;
        } else if (w == "ulnone") {
            rf.underline = CFU_UNDERLINENONE;
        } else if (w == "cf") {
            const ColorEntry e = ColorAt(p);
            rf.autoColor = e.automatic;
            rf.color = e.automatic ? 0 : e.color;
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            const ColorEntry e = ColorAt(p);
            // Index 0 and automatic entries mean no background at all.
            rf.hasBackColor = p != 0 && !e.automatic;
            rf.backColor = rf.hasBackColor ? e.color : 0;
        } else if (w == "up") {
            // Without a number the shift is 6 half points, which is 60 twips.
            rf.offset = (hasParam ? p : 6) * 10;
        } else if (w == "dn") {
            rf.offset = -(hasParam ? p : 6) * 10;
        } else if (w == "super") {
            // Taken from the size in force now: 240 gives 80, and a later \fs does not adjust it.
            rf.offset = rf.height / 3;
        } else if (w == "sub") {
            rf.offset = -rf.height / 3;
        } else if (w == "nosupersub") {
            rf.offset = 0;
        }
        // Paragraph formats
        else if (w == "pard") {
            m_inTable = false;
            s.ps = ParaStyle{};
            // The raw values must be cleared with the style, or the next \fi would bring back the
            // old left indent through UpdateIndents.
            s.li = s.fi = s.sl = s.slmult = 0;
        } else if (w == "ql") {
            s.ps.alignment = PFA_LEFT;
        } else if (w == "qr") {
            s.ps.alignment = PFA_RIGHT;
        } else if (w == "qc") {
            s.ps.alignment = PFA_CENTER;
        } else if (w == "qj" || w == "qd") {
            s.ps.alignment = PFA_JUSTIFY;
        } else if (w == "li" || w == "lin") {
            s.li = p;
            UpdateIndents(s);
        } else if (w == "fi") {
            s.fi = p;
            UpdateIndents(s);
        } else if (w == "ri" || w == "rin") {
            s.ps.rightIndent = p;
        } else if (w == "sb") {
            s.ps.spaceBefore = p;
        } else if (w == "sa") {
            s.ps.spaceAfter = p;
        } else if (w == "sl") {
            s.sl = p;
            UpdateLineSpacing(s);
        } else if (w == "slmult") {
            s.slmult = p;
            UpdateLineSpacing(s);
        }
        // A positioned frame: its place on the page and its size.
        else if (w == "posx") {
            s.ps.frameLeft = ClampLayoutTwips(std::max(0, p));
        } else if (w == "posy") {
            s.ps.frameTop = ClampLayoutTwips(std::max(0, p));
        } else if (w == "absw") {
            s.ps.frameWidth = ClampLayoutTwips(std::max(0, p));
        } else if (w == "absh") {
            // A negative height is an exact one in RTF; both bound the frame.
            s.ps.frameHeight = ClampLayoutTwips(p < 0 ? -int64_t(p) : int64_t(p));
        }
    }

    // A reference, so the string ReadRtf builds has to live until Run returns.
    const std::u32string& m_src;
    CTextDocument& m_doc;
    RtfPageSettings* m_page;
    std::vector<State> m_stack;
    std::map<int, FontEntry> m_fonts;
    std::vector<ColorEntry> m_colors;
    std::vector<OpenField> m_fields;
    ColorEntry m_color;
    wxString m_fontName;
    int m_fontNumber = -1;
    int m_fontCharset = 0;
    int m_defaultFont = 0;
    int m_codePage = 1252;
    int m_skipChars = 0;
    bool m_star = false;
    char32_t m_highSurrogate = 0;
    std::string m_bytes;
    struct PictureInfo {
        std::string data;
        int half = -1;   // a hex digit waiting for its pair
        bool png = false;
        bool jpeg = false;
        int wGoal = 0, hGoal = 0;
        int scaleX = 0, scaleY = 0;
    };
    // 64 MiB of decoded bytes for one picture.
    static constexpr size_t kMaxPictureBytes = size_t(64) << 20;
    PictureInfo m_pict;
    std::vector<int32_t> m_rowCells;
    bool m_rowGrid = false;
    bool m_cellsInRow = false;   // a cell of the current row has ended
    bool m_inTable = false;      // the paragraph lies in a table (\intbl)
    std::u32string m_pending;
    RunFormat m_pendingFormat;
    std::string m_shapeName;
    std::string m_shapeValue;
    RunFormat m_lastRun;
    ParaStyle m_lastPara;
};

} // namespace

bool ReadRtf(const wxString& rtf, CTextDocument& doc, RtfPageSettings* page, wxString* error)
{
    if (!rtf.StartsWith(wxS("{\\rtf"))) {
        if (error)
            *error = "the text does not begin with {\\rtf";
        return false;
    }
    const std::u32string src = ToU32(rtf);
    // src is indexed by whole code points and stays alive for the reader, which only refers to it.
    RtfReader reader(src, doc, page);
    return reader.Run(error);
}
