/*
 * Holds a rich text with its selection, page geometry and view state, and edits, loads, saves,
 * measures and draws it. The content lives in a CTextDocument, and a CTextLayout breaks it into
 * lines and pages when a query or a drawing call asks for them. Positions are character indexes;
 * SetSel keeps the selection ordered and inside the text. A format set at a collapsed selection
 * waits as the document's caret format while m_hasPendingFormat is true, and the next insertion
 * there uses it. Page measures are twips, 1440 to the inch, and become points or pixels only on
 * output.
 */
#include "editor/TextControl.h"

#include "editor/DocumentFormats.h"
#include "editor/Rtf.h"
#include "editor/TextControlUndo.h"
#include "editor/TextDocument.h"
#include "editor/TextLayout.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Guards the provider, which the controls of the process share. ScreenAspectPageHeight holds the
// lock while it calls the provider, so a provider must not call back into that function or set a
// new provider.
std::mutex g_providerMutex;
CTextControl::ScreenSizeProvider g_screenSizeProvider;

// Multiply and divide with rounding to the nearest, as the layout arithmetic of stored
// pages was done.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits so that it cannot overflow, and half the divisor moves it
    // away from zero before the division truncates: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4.
    const int64_t p = int64_t(a) * b;
    const int64_t half = (c < 0 ? -c : c) / 2;
    const int64_t r = ((p < 0) != (c < 0)) ? (p - half) / c : (p + half) / c;
    return int(r);
}

// Font sizes (points) the size steps go through; above the last, steps of 10 points.
constexpr std::array<int, 17> kFontSteps = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A text the readers refuse is left out of the document; the reason goes to the error
// output, where a refused file can be diagnosed without a box in the user's way.
void ReportRefusedText(const wxString& reason)
{
    std::fprintf(stderr, "cantivo: text not loaded: %s\n", static_cast<const char*>(reason.utf8_str()));
}

// Texts of 8-bit files: UTF-8 when the bytes are strictly UTF-8 (anything looser the
// decoder would turn into an empty text), else Windows-1252.
wxString Decode8Bit(const std::string& bytes)
{
    if (IsStrictUtf8(bytes))
        return wxString::FromUTF8(bytes.data(), bytes.size());
    return DecodeWindows1252(bytes);
}

wxString DecodeUtf16(const std::string& bytes, bool bigEndian)
{
    std::u32string out;
    // Takes two bytes a turn; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned lo = static_cast<unsigned char>(bytes[i]);
        const unsigned hi = static_cast<unsigned char>(bytes[i + 1]);
        unsigned u = bigEndian ? (lo << 8 | hi) : (hi << 8 | lo);
        // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A high half without its low half, or cut off by the end of the data, is
        // kept as a character of its own.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const unsigned lo2 = static_cast<unsigned char>(bytes[i + 2]);
            const unsigned hi2 = static_cast<unsigned char>(bytes[i + 3]);
            const unsigned u2 = bigEndian ? (lo2 << 8 | hi2) : (hi2 << 8 | lo2);
            if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00);
                i += 2;
            }
        }
        out.push_back(char32_t(u));
    }
    return FromU32(out);
}

// The inverse of DecodeUtf16 for little-endian data: 0x1F600 becomes D83D DE00. No byte order mark
// is written here; SaveFile puts one in front.
std::string EncodeUtf16(const std::u32string& text)
{
    std::string out;
    auto put = [&out](unsigned u) {
        out.push_back(char(u & 0xFF));
        out.push_back(char(u >> 8));
    };
    for (char32_t c : text) {
        if (c > 0xFFFF) {
            const unsigned v = unsigned(c) - 0x10000;
            put(0xD800 + (v >> 10));
            put(0xDC00 + (v & 0x3FF));
        } else {
            put(unsigned(c));
        }
    }
    return out;
}

// Control characters make a text candidate binary; HTML markers make it HTML.
int ClassifyText(const std::u32string& text, int type)
{
    // This test comes first, so a text with control characters is binary even when it also holds
    // HTML markers.
    for (char32_t c : text)
        if (c < 32 && c != U'\t' && c != U'\n' && c != U'\r')
            return FileTypeBinary;
    std::u32string lower = text;
    // Only ASCII letters are lowered, which is enough for the tags searched below and does not
    // depend on a locale.
    for (char32_t& c : lower)
        if (c >= U'A' && c <= U'Z')
            c += 32;
    static const std::u32string tags[] = {U"<html", U"<head", U"<title", U"<body"};
    for (const auto& tag : tags)
        if (lower.find(tag) != std::u32string::npos)
            return FileTypeHtml;
    // Each doctype is tried in turn, since the first one may name something else. At least one
    // blank must follow: "<!DOCTYPE html" counts, "<!DOCTYPEhtml" does not.
    for (size_t at = lower.find(U"<!doctype"); at != std::u32string::npos; at = lower.find(U"<!doctype", at + 1)) {
        size_t k = at + 9;
        size_t blanks = 0;
        while (k < lower.size() && lower[k] == U' ') {
            ++k;
            ++blanks;
        }
        if (blanks > 0 && lower.compare(k, 4, U"html") == 0)
            return FileTypeHtml;
    }
    return type;
}

uint32_t Le32(const unsigned char* p)
{
    // Put together byte by byte, so neither the alignment of p nor the machine's byte order
    // matters. The casts keep the top byte from being shifted into the sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// A character's format with what the record's mask names changed, the rest as it was.
RunFormat MergeRunFormat(RunFormat rf, const CHARFORMAT2W& cf)
{
    // An empty face name and a height of zero or less are passed over even when the mask names
    // them, so a half-filled record cannot leave a run without a font.
    if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0] != 0)
        rf.face = GetFaceName(cf);
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0)
        rf.height = std::min(cf.yHeight, kMaxFontTwips);
    if (cf.dwMask & CFM_BOLD)
        rf.bold = cf.dwEffects & CFE_BOLD;
    if (cf.dwMask & CFM_ITALIC)
        rf.italic = cf.dwEffects & CFE_ITALIC;
    if (cf.dwMask & CFM_STRIKEOUT)
        rf.strike = cf.dwEffects & CFE_STRIKEOUT;
    // The plain underline bit wins over the underline type when the mask names both. A type above
    // CFU_UNDERLINEDOUBLE gives no underline.
    if (cf.dwMask & CFM_UNDERLINE)
        rf.underline = (cf.dwEffects & CFE_UNDERLINE) ? CFU_UNDERLINE : CFU_UNDERLINENONE;
    else if (cf.dwMask & CFM_UNDERLINETYPE)
        rf.underline = cf.bUnderlineType <= CFU_UNDERLINEDOUBLE ? cf.bUnderlineType : CFU_UNDERLINENONE;
    if (cf.dwMask & CFM_COLOR) {
        // Turning to the automatic colour leaves the stored colour alone.
        rf.autoColor = cf.dwEffects & CFE_AUTOCOLOR;
        if (!rf.autoColor)
            rf.color = cf.crTextColor & 0xFFFFFF;
    }
    if (cf.dwMask & CFM_OFFSET)
        rf.offset = ClampLayoutTwips(cf.yOffset);
    return rf;
}

RunFormat ApplyCharFormat(RunFormat rf, const CHARFORMAT2W& cf)
{
    // Background colour, underline and baseline are always applied: a clear bit means none.
    rf.hasBackColor = cf.dwMask & CFM_BACKCOLOR;
    rf.backColor = rf.hasBackColor ? cf.crBackColor & 0xFFFFFF : 0;
    // Cleared first and set again by the merge when the mask names them. A record that names only
    // bold thus also removes an underline; MergeCharFormat is the way to keep it.
    rf.underline = CFU_UNDERLINENONE;
    rf.offset = 0;
    // The record's colour is kept along with the automatic colour.
    if (cf.dwMask & CFM_COLOR)
        rf.color = cf.crTextColor & 0xFFFFFF;
    return MergeRunFormat(rf, cf);
}

ParaStyle ApplyParaFormat(ParaStyle ps, const ParaFormatRecord& pf)
{
    if (pf.dwMask & PFM_LINESPACING) {
        // A rule beyond the known ones falls back to single spacing. The distance is kept only for
        // the rules from LineSpacingAtLeast up and stored as 0 for the others.
        ps.lineSpacingRule = pf.bLineSpacingRule <= LineSpacingTwentieths ? pf.bLineSpacingRule : LineSpacingSingle;
        ps.lineSpacing = ps.lineSpacingRule >= LineSpacingAtLeast ? pf.dyLineSpacing : 0;
    }
    // An alignment outside the known values is taken as centred.
    if (pf.dwMask & PFM_ALIGNMENT)
        ps.alignment = (pf.wAlignment >= PFA_LEFT && pf.wAlignment <= PFA_JUSTIFY) ? pf.wAlignment : PFA_CENTER;
    // Both bits set the indent outright; nothing is added to the old one. GetParaFormat reports
    // the indent under PFM_OFFSETINDENT, so a record read there and set again leaves the indent
    // unchanged.
    if (pf.dwMask & (PFM_STARTINDENT | PFM_OFFSETINDENT))
        ps.startIndent = pf.dxStartIndent;
    if (pf.dwMask & PFM_RIGHTINDENT)
        ps.rightIndent = pf.dxRightIndent;
    if (pf.dwMask & PFM_OFFSET)
        ps.offset = pf.dxOffset;
    if (pf.dwMask & PFM_SPACEBEFORE)
        ps.spaceBefore = pf.dySpaceBefore;
    if (pf.dwMask & PFM_SPACEAFTER)
        ps.spaceAfter = pf.dySpaceAfter;
    return ps;
}

// Straight colour channel of a premultiplied one: kUnpremultiply.of[alpha][channel].
// Fully transparent pixels keep their channels as they are.
struct UnpremultiplyTable {
    uint8_t of[256][256];
};
// Filled at compile time. The division rounds to the nearest: alpha 128 and channel 64 give (64 *
// 255 + 64) / 128 = 128. The limit of 255 is for a channel larger than its alpha, which would
// overflow the byte.
constexpr UnpremultiplyTable kUnpremultiply = [] {
    UnpremultiplyTable table{};
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c)
            table.of[a][c] = uint8_t(a == 0 ? c : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    return table;
}();

// Cairo's native-endian premultiplied ARGB32 to RGBA bytes, in place. Most of a page is
// untouched background, zero in both forms: chunks of it are only compared, with libc's
// memcmp, which is fast in every build.
void UnpremultiplyInPlace(uint8_t* pixels, size_t count)
{
    constexpr size_t kChunk = 64;
    static constexpr uint8_t kZeros[kChunk * 4] = {};
    for (size_t i = 0; i < count; i += kChunk) {
        // The last chunk may be shorter than 64 pixels.
        const size_t n = std::min(kChunk, count - i);
        uint8_t* chunk = pixels + i * 4;
        if (std::memcmp(chunk, kZeros, n * 4) == 0)
            continue;
        for (uint8_t* p = chunk; p < chunk + n * 4; p += 4) {
            uint32_t v;
            // The pixel is copied out before its bytes are overwritten. Reading it as one 32-bit
            // value matches cairo's native-endian layout, so the shifts find alpha, red, green and
            // blue on any machine.
            std::memcpy(&v, p, 4);
            if (v == 0)
                continue;
            const uint8_t* straight = kUnpremultiply.of[v >> 24];
            p[0] = straight[(v >> 16) & 0xFF];
            p[1] = straight[(v >> 8) & 0xFF];
            p[2] = straight[v & 0xFF];
            p[3] = uint8_t(v >> 24);
        }
    }
}

} // namespace

CTextControl::CTextControl() : m_doc(std::make_unique<CTextDocument>()), m_layout(std::make_unique<CTextLayout>())
{
    // An empty control has no run to take a format from, so the default format is put at the
    // caret. SetRtf restores the same state for an empty text.
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    m_doc->SetCaretFormat(m_doc->InternRun(RunFormatFromCharFormat(cf)));
}

CTextControl::~CTextControl() = default;

// ---------------------------------------------------------------------------
// Creation and page geometry

void CTextControl::SetMainOutputSizeProvider(ScreenSizeProvider provider)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    g_screenSizeProvider = std::move(provider);
}

int CTextControl::ScreenAspectPageHeight()
{
    std::pair<int, int> size{0, 0};
    {
        std::lock_guard<std::mutex> lock(g_providerMutex);
        if (g_screenSizeProvider)
            size = g_screenSizeProvider();
    }
    // Without a provider, or with a size it cannot use, the page gets a fixed height.
    if (size.first <= 0 || size.second <= 0)
        return 9000;
    // The page takes the shape of the screen: for 1920 by 1080 the height is 9/16 of
    // PageWidthTwips, rounded.
    return MulDiv(PageWidthTwips, size.second * 10, size.first * 10);
}

void CTextControl::Create(bool hidden, bool editable)
{
    m_hidden = hidden;
    // A hidden control is never interactive, whatever editable says.
    m_interactive = editable && !hidden;
    m_editMode = hidden ? TextEditModeDisabled : editable ? TextEditModeEditable : TextEditModeReadOnly;
    m_viewStyle = 2592;
    m_viewCharacteristics = hidden ? 8211 : editable ? 40978 : 8218;
    m_pageWidth = PageWidthTwips;
    // The screen size is read here, so the provider has to be set before Create for the page to
    // take the screen's shape.
    m_pageHeight = ScreenAspectPageHeight();
}

bool CTextControl::SetViewMode(int flags)
{
    if (flags != ViewModeEdit && flags != ViewModePage)
        return false;
    m_viewFlags = flags;
    return true;
}

bool CTextControl::SetPageSize(int width, int height)
{
    width = ClampLayoutTwips(width);
    height = ClampLayoutTwips(height);
    // Together with the matching test in SetPageMargins this keeps at least one twip of room for
    // text. The sums are made in 64 bits because two large margins could overflow an int.
    if (width <= int64_t(m_margins.left) + m_margins.right || height <= int64_t(m_margins.top) + m_margins.bottom)
        return false;
    m_pageWidth = width;
    m_pageHeight = height;
    return true;
}

void CTextControl::SetPageMargins(const PageMargins& margins)
{
    if (margins == m_margins)
        return;
    // A page without room for text is refused; the old margins stay.
    if (margins.left < 0 || margins.top < 0 || margins.right < 0 || margins.bottom < 0 ||
        int64_t(m_pageWidth) - margins.left - margins.right < 1 ||
        int64_t(m_pageHeight) - margins.top - margins.bottom < 1)
        return;
    m_margins = margins;
}

// Empties the control and gives it a page in the shape of the screen. The answer tells whether the
// margins were taken.
bool CTextControl::SetPageToScreenAspect(const PageMargins& margins)
{
    m_doc->Clear();
    m_selStart = m_selEnd = 0;
    m_pageWidth = PageWidthTwips;
    m_pageHeight = ScreenAspectPageHeight();
    m_viewFlags = ViewModeEdit;
    // Cleared first, because SetPageMargins leaves the margins as they are when it refuses new
    // ones. Refused margins thus end as zero and not as those of the text before.
    m_margins = PageMargins{};
    SetPageMargins(margins);
    return m_margins == margins;
}

int CTextControl::GetUsableWidth() const
{
    // A file can bring a page narrower than the margins in force, so the layout is given a width
    // of at least 1.
    return std::max(1, m_pageWidth - m_margins.left - m_margins.right);
}

int CTextControl::GetUsableHeight() const
{
    return std::max(1, m_pageHeight - m_margins.top - m_margins.bottom);
}

void CTextControl::Layout(bool pages)
{
    // A height of 0 asks for lines that are not divided into pages.
    m_layout->Update(*m_doc, GetUsableWidth(), pages ? GetUsableHeight() : 0);
}

// ---------------------------------------------------------------------------
// Selection

long CTextControl::ClampPos(long pos) const
{
    return std::clamp(pos, 0L, m_doc->Length());
}

void CTextControl::NormaliseSel(long& start, long& end) const
{
    // A negative end means the end of the text, and reversed ends are swapped: in a text of 10
    // characters (4, -1) becomes 4 to 10 and (7, 3) becomes 3 to 7.
    if (end < 0)
        end = m_doc->Length();
    start = ClampPos(start);
    end = ClampPos(end);
    if (start > end)
        std::swap(start, end);
}

void CTextControl::GetSel(CharRange& range) const
{
    range.cpMin = m_selStart;
    range.cpMax = m_selEnd;
}

void CTextControl::SetSel(long start, long end)
{
    if (start == 0 && end == -1)
        end = m_doc->Length();
    NormaliseSel(start, end);
    m_selStart = start;
    m_selEnd = end;
    // Moving the selection drops a format waiting at the caret. Code that wants both has to select
    // first and set the format afterwards, as InsertField does.
    m_hasPendingFormat = false;
    m_caretAtStart = false;
    m_anchor = -1;
    m_lastWasTyping = false;
}

long CTextControl::GetTextLength() const
{
    return m_doc->Length();
}

int CTextControl::GetLineCount()
{
    // Lines are counted in the layout of the current view mode. The other line queries do the
    // same, so their numbers agree with each other.
    Layout(m_viewFlags == ViewModePage);
    return m_layout->LineCount();
}

int CTextControl::GetLineFromChar(long pos)
{
    Layout(m_viewFlags == ViewModePage);
    return m_layout->LineFromChar(ClampPos(pos));
}

long CTextControl::GetLineIndex(int line)
{
    Layout(m_viewFlags == ViewModePage);
    return m_layout->LineStart(line);
}

// ---------------------------------------------------------------------------
// Content

void CTextControl::InsertPlain(long pos, const std::u32string& text)
{
    // The waiting format applies only at the start of the selection, where it was set; elsewhere
    // the document chooses the run. This neither moves the selection nor uses up the waiting
    // format, which is left to the caller.
    const uint32_t format = (m_hasPendingFormat && pos == m_selStart) ? m_doc->InternRun(m_doc->CaretFormat())
                                                                      : m_doc->RunIndexForInsert(pos);
    m_doc->Insert(pos, text, format);
}

void CTextControl::LoadText(const wxString& text, int type, bool selectionOnly)
{
    CTextDocument rich;
    wxString refused;
    // The text is read into a document of its own, so a refused one changes nothing here. Text of
    // the RTF type that does not begin with "{\rtf" goes on as plain text.
    const bool isRich = type == FileTypeRtf && ReadRtf(text, rich, nullptr, &refused);
    if (type == FileTypeRtf && !isRich && text.StartsWith(wxS("{\\rtf"))) {
        // RTF the reader refuses loads nothing rather than its source as plain text.
        ReportRefusedText(refused);
        return;
    }
    const auto [start, end] = ContentRange(selectionOnly);
    if (isRich) {
        m_doc->Erase(start, end);
        m_doc->InsertDocument(start, rich);
        const long inserted = rich.Length();
        // Text loaded over the selection leaves the caret behind it, which is what lets AddText
        // append; a whole new content puts the caret at the start.
        m_selStart = m_selEnd = selectionOnly ? start + inserted : 0;
    } else {
        const std::u32string plain = NormalisePlainText(ToU32(text));
        // Chosen before the erasing, while the first replaced character still exists to give its
        // format.
        const uint32_t format = (m_hasPendingFormat && start == m_selStart && selectionOnly)
                                    ? m_doc->InternRun(m_doc->CaretFormat())
                                    : (start < m_doc->Length() ? m_doc->RunIndexAt(start) : m_doc->RunIndexForInsert(start));
        m_doc->Erase(start, end);
        m_doc->Insert(start, plain, format);
        m_selStart = m_selEnd = selectionOnly ? start + long(plain.size()) : 0;
    }
    m_hasPendingFormat = false;
}

namespace {
std::u32string PlainOf(const CTextDocument& doc, long start, long end)
{
    return doc.Text().substr(size_t(start), size_t(end - start));
}
} // namespace

CharRange CTextControl::ContentRange(bool selectionOnly) const
{
    return selectionOnly ? CharRange{m_selStart, m_selEnd} : CharRange{0, m_doc->Length()};
}

void CTextControl::SaveToBytes(std::string& out, int type, bool selectionOnly)
{
    const auto [start, end] = ContentRange(selectionOnly);
    // Wide text goes out without a byte order mark, unlike in SaveFile. Any type other than the
    // two plain ones gives RTF.
    if (type == FileTypeWideText)
        out = EncodeUtf16(PlainOf(*m_doc, start, end));
    else if (type == FileTypeText8)
        out = EncodeWindows1252(FromU32(PlainOf(*m_doc, start, end)));
    else
        out = std::string(WriteRtf(*m_doc, start, end).ToAscii());
}

wxString CTextControl::GetText(int type, bool selectionOnly)
{
    // An empty selection has no characters to read a format from, so plain types give nothing and
    // the others an RTF that carries only the formats.
    if (selectionOnly && m_selStart == m_selEnd) {
        if (type == FileTypeWideText || type == FileTypeText8)
            return wxString();
        // A document that holds no text, only the formats in force at the caret.
        SetViewMode(ViewModeEdit);
        CTextDocument empty;
        empty.SetCaretFormat(empty.InternRun(
            m_hasPendingFormat ? m_doc->CaretFormat() : m_doc->Run(m_doc->RunIndexForInsert(m_selStart))));
        empty.SetParaIndexOfParagraph(0, empty.InternPara(m_doc->Para(m_doc->ParaIndexAt(m_selStart))));
        return WriteRtf(empty);
    }
    const auto [start, end] = ContentRange(selectionOnly);
    if (type == FileTypeWideText)
        return FromU32(PlainOf(*m_doc, start, end));
    // The way through Windows-1252 and back shows the text as an 8-bit file would hold it.
    if (type == FileTypeText8)
        return DecodeWindows1252(EncodeWindows1252(FromU32(PlainOf(*m_doc, start, end))));
    return WriteRtf(*m_doc, start, end);
}

bool CTextControl::SetRtf(const wxString& rtf, bool dropTrailingParagraph)
{
    if (rtf.empty()) {
        m_doc->Clear();
        CHARFORMAT2W cf;
        InitDefaultCharFormat(cf);
        // The caret gets the default format and the one paragraph a plain style, so nothing of the
        // former text's look is left.
        m_doc->SetCaretFormat(m_doc->InternRun(RunFormatFromCharFormat(cf)));
        m_doc->SetParaIndexOfParagraph(0, m_doc->InternPara(ParaStyle{}));
    } else {
        LoadText(rtf, FileTypeRtf, false);
        // RTF often closes its last paragraph with a mark, which would show as an empty line below
        // the text.
        if (dropTrailingParagraph && m_doc->Length() > 0)
            m_doc->Erase(m_doc->Length() - 1, m_doc->Length());
    }
    SetSel(0, 0);
    return true;
}

void CTextControl::AddText(const wxString& text, bool append, bool keepTrailingParagraph, int endChar, bool blankBefore)
{
    const bool isRtf = text.StartsWith(wxS("{\\rtf1"));
    long lengthBefore = 0;
    if (append) {
        // m_busy marks the control's own edits. Afterwards it goes back to m_hostBusy and not to
        // false, so that a host which is busy itself stays so.
        m_busy = true;
        const long len = m_doc->Length();
        bool blank = blankBefore;
        // Text that ends in one of these marks gets a blank before the addition, so "Hello." and
        // "World" become "Hello. World".
        if (!blank && len > 0) {
            static const std::u32string marks = U".,:;?!\"";
            blank = marks.find(m_doc->Text()[size_t(len - 1)]) != std::u32string::npos;
        }
        if (blank)
            InsertPlain(len, U" ");
        m_busy = m_hostBusy;
        // LoadText replaces the selection, so a caret at the end turns it into an append.
        SetSel(m_doc->Length(), m_doc->Length());
        // Measured after the blank, so that only loaded text counts as added further down.
        lengthBefore = m_doc->Length();
    }
    LoadText(text, isRtf ? FileTypeRtf : FileTypeWideText, append);
    const bool added = m_doc->Length() > lengthBefore;
    if (isRtf && !keepTrailingParagraph && added) {
        m_busy = true;
        // The end is one past the text, and NormaliseSel brings it back, so exactly the last
        // character goes. DeleteText keeps that character's format waiting at the caret.
        DeleteText(m_doc->Length() - 1, m_doc->Length() + 1);
        m_busy = m_hostBusy;
    }
    // 12 asks for a page break and 10 for a paragraph end, the same codes SelectPage returns for a
    // break it removed. Other values add nothing.
    if (endChar == 12 || endChar == 10) {
        m_busy = true;
        SetSel(m_doc->Length(), m_doc->Length());
        InsertChar(wxUniChar(endChar == 12 ? unsigned(kPageBreak) : unsigned(kParagraphEnd)));
        m_busy = m_hostBusy;
    }
}

void CTextControl::SetFormattedText(const wxString& text, const CHARFORMAT2W& cf, const ParaFormatRecord& pf)
{
    LoadText(text, FileTypeWideText, false);
    // The end of -1 reaches to the end of the text, so all of the loaded text takes both formats.
    FormatRange(cf, pf, 0, -1);
    SetSel(0, 0);
}

void CTextControl::DeleteText(long start, long end)
{
    NormaliseSel(start, end);
    // Both formats are read before the erasing, while the character at start still exists.
    const uint32_t format = start < m_doc->Length() ? m_doc->RunIndexAt(start) : m_doc->RunIndexForInsert(start);
    const uint32_t para = m_doc->ParaIndexAt(start);
    m_doc->Erase(start, end);
    // Erasing a paragraph mark joins two paragraphs; the joined one keeps the style of the
    // paragraph the deletion began in.
    m_doc->SetParaIndexOfParagraph(start, para);
    SetSel(start, start);
    // Text typed or inserted at the deletion point keeps the deleted text's format.
    m_doc->SetCaretFormat(format);
    // Has to come after SetSel, which clears the flag.
    m_hasPendingFormat = true;
}

void CTextControl::InsertChar(wxUniChar c)
{
    char32_t ch = char32_t(c.GetValue());
    if (ch == U'\r')
        ch = kParagraphEnd;
    const bool collapsed = m_selStart == m_selEnd;
    // The character goes behind the selection and does not replace it. A selection that is not
    // empty stays as it was; only a bare caret moves on.
    const long pos = m_selEnd;
    const uint32_t format = (collapsed && m_hasPendingFormat) ? m_doc->InternRun(m_doc->CaretFormat())
                                                              : m_doc->RunIndexForInsert(pos);
    m_doc->Insert(pos, std::u32string(1, ch), format);
    if (collapsed)
        m_selStart = m_selEnd = pos + 1;
    m_hasPendingFormat = false;
}

bool CTextControl::ReplaceSel(const wxString& text)
{
    const long start = m_selStart;
    const std::u32string plain = NormalisePlainText(ToU32(text));
    // The new text takes the waiting format, else that of the first replaced character, else the
    // one the document gives at the caret. It is chosen before the erasing, which removes that
    // character.
    const uint32_t format = m_hasPendingFormat ? m_doc->InternRun(m_doc->CaretFormat())
                                               : (start < m_selEnd ? m_doc->RunIndexAt(start) : m_doc->RunIndexForInsert(start));
    m_doc->Erase(start, m_selEnd);
    m_doc->Insert(start, plain, format);
    // The caret ends behind the new text. No notification is sent from here; a caller whose host
    // must learn of the change calls Notify itself, as ReplaceCurrentWord does.
    m_selStart = m_selEnd = start + long(plain.size());
    m_hasPendingFormat = false;
    return true;
}

// ---------------------------------------------------------------------------
// Files

int CTextControl::FileTypeFromExtension(const wxString& path)
{
    // Searches for the last dot of the whole path. When only a folder's name has one, as in
    // "a.b/notes", the extension becomes "b/notes", which matches no entry.
    const int dot = path.Find('.', true);
    if (dot == wxNOT_FOUND)
        return FileTypeUnknown;
    const wxString ext = path.Mid(size_t(dot) + 1).Lower();
    if (ext == "html")
        return FileTypeHtml;
    static const std::pair<const char*, int> table[] = {
        {"rtf", FileTypeRtf}, {"doc", FileTypeWordDocument}, {"htm", FileTypeHtml}, {"txt", FileTypeTextByExtension},
        {"swd", FileTypeOwnFormat}, {"swt", FileTypeOwnFormat}, {"xml", FileTypeXml}, {"pdf", FileTypePdf}};
    for (const auto& [name, type] : table)
        if (ext == name)
            return type;
    return FileTypeUnknown;
}

int CTextControl::StreamFormatForFileType(int type)
{
    switch (type) {
    case FileTypeHtml: return 4;
    case FileTypeRtf: return 5;
    case FileTypeWideTextBom:
    case FileTypeWideText: return 7;
    case FileTypeWordDocument: return 9;
    case FileTypeXml: return 10;
    case FileTypePdf: return 12;
    default: return 1;
    }
}

// Begins with the type the extension names and lets up to 8000 bytes after skipOffset correct it.
// The RTF signature decides at once, then the control's own header, then a byte order mark. Of the
// rest, only binary, 8-bit text and HTML candidates have their characters examined; other types
// stand as the extension gave them. A file that cannot be opened, or is empty, keeps the
// extension's type.
int CTextControl::DetectFileType(const wxString& path, long skipOffset)
{
    int type = FileTypeFromExtension(path);
    wxLogNull quiet;   // a file that cannot be opened is an answer here, not an error
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return type;
    const wxFileOffset fileLength = file.Length();
    if (fileLength < 0)
        return FileTypeUnknown;
    if (skipOffset > 0) {
        if (fileLength <= skipOffset)
            return FileTypeUnknown;
        if (!file.Seek(skipOffset))
            return FileTypeUnknown;
    }
    const int64_t remaining = fileLength - std::max(0L, skipOffset);
    if (remaining == 0)
        return type;
    std::vector<unsigned char> buffer(8004, 0);
    const size_t got = file.Read(buffer.data(), 8000);
    if (got == 0)
        return FileTypeUnknown;
    if (got >= 6 && std::memcmp(buffer.data(), "{\\rtf", 5) == 0)
        return FileTypeRtf;
    // An ".rtf" file without the signature counts as binary for now. Further down that makes it a
    // candidate for 8-bit text, so a plain text saved under this extension can still be read.
    if (type == FileTypeRtf)
        type = FileTypeBinary;

    // The control's own binary document: a header of word, word, 32-bit header length
    // and either no index or an index that lies past the header.
    if (got >= 15) {
        // The last of these fields ends before byte 14, so the 15 bytes asked for above cover them
        // all.
        const uint16_t w0 = Le16(&buffer[0]);
        const uint16_t w1 = Le16(&buffer[2]);
        const uint32_t h = Le32(&buffer[4]);
        const uint16_t w8 = Le16(&buffer[8]);
        const uint32_t v10 = Le32(&buffer[10]);
        // The lengths in the header are measured against what follows skipOffset, not against the
        // whole file.
        const uint64_t L = uint64_t(remaining);
        if (w0 >= 430 && w1 != 0 && h >= 14 && h < L &&
            ((w8 == 0 && v10 == 0) || (w8 != 0 && v10 > h && v10 < L)))
            return FileTypeOwnFormat;
    }

    if (got > 2 && ((buffer[0] == 0xFF && buffer[1] == 0xFE) || (buffer[0] == 0xFE && buffer[1] == 0xFF))) {
        // An HTML file in UTF-16 stays HTML; ClassifyText can still turn any other type into HTML
        // or binary.
        if (type != FileTypeHtml)
            type = FileTypeWideTextBom;
        // The mark itself is left out before decoding. A first byte of 0xFE means big-endian.
        const std::string bytes(reinterpret_cast<const char*>(buffer.data()) + 2, got - 2);
        return ClassifyText(ToU32(DecodeUtf16(bytes, buffer[0] == 0xFE)), type);
    }
    if (type == FileTypeBinary || type == FileTypeText8)
        type = FileTypeText8;
    else if (type != FileTypeHtml)
        return type;
    // Each byte becomes one character. The markers and control characters looked for are ASCII, so
    // the file's real encoding need not be known here.
    std::u32string text;
    for (size_t i = 0; i < got; ++i)
        text.push_back(char32_t(buffer[i]));
    return ClassifyText(text, type);
}

bool CTextControl::FileCopy(const wxString& from, const wxString& to)
{
    // The last argument lets the copy replace an existing file.
    return wxCopyFile(from, to, true);
}

bool CTextControl::LoadFile(const wxString& path, bool convertWordFiles)
{
    (void)convertWordFiles;   // the control reads no word-processor file itself: they always convert
    wxStructStat st;
    // A missing or empty file counts as a successful load of an empty text: the content is cleared
    // and the page and margins are reset.
    if (!wxFileExists(path) || wxStat(path, &st) != 0 || st.st_size == 0) {
        m_fileType = FileTypeWideText;
        SetPageToScreenAspect(PageMargins{});
        return true;
    }
    const int type = DetectFileType(path, 0);
    m_fileType = type;
    if (type < 1 || type > 14 || type == FileTypeOwnFormat)
        return false;   // binary, unknown or the old control's own documents: the content stays
    std::string bytes;
    // These types are first turned into RTF bytes and then share the RTF branch below.
    if (type == FileTypeHtml || type == FileTypeWordDocument || type == FileTypeXml) {
        if (!ConvertDocumentToRtf(path, type, bytes)) {
            ReportRefusedText(path + ": the document could not be converted");
            return false;
        }
    } else if (type == FileTypePdf) {
        std::u32string pdfText;
        if (!ReadPdfText(path, pdfText)) {
            ReportRefusedText(path + ": not a readable PDF file");
            return false;
        }
        // A PDF gives only its text. The control's page and margins stay, as they do for plain
        // text files.
        LoadText(FromU32(pdfText), FileTypeWideText, false);
        return true;
    } else if (!ReadWholeFile(path, bytes)) {
        return false;
    }

    wxString text;
    RtfPageSettings page;
    switch (type) {
    case FileTypeRtf:
    case FileTypeHtml:
    case FileTypeWordDocument:
    case FileTypeXml: {
        CTextDocument rich;
        wxString refused;
        // Read into a separate document, so that the present content survives a refusal. Only the
        // file type is then reset to unknown.
        if (!ReadRtf(DecodeWindows1252(bytes), rich, &page, &refused)) {
            m_fileType = FileTypeUnknown;
            ReportRefusedText(path + ": " + refused);
            return false;
        }
        m_doc->Clear();
        m_doc->InsertDocument(0, rich);
        SetSel(0, 0);
        // Slot 7 holds the page colour that GetPageColor and SavePageSettings read. Setting the
        // flag either way keeps the colour of a file loaded before from staying on.
        m_saveSettingSet[7] = page.hasPageColor;
        m_saveSettings[7] = int32_t(page.pageColor);
        break;
    }
    case FileTypeTextByExtension:
    case FileTypeText8:
        LoadText(Decode8Bit(bytes), FileTypeWideText, false);
        break;
    case FileTypeWideTextBom:
    case FileTypeWideText: {
        // Without a byte order mark the text is taken as little-endian, and no bytes are cut off.
        const bool bigEndian = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE;
        const bool bom = bytes.size() >= 2 && ((static_cast<unsigned char>(bytes[0]) == 0xFF &&
                                                static_cast<unsigned char>(bytes[1]) == 0xFE) || bigEndian);
        LoadText(DecodeUtf16(bom ? bytes.substr(2) : bytes, bigEndian), FileTypeWideText, false);
        break;
    }
    default:
        return false;
    }
    // Documents of the rich types bring their own page.
    const bool plain = type == FileTypeTextByExtension || type == FileTypeText8 || type == FileTypeWideTextBom ||
                       type == FileTypeWideText;
    if (!plain) {
        // A page or margins the layout cannot hold are not taken.
        if (page.width > 0 && page.height > 0 && page.width <= kMaxLayoutTwips && page.height <= kMaxLayoutTwips) {
            // Stored directly and not through SetPageSize, which would test the new page against
            // the margins of the old document.
            m_pageWidth = page.width;
            m_pageHeight = page.height;
        }
        if (page.hasMargins) {
            const PageMargins margins{page.left, page.top, page.right, page.bottom};
            // Cleared first, so that margins the new page cannot hold leave none instead of those
            // of the former document.
            m_margins = PageMargins{};
            SetPageMargins(margins);
        }
    }
    return true;
}

namespace {
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

bool CTextControl::SavePdf(const wxString& path)
{
    // The control's own pages, in points, each drawn as the output draws it.
    const int previous = m_viewFlags;
    // GetUsableWidth and the layout work on pages here; the former view mode comes back at the
    // end.
    m_viewFlags = ViewModePage;
    Layout(true);
    std::string bytes;
    // Cairo's PDF surfaces measure in points, and a point is 20 twips: a width of 12240 becomes
    // 612.
    const double width = m_pageWidth / 20.0;
    const double height = m_pageHeight / 20.0;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendToString, &bytes, width, height);
    cairo_t* cr = cairo_create(surface);
    const int pages = m_layout->PageCount();
    uint32_t color = 0;
    const bool coloured = GetPageColor(color);
    for (int page = 0; page < pages; ++page) {
        cairo_save(cr);
        if (coloured) {
            // Red is in the lowest byte, so 0x0000FF is pure red. The paint comes before the
            // scaling and fills the whole page, margins included.
            cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
            cairo_paint(cr);
        }
        // From here one unit is a twip, and the origin moves to the corner of the text area, where
        // DrawPage begins. The save and restore around it keep the scale from building up from
        // page to page.
        cairo_scale(cr, 1 / 20.0, 1 / 20.0);
        cairo_translate(cr, m_margins.left, m_margins.top);
        m_layout->DrawPage(cr, page);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF through AppendToString, so the status and the bytes are
    // complete only after it.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    m_viewFlags = previous;
    return ok && WriteFileAtomically(path, bytes);
}

bool CTextControl::GetPageColor(uint32_t& color) const
{
    // The colour is filled in even when none was set; the answer tells whether it counts.
    color = uint32_t(m_saveSettings[7]) & 0xFFFFFF;
    return m_saveSettingSet[7];
}

bool CTextControl::SetSaveSetting(int index, int32_t value)
{
    // SavePageSettings reads slots 0 to 5 as width, height, left, top, right and bottom, and slot
    // 7 as the page colour. Slot 6 is not read there and is refused.
    if (index < 0 || index >= 8 || index == 6)
        return false;
    m_saveSettings[index] = value;
    m_saveSettingSet[index] = true;
    return true;
}

RtfPageSettings CTextControl::SavePageSettings() const
{
    RtfPageSettings page;
    // A value given through SetSaveSetting goes before the control's own. It affects only what is
    // saved; the layout goes on with the members.
    page.width = m_saveSettingSet[0] ? m_saveSettings[0] : m_pageWidth;
    page.height = m_saveSettingSet[1] ? m_saveSettings[1] : m_pageHeight;
    page.hasMargins = true;
    page.left = m_saveSettingSet[2] ? m_saveSettings[2] : m_margins.left;
    page.top = m_saveSettingSet[3] ? m_saveSettings[3] : m_margins.top;
    page.right = m_saveSettingSet[4] ? m_saveSettings[4] : m_margins.right;
    page.bottom = m_saveSettingSet[5] ? m_saveSettings[5] : m_margins.bottom;
    page.hasPageColor = m_saveSettingSet[7];
    page.pageColor = uint32_t(m_saveSettings[7]) & 0xFFFFFF;
    return page;
}

int CTextControl::SaveFile(const wxString& path, int type)
{
    std::string bytes;
    switch (type) {
    case FileTypeRtf: {
        const RtfPageSettings page = SavePageSettings();
        bytes = std::string(WriteRtf(*m_doc, 0, -1, &page).ToAscii());
        break;
    }
    case FileTypeWideText:
    case FileTypeWideTextBom:
        // The two bytes in front are the little-endian byte order mark, matching what EncodeUtf16
        // writes.
        bytes = "\xFF\xFE" + EncodeUtf16(m_doc->Text());
        break;
    case FileTypeTextByExtension:
    case FileTypeText8:
        bytes = EncodeWindows1252(FromU32(m_doc->Text()));
        break;
    case FileTypeHtml:
    case FileTypeWordDocument:
    case FileTypeXml: {
        const RtfPageSettings page = SavePageSettings();
        // The converter writes the target file itself, so this branch returns at once and does not
        // pass through WriteFileAtomically below.
        return ConvertRtfToDocument(std::string(WriteRtf(*m_doc, 0, -1, &page).ToAscii()), path, type) ? 1 : 0;
    }
    case FileTypePdf:
        return SavePdf(path) ? 1 : 0;
    default:
        return 0;   // the old control's own format is not written
    }
    return WriteFileAtomically(path, bytes) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Formats

void CTextControl::GetCharFormat(CHARFORMAT2W& cf) const
{
    // At a bare caret the answer is the format the next typed character would get. An offset of 0
    // is taken out of the mask here and for a selection alike.
    if (m_selStart == m_selEnd) {
        const RunFormat& rf = m_hasPendingFormat ? m_doc->CaretFormat() : m_doc->Run(m_doc->RunIndexForInsert(m_selStart));
        cf = CharFormatFromRunFormat(rf);
        if (rf.offset == 0)
            cf.dwMask &= ~CFM_OFFSET;
        return;
    }
    const RunFormat first = m_doc->Run(m_doc->RunIndexAt(m_selStart));
    cf = CharFormatFromRunFormat(first);
    bool face = true, size = true, attrs = true, color = true, back = true, offset = true;
    uint32_t last = m_doc->RunIndexAt(m_selStart);
    for (long i = m_selStart + 1; i < m_selEnd; ++i) {
        // Neighbouring characters mostly share a run index, and an equal index means an equal
        // format, so formats are compared only where the index changes.
        const uint32_t index = m_doc->RunIndexAt(i);
        if (index == last)
            continue;
        last = index;
        const RunFormat& rf = m_doc->Run(index);
        face &= rf.face == first.face;
        size &= rf.height == first.height;
        // These attributes share one flag, so they are reported together or not at all: a bold
        // word beside a bold italic one gives neither bold nor italic.
        attrs &= rf.bold == first.bold && rf.italic == first.italic && rf.strike == first.strike &&
                 rf.underline == first.underline;
        color &= rf.autoColor == first.autoColor && rf.color == first.color;
        back &= rf.hasBackColor == first.hasBackColor && rf.backColor == first.backColor;
        offset &= rf.offset == first.offset;
    }
    // What differs within the selection leaves the mask, so a caller that sets the record again
    // does not spread the first character's value.
    if (!face) {
        cf.dwMask &= ~CFM_FACE;
        std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
    }
    if (!size) {
        cf.dwMask &= ~CFM_SIZE;
        cf.yHeight = 0;
    }
    if (!attrs)
        cf.dwMask &= ~(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_UNDERLINETYPE);
    if (!color)
        cf.dwMask &= ~CFM_COLOR;
    if (!back)
        cf.dwMask &= ~CFM_BACKCOLOR;
    if (!offset || first.offset == 0)
        cf.dwMask &= ~CFM_OFFSET;
}

bool CTextControl::SetCharFormat(const CHARFORMAT2W& cf)
{
    if (m_selStart == m_selEnd) {
        // Builds on a format already waiting, so that several calls in a row at the caret add up.
        const RunFormat base = m_hasPendingFormat ? m_doc->CaretFormat() : m_doc->Run(m_doc->RunIndexForInsert(m_selStart));
        const uint32_t index = m_doc->InternRun(ApplyCharFormat(base, cf));
        m_doc->SetCaretFormat(index);
        m_hasPendingFormat = true;
        // In an empty document the paragraph mark takes the format as well.
        if (m_doc->Empty())
            m_doc->Touch();
        return true;
    }
    // Each run is changed from its own format, so attributes the record leaves alone may go on
    // differing within the selection.
    m_doc->TransformRuns(m_selStart, m_selEnd, [&cf](const RunFormat& rf) { return ApplyCharFormat(rf, cf); });
    m_doc->Touch();
    return true;
}


// Differs from SetCharFormat in what the mask does not name: background colour, underline and
// baseline offset stay here. Making an underlined word bold leaves it underlined.
bool CTextControl::MergeCharFormat(const CHARFORMAT2W& cf)
{
    auto merge = [&cf](const RunFormat& rf) { return MergeRunFormat(rf, cf); };
    if (m_selStart == m_selEnd) {
        const RunFormat base = m_hasPendingFormat ? m_doc->CaretFormat() : m_doc->Run(m_doc->RunIndexForInsert(m_selStart));
        m_doc->SetCaretFormat(m_doc->InternRun(merge(base)));
        m_hasPendingFormat = true;
        if (m_doc->Empty())
            m_doc->Touch();
        return true;
    }
    m_doc->TransformRuns(m_selStart, m_selEnd, merge);
    m_doc->Touch();
    return true;
}

bool CTextControl::SetTextColor(bool automatic, uint32_t color)
{
    // Only the colour changes: the other attributes of each character stay.
    auto apply = [&](RunFormat rf) {
        rf.autoColor = automatic;
        // The stored colour is kept when the automatic one takes over.
        rf.color = automatic ? rf.color : (color & 0xFFFFFF);
        return rf;
    };
    if (m_selStart == m_selEnd) {
        const RunFormat base = m_hasPendingFormat ? m_doc->CaretFormat() : m_doc->Run(m_doc->RunIndexForInsert(m_selStart));
        m_doc->SetCaretFormat(m_doc->InternRun(apply(base)));
        m_hasPendingFormat = true;
        return true;
    }
    m_doc->TransformRuns(m_selStart, m_selEnd, apply);
    m_doc->Touch();
    return true;
}

void CTextControl::GetParaFormat(ParaFormatRecord& pf) const
{
    const ParaStyle first = m_doc->Para(m_doc->ParaIndexAt(m_selStart));
    pf = RecordFromParaStyle(first);
    // The values are those of the first paragraph. A bit stays set only while the other paragraphs
    // of the selection agree with it, so a caller has to look at the mask before using a value.
    pf.dwMask = PFM_OFFSETINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_SPACEBEFORE | PFM_SPACEAFTER |
                PFM_LINESPACING;
    // Goes from one paragraph start to the next. A paragraph that begins right at the selection's
    // end is not looked at.
    for (long pos = m_doc->ParagraphEnd(m_selStart) + 1; pos < m_selEnd && pos <= m_doc->Length();
         pos = m_doc->ParagraphEnd(pos) + 1) {
        const ParaStyle& ps = m_doc->Para(m_doc->ParaIndexAt(pos));
        if (ps.alignment != first.alignment) pf.dwMask &= ~PFM_ALIGNMENT;
        if (ps.startIndent != first.startIndent) pf.dwMask &= ~PFM_OFFSETINDENT;
        if (ps.rightIndent != first.rightIndent) pf.dwMask &= ~PFM_RIGHTINDENT;
        if (ps.offset != first.offset) pf.dwMask &= ~PFM_OFFSET;
        if (ps.spaceBefore != first.spaceBefore) pf.dwMask &= ~PFM_SPACEBEFORE;
        if (ps.spaceAfter != first.spaceAfter) pf.dwMask &= ~PFM_SPACEAFTER;
        if (ps.lineSpacingRule != first.lineSpacingRule || ps.lineSpacing != first.lineSpacing)
            pf.dwMask &= ~PFM_LINESPACING;
    }
}

void CTextControl::SetParaFormat(const ParaFormatRecord& pf)
{
    const long len = m_doc->Length();
    // Begins at the start of the paragraph, so a selection from the middle of one still formats it
    // whole.
    long pos = m_doc->ParagraphStart(m_selStart);
    while (true) {
        const ParaStyle ps = ApplyParaFormat(m_doc->Para(m_doc->ParaIndexAt(pos)), pf);
        m_doc->SetParaIndexOfParagraph(pos, m_doc->InternPara(ps));
        // Take "ab", a mark, "cd" and a mark, six characters in all. Selecting 0 to 3 formats only
        // the first paragraph, as the next starts at 3. Selecting 0 to 6 formats both and also the
        // empty paragraph behind the last mark.
        const long next = m_doc->ParagraphEnd(pos) + 1;
        // A paragraph that starts right at the end of a selection is not part of it,
        // unless the selection runs to the end of the text.
        if (next > len || (next >= m_selEnd && !(m_selEnd == len && next == len && m_selEnd > m_selStart)))
            break;
        pos = next;
    }
}

void CTextControl::FormatRange(const CHARFORMAT2W& cf, const ParaFormatRecord& pf, long start, long end)
{
    // Works through the selection, which stays on the range afterwards; SetFormattedText puts the
    // caret back itself.
    SetSel(start, end);
    SetCharFormat(cf);
    SetParaFormat(pf);
}

bool CTextControl::SetAlignment(int index)
{
    if (index < 0 || index > 3)
        return false;
    ParaFormatRecord pf;
    pf.dwMask = PFM_ALIGNMENT;
    // Index 0 to 3 becomes 1 to 4, the range from PFA_LEFT to PFA_JUSTIFY.
    pf.wAlignment = uint16_t(index + 1);
    SetParaFormat(pf);
    return true;
}

bool CTextControl::SetStyleName(const wxString& name)
{
    if (name != wxS("[Normal]"))
        return false;
    // The normal style is the default cue font and a plain left-aligned paragraph.
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    const RunFormat normal = RunFormatFromCharFormat(cf);
    // At a bare caret the format waits for the next insertion; the paragraph style further down is
    // applied at once in both cases.
    if (m_selStart == m_selEnd) {
        m_doc->SetCaretFormat(m_doc->InternRun(normal));
        m_hasPendingFormat = true;
    } else {
        m_doc->SetRunIndex(m_selStart, m_selEnd, m_doc->InternRun(normal));
    }
    ParaFormatRecord pf;
    InitParaFormat(pf);
    SetParaFormat(pf);
    m_doc->Touch();
    return true;
}

// ---------------------------------------------------------------------------
// Fields

int CTextControl::InsertField(int id, const wxString& text, const CHARFORMAT2W& cf, int alignment, int breaks)
{
    // 0 is not a usable id: GetNextField takes it as a request for the first field and returns it
    // when there are no more.
    if (id == 0)
        return 0;
    m_busy = true;
    // Collapsing to the selection's end makes this an insertion that replaces nothing. It also
    // lets SetCharFormat leave its format waiting at the place where InsertPlain then looks for
    // it.
    SetSel(m_selEnd, m_selEnd);
    SetCharFormat(cf);
    const long pos = m_selEnd;
    const std::u32string plain = NormalisePlainText(ToU32(text));
    InsertPlain(pos, plain);
    const long end = pos + long(plain.size());
    // The field covers only the text; the paragraph marks added below lie behind it.
    m_doc->AddField({id, pos, end});
    if (alignment != -1) {
        SetSel(pos, end);
        ParaFormatRecord pf;
        pf.dwMask = PFM_ALIGNMENT;
        // The parameter has its own codes: 0 is left, 1 is right, anything else is centred, and -1
        // leaves the paragraph alone.
        pf.wAlignment = alignment == 0 ? PFA_LEFT : alignment == 1 ? PFA_RIGHT : PFA_CENTER;
        SetParaFormat(pf);
    }
    long caret = end;
    if (breaks > 0) {
        // One break gives one mark and any higher number gives two.
        const std::u32string marks(breaks == 1 ? 1 : 2, kParagraphEnd);
        m_doc->Insert(end, marks, m_doc->RunIndexForInsert(end));
        caret += long(marks.size());
    }
    SetSel(caret, caret);
    m_busy = m_hostBusy;
    return id;
}

// Steps through the fields in the order of the document's list: 0 asks for the first, and each id
// leads to the next. The answer is 0 after the last field and for an id that is not there.
int CTextControl::GetNextField(int afterId) const
{
    const auto& fields = m_doc->Fields();
    if (fields.empty())
        return 0;
    if (afterId == 0)
        return fields.front().id;
    for (size_t i = 0; i + 1 < fields.size(); ++i)
        if (fields[i].id == afterId)
            return fields[i + 1].id;
    return 0;
}

bool CTextControl::GetFieldRange(int id, CharRange& range) const
{
    for (const TextField& f : m_doc->Fields())
        if (f.id == id) {
            range.cpMin = f.start;
            range.cpMax = f.end;
            return true;
        }
    return false;
}

bool CTextControl::SetFieldText(int id, const wxString& text)
{
    TextField* field = m_doc->FindField(id);
    if (!field)
        return false;
    // A copy, because the pointer leads into the list that RemoveField changes.
    const TextField f = *field;
    const uint32_t format = f.start < m_doc->Length() ? m_doc->RunIndexAt(f.start) : m_doc->RunIndexForInsert(f.start);
    const std::u32string plain = NormalisePlainText(ToU32(text));
    // The field is taken out while its text is exchanged and then added with its new end, so its
    // range does not depend on how the document moves fields during an edit.
    m_doc->RemoveField(id);
    m_doc->Erase(f.start, f.end);
    m_doc->Insert(f.start, plain, format);
    m_doc->AddField({id, f.start, f.start + long(plain.size())});
    // Brings the selection back inside the text, which may have become shorter.
    SetSel(m_selStart, m_selEnd);
    return true;
}

bool CTextControl::RemoveField(int id)
{
    const bool removed = m_doc->RemoveField(id);
    if (removed)
        m_doc->Touch();
    return removed;
}

bool CTextControl::DeleteTableSelection()
{
    // Table text is ordinary text here: removing the selection removes it.
    m_doc->Erase(m_selStart, m_selEnd);
    SetSel(m_selStart, m_selStart);
    return true;
}

int CTextControl::InsertImage(int width, const wxString& file, const CHARFORMAT2W& cf, int alignment, int breaks)
{
    std::string bytes;
    // The file is read and decoded before the document is touched, so an unreadable picture
    // changes nothing and gives 0.
    if (!ReadWholeFile(file, bytes))
        return 0;
    std::shared_ptr<const TextPicture> picture = DecodeTextPicture(std::move(bytes));
    if (!picture)
        return 0;   // not a picture the control reads: nothing is inserted
    m_busy = true;
    SetCharFormat(cf);
    TextObject object;
    object.pos = m_selEnd;
    // The picture's own size is its pixels at the control display's resolution.
    object.width = MulDiv(picture->pixelWidth, 1440, m_displayDpi);
    object.height = MulDiv(picture->pixelHeight, 1440, m_displayDpi);
    // A width asked for sets the height in proportion: a picture of 1440 by 720 twips at a width
    // of 2880 becomes 1440 high. The divisor is at least 1 in case the picture's own width rounded
    // to 0.
    if (width > 0) {
        object.height = MulDiv(object.height, width, std::max(1, object.width));
        object.width = width;
    }
    // Keeps the size within what the layout can hold, at the cost of the proportions for extreme
    // pictures.
    object.width = std::clamp(object.width, 1, kMaxLayoutTwips);
    object.height = std::clamp(object.height, 1, kMaxLayoutTwips);
    object.picture = std::move(picture);
    const long pos = ClampPos(m_selEnd);
    object.pos = pos;
    const uint32_t format = m_hasPendingFormat ? m_doc->InternRun(m_doc->CaretFormat()) : m_doc->RunIndexForInsert(pos);
    m_doc->AddObject(object, format);
    // The document gives the object its id, so it is looked up again by position.
    const int id = m_doc->ObjectAt(pos) ? m_doc->ObjectAt(pos)->id : 0;
    // The host is told while m_busy is back at its own value; the flag is raised again for the
    // formatting that follows.
    m_busy = m_hostBusy;
    Notify(TextNotifyChanged);
    m_busy = true;
    if (alignment != -1) {
        // An object takes up one character, so this selects exactly the picture, and the alignment
        // goes to its paragraph.
        SetSel(pos, pos + 1);
        ParaFormatRecord pf;
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = alignment == 0 ? PFA_LEFT : alignment == 1 ? PFA_RIGHT : PFA_CENTER;
        SetParaFormat(pf);
    }
    long caret = pos + 1;
    if (breaks > 0) {
        const std::u32string marks(breaks == 1 ? 1 : 2, kParagraphEnd);
        m_doc->Insert(caret, marks, m_doc->RunIndexForInsert(caret));
    }
    caret += std::max(0, breaks);
    SetSel(caret, caret);
    m_busy = m_hostBusy;
    return id;
}

void CTextControl::DeleteObjectsInRange(const CharRange& range)
{
    long start = range.cpMin;
    long end = range.cpMax;
    NormaliseSel(start, end);
    // Collected first, because erasing changes the list being walked. The positions are expected
    // in ascending order, as the loop from the back relies on it.
    std::vector<long> positions;
    // An empty range still covers the one character at its start.
    for (const TextObject& o : m_doc->Objects())
        if (o.pos >= start && o.pos < std::max(end, start + 1))
            positions.push_back(o.pos);
    const bool deleted = !positions.empty();
    // The last first, so that the positions of the others stay valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        m_doc->Erase(*it, *it + 1);
        // Each end of the selection moves only for objects before it: with 5 to 9 selected, an
        // object at 3 leaves 4 to 8 and one at 6 leaves 5 to 8.
        if (*it < m_selStart)
            --m_selStart;
        if (*it < m_selEnd)
            --m_selEnd;
    }
    if (deleted)
        Notify(TextNotifyChanged);
}

// Returns the index in the document's object list, not the object's id, and -1 when the character
// is ordinary text.
int CTextControl::ObjectAt(long pos) const
{
    if (pos < 0 || pos >= m_doc->Length())
        return -1;
    const auto& objects = m_doc->Objects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].pos == pos)
            return int(i);
    return -1;
}

void CTextControl::StepOverObject()
{
    SetSel(m_selEnd, m_selEnd);
    // With one character per object the caret can only rest before or after one.
}

// ---------------------------------------------------------------------------
// Layout, pages and measuring

int CTextControl::GetPageCount()
{
    Layout(true);
    // An empty text still counts as one page.
    return std::max(1, m_layout->PageCount());
}

// Lays out no further than is needed to know whether page number most begins, so asking about 2
// pages is cheap for a long text. An answer equal to most means that many or more.
int CTextControl::CountPagesUpTo(int most)
{
    most = std::max(1, most);
    m_layout->UpdatePages(*m_doc, GetUsableWidth(), GetUsableHeight(), most - 1);
    return std::clamp(m_layout->PageCount(), 1, most);
}

long CTextControl::GetPageStart(int page) const
{
    // Reads the last layout and makes none itself, so a call that lays out the pages has to come
    // first.
    return m_layout->PageStart(page);
}

// Selects the text of the first pages, from 0 to where the next page starts. The answer is 12 or
// 10 for a page break or paragraph end that was cut off, which AddText accepts to put it back, and
// 0 otherwise.
int CTextControl::SelectPage(CharRange& range, std::pair<long, long>& frameEnd, int pages)
{
    m_layout->UpdatePages(*m_doc, GetUsableWidth(), GetUsableHeight(), std::max(0, pages));
    long end = m_layout->PageStart(std::max(0, pages));
    range.cpMin = 0;
    int answer = 0;
    if (end > 0) {
        // Both are read before DeleteText, which may remove the character they are taken from.
        const bool inFrame = m_doc->Para(m_doc->ParaIndexAt(end - 1)).InFrame();
        const char32_t last = m_doc->Text()[size_t(end - 1)];
        if (last == kPageBreak || last == kParagraphEnd) {
            // With "ab", a mark and "cd", and the second page starting at 3, the mark at 2 is
            // deleted, 0 to 2 is selected and the answer is 10.
            DeleteText(end - 1, end);
            answer = last == kPageBreak ? 12 : 10;
        }
        // The character before the next page (the blank a full line broke at, or the
        // break just removed) is left out; a blank goes to the next page's start.
        --end;
        // A page that ends in a text frame ends at a line end; the caller learns where
        // the frame's text ended.
        if (inFrame) {
            frameEnd.second = end;
            answer = 10;
        }
    }
    range.cpMax = end;
    SetSel(0, end);
    return answer;
}

// Takes a size in twips and lowers it to the next step; false, with the size unchanged, at 6
// points or less.
bool CTextControl::StepFontSizeDown(int& size)
{
    const int points = size / 20;
    int next = 0;
    if (size > kFontSteps.back() * 20) {
        // Above 72 points the size goes down to the next lower multiple of ten, but not below 72:
        // 95 goes to 90, then 80, then 72. A size such as 90.25 points first drops to 90.
        next = std::max(kFontSteps.back(), (points % 10 == 0 && size % 20 == 0 ? points - 10 : points / 10 * 10));
    } else {
        // Looks from the largest step down for the first one below the size: 13 points gives 12.
        for (auto it = kFontSteps.rbegin(); it != kFontSteps.rend(); ++it)
            if (*it * 20 < size) {
                next = *it;
                break;
            }
    }
    if (next == 0)
        return false;
    size = next * 20;
    return true;
}

void CTextControl::SetAllHeights(int height)
{
    const long len = m_doc->Length();
    m_doc->TransformRuns(0, len, [height](RunFormat rf) {
        rf.height = height;
        return rf;
    });
    // The caret format follows as well, so that newly typed text matches, and UniformHeight reads
    // it when the text is empty.
    RunFormat caret = m_doc->CaretFormat();
    caret.height = height;
    m_doc->SetCaretFormat(m_doc->InternRun(caret));
    m_doc->Touch();
}

// Returns the one height all characters share, or 0 when they differ.
int CTextControl::UniformHeight() const
{
    const long len = m_doc->Length();
    if (len == 0)
        return m_doc->CaretFormat().height;
    const int h = m_doc->Run(m_doc->RunIndexAt(0)).height;
    for (long i = 1; i < len; ++i)
        if (m_doc->Run(m_doc->RunIndexAt(i)).height != h)
            return 0;
    return h;
}

int CTextControl::FitFontToPage(int startSize)
{
    // Whether the text fits one page is known once the second page starts.
    if (CountPagesUpTo(2) == 1)
        return startSize;
    SetSel(0, -1);
    int current = UniformHeight();
    // Mixed sizes cannot be stepped down together, so the whole text first takes the starting
    // size.
    if (current == 0) {
        SetAllHeights(startSize);
        current = startSize;
    }
    // The sizes the font steps down through, largest first. Text that fits at one of them
    // fits at every smaller one, so the first that fits is found by halving: the same size
    // as trying them one by one, but a damaged file's size of hundreds of steps costs a few
    // layouts. Text that fits at none ends at the last.
    std::vector<int> steps{current};
    for (int size = current; StepFontSizeDown(size);)
        steps.push_back(size);
    // Entry 0 is the starting size, taken as too big. Sizes before first are too big, and the
    // answer lies between first and last. With steps of 14, 12, 11, 10, 9, 8 and 6 points and text
    // that fits from 10 down, it tries 10, then 11, and ends at 10.
    size_t first = 1;
    size_t last = steps.size() - 1;
    while (first < last) {
        const size_t middle = first + (last - first) / 2;
        SetAllHeights(steps[middle]);
        if (CountPagesUpTo(2) == 1)
            last = middle;
        else
            first = middle + 1;
    }
    // A size that has no smaller step stays as it is.
    const size_t found = steps.size() > 1 ? first : 0;
    int tooBig = steps[found > 0 ? found - 1 : 0];
    current = steps[found];
    int half = 0;
    int tried = current;
    // Five halvings look for a larger size between the step found and the one above it, in twips.
    // Between 200 and 220 the first try is 210, followed by 215 if that fits or 205 if it does
    // not.
    for (int step = 0; step < 5; ++step) {
        half = (tooBig - current) / 2;
        const int middle = current + half;
        SetAllHeights(middle);
        tried = middle;
        if (CountPagesUpTo(2) == 1)
            current = middle;
        else
            tooBig -= half;
    }
    SetAllHeights(tried);
    if (CountPagesUpTo(2) == 1)
        return current;
    // The last size tried did not fit. The answer lies below current by the width of the last
    // halving, which leaves a little room, and the text is set to it.
    const int answer = current - half;
    SetAllHeights(answer);
    return answer;
}

int16_t CTextControl::GetFittingFontSize(int boxWidth, int boxHeight)
{
    SetViewMode(ViewModeEdit);
    const int points = m_doc->Run(m_doc->RunIndexForInsert(m_selStart)).height / 20;
    // A layout of its own, so that measuring for the box does not disturb the one kept for the
    // control's page.
    CTextLayout layout;
    layout.Update(*m_doc, std::max(1, boxWidth), 0);
    const double textHeight = layout.TextHeight();
    if (textHeight - boxHeight < 1 || textHeight <= 0)
        return int16_t(points);
    // Scales the size by the share of the text that fits and takes off one more point: a box of
    // 1000 for a text 2000 high at 24 points gives 0.5 * 24 - 1 = 11. This estimates from the
    // height and does not measure again.
    return int16_t(double(boxHeight) / textHeight * points - 1);
}

// The largest size in whole points, fractions cut off; an empty text answers 100.
int16_t CTextControl::GetLargestFontSize() const
{
    if (m_doc->Empty())
        return 100;
    int largest = 0;
    for (long i = 0; i < m_doc->Length(); ++i)
        largest = std::max(largest, m_doc->Run(m_doc->RunIndexAt(i)).height);
    return int16_t(largest / 20);
}

int CTextControl::GetTextHeight()
{
    Layout(m_viewFlags == ViewModePage);
    return m_layout->TextHeight();
}

int CTextControl::GetTextWidth()
{
    Layout(m_viewFlags == ViewModePage);
    return m_layout->TextWidth();
}

int CTextControl::GetLineBreakRuns() const
{
    return m_layout->LineBreakRuns();
}

int64_t CTextControl::GetCharactersShaped() const
{
    return m_layout->CharactersShaped();
}

long CTextControl::GetLongestShapedText() const
{
    return m_layout->LongestShapedText();
}

double CTextControl::PageScale(int widthPixels, bool ownPageSize) const
{
    const int controlPixels = MulDiv(PageWidthTwips, m_displayDpi, 1440);
    // The zoom is a whole percentage, so sizes come in steps: a control page of 800 pixels drawn
    // 404 wide gives 51 and not 50.5.
    int zoom = MulDiv(widthPixels, 100, controlPixels);
    // Lets a page of another width fill the same pixels: one twice as wide is drawn at half the
    // zoom.
    if (ownPageSize && m_pageWidth != PageWidthTwips)
        zoom = MulDiv(PageWidthTwips, zoom, m_pageWidth);
    return double(m_displayDpi) / 1440.0 * zoom / 100.0;
}

double CTextControl::ViewScale(int widthPixels, bool ownPageSize) const
{
    return PageScale(widthPixels, ownPageSize);
}

void CTextControl::PrintPageToDC(cairo_t* cr, int widthPixels, int page, bool ownPageSize)
{
    if (!cr || widthPixels <= 0)
        return;
    const double scale = PageScale(widthPixels, ownPageSize);
    // Without ownPageSize the drawing area has the standard width and the screen's shape, while
    // the text is still broken for the control's own page.
    const int pageHeight = ownPageSize ? m_pageHeight : ScreenAspectPageHeight();
    const int pageWidth = ownPageSize ? m_pageWidth : PageWidthTwips;

    const int previous = m_viewFlags;
    m_viewFlags = ViewModePage;
    // Only as far as the page drawn: the first page of a long file is drawn without the
    // rest of it laid out.
    m_layout->UpdatePages(*m_doc, GetUsableWidth(), GetUsableHeight(), std::max(0, page) + 1);
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    // The clip is set before the origin moves, so it is measured from the page's corner and keeps
    // the drawing out of the margins. The page colour is not painted here, unlike in SavePdf.
    cairo_rectangle(cr, m_margins.left, m_margins.top, pageWidth - m_margins.right - m_margins.left,
                    pageHeight - m_margins.bottom - m_margins.top);
    cairo_clip(cr);
    cairo_translate(cr, m_margins.left, m_margins.top);
    m_layout->DrawPage(cr, page);
    cairo_restore(cr);
    // The mode was changed only for this drawing, and the caller's cairo state has already been
    // restored.
    m_viewFlags = previous;
}

RgbaImage CTextControl::RenderPage(int widthPixels, int page, bool ownPageSize)
{
    RgbaImage image;
    if (widthPixels <= 0)
        return image;
    const int pageWidth = ownPageSize ? m_pageWidth : PageWidthTwips;
    const int pageHeight = ownPageSize ? m_pageHeight : ScreenAspectPageHeight();
    image.width = widthPixels;
    // The height follows the page's proportions and is at least 1, so that the image surface is
    // valid.
    image.height = std::max(1, MulDiv(pageHeight, widthPixels, pageWidth));
    // Cairo draws straight into the picture's buffer: it comes zeroed, which is the
    // transparent page, so a full-screen page costs no second buffer and no copy.
    // ARGB32 rows are whole 32-bit pixels, so the stride is the row's width.
    const int stride = image.width * 4;
    image.pixels.resize(size_t(stride) * size_t(image.height));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                   image.width, image.height, stride);
    cairo_t* cr = cairo_create(surface);
    PrintPageToDC(cr, widthPixels, page, ownPageSize);
    cairo_destroy(cr);
    // Flushing brings outstanding drawing into the buffer, and the surface has to be gone before
    // the pixels are converted. The buffer must not be resized while the surface uses it.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Comes last, because cairo draws on premultiplied pixels and the returned image holds
    // straight RGBA.
    UnpremultiplyInPlace(image.pixels.data(), image.pixels.size() / 4);
    return image;
}
