#include "model/ScriptDoc.h"

#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/Packer.h"
#include "model/ScriptFile.h"
#include "model/SectionItem.h"
#include "model/UndoManager.h"
#include "base/XmlExchange.h"
#include "platform/Allocator.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <wx/filefn.h>

#include <cstdio>
#include <array>
#include <filesystem>
#include <set>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A script read at least this large gives the memory of its parse back to the system.
constexpr off_t kLargeScriptFile = 4 * 1024 * 1024;

// Room for a file of `size` bytes in `bytes`, its pages taken at once: the read writes
// every page, and on some machines a page fault for each 4 KB of a script of megabytes
// costs more than the read itself. Where the system cannot, the pages come as written.
void PrepareToRead(std::string& bytes, size_t size)
{
    bytes.reserve(size);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto data = reinterpret_cast<uintptr_t>(bytes.data());
    const uintptr_t begin = (data + page - 1) & ~(page - 1);
    const uintptr_t end = (data + size) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

struct UnattendedSave {
    bool on = false;
    wxString folder;
};

UnattendedSave& Unattended()
{
    static UnattendedSave state;
    return state;
}

// A file in the folder named after the script that no file has yet: "Name.cvk", then
// "Name (2).cvk" and so on.
wxString FreeScriptFileName(const wxString& folder, const wxString& name)
{
    wxString base = folder;
    if (!base.EndsWith("/"))
        base += '/';
    base += name;
    wxString path = base + ".cvk";
    for (int n = 2; wxFileExists(path) || wxDirExists(path); ++n) {
        if (n > 9999)
            return wxString();
        path = wxString::Format("%s (%d).cvk", base, n);
    }
    return path;
}

// The file as a read found it (device, inode, size, modification time): a later look
// that finds the same stamp finds the file that was read.
using FileStamp = std::array<int64_t, 5>;

FileStamp StampOf(const struct stat& info)
{
    return FileStamp{int64_t(info.st_dev), int64_t(info.st_ino), int64_t(info.st_size), int64_t(info.st_mtim.tv_sec),
                     int64_t(info.st_mtim.tv_nsec)};
}

// A script read whole, waiting for the open that follows (CScriptDoc::KeepReadForNextOpen).
struct KeptRead {
    wxString path;
    FileStamp file{};
    CMainItemArray cues;
    int32_t version = 40;
    int32_t locked = 0;
    ~KeptRead() { cues.DeleteAll(); }
};

std::unique_ptr<KeptRead>& TheKeptRead()
{
    static std::unique_ptr<KeptRead> kept;
    return kept;
}

CScriptDoc::SaveNameChooser& Chooser()
{
    static CScriptDoc::SaveNameChooser chooser;
    return chooser;
}

wxString FormatArg(const wxString& text, const wxString& arg1, const wxString& arg2 = wxString())
{
    wxString out;
    for (size_t i = 0; i < text.length(); ++i) {
        if (text[i] == '%' && i + 1 < text.length() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The bytes an archive stores.
template <typename StoreFn>
std::string StoreToBytes(StoreFn store)
{
    CMemFile file(4096);
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
    }
    const std::vector<uint8_t>& data = file.Data();
    return std::string(data.begin(), data.end());
}

int64_t FileModificationTime(const wxString& path)
{
    struct stat st {};
    return ::stat(path.fn_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

} // namespace

wxString NewScriptTitle()
{
    return StringTable::Load(50226);
}

CScriptDoc::CScriptDoc(bool quiet) : Quiet(quiet ? 1 : 0) {}

CScriptDoc::~CScriptDoc()
{
    Cues.DeleteAll();
}

void CScriptDoc::SetSaveNameChooser(SaveNameChooser chooser)
{
    Chooser() = std::move(chooser);
}

bool CScriptDoc::AskSaveName(wxString& name, int& filter)
{
    return Chooser() ? Chooser()(name, filter) : false;
}

void CScriptDoc::SetPathName(const wxString& path, bool addToRecent)
{
    m_pathName = path;
    SetTitle(Paths::FileNameOf(path));
    if (addToRecent && !path.empty())
        AddToRecentFileList(path);
}

void CScriptDoc::SetTitle(const wxString& title)
{
    wxString shown = title;
    if (ReadOnly)
        shown += StringTable::Load(50231);
    if (Locked)
        shown += StringTable::Load(60164);
    m_title = shown;
}

int CScriptDoc::ResetFileInfo()
{
    Version = 40;
    Locked = 0;
    ReadOnly = 0;
    Packed = 0;
    return 0;
}

bool CScriptDoc::DeleteContents()
{
    Cues.DeleteAll();
    return true;
}

bool CScriptDoc::OnCloseDocument()
{
    return DeleteContents();
}

void CScriptDoc::ReportSaveLoadException(const wxString& path, bool saving, const wxString& message)
{
    if (Quiet)
        return;
    MessageBoxRequest box;
    box.text = !message.empty() ? message
                                : FormatArg(saving ? StringTable::Load(61698)
                                                   : StringTable::Load(61697),
                                            path);
    box.caption = StringTable::Load(57344);
    box.type = MB_OK | MB_ICONEXCLAMATION;
    PlatformMessageBox(box);
}

void CScriptDoc::KeepReadForNextOpen(CScriptDoc& read, const wxString& path)
{
    auto kept = std::make_unique<KeptRead>();
    struct stat info {};
    if (read.m_readFile.empty() || read.m_readFile != path || ::stat(path.fn_str(), &info) != 0 ||
        StampOf(info) != read.m_readStamp) {
        TheKeptRead().reset();
        return;
    }
    kept->path = path;
    kept->file = StampOf(info);
    for (CItem* cue : read.Cues)
        kept->cues.Add(cue);
    read.Cues.RemoveAll();
    kept->version = read.Version;
    kept->locked = read.Locked;
    TheKeptRead() = std::move(kept);
}

void CScriptDoc::DropKeptRead()
{
    TheKeptRead().reset();
}

bool CScriptDoc::TakeKeptRead(const wxString& path)
{
    std::unique_ptr<KeptRead> kept = std::move(TheKeptRead());
    struct stat info {};
    if (!kept || kept->path != path || ::stat(path.fn_str(), &info) != 0 || StampOf(info) != kept->file)
        return false;
    DeleteContents();
    for (CItem* cue : kept->cues)
        Cues.Add(cue);
    kept->cues.RemoveAll();
    Version = kept->version;
    Locked = kept->locked;
    Packed = 0;
    SetModifiedFlag(false);
    ReadOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? 1 : 0;
    return true;
}

bool CScriptDoc::OnOpenDocument(const wxString& path)
{
    ResetFileInfo();
    m_readFile.clear();
    if (TakeKeptRead(path))
        return true;
    // A pack killed while it switched the folder to its new presentation left the old
    // script beside some of the new files: the folder is mended before it is read.
    MendHalfSwitchedPresentation(Paths::FolderOf(path));
    // Declared first, so it runs after the bytes and the parsed document are gone.
    struct GiveBackAfterLargeRead {
        bool large = false;
        ~GiveBackAfterLargeRead()
        {
            if (large)
                ReturnFreeHeapToSystem();
        }
    } giveBack;
    std::string bytes;
    // A script past the reader's budget is refused from its size: reading it would hold
    // the window for many seconds and take several times its size in memory.
    struct stat info {};
    if (::stat(path.fn_str(), &info) == 0 && info.st_size > kScriptFileBudget) {
        ReportSaveLoadException(path, false);
        return false;
    }
    giveBack.large = info.st_size > kLargeScriptFile;
    // The bytes, the parse and the cues built from it take about five times the file.
    if (giveBack.large)
        PrepareHeapForLargeRead(static_cast<size_t>(info.st_size) * 5);
    // Cue by cue and a piece of the file at a time first: the file never stands in
    // memory whole, and most scripts need nothing else.
    if (ReadXmlScriptInPieces(path))
        return FinishOpen(path, info);
    if (info.st_size > 0)
        PrepareToRead(bytes, static_cast<size_t>(info.st_size));
    if (!wxFileExists(path) || !ReadWholeFile(path, bytes)) {
        ReportSaveLoadException(path, false);
        return false;
    }
    // The document is parsed in the bytes read, which then hold its text: no copy of
    // the file and no text nodes to fault in. A failed parse leaves them changed, so
    // the file is read again for the recovery and the older readers.
    pugi::xml_document doc;
    bool xml = false;
    if (!HasForbiddenXmlBytes(bytes)) {
        // Cue by cue first: a parse of the whole file would take several times its size.
        if (ReadXmlScriptByElement(bytes, path))
            return FinishOpen(path, info);
        xml = ParseXmlDocumentInPlace(doc, bytes.data(), bytes.size());
        if (!xml && !ReadWholeFile(path, bytes)) {
            ReportSaveLoadException(path, false);
            return false;
        }
    }
    if (xml || ParseScriptXml(bytes, doc)) {
        if (!ReadXmlScript(doc, path))
            return false;
    } else if (!ReadBinaryScript(bytes, path)) {
        return false;
    }
    return FinishOpen(path, info);
}

bool CScriptDoc::FinishOpen(const wxString& path, const struct stat& read)
{
    SetModifiedFlag(false);
    struct stat st {};
    if (::stat(path.fn_str(), &st) == 0)
        ReadOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? 1 : 0;
    m_readFile = path;
    m_readStamp = StampOf(read);
    return true;
}

bool CScriptDoc::ReadXmlScriptInPieces(const wxString& path)
{
    // A file that does not open leaves the cues as they are.
    bool opened = false;
    const bool read = ReadFileInPieces(path, [&](const FilePieceReader& reader) {
        opened = true;
        DeleteContents();
        return ReadCueListXmlInPieces(reader, Cues, Version, Locked, Packed, Paths::FolderOf(path));
    });
    return opened && KeepReadByElement(read);
}

bool CScriptDoc::ReadXmlScriptByElement(std::string_view bytes, const wxString& path)
{
    DeleteContents();
    return KeepReadByElement(ReadCueListXmlByElement(bytes, Cues, Version, Locked, Packed, Paths::FolderOf(path)));
}

bool CScriptDoc::KeepReadByElement(bool read)
{
    if (!read) {
        DeleteContents();
        ResetFileInfo();
        return false;
    }
    Packed = 0;
    return true;
}

bool CScriptDoc::ReadXmlScript(pugi::xml_document& doc, const wxString& path)
{
    DeleteContents();
    SetModifiedFlag(true);
    try {
        ExchangeCueListXml(doc, false, Cues, Version, Locked, Packed, Paths::FolderOf(path));
    } catch (const std::exception&) {
        DeleteContents();
        ResetFileInfo();
        ReportSaveLoadException(path, false);
        return false;
    }
    Packed = 0;
    return true;
}

bool CScriptDoc::ReadBinaryScript(const std::string& bytes, const wxString& path)
{
    DeleteContents();
    SetModifiedFlag(true);
    if (bytes.empty())
        return true;
    try {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        ExchangeCueListArchive(ar, Cues, Version, path, FileModificationTime(path));
    } catch (const std::exception&) {
        DeleteContents();
        ResetFileInfo();
        ReportSaveLoadException(path, false);
        return false;
    }
    return true;
}

bool CScriptDoc::OnSaveDocument(const wxString& path)
{
    // The old file stays whole until the new one is complete on the disk.
    bool written = false;
    try {
        if (Version >= 30) {
            // The text goes to the disk while the cues are written: a large script is
            // never held whole, and the disk starts on it before the last cue.
            written = WriteFileAtomicallyInPieces(path, [this](const FileSink& sink) {
                struct SinkWriter : pugi::xml_writer {
                    explicit SinkWriter(const FileSink& to) : sink(to) {}
                    const FileSink& sink;
                    // A piece that cannot be written fails the save there; the rest are dropped.
                    void write(const void* data, size_t size) override
                    {
                        sink(std::string_view(static_cast<const char*>(data), size));
                    }
                } writer(sink);
                WriteScriptXml(writer, Cues, Version, Locked, Packed);
                return true;
            });
        } else {
            const std::string bytes =
                StoreToBytes([&](CArchive& ar) { ExchangeCueListArchive(ar, Cues, Version, path); });
            written = WriteFileAtomically(path, bytes);
        }
    } catch (const std::exception&) {
        written = false;
    }
    if (!written) {
        ReportSaveLoadException(path, true);
        return false;
    }
    SetModifiedFlag(false);
    ReadOnly = 0;
    return true;
}

void CScriptDoc::RemoveLeftoverSaves(const std::vector<wxString>& scripts, const std::vector<wxString>& open)
{
    const auto same = [](const wxString& path) {
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(path.utf8_string(), error);
        return error ? std::filesystem::path(path.utf8_string()) : canonical;
    };
    // Each script once, however many names lead to it.
    std::set<std::filesystem::path> done;
    for (const std::vector<wxString>* list : {&open, &scripts})
        for (const wxString& path : *list)
            if (!path.empty() && done.insert(same(path)).second)
                RemoveLeftoverTemporaryFilesOf(path);
}

void CScriptDoc::SetUnattendedSave(bool on, const wxString& folder)
{
    Unattended() = {on, folder};
}

bool CScriptDoc::IsUnattendedSave()
{
    return Unattended().on;
}

bool CScriptDoc::SaveUnattended(const wxString& folder)
{
    if (!m_pathName.empty() && !ReadOnly && Version >= 40 && OnSaveDocument(m_pathName))
        return true;
    wxString name = Paths::StripExtension(Paths::FileNameOf(m_pathName));
    if (name.empty()) {
        name = m_title;
        const size_t cut = name.find_first_of("#%;/\\");
        if (cut != wxString::npos)
            name = name.substr(0, cut);
        name.Trim().Trim(false);
    }
    if (name.empty())
        name = NewScriptTitle();
    // Where the script could not be written, the folder it came from comes next.
    for (const wxString& place : {folder, Paths::FolderOf(m_pathName)}) {
        if (place.empty() || !wxDirExists(place))
            continue;
        const wxString path = FreeScriptFileName(place, name);
        if (path.empty())
            continue;
        const int32_t version = Version;
        Version = 40;
        if (OnSaveDocument(path)) {
            SetPathName(path, false);
            return true;
        }
        Version = version;
    }
    return false;
}

bool CScriptDoc::SaveModified()
{
    if (!IsModified())
        return true;
    if (IsUnattendedSave()) {
        // Nobody answers: the program goes on ending whatever the save gave.
        if (!SaveUnattended(Unattended().folder))
            std::fprintf(stderr, "cantivo: the changed script %s could not be saved.\n",
                         static_cast<const char*>((m_pathName.empty() ? m_title : m_pathName).utf8_str()));
        return true;
    }
    wxString name = Paths::FileNameOf(m_pathName);
    if (name.empty())
        name = m_title;
    if (name.empty())
        name = "Untitled";
    const wxString where = IsMainScript() ? "Script pane" : "Cue Deck";
    MessageBoxRequest box;
    box.text = FormatArg(StringTable::Load(61699), name, where);
    box.caption = StringTable::Load(57344);
    box.type = MB_YESNOCANCEL | MB_ICONEXCLAMATION;
    switch (PlatformMessageBox(box)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return DoFileSave();
    default:
        return true;
    }
}

bool CScriptDoc::DoFileSave()
{
    return DoSave(ReadOnly || m_pathName.empty() ? wxString() : m_pathName, true);
}

bool CScriptDoc::DoSave(const wxString& path, bool replace)
{
    wxString name = path;
    if (Version < 40)
        name.clear();
    if (name.empty()) {
        name = m_pathName;
        if (name.empty() && replace) {
            name = m_title;
            const size_t cut = name.find_first_of("#%;/\\");
            if (cut != wxString::npos)
                name = name.substr(0, cut);
        }
        Version = 40;
        for (;;) {
            name = Paths::StripExtension(name);
            if (name.empty())
                name = NewScriptTitle();
            int filter = 0;
            if (!AskSaveName(name, filter))
                return false;
            Version = filter == 1 ? 30 : 40;
            if (Version < 40) {
                const wxString versionText = "3.5";
                MessageBoxRequest box;
                box.text = wxString::Format(StringTable::Load(51748),
                                            versionText);
                box.caption = wxString::Format(StringTable::Load(51749), versionText);
                box.type = MB_YESNO | MB_ICONWARNING;
                if (PlatformMessageBox(box) != IDYES)
                    continue;
            }
            break;
        }
        if (Paths::ExtensionOf(name).empty())
            name += ".cvk";
    }
    const bool existed = wxFileExists(name);
    if (!OnSaveDocument(name)) {
        if (path.empty() && !existed)
            ::unlink(name.fn_str());
        return false;
    }
    if (replace)
        SetPathName(name, false);
    return true;
}

bool CScriptDoc::ReadArchiveFile(const wxString& path, CObject& object, bool report)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        if (report)
            ReportSaveLoadException(path, false);
        return false;
    }
    if (bytes.empty())
        return true;
    try {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
    } catch (const std::exception&) {
        if (report)
            ReportSaveLoadException(path, false);
        return false;
    }
    return true;
}

bool CScriptDoc::WriteArchiveFile(const wxString& path, CObject& object)
{
    std::string bytes;
    try {
        bytes = StoreToBytes([&](CArchive& ar) { object.Serialize(ar); });
    } catch (const std::exception&) {
        ReportSaveLoadException(path, true);
        return false;
    }
    if (!WriteFileAtomically(path, bytes)) {
        ReportSaveLoadException(path, true);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The cue list

CMainItem* CScriptDoc::FindItem(int32_t value, bool byUnique) const
{
    auto matches = [value, byUnique](const CItem* item) {
        return byUnique ? item->GetUniqueNumber() == value : item->Index == value;
    };
    for (CItem* item : Cues) {
        if (matches(item))
            return static_cast<CMainItem*>(item);
        if (auto* section = dynamic_cast<CSectionItem*>(item))
            for (CItem* child : section->Children)
                if (matches(child))
                    return static_cast<CMainItem*>(child);
    }
    return nullptr;
}

void CScriptDoc::RenumberCues()
{
    int32_t n = 0;
    for (CItem* item : Cues) {
        item->Index = n;
        if (auto* section = dynamic_cast<CSectionItem*>(item)) {
            section->RenumberChildren();
            n = section->Index + section->ChildrenCount;
        }
        ++n;
    }
}

void CScriptDoc::InsertItems(const CMainItemArray& list, bool asBlock)
{
    const bool wholeBlock = asBlock && list.GetSize() > 1;
    // The places are counted along the list, so only a section's own number, which a
    // child is placed by, needs the numbers brought up to date between insertions.
    bool renumber = false;
    for (int k = 0; k < list.GetSize(); ++k) {
        auto* c = static_cast<CMainItem*>(list[k]);
        int32_t p = 0;
        int stop = Cues.GetSize();
        bool intoSection = false;
        for (int i = 0; i < Cues.GetSize(); ++i) {
            CItem* top = Cues[i];
            if (p == c->Index) {
                stop = i;
                break;
            }
            auto* section = dynamic_cast<CSectionItem*>(top);
            if (section && c->Parent == section) {
                if (renumber)
                    RenumberCues();
                if (wholeBlock)
                    section->InsertChildren(list);
                else
                    section->InsertChild(c);
                intoSection = true;
                break;
            }
            p += section ? section->Children.GetSize() + 1 : 1;
        }
        if (!intoSection) {
            if (wholeBlock) {
                for (int j = 0; j < list.GetSize(); ++j) {
                    list[j]->Parent = nullptr;
                    Cues.InsertAt(stop + j, list[j]);
                }
            } else {
                c->Parent = nullptr;
                Cues.InsertAt(stop, c);
            }
        }
        renumber = true;
        if (asBlock)
            break;
    }
    if (renumber)
        RenumberCues();
}

void CScriptDoc::RemoveItem(CMainItem* cue)
{
    if (!cue)
        return;
    if (CSectionItem* section = ParentSection(cue)) {
        section->RemoveChild(cue);
        return;
    }
    for (int i = 0; i < Cues.GetSize(); ++i) {
        if (Cues[i] == cue) {
            Cues.RemoveAt(i);
            return;
        }
    }
}

void CScriptDoc::ReplaceItem(CMainItem* old, CMainItem* replacement)
{
    CMainItemArray* list = &Cues;
    CSectionItem* section = ParentSection(old);
    if (section)
        list = &section->Children;
    for (int i = 0; i < list->GetSize(); ++i) {
        if ((*list)[i] == old) {
            list->RemoveAt(i);
            list->InsertAt(i, replacement);
            replacement->Parent = section;
            replacement->Index = old->Index;
            return;
        }
    }
    throw CInvalidArgException();
}

void CScriptDoc::FillItemList(std::vector<CMainItem*>& list) const
{
    list.clear();
    for (CItem* item : Cues) {
        if (auto* section = dynamic_cast<CSectionItem*>(item)) {
            for (CItem* child : section->Children)
                list.push_back(static_cast<CMainItem*>(child));
        } else {
            list.push_back(static_cast<CMainItem*>(item));
        }
    }
}

// ---------------------------------------------------------------------------
// CMainScriptDoc

int CMainScriptDoc::ResetFileInfo()
{
    CScriptDoc::ResetFileInfo();
    NextUniqueNumber = 0;
    MissingMediaCount = 0;
    return 0;
}

void CMainScriptDoc::SetTitle(const wxString& title)
{
    CScriptDoc::SetTitle(title.empty() || title == UntitledText() ? NewScriptTitle() : title);
}

namespace {
ScriptCompanionFactory& CompanionFactory()
{
    static ScriptCompanionFactory factory;
    return factory;
}
} // namespace

void SetScriptCompanionFactory(ScriptCompanionFactory factory)
{
    CompanionFactory() = std::move(factory);
}

CMainScriptDoc::~CMainScriptDoc()
{
    SetUndoHistory(nullptr);
    // The companion goes first: it may still look at the cues.
    m_companion.reset();
}

void CMainScriptDoc::CreateCompanion()
{
    if (!m_companion && CompanionFactory())
        m_companion = CompanionFactory()(*this);
}

bool CMainScriptDoc::DeleteContents()
{
    if (m_companion)
        m_companion->OnContentsDeleted();
    return CScriptDoc::DeleteContents();
}

void CMainScriptDoc::SetUndoHistory(CCommandManager* history)
{
    if (m_undoHistory == history)
        return;
    if (m_undoHistory)
        m_undoHistory->m_document = nullptr;
    if (history && history->m_document)
        history->m_document->m_undoHistory = nullptr;
    m_undoHistory = history;
    if (history)
        history->m_document = this;
}

void CMainScriptDoc::ClearUndoHistory()
{
    if (m_undoHistory)
        m_undoHistory->Clear();
}

bool CMainScriptDoc::OnNewDocument()
{
    ResetFileInfo();
    DeleteContents();
    ClearUndoHistory();
    m_pathName.clear();
    SetModifiedFlag(false);
    if (ScriptReset)
        ScriptReset(true, wxString());
    SetTitle(NewScriptTitle());
    return true;
}

bool CMainScriptDoc::OnOpenDocument(const wxString& path)
{
    ResetFileInfo();
    // The previous script's cues go with it (the base reader empties the list again),
    // and so does every step that could be undone in it.
    DeleteContents();
    ClearUndoHistory();
    if (!CScriptDoc::OnOpenDocument(path))
        return false;
    SetPathName(path, true);
    if (ScriptReset)
        ScriptReset(true, Paths::FileNameOf(path));
    // Presentation cues follow their documents: a changed file is read again, and
    // slide and page pictures missing from the cache are made.
    for (CItem* item : Cues) {
        auto* presentation = dynamic_cast<CPresentationItem*>(item);
        if (!presentation)
            continue;
        if (presentation->HasSourceFileChanged()) {
            presentation->SetContent(presentation->Foreground.Path, presentation->Foreground.SourceType);
            SetModifiedFlag(true);
        }
        if (auto* show = dynamic_cast<CPowerPointItem*>(presentation))
            CPowerPointItem::UpdateSlideImages(*show);
        else if (auto* pdf = dynamic_cast<CPDFItem*>(presentation))
            CPDFItem::ReadPageInformation(*pdf);
    }
    PrepareLoadedScript();
    ComputeNextUniqueNumber();
    return true;
}

bool CMainScriptDoc::OnSaveDocument(const wxString& path)
{
    if (path.empty() || Paths::ExtensionOf(path).empty())
        return false;
    const bool ok = CScriptDoc::OnSaveDocument(path);
    if (ok)
        ClearUndoHistory();
    if (ok && ScriptReset)
        ScriptReset(false, Paths::FileNameOf(path));
    AddToRecentFileList(path);
    return ok;
}

bool CMainScriptDoc::ReadArchiveFile(const wxString& path, CObject& object, bool report)
{
    const bool ok = CScriptDoc::ReadArchiveFile(path, object, report);
    MakeUniqueNumbersDistinct();
    return ok;
}

bool CMainScriptDoc::SaveAndRemember(const wxString& path, bool replace)
{
    const bool ok = DoSave(path, replace);
    if (ok)
        AddToRecentFileList(m_pathName);
    return ok;
}

void CMainScriptDoc::ComputeNextUniqueNumber()
{
    NextUniqueNumber = 0;
    auto visit = [this](const CItem* item) {
        if (item->GetUniqueNumber() >= NextUniqueNumber)
            NextUniqueNumber = item->GetUniqueNumber() + 1;
    };
    for (CItem* item : Cues) {
        visit(item);
        if (auto* section = dynamic_cast<CSectionItem*>(item))
            for (CItem* child : section->Children)
                visit(child);
    }
}

void CMainScriptDoc::MakeUniqueNumbersDistinct()
{
    UniqueNumberSet.clear();
    auto visit = [this](CItem* item) {
        auto* cue = static_cast<CMainItem*>(item);
        if (UniqueNumberSet.count(cue->UniqueNumber)) {
            cue->UniqueNumber = NextUniqueNumber++;
            SetModifiedFlag(true);
        }
        UniqueNumberSet.insert(cue->UniqueNumber);
    };
    for (CItem* item : Cues) {
        visit(item);
        if (auto* section = dynamic_cast<CSectionItem*>(item))
            for (CItem* child : section->Children)
                visit(child);
    }
}

void CMainScriptDoc::NestAndNumberCues()
{
    int32_t n = 0;
    CSectionItem* current = nullptr;
    for (int i = 0; i < Cues.GetSize();) {
        auto* cue = static_cast<CMainItem*>(Cues[i]);
        if (cue->UniqueNumber < 0)
            cue->UniqueNumber = NextUniqueNumber++;
        else if (cue->UniqueNumber >= NextUniqueNumber)
            NextUniqueNumber = cue->UniqueNumber + 1;
        cue->Index = n++;
        if (auto* section = dynamic_cast<CSectionItem*>(cue)) {
            current = section;
            ++i;
            continue;
        }
        if (current && current->ChildrenCount >= 1 && current->Children.GetSize() < current->ChildrenCount) {
            Cues.RemoveAt(i);
            current->AppendLoadedChild(cue);
        } else {
            ++i;
        }
    }
    // Binary scripts keep a section's children inside its record: they need unique
    // numbers too, and every cue its place in the flat list.
    for (CItem* item : Cues) {
        if (auto* section = dynamic_cast<CSectionItem*>(item)) {
            for (CItem* child : section->Children) {
                auto* cue = static_cast<CMainItem*>(child);
                if (cue->UniqueNumber < 0)
                    cue->UniqueNumber = NextUniqueNumber++;
                else if (cue->UniqueNumber >= NextUniqueNumber)
                    NextUniqueNumber = cue->UniqueNumber + 1;
            }
        }
    }
    RenumberCues();
}

void CMainScriptDoc::PrepareLoadedScript()
{
    MissingMediaCount = 0;
    NestAndNumberCues();
    for (CItem* item : Cues)
        if (!static_cast<CMainItem*>(item)->HasValidMedia(0))
            ++MissingMediaCount;
    ConvertStoredTargets(-1);
}

void CMainScriptDoc::ConvertStoredTargets(int)
{
    const int count = Cues.GetSize();
    auto uniqueAt = [this, count](int32_t position) {
        return position >= 0 && position < count ? CueAt(position)->UniqueNumber : -1;
    };
    for (CItem* item : Cues) {
        if (!item->IsScriptControl())
            continue;
        auto* loop = dynamic_cast<CLoopItem*>(item);
        if (!loop)
            continue;
        if (loop->GetCueType() == CueTypeSoundControl && loop->SoundReference.UniqueNumber != -1) {
            // Version 4 scripts name the target by its unique number already; the stored
            // position decides only for older scripts or a number that names no cue.
            if (Version < 40 || !FindItem(loop->SoundReference.UniqueNumber, true))
                loop->SoundReference.UniqueNumber = uniqueAt(loop->SoundOrdinal);
        } else if (loop->GetCueType() == CueTypeScriptControl && Version == 30) {
            auto convert = [&](int32_t& target, int32_t& unique) {
                if (target >= 0 && target < count) {
                    target = uniqueAt(target);
                    if (target < 0)
                        unique = -1;
                } else {
                    unique = -2;
                }
            };
            convert(loop->Go, loop->UniqueGo);
            convert(loop->GoLast, loop->UniqueGoLast);
        }
    }
}

std::unique_ptr<CMainItem> CMainScriptDoc::CreateColorCue(int commandId)
{
    return CreateColourCue(commandId);
}
