/*
 * Moves typed values to and from child elements of a pugixml tree, one call serving both
 * directions through its save flag. Numbers, string lists, times and cue references all end in the
 * string exchange, which puts an escaping of its own under the XML one. Saving appends elements
 * and loading finds them by name, so sibling order does not matter, but of two elements with the
 * same name only the first is read. A load starts by parsing the buffer into a document; a save
 * ends by serialising the filled tree.
 */
#include "model/XmlExchange.h"

#include "platform/Archive.h"

#include <cstring>
#include <ctime>
#include <new>
#include <sstream>

namespace {

// Marked noreturn so that callers can go on using a node after their null check. An absent element
// surfaces as an archive exception, the same type a caller handles for CArchive.
[[noreturn]] void ThrowMissing()
{
    throw CArchiveException(CArchiveException::genericException);
}

void RequireParent(const pugi::xml_node& parent)
{
    // A null pugixml handle accepts calls and quietly does nothing, so without this check a bad
    // parent would look like absent data on load or like an allocation failure on save.
    if (!parent)
        ThrowMissing();
}

pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& name)
{
    pugi::xml_node node = parent.append_child(name.c_str());
    // pugixml reports a failed append through a null handle instead of throwing.
    if (!node)
        throw std::bad_alloc();
    return node;
}

// Concatenated text and CDATA children of an element.
std::string ElementText(const pugi::xml_node& node)
{
    // Comments or CDATA sections can split an element's text into several nodes, so reading just
    // the first would cut it short. Nested elements are skipped along with their text.
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    // pugixml delivers its output in chunks over several calls, hence the append.
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Decodes the document's own escaping of a serialised fragment, numeric references included.
wxString DecodeXmlEntities(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t semi = text.find(';', i);
        // An ampersand with no semicolon within the next 12 characters is taken as plain text.
        if (semi == std::string::npos || semi - i > 12) {
            out += text[i];
            continue;
        }
        std::string ent = text.substr(i + 1, semi - i - 1);
        std::string rep;
        if (ent == "lt") rep = "<";
        else if (ent == "gt") rep = ">";
        else if (ent == "amp") rep = "&";
        else if (ent == "quot") rep = "\"";
        else if (ent == "apos") rep = "'";
        else if (ent.size() > 1 && ent[0] == '#') {
            unsigned long code = 0;
            bool hex = ent[1] == 'x' || ent[1] == 'X';
            const char* digits = ent.c_str() + (hex ? 2 : 1);
            char* end = nullptr;
            code = std::strtoul(digits, &end, hex ? 16 : 10);
            // The whole reference must be digits and lie within the Unicode range; zero is refused
            // so that no NUL enters the text. For example, "#x41" gives code 65 and becomes "A".
            if (end && *end == '\0' && *digits && code > 0 && code <= 0x10FFFF) {
                wxString ch(wxUniChar(static_cast<unsigned>(code)));
                rep = ch.utf8_string();
            }
        }
        // An unknown name keeps its ampersand and the scan goes on behind it, so "&feed;" passes
        // through whole for UnescapeXmlText to resolve.
        if (rep.empty()) {
            out += text[i];
            continue;
        }
        out += rep;
        // Continues behind the semicolon, so decoded text is not decoded a second time.
        i = semi;
    }
    return wxString::FromUTF8(out.data(), out.size());
}

} // namespace

bool ParseXmlDocument(pugi::xml_document& doc, const char* data, size_t size)
{
    // pugixml copies the buffer, so the caller may release it afterwards. The result converts to
    // true only when the parse succeeded completely.
    return doc.load_buffer(data, size, kXmlParseFlags, pugi::encoding_auto);
}

std::string SerializeXmlDocument(const pugi::xml_document& doc)
{
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writer.out;
}

wxString EscapeXmlText(const wxString& text)
{
    wxString s(text);
    // The ampersand must go first, or those brought in by the later replacements would be escaped
    // too. Form feed and vertical tab get names because XML 1.0 does not allow these characters.
    s.Replace("&", "&amp;");
    s.Replace("<", "&lt;");
    s.Replace(">", "&gt;");
    s.Replace("\"", "&quote;");
    s.Replace("'", "&apos;");
    s.Replace(wxString(wxUniChar(12)), "&feed;");
    s.Replace(wxString(wxUniChar(11)), "&page;");
    return s;
}

wxString UnescapeXmlText(const wxString& text)
{
    if (text.Find('&') == wxNOT_FOUND)
        return text;
    wxString s(text);
    s.Replace("&lt;", "<");
    s.Replace("&gt;", ">");
    s.Replace("&quote;", "\"");
    s.Replace("&quot;", "\"");
    s.Replace("&apos;", "'");
    s.Replace("&feed;", wxString(wxUniChar(12)));
    s.Replace("&page;", wxString(wxUniChar(11)));
    // Must come last: the stored "&amp;lt;" stands for the literal text "&lt;" and would end up as
    // "<" if the ampersand were restored earlier.
    s.Replace("&amp;", "&");
    return s;
}

pugi::xml_node ExchangeXmlNode(const std::string& name, bool save, pugi::xml_node parent)
{
    RequireParent(parent);
    if (save)
        return AppendElement(parent, name);
    // Gives a null node when the element is absent; the caller decides whether that is an error.
    return parent.child(name.c_str());
}

bool ExchangeXmlString(wxString& value, const std::string& name, bool save, pugi::xml_node parent,
                       bool optional)
{
    RequireParent(parent);
    if (save) {
        pugi::xml_node node = AppendElement(parent, name);
        // An empty string still leaves its empty element behind, so a load can tell it from an
        // absent one.
        if (!value.empty()) {
            if (!node.append_child(pugi::node_pcdata).set_value(EscapeXmlText(value).utf8_string().c_str()))
                throw std::bad_alloc();
        }
        return true;
    }
    pugi::xml_node node = parent.child(name.c_str());
    if (!node) {
        // The value stays as the caller set it when an optional element is absent.
        if (optional)
            return false;
        ThrowMissing();
    }
    std::string text = ElementText(node);
    if (text.empty())
        value.clear();
    else
        value = UnescapeXmlText(wxString::FromUTF8(text.data(), text.size()));
    return true;
}

bool ExchangeXmlRawString(wxString& value, const std::string& name, bool save, pugi::xml_node parent,
                          bool optional)
{
    if (save)
        return ExchangeXmlString(value, name, save, parent, optional);
    RequireParent(parent);
    pugi::xml_node node = parent.child(name.c_str());
    if (!node) {
        if (optional)
            return false;
        ThrowMissing();
    }
    // The element's inner serialised form: its start and end tags cut off.
    StringWriter writer;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    if (writer.out.empty()) {
        value.clear();
        return true;
    }
    // Printing escapes the text again, so two layers come off: a node value "a &lt; b" prints as
    // "a &amp;lt; b", decodes to "a &lt; b" and unescapes to "a < b".
    value = UnescapeXmlText(DecodeXmlEntities(writer.out));
    return true;
}

bool ExchangeXmlAttribute(wxString& value, const std::string& name, bool save, pugi::xml_node element,
                          bool optional)
{
    // Attributes are read only; a save writes nothing and reports false.
    if (save)
        return false;
    RequireParent(element);
    pugi::xml_attribute attr = element.attribute(name.c_str());
    if (!attr) {
        if (optional)
            return false;
        ThrowMissing();
    }
    const char* text = attr.value();
    value = *text ? UnescapeXmlText(wxString::FromUTF8(text)) : wxString();
    return true;
}

int32_t ParseXmlInt(const wxString& text)
{
    auto it = text.begin();
    while (it != text.end() && (*it == ' ' || *it == '\t' || *it == '\n' || *it == '\r'))
        ++it;
    bool negative = false;
    if (it != text.end() && (*it == '-' || *it == '+')) {
        negative = *it == '-';
        ++it;
    }
    // Unsigned arithmetic makes overlong numbers wrap in a defined way: "4294967295" yields -1.
    // Parsing stops at the first other character, and text without digits yields 0.
    uint32_t v = 0;
    for (; it != text.end() && *it >= '0' && *it <= '9'; ++it)
        v = v * 10u + static_cast<uint32_t>(static_cast<wxChar>(*it) - '0');
    if (negative)
        v = 0u - v;
    return static_cast<int32_t>(v);
}

namespace {

template <typename T>
bool ExchangeNumber(T& value, const std::string& name, bool save, pugi::xml_node parent, bool optional)
{
    wxString text;
    if (save) {
        if constexpr (std::is_signed_v<T>)
            text.Printf("%d", static_cast<int>(value));
        else
            text.Printf("%u", static_cast<unsigned>(value));
        return ExchangeXmlString(text, name, true, parent, optional);
    }
    bool found = ExchangeXmlString(text, name, false, parent, optional);
    // An absent optional number sets the value to 0 rather than keeping the caller's default; the
    // return value tells the two apart. Narrow types keep the low bits, so 300 read into a byte
    // becomes 44.
    value = static_cast<T>(ParseXmlInt(text));
    return found;
}

} // namespace

bool ExchangeIntProperty(int32_t& value, const std::string& name, bool save, pugi::xml_node parent,
                         bool optional)
{
    return ExchangeNumber(value, name, save, parent, optional);
}

bool ExchangeByteProperty(uint8_t& value, const std::string& name, bool save, pugi::xml_node parent,
                          bool optional)
{
    return ExchangeNumber(value, name, save, parent, optional);
}

bool ExchangeWordProperty(uint16_t& value, const std::string& name, bool save, pugi::xml_node parent,
                          bool optional)
{
    return ExchangeNumber(value, name, save, parent, optional);
}

bool ExchangeStringArray(std::vector<wxString>& array, const std::string& name, bool save,
                         pugi::xml_node parent, bool optional)
{
    RequireParent(parent);
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    // A missing array is an error whatever the flag: its size read below fails.
    if (!node)
        ThrowMissing();
    int32_t count = static_cast<int32_t>(array.size());
    bool ok = ExchangeIntProperty(count, "ArraySize", save, node, optional);
    if (!save) {
        // Cleared before the count is checked, so a refused list leaves the array empty.
        array.clear();
        // Each entry needs at least its element in the document; more entries than
        // child elements cannot be real.
        size_t children = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            ++children;
        if (count < 0 || static_cast<size_t>(count) > children)
            ThrowMissing();
        array.reserve(static_cast<size_t>(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        std::string child = "Element" + std::to_string(i);
        if (save) {
            ok = ExchangeXmlString(array[static_cast<size_t>(i)], child, true, node, optional) && ok;
        } else {
            wxString entry;
            // The exchange stands before "&& ok" so that an earlier miss does not skip it. An
            // absent optional entry is still added as an empty string, which keeps later indexes
            // in place.
            ok = ExchangeXmlString(entry, child, false, node, optional) && ok;
            array.push_back(entry);
        }
    }
    return ok;
}

bool ExchangeTime(int64_t& time, const std::string& name, bool save, pugi::xml_node parent, bool optional)
{
    RequireParent(parent);
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node) {
        if (optional)
            return false;
        ThrowMissing();
    }
    // These values are what gets written if the time cannot be converted; year 0 then loads as the
    // fallback date.
    int32_t sec = -1, min = -1, hour = -1, day = 0, month = 0, year = 0;
    if (save) {
        std::tm tm{};
        time_t t = static_cast<time_t>(time);
        if (localtime_r(&t, &tm)) {
            sec = tm.tm_sec;
            min = tm.tm_min;
            hour = tm.tm_hour;
            day = tm.tm_mday;
            month = tm.tm_mon + 1;
            year = tm.tm_year + 1900;
        }
    }
    bool ok = ExchangeIntProperty(sec, "Second", save, node, optional);
    ok = ExchangeIntProperty(min, "Minute", save, node, optional) && ok;
    ok = ExchangeIntProperty(hour, "Hour", save, node, optional) && ok;
    ok = ExchangeIntProperty(day, "Day", save, node, optional) && ok;
    ok = ExchangeIntProperty(month, "Month", save, node, optional) && ok;
    ok = ExchangeIntProperty(year, "Year", save, node, optional) && ok;
    if (!save) {
        std::tm tm{};
        // Years before 1971, including an absent one read as 0, become midnight on 1 January 1971
        // local time.
        if (year < 1971) {
            tm.tm_year = 71;
            tm.tm_mon = 0;
            tm.tm_mday = 1;
        } else {
            tm.tm_sec = sec;
            tm.tm_min = min;
            tm.tm_hour = hour;
            tm.tm_mday = day;
            // The file holds month 1 to 12 and the full year, while tm counts months from 0 and
            // years from 1900: March 2024 becomes 2 and 124.
            tm.tm_mon = month - 1;
            tm.tm_year = year - 1900;
        }
        // Lets mktime work out daylight saving for that date. The fields are local time, so a file
        // read in another time zone keeps the clock reading, not the instant.
        tm.tm_isdst = -1;
        time = static_cast<int64_t>(mktime(&tm));
    }
    return ok;
}

bool ExchangeFileTime(uint64_t& fileTime, const std::string& name, bool save, pugi::xml_node parent,
                      bool optional)
{
    RequireParent(parent);
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node) {
        if (optional)
            return false;
        ThrowMissing();
    }
    int32_t low = static_cast<int32_t>(fileTime & 0xFFFFFFFFu);
    int32_t high = static_cast<int32_t>(fileTime >> 32);
    bool ok = ExchangeIntProperty(low, "LowDateTime", save, node, optional);
    ok = ExchangeIntProperty(high, "HighDateTime", save, node, optional) && ok;
    // Halves are stored as signed numbers, so a low half of 0xFFFFFFFF is written as -1. Going
    // through uint32_t stops its sign from spreading into the high half.
    if (!save)
        fileTime = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    return ok;
}

bool ExchangeCueReference(CueReference& ref, bool save, pugi::xml_node element, int version)
{
    if (save) {
        // Packs number and page into one value, page -1 meaning none: number 12 with page 3 gives
        // 12004, which the load splits back into 12 and 3.
        int32_t sound = ref.Page == -1 ? ref.UniqueNumber : ref.UniqueNumber * 1000 + ref.Page + 1;
        bool ok = ExchangeIntProperty(sound, "SoundUID", true, element, true);
        if (version >= 40) {
            ExchangeIntProperty(ref.UniqueNumber, "UID", true, element, true);
            ok = ExchangeIntProperty(ref.Page, "Page", true, element, true);
        }
        return ok;
    }
    RequireParent(element);
    // Tests for the element itself, since an absent number would read as 0. Without it the packed
    // value is used, whatever the version.
    if (version >= 40 && element.child("UID")) {
        ExchangeIntProperty(ref.UniqueNumber, "UID", false, element, true);
        return ExchangeIntProperty(ref.Page, "Page", false, element, true);
    }
    int32_t sound = 0;
    bool ok = ExchangeIntProperty(sound, "SoundUID", false, element, true);
    if (sound > 1000) {
        ref.UniqueNumber = sound / 1000;
        ref.Page = sound % 1000 - 1;
    } else {
        // A plain number carries no page, so Page keeps the value the caller gave it.
        ref.UniqueNumber = sound;
    }
    return ok;
}
