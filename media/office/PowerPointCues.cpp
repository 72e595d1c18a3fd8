/*
 * Turns a presentation file into one picture per slide, a PDF of the whole show and a record of
 * the slide texts and hidden slides, by running the office program found on this machine.
 * RenderSlideImages drives the work: a private copy becomes .pptx, the package is read for texts
 * and flags, a PDF with one page per slide is made, and its pages are drawn into the media's
 * thumbnail folder. GetSlideShowFiles later finds the PDF and the settings there. Which program
 * runs, and the callbacks other code installs, sit in one locked Connection. The records'
 * Serialize methods read fields in the order they write them, guarded by the version number.
 */
#include "media/office/PowerPointCues.h"

#include "base/GlobalHelpers.h"
#include "media/MediaEnvironment.h"
#include "media/PdfCues.h"
#include "media/PictureFile.h"
#include "media/office/PptxReader.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"
#include "platform/OfficeConverter.h"
#include "platform/Paths.h"
#include "platform/PdfReader.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Shared by callers on different threads, so every read or write of a field here holds lock. The
// mutex is not recursive: the two callbacks are copied out under it and called after it is
// released.
struct Connection {
    std::mutex lock;
    bool connected = false;
    std::string program;
    // Starts as kPowerPointMode before anything was looked for, so the mode alone does not prove
    // that a converter was found; connected does.
    int mode = kPowerPointMode;
    int version = 0;
    wxString productName;
    std::function<bool(const wxString&)> editorStarter;
    SlideProgressFactory progressFactory;
};

Connection& State()
{
    // A function-local static is built on the first call, so it is ready even for code that runs
    // during static initialisation.
    static Connection state;
    return state;
}

std::atomic<bool> g_picturesBeingMade{false};

const char* const kShowPdfName = "@show.pdf";
const char* const kShowSettingsName = "@show.txt";

wxString Text(unsigned id, const char* fallback)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(fallback) : text;
}

// Holds the flag up for a scope, so that each early return of RenderSlideImages lowers it again.
// It does not nest: an inner one would clear the flag while the outer run still works.
class ClearOnExit {
public:
    explicit ClearOnExit(std::atomic<bool>& flag) : m_flag(flag) { m_flag = true; }
    ~ClearOnExit() { m_flag = false; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::atomic<bool>& m_flag;
};

// Kinds the converter reads as they are: the Office Open XML packages.
bool IsOpenXmlPresentation(const wxString& path)
{
    // Lower-cased first, so "A.PPTX" counts too. Other kinds, such as .ppt or .odp, go through the
    // converter.
    const wxString ext = Paths::ExtensionOf(path).Lower();
    return ext == ".pptx" || ext == ".ppsx" || ext == ".pptm" || ext == ".potx";
}

void ReportFailure(const wxString& path, bool interactive, const std::string& reason)
{
    wxLogWarning("Slides of %s not made: %s", path, wxString::FromUTF8(reason));
    if (interactive)
        ShowMessageBox(Text(51759, "Failed to create thumbnails"), MB_ICONERROR);
}

// What the steps of one run share. progress is borrowed from RenderSlideImages and may be null.
// total stays 1 until the slide count is known from the package.
struct ConversionRun {
    std::string program;
    ISlideProgress* progress = nullptr;
    int total = 1;

    // The returned function captures this, so the run must stay in place while a conversion uses
    // it. It reads total at each call and so sees a later change. Without a progress object
    // nothing can cancel.
    std::function<bool()> KeepGoing() const
    {
        return [this] {
            if (!progress)
                return true;
            progress->SetProgress(0, total);   // keeps the dialog answering while the child works
            return progress->CanContinue();
        };
    }
};

// The document as .pptx in the scratch folder: a copy of one, or the converter's.
OfficeResult MakePptx(const ConversionRun& run, const fs::path& source, const fs::path& scratch, fs::path& pptx)
{
    if (IsOpenXmlPresentation(wxString::FromUTF8(source.string()))) {
        pptx = source;
        return OfficeResult::Done;
    }
    const fs::path out = scratch / "pptx";
    std::error_code error;
    fs::create_directories(out, error);
    const OfficeResult result = ConvertWithOffice(run.program, source, "pptx", out, run.KeepGoing());
    // The output is expected under the source's stem: "presentation.ppt" becomes
    // "pptx/presentation.pptx". A result of Done without that file counts as a failure.
    pptx = out / source.stem().concat(".pptx");
    if (result == OfficeResult::Done && !fs::exists(pptx, error))
        return OfficeResult::Failed;
    return result;
}

// The package is read on a worker thread; the progress dialog keeps answering meanwhile
// (the reader refuses packages that would unpack to more than their size allows, so the
// wait is short).
bool ReadShowAside(const ConversionRun& run, const fs::path& pptx, PptxShow& show, std::string& reason)
{
    struct Reading {
        bool ok = false;
        PptxShow show;
        std::string reason;
    };
    // The worker gets its own copy of the path and fills its own Reading, so the two threads share
    // no data while it runs; get() hands the result over.
    std::future<Reading> reading = std::async(std::launch::async, [pptx] {
        Reading result;
        result.ok = ReadPptxShow(pptx, result.show, &result.reason);
        return result;
    });
    const std::function<bool()> keepGoing = run.KeepGoing();
    // Only the call itself matters here, to keep the dialog alive. Its answer is dropped, so a
    // cancel does not cut the read short.
    while (reading.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        keepGoing();
    Reading result = reading.get();
    show = std::move(result.show);
    reason = std::move(result.reason);
    return result.ok;
}

// The .pptx as PDF with every slide, hidden ones included, so page i is slide i.
OfficeResult MakePdf(const ConversionRun& run, const fs::path& pptx, const fs::path& scratch, int slides,
                     fs::path& pdf)
{
    std::error_code error;
    const fs::path out = scratch / "pdf";
    fs::create_directories(out, error);
    OfficeResult result = ConvertWithOffice(
        run.program, pptx, "pdf:impress_pdf_Export:{\"ExportHiddenSlides\":{\"type\":\"boolean\",\"value\":\"true\"}}",
        out, run.KeepGoing());
    pdf = out / pptx.stem().concat(".pdf");
    if (result != OfficeResult::Done)
        return result;
    CPdfDocument document;
    // The page count is the proof that hidden slides were exported. With 10 slides of which 2 are
    // hidden, a converter that skips them gives 8 pages, and the second attempt below follows.
    if (document.Open(wxString::FromUTF8(pdf.string())) && document.GetPageCount() == slides)
        return OfficeResult::Done;
    document.Close();
    // A converter that ignores the option still exports a copy without hidden slides.
    const fs::path unhidden = scratch / "unhidden.pptx";
    if (!WriteUnhiddenPptxCopy(pptx, unhidden))
        return OfficeResult::Failed;
    // A folder of its own keeps the second PDF apart from the rejected one. pdf then names the new
    // file, which is the one the caller opens.
    const fs::path out2 = scratch / "pdf2";
    fs::create_directories(out2, error);
    result = ConvertWithOffice(run.program, unhidden, "pdf:impress_pdf_Export", out2, run.KeepGoing());
    pdf = out2 / "unhidden.pdf";
    if (result != OfficeResult::Done)
        return result;
    // The count must match here as well, or page i would no longer be slide i and texts would land
    // beside the wrong pictures.
    return document.Open(wxString::FromUTF8(pdf.string())) && document.GetPageCount() == slides ? OfficeResult::Done
                                                                                               : OfficeResult::Failed;
}

bool CopyIntoFolder(const fs::path& file, const wxString& target)
{
    std::string bytes;
    return ReadWholeFile(wxString::FromUTF8(file.string()), bytes) && WriteFileAtomically(target, bytes);
}

// The first page's size in twips (points x 20), in pixels of the main output.
void ExportSize(const fs::path& pdf, int& width, int& height)
{
    // Zeros stand for failure; the caller gives up on a size that is not positive.
    width = 0;
    height = 0;
    const std::unique_ptr<pdfmodule::IDocument> document = OpenPdfFile(pdf.string());
    double w = 0, h = 0;
    bool turned = false;
    if (!document || document->PageCount() < 1 || !document->PageBox(0, w, h, turned))
        return;
    // Adding 0.5 rounds to the nearest twip: 595.28 points are 11905.6 twips and become 11906. The
    // conversion to pixels then changes both values in place.
    width = int(w * 20 + 0.5);
    height = int(h * 20 + 0.5);
    TwipsToOutputPixels(width, height);
}

} // namespace

// ---------------------------------------------------------------- the converter

bool IsPowerPointInstalled()
{
    return !FindOfficeProgram().empty();
}

// A found program is remembered, a failure is not: the next call searches again. The lock is held
// during the version query, so a second caller waits and then finds the finished connection.
bool ConnectPowerPoint()
{
    Connection& state = State();
    std::lock_guard guard(state.lock);
    if (state.connected)
        return true;
    const std::string program = FindOfficeProgram();
    wxString name, version;
    int major = 0;
    if (program.empty() || !ReadOfficeVersion(program, name, version, major)) {
        state.mode = kNoPowerPointMode;
        return false;
    }
    state.connected = true;
    state.program = program;
    state.mode = kPowerPointMode;
    state.version = major;
    state.productName = name + " " + version;
    return true;
}

// Forgets the program, so the next ConnectPowerPoint searches anew. The mode and the two callbacks
// stay as they are.
void ResetPowerPointConnection()
{
    Connection& state = State();
    std::lock_guard guard(state.lock);
    state.connected = false;
    state.program.clear();
    state.version = 0;
    state.productName.clear();
}

int GetPowerPointMode()
{
    std::lock_guard guard(State().lock);
    return State().mode;
}

// The value holds until a ConnectPowerPoint that really searches sets it again; one that finds the
// connection already made leaves it alone.
void SetPowerPointMode(int mode)
{
    std::lock_guard guard(State().lock);
    State().mode = mode;
}

// 0 until a connection was made, and again after a reset.
int GetPowerPointVersion()
{
    std::lock_guard guard(State().lock);
    return State().version;
}

wxString GetPowerPointProductName()
{
    std::lock_guard guard(State().lock);
    return State().productName;
}

std::string GetPowerPointProgram()
{
    std::lock_guard guard(State().lock);
    return State().program;
}

int OpenInPowerPoint(const wxString& path)
{
    std::function<bool(const wxString&)> starter;
    {
        // Copied out so that the starter runs without the lock and may itself call functions here
        // that take it.
        std::lock_guard guard(State().lock);
        starter = State().editorStarter;
    }
    return starter && starter(path) ? 1 : 0;
}

void SetPowerPointEditorStarter(std::function<bool(const wxString& path)> starter)
{
    std::lock_guard guard(State().lock);
    State().editorStarter = std::move(starter);
}

void StartPowerPointHelper()
{
    if (ConnectPowerPoint())
        PrepareOfficeProfileInBackground(GetPowerPointProgram());
}

void NotifyPowerPointHelperOfExit()
{
    StopOfficeConversions();
}

// ---------------------------------------------------------------- records

void CPPThumbInfo::Serialize(CArchive& ar)
{
    // The base part comes first, both ways. Storing writes the texts whatever m_nVersion says,
    // while loading expects them only from version 2 on, so the version stored with a record has
    // to fit its contents.
    CThumbInfo::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_Texts.size());
        for (const wxString& text : m_Texts)
            ar << text;
        return;
    }
    if (m_nVersion < 2)
        return;
    const uint64_t count = ar.ReadCount();
    ar.EnsureAvailable(count);   // every string takes at least one byte
    // Read into a local list and moved over at the end, so a read that throws half-way leaves
    // m_Texts as it was.
    std::vector<wxString> texts(static_cast<size_t>(count));
    for (wxString& text : texts)
        ar >> text;
    m_Texts = std::move(texts);
}

void CPPThumbInfo2::Serialize(CArchive& ar)
{
    CPPThumbInfo::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_Hidden.size());
        for (const uint16_t word : m_Hidden)
            ar << word;
        return;
    }
    // Version 2 records end after the texts; the hidden words follow from version 3 on.
    if (m_nVersion < 3)
        return;
    const uint64_t count = ar.ReadCount();
    // Two bytes per word: a count of 3 needs 6 bytes. Checked before the list is allocated, since
    // the count comes from the file.
    ar.EnsureAvailable(count * 2);
    std::vector<uint16_t> words(static_cast<size_t>(count));
    for (uint16_t& word : words)
        ar >> word;
    m_Hidden = std::move(words);
}

void CPPThumbInfo::AssignInfo(const CThumbInfo& other)
{
    // The cast picks how much can be copied: a record of this type or a derived one gives its
    // texts too, any other only the base fields.
    if (const auto* same = dynamic_cast<const CPPThumbInfo*>(&other))
        CPPThumbInfo::operator=(*same);
    else
        CThumbInfo::AssignInfo(other);
}

void CPPThumbInfo2::AssignInfo(const CThumbInfo& other)
{
    // From a plain CPPThumbInfo only the inherited part is copied, and m_Hidden keeps its earlier
    // contents.
    if (const auto* same = dynamic_cast<const CPPThumbInfo2*>(&other))
        CPPThumbInfo2::operator=(*same);
    else
        CPPThumbInfo::AssignInfo(other);
}

// ---------------------------------------------------------------- slide texts

wxString NormalizeSlideText(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (const wxUniChar c : text) {
        // A vertical tab, the line break inside a paragraph, becomes a full line end: "A", 0x0B,
        // "B" gives two lines. Tab, backspace, form feed and bell each become one space, so words
        // they separate do not run together.
        switch (c.GetValue()) {
        case 0x0B: out += "\r\n"; break;
        case 0x09: case 0x08: case 0x0C: case 0x07: out += ' '; break;
        default: out += c; break;
        }
    }
    return out;
}

wxString ReadSlideText(const std::vector<wxString>& shapeTexts)
{
    wxString text;
    for (const wxString& shape : shapeTexts) {
        wxString part = NormalizeSlideText(shape);
        part.Trim(true).Trim(false);
        // Tested after normalising and trimming, so a shape holding only tabs or blanks adds no
        // empty line. The shapes " Title ", a lone tab and "Body" give "Title" and "Body" on two
        // lines.
        if (part.empty())
            continue;
        if (!text.empty())
            text += "\r\n";
        text += part;
    }
    return text;
}

// ---------------------------------------------------------------- pictures

void SetSlideProgressFactory(SlideProgressFactory factory)
{
    std::lock_guard guard(State().lock);
    State().progressFactory = std::move(factory);
}

bool ArePowerPointPicturesBeingMade()
{
    return g_picturesBeingMade;
}

// Returns true only when every slide has a picture and the PDF, the settings and the record are
// saved. The picture size comes from the PDF, so the last two parameters are unused. A cancel
// returns false without a message.
bool RenderSlideImages(const wxString& path, CSlideRecordArray& slides, bool interactive, int, int)
{
    // The progress lets the operator's input through, which may fire a show that wants
    // pictures too: one run at a time (a second would wait on the first for ever).
    if (g_picturesBeingMade)
        return false;
    if (!CreateMediaThumbnailFolder(path)) {
        if (interactive)
            ShowMessageBox(Text(51751, "Failed to save thumbnails for") + "\n" + path, MB_ICONERROR);
        return false;
    }
    const wxString folder = GetMediaThumbnailFolder(path);
    // Must come after the test above: a refused second run that had built this guard would clear
    // the flag of the run still going.
    ClearOnExit making(g_picturesBeingMade);
    SlideProgressFactory factory;
    {
        std::lock_guard guard(State().lock);
        factory = State().progressFactory;
    }
    std::unique_ptr<ISlideProgress> progress;
    if (factory)
        progress = factory(Text(50219, "Creating thumbnails for ") + Paths::FileNameOf(path), 1133);

    ConversionRun run;
    run.program = GetPowerPointProgram();
    // progress is declared before run and so outlives it and the functions KeepGoing hands out.
    run.progress = progress.get();
    // Connects on demand, for a first use without StartPowerPointHelper or after a reset.
    if (run.program.empty() && ConnectPowerPoint())
        run.program = GetPowerPointProgram();
    CScratchFolder scratch("slides");
    if (run.program.empty() || scratch.Path().empty()) {
        ReportFailure(path, interactive, "no converter or no private folder");
        return false;
    }

    // The converter works on a private copy: it never locks or touches the user's file,
    // and an odd file name cannot reach its command line.
    const fs::path input = scratch.Path() / ("presentation" + Paths::ExtensionOf(path).Lower().utf8_string());
    std::error_code error;
    // The overload with an error code reports a missing or unreadable file instead of throwing, so
    // the reason can be logged.
    fs::copy_file(fs::path(path.utf8_string()), input, error);
    if (error) {
        ReportFailure(path, interactive, error.message());
        return false;
    }
    fs::path pptx;
    OfficeResult result = MakePptx(run, input, scratch.Path(), pptx);
    if (result == OfficeResult::Cancelled)
        return false;
    PptxShow show;
    std::string reason;
    // The order matters: the package is read only after a successful conversion, and the slide
    // list is looked at only after a successful read.
    if (result != OfficeResult::Done || !ReadShowAside(run, pptx, show, reason) || show.Slides.empty()) {
        ReportFailure(path, interactive, result != OfficeResult::Done ? "conversion failed" : reason);
        return false;
    }
    const int n = int(show.Slides.size());
    // From here on the progress shows the real slide count; the functions made by KeepGoing read
    // it through the run.
    run.total = n;
    fs::path pdf;
    result = MakePdf(run, pptx, scratch.Path(), n, pdf);
    if (result == OfficeResult::Cancelled)
        return false;
    CPdfDocument document;
    if (result != OfficeResult::Done || !document.Open(wxString::FromUTF8(pdf.string()))) {
        ReportFailure(path, interactive, "no PDF of every slide");
        return false;
    }
    int width = 0, height = 0;
    ExportSize(pdf, width, height);
    if (width <= 0 || height <= 0) {
        ReportFailure(path, interactive, "slide size unknown");
        return false;
    }

    // Up to here the caller's array is untouched; a failure or cancel further down leaves it
    // partly filled. The lists in info have the same length and share the index k.
    slides.assign(size_t(n), CSlideRecord());
    CPPThumbInfo2 info;
    info.m_nPageCount = n;
    info.m_Texts.assign(size_t(n), wxString());
    info.m_Hidden.assign(size_t(n), 0);
    int done = 0;
    // i counts from 1 as PDF page and picture key, k from 0 as list index: slide 3 is page 3, key
    // "3" and entry 2. Cancelling is possible between slides.
    for (int i = 1; i <= n && (!progress || progress->CanContinue()); ++i) {
        const size_t k = size_t(i - 1);
        slides[k].Text = ReadSlideText(show.Slides[k].ShapeTexts);
        info.m_Texts[k] = slides[k].Text;
        // A hidden slide still gets its text and picture; it is only marked, in the stored record
        // and in the caller's list.
        if (show.Slides[k].Hidden) {
            info.m_Hidden[k] = kHiddenSlideWord;
            slides[k].Skip = true;
        }
        const wxString key = wxString::Format("%d", i);
        // A picture already in the folder is kept, so a run after a cancel draws only the ones not
        // there yet.
        if (!ThumbnailFileExists(path, key)) {
            CRgbaPicture picture;
            const uint8_t white[3] = {255, 255, 255};
            if (!document.RenderPageFitted(i, width, height, white, picture)) {
                ReportFailure(path, interactive, "slide not drawn");
                return false;
            }
            // The cache has said why it could not write the picture.
            if (!SaveThumbnailImage(path, key, picture, interactive))
                return false;
        }
        ++done;
        if (progress)
            progress->SetProgress(i, n);
    }
    // done falls short of n only when the loop was cancelled. A cancel after the last slide
    // changes nothing, because i <= n is tested first.
    if (done != n)
        return false;   // cancelled: the next load makes them again

    // The show draws from the PDF and needs the file's own numbering and looping.
    const wxString settings = wxString::Format("first=%d\nloop=%d\n", show.FirstSlideNumber, show.Loop ? 1 : 0);
    // The record is written last, and the first failure stops the chain, so a record saved here
    // means the PDF and settings were written before it.
    if (!CopyIntoFolder(pdf, Paths::Join(folder, kShowPdfName)) ||
        !WriteFileAtomically(Paths::Join(folder, kShowSettingsName), settings.utf8_string()) ||
        !SaveThumbnailInfo(info, path)) {
        if (interactive)
            ShowMessageBox(Text(831, "Error writing thumbnails"), MB_ICONERROR);
        return false;
    }
    return true;
}

wxString GetSlideShowPdfPath(const wxString& path)
{
    // Gives the place where the PDF belongs without checking that it exists; GetSlideShowFiles
    // does check.
    const wxString folder = GetMediaThumbnailFolder(path);
    return folder.empty() ? wxString() : Paths::Join(folder, kShowPdfName);
}

bool GetSlideShowFiles(const wxString& path, CSlideShowFiles& files)
{
    files = CSlideShowFiles();
    const wxString folder = GetMediaThumbnailFolder(path);
    if (folder.empty())
        return false;
    files.PdfPath = Paths::Join(folder, kShowPdfName);
    // The PDF decides the result. On false, PdfPath may still name the place that was looked at.
    if (!wxFileName::FileExists(files.PdfPath))
        return false;
    std::string bytes;
    // Settings that cannot be read are no failure: the number and looping keep their defaults.
    if (ReadWholeFile(Paths::Join(folder, kShowSettingsName), bytes)) {
        std::istringstream lines(bytes);
        std::string line;
        while (std::getline(lines, line)) {
            // rfind from position 0 tests for a prefix, and 6 is the length of "first=", so
            // "first=5" gives 5. Lines with another prefix are skipped.
            if (line.rfind("first=", 0) == 0)
                files.FirstSlideNumber = std::atoi(line.c_str() + 6);
            else if (line.rfind("loop=", 0) == 0)
                files.Loop = std::atoi(line.c_str() + 5) != 0;
        }
    }
    return true;
}

wxString MakeSlideImageName(const wxString& base, int number, int kind)
{
    // With base "Slide" and number 3: kind 0 gives "Slide3.jpg", kind 1 "Slide3bg.jpg", and any
    // other kind "Slidebg.jpg", where the number plays no part.
    switch (kind) {
    case 0: return wxString::Format("%s%d.jpg", base, number);
    case 1: return wxString::Format("%s%dbg.jpg", base, number);
    default: return base + "bg.jpg";
    }
}
