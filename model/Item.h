// Root classes of every script entry: CItem (rows of the script view and cues) and
// CMainItem (a cue of a script), with the owning cue list CMainItemArray.
#pragma once

#include "media/MediaOwner.h"
#include "model/LoopCommand.h"
#include "platform/Archive.h"

#include <pugixml.hpp>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Cue types, as stored in files, the clipboard and templates.
enum CueTypeId : int {
    CueTypeText = 0,
    CueTypeBible = 1,
    CueTypeImage = 2,
    CueTypeVideo = 3,
    CueTypeSound = 4,
    CueTypeLyric = 5,
    CueTypeComment = 6,
    CueTypeScriptControl = 7,
    CueTypeAnimation = 8,
    CueTypePowerPoint = 9,
    CueTypeSection = 10,
    CueTypeDvdIcon = 11,       // icon type of a DVD video cue
    CueTypeCaptureIcon = 12,   // icon type of a live-capture video cue; 12 stands for 14 in old files
    CueTypeWeb = 13,
    CueTypeSoundControl = 14,
    CueTypeKey = 15,
    CueTypePDF = 17,
    CueTypePageRow = -1,
    CueTypeEndSection = -2,
};
constexpr int kCueTypeCount = 18;

// Format versions of item records: 40 current; 30 the version 3.5 files; below that
// the old binary script files.
constexpr int kCurrentItemVersion = 40;

// Markers of the working item of a multiple selection.
constexpr int32_t kMergeMixedFlag = 2;
constexpr int32_t kMergeMixedNumber = 2147483647;
constexpr int32_t kMergeMixedSigned = -1;
extern const wxString kMergeMixedText;   // a single blank

using COLORREF = uint32_t;

// List colours of the script view and the per-type skip switches. The options record
// keeps them (as "<Type>CueColor", "<Type>CueSkip", "SkippedCueColor" ...) and copies
// them here when it loads or applies, so the model needs no link to the application.
struct CueListColors {
    COLORREF CueColor[kCueTypeCount];
    int32_t CueSkip[kCueTypeCount];
    COLORREF SkippedCueColor = 0xC0C0C0;
    COLORREF FaultCueColor = 0x808080;
    COLORREF FiredCueColor = 0x00FFFF;
    CueListColors();
    COLORREF TypeColor(int cueType) const;
    bool SkipsType(int cueType) const;
};
CueListColors& GetCueListColors();

class CMainItem;

// Context of an XML exchange: the document's version and the folder that relative
// media paths are resolved against.
struct XmlExchangeContext {
    int version = kCurrentItemVersion;
    wxString mediaFolder;
};

class CItem;

// Called with every item about to be deleted (before its memory goes); the application
// installs it so windows showing an item they do not own forget it.
void SetItemDeletingHook(std::function<void(const CItem*)> hook);

// While one lives, items deleted on its thread skip that hook: the items a reader makes
// for itself and drops, on whatever thread, were never shown to anyone, and the hook
// reads windows that only the interface thread may touch.
class CPrivateItemsScope {
public:
    CPrivateItemsScope();
    ~CPrivateItemsScope();
    CPrivateItemsScope(const CPrivateItemsScope&) = delete;
    CPrivateItemsScope& operator=(const CPrivateItemsScope&) = delete;
};

class CItem : public CObject, public IMediaOwner {
public:
    CItem() = default;
    CItem(const CItem& other);
    CItem& operator=(const CItem&) = delete;
    // Tells the item-deletion hook first, so nothing that shows the item keeps it.
    ~CItem() override;

    // Two-way XML; returns the item's element (null for rows that are never stored).
    virtual pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                       const XmlExchangeContext& ctx);
    virtual void DetachChildren() {}
    virtual wxString GetName() const { return wxString(); }
    virtual wxString GetNotesText() const { return wxString(); }
    int GetCueType() const override = 0;
    virtual bool CanFire() const { return false; }
    bool IsMediaItem() const override { return false; }
    virtual bool IsVideo() const { return false; }
    bool IsTextItem() const override { return false; }
    virtual bool IsPresentation() const { return false; }
    virtual bool IsMultiPage() const { return false; }
    virtual bool IsDBItem() const { return false; }
    virtual bool HasSubItems() const { return false; }
    virtual bool IsVisual() const { return false; }
    virtual bool HasThumbnail() const { return false; }
    virtual COLORREF GetStateColor() const = 0;
    virtual COLORREF GetTypeColor() const = 0;
    virtual int HasBackground() const { return -1; }
    virtual int HasSoundtrack() const { return -1; }
    // The cue type that heads every stored record is written by the class's Store and
    // read by the item reader before Load.
    virtual void Store(CArchive& ar, int version) const;
    virtual void Load(CArchive& ar, int version);
    virtual bool HasCueData() const { return false; }
    virtual bool IsPreNotesItem() const { return false; }
    bool IsScriptControl() const override { return false; }
    virtual int32_t GetUniqueNumber() const { return 0; }
    virtual void SetCurrentPage(int32_t) {}

    int32_t Index = 0;                 // place in the flat cue list of the document
    CMainItem* Parent = nullptr;       // owning section; null at top level and in copies
};

// Template flag bits.
constexpr uint32_t TemplateFlagTitle = 1;
constexpr uint32_t TemplateFlagListAndSkip = 2;
constexpr uint32_t TemplateFlagNotesAndFormat = 4;

class CMainItem : public CItem {
public:
    CMainItem();
    CMainItem(const CMainItem& other);

    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    wxString GetName() const override;
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    int32_t GetUniqueNumber() const override { return UniqueNumber; }
    void SetCurrentPage(int32_t page) override { CurrentPage = page; }

    virtual wxString GetDefaultName() const = 0;
    // A copy by the class's copy constructor (every field of the class, Parent null);
    // null for a class without a copy of its own, which CloneItem then copies through
    // its binary record.
    virtual std::unique_ptr<CMainItem> Clone() const { return nullptr; }
    virtual bool UsesMediaFile() const { return false; }
    // Brings the sizes, margins and positions read from a file within what the text
    // layout holds (kMaxLayoutTwips), before anything computes with them.
    virtual void BoundLayoutValues() {}
    // Copies the parts of `templ` selected by the flags; see ApplyTemplateToItem.
    virtual void ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                               uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                               bool fromTemplateRun);
    virtual bool IsNotSound() const { return false; }
    virtual int GetIconType() const { return GetCueType(); }
    virtual bool HasValidMedia(int /*show*/) const { return true; }
    virtual void RefreshSource() {}
    virtual void FindMissingMedia() {}
    virtual int32_t GetPageCount() const { return 0; }
    virtual int32_t GetDisplayPageCount() const { return 0; }
    virtual int IsCurrentPageContinuation() const { return -1; }
    virtual int32_t GetNextPageIndex() const;
    virtual int32_t StepBack();
    // Multiple-selection merge: collect gathers the common values of `other` into this
    // working item; otherwise the edited common values are written into `other`.
    // Returns a change mask (8: the template name changed).
    virtual int MergeSettings(CMainItem& other, bool collect, int reserved = 0);
    virtual void InsertChild(CMainItem* child, int position);
    virtual int32_t IncreaseIndex(int32_t n) { Index += n; return n; }
    virtual int32_t DecreaseIndex(int32_t n) { Index -= n; return n; }

    // Page stepping.
    int32_t NextPage();
    int32_t NextPageWrap();
    // The current page, or `noneValue` when it is negative (before the first page).
    int32_t GetCurrentPage(bool allowNone) const { return CurrentPage < 0 ? (allowNone ? CurrentPage : 0) : CurrentPage; }
    int32_t GetPageCountOrOne() const { return std::max<int32_t>(1, GetPageCount()); }
    void SetTitle(const wxString& title);

    wxString Title;
    int32_t Expanded = 0;
    int32_t AutoExpand = 1;
    int32_t AutoCollapse = 1;
    int32_t NotShowOneSubcue = 1;
    int32_t HideThumbnails = 0;
    int32_t CueNameType = 0;
    wxString TemplateDescription;
    int64_t CreateTime = 0;
    int64_t ModificationTime = 0;
    int64_t TemplateModified = 0;
    wxString Template;
    CLoopCommand LoopCommand;
    int32_t ParentUniqueNumber = -1;
    int32_t UniqueNumber = -1;
    int32_t CurrentPage = 0;
    uint32_t TemplateFlags = 0;

protected:
    // Writes the record of CMainItem itself (after the cue type and title of the subclass).
    void StoreMainPart(CArchive& ar, int version) const;
    void LoadMainPart(CArchive& ar, int version);
};

// True for cue types that have a picture to show (and for page rows).
bool HasPictureContent(const CItem* item);

// Applies a template item to an item (nothing for a null item or template).
void ApplyTemplateToItem(CMainItem* item, const CMainItem* templ, bool force);

// The owning list of cue items. The list never deletes its items by itself: the owner
// calls DeleteAll. A list that only carries items is destroyed without it.
class CMainItemArray {
public:
    CMainItemArray() = default;
    CMainItemArray(const CMainItemArray&) = delete;
    CMainItemArray& operator=(const CMainItemArray&) = delete;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    CItem* GetAt(int index) const;         // invalid-argument outside the list
    CItem* GetAtOrNull(int index) const;
    CItem* operator[](int index) const { return GetAt(index); }
    int Add(CItem* item);
    void InsertAt(int index, CItem* item);
    void RemoveAt(int index, int count = 1);   // does not delete
    void RemoveAll() { m_items.clear(); }
    void DeleteAll();
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // The count, then every item's record at version 40.
    void Serialize(CArchive& ar);
    // Replaces `dest` by a deep copy of `source` through the binary record.
    static void CopyFromByArchive(CMainItemArray& dest, const CMainItemArray& source, bool keepIndexAndParent);

private:
    std::vector<CItem*> m_items;
};
