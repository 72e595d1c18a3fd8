// Presentation cues through LibreOffice: whether the converter is there (the
// presentation mode of the options: 0 present, 2 none), the slide records of a
// presentation (texts, hidden slides) with their pictures in the thumbnail cache, and
// the files the slide show reads (the document as PDF and its show settings).
#pragma once

#include "media/ThumbnailCache.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------- the converter

enum : int { kPowerPointMode = 0, kPowerPointViewerMode = 1, kNoPowerPointMode = 2 };
// The newest branch of every version test of the slide-show code.
constexpr int kPowerPointBranchVersion = 15;

// "soffice" on the search path with its presentation component.
bool IsPowerPointInstalled();
// Looks for the converter once per process (nothing when it was found already): mode 0
// with its product name and version, else mode 2. True when it is there afterwards.
bool ConnectPowerPoint();
// Forgets what ConnectPowerPoint found, so the next call looks again.
void ResetPowerPointConnection();

int GetPowerPointMode();
// The options record's stored mode, until ConnectPowerPoint decides.
void SetPowerPointMode(int mode);
// The major version of the converter ("soffice --version"); 0 before it was found.
int GetPowerPointVersion();
// "LibreOffice 7.4.7.2".
wxString GetPowerPointProductName();
// The path of the converter found by ConnectPowerPoint.
std::string GetPowerPointProgram();

// Starts the configured presentation editor on the file; nonzero when it started.
// The application installs the starter (its outside-programs settings).
int OpenInPowerPoint(const wxString& path);
void SetPowerPointEditorStarter(std::function<bool(const wxString& path)> starter);

// Prepares the converter's private profile in the background; ends a running
// conversion when the program closes.
void StartPowerPointHelper();
void NotifyPowerPointHelperOfExit();

// ---------------------------------------------------------------- slide records

// Version 2: the slide texts after the common fields.
// LoadThumbnailInfo reads them with their texts and words.
class CPPThumbInfo : public CThumbInfo {
public:
    CPPThumbInfo() { m_nVersion = 2; }
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CThumbInfo> CloneInfo() const override { return std::make_unique<CPPThumbInfo>(*this); }
    void AssignInfo(const CThumbInfo& other) override;
    std::vector<wxString> m_Texts;
};

// Version 3: also one word per slide, 0xFFFF for a hidden slide.
class CPPThumbInfo2 : public CPPThumbInfo {
public:
    CPPThumbInfo2() { m_nVersion = 3; }
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CThumbInfo> CloneInfo() const override { return std::make_unique<CPPThumbInfo2>(*this); }
    void AssignInfo(const CThumbInfo& other) override;
    std::vector<uint16_t> m_Hidden;
};
constexpr uint16_t kHiddenSlideWord = 0xFFFF;
// More slides than any presentation anyone shows; a count above it is damage.
constexpr int kMaxPresentationSlides = 10000;

// One slide as the cue keeps it.
struct CSlideRecord {
    wxString Text;
    bool Skip = false;
};
using CSlideRecordArray = std::vector<CSlideRecord>;

// Vertical tab to CR LF; tab, backspace, form feed and bell to a blank.
wxString NormalizeSlideText(const wxString& text);
// The slide's text: each shape's text normalised and trimmed, the non-empty ones joined
// by line breaks.
wxString ReadSlideText(const std::vector<wxString>& shapeTexts);

// Progress of making slide pictures; the application installs a dialog.
class ISlideProgress {
public:
    virtual ~ISlideProgress() = default;
    virtual void SetProgress(int position, int total) = 0;
    virtual bool CanContinue() const = 0;
};
using SlideProgressFactory = std::function<std::unique_ptr<ISlideProgress>(const wxString& title, unsigned textId)>;
void SetSlideProgressFactory(SlideProgressFactory factory);

// True while slide pictures are being made.
bool ArePowerPointPicturesBeingMade();

// Makes the slide records and pictures of a presentation (.pptx, .ppsx, .ppt, .pps,
// .odp) in its thumbnail folder and writes the version-3 record once every slide is
// done. size is what the caller asks for; pictures take the slide's own size on the
// main output. True when the record was written.
bool RenderSlideImages(const wxString& path, CSlideRecordArray& slides, bool interactive, int width = 640,
                       int height = 480);

// What the show reads: the document as PDF (page i is slide i) and its settings.
struct CSlideShowFiles {
    wxString PdfPath;
    int FirstSlideNumber = 1;
    bool Loop = false;
};
// False when the presentation has no rendered show files (not converted yet).
bool GetSlideShowFiles(const wxString& path, CSlideShowFiles& files);
wxString GetSlideShowPdfPath(const wxString& path);

// The file of slide n's picture (kind 0), slide n's background picture (kind 1) or the
// shared background picture (kind 2) of a base name, as the slide import writes them.
wxString MakeSlideImageName(const wxString& base, int number, int kind);
