/*
 * Writes a range of a CTextDocument as RTF made of ASCII characters alone. WriteRtf bounds the
 * range and RtfWriter::Write does the rest in two passes: CollectTables gathers the fonts and
 * colours, then one loop over the characters emits paragraph, field and format changes where they
 * occur. The tables must be complete before the body, because AppendRun refers to fonts and
 * colours by their position in them. The units and control words mirror what RtfReader.cpp reads,
 * so a change to either side needs a look at the other.
 */
#include "editor/Rtf.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Code point -> Windows-1252 byte for the bytes 0x80..0xFF.
const std::map<char32_t, unsigned char>& AnsiBytes()
{
    // Built once, on first use, by decoding each byte, so that it agrees with the decoder the
    // reader uses.
    static const std::map<char32_t, unsigned char> table = [] {
        std::map<char32_t, unsigned char> t;
        for (unsigned b = 0x80; b <= 0xFF; ++b) {
            const std::string byte(1, char(b));
            const wxString decoded = DecodeWindows1252(byte);
            if (decoded.length() == 1)
                t.emplace(char32_t(decoded[0].GetValue()), static_cast<unsigned char>(b));
        }
        return t;
    }();
    return table;
}

class RtfWriter {
public:
    RtfWriter(const CTextDocument& doc, long start, long end) : m_doc(doc), m_start(start), m_end(end) {}

    wxString Write(const RtfPageSettings* page)
    {
        // Has to come first: the header lists the tables and the body looks up positions in them.
        CollectTables();
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
        out += "{\\fonttbl";
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(m_fontCharsets[i]) + " ";
            AppendText(out, m_fonts[i]);
            out += ";}";
        }
        // The lone semicolon is entry 0, the automatic colour, so the collected colours start at
        // 1.
        out += "}\n{\\colortbl ;";
        for (uint32_t c : m_colors)
            out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
                   std::to_string((c >> 16) & 0xFF) + ";";
        out += "}\n";
        if (page) {
            if (page->width > 0 && page->height > 0)
                out += "\\paperw" + std::to_string(page->width) + "\\paperh" + std::to_string(page->height);
            if (page->hasMargins)
                out += "\\margl" + std::to_string(page->left) + "\\margt" + std::to_string(page->top) + "\\margr" +
                       std::to_string(page->right) + "\\margb" + std::to_string(page->bottom);
            // The page colour in the form word processors write and read: a background shape.
            if (page->hasPageColor)
                out += "\\viewbksp1{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv " +
                       std::to_string(page->pageColor & 0xFFFFFF) + "}}{\\sp{\\sn fFilled}{\\sv 1}}}}}\n";
        }
        out += "\\viewkind4\n";

        const std::u32string& text = m_doc.Text();
        bool paragraphStart = true;
        bool inRow = false;
        // The run index last written; -1 matches no run and so forces the format to be written
        // again.
        long runIndex = -1;
        // Readers decode \'hh in the code page of the font's character set.
        bool ansiBytes = true;
        std::vector<TextField> fields;
        for (const TextField& f : m_doc.Fields())
            if (f.start >= m_start && f.end <= m_end && f.end > f.start)
                fields.push_back(f);
        // The loop moves through the fields with a single index, so they have to be in order of
        // start.
        std::sort(fields.begin(), fields.end(), [](const TextField& a, const TextField& b) { return a.start < b.start; });
        size_t nextField = 0;
        long fieldEnd = -1;

        for (long i = m_start; i < m_end; ++i) {
            // Tested before anything else at this position, so that a new paragraph, field or
            // format begins outside the finished field's group.
            if (fieldEnd == i) {
                out += "}}";
                fieldEnd = -1;
                runIndex = -1;   // the group restored the format before the field
            }
            if (paragraphStart) {
                const ParaStyle& ps = m_doc.Para(m_doc.ParaIndexAt(i));
                inRow = !ps.cellRights.empty();
                if (inRow)
                    AppendRowDefinition(out, ps);
                AppendParagraph(out, ps);
                // Follows \pard, which would cancel it.
                if (inRow)
                    out += "\\intbl";
                paragraphStart = false;
                runIndex = -1;
            }
            if (fieldEnd < 0 && nextField < fields.size() && fields[nextField].start == i) {
                out += "{\\field{\\*\\fldinst TAG " + std::to_string(fields[nextField].id) + "}{\\fldrslt ";
                fieldEnd = fields[nextField].end;
                ++nextField;
                // The result group needs its own format, as the instruction was written in
                // between.
                runIndex = -1;
            }
            const long cf = long(m_doc.RunIndexAt(i));
            if (cf != runIndex) {
                AppendRun(out, m_doc.Run(uint32_t(cf)));
                runIndex = cf;
                // Asked once per run rather than once per character, as the answer depends only on
                // the face.
                ansiBytes = HasAnsiCharset(m_doc.Run(uint32_t(cf)).face);
            }
            const char32_t c = text[size_t(i)];
            if (c == kParagraphEnd) {
                // A field that reaches a paragraph mark is closed before it, so the groups never
                // span two paragraphs.
                if (fieldEnd >= 0) {
                    out += "}}";
                    fieldEnd = -1;
                }
                // A row is a single paragraph whose cells end in kCellEnd, so its mark becomes
                // \row.
                out += inRow ? "\\row\n" : "\\par\n";
                paragraphStart = true;
            } else if (c == kCellEnd && inRow) {
                out += "\\cell ";
            } else if (c == kObjectChar) {
                if (const TextObject* o = m_doc.ObjectAt(i))
                    AppendPicture(out, *o);
            } else {
                AppendChar(out, c, ansiBytes);
            }
        }
        // A field ending exactly at m_end is not met by the loop, which stops one position
        // earlier.
        if (fieldEnd >= 0)
            out += "}}";
        // The range stopped inside a row; without \row its cells would be left open.
        if (inRow && !paragraphStart)
            out += "\\row\n";
        if (paragraphStart) {
            // The last paragraph holds no text: keep its formats for text typed there.
            AppendParagraph(out, m_doc.Para(m_doc.ParaIndexAt(m_end)));
            AppendRun(out, m_doc.Run(m_doc.RunIndexForInsert(m_end)));
        }
        out += "}";
        // Everything past ASCII has been escaped by now and control characters were dropped, so no
        // NUL can cut the string short.
        return wxString::FromAscii(out.c_str());
    }

private:
    void CollectTables()
    {
        auto addColor = [this](uint32_t c) {
            if (std::find(m_colors.begin(), m_colors.end(), c) == m_colors.end())
                m_colors.push_back(c);
        };
        auto addRun = [&](const RunFormat& rf) {
            // Fonts are told apart by face alone, so the charset of the first run with a face
            // stands for all of them.
            if (std::find(m_fonts.begin(), m_fonts.end(), rf.face) == m_fonts.end()) {
                m_fonts.push_back(rf.face);
                m_fontCharsets.push_back(rf.charSet);
            }
            if (!rf.autoColor)
                addColor(rf.color);
            if (rf.hasBackColor)
                addColor(rf.backColor);
        };
        for (long i = m_start; i < m_end; ++i)
            addRun(m_doc.Run(m_doc.RunIndexAt(i)));
        // Write may finish with the format for text typed at the end, whose font and colours might
        // occur nowhere in the range.
        addRun(m_doc.Run(m_doc.RunIndexForInsert(m_end)));
    }

    int ColorIndex(uint32_t c) const
    {
        // The 1 accounts for the automatic entry. The colour must have been collected, since a
        // missing one would give a number past the table.
        return int(std::find(m_colors.begin(), m_colors.end(), c) - m_colors.begin()) + 1;
    }

    void AppendParagraph(std::string& out, const ParaStyle& ps) const
    {
        out += "\\pard";
        switch (ps.alignment) {
        case PFA_RIGHT: out += "\\qr"; break;
        case PFA_CENTER: out += "\\qc"; break;
        case PFA_JUSTIFY: out += "\\qj"; break;
        default: out += "\\ql"; break;
        }
        // Undoes the reader's UpdateIndents: startIndent 360 with offset 360 becomes
        // \li720\fi-360.
        const int li = ps.startIndent + ps.offset;
        const int fi = -ps.offset;
        if (li)
            out += "\\li" + std::to_string(li);
        if (fi)
            out += "\\fi" + std::to_string(fi);
        if (ps.rightIndent)
            out += "\\ri" + std::to_string(ps.rightIndent);
        if (ps.spaceBefore)
            out += "\\sb" + std::to_string(ps.spaceBefore);
        if (ps.spaceAfter)
            out += "\\sa" + std::to_string(ps.spaceAfter);
        if (ps.InFrame()) {
            out += "\\phmrg\\pvmrg\\posx" + std::to_string(ps.frameLeft) + "\\posy" + std::to_string(ps.frameTop) +
                   "\\absw" + std::to_string(ps.frameWidth);
            if (ps.frameHeight > 0)
                out += "\\absh" + std::to_string(ps.frameHeight);
        }
        // Single spacing needs no words, as \pard has already restored it. The numbers are the
        // reverse of UpdateLineSpacing: 25 twentieths become \sl300\slmult1.
        switch (ps.lineSpacingRule) {
        case LineSpacingOneAndHalf: out += "\\sl360\\slmult1"; break;
        case LineSpacingDouble: out += "\\sl480\\slmult1"; break;
        case LineSpacingAtLeast:
            if (ps.lineSpacing > 0)
                out += "\\sl" + std::to_string(ps.lineSpacing) + "\\slmult0";
            break;
        case LineSpacingExactly:
            if (ps.lineSpacing > 0)
                out += "\\sl-" + std::to_string(ps.lineSpacing) + "\\slmult0";
            break;
        case LineSpacingTwentieths:
            if (ps.lineSpacing > 0)
                out += "\\sl" + std::to_string(ps.lineSpacing * 12) + "\\slmult1";
            break;
        default: break;
        }
    }

    // Starts from \plain, so only properties that are switched on need writing and nothing carries
    // over from the run before.
    void AppendRun(std::string& out, const RunFormat& rf) const
    {
        const auto font = std::find(m_fonts.begin(), m_fonts.end(), rf.face) - m_fonts.begin();
        // Twips are rounded to the nearest half point: 215 gives (215 + 5) / 10 = 22.
        out += "\\plain\\f" + std::to_string(font) + "\\fs" + std::to_string((rf.height + 5) / 10);
        // Goes after \fs because the reader lets the later word win: \fs22 sets 220, then \fstw215
        // sets 215.
        if (rf.height % 10)
            out += "\\fstw" + std::to_string(rf.height);
        out += "\\cf" + std::to_string(rf.autoColor ? 0 : ColorIndex(rf.color));
        if (rf.bold)
            out += "\\b";
        if (rf.italic)
            out += "\\i";
        if (rf.strike)
            out += "\\strike";
        if (rf.underline == CFU_UNDERLINE)
            out += "\\ul";
        else if (rf.underline == CFU_UNDERLINEWORD)
            out += "\\ulw";
        else if (rf.underline == CFU_UNDERLINEDOUBLE)
            out += "\\uldb";
        if (rf.hasBackColor)
            out += "\\highlight" + std::to_string(ColorIndex(rf.backColor));
        if (rf.offset > 0)
            out += "\\up" + std::to_string(rf.offset / 10);
        else if (rf.offset < 0)
            out += "\\dn" + std::to_string(-rf.offset / 10);
        // Ends the last control word; without it a letter or digit of the text would be read as
        // part of that word.
        out += " ";
    }

    static void AppendUnicode(std::string& out, unsigned v)
    {
        // RTF numbers are signed 16-bit, so 0xD83D, or 55357, is written as -10179.
        out += "\\u" + std::to_string(int(int16_t(uint16_t(v)))) + "?";
    }

    static void AppendRowDefinition(std::string& out, const ParaStyle& ps)
    {
        out += "\\trowd\\trgaph108";
        for (int32_t right : ps.cellRights) {
            if (ps.gridLines)
                out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
            out += "\\cellx" + std::to_string(right);
        }
        out += "\n";
    }

    static void AppendPicture(std::string& out, const TextObject& o)
    {
        if (!o.picture)
            return;
        const TextPicture& p = *o.picture;
        // The goal size carries the object's current width and height in twips, so no scale words
        // are needed.
        out += std::string("{\\pict") + (p.jpeg ? "\\jpegblip" : "\\pngblip") + "\\picw" +
               std::to_string(p.pixelWidth) + "\\pich" + std::to_string(p.pixelHeight) + "\\picwgoal" +
               std::to_string(o.width) + "\\pichgoal" + std::to_string(o.height) + "\n";
        static const char hex[] = "0123456789abcdef";
        for (size_t i = 0; i < p.bytes.size(); ++i) {
            const unsigned char b = static_cast<unsigned char>(p.bytes[i]);
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
            // A line break after 64 bytes, which is 128 digits; readers pass over it.
            if (i % 64 == 63)
                out.push_back('\n');
        }
        out += "}";
    }

    // Whether the font table gives the face the ANSI or the default character set.
    bool HasAnsiCharset(const wxString& face) const
    {
        const auto it = std::find(m_fonts.begin(), m_fonts.end(), face);
        if (it == m_fonts.end())
            return true;
        // The table's charset counts, not that of the run, because a reader decodes the bytes by
        // the table.
        const int charset = m_fontCharsets[size_t(it - m_fonts.begin())];
        return charset == 0 || charset == 1;
    }

    // Characters past ASCII go as Windows-1252 bytes where ansiBytes, else as \u numbers.
    static void AppendChar(std::string& out, char32_t c, bool ansiBytes = true)
    {
        switch (c) {
        case U'\\': out += "\\\\"; return;
        case U'{': out += "\\{"; return;
        case U'}': out += "\\}"; return;
        case U'\t': out += "\\tab "; return;
        case kLineBreak: out += "\\line "; return;
        case kPageBreak: out += "\\page "; return;
        default: break;
        }
        // Control characters without a case above have no form in RTF text and are left out.
        if (c < 0x20)
            return;
        if (c < 0x7F) {
            out.push_back(char(c));
            return;
        }
        const auto& ansi = AnsiBytes();
        // The byte form is allowed only where the reader will decode it as 1252; in a Cyrillic
        // font, \'e9 would come back as another letter.
        if (auto it = ansi.find(c); ansiBytes && it != ansi.end()) {
            static const char hex[] = "0123456789abcdef";
            out += "\\'";
            out.push_back(hex[it->second >> 4]);
            out.push_back(hex[it->second & 15]);
            return;
        }
        // Characters above 0xFFFF do not fit one number and go as a surrogate pair: 0x1F600 gives
        // 0xD83D and 0xDE00.
        if (c > 0xFFFF) {
            const unsigned v = unsigned(c) - 0x10000;
            AppendUnicode(out, 0xD800 + (v >> 10));
            AppendUnicode(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnicode(out, unsigned(c));
        }
    }

    static void AppendText(std::string& out, const wxString& s)
    {
        for (auto it = s.begin(); it != s.end(); ++it)
            AppendChar(out, char32_t((*it).GetValue()));
    }

    // The document is only referred to and must not change while Write runs, since both passes
    // rely on the same runs.
    const CTextDocument& m_doc;
    long m_start;
    long m_end;
    std::vector<wxString> m_fonts;
    std::vector<int> m_fontCharsets;
    std::vector<uint32_t> m_colors;
};

} // namespace

wxString WriteRtf(const CTextDocument& doc, long start, long end, const RtfPageSettings* page)
{
    // A negative end, the default, means up to the end of the document.
    if (end < 0 || end > doc.Length())
        end = doc.Length();
    // Clamped after end is settled, so a start beyond it gives an empty range and not a reversed
    // one.
    start = std::clamp(start, 0L, end);
    RtfWriter writer(doc, start, end);
    return writer.Write(page);
}
