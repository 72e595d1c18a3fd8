// The rich-text model behind the text control: a string of characters, each with its
// character format, and paragraphs with their paragraph formats. Positions count
// characters (code points) from 0.
//
// Special characters: '\n' ends a paragraph, 0x0B is a line break inside a paragraph,
// 0x0C a page break, '\t' a tab. A paragraph's format is kept on its closing '\n'; the
// last paragraph, which has none, keeps it in the document.
#pragma once

#include "editor/FormatRecords.h"

#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr char32_t kParagraphEnd = U'\n';
constexpr char32_t kLineBreak = 0x0B;
constexpr char32_t kPageBreak = 0x0C;
// A table row is a paragraph whose cells each end with kCellEnd; its paragraph format
// holds the cells' right edges.
constexpr char32_t kCellEnd = 0x07;
// An embedded object (a picture) takes one character of the text.
constexpr char32_t kObjectChar = 0xFFFC;

// A character's format with every attribute resolved.
struct RunFormat {
    wxString face = wxS("Arial");
    int32_t height = 440;        // twips
    bool bold = false;
    bool italic = false;
    bool strike = false;
    uint8_t underline = CFU_UNDERLINENONE;   // none, single, word, double
    bool autoColor = false;
    uint32_t color = 0xFFFFFF;   // 0x00BBGGRR
    bool hasBackColor = false;
    uint32_t backColor = 0;
    int32_t offset = 0;          // twips, negative is subscript
    uint8_t charSet = 0;
    bool operator==(const RunFormat&) const = default;
};

// The paragraph format with every field valid.
struct ParaStyle {
    int32_t startIndent = 0;
    int32_t rightIndent = 0;
    int32_t offset = 0;          // later lines relative to the first
    uint16_t alignment = PFA_LEFT;
    int32_t spaceBefore = 0;
    int32_t spaceAfter = 0;
    int32_t lineSpacing = 0;
    uint8_t lineSpacingRule = LineSpacingSingle;
    // Table rows: right edge of each cell (twips from the text's left), grid lines drawn.
    std::vector<int32_t> cellRights;
    bool gridLines = false;
    // A positioned frame: the paragraph stands in this rectangle of its page (twips from
    // the text area's top left) instead of in the text's flow. A width of 0: no frame.
    // The height is kept and written back; lines are not cut at it.
    int32_t frameLeft = 0;
    int32_t frameTop = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    bool InFrame() const { return frameWidth > 0; }
    bool operator==(const ParaStyle&) const = default;
};

RunFormat RunFormatFromCharFormat(const CHARFORMAT2W& cf);
CHARFORMAT2W CharFormatFromRunFormat(const RunFormat& rf);   // every mask bit of a resolved format
ParaStyle ParaStyleFromRecord(const ParaFormatRecord& pf);
ParaFormatRecord RecordFromParaStyle(const ParaStyle& ps);

// A field: a range of text that carries an id (text tags, verse numbers).
struct TextField {
    int id = 0;
    long start = 0;   // first character
    long end = 0;     // one past the last
};

typedef struct _cairo_surface cairo_surface_t;

// A picture's data as it came (PNG or JPEG), with its size in pixels and its decoded
// pixels for drawing.
struct TextPicture {
    std::string bytes;
    bool jpeg = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::shared_ptr<cairo_surface_t> surface;
};

// Decodes PNG or JPEG data; null when it is neither or does not decode.
std::shared_ptr<const TextPicture> DecodeTextPicture(std::string bytes);

// An embedded picture at one character of the text (kObjectChar).
struct TextObject {
    int id = 0;
    long pos = 0;
    int width = 0;    // twips
    int height = 0;   // twips
    std::shared_ptr<const TextPicture> picture;
};

class CTextDocument {
public:
    CTextDocument();

    // Content
    const std::u32string& Text() const { return m_text; }
    long Length() const { return long(m_text.size()); }
    bool Empty() const { return m_text.empty(); }
    void Clear();   // keeps the caret format

    // Formats are interned; indexes stay valid for the document's life.
    uint32_t InternRun(const RunFormat& rf);
    uint32_t InternPara(const ParaStyle& ps);
    const RunFormat& Run(uint32_t index) const { return m_runs[index]; }
    const ParaStyle& Para(uint32_t index) const { return m_paras[index]; }
    uint32_t RunIndexAt(long pos) const { return m_cf[size_t(pos)]; }

    // The character format text inserted at pos takes; the caret format when empty.
    uint32_t RunIndexForInsert(long pos) const;
    const RunFormat& CaretFormat() const { return m_runs[m_caretCf]; }
    void SetCaretFormat(uint32_t runIndex) { m_caretCf = runIndex; }

    // Paragraph format index of the paragraph that holds pos (pos == Length() is the last).
    uint32_t ParaIndexAt(long pos) const;
    // Start and end (position of its closing '\n', or Length()) of the paragraph holding pos.
    long ParagraphStart(long pos) const;
    long ParagraphEnd(long pos) const;
    void SetParaIndexOfParagraph(long pos, uint32_t paraIndex);
    uint32_t LastParaIndex() const { return m_lastPf; }

    // Inserts characters in one format; new paragraph ends take the format of the
    // paragraph they split.
    void Insert(long pos, const std::u32string& text, uint32_t runIndex);
    // Inserts another document's content (with its formats and fields) at pos. Its
    // last paragraph joins the paragraph at pos.
    void InsertDocument(long pos, const CTextDocument& other, long from = 0, long to = -1);
    void Erase(long start, long end);
    void SetRunIndex(long start, long end, uint32_t runIndex);
    // Changes the character formats of [start, end) through a function on each format.
    // Each format of the range is changed once, however many characters carry it: a long
    // run costs one lookup per character, not a copy and a search of the formats.
    template <typename F>
    void TransformRuns(long start, long end, F&& f)
    {
        constexpr uint32_t kNotYet = ~0u;
        std::vector<uint32_t> changed(m_runs.size(), kNotYet);
        for (long i = start; i < end; ++i) {
            const uint32_t from = m_cf[size_t(i)];
            if (changed[from] == kNotYet) {
                const RunFormat source = m_runs[from];
                changed[from] = InternRun(f(source));
            }
            m_cf[size_t(i)] = changed[from];
        }
    }

    // Fields
    const std::vector<TextField>& Fields() const { return m_fields; }
    void AddField(const TextField& field);
    bool RemoveField(int id);
    TextField* FindField(int id);

    // Embedded objects, in text order. Inserting kObjectChar through AddObject makes one;
    // erasing its character removes it.
    const std::vector<TextObject>& Objects() const { return m_objects; }
    void AddObject(const TextObject& object, uint32_t runIndex);   // inserts its character at object.pos
    const TextObject* ObjectAt(long pos) const;
    TextObject* FindObject(int id);
    int NextObjectId() const;

    // A copy of [start, end) as a document of its own (formats and fields kept).
    CTextDocument Slice(long start, long end) const;

    // Incremented on every change; layouts compare it to know when to redo their work.
    uint64_t Revision() const { return m_revision; }
    void Touch() { ++m_revision; }
    // After the document was replaced wholesale (undo): a revision no layout has seen.
    void TouchAfter(uint64_t revision) { m_revision = std::max(m_revision, revision) + 1; }

private:
    std::u32string m_text;
    std::vector<uint32_t> m_cf;     // per character
    std::vector<uint32_t> m_pf;     // per character; read only on '\n'
    std::vector<RunFormat> m_runs;
    std::vector<ParaStyle> m_paras;
    uint32_t m_caretCf = 0;
    uint32_t m_lastPf = 0;
    std::vector<TextField> m_fields;
    std::vector<TextObject> m_objects;
    uint64_t m_revision = 0;
};

// Conversions between our characters and wxString. Plain text in: "\r\n" and a lone
// "\r" end paragraphs.
std::u32string ToU32(const wxString& s);
wxString FromU32(const std::u32string& s);
std::u32string NormalisePlainText(const std::u32string& s);
