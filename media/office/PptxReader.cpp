#include "media/office/PptxReader.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Parts larger than this are no slide anyone wrote by hand; refusing them keeps a
// damaged or hostile package from exhausting memory.
constexpr zip_uint64_t kMaxPartSize = 64u << 20;
// What the slides of one package may unpack to in all: a little for any package, and
// otherwise a ratio to the package's own size that text compression does not reach
// (a few kilobytes of one huge repeated slide would unpack to gigabytes).
constexpr zip_uint64_t kFreeSlideBytes = 16u << 20;
constexpr zip_uint64_t kSlideBytesPerPackageByte = 40;
constexpr size_t kMaxSlides = 10000;

zip_uint64_t PartSize(zip_t* archive, const std::string& name)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

bool ReadPart(zip_t* archive, const std::string& name, std::string& bytes)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
        return false;
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (!file)
        return false;
    bytes.resize(size_t(st.size));
    const zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    return got == zip_int64_t(st.size);
}

bool ParsePart(zip_t* archive, const std::string& name, pugi::xml_document& doc)
{
    std::string bytes;
    if (!ReadPart(archive, name, bytes))
        return false;
    return bool(doc.load_buffer(bytes.data(), bytes.size()));
}

// The local name of an element ("p:sp" -> "sp"); the packages use fixed prefixes, but
// nothing promises them.
const char* LocalName(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node Child(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node child : node.children())
        if (std::strcmp(LocalName(child), local) == 0)
            return child;
    return {};
}

pugi::xml_attribute Attribute(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_attribute attribute : node.attributes()) {
        const char* name = attribute.name();
        const char* colon = std::strrchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, local) == 0)
            return attribute;
    }
    return {};
}

// The relationship id of an element ("r:id"), not its own "id".
const char* RelationshipId(const pugi::xml_node& node)
{
    for (pugi::xml_attribute attribute : node.attributes()) {
        const char* name = attribute.name();
        const char* colon = std::strrchr(name, ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return attribute.value();
    }
    return "";
}

bool IsFalse(const pugi::xml_attribute& attribute)
{
    const std::string value = attribute.value();
    return value == "0" || value == "false" || value == "off";
}

bool IsTrue(const pugi::xml_attribute& attribute)
{
    const std::string value = attribute.value();
    return value == "1" || value == "true" || value == "on";
}

// Resolves a relationship target against the folder of the part that names it.
std::string ResolveTarget(const std::string& partFolder, const std::string& target)
{
    std::vector<std::string> parts;
    std::string path = target.size() && target[0] == '/' ? target.substr(1) : partFolder + "/" + target;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string piece = path.substr(start, end - start);
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& piece : parts)
        out += (out.empty() ? "" : "/") + piece;
    return out;
}

// The text of one paragraph: runs and fields, a line break as a vertical tab.
void AppendParagraph(const pugi::xml_node& paragraph, std::string& text)
{
    for (pugi::xml_node child : paragraph.children()) {
        const char* name = LocalName(child);
        if (std::strcmp(name, "r") == 0 || std::strcmp(name, "fld") == 0)
            text += Child(child, "t").text().get();
        else if (std::strcmp(name, "br") == 0)
            text += '\v';
    }
}

wxString ShapeText(const pugi::xml_node& shape)
{
    const pugi::xml_node body = Child(shape, "txBody");
    if (!body)
        return wxString();
    std::string text;
    bool first = true;
    for (pugi::xml_node paragraph : body.children()) {
        if (std::strcmp(LocalName(paragraph), "p") != 0)
            continue;
        if (!first)
            text += '\r';
        first = false;
        AppendParagraph(paragraph, text);
    }
    return wxString::FromUTF8(text);
}

bool ReadSlide(zip_t* archive, const std::string& part, PptxSlide& slide)
{
    pugi::xml_document doc;
    if (!ParsePart(archive, part, doc))
        return false;
    const pugi::xml_node root = doc.document_element();
    slide.Hidden = IsFalse(Attribute(root, "show"));
    const pugi::xml_node tree = Child(Child(root, "cSld"), "spTree");
    for (pugi::xml_node shape : tree.children()) {
        if (std::strcmp(LocalName(shape), "sp") != 0)
            continue;
        const wxString text = ShapeText(shape);
        if (!text.empty())
            slide.ShapeTexts.push_back(text);
    }
    return true;
}

ZipPtr OpenPackage(const fs::path& path, int flags, std::string* error)
{
    int code = 0;
    ZipPtr archive(zip_open(path.c_str(), flags, &code));
    if (!archive && error) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        *error = zip_error_strerror(&reason);
        zip_error_fini(&reason);
    }
    return archive;
}

} // namespace

bool ReadPptxShow(const fs::path& path, PptxShow& show, std::string* error)
{
    show = PptxShow();
    ZipPtr archive = OpenPackage(path, ZIP_RDONLY, error);
    if (!archive)
        return false;
    auto fail = [error](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The main part is named by the package's relationships.
    pugi::xml_document rels;
    std::string mainPart = "ppt/presentation.xml";
    if (ParsePart(archive.get(), "_rels/.rels", rels)) {
        for (pugi::xml_node rel : rels.document_element().children()) {
            const std::string type = Attribute(rel, "Type").value();
            if (type.size() > 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0)
                mainPart = ResolveTarget("", Attribute(rel, "Target").value());
        }
    }
    pugi::xml_document presentation;
    if (!ParsePart(archive.get(), mainPart, presentation))
        return fail("no presentation part " + mainPart);
    const size_t slash = mainPart.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : mainPart.substr(0, slash);
    const std::string name = slash == std::string::npos ? mainPart : mainPart.substr(slash + 1);

    pugi::xml_document mainRels;
    ParsePart(archive.get(), (folder.empty() ? "" : folder + "/") + "_rels/" + name + ".rels", mainRels);
    auto target = [&](const std::string& id, const char* typeEnd) -> std::string {
        for (pugi::xml_node rel : mainRels.document_element().children()) {
            const std::string type = Attribute(rel, "Type").value();
            const bool typeFits = !typeEnd || (type.size() >= std::strlen(typeEnd) &&
                                               type.compare(type.size() - std::strlen(typeEnd), std::string::npos,
                                                            typeEnd) == 0);
            if ((id.empty() || id == Attribute(rel, "Id").value()) && typeFits)
                return ResolveTarget(folder, Attribute(rel, "Target").value());
        }
        return std::string();
    };

    const pugi::xml_node root = presentation.document_element();
    if (const pugi::xml_attribute first = Attribute(root, "firstSlideNum"))
        show.FirstSlideNumber = first.as_int(1);
    // Every slide's part is known and measured before any is read: the list may name
    // more slides than the package holds, or one huge part many times over.
    std::vector<std::string> parts, ids;
    std::map<std::string, size_t> distinct;
    zip_uint64_t total = 0;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    std::error_code sizeError;
    const uintmax_t packageSize = fs::file_size(path, sizeError);
    const zip_uint64_t budget =
        std::max<zip_uint64_t>(kFreeSlideBytes, sizeError ? 0 : zip_uint64_t(packageSize) * kSlideBytesPerPackageByte);
    for (pugi::xml_node id : Child(root, "sldIdLst").children()) {
        const std::string part = target(RelationshipId(id), "/slide");
        if (part.empty())
            return fail("slide part missing for " + std::string(RelationshipId(id)));
        if (parts.size() >= kMaxSlides || zip_int64_t(parts.size()) >= entries)
            return fail("more slides listed than the package holds");
        if (distinct.emplace(part, distinct.size()).second)
            total += PartSize(archive.get(), part);
        if (total > budget)
            return fail("slides too large for the package's size");
        parts.push_back(part);
        ids.push_back(RelationshipId(id));
    }
    // A part the list names twice is read once.
    std::vector<PptxSlide> read(distinct.size());
    std::vector<bool> done(distinct.size(), false);
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t k = distinct[parts[i]];
        if (!done[k]) {
            if (!ReadSlide(archive.get(), parts[i], read[k]))
                return fail("slide part missing for " + ids[i]);
            done[k] = true;
        }
        show.Slides.push_back(read[k]);
    }
    pugi::xml_document properties;
    const std::string propertiesPart = target(std::string(), "/presProps");
    if (!propertiesPart.empty() && ParsePart(archive.get(), propertiesPart, properties))
        show.Loop = IsTrue(Attribute(Child(properties.document_element(), "showPr"), "loop"));
    return true;
}

bool WriteUnhiddenPptxCopy(const fs::path& path, const fs::path& copy)
{
    std::error_code error;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    ZipPtr archive = OpenPackage(copy, 0, nullptr);
    if (!archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive.get(), zip_uint64_t(i), 0);
        if (!entry)
            continue;
        const std::string name = entry;
        if (name.rfind("ppt/slides/", 0) != 0 || name.find('/', 11) != std::string::npos)
            continue;
        pugi::xml_document doc;
        if (!ParsePart(archive.get(), name, doc))
            continue;
        pugi::xml_attribute show = Attribute(doc.document_element(), "show");
        if (!show || !IsFalse(show))
            continue;
        doc.document_element().remove_attribute(show);
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw);
        const std::string bytes = out.str();
        // libzip takes the buffer over and frees it once the archive is written.
        void* buffer = std::malloc(bytes.size());
        if (!buffer)
            return false;
        std::memcpy(buffer, bytes.data(), bytes.size());
        zip_source_t* source = zip_source_buffer(archive.get(), buffer, bytes.size(), 1);
        if (!source) {
            std::free(buffer);
            return false;
        }
        if (zip_file_replace(archive.get(), zip_uint64_t(i), source, 0) != 0) {
            zip_source_free(source);
            return false;
        }
    }
    zip_t* raw = archive.release();
    if (zip_close(raw) != 0) {
        zip_discard(raw);
        return false;
    }
    return true;
}
