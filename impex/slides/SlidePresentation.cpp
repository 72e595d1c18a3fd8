/*
 * Has LibreOffice turn a scratch copy of a presentation into ".pptx" and PDF, then serves slide
 * shapes, slide texts and slide pictures from the results. Open builds its results in local
 * objects and moves them into the members once the last step has succeeded. The text and picture
 * methods work on those members with slide numbers from 1. Background pictures need a second PDF,
 * which the first request for one makes; it stays until Close.
 */
#include "impex/slides/SlidePresentation.h"

#include "media/PdfCues.h"
#include "media/PictureFile.h"
#include "media/office/PptxReader.h"
#include "platform/ChildProcess.h"
#include "platform/OfficeConverter.h"
#include "platform/Paths.h"
#include "platform/PdfReader.h"

namespace fs = std::filesystem;

namespace {

const uint8_t kFill[3] = {255, 255, 255};
// LibreOffice leaves hidden slides out of a PDF by default, which would shift the page numbers
// against the slide numbers.
const char* const kPdfWithHiddenSlides =
    "pdf:impress_pdf_Export:{\"ExportHiddenSlides\":{\"type\":\"boolean\",\"value\":\"true\"}}";

bool IsPackage(const wxString& path)
{
    const wxString ext = Paths::ExtensionOf(path).Lower();
    return ext == ".pptx" || ext == ".ppsx";
}

// The PDF of a package, every slide a page; false when the pages do not match the slides.
bool MakePdf(const std::string& program, const fs::path& pptx, const fs::path& out, int slides,
             const std::function<bool()>& keepGoing, CPdfDocument& document)
{
    std::error_code error;
    fs::create_directories(out, error);
    if (ConvertWithOffice(program, pptx, kPdfWithHiddenSlides, out, keepGoing) != OfficeResult::Done)
        return false;
    // LibreOffice names its output after the input's stem: "background.pptx" gives
    // "background.pdf".
    const fs::path pdf = out / pptx.stem().concat(".pdf");
    // The page count decides whether page numbers can stand for slide numbers. Ten slides with two
    // hidden ones give eight pages when the option has no effect, and the copy below is tried
    // instead.
    if (document.Open(wxString::FromUTF8(pdf.string())) && document.GetPageCount() == slides)
        return true;
    document.Close();
    // A converter that leaves hidden slides out still exports a copy without hidden slides.
    const fs::path unhidden = out / "unhidden.pptx";
    if (!WriteUnhiddenPptxCopy(pptx, unhidden))
        return false;
    if (ConvertWithOffice(program, unhidden, "pdf:impress_pdf_Export", out, keepGoing) != OfficeResult::Done)
        return false;
    return document.Open(wxString::FromUTF8((out / "unhidden.pdf").string())) && document.GetPageCount() == slides;
}

// Width over height of page `number` of the document at path; 4:3 when unknown.
double PageAspect(const wxString& path, int number)
{
    // Opens the file a second time through the PDF reader, just for the page box. PageBox counts
    // pages from 0, slide numbers start at 1.
    const std::unique_ptr<pdfmodule::IDocument> document = OpenPdfFile(path.utf8_string());
    double width = 0, height = 0;
    bool turned = false;
    if (document && number >= 1 && number <= document->PageCount() &&
        document->PageBox(number - 1, width, height, turned) && width > 0 && height > 0)
        return width / height;
    return 4.0 / 3.0;
}

// GetShapes returns a reference, so a slide number out of range needs an empty list that outlives
// the call.
const std::vector<SlideShape> kNoShapes;

} // namespace

// Defined here because the header merely forward-declares the classes that the unique_ptr members
// have to delete.
CSlidePresentation::CSlidePresentation() = default;
CSlidePresentation::~CSlidePresentation() = default;

bool CSlidePresentation::Open(const wxString& path, const std::function<bool()>& keepGoing, std::string& error)
{
    // Whatever was open is gone from here on, even when this Open fails; a caller that wants it
    // back has to open it again.
    Close();
    const std::string program = FindOfficeProgram();
    if (program.empty()) {
        error = "LibreOffice is not installed";
        return false;
    }
    auto scratch = std::make_unique<CScratchFolder>("slide-import");
    if (scratch->Path().empty()) {
        m_temporaryFilesFailed = true;
        error = "no private temporary folder";
        return false;
    }
    // LibreOffice works on a private copy: the user's file is never locked or changed, and
    // an odd file name cannot reach its command line.
    const fs::path input = scratch->Path() / ("presentation" + Paths::ExtensionOf(path).Lower().utf8_string());
    std::error_code ec;
    fs::copy_file(fs::path(path.utf8_string()), input, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    fs::path pptx = input;
    if (!IsPackage(path)) {
        const fs::path out = scratch->Path() / "pptx";
        fs::create_directories(out, ec);
        if (ConvertWithOffice(program, input, "pptx", out, keepGoing) != OfficeResult::Done) {
            error = "conversion to pptx failed";
            return false;
        }
        pptx = out / "presentation.pptx";
    }
    std::vector<PptxSlideShapes> slides;
    if (!ReadPptxSlideShapes(pptx, slides, &error))
        return false;
    auto pdf = std::make_unique<CPdfDocument>();
    // A presentation without slides skips the PDF but still opens: m_pdf is then set without an
    // open document, and the picture methods return false.
    if (!slides.empty() &&
        !MakePdf(program, pptx, scratch->Path() / "pdf", int(slides.size()), keepGoing, *pdf)) {
        error = "no PDF of every slide";
        return false;
    }
    m_path = path;
    m_scratch = std::move(scratch);
    m_pptx = pptx;
    m_pdf = std::move(pdf);
    for (PptxSlideShapes& slide : slides)
        m_slides.push_back(std::move(slide.Shapes));
    return true;
}

void CSlidePresentation::Close()
{
    // The documents are released before the scratch folder, because their files lie in it.
    m_temporaryFilesFailed = false;
    m_backgrounds.reset();
    m_backgroundsTried = false;
    m_pdf.reset();
    m_scratch.reset();
    m_slides.clear();
    m_path.clear();
    m_pptx.clear();
}

bool CSlidePresentation::IsOpen() const
{
    // A successful Open alone sets m_pdf, so the pointer doubles as the open flag.
    return m_pdf != nullptr;
}

const std::vector<SlideShape>& CSlidePresentation::GetShapes(int number) const
{
    return number >= 1 && number <= GetSlideCount() ? m_slides[size_t(number - 1)] : kNoShapes;
}

wxString CSlidePresentation::GetTextForTextCue(int number) const
{
    return SlideTextForTextCue(GetShapes(number));
}

wxString CSlidePresentation::GetTextForSong(int number) const
{
    return SlideTextForSong(GetShapes(number));
}

bool CSlidePresentation::RenderSlide(int number, int width, int height, CRgbaPicture& picture) const
{
    return m_pdf && m_pdf->IsOpen() && number >= 1 && number <= GetSlideCount() &&
           m_pdf->RenderPageFitted(number, width, height, kFill, picture);
}

bool CSlidePresentation::EnsureBackgrounds(const std::function<bool()>& keepGoing)
{
    // One attempt per opened presentation: a failed one is remembered too, so that saving many
    // pictures does not start LibreOffice again for each slide. Close clears the memory.
    if (m_backgroundsTried)
        return m_backgrounds != nullptr;
    // Set before the work, so that the early returns below count as the attempt.
    m_backgroundsTried = true;
    const std::string program = FindOfficeProgram();
    if (program.empty() || !m_scratch)
        return false;
    // The shapes are hidden in a copy of our own, never in the user's presentation.
    const fs::path copy = m_scratch->Path() / "background.pptx";
    if (!WritePptxCopyKeepingShapes(m_pptx, copy, IsBackgroundShapeType))
        return false;
    auto document = std::make_unique<CPdfDocument>();
    if (!MakePdf(program, copy, m_scratch->Path() / "background", GetSlideCount(), keepGoing, *document))
        return false;
    m_backgrounds = std::move(document);
    return true;
}

bool CSlidePresentation::RenderFrom(CPdfDocument& document, int number, int width, CRgbaPicture& picture) const
{
    const double aspect = PageAspect(document.GetPath(), number);
    // The fraction is cut: a 4:3 page at width 920 gets height 690, a 16:9 page 517. An extremely
    // wide page could come to 0, which the next line refuses.
    const int height = int(width / aspect);
    return height > 0 && document.RenderPageFitted(number, width, height, kFill, picture);
}

bool CSlidePresentation::RenderPicture(int number, int kind, CRgbaPicture& picture,
                                       const std::function<bool()>& keepGoing)
{
    if (!m_pdf || number < 1 || number > GetSlideCount())
        return false;
    if (kind == kSlidePictureKind)
        return RenderFrom(*m_pdf, number, kSlidePictureWidth, picture);
    // Both background kinds end here; they differ in how the caller names and uses the file, not
    // in the picture.
    return EnsureBackgrounds(keepGoing) && RenderFrom(*m_backgrounds, number, kSlidePictureWidth, picture);
}

bool CSlidePresentation::SavePicture(int number, int kind, const wxString& file,
                                     const std::function<bool()>& keepGoing)
{
    CRgbaPicture picture;
    // The file is not written when rendering failed, so an existing file of that name stays as it
    // was.
    return RenderPicture(number, kind, picture, keepGoing) && SavePictureJpeg(file, picture) == 1;
}
