// What the program and the PDF module (libcantivo_pdf.so, loaded on the first document
// opened) know of each other: abstract classes of standard types only. The module holds the
// PDF renderer (poppler and the ten libraries it brings); the program links none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pdfmodule {

// The module's entry point: a function of this type under this name.
inline constexpr char kFactorySymbol[] = "CantivoPdfFactory";
// Its file, in the program's own folder.
inline constexpr char kModuleFileName[] = "libcantivo_pdf.so";
// Raised whenever the classes below change, so a module from another build is refused.
inline constexpr int kInterfaceVersion = 1;

// One open document. Pages are numbered from 0.
class IDocument {
public:
    virtual ~IDocument() = default;
    // Locked by a password: nothing of it can be read.
    virtual bool IsLocked() const = 0;
    virtual int PageCount() const = 0;
    // The page's crop box in points as stored (no rotation applied); turned when the page is
    // shown a quarter turn round (landscape or seascape). False when the page cannot be read.
    virtual bool PageBox(int page, double& width, double& height, bool& turned) const = 0;
    // The part (x, y, width, height) of the page drawn at the resolutions in dots per inch,
    // antialiased, as premultiplied 0xAARRGGBB words, width by height.
    virtual bool Render(int page, double xDpi, double yDpi, int x, int y, int width, int height,
                        std::vector<uint32_t>& words) const = 0;
    // The page's text in reading order, UTF-8.
    virtual std::string PageText(int page) const = 0;
};

class IFactory {
public:
    virtual int InterfaceVersion() const = 0;
    // Null when the file is not a PDF document the renderer can read.
    virtual IDocument* OpenFile(const std::string& utf8Path) = 0;
    virtual IDocument* OpenBytes(const char* bytes, size_t count) = 0;

protected:
    ~IFactory() = default;
};

using FactoryFunction = IFactory* (*)();

} // namespace pdfmodule
