// The PDF module: every use of the PDF renderer (poppler). It is loaded by the program the
// first time a document is opened.
#include "platform/PdfModule.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Owns one poppler document. Pages are not kept: each method that needs one creates it through
// Page() and frees it on return.
class Document final : public pdfmodule::IDocument {
public:
    explicit Document(std::unique_ptr<poppler::document> document) : m_document(std::move(document)) {}

    bool IsLocked() const override { return m_document->is_locked(); }
    int PageCount() const override { return m_document->pages(); }

    // Gives the crop box as stored, in points, without swapping the sides of a turned page: a box
    // of 595 by 842 on a landscape page reports 595, 842 and turned true. For a page out of range
    // the outputs stay untouched.
    bool PageBox(int page, double& width, double& height, bool& turned) const override
    {
        const std::unique_ptr<poppler::page> p(Page(page));
        if (!p)
            return false;
        const poppler::rectf box = p->page_rect(poppler::crop_box);
        width = box.width();
        height = box.height();
        const poppler::page::orientation_enum orientation = p->orientation();
        turned = orientation == poppler::page::landscape || orientation == poppler::page::seascape;
        return true;
    }

    bool Render(int page, double xDpi, double yDpi, int x, int y, int width, int height,
                std::vector<uint32_t>& words) const override
    {
        const std::unique_ptr<poppler::page> p(Page(page));
        if (!p || width <= 0 || height <= 0)
            return false;
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        renderer.set_image_format(poppler::image::format_argb32);
        const poppler::image image = renderer.render_page(p.get(), xDpi, yDpi, x, y, width, height);
        // The copy below counts on four bytes per pixel, so another format is refused.
        if (!image.is_valid() || image.format() != poppler::image::format_argb32)
            return false;
        // Zero is fully transparent, so whatever a smaller picture does not cover stays clear. The
        // sizes are widened before multiplying, so that a large area does not overflow int.
        words.assign(size_t(width) * size_t(height), 0);
        const int rows = std::min(height, image.height());
        const int cols = std::min(width, image.width());
        // Rows are copied singly because the two row lengths may differ. With width 100 and a
        // picture 80 wide, 320 bytes go to word 0, then to word 100, and 20 words after each stay
        // zero.
        for (int row = 0; row < rows; ++row)
            std::memcpy(&words[size_t(row) * size_t(width)], image.const_data() + size_t(row) * image.bytes_per_row(),
                        size_t(cols) * 4);
        return true;
    }

    std::string PageText(int page) const override
    {
        const std::unique_ptr<poppler::page> p(Page(page));
        if (!p)
            return {};
        // An empty rectangle asks for the text of the whole page. The bytes carry no closing NUL,
        // so the string is built with their count.
        const poppler::byte_array utf8 = p->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        return std::string(utf8.data(), utf8.size());
    }

private:
    // Pages count from 0. The caller owns the result, which is null out of range or when poppler
    // cannot make the page.
    poppler::page* Page(int page) const
    {
        return page >= 0 && page < m_document->pages() ? m_document->create_page(page) : nullptr;
    }

    std::unique_ptr<poppler::document> m_document;
};

class Factory final : public pdfmodule::IFactory {
public:
    Factory()
    {
        // A damaged file is an ordinary case for the program (it has answers of its own for
        // it), so the renderer's complaints stay out of the error output.
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    }

    int InterfaceVersion() const override { return pdfmodule::kInterfaceVersion; }

    pdfmodule::IDocument* OpenFile(const std::string& utf8Path) override
    {
        return Made(poppler::document::load_from_file(utf8Path));
    }

    pdfmodule::IDocument* OpenBytes(const char* bytes, size_t count) override
    {
        // poppler takes the length as an int, so a larger count would be cut. It reads the bytes
        // in place: they must outlive the document.
        if (count > size_t(INT32_MAX))
            return nullptr;
        return Made(poppler::document::load_from_raw_data(bytes, int(count)));
    }

private:
    // Takes ownership of the document. A locked one also arrives here, not as null, and is told by
    // IsLocked().
    static pdfmodule::IDocument* Made(poppler::document* document)
    {
        return document ? new Document(std::unique_ptr<poppler::document>(document)) : nullptr;
    }
};

} // namespace

// C linkage keeps the name unmangled for a lookup by symbol, and the visibility exports it even
// from a build that hides symbols. The factory is made on the first call and stays the module's:
// callers must not delete it.
extern "C" __attribute__((visibility("default"))) pdfmodule::IFactory* CantivoPdfFactory()
{
    static Factory factory;
    return &factory;
}
