#include "model/ScriptFile.h"

#include "model/ItemFactory.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"
#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "platform/CodePage.h"

#include <cstring>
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
    // The read index keys its tables by node, and the nodes of one cue's document are
    // reused by the next: each cue needs a scope of its own that ends with it.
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
    pugi::xml_document doc;
    std::string buffer;
    // A cue element missing or not parsing leaves the file to the whole-document read.
    struct NotPlain {};
    try {
        if (!ParseUnderRoot(doc, buffer, head))
            return false;
        int32_t readVersion = 0, readLocked = 0, readPacked = 0;
        const int32_t total = ReadCueListHead(doc.child(kRoot), readVersion, readLocked, readPacked);
        XmlExchangeContext ctx{readVersion, readPacked != 0 ? mediaFolder : wxString()};
        ReadCuesInTurn(total, cues, [&](int32_t i) {
            const std::string name = "CueN" + std::to_string(i);
            const auto found = cueElements.find(name);
            if (found == cueElements.end() || !ParseUnderRoot(doc, buffer, {found->second}))
                throw NotPlain();
            XmlReadIndexScope indexed;
            return ReadItemXml(name, doc.child(kRoot), ctx);
        });
        version = readVersion;
        locked = readLocked;
        packed = readPacked;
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
