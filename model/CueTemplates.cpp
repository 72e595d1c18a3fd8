/*
 * Reads cue templates from a folder into one owning list per cue type, looks them up by name and
 * writes them back. A read takes the types in turn: each matching file has its macros replaced, is
 * opened as a one-cue document, may be altered or rejected by the media check, and then hands its
 * cue over to the list. The same pass settles the type's default name, which later lookups use.
 * Writing a template reloads all types and refills the registered galleries, so template pointers
 * from before the write are dead. The free functions apply stored templates to cues and create the
 * starter files.
 */
#include "model/CueTemplates.h"

#include "base/GlobalHelpers.h"
#include "model/ItemFactory.h"
#include "model/MacroReplacer.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/StatusProgress.h"
#include "platform/AtomicFile.h"

#include <wx/filename.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The cue type is the index, so the order is fixed. The names also begin the template file names:
// after renaming one here, existing files of that type are no longer matched.
const char* const kTypeNames[kCueTypeCount] = {"Text", "Bible", "Graphic", "Video", "Sound", "Lyric",
                                               "Comment", "Script Control", "Animation", "Slideshow", "Section",
                                               "DVD", "Video Feed", "Web", "Sound Control", "Key", "", ""};

bool IsValidType(int cueType)
{
    return cueType >= 0 && cueType < kCueTypeCount;
}

wxString WithSlash(const wxString& folder)
{
    // An empty folder stays empty; adding the slash would turn it into the root.
    return folder.empty() || folder.EndsWith("/") ? folder : folder + "/";
}

bool StartsWithNoCase(const wxString& text, const wxString& prefix)
{
    return text.length() >= prefix.length() && text.Left(prefix.length()).IsSameAs(prefix, false);
}

// The template files of a type in the folder, in name order without regard to case.
std::vector<wxString> ListTemplateFiles(const wxString& folder, const wxString& typeName)
{
    std::vector<wxString> names;
    const wxString prefix = typeName + " - ";
    std::error_code error;
    // The error-code overloads keep a missing or unreadable folder from throwing: the loop does
    // not run, and an error midway ends the list with the names found so far.
    for (fs::directory_iterator it(fs::path(folder.utf8_string()), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        const wxString name = wxString::FromUTF8(it->path().filename().string());
        // For the type "Text" the prefix is "Text - ", so "text - Blue.CVT" is taken and "Text
        // Blue.cvt" is not.
        if (StartsWithNoCase(name, prefix) && name.Lower().EndsWith(".cvt"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        const int order = a.CmpNoCase(b);
        // Names that differ only in case fall back to the exact comparison, so the read order, and
        // with it the fallback default, does not depend on the order the directory gives.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

// Temporary files that rewrites and saves of templates killed midway left in the folder.
// Earlier rewrites named theirs ".cvb" and six characters.
void RemoveKilledWritesLeftovers(const wxString& folder)
{
    RemoveLeftoverTemporaryFiles(folder);
    std::error_code error;
    for (fs::directory_iterator it(fs::path(folder.utf8_string()), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // ".cvb" and six characters make the ten. symlink_status looks at the entry itself, so a
        // link or a folder with such a name is left alone.
        if (name.size() == 10 && name.starts_with(".cvb") && it->symlink_status(typeError).type() == fs::file_type::regular)
            fs::remove(it->path(), typeError);
    }
}

// Puts the synchronisation mode back when a read ends, however it ends.
class SynchronizeScope {
public:
    // An empty function makes both ends of the scope do nothing.
    SynchronizeScope(const std::function<int(int)>& exchange, int value) : m_exchange(exchange)
    {
        if (m_exchange)
            m_previous = m_exchange(value);
    }
    ~SynchronizeScope()
    {
        if (m_exchange)
            m_exchange(m_previous);
    }
    SynchronizeScope(const SynchronizeScope&) = delete;
    SynchronizeScope& operator=(const SynchronizeScope&) = delete;

private:
    // Held by reference, so the function must outlive the scope; in ReadTemplates it is a member
    // of the store's environment.
    const std::function<int(int)>& m_exchange;
    int m_previous = 0;
};

} // namespace

wxString GetTemplateTypeName(int cueType)
{
    return IsValidType(cueType) ? wxString(kTypeNames[cueType]) : wxString();
}

bool CueTypeHasTemplates(int cueType)
{
    // The numbers are indexes into kTypeNames; 6, 10, 11, 12, 15 and 16 are the ones without
    // templates.
    switch (cueType) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 13: case 14: case 17:
        return true;
    default:
        return false;
    }
}

wxString GetFolderOfPath(const wxString& path)
{
    // Both kinds of separator count, whichever comes last. A bare file name gives an empty folder.
    const size_t separator = path.find_last_of("/\\");
    return separator == wxString::npos ? wxString() : path.Left(separator + 1);
}

// Called for one template after another. A candidate containing "standard" gives way to whatever
// name comes next, one containing "normal" gives way unless the next name contains "standard" or
// starts with "normal", and any other candidate stays. Reading "normal", "standard", "wide",
// "yellow" therefore ends with "wide". The tests respect case, so "Standard" counts as an ordinary
// name.
void ApplyDefaultCandidateRule(wxString& candidate, const wxString& name)
{
    if (candidate.empty() || candidate.Contains("standard")) {
        candidate = name;
        return;
    }
    if (!candidate.Contains("normal"))
        return;
    if (name.Contains("standard") || name.StartsWith("normal"))
        return;
    candidate = name;
}

// ---------------------------------------------------------------------------- store

CCueTemplateStore::CCueTemplateStore() : m_defaultNames(&m_ownDefaultNames) {}

CCueTemplateStore::~CCueTemplateStore()
{
    Clear();
}

// The array stays the caller's and must live as long as the store uses it. Names already settled
// in the storage used before are not copied over.
void CCueTemplateStore::SetDefaultNameStorage(std::array<wxString, kCueTypeCount>* names)
{
    m_defaultNames = names ? names : &m_ownDefaultNames;
}

void CCueTemplateStore::Clear()
{
    for (CMainItemArray& list : m_lists)
        list.DeleteAll();
}

wxString CCueTemplateStore::GetTemplatesFolder() const
{
    return WithSlash(m_env.templatesFolder ? m_env.templatesFolder() : wxString());
}

wxString TemplateFileNameIn(const wxString& folder, int cueType, const wxString& name, bool makeSafe)
{
    return folder + GetTemplateTypeName(cueType) + " - " + (makeSafe ? MakeSafeFileName(name) : name) + ".cvt";
}

wxString GetTemplateFileName(int cueType, const wxString& name, bool makeSafe)
{
    return TemplateFileNameIn(TheCueTemplates().GetTemplatesFolder(), cueType, name, makeSafe);
}

wxString CCueTemplateStore::GetTemplateFileName(int cueType, const wxString& name) const
{
    return TemplateFileNameIn(GetTemplatesFolder(), cueType, name, true);
}

const CMainItemArray& CCueTemplateStore::GetTemplates(int cueType) const
{
    // An invalid type gets a shared empty list, so callers such as FindTemplate can loop over the
    // result without a check of their own.
    static const CMainItemArray none;
    return IsValidType(cueType) ? m_lists[cueType] : none;
}

// The first match in read order wins, without regard to case. The cue belongs to the store, so the
// pointer must not be kept across Clear or a reload.
CMainItem* CCueTemplateStore::FindTemplate(int cueType, const wxString& name) const
{
    for (CItem* item : GetTemplates(cueType)) {
        auto* templ = static_cast<CMainItem*>(item);
        if (templ->Template.IsSameAs(name, false))
            return templ;
    }
    return nullptr;
}

CMainItem* CCueTemplateStore::GetDefaultTemplate(int cueType) const
{
    // Checked here because the name array below is indexed directly.
    if (!IsValidType(cueType))
        return nullptr;
    return FindTemplate(cueType, (*m_defaultNames)[cueType]);
}

// Only the names are compared; whether a template of that name is loaded plays no part.
bool CCueTemplateStore::IsDefaultTemplate(const CMainItem* cue) const
{
    if (!cue || !IsValidType(cue->GetCueType()))
        return false;
    return cue->Template.IsSameAs((*m_defaultNames)[cue->GetCueType()], false);
}

bool CCueTemplateStore::IsTemplateOutdated(const CMainItem* cue) const
{
    if (!cue)
        return false;
    const CMainItem* templ = FindTemplate(cue->GetCueType(), cue->Template);
    // A template that no longer exists counts as outdated too. The times are compared for being
    // different, not newer, so putting back an older template file also marks the cue.
    return !templ || templ->ModificationTime != cue->TemplateModified;
}

void CCueTemplateStore::ReadTemplates()
{
    CStatusProgressScope progress(0, 19, "Read Templates");
    progress.Step(1);

    wxString folder = m_env.templatesFolder ? m_env.templatesFolder() : wxString();
    // Paths are built below by plain joining, which needs the separator. The completed folder is
    // handed back to the settings so that they hold the same form.
    if (!folder.EndsWith("/")) {
        folder += "/";
        if (m_env.setTemplatesFolder)
            m_env.setTemplatesFolder(folder);
    }
    RemoveKilledWritesLeftovers(folder);
    wxString userData = m_env.userDataFolder ? m_env.userDataFolder() : wxString();
    // The macro stands for the folder without its last slash. A lone "/" is kept, since removing
    // it would leave nothing.
    if (userData.EndsWith("/") && userData.length() > 1)
        userData.RemoveLast();
    // One check object serves every type, so a Cancelled set during one type also holds for those
    // after it.
    std::unique_ptr<ITemplateMediaCheck> mediaCheck =
        m_env.makeMediaCheck ? m_env.makeMediaCheck(folder) : nullptr;
    // Opening lyric templates must not ask about their song records.
    SynchronizeScope synchronize(m_env.exchangeSynchronize, 2);

    for (int t = 0; t < kCueTypeCount; ++t) {
        if (!CueTypeHasTemplates(t))
            continue;
        ReadTypeTemplates(t, folder, userData, mediaCheck.get());
        // Step 1 was used before the loop, so type t reports t + 2, and type 17 ends at 19, the
        // top of the progress range.
        progress.Step(t + 2);
    }
}

// The file name only preselects: the type of the cue inside decides whether it is kept. A file
// that does not open, or holds other than exactly one main cue, is passed over without stopping
// the rest.
void CCueTemplateStore::ReadTypeTemplates(int t, const wxString& folder, const wxString& userData,
                                          ITemplateMediaCheck* mediaCheck)
{
    wxString candidate;
    bool defaultFound = false;
    // A reference into the current name storage, so the assignment at the end changes the settings
    // directly when they provide it.
    wxString& defaultName = (*m_defaultNames)[t];
    CMacroReplacer macros;
    macros.SetMacro("$(MyCanta)", userData);

    for (const wxString& fileName : ListTemplateFiles(folder, GetTemplateTypeName(t))) {
        const wxString path = folder + fileName;
        try {
            macros.RewriteFile(path);
        } catch (const std::runtime_error&) {
            // The file is read as it is.
        }
        CScriptDoc doc(true);
        if (!doc.OnOpenDocument(path) || doc.Cues.GetSize() != 1)
            continue;   // the document deletes whatever it read
        auto* cue = dynamic_cast<CMainItem*>(doc.Cues.GetAt(0));
        if (!cue)
            continue;
        // Pages are dropped from media templates. Setting the modified flag makes the save below
        // write the file without them.
        if (cue->GetPageCount() > 0 && cue->IsMediaItem()) {
            static_cast<CMediaItem*>(cue)->Slides.SetSize(0);
            doc.SetModifiedFlag(true);
        }
        bool keep = false;
        if (cue->GetCueType() == t) {
            if (t != CueTypeScriptControl && t != CueTypeSoundControl && mediaCheck && !mediaCheck->Cancelled &&
                cue->IsMediaItem()) {
                // Reset before each check, because the flag speaks of the last template checked
                // and an old true would drop this one as well.
                mediaCheck->DeleteTemplate = false;
                if (mediaCheck->Check(*static_cast<CMediaItem*>(cue)))
                    doc.SetModifiedFlag(true);
            }
            keep = !(mediaCheck && mediaCheck->DeleteTemplate);
            if (keep) {
                // Once a kept template bears the stored default name, that name stands and
                // candidates no longer matter.
                if (cue->Template.IsSameAs(defaultName, false))
                    defaultFound = true;
                else if (!defaultFound)
                    ApplyDefaultCandidateRule(candidate, cue->Template);
            }
        }
        // A template the user deleted during its check stays deleted.
        if (doc.IsModified() && !(mediaCheck && mediaCheck->DeleteTemplate))
            doc.OnSaveDocument(path);
        // Taking the cue out of the document keeps the document from deleting a cue that the list
        // now owns. This must come after the save, which writes the cue while the document still
        // holds it, and Parent is cleared because the document is about to go.
        if (keep) {
            doc.Cues.RemoveAt(0);
            cue->Parent = nullptr;
            m_lists[t].Add(cue);
        }
    }
    // The stored name matched no kept template, so the candidate replaces it. With no kept
    // template at all the default name becomes empty.
    if (!defaultFound)
        defaultName = candidate;
}

void CCueTemplateStore::ReloadTemplates(int /*cueType*/)
{
    // From here until their refill the galleries still hold pointers to deleted cues, so nothing
    // in between may make them draw or use their lists.
    Clear();
    ReadTemplates();
    // Every gallery is refilled, whatever type was written: a gallery left alone would
    // keep template cues that were just deleted.
    for (ITemplateGallery* gallery : std::vector<ITemplateGallery*>(m_galleries))
        gallery->RefillTemplates();
}

void CCueTemplateStore::RefreshOpenTemplateGalleries()
{
    // A copy is walked because a callback may register or unregister a gallery, which would
    // invalidate iterators of the member vector.
    for (ITemplateGallery* gallery : std::vector<ITemplateGallery*>(m_galleries)) {
        gallery->RefillTemplates();
        gallery->OnTemplatesRefreshed();
    }
}

void CCueTemplateStore::RegisterGallery(ITemplateGallery* gallery)
{
    // A second entry for the same gallery would have it refilled twice for each reload.
    if (gallery && std::find(m_galleries.begin(), m_galleries.end(), gallery) == m_galleries.end())
        m_galleries.push_back(gallery);
}

void CCueTemplateStore::UnregisterGallery(ITemplateGallery* gallery)
{
    m_galleries.erase(std::remove(m_galleries.begin(), m_galleries.end(), gallery), m_galleries.end());
}

// A successful save reloads the whole store, so pointers to stored templates are invalid
// afterwards, including templ if it came from the store. A failed save leaves lists and galleries
// as they were.
bool CCueTemplateStore::WriteTemplateFile(CMainItem& templ, bool createFolder)
{
    const wxString path = GetTemplateFileName(templ.GetCueType(), templ.Template);
    if (createFolder)
        wxFileName::Mkdir(GetFolderOfPath(path), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    CScriptDoc doc(true);
    doc.Cues.Add(&templ);
    const bool saved = doc.OnSaveDocument(path);
    doc.Cues.RemoveAll();   // the cue stays the caller's
    if (saved)
        ReloadTemplates(templ.GetCueType());
    return saved;
}

CCueTemplateStore& TheCueTemplates()
{
    static CCueTemplateStore store;
    return store;
}

// ---------------------------------------------------------------------------- applying

void ApplyDefaultTemplate(CMainItem* item)
{
    if (item)
        ApplyTemplateToItem(item, TheCueTemplates().GetDefaultTemplate(item->GetCueType()), true);
}

void ApplyTemplateByName(CMainItem* item, const wxString& name, bool force)
{
    if (!item || name.empty())
        return;
    ApplyTemplateToItem(item, TheCueTemplates().FindTemplate(item->GetCueType(), name), force);
}

void ApplyTemplateToCue(CMainItem* cue, CMainItem* templ, bool wholeCue)
{
    if (!cue || !templ)
        return;
    // A CurrentPage of -1 makes the apply cover the whole cue. The template is shared with the
    // store and its galleries, so its own page is put back afterwards.
    const int32_t page = templ->CurrentPage;
    if (wholeCue)
        templ->SetCurrentPage(-1);
    ApplyTemplateToItem(cue, templ, false);
    templ->SetCurrentPage(page);
    cue->ModificationTime = static_cast<int64_t>(std::time(nullptr));
}

void InstallDefaultTemplateLookup()
{
    // The store is asked at each call instead of a template being captured, because a reload
    // deletes the cues a captured pointer would refer to.
    SetDefaultTemplateLookup(
        [](int cueType) -> const CMainItem* { return TheCueTemplates().GetDefaultTemplate(cueType); });
}

namespace {

// Sung and read words are read from the back of the room: the default template of lyric
// and Bible cues carries a text format of its own, the words centred on the output at the
// stage display's text size. A bare new cue carries no format, so its words would keep
// the small top-left format every new text layout starts with.
void SetReadableWords(CMediaItem& cue)
{
    TextFormat& layout = cue.TextData;
    // The mask bits say which members of the format count; without them the size and the alignment
    // set here would be ignored.
    layout.cf.dwMask |= CFM_SIZE;
    layout.cf.yHeight = kDefaultWordsHeight;
    layout.pf.dwMask |= PFM_ALIGNMENT;
    layout.pf.wAlignment = PFA_CENTER;
    layout.AlignmentVert = kDefaultWordsAlignmentVert;
    cue.Foreground.TemplateFlags |= kTemplateLayout;
}

} // namespace

int WriteDefaultTemplates(const wxString& userDataFolder)
{
    const wxString folder = WithSlash(userDataFolder) + "V4/Plugins/Cue Templates/";
    // A folder that cannot be made gives 0, the same result as when every file already exists.
    if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return 0;
    int written = 0;
    for (int t = 0; t < kCueTypeCount; ++t) {
        if (!CueTypeHasTemplates(t))
            continue;
        const wxString path = folder + GetTemplateTypeName(t) + " - Default.cvt";
        if (wxFileName::FileExists(path))
            continue;
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(t, false);
        if (!cue)
            continue;
        cue->Template = "Default";
        if (t == CueTypeLyric || t == CueTypeBible)
            SetReadableWords(static_cast<CMediaItem&>(*cue));
        cue->CreateTime = cue->ModificationTime = static_cast<int64_t>(std::time(nullptr));
        CScriptDoc doc(true);
        doc.Cues.Add(cue.get());
        if (doc.OnSaveDocument(path))
            ++written;
        // The document was given a cue that the unique_ptr still owns. Emptying the list before
        // the document goes out of scope prevents a second delete, whether or not the save worked.
        doc.Cues.RemoveAll();
    }
    return written;
}
