// Two-way XML exchange of model records: one routine per record serves save and load,
// chosen by a flag, so the two directions cannot drift apart. Every object is one
// element, every field a child element whose text is the value; texts carry the
// program's own escaping on top of the document's standard escaping.
#pragma once

#include <pugixml.hpp>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Parse flags for every document read through these helpers: white-space-only values
// must survive, and line ends are kept as the file holds them so a value reads back
// exactly as it was written.
constexpr unsigned kXmlParseFlags = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

// Parses a document with kXmlParseFlags; false when the text is not well-formed XML.
bool ParseXmlDocument(pugi::xml_document& doc, const char* data, size_t size);
// The same document parsed in `data` itself, each element's leading text kept as the
// element's own value rather than as a text child: far fewer fresh pages for a large
// file. `data` must outlive the document and, parsed or not, no longer holds the text
// as it was. The readers below read such documents as the others; code that walks
// children itself must count a value as the leading text child it stands for.
bool ParseXmlDocumentInPlace(pugi::xml_document& doc, char* data, size_t size);
// The children of `node` as kXmlParseFlags gives them, a leading text held as the
// element's value counted as one.
size_t CountXmlChildren(pugi::xml_node node);
// Serialises a document (UTF-8, with declaration, indented).
std::string SerializeXmlDocument(const pugi::xml_document& doc);

// Saving straight to text. While one lives on this thread, what the save helpers below
// add under Root(), and under the elements they return for it, is printed at once in
// the bytes the same document would print to (raw, UTF-8), without the document being
// built. Records are saved in document order: an element, once an element after it has
// been added to its parent or to an ancestor, takes nothing more (std::logic_error).
// Nodes of any other document go on as before.
class XmlDirectWriter {
public:
    explicit XmlDirectWriter(pugi::xml_writer& out);
    // The text in blocks of some tens of kilobytes added to `blocks`, none copied again.
    explicit XmlDirectWriter(std::vector<std::string>& blocks);
    ~XmlDirectWriter();
    XmlDirectWriter(const XmlDirectWriter&) = delete;
    XmlDirectWriter& operator=(const XmlDirectWriter&) = delete;

    // Stands for the place the top elements go.
    pugi::xml_node Root() const;
    // Closes the elements left open and hands the rest of the text over.
    void Finish();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The program's escaping of texts: & < > " ' form feed and vertical tab.
wxString EscapeXmlText(const wxString& text);
wxString UnescapeXmlText(const wxString& text);

// Save: creates element `name` under `parent` and returns it. Load: the first child
// element named `name`, or an empty node. A missing parent raises CArchiveException.
pugi::xml_node ExchangeXmlNode(const std::string& name, bool save, pugi::xml_node parent);

// The helpers return true when the value was written or read, false when an optional
// element was missing on load (or the helper does nothing in that direction). A
// missing parent, or a missing element that is not optional, raises CArchiveException
// (generic cause).
bool ExchangeXmlString(wxString& value, const std::string& name, bool save, pugi::xml_node parent,
                       bool optional = false);
// Long text kept verbatim: the element's inner serialised form, unescaped twice.
bool ExchangeXmlRawString(wxString& value, const std::string& name, bool save, pugi::xml_node parent,
                          bool optional = false);
// Load only: reads an attribute of `element` (documents of other programs).
bool ExchangeXmlAttribute(wxString& value, const std::string& name, bool save, pugi::xml_node element,
                          bool optional = false);

// Integers as decimal text. A missing optional element reads as 0.
bool ExchangeIntProperty(int32_t& value, const std::string& name, bool save, pugi::xml_node parent,
                         bool optional = false);
bool ExchangeByteProperty(uint8_t& value, const std::string& name, bool save, pugi::xml_node parent,
                          bool optional = false);
bool ExchangeWordProperty(uint16_t& value, const std::string& name, bool save, pugi::xml_node parent,
                          bool optional = false);
// Parses like the integer reader: leading blanks, one sign, digits up to the first
// other character; no digits gives 0.
int32_t ParseXmlInt(const wxString& text);

// "ArraySize" and one "Element<i>" child per entry; load empties the array first.
bool ExchangeStringArray(std::vector<wxString>& array, const std::string& name, bool save,
                         pugi::xml_node parent, bool optional = false);

// 64-bit seconds since 1970 (UTC), stored as local-time parts "Second" .. "Year".
bool ExchangeTime(int64_t& time, const std::string& name, bool save, pugi::xml_node parent,
                  bool optional = false);
// A 64-bit file time as "LowDateTime" and "HighDateTime".
bool ExchangeFileTime(uint64_t& fileTime, const std::string& name, bool save, pugi::xml_node parent,
                      bool optional = false);

// A cue named by its unique number, and one of its pages (-1: no page).
struct CueReference {
    int32_t UniqueNumber = -1;
    int32_t Page = -1;
    bool operator==(const CueReference&) const = default;
};
// Written into `element` itself: "SoundUID", and from version 40 "UID" and "Page".
bool ExchangeCueReference(CueReference& ref, bool save, pugi::xml_node element, int version);
