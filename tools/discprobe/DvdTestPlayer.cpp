/*
 * Opens a DVD-Video source, checks that the needed GStreamer elements exist and that pictures
 * arrive, and traces each step as text; it also reads and dumps the disc's text data. Initialize
 * must succeed before OpenDvd, and OpenDvd before Run, PlayTitle or PlayChapter have an effect.
 * Playback goes through CPlayer, while a separate libdvdnav handle on the same source answers how
 * many titles and chapters there are. The text dump needs neither: it opens the remembered source
 * again through libdvdread and parses the raw bytes. Message box, hidden elements and drive finder
 * are process-wide hooks behind one lock.
 */
#include "tools/discprobe/DvdTestPlayer.h"

#include "modules/discview/Player.h"
#include "modules/stagevid/DvdSubgraph.h"
#include "modules/stagevid/dvdreader/DvdReader.h"
#include "tools/discprobe/FilterInventory.h"
#include "tools/discprobe/TraceLog.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <gst/gst.h>
#include <wx/strconv.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr HRESULT kDecoderNotFound = MakeHResult(0x8004027B);
constexpr HRESULT kWrongState = MakeHResult(0x80040227);

// Guards the three hooks below. It is not recursive, so no hook may be called while it is held:
// one that calls a setter of this file would deadlock.
std::mutex g_seamLock;
DvdTestMessageFn g_messageBox;
std::vector<std::string> g_hidden;
std::function<wxString()> g_defaultDrive;

void ShowMessage(const wxString& text, const wxString& caption)
{
    DvdTestMessageFn show;
    {
        // The function is copied under the lock and called after it is released, so a box that
        // stays open for long does not block the other users of the hooks.
        std::lock_guard lock(g_seamLock);
        show = g_messageBox;
    }
    if (show)
        show(text, caption);
}

// Only the exact text "DVD" asks the drive finder, and the finder's answer is final: an empty
// result means no disc and does not fall back to ResolveDvdSource. Without a finder, "DVD" goes to
// ResolveDvdSource like other paths.
wxString ResolveSource(const wxString& path)
{
    if (path == wxS("DVD")) {
        std::function<wxString()> find;
        {
            std::lock_guard lock(g_seamLock);
            find = g_defaultDrive;
        }
        if (find)
            return find();
    }
    return ResolveDvdSource(path);
}

// A name in the hidden list counts as missing without GStreamer being asked, which lets a caller
// act out a machine that lacks an element installed on this one.
bool ElementPresent(const std::string& name)
{
    {
        std::lock_guard lock(g_seamLock);
        if (std::find(g_hidden.begin(), g_hidden.end(), name) != g_hidden.end())
            return false;
    }
    GstElementFactory* factory = gst_element_factory_find(name.c_str());
    if (!factory)
        return false;
    // The lookup hands over a reference of its own, which has to be given back even though only
    // the factory's existence matters.
    gst_object_unref(factory);
    return true;
}

// Callers pass the error text whatever the outcome; it is written only when hr is a failure, on
// the line after the step.
void TraceStep(HRESULT hr, const std::string& step, const std::string& error = {})
{
    if (FAILED(hr))
        WriteTraceText(wxString::Format("FAILED(hr=0x%x) in ", unsigned(hr)) + wxString::FromUTF8(step) + "\n" +
                       wxString::FromUTF8(error));
    else
        WriteTraceText(wxString::FromUTF8(step) + "  Succeeded.");
}

} // namespace

void SetDvdTestMessageBox(DvdTestMessageFn show)
{
    std::lock_guard lock(g_seamLock);
    g_messageBox = std::move(show);
}

void SetHiddenDvdElements(std::vector<std::string> names)
{
    std::lock_guard lock(g_seamLock);
    g_hidden = std::move(names);
}

void SetDefaultDvdDriveFinder(std::function<wxString()> find)
{
    std::lock_guard lock(g_seamLock);
    g_defaultDrive = std::move(find);
}

// Searches the table from the start and returns a string literal, so the caller never frees it:
// 0x30 gives "General_name", while a value between the entries, such as 0x06, gives "Unknown".
const char* DvdTextTypeName(int type)
{
    static const struct {
        int type;
        const char* name;
    } names[] = {
        {0x01, "Struct_Volume"},     {0x02, "Struct_Title"},      {0x03, "Struct_ParentalID"},
        {0x04, "Struct_Chapter"},    {0x05, "Struct_Cell"},       {0x10, "Stream_Audio"},
        {0x11, "Stream_Sub-picture"}, {0x12, "Stream_Angle"},     {0x20, "Audio Channel"},
        {0x30, "General_name"},      {0x31, "General_comments"},  {0x38, "Title_Series"},
        {0x39, "Title_Movie"},       {0x3A, "Title_Video"},       {0x3B, "Title_Album"},
        {0x3C, "Title_Song"},        {0x3F, "Title_Other"},       {0x40, "Title_Sub_Series"},
        {0x41, "Title_Sub_Movie"},   {0x42, "Title_Sub_Video"},   {0x43, "Title_Sub_Album"},
        {0x44, "Title_Sub_Song"},    {0x47, "Title_Sub_Other"},   {0x48, "Title_Orig_Series"},
        {0x49, "Title_Orig_Movie"},  {0x4A, "Title_Orig_Video"},  {0x4B, "Title_Orig_Album"},
        {0x4C, "Title_Orig_Song"},   {0x4F, "Title_Orig_Other"},
    };
    for (const auto& n : names)
        if (n.type == type)
            return n.name;
    return "Unknown";
}

CDvdTestPlayer::CDvdTestPlayer() = default;

CDvdTestPlayer::~CDvdTestPlayer()
{
    // Left to the member's own destructor, the player would go only after this body, when the
    // navigation handle is already closed; the reset puts it first.
    m_pPlayer.reset();
    if (m_pDVDNav)
        dvdnav_close(m_pDVDNav);
}

HRESULT CDvdTestPlayer::Initialize(IRenderTarget* video)
{
    // A second call is refused before anything changes, so the player keeps its first video
    // target. After a failed call m_pPlayer is still null and Initialize may be tried again.
    if (m_pPlayer)
        return kWrongState;
    m_hwndVideo = video;
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        WriteTraceLine("GStreamer not installed\n");
        AppendStatusText("GStreamer is not installed");
        // GStreamer may leave error null even on failure, hence the test here and before the free.
        TraceStep(E_FAIL, "gst_init_check(NULL, NULL, &error)",
                  error ? std::string(g_quark_to_string(error->domain)) + ": " + error->message : std::string());
        if (error)
            g_error_free(error);
        return E_FAIL;
    }
    WriteTraceLine("GStreamer %s installed\n", GStreamerVersionText().c_str());
    m_pPlayer = std::make_unique<CPlayer>();
    m_pPlayer->SetVideoWindow(m_hwndVideo);
    TraceStep(S_OK, "m_pPlayer->SetVideoWindow(m_hwndVideo)");
    return S_OK;
}

// Goes through the needs in order and stops at the first that no element meets, so one missing
// need gives one message box. A need is a list of alternatives: with {A, B} and A absent, B
// satisfies it and the trace names B; with both absent the trace and the box name A. A need must
// therefore never be an empty list.
HRESULT CDvdTestPlayer::CheckDecoders()
{
    // The first alternative of a need names it in the texts.
    std::vector<std::vector<std::string>> needs{{"appsrc"}};
    needs.insert(needs.end(), DvdDecoderNeeds().begin(), DvdDecoderNeeds().end());
    needs.push_back({"dvdspu"});
    for (const auto& need : needs) {
        auto found = std::find_if(need.begin(), need.end(), ElementPresent);
        const std::string step = "gst_element_factory_find(\"" + (found != need.end() ? *found : need.front()) + "\")";
        if (found == need.end()) {
            TraceStep(kDecoderNotFound, step, "gst-core-error-quark: no element \"" + need.front() + "\"");
            ShowMessage("DVD decoder is not installed\n(" + wxString::FromUTF8(need.front()) + ")",
                        "Cannot initialize");
            return kDecoderNotFound;
        }
        TraceStep(S_OK, step);
    }
    return S_OK;
}

// Waits until the player has presented a frame or m_pictureTimeoutMs has passed, calling
// m_waitPump about every 20 ms. It measures frames since the player's own count began, so it only
// makes sense once playback has been started.
HRESULT CDvdTestPlayer::CheckVideoConnection()
{
    if (!m_pPlayer)
        return E_UNEXPECTED;
    WriteTraceLine("Waiting for pictures in the video area {{");
    // The window is kept painting while we wait (at least once, however soon the first
    // picture comes).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_pictureTimeoutMs);
    for (;;) {
        if (m_waitPump)
            m_waitPump();
        // The test comes after the pump, so even a timeout of 0 pumps once before giving up.
        if (m_pPlayer->FramesPresented() > 0 || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The count is read again, so a picture that came just as the deadline passed still counts as
    // a success.
    const bool shown = m_pPlayer->FramesPresented() > 0;
    WriteTraceLine("Pictures handed to the video area: %llu", static_cast<unsigned long long>(m_pPlayer->FramesPresented()));
    if (shown)
        WriteTraceLine("Found a picture. The video area is connected.");
    WriteTraceLine("Waiting for pictures in the video area }}");
    return shown ? S_OK : E_FAIL;
}

// Works in stages: resolve the path, open the navigation handle, check the elements, build the
// pipeline, wait for a picture. m_opened turns true only at the end, so Run and the play methods
// stay without effect after a failure at any stage.
HRESULT CDvdTestPlayer::OpenDvd(const wxString& path)
{
    if (path.empty())
        return E_POINTER;
    if (!m_pPlayer)
        return E_UNEXPECTED;
    // From here on the shortened path is used, also for resolving: a path of 300 characters is cut
    // to its first 260.
    m_wcPath = path.Left(260);
    m_opened = false;

    const wxString source = ResolveSource(m_wcPath);
    TraceStep(source.empty() ? E_FAIL : S_OK, "ResolveDvdSource(\"" + std::string(m_wcPath.utf8_str()) + "\")",
              "no optical drive holds a readable disc");
    if (source.empty()) {
        WriteTraceLine("DVD Navigator not found");
        AppendStatusText("DVD Navigator not found");
        return E_FAIL;
    }
    m_source = std::string(source.utf8_str());
    // The handle of an earlier disc has to be closed before dvdnav_open overwrites the pointer, or
    // it would leak.
    if (m_pDVDNav) {
        dvdnav_close(m_pDVDNav);
        m_pDVDNav = nullptr;
    }
    const bool navOk = dvdnav_open(&m_pDVDNav, m_source.c_str()) == DVDNAV_STATUS_OK;
    TraceStep(navOk ? S_OK : E_FAIL, "dvdnav_open(&m_pDVDNav, \"" + m_source + "\")",
              "libdvdnav cannot read the disc's navigation data");
    if (!navOk) {
        // Cleared so that neither the destructor nor the next OpenDvd closes a handle that was
        // never opened, and so that the title and chapter counts come out as 0.
        m_pDVDNav = nullptr;
        WriteTraceLine("Cannot find IDvdControl2 interface");
        AppendStatusText("Cannot find interface for navigating and playing DVD-Video titles");
        return E_FAIL;
    }
    WriteTraceText("DVD Info. DVD root directory. " + wxString::FromUTF8(m_source) + " ");

    // The elements the chain needs; a missing one means nothing can be rendered.
    bool rendered = false;
    if (SUCCEEDED(CheckDecoders())) {
        m_pPlayer->RenderDvd(source);
        // Success is judged by whether the player holds a disc after RenderDvd, not by a result of
        // the call.
        const HRESULT hr = m_pPlayer->HasDisc() ? S_OK : E_FAIL;
        rendered = SUCCEEDED(hr);
        TraceStep(hr, "m_pPlayer->RenderDvd(\"" + m_source + "\")",
                  "appsrc ! mpegpsdemux ! decoders ! dvdspu: the pipeline could not be built");
        if (FAILED(hr)) {
            WriteTraceLine("Rendering DVD Failed. hr = %d (%s)", int(hr), "the pipeline could not be built");
            AppendStatusText("Rendering DVD Failed");
        } else {
            // Pictures only come while the pipeline plays; the traced run step is Run's.
            m_pPlayer->Play();
        }
    }

    // Without a pipeline no picture can come: nothing to wait for.
    const HRESULT connected = rendered ? CheckVideoConnection() : E_FAIL;
    // A missing element, a pipeline that could not be built and a wait without pictures all end
    // here with E_FAIL, so the code from CheckDecoders does not reach the caller. A missing
    // element thus shows two boxes, its own and this one. Only the player is closed: the
    // navigation handle and m_source stay, so titles can still be counted and the disc's text
    // dumped.
    if (FAILED(connected)) {
        WriteTraceLine("CheckVMRConnection returned hr = %d", int(connected));
        WriteTraceLine("Error. Can not play this DVD. Try some other source.");
        AppendStatusText("Cannot play this DVD. Try some other source");
        ShowMessage("Cannot play this DVD.\r\nTry some other source.", "Error");
        m_pPlayer->Close();
        return connected;
    }
    m_opened = true;
    return S_OK;
}

// OpenDvd has already started playback to get its first picture; this call asks for it again and
// passes the player's result on.
HRESULT CDvdTestPlayer::Run()
{
    if (!m_pPlayer || !m_opened)
        return E_UNEXPECTED;
    const HRESULT hr = m_pPlayer->Play();
    TraceStep(hr, "m_pPlayer->Play()");
    return hr;
}

// Rebuilds m_titles at each call, and GetTitleName reads that list, so names are there only after
// a count. Titles are numbered from 1 but the list from 0: index 0 holds "Title 01". Without a
// handle, or when libdvdnav fails, the list is empty and the result 0.
int CDvdTestPlayer::GetTitleCount()
{
    m_titles.clear();
    int32_t count = 0;
    if (m_pDVDNav && dvdnav_get_number_of_titles(m_pDVDNav, &count) == DVDNAV_STATUS_OK)
        for (int32_t i = 1; i <= count; ++i)
            m_titles.push_back(wxString::Format("Title %02d", int(i)).ToStdString());
    return int(m_titles.size());
}

ULONG CDvdTestPlayer::CurrentTitle()
{
    if (!m_pPlayer)
        return 0;
    // The chain tells where it is through its events, taken here when asked.
    m_pPlayer->HandleGraphEvents();
    return m_pPlayer->Title();
}

// As in CurrentTitle, waiting events are handled first; without that the answer would be the
// chapter known at the last query.
ULONG CDvdTestPlayer::CurrentChapter()
{
    if (!m_pPlayer)
        return 0;
    m_pPlayer->HandleGraphEvents();
    return m_pPlayer->Chapter();
}

// Counts the chapters of the title playing now, so the list goes stale when the title changes and
// has to be counted again. A current title of 0 gives an empty list, since libdvdnav is asked only
// for titles above 0.
int CDvdTestPlayer::GetChapterCount()
{
    m_chapters.clear();
    int32_t parts = 0;
    const int32_t title = int32_t(CurrentTitle());
    if (m_pDVDNav && title > 0 && dvdnav_get_number_of_parts(m_pDVDNav, title, &parts) == DVDNAV_STATUS_OK)
        for (int32_t i = 1; i <= parts; ++i)
            m_chapters.push_back(wxString::Format("Chapter %02d", int(i)).ToStdString());
    return int(m_chapters.size());
}

wxString CDvdTestPlayer::GetTitleName(int index)
{
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number. An index outside the last counted list gives an empty name.
    return index >= 0 && size_t(index) < m_titles.size() ? wxString(m_titles[size_t(index)]) : wxString();
}

wxString CDvdTestPlayer::GetChapterName(int index)
{
    return index >= 0 && size_t(index) < m_chapters.size() ? wxString(m_chapters[size_t(index)]) : wxString();
}

void CDvdTestPlayer::PlayTitle(int title)
{
    if (m_pPlayer && m_opened)
        m_pPlayer->PlayTitle(title);
}

void CDvdTestPlayer::PlayChapter(int chapter)
{
    // The chapter is taken within the title playing at this moment; CurrentTitle handles the
    // waiting events first, so a title change just reported is respected.
    if (m_pPlayer && m_opened)
        m_pPlayer->PlayChapterInTitle(LONG(CurrentTitle()), chapter);
}

namespace {

// Reads size bytes, highest first: 00 00 01 2C gives 300. There is no range check here, so the
// caller must have made sure that at + size lies within b; size may be at most 4, or the top bytes
// are shifted out.
uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | b[at + size_t(i)];
    return value;
}

// Where the text data lies in the video manager file, and its parts.
constexpr size_t kTextDataSectorAt = 0xD4;
constexpr size_t kSector = 2048;
constexpr size_t kManagerHead = 20;      // identifier, language count, end address
constexpr size_t kLanguagePointer = 8;   // code, character set, unit address
constexpr size_t kUnitHead = 204;        // end address, the volume's and 99 titles' entries
constexpr size_t kStringPointer = 4;     // type, address of its text
constexpr uint8_t kStringEnd = 0x09;
constexpr int kFirstTextType = 0x21;     // the types from here on carry text

} // namespace

// Every address in the data is relative, and each is checked against the file before it is
// followed, so damaged data gives fewer languages or strings instead of a read past the end. An
// empty result means that no text data was found.
DvdTextData ParseDvdTextData(const std::vector<uint8_t>& ifo)
{
    DvdTextData text;
    if (ifo.size() < kTextDataSectorAt + 4)
        return text;
    // The pointer counts sectors: 3 puts the table at byte 6144. A pointer of 0 means there is no
    // text data.
    const size_t manager = size_t(BigEndian(ifo, kTextDataSectorAt, 4)) * kSector;
    if (manager == 0 || manager + kManagerHead > ifo.size())
        return text;
    // The table ends at its own end address, or with the file.
    const size_t end = std::min(ifo.size(), manager + size_t(BigEndian(ifo, manager + 16, 4)) + 1);
    const uint8_t* id = &ifo[manager];
    // The identifier may fill all 12 bytes without a closing zero, so its length is bounded; the
    // kManagerHead check above guarantees that the bytes exist.
    text.id.assign(reinterpret_cast<const char*>(id), strnlen(reinterpret_cast<const char*>(id), 12));
    const size_t languages = BigEndian(ifo, manager + 14, 2);
    for (size_t i = 0; i < languages; ++i) {
        const size_t pointer = manager + kManagerHead + i * kLanguagePointer;
        // The language count comes from the disc and may promise more pointers than the table
        // holds; the loop ends at the first that does not fit.
        if (pointer + kLanguagePointer > end)
            break;
        DvdTextLanguage language;
        language.code.assign(reinterpret_cast<const char*>(&ifo[pointer]), 2);
        language.charSet = ifo[pointer + 3];
        // Unit addresses count from the start of the table. With the table at 6144 and two
        // languages, the pointers take 6164 to 6179, so a unit address of 36 gives 6180 and its
        // string table starts at 6180 + 204 = 6384.
        const size_t unit = manager + BigEndian(ifo, pointer + 4, 4);
        const size_t strings = unit + kUnitHead;
        // A unit that overlaps the head or ends past the table is not followed, but its language
        // is still listed, so the later ones keep their numbers.
        if (unit < manager + kManagerHead || strings + 4 > end) {
            text.languages.push_back(std::move(language));
            continue;
        }
        const size_t unitEnd = std::min(end, unit + size_t(BigEndian(ifo, unit, 4)) + 1);
        const size_t count = BigEndian(ifo, strings, 2);
        // The whole pointer list must fit in the unit before any entry is read. With strings at
        // 6384 and 3 entries it ends at 6384 + 4 + 12 = 6400, which is what makes the unchecked
        // reads in the loop below valid.
        language.read = strings + 4 + count * kStringPointer <= unitEnd;
        for (size_t n = 0; language.read && n < count; ++n) {
            const size_t entry = strings + 4 + n * kStringPointer;
            DvdTextString string;
            string.type = ifo[entry];
            if (string.type >= kFirstTextType) {
                // A text runs to its end mark; one the unit cuts off is not read.
                const size_t from = strings + BigEndian(ifo, entry + 2, 2);
                size_t to = from;
                while (to < unitEnd && ifo[to] != kStringEnd && ifo[to] != 0)
                    ++to;
                string.located = from < unitEnd && to < unitEnd;
                if (string.located)
                    string.bytes.assign(ifo.begin() + std::ptrdiff_t(from), ifo.begin() + std::ptrdiff_t(to));
            }
            language.strings.push_back(std::move(string));
        }
        text.languages.push_back(std::move(language));
    }
    return text;
}

// Returns whether the video manager file could be read whole, not whether it holds text: a disc
// without text gives true and an empty result. The old content of text is dropped in every case.
bool ReadDvdTextData(const std::string& source, DvdTextData& text)
{
    text = DvdTextData();
    dvd_reader_t* dvd = source.empty() ? nullptr : DVDOpen(source.c_str());
    if (!dvd)
        return false;
    // The video manager file as it lies on the disc: libdvdread reads no more of its text
    // data than the head.
    dvd_file_t* file = DVDOpenFile(dvd, 0, DVD_READ_INFO_FILE);
    bool opened = false;
    if (file) {
        // The size comes in blocks of 2048 bytes and is negative on failure, which leaves the
        // buffer empty and opened false.
        const ssize_t blocks = DVDFileSize(file);
        std::vector<uint8_t> bytes(blocks > 0 ? size_t(blocks) * kSector : 0);
        opened = !bytes.empty() && DVDReadBytes(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        if (opened)
            text = ParseDvdTextData(bytes);
        // The file is closed before the reader it was opened from.
        DVDCloseFile(file);
    }
    DVDClose(dvd);
    return opened;
}

// Returns false for a character set it does not know or bytes that do not fit the set, with text
// left empty; DumpDvdText then falls back to the raw bytes.
bool DvdTextToUnicode(const std::string& bytes, int charSet, wxString& text)
{
    text.clear();
    switch (charSet) {
    case 0x01:   // ISO 646: seven bits
        if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return false;
        // Below 0x80 the two sets agree, so after the check above the Latin-1 converter gives the
        // right characters.
        text = wxString(bytes.c_str(), wxConvISO8859_1);
        return true;
    case 0x11:
        text = wxString(bytes.c_str(), wxConvISO8859_1);
        return true;
    case 0x12: {
        wxCSConv shiftJis("SHIFT_JIS");
        if (!shiftJis.IsOk())
            return false;
        text = wxString(bytes.c_str(), shiftJis);
        // wx gives an empty string when a conversion fails, so an empty result counts as success
        // only for empty input.
        return !text.empty() || bytes.empty();
    }
    default: return false;
    }
}

// Writes one block of lines per language. It returns false without a source, without languages or
// at the first language whose strings could not be read, with the languages before it already
// written. A single string that fails is reported and skipped, and the result stays true.
bool CDvdTestPlayer::DumpDvdText()
{
    DvdTextData text;
    if (!m_source.empty())
        ReadDvdTextData(m_source, text);
    const int languages = int(text.languages.size());
    WriteTraceLine("DVD Text. GetDVDTextNumberOfLanguages return  %d:", languages);
    // Without a disc there is no text to look for: saying the disc has none would name a
    // disc that is not there.
    if (m_source.empty()) {
        WriteTraceLine("There is no disc to read text from");
        AppendStatusText("There is no disc to read text from");
        return false;
    }
    if (languages == 0) {
        WriteTraceLine("There is no text on this disc");
        AppendStatusText("There is no text on this disc");
        return false;
    }
    for (int i = 0; i < languages; ++i) {
        const DvdTextLanguage& language = text.languages[size_t(i)];
        WriteTraceLine("DVD Text for language number %d:", i);
        if (!language.read) {
            WriteTraceLine("There was an error getting the number of Strings");
            AppendStatusText("There was an error getting the number of Strings");
            return false;
        }
        wxString lines;
        for (size_t n = 0; n < language.strings.size(); ++n) {
            const DvdTextString& string = language.strings[n];
            const bool carriesText = string.type >= kFirstTextType;
            wxString unicode;
            if (string.located && DvdTextToUnicode(string.bytes, language.charSet, unicode)) {
                lines += wxString(DvdTextTypeName(string.type)) + "Type id" + wxString::Format("%d ", string.type) +
                         (carriesText ? unicode.Left(1023) : wxString()) + "\n";
                continue;
            }
            // The two codes tell the cases apart: E_FAIL for bytes that were found but could not
            // be converted, E_UNEXPECTED for a string whose bytes were never located, which has no
            // native form to show either.
            const HRESULT unicodeFailure = string.located ? E_FAIL : E_UNEXPECTED;
            WriteTraceLine("GetDVDTextStringAsUnicode Failed.  hr = 0x%08x", unsigned(unicodeFailure));
            AppendStatusText("Get DVD text as unicode failed");
            if (!string.located) {
                WriteTraceLine("GetDVDTextStringAsNative Failed too.String number= %d.  hr = 0x%08x", int(n),
                               unsigned(E_UNEXPECTED));
                AppendStatusText("Get DVD text as native failed");
                continue;
            }
            // The native bytes one by one, then as they stand.
            const std::string native = string.bytes.substr(0, 2047);
            wxString line = "GetDVDTextStringAsUnicode return string.Type id " + wxString::Format("%d ", string.type);
            if (carriesText) {
                for (unsigned char byte : native)
                    line += wxString(" ") + wxUniChar(static_cast<int>(byte));
                // Latin-1 maps each byte to one character, so this conversion works even for bytes
                // that DvdTextToUnicode refused.
                line += "\nString representation: " + wxString(native.c_str(), wxConvISO8859_1);
            }
            lines += line + "\n";
        }
        WriteTraceText("DVD Text:");
        WriteTraceText(lines);
    }
    return true;
}
