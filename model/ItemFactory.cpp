#include "model/ItemFactory.h"

#include "model/CommentItem.h"
#include "model/MediaItem.h"
#include "model/XmlExchange.h"

namespace {
DefaultTemplateLookupFn g_defaultTemplate = nullptr;
}

void SetDefaultTemplateLookup(DefaultTemplateLookupFn fn)
{
    g_defaultTemplate = fn;
}

void CCommentItem::Store(CArchive& ar, int version) const
{
    ar << static_cast<int32_t>(CueTypeComment);
    if (version >= 30)
        StoreMainPart(ar, version);
    ar << Title;
}

void CCommentItem::Load(CArchive& ar, int version)
{
    if (version < 30)
        CueNameType = 1;
    else
        LoadMainPart(ar, version);
    ar >> Title;
}

std::unique_ptr<CMainItem> CreateItemByCueType(int cueType, bool applyDefaults)
{
    std::unique_ptr<CMainItem> item;
    switch (cueType) {
    case CueTypeImage: case CueTypeVideo: case CueTypeSound: case CueTypeAnimation: case CueTypeWeb:
        item = std::make_unique<CMediaItem>(cueType);
        break;
    case CueTypePowerPoint:
        item = std::make_unique<CPowerPointItem>();
        break;
    case CueTypePDF:
        item = std::make_unique<CPDFItem>();
        break;
    // Text, Bible, lyric, script-control, section, sound-control and key cues have no
    // class in this library yet.
    case CueTypeText: case CueTypeBible: case CueTypeLyric: case CueTypeScriptControl:
    case CueTypeSection: case CueTypeSoundControl: case CueTypeKey:
        return nullptr;
    default:
        item = std::make_unique<CCommentItem>();
        break;
    }
    if (applyDefaults) {
        item->SetCurrentPage(-1);
        if (g_defaultTemplate)
            ApplyTemplateToItem(item.get(), g_defaultTemplate(item->GetCueType()), true);
    }
    return item;
}

std::unique_ptr<CMainItem> ReadItem(CArchive& ar, int version)
{
    int32_t cueType = 0;
    ar >> cueType;
    std::unique_ptr<CMainItem> item = CreateItemByCueType(cueType, false);
    if (!item)
        throw CArchiveException(CArchiveException::genericException);
    item->Load(ar, version);
    return item;
}

std::unique_ptr<CMainItem> ReadItemXml(const std::string& name, pugi::xml_node parent, const XmlExchangeContext& ctx)
{
    pugi::xml_node node = ExchangeXmlNode(name, false, parent);
    if (!node)
        throw CArchiveException(CArchiveException::genericException);
    int32_t cueType = 0;
    ExchangeIntProperty(cueType, "CueType", false, node);
    if (ctx.version < 40 && cueType == 12)
        cueType = CueTypeSoundControl;
    std::unique_ptr<CMainItem> item = CreateItemByCueType(cueType, false);
    if (!item)
        throw CArchiveException(CArchiveException::genericException);
    item->ExchangeXml(name, false, parent, ctx);
    if (item->GetCueType() == CueTypeComment && cueType != CueTypeComment)
        item->SetTitle(item->Title);
    return item;
}

std::unique_ptr<CMainItem> CloneItem(const CMainItem& item)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        item.Store(ar, kCurrentItemVersion);
    }
    file.Seek(0);
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CMainItem> copy = ReadItem(ar, kCurrentItemVersion);
    copy->Index = item.Index;
    copy->Expanded = item.Expanded;
    return copy;
}

void CloneByArchive(const CMainItem& source, CMainItem& dest)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        source.Store(ar, kCurrentItemVersion);
    }
    file.Seek(0);
    CArchive ar(&file, CArchive::load);
    int32_t cueType = 0;
    ar >> cueType;
    if (source.IsMediaItem() && !source.IsTextItem() && dest.IsMediaItem() && !dest.IsTextItem())
        static_cast<CMediaItem&>(dest).StoredCueType = static_cast<const CMediaItem&>(source).StoredCueType;
    dest.Load(ar, kCurrentItemVersion);
}

void GetTemplateLayerMasks(const CMainItem& templ, uint32_t& foreground, uint32_t& background, uint32_t& soundtrack)
{
    foreground = background = soundtrack = 0;
    if (!templ.IsMediaItem())
        return;
    const auto& m = static_cast<const CMediaItem&>(templ);
    foreground = static_cast<uint32_t>(m.Foreground.TemplateFlags);
    background = static_cast<uint32_t>(m.Background.TemplateFlags);
    soundtrack = static_cast<uint32_t>(m.Soundtrack.TemplateFlags);
}
