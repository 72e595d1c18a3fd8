/*
 * Implements what all cues share: binary and XML records, page stepping, template application,
 * multiple-selection merging and the owning pointer list. Stored data takes two routes, a
 * positional binary archive, which also serves for deep copies, and named XML properties.
 * Subclasses extend both through the virtual methods and call back into the main part. The list
 * colours, the deletion hook and a per-thread count that silences the hook are the state shared
 * between items. The list holds raw pointers, so who deletes an item is decided by whether
 * DeleteAll or RemoveAll is called.
 */
#include "model/Item.h"

#include "model/ItemFactory.h"
#include "base/XmlExchange.h"

#include <ctime>
#include <memory>

const wxString kMergeMixedText = " ";

CueListColors::CueListColors()
{
    for (int t = 0; t < kCueTypeCount; ++t) {
        CueColor[t] = t == CueTypeScriptControl ? 0xFFCC00 : t == CueTypeComment ? 0x0099FF : 0xFFFFFF;
        CueSkip[t] = 0;
    }
    CueSkip[CueTypeComment] = 1;
    CueSkip[CueTypeScriptControl] = 1;
}

COLORREF CueListColors::TypeColor(int cueType) const
{
    // Page rows (-1) and end-of-section rows (-2) have negative types, so the range check keeps
    // them from indexing the array and gives them white.
    return cueType >= 0 && cueType < kCueTypeCount ? CueColor[cueType] : 0xFFFFFF;
}

bool CueListColors::SkipsType(int cueType) const
{
    return cueType >= 0 && cueType < kCueTypeCount && CueSkip[cueType] != 0;
}

CueListColors& GetCueListColors()
{
    static CueListColors colors;
    return colors;
}

// ---------------------------------------------------------------------------
// CItem

CItem::CItem(const CItem& other) : CObject(), Index(other.Index), Parent(nullptr) {}

namespace {
std::function<void(const CItem*)>& ItemDeletingHook()
{
    // Built on first use, so the hook can be installed or consulted during static initialisation
    // too.
    static std::function<void(const CItem*)> hook;
    return hook;
}

// A count rather than a flag, so scopes may nest: the hook stays silent until the outermost scope
// on this thread ends.
thread_local int t_privateItemScopes = 0;
} // namespace

CPrivateItemsScope::CPrivateItemsScope()
{
    ++t_privateItemScopes;
}

CPrivateItemsScope::~CPrivateItemsScope()
{
    --t_privateItemScopes;
}

void SetItemDeletingHook(std::function<void(const CItem*)> hook)
{
    ItemDeletingHook() = std::move(hook);
}

CItem::~CItem()
{
    // Tested before the hook is touched, because a private item may die on a thread that must not
    // run it. Derived destructors have already finished here, so the hook may use the pointer as
    // an identity but must not call the item's pure virtual methods.
    if (t_privateItemScopes > 0)
        return;
    if (const auto& hook = ItemDeletingHook())
        hook(this);
}

pugi::xml_node CItem::ExchangeXml(const std::string&, bool, pugi::xml_node, const XmlExchangeContext&)
{
    return pugi::xml_node();
}

void CItem::Store(CArchive& ar, int version) const
{
    if (version >= 40)
        ar << Index;
}

void CItem::Load(CArchive& ar, int version)
{
    // Older records carry no index; reading one would shift every field after it.
    if (version >= 40)
        ar >> Index;
}

// ---------------------------------------------------------------------------
// CMainItem

CMainItem::CMainItem()
{
    const int64_t now = static_cast<int64_t>(::time(nullptr));
    CreateTime = now;
    ModificationTime = now;
}

CMainItem::CMainItem(const CMainItem& other) = default;

wxString CMainItem::GetName() const
{
    return CueNameType == 0 ? GetDefaultName() : Title;
}

void CMainItem::SetTitle(const wxString& title)
{
    Title = title;
    // A title equal to the default name switches back to type 0, so GetName follows the default
    // name again if that changes later.
    CueNameType = title == GetDefaultName() ? 0 : 1;
}

void CMainItem::Store(CArchive& ar, int version) const
{
    StoreMainPart(ar, version);
}

void CMainItem::Load(CArchive& ar, int version)
{
    LoadMainPart(ar, version);
}

void CMainItem::StoreMainPart(CArchive& ar, int version) const
{
    // The record has no field names: order and types here must match LoadMainPart exactly. Title
    // is not part of it.
    CItem::Store(ar, version);
    ar << UniqueNumber << CurrentPage << NotShowOneSubcue << AutoExpand << AutoCollapse;
    ar << CreateTime << ModificationTime << TemplateModified;
    ar << Template;
    ar << HideThumbnails << CueNameType << TemplateFlags;
    ar << TemplateDescription;
}

void CMainItem::LoadMainPart(CArchive& ar, int version)
{
    CItem::Load(ar, version);
    ar >> UniqueNumber >> CurrentPage >> NotShowOneSubcue >> AutoExpand >> AutoCollapse;
    ar >> CreateTime >> ModificationTime >> TemplateModified;
    ar >> Template;
    ar >> HideThumbnails >> CueNameType >> TemplateFlags;
    ar >> TemplateDescription;
}

pugi::xml_node CMainItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                      const XmlExchangeContext& ctx)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node)
        throw CArchiveException(CArchiveException::genericException);
    if (save) {
        int32_t type = GetCueType();
        // Files below version 40 know sound control cues as 12, so 14 is translated on the way
        // out.
        if (ctx.version < 40 && type == CueTypeSoundControl)
            type = 12;
        ExchangeIntProperty(type, "CueType", true, node);
    }
    ExchangeXmlString(Title, "Title", save, node);
    ExchangeTime(CreateTime, "CreateTime", save, node);
    ExchangeTime(ModificationTime, "ModificationTime", save, node);
    ExchangeTime(TemplateModified, "TemplateModified", save, node);
    ExchangeXmlString(Template, "Template", save, node);
    ExchangeIntProperty(AutoExpand, "AutoExpand", save, node);
    ExchangeIntProperty(AutoCollapse, "AutoCollapse", save, node);
    ExchangeIntProperty(NotShowOneSubcue, "NotShowOneSubcue", save, node);
    ExchangeIntProperty(HideThumbnails, "HideThumbnails", save, node);
    ExchangeIntProperty(CueNameType, "CueNameType", save, node);
    int32_t flags = static_cast<int32_t>(TemplateFlags);
    ExchangeIntProperty(flags, "TemplateFlags", save, node);
    // Saving only reads the cue: documents of one cue may be composed side by side.
    if (!save)
        TemplateFlags = static_cast<uint32_t>(flags);
    ExchangeXmlString(TemplateDescription, "TemplateDescription", save, node, true);
    if (ctx.version >= 40) {
        int32_t unique = UniqueNumber;
        if (ExchangeIntProperty(unique, "UniqueNumber", save, node, true) && !save)
            UniqueNumber = unique;
    }
    return node;
}

int32_t CMainItem::GetNextPageIndex() const
{
    // Computes the wrapped successor without moving: with three pages, 2 gives 0, and -1 also
    // gives 0.
    int32_t next = CurrentPage + 1;
    return next < GetPageCount() ? next : 0;
}

int32_t CMainItem::StepBack()
{
    // Stops at -1, the position before the first page.
    CurrentPage = std::max<int32_t>(-1, CurrentPage - 1);
    return CurrentPage;
}

int32_t CMainItem::NextPage()
{
    if (CurrentPage < 0)
        CurrentPage = 0;
    // Stays on the last page instead of wrapping. With no pages the limit is -1, so the cue ends
    // up before the first page.
    CurrentPage = std::min<int32_t>(CurrentPage + 1, GetPageCount() - 1);
    return CurrentPage;
}

int32_t CMainItem::NextPageWrap()
{
    if (CurrentPage < 0)
        CurrentPage = 0;
    CurrentPage += 1;
    if (CurrentPage >= GetPageCount())
        CurrentPage = 0;
    return CurrentPage;
}

void CMainItem::ApplyTemplate(uint32_t flags, uint32_t, uint32_t, uint32_t, const CMainItem* templ,
                              bool applyNow, bool fromTemplateRun)
{
    // During a template run a cue that is not ready is left wholly untouched; a direct call goes
    // ahead whatever applyNow says.
    if (!templ || (fromTemplateRun && !applyNow))
        return;
    TemplateFlags = flags;
    if (flags & TemplateFlagTitle) {
        Title = templ->Title;
        CueNameType = templ->CueNameType;
    }
    if (flags & TemplateFlagListAndSkip) {
        Expanded = templ->Expanded;
        AutoExpand = templ->AutoExpand;
        AutoCollapse = templ->AutoCollapse;
        NotShowOneSubcue = templ->NotShowOneSubcue;
        HideThumbnails = templ->HideThumbnails;
    }
    Template = templ->Template;
    // Keeps the template's own modification time, not the time of applying, so it identifies the
    // state of the template that was used.
    TemplateModified = templ->ModificationTime;
}

namespace {

template <typename T>
void MergeValue(T& mine, T& others, bool collect, T mixed)
{
    // While collecting, AutoExpand values 1 and 0 turn into the marker 2, which then stays for the
    // rest of the selection. Writing back skips a marker, so each cue keeps its own value where
    // they differed.
    if (collect) {
        if (mine != others)
            mine = mixed;
    } else if (mine != mixed) {
        others = mine;
    }
}

} // namespace

int CMainItem::MergeSettings(CMainItem& other, bool collect, int)
{
    if (collect) {
        // An empty title is the mixed marker here, so the write-back below never empties a cue's
        // title.
        if (Title != other.Title)
            Title.clear();
        if (Template != other.Template)
            Template = kMergeMixedText;
        // Gathers the union of the flags; unlike the values below, it is not written back.
        TemplateFlags |= other.TemplateFlags;
    } else {
        if (!Title.empty())
            other.Title = Title;
    }
    MergeValue(CueNameType, other.CueNameType, collect, kMergeMixedNumber);
    MergeValue(AutoExpand, other.AutoExpand, collect, kMergeMixedFlag);
    MergeValue(AutoCollapse, other.AutoCollapse, collect, kMergeMixedFlag);
    MergeValue(NotShowOneSubcue, other.NotShowOneSubcue, collect, kMergeMixedFlag);
    MergeValue(HideThumbnails, other.HideThumbnails, collect, kMergeMixedFlag);
    MergeValue(ModificationTime, other.ModificationTime, collect, int64_t{0});
    MergeValue(TemplateModified, other.TemplateModified, collect, int64_t{0});
    // Compared before assigning, so 8 is reported only for a cue whose template name really
    // changes.
    if (!collect && Template != kMergeMixedText && Template != other.Template) {
        other.Template = Template;
        return 8;
    }
    return 0;
}

void CMainItem::InsertChild(CMainItem* child, int position)
{
    // A plain cue cannot hold children and passes the request up to its section; at top level
    // nothing happens and the child remains the caller's.
    if (Parent)
        Parent->InsertChild(child, position);
}

bool HasPictureContent(const CItem* item)
{
    if (!item)
        return false;
    switch (item->GetCueType()) {
    case CueTypeText: case CueTypeBible: case CueTypeImage: case CueTypeVideo: case CueTypeLyric:
    case CueTypeAnimation: case CueTypePowerPoint: case CueTypeWeb: case CueTypePDF: case CueTypePageRow:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// CMainItemArray

CItem* CMainItemArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return m_items[static_cast<size_t>(index)];
}

CItem* CMainItemArray::GetAtOrNull(int index) const
{
    return index < 0 || index >= GetSize() ? nullptr : m_items[static_cast<size_t>(index)];
}

int CMainItemArray::Add(CItem* item)
{
    m_items.push_back(item);
    return GetSize() - 1;
}

void CMainItemArray::InsertAt(int index, CItem* item)
{
    if (index < 0 || index > GetSize())
        throw CInvalidArgException();
    m_items.insert(m_items.begin() + index, item);
}

void CMainItemArray::RemoveAt(int index, int count)
{
    if (index < 0 || count < 0 || index + count > GetSize())
        throw CInvalidArgException();
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
}

void CMainItemArray::DeleteAll()
{
    // Each delete also runs the deletion hook, unless a private scope is open on this thread.
    for (CItem* item : m_items)
        delete item;
    m_items.clear();
    m_items.shrink_to_fit();
}

void CMainItemArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_items.size());
        for (CItem* item : m_items)
            item->Store(ar, kCurrentItemVersion);
        return;
    }
    int32_t count = 0;
    ar >> count;
    // Each record holds at least its cue type.
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException);
    // Checked before reserving, so a damaged count cannot cause a huge allocation: 1000 items need
    // at least 4000 bytes. The 64-bit product cannot overflow.
    ar.EnsureAvailable(static_cast<uint64_t>(count) * 4);
    // Items gather in a local list first, so a failed read deletes the partial set and leaves this
    // list as it was. Success appends; existing items stay.
    std::vector<CItem*> items;
    items.reserve(static_cast<size_t>(count));
    try {
        for (int32_t i = 0; i < count; ++i)
            items.push_back(ReadItem(ar, kCurrentItemVersion).release());
    } catch (...) {
        for (CItem* item : items)
            delete item;
        throw;
    }
    m_items.insert(m_items.end(), items.begin(), items.end());
}

void CMainItemArray::CopyFromByArchive(CMainItemArray& dest, const CMainItemArray& source, bool keepIndexAndParent)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        // Serialize is non-const because it also loads; when storing it only reads the list.
        const_cast<CMainItemArray&>(source).Serialize(ar);
    }
    file.Seek(0);
    CMainItemArray copy;
    CArchive ar(&file, CArchive::load);
    copy.Serialize(ar);
    // The old items go only after the whole copy has been read, so a failure before this point
    // leaves dest intact.
    dest.DeleteAll();
    for (int i = 0; i < copy.GetSize(); ++i) {
        CItem* item = copy.GetAt(i);
        if (keepIndexAndParent && i < source.GetSize()) {
            item->Index = source.GetAt(i)->Index;
            // CItem's record holds no parent, so it is carried over by position and points to the
            // source's section, not to a copy of it.
            item->Parent = source.GetAt(i)->Parent;
        }
        dest.Add(item);
    }
    // dest owns the items now; this drops the pointers without deleting them.
    copy.RemoveAll();
}

void ApplyTemplateToItem(CMainItem* item, const CMainItem* templ, bool force)
{
    if (!item || !templ)
        return;
    uint32_t fg = 0, bg = 0, st = 0;
    GetTemplateLayerMasks(*templ, fg, bg, st);
    // A cue with sub-items that stands on page 2 is passed over unless forced; one at -1, or
    // without sub-items, takes the template at once.
    bool applyNow = force || !item->HasSubItems() || item->CurrentPage == -1;
    item->ApplyTemplate(templ->TemplateFlags, fg, bg, st, templ, applyNow, true);
}
