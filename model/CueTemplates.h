// The cue templates: for every cue type the templates read from the template folder
// (each file a script holding one cue) and the name of the type's default template,
// with the open template galleries that show them.
#pragma once

#include "model/Item.h"

#include <wx/string.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CMediaItem;

// The name of a cue type in template file names and in the default-name profile keys
// ("Text", "Script Control"; empty for types 16 and 17).
wxString GetTemplateTypeName(int cueType);
// Cue types that have templates (not comments, sections, disc and feed icons, keys, 16).
bool CueTypeHasTemplates(int cueType);
// The folder part of a path, up to and including its last separator.
wxString GetFolderOfPath(const wxString& path);
// A template's file name in a folder (ending with a separator): type name + " - " +
// the name (made safe for a file name when asked) + ".cvt".
wxString TemplateFileNameIn(const wxString& folder, int cueType, const wxString& name, bool makeSafe);
// The same in the program's template folder.
wxString GetTemplateFileName(int cueType, const wxString& name, bool makeSafe);

// The missing-media search of one template read. Made once per read, so each folder
// tree is walked once.
class ITemplateMediaCheck {
public:
    virtual ~ITemplateMediaCheck() = default;
    // Looks for the template's missing media; true when the cue changed.
    virtual bool Check(CMediaItem& templ) = 0;
    bool Cancelled = false;        // no further template is searched in this read
    bool DeleteTemplate = false;   // the user asked to leave the last one out
};

// An open template gallery. Galleries register themselves while they are open.
class ITemplateGallery {
public:
    virtual ~ITemplateGallery() = default;
    // The cue type of the attached cue; -1 with no cue attached.
    virtual int GetAttachedCueType() const = 0;
    // Fills its list again from the store (the old template cues are gone).
    virtual void RefillTemplates() = 0;
    // After a refresh of the whole store: the host's turn to reattach or reapply.
    virtual void OnTemplatesRefreshed() {}
};

// What the store needs of the options and the media search; each entry may be empty.
struct CueTemplateEnvironment {
    std::function<wxString()> templatesFolder;
    std::function<void(const wxString&)> setTemplatesFolder;
    // The user data folder ("$(MyCanta)" in template files).
    std::function<wxString()> userDataFolder;
    // Sets the song synchronisation mode and returns the one it replaces.
    std::function<int(int)> exchangeSynchronize;
    std::function<std::unique_ptr<ITemplateMediaCheck>(const wxString& templatesFolder)> makeMediaCheck;
};

class CCueTemplateStore {
public:
    CCueTemplateStore();
    ~CCueTemplateStore();
    CCueTemplateStore(const CCueTemplateStore&) = delete;
    CCueTemplateStore& operator=(const CCueTemplateStore&) = delete;

    void SetEnvironment(CueTemplateEnvironment environment) { m_env = std::move(environment); }
    // Where the default names live (the settings record); null: the store's own.
    void SetDefaultNameStorage(std::array<wxString, kCueTypeCount>* names);
    std::array<wxString, kCueTypeCount>& DefaultTemplateNames() { return *m_defaultNames; }

    // Reads the template folder into the lists (which it does not empty first) and
    // settles the default names.
    void ReadTemplates();
    // Empties the lists, reads them again and refills every open gallery, so that none
    // keeps a template cue of the old read. The cue type is that of the template that
    // was written (-1: the folder changed).
    void ReloadTemplates(int cueType);
    // Refills every open gallery and lets its host react.
    void RefreshOpenTemplateGalleries();
    // Empties all lists (the template cues are deleted).
    void Clear();

    // The templates of a type, in the order the folder was read.
    const CMainItemArray& GetTemplates(int cueType) const;
    CMainItem* FindTemplate(int cueType, const wxString& name) const;
    CMainItem* GetDefaultTemplate(int cueType) const;
    bool IsDefaultTemplate(const CMainItem* cue) const;
    bool IsTemplateOutdated(const CMainItem* cue) const;

    // The template folder, ending with '/'.
    wxString GetTemplatesFolder() const;
    // Template folder + type name + " - " + the name made safe + ".cvt".
    wxString GetTemplateFileName(int cueType, const wxString& name) const;
    // Writes the template cue alone into its file (creating the folder when asked),
    // then reloads the templates of its type. The cue stays the caller's.
    bool WriteTemplateFile(CMainItem& templ, bool createFolder);

    void RegisterGallery(ITemplateGallery* gallery);
    void UnregisterGallery(ITemplateGallery* gallery);

private:
    void ReadTypeTemplates(int cueType, const wxString& folder, const wxString& userData,
                           ITemplateMediaCheck* mediaCheck);

    std::array<CMainItemArray, kCueTypeCount> m_lists;
    std::array<wxString, kCueTypeCount> m_ownDefaultNames;
    std::array<wxString, kCueTypeCount>* m_defaultNames;
    std::vector<ITemplateGallery*> m_galleries;
    CueTemplateEnvironment m_env;
};

// The program's one template store.
CCueTemplateStore& TheCueTemplates();

// The fallback default among a type's templates, in read order.
void ApplyDefaultCandidateRule(wxString& candidate, const wxString& name);

// Applies the default template of the item's cue type (force).
void ApplyDefaultTemplate(CMainItem* item);
// Applies the template of that name and the item's type; nothing for a null item, an
// empty name or a name no template has.
void ApplyTemplateByName(CMainItem* item, const wxString& name, bool force);
// A template picked in a gallery: to the whole cue or its current page.
void ApplyTemplateToCue(CMainItem* cue, CMainItem* templ, bool wholeCue);
// New cues of the item factory take their type's default template from the store.
void InstallDefaultTemplateLookup();

// The text format of the lyric and Bible "Default" templates: centred across and down
// the output, at this height.
inline constexpr int32_t kDefaultWordsHeight = 720;       // twips: 36 point
inline constexpr int32_t kDefaultWordsAlignmentVert = 2;  // centre

// A "Default" template for every cue type that has templates, each a new cue of its
// type, written into "<userDataFolder>V4/Plugins/Cue Templates/" (made when missing);
// the lyric and Bible ones carry the text format above. A template file already there is
// kept. Returns the number of files written.
int WriteDefaultTemplates(const wxString& userDataFolder);
