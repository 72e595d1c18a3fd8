// A presentation opened for the slide import. LibreOffice converts a private copy of it
// to ".pptx" (unless it is one) and then to PDF with hidden slides kept, so PDF page i
// is slide i; the shapes come from the package's XML and the pictures are the pages as
// the PDF renderer draws them. Slide backgrounds come from a second private copy
// without the shapes that carry text. The user's file is only ever read.
#pragma once

#include "impex/slides/SlideImportRules.h"
#include "media/RgbaPicture.h"

#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPdfDocument;
class CScratchFolder;

// Picture kinds of MakeSlideImageName: the slide, its background, the common background.
enum : int { kSlidePictureKind = 0, kSlideBackgroundKind = 1, kCommonBackgroundKind = 2 };
// Width of the slide pictures of the import.
constexpr int kSlidePictureWidth = 920;
constexpr int kSlideThumbWidth = 112;
constexpr int kSlideThumbHeight = 84;

class CSlidePresentation {
public:
    CSlidePresentation();
    ~CSlidePresentation();
    CSlidePresentation(const CSlidePresentation&) = delete;
    CSlidePresentation& operator=(const CSlidePresentation&) = delete;

    // Converts and reads the presentation; keepGoing is asked while LibreOffice works
    // (false stops it) and is not kept. False, with the reason, when it cannot be read.
    bool Open(const wxString& path, const std::function<bool()>& keepGoing, std::string& error);
    void Close();
    bool IsOpen() const;
    // The last Open failed because no private temporary folder could be made.
    bool TemporaryFilesFailed() const { return m_temporaryFilesFailed; }
    const wxString& GetPath() const { return m_path; }
    int GetSlideCount() const { return int(m_slides.size()); }
    // The shapes of slide `number` (from 1); empty outside the slides.
    const std::vector<SlideShape>& GetShapes(int number) const;
    wxString GetTextForTextCue(int number) const;
    wxString GetTextForSong(int number) const;

    // Slide `number` fitted into width x height (letterboxed); false when it does not render.
    bool RenderSlide(int number, int width, int height, CRgbaPicture& picture) const;
    // The slide (kind 0) or its background (kinds 1 and 2) 920 pixels wide, at the
    // slide's own proportions. The first background makes LibreOffice convert again;
    // keepGoing is asked meanwhile.
    bool RenderPicture(int number, int kind, CRgbaPicture& picture, const std::function<bool()>& keepGoing = {});
    // The same saved as a JPEG file.
    bool SavePicture(int number, int kind, const wxString& file, const std::function<bool()>& keepGoing = {});

private:
    bool EnsureBackgrounds(const std::function<bool()>& keepGoing);
    bool RenderFrom(CPdfDocument& document, int number, int width, CRgbaPicture& picture) const;

    wxString m_path;
    std::unique_ptr<CScratchFolder> m_scratch;
    std::filesystem::path m_pptx;
    std::unique_ptr<CPdfDocument> m_pdf;
    std::unique_ptr<CPdfDocument> m_backgrounds;
    bool m_backgroundsTried = false;
    bool m_temporaryFilesFailed = false;
    std::vector<std::vector<SlideShape>> m_slides;
};
