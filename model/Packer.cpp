#include "model/Packer.h"

#include "base/GlobalHelpers.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"

#include <wx/filename.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path FsPath(const wxString& path)
{
    return fs::path(path.utf8_string());
}

wxString WxPath(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// The last part of a path written with either separator (scripts made on Windows).
wxString PlainFileName(const wxString& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == wxString::npos ? path : path.Mid(cut + 1);
}

bool ReadSize(const wxString& path, uintmax_t& size)
{
    std::error_code ec;
    size = fs::file_size(FsPath(path), ec);
    return !ec;
}

template <class Visit>
void ForEachTopLevelCue(const CScriptDoc& script, Visit visit)
{
    for (CItem* item : script.Cues)
        visit(*static_cast<CMainItem*>(item));
}

// An accompaniment track becomes the file it resolves to, while the song library is
// still asked on the user-interface thread.
void ResolveAccompaniment(CMainItem& cue, CMediaData& data, int layer)
{
    if (data.SourceType != kSourceBookBack)
        return;
    if (!data.CheckSourceAvailable(&cue, layer, false))
        return;
    data.ApplySource(&cue, data.GetSourcePath(&cue), kSourceFile, layer);
}

void ResolveCueAccompaniment(CMainItem& cue)
{
    if (!cue.IsMediaItem())
        return;
    auto& media = static_cast<CMediaItem&>(cue);
    ResolveAccompaniment(cue, media.Background, kLayerBackground);
}

} // namespace

PackerChoices& ThePackerChoices()
{
    static PackerChoices choices;
    return choices;
}

PackerJob::PackerJob() : Document(false) {}

void PackerJob::AddNotPacked(const wxString& path)
{
    std::lock_guard lock(m_lock);
    for (const wxString& known : m_notPacked)
        if (known.IsSameAs(path, false))
            return;
    m_notPacked.push_back(path);
}

std::vector<wxString> PackerJob::GetNotPacked() const
{
    std::lock_guard lock(m_lock);
    return m_notPacked;
}

wxString PackerJob::TargetNameFor(const wxString& source)
{
    const wxString name = PlainFileName(source);
    if (name.empty() || name == "." || name == "..")
        return wxString();
    std::lock_guard lock(m_lock);
    if (auto known = m_targetOfSource.find(source); known != m_targetOfSource.end())
        return known->second;
    auto takenByOther = [&](const wxString& candidate) {
        auto it = m_sourceOfTarget.find(candidate);
        return it != m_sourceOfTarget.end() && it->second != source;
    };
    wxString target = name;
    uintmax_t existingSize = 0;
    uintmax_t sourceSize = 0;
    const bool existing = ReadSize((WorkFolder.empty() ? Folder : WorkFolder) + name, existingSize);
    const bool sourceRead = ReadSize(source, sourceSize);
    const bool sizesDiffer = existing && sourceRead && existingSize != sourceSize;
    if (takenByOther(name) || sizesDiffer) {
        // The size of the file already there tells the two apart; a counter follows
        // when even that name was given to another source of this run.
        const uintmax_t size = existing ? existingSize : sourceSize;
        const wxString extension = wxFileName(name).GetExt();
        const wxString dotExtension = extension.empty() ? wxString() : "." + extension;
        const wxString stem = name + "_" + wxString::Format("%llu", static_cast<unsigned long long>(size));
        target = stem + dotExtension;
        for (int n = 2; takenByOther(target); ++n)
            target = stem + wxString::Format("_%d", n) + dotExtension;
    }
    m_sourceOfTarget[target] = source;
    m_targetOfSource[source] = target;
    return target;
}

int CountCuesWithMissingMedia(const CScriptDoc& script)
{
    int count = 0;
    ForEachTopLevelCue(script, [&](CMainItem& cue) {
        if (!cue.HasValidMedia(0))
            ++count;
    });
    return count;
}

void PreparePackerJob(PackerJob& job, const CScriptDoc& script)
{
    job.Document.Cues.DeleteAll();
    ForEachTopLevelCue(script, [&](CMainItem& cue) {
        std::unique_ptr<CMainItem> clone = CloneItem(cue);
        if (!clone)
            return;
        ResolveCueAccompaniment(*clone);
        if (clone->GetCueType() == CueTypeSection)
            for (CItem* child : static_cast<CSectionItem&>(*clone).Children)
                ResolveCueAccompaniment(*static_cast<CMainItem*>(child));
        job.Document.Cues.Add(clone.release());
    });
}

void PackMedia(PackerJob& job, CMainItem& cue, CMediaData& media, int layer)
{
    if (media.SourceType != kSourceFile && media.SourceType != kSourceBookBack)
        return;
    if (!media.CheckSourceAvailable(&cue, layer, false))
        return;
    const wxString source = media.GetSourcePath(&cue);
    const wxString name = job.TargetNameFor(source);
    if (name.empty()) {
        job.AddNotPacked(source);
        return;
    }
    media.ApplySource(&cue, name, kSourceFile, layer);
    const wxString& folder = job.WorkFolder.empty() ? job.Folder : job.WorkFolder;
    if (!CopyIfNewer(source, folder + name, &job.Cancel) && !job.Cancel)
        job.AddNotPacked(source);
}

bool PackCueMedia(PackerJob& job, CMainItem& cue)
{
    auto& media = static_cast<CMediaItem&>(cue);
    for (const CMediaData* data : {static_cast<const CMediaData*>(&media.Background), static_cast<const CMediaData*>(&media.Foreground)})
        if (data->SourceType == kSourceCapture || data->SourceType == kSourceDvd)
            job.UsesDevices = true;
    PackMedia(job, cue, media.Foreground, kLayerForeground);
    PackMedia(job, cue, media.Background, kLayerBackground);
    PackMedia(job, cue, media.Soundtrack, kLayerSoundtrack);
    for (int i = 0; i < media.Slides.GetSize() && !job.Cancel; ++i) {
        CVerse& slide = media.Slides[i];
        PackMedia(job, cue, slide.Background, kLayerBackground);
        PackMedia(job, cue, slide.Soundtrack, kLayerSoundtrack);
    }
    return !job.Cancel;
}

namespace {

// False when cancelled.
bool PackOneCue(PackerJob& job, CMainItem& cue)
{
    if (cue.IsTextItem())
        job.HasTextCues = true;
    if (cue.IsMediaItem())
        return PackCueMedia(job, cue);
    if (cue.GetCueType() == CueTypeSection) {
        for (CItem* child : static_cast<CSectionItem&>(cue).Children) {
            auto& childCue = *static_cast<CMainItem*>(child);
            if (childCue.IsTextItem())
                job.HasTextCues = true;
            if (childCue.IsMediaItem() && !PackCueMedia(job, childCue))
                return false;
        }
    }
    return true;
}

const char kStagingMarker[] = ".cantivo-pack-";
const char kAsideMarker[] = ".cantivo-packold-";
constexpr size_t kRandomChars = 6;   // the XXXXXX of mkdtemp

// The presentation folder without its trailing separator and with its links resolved:
// the new presentation is built beside the real folder, on its file system.
fs::path RealFolder(const wxString& folder)
{
    std::string text = folder.utf8_string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    std::error_code ec;
    const fs::path real = fs::canonical(text, ec);
    return ec ? fs::path(text) : real;
}

std::string PrefixBeside(const fs::path& real, const char* marker)
{
    return "." + real.filename().string() + marker;
}

// A folder of a run in progress is locked by that run for as long as it is needed; a
// killed run's lock goes with it.
class CFolderLock {
public:
    explicit CFolderLock(const fs::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        m_locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~CFolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;
    bool Locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

// Moves the subfolders of one folder into another; false, with nothing moved, when one
// of them cannot go (a file of that name is there).
bool MoveSubfolders(const fs::path& from, const fs::path& to)
{
    std::vector<fs::path> moved;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        std::error_code statusError;
        if (!fs::is_directory(entry.symlink_status(statusError)))
            continue;
        const fs::path target = to / entry.path().filename();
        if (fs::exists(fs::symlink_status(target, statusError)) || ::rename(entry.path().c_str(), target.c_str()) != 0) {
            for (const fs::path& back : moved)
                ::rename((to / back.filename()).c_str(), back.c_str());
            return false;
        }
        moved.push_back(entry.path());
    }
    return !ec;
}

bool HasSubfolders(const fs::path& folder)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code statusError;
        if (fs::is_directory(entry.symlink_status(statusError)))
            return true;
    }
    return false;
}

// Regular files and links directly inside a folder (a link counts itself, never what it
// points at).
std::vector<std::string> LooseFiles(const fs::path& folder, std::error_code& ec)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code statusError;
        const fs::file_status status = entry.symlink_status(statusError);
        if (fs::is_regular_file(status) || fs::is_symlink(status))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    struct stat first {};
    struct stat second {};
    return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The new presentation of a run that replaces a whole folder is built in a hidden folder
// inside it (on its file system, and writable wherever the folder is), then swapped in:
//   1. every loose file of the folder gets a second link in "<staging>.old~", renamed to
//      "<staging>.old" once whole: the old presentation, kept at no cost;
//   2. the new files move in, the packed script last; from then on the staging folder is
//      empty and the new presentation whole;
//   3. the old files still in place (same file as their kept link) are removed, then the
//      kept links and the staging folder.
// The folder and the user's subfolders never move. A run killed before the script moved
// is rolled back by the next run from the kept links; one killed after it is finished.
class CPresentationStaging {
public:
    explicit CPresentationStaging(const fs::path& real) : m_real(real)
    {
        std::string pattern = (real / (std::string(kStagingMarker) + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        m_lock = std::make_unique<CFolderLock>(m_folder);
        if (!m_lock->Locked())
            Discard();
    }
    // A staging folder a killed run left: taken over when no run holds it.
    CPresentationStaging(const fs::path& real, const fs::path& leftover) : m_real(real)
    {
        m_lock = std::make_unique<CFolderLock>(leftover);
        if (m_lock->Locked())
            m_folder = leftover;
        else
            m_lock.reset();
    }
    ~CPresentationStaging() { Discard(); }
    CPresentationStaging(const CPresentationStaging&) = delete;
    CPresentationStaging& operator=(const CPresentationStaging&) = delete;

    bool Active() const { return !m_folder.empty(); }
    const fs::path& Folder() const { return m_folder; }

    bool SwapIn(const std::string& scriptName)
    {
        if (!Active())
            return false;
        std::error_code ec;
        const std::vector<std::string> newNames = LooseFiles(m_folder, ec);
        if (ec || std::find(newNames.begin(), newNames.end(), scriptName) == newNames.end())
            return false;
        const bool kept = KeepOldFiles();
        for (const std::string& name : newNames) {
            if (name != scriptName && ::rename((m_folder / name).c_str(), (m_real / name).c_str()) != 0)
                return Fail(kept);
        }
        if (::rename((m_folder / scriptName).c_str(), (m_real / scriptName).c_str()) != 0)
            return Fail(kept);
        if (kept) {
            Finish();
        } else {
            // Without kept links (a file system without hard links) the old files are
            // told apart by name.
            for (const std::string& name : LooseFiles(m_real, ec))
                if (std::find(newNames.begin(), newNames.end(), name) == newNames.end())
                    fs::remove(m_real / name, ec);
        }
        Discard();
        return true;
    }

    // What a killed run left: rolled back or finished, then removed.
    void Recover()
    {
        if (!Active())
            return;   // a run in progress holds it
        std::error_code ec;
        if (fs::is_directory(Kept(), ec)) {
            if (fs::is_empty(m_folder, ec) && !ec)
                Finish();
            else
                RollBack();
        }
        Discard();
    }

    void Discard()
    {
        if (m_folder.empty())
            return;
        std::error_code ec;
        fs::remove_all(KeptDraft(), ec);
        fs::remove_all(Kept(), ec);
        fs::remove_all(m_folder, ec);
        m_folder.clear();
        m_lock.reset();
    }

private:
    fs::path Kept() const { return fs::path(m_folder.string() + ".old"); }
    fs::path KeptDraft() const { return fs::path(m_folder.string() + ".old~"); }

    bool KeepOldFiles()
    {
        std::error_code ec;
        const fs::path draft = KeptDraft();
        if (!fs::create_directory(draft, ec))
            return false;
        for (const std::string& name : LooseFiles(m_real, ec)) {
            if (::link((m_real / name).c_str(), (draft / name).c_str()) != 0) {
                fs::remove_all(draft, ec);
                return false;
            }
        }
        if (ec || ::rename(draft.c_str(), Kept().c_str()) != 0) {
            fs::remove_all(draft, ec);
            return false;
        }
        return true;
    }

    // The new presentation is whole: the old files it did not replace go.
    void Finish()
    {
        std::error_code ec;
        for (const std::string& name : LooseFiles(Kept(), ec))
            if (SameFile(Kept() / name, m_real / name))
                fs::remove(m_real / name, ec);
    }

    // Back to the old presentation: the files that came in go, the kept ones return.
    void RollBack()
    {
        std::error_code ec;
        const std::vector<std::string> old = LooseFiles(Kept(), ec);
        if (ec)
            return;
        for (const std::string& name : LooseFiles(m_real, ec))
            if (std::find(old.begin(), old.end(), name) == old.end())
                fs::remove(m_real / name, ec);
        for (const std::string& name : old)
            ::rename((Kept() / name).c_str(), (m_real / name).c_str());
    }

    bool Fail(bool kept)
    {
        if (kept)
            RollBack();
        return false;
    }

    fs::path m_real;
    fs::path m_folder;
    std::unique_ptr<CFolderLock> m_lock;
};

// Folders named prefix + six characters inside a folder.
std::vector<fs::path> FoldersNamed(const fs::path& parent, const std::string& prefix)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code statusError;
        if (name.size() == prefix.size() + kRandomChars && name.starts_with(prefix) &&
            fs::is_directory(entry.symlink_status(statusError)))
            found.push_back(entry.path());
    }
    return found;
}

// A new presentation half swapped into the folder is rolled back or finished.
void MendInside(const fs::path& real)
{
    std::error_code ec;
    if (fs::is_directory(real, ec))
        for (const fs::path& leftover : FoldersNamed(real, kStagingMarker))
            CPresentationStaging(real, leftover).Recover();
}

// What killed runs left. Inside the folder: a new presentation half swapped in is rolled
// back or finished. Beside it, from versions that built the new presentation there: a
// subfolder of the user's they had taken goes back, and an old presentation they had put
// aside comes back when the folder is missing, or is removed when the new one made it.
void CleanPackerLeftovers(const fs::path& real)
{
    std::error_code ec;
    MendInside(real);
    const std::vector<fs::path> asides = FoldersNamed(real.parent_path(), PrefixBeside(real, kAsideMarker));
    for (const fs::path& aside : asides) {
        if (!fs::exists(fs::symlink_status(real, ec)) && ::rename(aside.c_str(), real.c_str()) == 0)
            break;
    }
    for (const fs::path& staging : FoldersNamed(real.parent_path(), PrefixBeside(real, kStagingMarker))) {
        CFolderLock lock(staging);
        if (!lock.Locked())
            continue;   // a run in progress
        // A subfolder that cannot go back keeps the whole leftover where it is.
        if (fs::is_directory(real, ec) ? MoveSubfolders(staging, real) : !HasSubfolders(staging))
            fs::remove_all(staging, ec);
    }
    for (const fs::path& aside : FoldersNamed(real.parent_path(), PrefixBeside(real, kAsideMarker)))
        fs::remove_all(aside, ec);
}

} // namespace

void MendHalfSwitchedPresentation(const wxString& folder)
{
    MendInside(RealFolder(folder));
}

void PackerThreadProc(std::shared_ptr<PackerJob> job)
{
    job->Running = true;
    job->WorkFolder = job->Folder;
    std::error_code ec;
    const fs::path real = RealFolder(job->Folder);
    CleanPackerLeftovers(real);
    std::unique_ptr<CPresentationStaging> staging;
    if (!fs::exists(real, ec)) {
        fs::create_directory(real, ec);   // one level only
    } else if (job->ExistingFolderChoice == 2 && fs::is_directory(real, ec)) {
        staging = std::make_unique<CPresentationStaging>(real);
        if (staging->Active()) {
            job->WorkFolder = WxPath(staging->Folder()) + "/";
        } else {
            // Nothing can be written there: the old presentation stays as it is.
            job->AddNotPacked(job->Folder + job->ScriptName);
            job->Running = false;
            if (job->OnFinished)
                job->OnFinished();
            return;
        }
    }
    const int count = job->Document.Cues.GetSize();
    const int range = count + 1;
    if (job->OnProgress)
        job->OnProgress(0, range);
    for (int i = 0; i < count && !job->Cancel; ++i) {
        if (!PackOneCue(*job, *job->Document.CueAt(i)))
            break;
        if (job->OnProgress)
            job->OnProgress(i + 1, range);
    }
    if (!job->Cancel) {
        CScriptDoc& doc = job->Document;
        doc.SetModifiedFlag(true);
        doc.Packed = 1;
        doc.Locked = job->Locked;
        doc.Version = 40;
        bool saved = doc.OnSaveDocument(job->WorkFolder + job->ScriptName);
        if (saved && staging && staging->Active() && !staging->SwapIn(job->ScriptName.utf8_string())) {
            saved = false;
            job->AddNotPacked(job->Folder + job->ScriptName);
        }
        job->Saved = saved;
    }
    staging.reset();   // a cancelled or failed run leaves the old presentation as it was
    job->Running = false;
    if (job->OnFinished)
        job->OnFinished();
}

bool CopyIfNewer(const wxString& source, const wxString& target, const std::atomic<bool>* cancel)
{
    std::error_code ec;
    const fs::path from = FsPath(source);
    const fs::path to = FsPath(target);
    const fs::file_time_type sourceTime = fs::last_write_time(from, ec);
    if (ec)
        return false;
    if (fs::exists(to, ec)) {
        const fs::file_time_type targetTime = fs::last_write_time(to, ec);
        if (!ec && sourceTime <= targetTime)
            return true;
    }
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    fs::path temp = to;
    temp += ".part~";
    bool ok = true;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        std::vector<char> piece(1 << 20);
        while (in) {
            if (cancel && cancel->load()) {
                ok = false;
                break;
            }
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            const std::streamsize got = in.gcount();
            if (got > 0 && !out.write(piece.data(), got)) {
                ok = false;
                break;
            }
        }
        if (ok && (in.bad() || !out.flush()))
            ok = false;
    }
    if (ok) {
        fs::last_write_time(temp, sourceTime, ec);
        fs::rename(temp, to, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

void CheckMissingMediaAfterPacking(PackerJob& job, const CScriptDoc& script)
{
    auto check = [&](const CMediaData& data) {
        if (data.SourceType == kSourceFile && !FileExists(data.Path))
            job.AddNotPacked(data.Path);
    };
    std::vector<CMainItem*> cues;
    script.FillItemList(cues);
    for (CMainItem* cue : cues) {
        if (!cue->IsMediaItem())
            continue;
        const auto& media = static_cast<const CMediaItem&>(*cue);
        if (cue->GetCueType() == CueTypeSound) {
            check(media.Soundtrack);
            continue;
        }
        check(media.Foreground);
        if (media.Slides.GetSize() > 0) {
            for (const CVerse& slide : media.Slides) {
                check(slide.Background);
                check(slide.Soundtrack);
            }
        } else {
            check(media.Background);
            check(media.Soundtrack);
        }
    }
}

wxString BuildPackerCompletionText(const PackerJob& job)
{
    wxString text;
    const std::vector<wxString> notPacked = job.GetNotPacked();
    if (notPacked.empty()) {
        text = "All files used in this presentation were packed successfully.";
    } else {
        text = LoadResString(41909);
        for (const wxString& path : notPacked)
            text += "\n" + path;
    }
    if (job.HasTextCues)
        text += "\n\n" + LoadResString(41912) + "\n";
    if (job.UsesDevices)
        text += "\n\n" + LoadResString(41910) + "\n" + LoadResString(41911) + "\n";
    return text;
}

wxString DefaultPackedScriptName(const CScriptDoc& script)
{
    wxString name = script.GetPathName().empty() ? script.GetTitle() : wxFileName(script.GetPathName()).GetFullName();
    if (!name.empty() && !wxFileName(name).HasExt())
        name += ".cvk";
    return name;
}

wxString WithTrailingSeparator(const wxString& folder)
{
    return folder.empty() || folder.EndsWith("/") ? folder : folder + "/";
}

bool IsSameFolder(const wxString& a, const wxString& b)
{
    std::error_code ec;
    const fs::path pa = FsPath(a);
    const fs::path pb = FsPath(b);
    if (fs::equivalent(pa, pb, ec))
        return true;
    const fs::path ca = fs::weakly_canonical(pa, ec);
    const fs::path cb = fs::weakly_canonical(pb, ec);
    return !ec && WxPath(ca / "") == WxPath(cb / "");
}

bool IsProtectedPackerFolder(const wxString& folder, const std::vector<wxString>& protectedFolders)
{
    std::error_code ec;
    const fs::path path = fs::weakly_canonical(FsPath(folder), ec);
    if (path.empty() || path == path.root_path() || path.parent_path() == path)
        return true;
    for (const wxString& other : protectedFolders)
        if (!other.empty() && IsSameFolder(folder, other))
            return true;
    return false;
}

bool IsDriveRootFolder(const wxString& folder)
{
    std::error_code ec;
    const fs::path path = fs::weakly_canonical(FsPath(folder), ec).lexically_normal();
    fs::path plain = path;
    if (!plain.has_filename() && plain.has_parent_path() && plain != plain.root_path())
        plain = plain.parent_path();
    if (plain.empty() || plain == plain.root_path())
        return true;
    struct stat self {};
    struct stat parent {};
    return ::stat(plain.c_str(), &self) == 0 && ::stat(plain.parent_path().c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

bool FolderHasContents(const wxString& folder)
{
    std::error_code ec;
    fs::directory_iterator it(FsPath(folder), ec);
    return !ec && it != fs::directory_iterator();
}
