#include "model/ScriptFile.h"

#include "model/ItemFactory.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"
#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

const char* const kScriptXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

namespace {

const char* const kRoot = "Cantivo_Document";

bool LeftOutOfOldFile(const CItem* item, int32_t version)
{
    const int type = item->GetCueType();
    return version < 40 && (type == CueTypeWeb || type == CueTypeSection);
}

void SaveCue(CMainItem* cue, int& n, pugi::xml_node root, const XmlExchangeContext& ctx)
{
    cue->ExchangeXml("CueN" + std::to_string(n), true, root, ctx);
    ++n;
}

// The flags, the count and one element per cue under root, sections followed by their
// children.
void SaveCueList(pugi::xml_node root, const CMainItemArray& cues, int32_t version, int32_t locked, int32_t packed)
{
    ExchangeIntProperty(version, "Version", true, root);
    ExchangeIntProperty(locked, "Locked", true, root);
    ExchangeIntProperty(packed, "Packed", true, root);
    int32_t total = 0;
    for (CItem* item : cues) {
        if (!item || item->GetCueType() < 0)
            continue;
        if (!LeftOutOfOldFile(item, version))
            ++total;
        if (auto* section = dynamic_cast<CSectionItem*>(item))
            total += section->Children.GetSize();
    }
    ExchangeIntProperty(total, "TotalCues", true, root);
    XmlExchangeContext ctx{version, wxString()};
    CStatusProgressScope progress(0, total - 1, "Save cues", total > 1);
    int n = 0;
    int position = 0;
    for (CItem* item : cues) {
        progress.Step(position++);
        if (!item || item->GetCueType() < 0)
            continue;
        auto* cue = static_cast<CMainItem*>(item);
        if (!LeftOutOfOldFile(cue, version))
            SaveCue(cue, n, root, ctx);
        if (auto* section = dynamic_cast<CSectionItem*>(cue))
            for (CItem* child : section->Children)
                SaveCue(static_cast<CMainItem*>(child), n, root, ctx);
    }
}

bool EqualsIgnoringCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The flags and the cue count of a document being read; raises for a refused one.
int32_t ReadCueListHead(pugi::xml_node root, int32_t& version, int32_t& locked, int32_t& packed)
{
    ExchangeIntProperty(version, "Version", false, root);
    ExchangeIntProperty(locked, "Locked", false, root);
    ExchangeIntProperty(packed, "Packed", false, root, true);
    if (version < 30)
        throw CArchiveException(CArchiveException::genericException);
    int32_t total = 0;
    ExchangeIntProperty(total, "TotalCues", false, root);
    return total;
}


// ---------------------------------------------------------------- reading by element

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t SkipSpaces(std::string_view text, size_t at)
{
    while (at < text.size() && IsXmlSpace(text[at]))
        ++at;
    return at;
}

bool StartsAt(std::string_view text, size_t at, std::string_view what)
{
    return text.substr(at, what.size()) == what;
}

// Past the end of a comment or processing instruction opening at `at`, npos when it has
// no end; 0 when none opens there.
size_t SkipMarkup(std::string_view text, size_t at)
{
    if (at + 1 >= text.size() || text[at] != '<' || (text[at + 1] != '!' && text[at + 1] != '?'))
        return 0;
    std::string_view close;
    if (StartsAt(text, at, "<!--"))
        close = "-->";
    else if (StartsAt(text, at, "<?"))
        close = "?>";
    else
        return 0;
    const size_t end = text.find(close, at + 2);
    return end == std::string_view::npos ? end : end + close.size();
}

// The name of the tag whose name starts at `at` (after '<' or "</").
std::string_view TagName(std::string_view text, size_t at)
{
    size_t end = at;
    while (end < text.size() && !IsXmlSpace(text[end]) && text[end] != '/' && text[end] != '>' && text[end] != '<')
        ++end;
    return text.substr(at, end - at);
}

// Past the element whose start tag opens at `at`, its end tags matching its start tags
// (comments, CDATA and processing instructions inside skipped, quoted attribute values
// read through); npos where that does not hold. The parse of the element checks the rest.
size_t SkipElement(std::string_view text, size_t at)
{
    constexpr size_t npos = std::string_view::npos;
    std::vector<std::string_view> open;
    while (at < text.size()) {
        if (text[at] != '<') {
            at = text.find('<', at);
            if (at == npos)
                return npos;
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '!' && StartsAt(text, at, "<![CDATA[")) {
            const size_t end = text.find("]]>", at);
            if (end == npos)
                return npos;
            at = end + 3;
            continue;
        }
        if (const size_t past = SkipMarkup(text, at)) {
            if (past == npos)
                return npos;
            at = past;
            continue;
        }
        if (StartsAt(text, at, "<!"))
            return npos;
        if (at + 1 < text.size() && text[at + 1] == '/') {
            const std::string_view name = TagName(text, at + 2);
            if (open.empty() || name != open.back())
                return npos;
            at = SkipSpaces(text, at + 2 + name.size());
            if (at >= text.size() || text[at] != '>')
                return npos;
            ++at;
            open.pop_back();
            if (open.empty())
                return at;
            continue;
        }
        const std::string_view name = TagName(text, at + 1);
        if (name.empty())
            return npos;
        at += 1 + name.size();
        while (at < text.size() && text[at] != '>' && !StartsAt(text, at, "/>")) {
            if (text[at] == '"' || text[at] == '\'') {
                at = text.find(text[at], at + 1);
                if (at == npos)
                    return npos;
            }
            ++at;
        }
        if (at >= text.size())
            return npos;
        if (text[at] == '/') {
            at += 2;
            if (open.empty())
                return at;
        } else {
            ++at;
            open.push_back(name);
        }
    }
    return npos;
}

struct ElementPiece {
    std::string_view name;
    std::string_view text;   // the whole element
};

// The elements of the root `root` in the order of the file: false unless the file is a
// declaration, comments and processing instructions around the root, the root a plain
// start tag (no attributes) with only elements, comments and blanks inside.
bool SplitRootElements(std::string_view text, std::string_view root, std::vector<ElementPiece>& pieces)
{
    constexpr size_t npos = std::string_view::npos;
    size_t at = StartsAt(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        at = SkipSpaces(text, at);
        const size_t past = SkipMarkup(text, at);
        if (past == npos)
            return false;
        if (past == 0)
            break;
        at = past;
    }
    if (!StartsAt(text, at, "<") || TagName(text, at + 1) != root || !StartsAt(text, at + 1 + root.size(), ">"))
        return false;
    at += root.size() + 2;
    for (;;) {
        at = SkipSpaces(text, at);
        if (at >= text.size())
            return false;
        const size_t past = SkipMarkup(text, at);
        if (past == npos)
            return false;
        if (past != 0) {
            at = past;
            continue;
        }
        if (text[at] != '<' || StartsAt(text, at, "<!"))
            return false;
        if (StartsAt(text, at, "</")) {
            if (TagName(text, at + 2) != root)
                return false;
            at = SkipSpaces(text, at + 2 + root.size());
            if (at >= text.size() || text[at] != '>')
                return false;
            ++at;
            break;
        }
        const size_t end = SkipElement(text, at);
        if (end == npos)
            return false;
        pieces.push_back({TagName(text, at + 1), text.substr(at, end - at)});
        at = end;
    }
    for (;;) {
        at = SkipSpaces(text, at);
        if (at >= text.size())
            return true;
        const size_t past = SkipMarkup(text, at);
        if (past == 0 || past == npos)
            return false;
        at = past;
    }
}

// A cue element's name: "CueN" and digits.
bool IsCueElementName(std::string_view name)
{
    if (name.size() <= 4 || name.substr(0, 4) != "CueN")
        return false;
    for (char c : name.substr(4))
        if (c < '0' || c > '9')
            return false;
    return true;
}

// `elements` under a root of their own, parsed in `buffer` (reused from one to the next).
bool ParseUnderRoot(pugi::xml_document& doc, std::string& buffer, const std::vector<std::string_view>& elements)
{
    buffer.assign("<");
    buffer.append(kRoot);
    buffer.append(">");
    for (std::string_view element : elements)
        buffer.append(element);
    buffer.append("</");
    buffer.append(kRoot);
    buffer.append(">");
    return ParseXmlDocumentInPlace(doc, buffer.data(), buffer.size());
}

// Reads `total` cues in turn with readOne(i), the load's progress shown, and adds them to
// `cues` once all are read: a throw leaves `cues` as it was.
template <class ReadOne>
void ReadCuesInTurn(int32_t total, CMainItemArray& cues, ReadOne readOne)
{
    CMainItemArray read;
    CStatusProgressScope progress(0, total - 1, "Load cues", total > 1);
    try {
        for (int32_t i = 0; i < total; ++i) {
            progress.Step(i);
            read.Add(readOne(i).release());
        }
    } catch (...) {
        read.DeleteAll();
        throw;
    }
    for (CItem* item : read)
        cues.Add(item);
    read.RemoveAll();
}

// The elements of a script's root as its file is read a piece at a time, in a window that
// holds the piece being split and is reused from one piece to the next. A step that does
// not hold on the bytes read so far is tried again with more of the file and fails only
// at its end, so every step finds what it would find in the whole file. Every byte of the
// file is checked for bytes an XML file may not hold.
class CRootElementStream {
public:
    CRootElementStream(const FilePieceReader& read, size_t pieceBytes)
        : m_read(read), m_pieceBytes(std::max<size_t>(pieceBytes, 1))
    {
    }

    // Past the declaration, comments and instructions before the root, and its start tag.
    bool Open()
    {
        for (;;) {
            const std::string_view text = Text();
            size_t at = StartsAt(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
            bool prolog = true;
            for (;;) {
                at = SkipSpaces(text, at);
                const size_t past = SkipMarkup(text, at);
                if (past == std::string_view::npos) {
                    prolog = false;
                    break;
                }
                if (past == 0)
                    break;
                at = past;
            }
            if (prolog && StartsAt(text, at, "<") && TagName(text, at + 1) == kRoot &&
                StartsAt(text, at + 1 + std::strlen(kRoot), ">"))
                return Consume(at + std::strlen(kRoot) + 2);
            // No XML file goes on from here (a file of the older binary form): said at once,
            // once a byte-order mark cannot be cut short.
            if (prolog && at < text.size() && text[at] != '<' && (text.size() >= 3 || m_end))
                return false;
            if (!More())
                return false;
        }
    }

    // The next element of the root, its name and its whole text, valid until the next call;
    // false at the root's end tag (Ended() then tells whether the rest of the file holds
    // only blanks, comments and instructions) and where the file goes on otherwise.
    bool Next(std::string_view& name, std::string_view& element)
    {
        constexpr size_t npos = std::string_view::npos;
        while (!m_ended && !m_failed) {
            const std::string_view text = Text();
            const size_t at = SkipSpaces(text, m_at);
            const size_t past = at < text.size() ? SkipMarkup(text, at) : npos;
            if (past != npos && past != 0) {
                m_at = past;
                continue;
            }
            if (past == 0 && text[at] == '<' && !StartsAt(text, at, "<!")) {
                if (StartsAt(text, at, "</")) {
                    const size_t close = SkipSpaces(text, at + 2 + std::strlen(kRoot));
                    if (TagName(text, at + 2) == kRoot && close < text.size() && text[close] == '>') {
                        m_ended = Consume(close + 1) && ReadToTheEnd();
                        m_failed = !m_ended;
                        return false;
                    }
                } else if (const size_t end = SkipElement(text, at); end != npos) {
                    if (!Consume(end))
                        return false;
                    name = TagName(text, at + 1);
                    element = text.substr(at, end - at);
                    return true;
                }
            }
            if (!More())
                m_failed = true;
        }
        return false;
    }

    bool Ended() const { return m_ended; }

private:
    std::string_view Text() const { return std::string_view(m_window.get(), m_size); }

    // The bytes up to `to` taken as read; false, and the stream failed, when they hold a
    // byte an XML file may not hold. `to` ends a tag: no character is cut in two.
    bool Consume(size_t to)
    {
        if (HasForbiddenXmlBytes(Text().substr(m_checked, to - m_checked)))
            m_failed = true;
        m_checked = m_at = to;
        return !m_failed;
    }

    // After the root's end tag: only blanks, comments and instructions to the end.
    bool ReadToTheEnd()
    {
        for (;;) {
            const std::string_view text = Text();
            const size_t at = SkipSpaces(text, m_at);
            if (at >= text.size()) {
                if (More())
                    continue;
                return !m_readFailed && Consume(at);
            }
            const size_t past = SkipMarkup(text, at);
            if (past != 0 && past != std::string_view::npos) {
                m_at = past;
                continue;
            }
            if (!More())
                return false;
        }
    }

    // More of the file in the window, the part already taken dropped first; the more the
    // window holds, the more is read, so an element of any size is split in few steps.
    bool More()
    {
        if (m_end)
            return false;
        const size_t taken = m_checked;
        if (taken > 0) {
            std::memmove(m_window.get(), m_window.get() + taken, m_size - taken);
            m_size -= taken;
            m_at -= taken;
            m_checked = 0;
        }
        const size_t wanted = std::max(m_pieceBytes, m_size);
        if (m_capacity - m_size < wanted) {
            const size_t capacity = std::max(m_size + wanted, 2 * m_capacity);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (m_size > 0)
                std::memcpy(grown.get(), m_window.get(), m_size);
            m_window = std::move(grown);
            m_capacity = capacity;
        }
        // A read may give less than asked: the piece is filled before the split goes on.
        size_t filled = 0;
        while (filled < wanted) {
            const ptrdiff_t got = m_read(m_window.get() + m_size + filled, wanted - filled);
            if (got <= 0) {
                m_end = true;
                m_readFailed = got < 0;
                break;
            }
            filled += static_cast<size_t>(got);
        }
        m_size += filled;
        return filled > 0 && !m_readFailed;
    }

    const FilePieceReader& m_read;
    const size_t m_pieceBytes;
    std::unique_ptr<char[]> m_window;
    size_t m_size = 0, m_capacity = 0;
    size_t m_at = 0;        // where the next step starts
    size_t m_checked = 0;   // the bytes before this are checked and may be dropped
    bool m_end = false, m_readFailed = false, m_ended = false, m_failed = false;
};

// Where a read by element leaves the file to the whole-document read.
struct NotPlain {};

struct CueListHead {
    int32_t version = 0, locked = 0, packed = 0;
};

// The head elements parsed under a root of their own, then the cues in turn into `cues`,
// each from the element cueElement(name) gives, parsed alone in a small document the
// next one reuses. Throws NotPlain where an element does not parse (or cueElement finds
// none), and what the cue readers throw.
template <class CueElement>
CueListHead ReadHeadThenCues(const std::vector<std::string_view>& head, CMainItemArray& cues,
                             const wxString& mediaFolder, CueElement cueElement)
{
    pugi::xml_document doc;
    std::string buffer;
    if (!ParseUnderRoot(doc, buffer, head))
        throw NotPlain();
    CueListHead read;
    const int32_t total = ReadCueListHead(doc.child(kRoot), read.version, read.locked, read.packed);
    XmlExchangeContext ctx{read.version, read.packed != 0 ? mediaFolder : wxString()};
    ReadCuesInTurn(total, cues, [&](int32_t i) {
        const std::string name = "CueN" + std::to_string(i);
        if (!ParseUnderRoot(doc, buffer, {cueElement(name)}))
            throw NotPlain();
        // The read index keys its tables by node, and the nodes of one cue's document
        // are reused by the next: each cue has a scope of its own that ends with it.
        XmlReadIndexScope indexed;
        return ReadItemXml(name, doc.child(kRoot), ctx);
    });
    return read;
}

} // namespace

// Checked in place, eight plain bytes a step, as a script is mostly ASCII.
bool HasForbiddenXmlBytes(std::string_view bytes)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t kSpaces = 0x2020202020202020ull;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            // No byte at 0x80 or above and none below 0x20.
            if (((word | ((word - kSpaces) & ~word)) & kHigh) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return true;
            ++i;
            continue;
        }
        size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return true;
        if (n - i < length)
            return true;
        for (size_t k = 1; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return true;
        i += length;
    }
    return false;
}

void ExchangeCueListXml(pugi::xml_document& doc, bool save, CMainItemArray& cues, int32_t& version,
                        int32_t& locked, int32_t& packed, const wxString& mediaFolder)
{
    pugi::xml_node root = doc.child(kRoot);
    if (!root)
        throw CArchiveException(CArchiveException::genericException);
    if (save) {
        SaveCueList(root, cues, version, locked, packed);
        return;
    }
    int32_t total = ReadCueListHead(root, version, locked, packed);
    XmlExchangeContext ctx{version, packed != 0 ? mediaFolder : wxString()};
    // The document stays as it is while the cues are read from it.
    XmlReadIndexScope indexed;
    // A missing element ends the load inside the reader.
    ReadCuesInTurn(total, cues, [&](int32_t i) { return ReadItemXml("CueN" + std::to_string(i), root, ctx); });
}

bool ReadCueListXmlByElement(std::string_view bytes, CMainItemArray& cues, int32_t& version, int32_t& locked,
                             int32_t& packed, const wxString& mediaFolder)
{
    // Each cue's document needs a read index scope of its own.
    if (XmlReadIndexScope::Active())
        return false;
    std::vector<ElementPiece> pieces;
    if (!SplitRootElements(bytes, kRoot, pieces))
        return false;
    // The first element of a name is the one a lookup finds.
    std::unordered_map<std::string_view, std::string_view> cueElements;
    std::vector<std::string_view> head;
    for (const ElementPiece& piece : pieces) {
        if (IsCueElementName(piece.name))
            cueElements.emplace(piece.name, piece.text);
        else
            head.push_back(piece.text);
    }
    pieces = {};
    try {
        const CueListHead read = ReadHeadThenCues(head, cues, mediaFolder, [&](const std::string& name) {
            const auto found = cueElements.find(name);
            if (found == cueElements.end())
                throw NotPlain();
            return found->second;
        });
        version = read.version;
        locked = read.locked;
        packed = read.packed;
    } catch (...) {
        return false;
    }
    return true;
}

bool ReadOnlyCueXml(pugi::xml_document& doc, CMainItem& cue, const std::function<void()>& beforeReading)
{
    pugi::xml_node root = doc.child(kRoot);
    if (!root)
        throw CArchiveException(CArchiveException::genericException);
    int32_t version = 0, locked = 0, packed = 0;
    if (ReadCueListHead(root, version, locked, packed) != 1)
        return false;
    XmlReadIndexScope indexed;
    const std::string name = "CueN0";
    pugi::xml_node node = ExchangeXmlNode(name, false, root);
    if (!node)
        throw CArchiveException(CArchiveException::genericException);
    int32_t cueType = 0;
    ExchangeIntProperty(cueType, "CueType", false, node);
    if (version < 40 && cueType == 12)
        cueType = CueTypeSoundControl;
    if (cueType != cue.GetCueType())
        throw CArchiveException(CArchiveException::genericException);
    if (beforeReading)
        beforeReading();
    // A packed document's media folder is the script's; a lone cue has none.
    cue.ExchangeXml(name, false, root, XmlExchangeContext{version, wxString()});
    cue.BoundLayoutValues();
    return true;
}

void WriteScriptXml(pugi::xml_writer& out, const CMainItemArray& cues, int32_t version, int32_t locked,
                    int32_t packed)
{
    // Printed as the cues are written: a document of the whole script would take many
    // times the file's size to build, and most of the save's time.
    out.write(kScriptXmlDeclaration, std::strlen(kScriptXmlDeclaration));
    XmlDirectWriter direct(out);
    SaveCueList(ExchangeXmlNode(kRoot, true, direct.Root()), cues, version, locked, packed);
    direct.Finish();
    out.write("\r\n", 2);
}

std::string WriteScriptXml(const CMainItemArray& cues, int32_t version, int32_t locked, int32_t packed)
{
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } writer;
    WriteScriptXml(writer, cues, version, locked, packed);
    return std::move(writer.out);
}

bool ParseScriptXml(const std::string& bytes, pugi::xml_document& doc)
{
    // Recovery: a version 4 script whose values got stray control characters.
    static const std::string head = std::string(kScriptXmlDeclaration) + "<Cantivo_Document><Version>40";
    return ParseXmlWithRecovery(bytes, head, true, doc);
}

bool ParseXmlWithRecovery(const std::string& bytes, const std::string& head, bool dropUnitSeparators,
                          pugi::xml_document& doc)
{
    if (!HasForbiddenXmlBytes(bytes) && ParseXmlDocument(doc, bytes.data(), bytes.size()))
        return true;
    if (bytes.size() < head.size() || !EqualsIgnoringCase(bytes.data(), head.data(), head.size()))
        return false;
    std::string rest;
    rest.reserve(bytes.size() - head.size());
    for (size_t i = head.size(); i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == 0x01 || c == 0x0C)
            rest += ' ';
        else if (c == 0x0B)
            rest += '\n';
        else if (c != 0x1F || !dropUnitSeparators)
            rest += c;
    }
    // The file's text is UTF-8; only a text that is not valid UTF-8 is taken as an
    // 8-bit Windows text, so recovered names keep their accents.
    wxString text = wxString::FromUTF8(rest.data(), rest.size());
    if (text.empty() && !rest.empty())
        text = DecodeWindows1252(rest);
    const std::string utf8 = head + std::string(text.utf8_str());
    doc.reset();
    if (HasForbiddenXmlBytes(utf8))
        return false;
    return ParseXmlDocument(doc, utf8.data(), utf8.size());
}

bool ReadCueListXmlInPieces(const FilePieceReader& read, CMainItemArray& cues, int32_t& version, int32_t& locked,
                            int32_t& packed, const wxString& mediaFolder, size_t pieceBytes)
{
    // Each cue's document needs a read index scope of its own.
    if (XmlReadIndexScope::Active())
        return false;
    CRootElementStream stream(read, pieceBytes);
    if (!stream.Open())
        return false;
    // The elements before the first cue are the head; the cue elements met before their
    // turn wait, the first of a name kept as in the read by element.
    std::vector<std::string> head;
    std::unordered_map<std::string, std::string> waiting;
    std::string_view name, element;
    while (stream.Next(name, element)) {
        if (IsCueElementName(name)) {
            waiting.emplace(name, element);
            break;
        }
        head.emplace_back(element);
    }
    // The cues stay apart until the whole file is read: a fault found after them leaves
    // `cues` as it was.
    CMainItemArray taken;
    std::string current;
    const auto cueElement = [&](const std::string& wanted) -> std::string_view {
        if (auto found = waiting.extract(wanted)) {
            current = std::move(found.mapped());
            return current;
        }
        for (;;) {
            // A head element after the cues, or the file ending first: the whole-document
            // read decides.
            if (!stream.Next(name, element) || !IsCueElementName(name))
                throw NotPlain();
            if (name == wanted)
                return element;
            waiting.emplace(name, element);
        }
    };
    try {
        const CueListHead flags =
            ReadHeadThenCues(std::vector<std::string_view>(head.begin(), head.end()), taken, mediaFolder, cueElement);
        // The rest of the file holds together as the whole read would find it.
        while (stream.Next(name, element))
            if (!IsCueElementName(name))
                throw NotPlain();
        if (!stream.Ended())
            throw NotPlain();
        version = flags.version;
        locked = flags.locked;
        packed = flags.packed;
    } catch (...) {
        taken.DeleteAll();
        return false;
    }
    for (CItem* cue : taken)
        cues.Add(cue);
    taken.RemoveAll();
    return true;
}
