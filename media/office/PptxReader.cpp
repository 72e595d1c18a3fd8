/*
 * Reads .pptx packages directly as zip archives of XML parts, and writes edited copies of them.
 * Both readers open the archive, let ListSlideParts turn the slide list into part names in show
 * order within size limits, and then parse those parts into texts or typed shapes. The two copy
 * writers share RewriteSlideParts, which duplicates the file and passes each slide part to a
 * callback that edits its XML. OpenPackage must come before other archive work, because Zip()
 * dereferences the library pointer without testing it.
 */
#include "media/office/PptxReader.h"

#include "platform/ZipModule.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Used only on an archive opened through it, so the zip module is already loaded.
const zipmodule::Functions& Zip() { return *ZipLibrary(); }

// Discards instead of closing: libzip writes changes only on close, so an early return in
// RewriteSlideParts drops the replacements queued so far.
struct ZipCloser {
    void operator()(zip_t* archive) const { Zip().discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Parts larger than this are no slide anyone wrote by hand; refusing them keeps a
// damaged or hostile package from exhausting memory.
constexpr zip_uint64_t kMaxPartSize = 64u << 20;
// What the slides of one package may unpack to in all: a little for any package, and
// otherwise a ratio to the package's own size that text compression does not reach
// (a few kilobytes of one huge repeated slide would unpack to gigabytes).
constexpr zip_uint64_t kFreeSlideBytes = 16u << 20;
// The free 16 MiB decide for packages up to about 419,430 bytes (16 MiB / 40); above that the
// ratio does, so a 1 MiB package may unpack 40 MiB of slides.
constexpr zip_uint64_t kSlideBytesPerPackageByte = 40;
// The same figure as kMaxPresentationSlides in PowerPointCues.h.
constexpr size_t kMaxSlides = 10000;

// The unpacked size the archive declares, found without unpacking anything. A part that is absent
// or has no known size counts as 0 here; ReadPart refuses it later under the same test.
zip_uint64_t PartSize(zip_t* archive, const std::string& name)
{
    zip_stat_t st;
    Zip().stat_init(&st);
    if (Zip().stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

// The declared size is checked before the buffer is allocated, so an oversized part costs no
// memory.
bool ReadPart(zip_t* archive, const std::string& name, std::string& bytes)
{
    zip_stat_t st;
    Zip().stat_init(&st);
    if (Zip().stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
        return false;
    zip_file_t* file = Zip().fopen(archive, name.c_str(), 0);
    if (!file)
        return false;
    bytes.resize(size_t(st.size));
    // An empty part counts as read without a call to fread. A short read or libzip's -1 differs
    // from the declared size, so a truncated part is reported as unreadable, not passed on cut
    // off.
    const zip_int64_t got = bytes.empty() ? 0 : Zip().fread(file, bytes.data(), st.size);
    Zip().fclose(file);
    return got == zip_int64_t(st.size);
}

// Needs a document element to succeed: an empty part can be read but fails here, because pugixml
// reports a document without one as an error.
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

// Finds the first direct child only, not deeper descendants. A missing child gives a null node,
// which pugixml lets callers search again, so lookups can be nested without a test at each level.
pugi::xml_node Child(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node child : node.children())
        if (std::strcmp(LocalName(child), local) == 0)
            return child;
    return {};
}

// Ignores the prefix, so it cannot tell "id" from "r:id"; RelationshipId exists for that. In a
// slide entry with id="256" r:id="rId2", asking here for "id" gives 256. A missing attribute comes
// back null and reads as an empty string or 0.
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

// An absent attribute reads as an empty string and is not false, so a slide without "show" is
// visible.
bool IsFalse(const pugi::xml_attribute& attribute)
{
    const std::string value = attribute.value();
    return value == "0" || value == "false" || value == "off";
}

// Not the opposite of IsFalse: an absent or unknown value fails both tests. Callers pick the one
// whose failure is their default, as here a show without "loop" does not loop.
bool IsTrue(const pugi::xml_attribute& attribute)
{
    const std::string value = attribute.value();
    return value == "1" || value == "true" || value == "on";
}

// Resolves a relationship target against the folder of the part that names it.
std::string ResolveTarget(const std::string& partFolder, const std::string& target)
{
    std::vector<std::string> parts;
    // A leading slash means the package root, otherwise the part's folder goes in front. From
    // "ppt", "slides/slide1.xml" gives "ppt/slides/slide1.xml"; from "ppt/slides",
    // "../media/a.png" gives "ppt/media/a.png". The result has no leading slash, as zip entry
    // names need.
    std::string path = target.size() && target[0] == '/' ? target.substr(1) : partFolder + "/" + target;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string piece = path.substr(start, end - start);
        if (piece == "..") {
            // A ".." at the root is ignored, so a target cannot climb out of the package.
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
    // The runs "Hello" and "world" with a break between them become "Hello\vworld". Other
    // children, such as paragraph properties, add nothing.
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
    // A flag is needed because the text may still be empty after the first paragraph: an empty
    // paragraph followed by "B" must give "\rB", which a test for empty text would lose.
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

// Fails only when the part cannot be read or parsed; a slide without a shape tree succeeds with no
// texts. Text inside groups and tables is not collected, since only direct "sp" children are
// visited.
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

// Gives null, with the reason in error if the caller wants it, when the zip library cannot be
// loaded or the file cannot be opened. The readers pass ZIP_RDONLY; RewriteSlideParts passes 0 so
// that it can replace entries.
ZipPtr OpenPackage(const fs::path& path, int flags, std::string* error)
{
    wxString missing;
    if (!ZipLibrary(&missing)) {
        if (error)
            *error = missing.utf8_string();
        return nullptr;
    }
    int code = 0;
    ZipPtr archive(Zip().open(path.c_str(), flags, &code));
    if (!archive && error) {
        // The message belongs to the zip_error_t, so it is copied into the string before
        // error_fini releases it.
        zip_error_t reason;
        Zip().error_init_with_code(&reason, code);
        *error = Zip().error_strerror(&reason);
        Zip().error_fini(&reason);
    }
    return archive;
}

// The slide parts of a package in show order, and what the main part says besides.
struct PackageSlides {
    // Parallel lists: ids[i] is the relationship id that led to parts[i], kept for the error
    // messages. A part may occur more than once.
    std::vector<std::string> parts, ids;
    int firstSlideNumber = 1;
    std::string propertiesPart;
};

// On failure out may be partly filled, and the callers then use only reason.
bool ListSlideParts(zip_t* archive, const fs::path& path, PackageSlides& out, std::string& reason)
{
    // The main part is named by the package's relationships.
    pugi::xml_document rels;
    // Stands when the package relationships are unreadable or name no main part.
    std::string mainPart = "ppt/presentation.xml";
    if (ParsePart(archive, "_rels/.rels", rels)) {
        for (pugi::xml_node rel : rels.document_element().children()) {
            const std::string type = Attribute(rel, "Type").value();
            // "/officeDocument" has 15 characters. Only the end of the type is compared, so the
            // namespace in front of it does not matter. With several matches the last one wins.
            if (type.size() > 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0)
                mainPart = ResolveTarget("", Attribute(rel, "Target").value());
        }
    }
    pugi::xml_document presentation;
    if (!ParsePart(archive, mainPart, presentation)) {
        reason = "no presentation part " + mainPart;
        return false;
    }
    const size_t slash = mainPart.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : mainPart.substr(0, slash);
    const std::string name = slash == std::string::npos ? mainPart : mainPart.substr(slash + 1);

    // For "ppt/presentation.xml" this is "ppt/_rels/presentation.xml.rels". The result is not
    // tested: without relationships the lookup below finds nothing, and the first listed slide is
    // reported as missing.
    pugi::xml_document mainRels;
    ParsePart(archive, (folder.empty() ? "" : folder + "/") + "_rels/" + name + ".rels", mainRels);
    // Returns the first relationship that fits, or an empty string. An empty id matches any
    // relationship, which lets the show properties be found by type alone. The slash in "/slide"
    // and the match at the end keep out types such as "/slideMaster".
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
        out.firstSlideNumber = first.as_int(1);
    // Every slide's part is known and measured before any is read: the list may name
    // more slides than the package holds, or one huge part many times over.
    std::map<std::string, size_t> distinct;
    zip_uint64_t total = 0;
    const zip_int64_t entries = Zip().get_num_entries(archive, 0);
    std::error_code sizeError;
    // On an error file_size returns the largest possible value, so it must not enter the product;
    // the budget then falls back to the free amount.
    const uintmax_t packageSize = fs::file_size(path, sizeError);
    const zip_uint64_t budget =
        std::max<zip_uint64_t>(kFreeSlideBytes, sizeError ? 0 : zip_uint64_t(packageSize) * kSlideBytesPerPackageByte);
    for (pugi::xml_node id : Child(root, "sldIdLst").children()) {
        const std::string part = target(RelationshipId(id), "/slide");
        if (part.empty()) {
            reason = "slide part missing for " + std::string(RelationshipId(id));
            return false;
        }
        // Tested before the slide is added: in a package of 40 entries a 41st listed slide is
        // refused, even if the list repeats one part.
        if (out.parts.size() >= kMaxSlides || zip_int64_t(out.parts.size()) >= entries) {
            reason = "more slides listed than the package holds";
            return false;
        }
        // emplace succeeds only for a part not seen before, so a part listed ten times adds its
        // size once.
        if (distinct.emplace(part, distinct.size()).second)
            total += PartSize(archive, part);
        if (total > budget) {
            reason = "slides too large for the package's size";
            return false;
        }
        out.parts.push_back(part);
        out.ids.push_back(RelationshipId(id));
    }
    // Empty when the presentation has no such part, which is no failure.
    out.propertiesPart = target(std::string(), "/presProps");
    return true;
}

// The Office type of a top-level element of a shape tree; 0 for what is no shape.
int ShapeType(const pugi::xml_node& shape)
{
    const char* name = LocalName(shape);
    if (std::strcmp(name, "sp") == 0) {
        const pugi::xml_node nv = Child(shape, "nvSpPr");
        // Tested before the text box mark, so a placeholder that also carries txBox stays a
        // placeholder.
        if (Child(Child(nv, "nvPr"), "ph"))
            return kShapePlaceholder;
        if (IsTrue(Attribute(Child(nv, "cNvSpPr"), "txBox")))
            return kShapeTextBox;
        return kShapeAutoShape;
    }
    if (std::strcmp(name, "pic") == 0) {
        const pugi::xml_node nvPr = Child(Child(shape, "nvPicPr"), "nvPr");
        // Media is stored as a picture element whose nvPr names the video or audio file, so the
        // element name alone does not tell them apart.
        return Child(nvPr, "videoFile") || Child(nvPr, "audioFile") ? kShapeMedia : kShapePicture;
    }
    if (std::strcmp(name, "graphicFrame") == 0) {
        // The kind of content is known only from this URI. What is no chart, diagram or table
        // counts as an embedded OLE object, whether it is linked or not.
        const std::string uri = Attribute(Child(Child(shape, "graphic"), "graphicData"), "uri").value();
        if (uri.find("/chart") != std::string::npos)
            return kShapeChart;
        if (uri.find("/diagram") != std::string::npos)
            return kShapeDiagram;
        if (uri.find("/table") != std::string::npos)
            return kShapeTable;
        return kShapeEmbeddedOle;
    }
    if (std::strcmp(name, "cxnSp") == 0)
        return kShapeLine;
    if (std::strcmp(name, "grpSp") == 0)
        return kShapeGroup;
    // This includes the tree's own nvGrpSpPr and grpSpPr, which stand beside the shapes and must
    // survive when shapes are removed.
    return 0;
}

// The container's name varies with the element (nvSpPr, nvPicPr, nvGrpSpPr and so on), so it is
// found by its "nv" prefix; cNvPr inside it carries the shape's name.
pugi::xml_node NonVisualProperties(const pugi::xml_node& shape)
{
    for (pugi::xml_node child : shape.children()) {
        const char* name = LocalName(child);
        if (std::strncmp(name, "nv", 2) == 0)
            return Child(child, "cNvPr");
    }
    return {};
}

// A graphic frame has xfrm as a direct child, a group has it in grpSpPr and the other shapes in
// spPr. The result is in EMU, 914400 to the inch, so 457200 is half an inch down. A shape without
// xfrm, such as a placeholder placed by its layout, gives 0.
double ShapeTop(const pugi::xml_node& shape)
{
    for (pugi::xml_node child : shape.children()) {
        const char* name = LocalName(child);
        pugi::xml_node xfrm;
        if (std::strcmp(name, "xfrm") == 0)
            xfrm = child;
        else if (std::strcmp(name, "spPr") == 0 || std::strcmp(name, "grpSpPr") == 0)
            xfrm = Child(child, "xfrm");
        if (xfrm)
            return Attribute(Child(xfrm, "off"), "y").as_double();
    }
    return 0;
}

bool ReadSlideShapes(zip_t* archive, const std::string& part, PptxSlideShapes& slide)
{
    pugi::xml_document doc;
    if (!ParsePart(archive, part, doc))
        return false;
    const pugi::xml_node root = doc.document_element();
    slide.Hidden = IsFalse(Attribute(root, "show"));
    for (pugi::xml_node element : Child(Child(root, "cSld"), "spTree").children()) {
        const int type = ShapeType(element);
        if (type == 0)
            continue;
        PptxShape shape;
        shape.Type = type;
        shape.Name = wxString::FromUTF8(Attribute(NonVisualProperties(element), "name").value());
        shape.Top = ShapeTop(element);
        if (type == kShapeAutoShape || type == kShapePlaceholder || type == kShapeTextBox) {
            shape.Text = ShapeText(element);
            // A text frame with only empty paragraphs has no text.
            wxString visible = shape.Text;
            // Only the working copy is stripped. A frame with two empty paragraphs keeps Text "\r"
            // but gets HasText false; blanks do count as text.
            visible.Replace("\r", wxString());
            visible.Replace("\v", wxString());
            shape.HasText = !visible.empty();
        }
        slide.Shapes.push_back(std::move(shape));
    }
    return true;
}

} // namespace

// show is reset first, but after a failure it may hold the slides read so far, so it is valid only
// when the result is true.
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
    PackageSlides listed;
    std::string reason;
    if (!ListSlideParts(archive.get(), path, listed, reason))
        return fail(reason);
    show.FirstSlideNumber = listed.firstSlideNumber;
    const std::vector<std::string>& parts = listed.parts;
    const std::vector<std::string>& ids = listed.ids;
    // Numbers the parts by first appearance: for the list A, B, A the map holds A=0 and B=1, read
    // has two places, and the slides come out as A, B, A.
    std::map<std::string, size_t> distinct;
    for (const std::string& part : parts)
        distinct.emplace(part, distinct.size());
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
        // Copied, not moved, because a later entry may name the same part again.
        show.Slides.push_back(read[k]);
    }
    pugi::xml_document properties;
    // A missing or unreadable properties part leaves Loop false and does not fail the read.
    if (!listed.propertiesPart.empty() && ParsePart(archive.get(), listed.propertiesPart, properties))
        show.Loop = IsTrue(Attribute(Child(properties.document_element(), "showPr"), "loop"));
    return true;
}

// Unlike ReadPptxShow it leaves no partial result: slides is emptied at the start and again on
// failure.
bool ReadPptxSlideShapes(const fs::path& path, std::vector<PptxSlideShapes>& slides, std::string* error)
{
    slides.clear();
    ZipPtr archive = OpenPackage(path, ZIP_RDONLY, error);
    if (!archive)
        return false;
    PackageSlides listed;
    std::string reason;
    bool ok = ListSlideParts(archive.get(), path, listed, reason);
    for (size_t i = 0; ok && i < listed.parts.size(); ++i) {
        PptxSlideShapes slide;
        ok = ReadSlideShapes(archive.get(), listed.parts[i], slide);
        if (!ok)
            reason = "slide part missing for " + listed.ids[i];
        slides.push_back(std::move(slide));
    }
    if (!ok) {
        slides.clear();
        if (error)
            *error = reason;
    }
    return ok;
}

namespace {

// Copies the package and lets `change` edit every slide part; the parts it changed are
// written back.
bool RewriteSlideParts(const fs::path& path, const fs::path& copy, const std::function<bool(pugi::xml_document&)>& change)
{
    // change returns true when it altered the document. After a failure a file may still lie at
    // copy, so the result has to be checked before that file is used.
    std::error_code error;
    // An existing copy is overwritten. When both paths name the same file, copy_file reports an
    // error, so the original is not edited in place.
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    ZipPtr archive = OpenPackage(copy, 0, nullptr);
    if (!archive)
        return false;
    const zip_int64_t count = Zip().get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = Zip().get_name(archive.get(), zip_uint64_t(i), 0);
        if (!entry)
            continue;
        const std::string name = entry;
        // 11 is the length of "ppt/slides/". "ppt/slides/slide1.xml" passes, while
        // "ppt/slides/_rels/slide1.xml.rels" has a further slash and is skipped.
        if (name.rfind("ppt/slides/", 0) != 0 || name.find('/', 11) != std::string::npos)
            continue;
        pugi::xml_document doc;
        // A part that cannot be parsed or was not changed keeps its original bytes.
        if (!ParsePart(archive.get(), name, doc) || !change(doc))
            continue;
        std::ostringstream out;
        // Raw format adds no indentation or line breaks between elements. pugixml also writes an
        // XML declaration, since its default parsing does not keep the one that was read.
        doc.save(out, "", pugi::format_raw);
        const std::string bytes = out.str();
        // libzip takes the buffer over and frees it once the archive is written.
        void* buffer = std::malloc(bytes.size());
        if (!buffer)
            return false;
        // libzip reads the buffer only at close, long after bytes has gone out of scope, so it
        // needs a heap copy of its own.
        std::memcpy(buffer, bytes.data(), bytes.size());
        zip_source_t* source = Zip().source_buffer(archive.get(), buffer, bytes.size(), 1);
        // Without a source nobody else owns the buffer, so it is freed here.
        if (!source) {
            std::free(buffer);
            return false;
        }
        // On success the archive owns the source. On failure it is still ours, and source_free
        // releases the buffer along with it.
        if (Zip().file_replace(archive.get(), zip_uint64_t(i), source, 0) != 0) {
            Zip().source_free(source);
            return false;
        }
    }
    // A successful close frees the archive, so the smart pointer must let go first or it would
    // discard it a second time. After a failed close the archive is still open and has to be
    // discarded by hand.
    zip_t* raw = archive.release();
    if (Zip().close(raw) != 0) {
        Zip().discard(raw);
        return false;
    }
    return true;
}

} // namespace

bool WriteUnhiddenPptxCopy(const fs::path& path, const fs::path& copy)
{
    return RewriteSlideParts(path, copy, [](pugi::xml_document& doc) {
        pugi::xml_attribute show = Attribute(doc.document_element(), "show");
        // Returning false for a visible slide spares its part from being rewritten. For a hidden
        // one the attribute is removed, not set, since a slide without it is shown.
        if (!show || !IsFalse(show))
            return false;
        doc.document_element().remove_attribute(show);
        return true;
    });
}

bool WritePptxCopyKeepingShapes(const fs::path& path, const fs::path& copy, const std::function<bool(int type)>& keep)
{
    return RewriteSlideParts(path, copy, [&keep](pugi::xml_document& doc) {
        pugi::xml_node tree = Child(Child(doc.document_element(), "cSld"), "spTree");
        // Collected first and removed afterwards, because removing a node during the loop would
        // invalidate the iterator standing on it.
        std::vector<pugi::xml_node> gone;
        for (pugi::xml_node element : tree.children()) {
            const int type = ShapeType(element);
            // keep is not asked about type 0, so the tree's own properties stay. If keep accepts
            // only kShapePicture, a slide with a title, a picture and a line loses the title and
            // the line.
            if (type != 0 && !keep(type))
                gone.push_back(element);
        }
        for (pugi::xml_node element : gone)
            tree.remove_child(element);
        return !gone.empty();
    });
}
