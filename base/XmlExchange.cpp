#include "base/XmlExchange.h"

#include "base/XmlReadIndex.h"
#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <new>
#include <string_view>
#include <stdexcept>
#include <type_traits>

namespace {
const char* EscapeOf(wchar_t c);   // the program's escape of a character, below

// The bytes printed as they are: in any text, and in a value, which the program
// escapes further.
constexpr std::array<bool, 256> KeptBytes(std::string_view escaped)
{
    std::array<bool, 256> kept{};
    for (size_t c = 0; c < kept.size(); ++c)
        kept[c] = (c >= 32 || c == '\t' || c == '\n' || c == '\r') && escaped.find(char(c)) == escaped.npos;
    return kept;
}
constexpr std::array<bool, 256> kKeptInText = KeptBytes("&<>");
constexpr std::array<bool, 256> kKeptInValue = KeptBytes("&<>\"'\f\v");
} // namespace

// The elements from the top one to the one added last, each with its start tag written
// up to its name while nothing has been put in it yet: an empty element ends in "/>".
struct XmlDirectWriter::Impl {
    Impl(pugi::xml_writer* to, std::vector<std::string>* into) : out(to), textBlocks(into)
    {
        text.reserve(kFlushAt + 4096);
        root = NewHandle();
        rootKey = root.internal_object();
    }

    static constexpr size_t kFlushAt = 64 * 1024;

    struct Open {
        const void* key = nullptr;
        std::string name;
        bool started = false;
    };

    pugi::xml_writer* out;                // the text goes to one of these
    std::vector<std::string>* textBlocks;
    std::string text;
    std::string utf8;   // a value's bytes before escaping

    // Handles given out for the elements, for nothing but their identity: addresses in
    // zeroed blocks of our own, which pugixml would read as empty nodes had it to. A
    // document's nodes would cost as much to make as the text they stand for.
    static constexpr size_t kHandlesPerBlock = 8192;
    static constexpr size_t kHandleStep = 8;
    // Room past the last handle for a node's fields, all zero.
    static constexpr size_t kBlockBytes = kHandlesPerBlock * kHandleStep + 128;
    std::vector<std::unique_ptr<unsigned char[]>> handleBlocks;
    size_t handlesUsed = kHandlesPerBlock;   // in the last block
    pugi::xml_node root;
    const void* rootKey = nullptr;

    pugi::xml_node NewHandle()
    {
        if (handlesUsed == kHandlesPerBlock) {
            handleBlocks.push_back(std::make_unique<unsigned char[]>(kBlockBytes));
            handlesUsed = 0;
        }
        unsigned char* at = handleBlocks.back().get() + kHandleStep * handlesUsed++;
        return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(at));
    }

    std::vector<Open> open;   // entries past `depth` keep their storage for reuse
    size_t depth = 0;
    Impl* outer = nullptr;    // the writer this one was made within, on this thread

    bool Owns(const pugi::xml_node& node) const
    {
        const unsigned char* key = reinterpret_cast<const unsigned char*>(node.internal_object());
        for (size_t i = handleBlocks.size(); i-- > 0;)
            if (key >= handleBlocks[i].get() && key < handleBlocks[i].get() + kHandlesPerBlock * kHandleStep)
                return true;
        return false;
    }

    void Flush()
    {
        if (text.empty())
            return;
        if (out) {
            out->write(text.data(), text.size());
            text.clear();
            return;
        }
        textBlocks->push_back(std::move(text));
        text = std::string();
        text.reserve(kFlushAt + 4096);
    }

    void CloseAbove(size_t level)
    {
        while (depth > level) {
            const Open& element = open[--depth];
            if (element.started) {
                text += "</";
                text += element.name;
                text += '>';
            } else {
                text += "/>";
            }
        }
    }

    // Closes what was opened after `node` and starts its content.
    void Enter(const pugi::xml_node& node)
    {
        const void* key = node.internal_object();
        size_t level = 0;
        if (key != rootKey) {
            level = depth;
            while (level > 0 && open[level - 1].key != key)
                --level;
            if (level == 0)
                throw std::logic_error("XML element saved to after it was closed");
        }
        CloseAbove(level);
        if (level > 0 && !open[level - 1].started) {
            text += '>';
            open[level - 1].started = true;
        }
    }

    pugi::xml_node Append(const pugi::xml_node& parent, const std::string& name)
    {
        Enter(parent);
        const pugi::xml_node handle = NewHandle();
        if (depth == open.size())
            open.emplace_back();
        Open& element = open[depth++];
        element.key = handle.internal_object();
        element.name.assign(name);
        element.started = false;
        text += '<';
        text += name;
        return handle;
    }

    // Text put in `node` as the document prints a text child.
    void AppendText(const pugi::xml_node& node, std::string_view plain)
    {
        Enter(node);
        PrintText(plain);
        FlushWhenFull();
    }

    enum class LeafText { None, Plain, Value };

    // A whole element under `parent` with at most a text: the helpers that add one give
    // no handle for it, so it is written at once and never stands open.
    void AppendLeaf(const pugi::xml_node& parent, const std::string& name, LeafText kind, std::string_view bytes)
    {
        Enter(parent);
        text += '<';
        text += name;
        if (kind == LeafText::None) {
            text += "/>";
            return;
        }
        text += '>';
        if (kind == LeafText::Plain)
            PrintText(bytes);
        else
            PrintValue(bytes);
        text += "</";
        text += name;
        text += '>';
        FlushWhenFull();
    }

    // Markup characters, and control characters other than tab and line ends, as
    // references; the text ends at a zero character, as a stored text does.
    void PrintText(std::string_view plain)
    {
        PrintRuns(plain, kKeptInText, [this](unsigned char c) {
            if (c == '&')
                text += "&amp;";
            else if (c == '<')
                text += "&lt;";
            else if (c == '>')
                text += "&gt;";
            else
                AppendReference(c);
        });
    }

    // A value with the program's escaping, then the document's, in one pass.
    void PrintValue(std::string_view utf8)
    {
        PrintRuns(utf8, kKeptInValue, [this](unsigned char c) {
            if (const char* escape = EscapeOf(c)) {
                text += "&amp;";
                text += escape + 1;
            } else {
                AppendReference(c);
            }
        });
    }

    // Copies the runs of bytes that `kept` lets through and hands each other byte to
    // `special`, up to a zero byte.
    template <typename Special>
    void PrintRuns(std::string_view bytes, const std::array<bool, 256>& kept, Special special)
    {
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        while (at != end) {
            const char* run = at;
            while (at != end && kept[static_cast<unsigned char>(*at)])
                ++at;
            text.append(run, at);
            if (at == end || *at == '\0')
                break;
            special(static_cast<unsigned char>(*at++));
        }
    }

    void FlushWhenFull()
    {
        if (text.size() >= kFlushAt)
            Flush();
    }

    void AppendReference(unsigned char c)
    {
        const char reference[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
        text.append(reference, sizeof reference);
    }
};

namespace {

thread_local XmlDirectWriter::Impl* t_direct = nullptr;

// The direct writer that `node` belongs to, if any.
XmlDirectWriter::Impl* DirectWriterOf(const pugi::xml_node& node)
{
    XmlDirectWriter::Impl* writer = t_direct;
    while (writer && !writer->Owns(node))
        writer = writer->outer;
    return writer;
}

} // namespace

namespace {

[[noreturn]] void ThrowMissing()
{
    throw CArchiveException(CArchiveException::genericException);
}

void RequireParent(const pugi::xml_node& parent)
{
    if (!parent)
        ThrowMissing();
}

pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& name)
{
    if (XmlDirectWriter::Impl* direct = DirectWriterOf(parent))
        return direct->Append(parent, name);
    pugi::xml_node node = parent.append_child(name.c_str());
    if (!node)
        throw std::bad_alloc();
    return node;
}

void AppendText(pugi::xml_node node, const char* text)
{
    if (XmlDirectWriter::Impl* direct = DirectWriterOf(node)) {
        direct->AppendText(node, text);
        return;
    }
    if (!node.append_child(pugi::node_pcdata).set_value(text))
        throw std::bad_alloc();
}

// The element's text without a copy when it is one text child or its own value (the
// usual cases), else its value and the text and CDATA children after it, concatenated
// in `scratch`.
std::string_view ElementText(const pugi::xml_node& node, std::string& scratch)
{
    // A leading text parsed into the element itself comes before every child.
    const char* own = node.value();
    pugi::xml_node first = node.first_child();
    if (!first)
        return own;
    if (!*own && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return first.value();
    scratch.assign(own);
    for (pugi::xml_node child = first; child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            scratch += child.value();
    }
    return scratch;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The program's escapes. Every name is letters between '&' and ';', so no two can
// overlap and one left-to-right pass gives what replacing them one after another does.
struct Escape {
    const char* name;   // with '&' and ';'
    size_t length;
    wchar_t plain;
};
constexpr Escape kUnescapes[] = {
    {"&lt;", 4, L'<'},       {"&gt;", 4, L'>'},       {"&quote;", 7, L'"'},  {"&quot;", 6, L'"'},
    {"&apos;", 6, L'\''},    {"&feed;", 6, L'\f'},    {"&page;", 6, L'\v'},  {"&amp;", 5, L'&'},
};

const char* EscapeOf(wchar_t c)
{
    switch (c) {
    case L'&': return "&amp;";
    case L'<': return "&lt;";
    case L'>': return "&gt;";
    case L'"': return "&quote;";
    case L'\'': return "&apos;";
    case L'\f': return "&feed;";
    case L'\v': return "&page;";
    default: return nullptr;
    }
}

// Which escape starts at `text` (a '&'), if any.
template <typename Char>
const Escape* EscapeAt(const Char* text, size_t left)
{
    for (const Escape& e : kUnescapes) {
        if (e.length > left)
            continue;
        size_t i = 1;
        while (i < e.length && static_cast<wchar_t>(text[i]) == static_cast<wchar_t>(e.name[i]))
            ++i;
        if (i == e.length)
            return &e;
    }
    return nullptr;
}

// The program's escaping applied to UTF-8 bytes: every escaped character is ASCII, so
// escaping before or after the conversion gives the same bytes.
void AppendEscapedUtf8(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size() + 16);
    for (char c : text) {
        if (const char* escape = EscapeOf(static_cast<unsigned char>(c)))
            out += escape;
        else
            out += c;
    }
}

void AppendUnescapedUtf8(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const Escape* e = text[i] == '&' ? EscapeAt(text.data() + i, text.size() - i) : nullptr;
        if (e) {
            out += static_cast<char>(e->plain);
            i += e->length - 1;
        } else {
            out += text[i];
        }
    }
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// UTF-8 of a value; plain ASCII (most values) skips the converter.
void ToUtf8(const wxString& value, std::string& out)
{
    out.clear();
    const wxStringCharType* chars = value.wx_str();
    const size_t length = value.length();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<std::make_unsigned_t<wxStringCharType>>(chars[i]) >= 0x80) {
            out = value.utf8_string();
            return;
        }
        out += static_cast<char>(chars[i]);
    }
}

// A value from UTF-8; text that is not UTF-8 reads as empty, as the converter gives it.
// Assigned in place: a string returned would be copied once more, as wxString is not
// moved.
void AssignUtf8(wxString& value, std::string_view text)
{
    if (!IsAscii(text)) {
        value = wxString::FromUTF8(text.data(), text.size());
        return;
    }
    thread_local std::wstring wide;
    wide.assign(text.begin(), text.end());
    value.assign(wide.data(), wide.size());
}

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
        if (semi == std::string::npos || semi - i > 12) {
            out += text[i];
            continue;
        }
        std::string_view ent(text.data() + i + 1, semi - i - 1);
        std::string rep;
        if (ent == "lt") rep = "<";
        else if (ent == "gt") rep = ">";
        else if (ent == "amp") rep = "&";
        else if (ent == "quot") rep = "\"";
        else if (ent == "apos") rep = "'";
        else if (ent.size() > 1 && ent[0] == '#') {
            unsigned long code = 0;
            bool hex = ent[1] == 'x' || ent[1] == 'X';
            const std::string number(ent.substr(hex ? 2 : 1));
            const char* digits = number.c_str();
            char* end = nullptr;
            code = std::strtoul(digits, &end, hex ? 16 : 10);
            if (end && *end == '\0' && *digits && code > 0 && code <= 0x10FFFF) {
                wxString ch(wxUniChar(static_cast<unsigned>(code)));
                rep = ch.utf8_string();
            }
        }
        if (rep.empty()) {
            out += text[i];
            continue;
        }
        out += rep;
        i = semi;
    }
    return wxString::FromUTF8(out.data(), out.size());
}

// The text of a found element, the program's escaping undone.
void ReadElementValue(const pugi::xml_node& node, wxString& value)
{
    std::string scratch;
    std::string_view text = ElementText(node, scratch);
    if (text.empty()) {
        value.clear();
        return;
    }
    if (text.find('&') == std::string_view::npos) {
        AssignUtf8(value, text);
        return;
    }
    thread_local std::string plain;
    plain.clear();
    AppendUnescapedUtf8(plain, text);
    AssignUtf8(value, plain);
}

// Lookup tables of a read scope: a cue's reader asks its element for one field after
// another, and a script's reader asks the root for each cue, so a walk from the first
// child each time grows with the square of the children.
// A parent's children by name in an open-addressed table, first child of each name
// only, filled as look-ups walk along the children: fields are mostly asked for in the
// order they stand in, so a look-up usually passes the one child it finds, and children
// after the last one asked for are never hashed. Its storage is reused from parent to
// parent.
class ChildTable {
public:
    const void* parent = nullptr;
    uint64_t used = 0;
    size_t walked = 0;   // children passed, texts among them

    // Slots are emptied by a new stamp rather than cleared, so a table starts at no cost
    // and is large enough from the start for the fields of a record.
    void Start(const pugi::xml_node& of)
    {
        parent = of.internal_object();
        used = 0;
        walked = 0;
        m_next = of.first_child();
        m_count = 0;
        if (m_slots.empty()) {
            m_slots.resize(kFirstSize);
            m_mask = kFirstSize - 1;
        }
        if (++m_stamp == 0) {
            for (Slot& slot : m_slots)
                slot.stamp = 0;
            m_stamp = 1;
        }
    }

    // A name of `length` bytes, not empty.
    pugi::xml_node Find(const char* name, size_t length)
    {
        const uint32_t hash = Hash(name, length);
        for (size_t i = hash & m_mask; m_slots[i].stamp == m_stamp; i = (i + 1) & m_mask)
            if (m_slots[i].hash == hash && std::strcmp(m_slots[i].name, name) == 0)
                return m_slots[i].node;
        // Not among the children passed: the first so named, if any, comes later.
        while (m_next) {
            const pugi::xml_node child = m_next;
            m_next = child.next_sibling();
            ++walked;
            const char* childName = child.name();
            if (!*childName)
                continue;
            if (std::strcmp(childName, name) == 0) {
                Add(hash, childName, child, Known::New);
                return child;
            }
            Add(Hash(childName, std::strlen(childName)), childName, child, Known::Maybe);
        }
        return pugi::xml_node();
    }

    void Release()
    {
        parent = nullptr;
        used = 0;
        walked = 0;
        m_next = pugi::xml_node();
        m_count = 0;
        m_slots = std::vector<Slot>();
        m_mask = 0;
        m_stamp = 0;
    }

private:
    struct Slot {
        uint32_t stamp = 0;   // the table's stamp while the slot is taken
        uint32_t hash = 0;
        const char* name = nullptr;
        pugi::xml_node node;
    };
    enum class Known { New, Maybe };   // whether the name is known to be missing
    static constexpr size_t kFirstSize = 256;

    // Every byte of the name, eight at a time: element names are short, and those of a
    // long array ("Cue1234") differ only in a few of their bytes. A non-empty name.
    static uint32_t Hash(const char* name, size_t length)
    {
        const auto load = [name](size_t at, size_t bytes) {
            uint64_t word = 0;
            std::memcpy(&word, name + at, bytes);
            return word;
        };
        uint64_t h = length * 0x9E3779B97F4A7C15ull;
        size_t at = 0;
        for (; at + 8 < length; at += 8)
            h = (h ^ load(at, 8)) * 0xBF58476D1CE4E5B9ull;
        // The last one to eight bytes, read in words that may overlap those before.
        uint64_t last = 0;
        if (length >= 8)
            last = load(length - 8, 8);
        else if (length >= 4)
            last = load(0, 4) | load(length - 4, 4) << 32;
        else
            last = load(0, 1) | load(length / 2, 1) << 8 | load(length - 1, 1) << 16;
        h = (h ^ last) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>(h ^ (h >> 29) ^ (h >> 47));
    }

    // A child whose name no child before it has goes in; a later one of a name is left out.
    void Add(uint32_t hash, const char* name, const pugi::xml_node& node, Known known)
    {
        if (2 * (m_count + 1) > m_mask + 1)
            Grow();
        size_t i = hash & m_mask;
        for (; m_slots[i].stamp == m_stamp; i = (i + 1) & m_mask)
            if (known == Known::Maybe && m_slots[i].hash == hash && std::strcmp(m_slots[i].name, name) == 0)
                return;
        m_slots[i] = Slot{m_stamp, hash, name, node};
        ++m_count;
    }

    void Grow()
    {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.stamp != m_stamp)
                continue;
            size_t i = slot.hash & m_mask;
            while (m_slots[i].stamp == m_stamp)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    uint32_t m_stamp = 0;
    pugi::xml_node m_next;   // the first child not yet passed
};

struct ReadIndex {
    int depth = 0;
    uint64_t clock = 0;
    // Tables that have passed this many children (a script's root) stay for the whole
    // scope; the others take turns in a few places, enough for the levels of one cue.
    static constexpr size_t kKeptFrom = 256;
    std::array<ChildTable, 8> recent;
    std::vector<ChildTable> kept;

    // The last few local times read: cues saved together carry the same times, and the
    // C library looks at the time zone file again at each conversion.
    struct KnownTime {
        std::array<int32_t, 6> parts{};
        int64_t time = 0;
    };
    std::array<KnownTime, 4> times{};
    size_t timesKnown = 0;

    const int64_t* FindTime(const std::array<int32_t, 6>& parts) const
    {
        for (size_t i = 0; i < std::min(timesKnown, times.size()); ++i)
            if (times[i].parts == parts)
                return &times[i].time;
        return nullptr;
    }

    void AddTime(const std::array<int32_t, 6>& parts, int64_t time)
    {
        times[timesKnown++ % times.size()] = {parts, time};
    }

    // The table asked for last: a record's fields are asked for one after another.
    ChildTable* last = nullptr;

    ChildTable& For(const pugi::xml_node& parent, const void* key)
    {
        if (last && last->parent == key)
            return *last;
        last = FindTable(key);
        if (!last) {
            last = &Oldest();
            last->Start(parent);
            last->used = ++clock;
        }
        return *last;
    }

    ChildTable* FindTable(const void* parent)
    {
        for (ChildTable& t : kept)
            if (t.parent == parent)
                return &t;
        for (ChildTable& t : recent)
            if (t.parent == parent) {
                t.used = ++clock;
                return &t;
            }
        return nullptr;
    }

    ChildTable& Oldest()
    {
        ChildTable* oldest = &recent[0];
        for (ChildTable& t : recent)
            if (t.used < oldest->used)
                oldest = &t;
        return *oldest;
    }

    // A table of many children moves to the kept ones, its place left free.
    void KeepWhenLarge(ChildTable& table)
    {
        if (table.walked < kKeptFrom || &table < recent.data() || &table >= recent.data() + recent.size())
            return;
        last = nullptr;   // the kept tables may move
        kept.push_back(std::move(table));
        table = ChildTable();
    }

    void Clear()
    {
        last = nullptr;
        kept.clear();
        for (ChildTable& t : recent)
            t.Release();
        clock = 0;
        timesKnown = 0;
    }
};

thread_local ReadIndex t_readIndex;

// What parent.child(name) gives: the first child so named; `length` is name's, which
// holds no zero byte (no element name can).
pugi::xml_node LookupChild(const pugi::xml_node& parent, const char* name, size_t length)
{
    ReadIndex& index = t_readIndex;
    if (index.depth == 0 || length == 0)
        return parent.child(name);
    const void* key = parent.internal_object();
    if (!key)
        return parent.child(name);
    ChildTable& table = index.For(parent, key);
    const pugi::xml_node found = table.Find(name, length);
    index.KeepWhenLarge(table);
    return found;
}

pugi::xml_node FindChild(pugi::xml_node parent, const std::string& name, bool optional)
{
    RequireParent(parent);
    pugi::xml_node node = LookupChild(parent, name.c_str(), name.size());
    if (!node && !optional)
        ThrowMissing();
    return node;
}

} // namespace

XmlReadIndexScope::XmlReadIndexScope()
{
    ++t_readIndex.depth;
}

bool XmlReadIndexScope::Active()
{
    return t_readIndex.depth > 0;
}

XmlReadIndexScope::~XmlReadIndexScope()
{
    if (--t_readIndex.depth == 0)
        t_readIndex.Clear();
}

XmlDirectWriter::XmlDirectWriter(pugi::xml_writer& out) : m_impl(std::make_unique<Impl>(&out, nullptr))
{
    m_impl->outer = t_direct;
    t_direct = m_impl.get();
}

XmlDirectWriter::XmlDirectWriter(std::vector<std::string>& blocks)
    : m_impl(std::make_unique<Impl>(nullptr, &blocks))
{
    m_impl->outer = t_direct;
    t_direct = m_impl.get();
}

XmlDirectWriter::~XmlDirectWriter()
{
    // Writers end in the reverse order of their making.
    t_direct = m_impl->outer;
}

pugi::xml_node XmlDirectWriter::Root() const
{
    return m_impl->root;
}

void XmlDirectWriter::Finish()
{
    m_impl->CloseAbove(0);
    m_impl->Flush();
}

bool ParseXmlDocument(pugi::xml_document& doc, const char* data, size_t size)
{
    return doc.load_buffer(data, size, kXmlParseFlags, pugi::encoding_auto);
}

bool ParseXmlDocumentInPlace(pugi::xml_document& doc, char* data, size_t size)
{
    return doc.load_buffer_inplace(data, size, kXmlParseFlags | pugi::parse_embed_pcdata, pugi::encoding_auto);
}

size_t CountXmlChildren(pugi::xml_node node)
{
    size_t children = *node.value() ? 1 : 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        ++children;
    return children;
}

std::string SerializeXmlDocument(const pugi::xml_document& doc)
{
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writer.out;
}

wxString EscapeXmlText(const wxString& text)
{
    const wxStringCharType* chars = text.wx_str();
    const size_t length = text.length();
    size_t first = 0;
    while (first < length && !EscapeOf(chars[first]))
        ++first;
    if (first == length)
        return text;
    std::wstring out(chars, first);
    out.reserve(length + 16);
    for (size_t i = first; i < length; ++i) {
        if (const char* escape = EscapeOf(chars[i]))
            out.append(escape, escape + std::strlen(escape));
        else
            out += chars[i];
    }
    return wxString(out);
}

wxString UnescapeXmlText(const wxString& text)
{
    const wxStringCharType* chars = text.wx_str();
    const size_t length = text.length();
    if (std::wmemchr(chars, L'&', length) == nullptr)
        return text;
    std::wstring out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const Escape* e = chars[i] == L'&' ? EscapeAt(chars + i, length - i) : nullptr;
        if (e) {
            out += e->plain;
            i += e->length - 1;
        } else {
            out += chars[i];
        }
    }
    return wxString(out);
}

pugi::xml_node ExchangeXmlNode(const std::string& name, bool save, pugi::xml_node parent)
{
    RequireParent(parent);
    if (save)
        return AppendElement(parent, name);
    return LookupChild(parent, name.c_str(), name.size());
}

bool ExchangeXmlString(wxString& value, const std::string& name, bool save, pugi::xml_node parent,
                       bool optional)
{
    // A missing parent raises in FindChild on load.
    if (save) {
        RequireParent(parent);
        if (XmlDirectWriter::Impl* direct = DirectWriterOf(parent)) {
            using Kind = XmlDirectWriter::Impl::LeafText;
            if (value.empty()) {
                direct->AppendLeaf(parent, name, Kind::None, {});
            } else {
                ToUtf8(value, direct->utf8);
                direct->AppendLeaf(parent, name, Kind::Value, direct->utf8);
            }
            return true;
        }
        pugi::xml_node node = AppendElement(parent, name);
        if (!value.empty()) {
            std::string utf8;
            ToUtf8(value, utf8);
            std::string escaped;
            AppendEscapedUtf8(escaped, utf8);
            AppendText(node, escaped.c_str());
        }
        return true;
    }
    pugi::xml_node node = FindChild(parent, name, optional);
    if (!node)
        return false;
    ReadElementValue(node, value);
    return true;
}

bool ExchangeXmlRawString(wxString& value, const std::string& name, bool save, pugi::xml_node parent,
                          bool optional)
{
    if (save)
        return ExchangeXmlString(value, name, save, parent, optional);
    pugi::xml_node node = FindChild(parent, name, optional);
    if (!node)
        return false;
    // One text child, or the element's own value alone, serialises to its own escaped
    // text, which the decoding below turns back into the text itself.
    pugi::xml_node first = node.first_child();
    const char* own = node.value();
    if (*own ? !first : first && !first.next_sibling() && first.type() == pugi::node_pcdata) {
        ReadElementValue(node, value);
        return true;
    }
    // The element's inner serialised form: its start and end tags cut off. A leading
    // text held as the element's value prints as the text child it stands for.
    StringWriter writer;
    if (*own) {
        pugi::xml_document text;
        text.append_child(pugi::node_pcdata).set_value(own);
        text.first_child().print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    }
    for (pugi::xml_node child = first; child; child = child.next_sibling())
        child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    if (writer.out.empty()) {
        value.clear();
        return true;
    }
    value = UnescapeXmlText(DecodeXmlEntities(writer.out));
    return true;
}

bool ExchangeXmlAttribute(wxString& value, const std::string& name, bool save, pugi::xml_node element,
                          bool optional)
{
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

namespace {

// Leading blanks, one sign, digits up to the first other character, wrapping as the
// old reader's 32-bit arithmetic did.
template <typename Char>
int32_t ParseIntChars(const Char* it, const Char* end)
{
    while (it != end && (*it == ' ' || *it == '\t' || *it == '\n' || *it == '\r'))
        ++it;
    bool negative = false;
    if (it != end && (*it == '-' || *it == '+')) {
        negative = *it == '-';
        ++it;
    }
    uint32_t v = 0;
    for (; it != end && *it >= '0' && *it <= '9'; ++it)
        v = v * 10u + static_cast<uint32_t>(*it - '0');
    if (negative)
        v = 0u - v;
    return static_cast<int32_t>(v);
}

} // namespace

int32_t ParseXmlInt(const wxString& text)
{
    return ParseIntChars(text.wx_str(), text.wx_str() + text.length());
}

namespace {

// The integer reader on the element's bytes. The program's escapes never stand for a
// blank, a sign or a digit, so reading before unescaping ends at the same place; text
// that is not plain ASCII goes the long way (bytes that are not UTF-8 read as 0).
int32_t ReadElementInt(const pugi::xml_node& node)
{
    // The usual element, its text held as its value alone: checked and read in place.
    const char* own = node.value();
    if (*own && !node.first_child()) {
        const char* end = own;
        unsigned char high = 0;
        for (; *end; ++end)
            high |= static_cast<unsigned char>(*end);
        if (high < 0x80)
            return ParseIntChars(own, end);
    }
    std::string scratch;
    std::string_view text = ElementText(node, scratch);
    if (!IsAscii(text)) {
        wxString value;
        ReadElementValue(node, value);
        return ParseXmlInt(value);
    }
    return ParseIntChars(text.data(), text.data() + text.size());
}

template <typename T>
bool ExchangeNumber(T& value, const std::string& name, bool save, pugi::xml_node parent, bool optional)
{
    // A missing parent raises in FindChild on load.
    if (save) {
        RequireParent(parent);
        // Decimal digits and a sign need no escaping.
        char text[16];
        std::to_chars_result r{};
        if constexpr (std::is_signed_v<T>)
            r = std::to_chars(text, text + sizeof text - 1, static_cast<int>(value));
        else
            r = std::to_chars(text, text + sizeof text - 1, static_cast<unsigned>(value));
        *r.ptr = '\0';
        if (XmlDirectWriter::Impl* direct = DirectWriterOf(parent))
            direct->AppendLeaf(parent, name, XmlDirectWriter::Impl::LeafText::Plain, text);
        else
            AppendText(AppendElement(parent, name), text);
        return true;
    }
    pugi::xml_node node = FindChild(parent, name, optional);
    value = node ? static_cast<T>(ReadElementInt(node)) : T(0);
    return static_cast<bool>(node);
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
        array.clear();
        // Each entry needs at least its element in the document; more entries than
        // child elements cannot be real.
        if (count < 0 || static_cast<size_t>(count) > CountXmlChildren(node))
            ThrowMissing();
        array.reserve(static_cast<size_t>(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        std::string child = "Element" + std::to_string(i);
        if (save) {
            ok = ExchangeXmlString(array[static_cast<size_t>(i)], child, true, node, optional) && ok;
        } else {
            wxString entry;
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
        ReadIndex& index = t_readIndex;
        const std::array<int32_t, 6> parts{sec, min, hour, day, month, year};
        if (const int64_t* known = index.depth > 0 ? index.FindTime(parts) : nullptr) {
            time = *known;
            return ok;
        }
        std::tm tm{};
        if (year < 1971) {
            tm.tm_year = 71;
            tm.tm_mon = 0;
            tm.tm_mday = 1;
        } else {
            tm.tm_sec = sec;
            tm.tm_min = min;
            tm.tm_hour = hour;
            tm.tm_mday = day;
            tm.tm_mon = month - 1;
            tm.tm_year = year - 1900;
        }
        tm.tm_isdst = -1;
        time = static_cast<int64_t>(mktime(&tm));
        if (index.depth > 0)
            index.AddTime(parts, time);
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
    if (!save)
        fileTime = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    return ok;
}

bool ExchangeCueReference(CueReference& ref, bool save, pugi::xml_node element, int version)
{
    if (save) {
        int32_t sound = ref.Page == -1 ? ref.UniqueNumber : ref.UniqueNumber * 1000 + ref.Page + 1;
        bool ok = ExchangeIntProperty(sound, "SoundUID", true, element, true);
        if (version >= 40) {
            ExchangeIntProperty(ref.UniqueNumber, "UID", true, element, true);
            ok = ExchangeIntProperty(ref.Page, "Page", true, element, true);
        }
        return ok;
    }
    RequireParent(element);
    if (version >= 40 && LookupChild(element, "UID", 3)) {
        ExchangeIntProperty(ref.UniqueNumber, "UID", false, element, true);
        return ExchangeIntProperty(ref.Page, "Page", false, element, true);
    }
    int32_t sound = 0;
    bool ok = ExchangeIntProperty(sound, "SoundUID", false, element, true);
    if (sound > 1000) {
        ref.UniqueNumber = sound / 1000;
        ref.Page = sound % 1000 - 1;
    } else {
        ref.UniqueNumber = sound;
    }
    return ok;
}
