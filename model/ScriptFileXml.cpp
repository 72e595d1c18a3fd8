#include "model/ScriptFile.h"

#include "model/ItemFactory.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"
#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "platform/CodePage.h"

#include <cstring>
#include <string_view>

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
    CMainItemArray read;
    // The document stays as it is while the cues are read from it.
    XmlReadIndexScope indexed;
    CStatusProgressScope progress(0, total - 1, "Load cues", total > 1);
    try {
        for (int32_t i = 0; i < total; ++i) {
            progress.Step(i);
            // A missing element ends the load inside the reader.
            std::unique_ptr<CMainItem> cue = ReadItemXml("CueN" + std::to_string(i), root, ctx);
            read.Add(cue.release());
        }
    } catch (...) {
        read.DeleteAll();
        throw;
    }
    for (CItem* item : read)
        cues.Add(item);
    read.RemoveAll();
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
