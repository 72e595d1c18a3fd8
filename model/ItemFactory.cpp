/*
 * Makes cue items from a cue type, an insert command, a chosen file, a binary record or an XML
 * element, and copies existing ones. New items come from CreateItemByCueType, which asks the
 * creators registered through SetItemCreator before the built-in classes. Copies use the class's
 * own Clone where it fits and otherwise a store and load of the binary record in memory. The
 * creators, the default template lookup and the insert services are shared state, so they must be
 * installed before the calls that should use them.
 */
#include "model/ItemFactory.h"

#include "model/BibleItem.h"
#include "model/CommentItem.h"
#include "model/KeyItem.h"
#include "model/LoadBudget.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/LoopItem.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"
#include "base/XmlExchange.h"
#include "platform/StringTable.h"
#include "media/MediaClassification.h"

#include <algorithm>
#include <map>
#include <typeinfo>

namespace {
DefaultTemplateLookupFn g_defaultTemplate = nullptr;
}

void SetDefaultTemplateLookup(DefaultTemplateLookupFn fn)
{
    g_defaultTemplate = fn;
}

namespace {

// Classes of this library by cue type; SetItemCreator can replace any of them.
std::unique_ptr<CMainItem> BuiltInItem(int cueType)
{
    switch (cueType) {
    case CueTypeImage: case CueTypeVideo: case CueTypeSound: case CueTypeAnimation: case CueTypeWeb:
        return std::make_unique<CMediaItem>(cueType);
    case CueTypePowerPoint:
        return std::make_unique<CPowerPointItem>();
    case CueTypePDF:
        return std::make_unique<CPDFItem>();
    case CueTypeScriptControl:
        return std::make_unique<CLoopItem>(ControlScript);
    case CueTypeSoundControl: {
        auto item = std::make_unique<CLoopItem>(ControlSound);
        // Only the sound control starts with this value; the script control above keeps what the
        // CLoopItem constructor sets.
        item->Advance = 5;
        return item;
    }
    case CueTypeSection:
        return std::make_unique<CSectionItem>();
    case CueTypeText:
        return std::make_unique<CTextItem>();
    case CueTypeBible:
        return std::make_unique<CBibleItem>();
    case CueTypeLyric:
        return std::make_unique<CLyricItem>();
    case CueTypeKey:
        return std::make_unique<CKeyItem>();
    default:
        // Every other number ends here, so this function never returns null; a null item can come
        // only from a registered creator.
        return std::make_unique<CCommentItem>();
    }
}

std::map<int, ItemCreatorFn>& Creators()
{
    // Built on first use, so a creator can be registered even while other static objects are still
    // being initialised.
    static std::map<int, ItemCreatorFn> creators;
    return creators;
}

} // namespace

ItemCreatorFn SetItemCreator(int cueType, ItemCreatorFn creator)
{
    auto& creators = Creators();
    ItemCreatorFn previous;
    auto it = creators.find(cueType);
    if (it != creators.end()) {
        previous = std::move(it->second);
        creators.erase(it);
    }
    // emplace does not overwrite an existing key, which is why the old entry is erased first.
    // Passing the returned creator back in later restores the earlier state.
    if (creator)
        creators.emplace(cueType, std::move(creator));
    return previous;
}

std::unique_ptr<CMainItem> CreateItemByCueType(int cueType, bool applyDefaults)
{
    auto& creators = Creators();
    auto it = creators.find(cueType);
    std::unique_ptr<CMainItem> item = it != creators.end() ? it->second() : BuiltInItem(cueType);
    if (!item)
        return nullptr;
    if (applyDefaults) {
        item->SetCurrentPage(-1);
        // The lookup uses the type that the made item reports, not the one asked for, so an item
        // that fell back to a comment takes the template of its actual type.
        if (g_defaultTemplate)
            ApplyTemplateToItem(item.get(), g_defaultTemplate(item->GetCueType()), true);
    }
    return item;
}

std::unique_ptr<CMainItem> CreateEmptyItemOfType(int cueType, const wxString& source, int32_t uniqueNumber)
{
    switch (cueType) {
    case CueTypeText: case CueTypeImage: case CueTypeVideo: case CueTypeSound: case CueTypeAnimation:
    case CueTypePowerPoint: case CueTypeWeb: case CueTypePDF:
        break;
    default:
        return nullptr;
    }
    // Made without defaults because the template is applied just below; the current page is
    // therefore not moved to -1 as it is in CreateItemByCueType.
    std::unique_ptr<CMainItem> item = CreateItemByCueType(cueType, false);
    if (!item)
        return nullptr;
    if (g_defaultTemplate)
        ApplyTemplateToItem(item.get(), g_defaultTemplate(cueType), true);
    // Number and source are set after the template, so the caller's values stand whatever the
    // template copied.
    item->UniqueNumber = uniqueNumber;
    if (!source.empty() && item->IsMediaItem())
        static_cast<CMediaItem&>(*item).SetContent(source, 0);
    return item;
}

namespace {

struct CommandEntry {
    int command;
    int cueType;
    int sourceKind;   // -1: none
};

// Several commands may share a cue type. Capture and DVD cues are both videos and differ only by
// the source kind.
constexpr CommandEntry kInsertCommands[] = {
    {32772, CueTypeText, -1}, {32795, CueTypeText, -1},
    {32773, CueTypeLyric, -1}, {32796, CueTypeLyric, -1},
    {32774, CueTypeImage, -1}, {32797, CueTypeImage, -1},
    {32775, CueTypeBible, -1}, {32798, CueTypeBible, -1},
    {32776, CueTypeVideo, -1}, {32799, CueTypeVideo, -1},
    {32777, CueTypeScriptControl, -1},
    {32778, CueTypeComment, -1},
    {32820, CueTypeSound, -1}, {32925, CueTypeSound, -1},
    {32997, CueTypeAnimation, -1}, {33033, CueTypeAnimation, -1},
    {33052, CueTypePowerPoint, -1}, {33053, CueTypePowerPoint, -1},
    {33055, CueTypeSection, -1},
    {33207, CueTypeKey, -1},
    {33357, CueTypeVideo, kSourceCapture}, {33361, CueTypeVideo, kSourceCapture},
    {33358, CueTypeVideo, kSourceDvd}, {33360, CueTypeVideo, kSourceDvd},
    {33383, CueTypeSoundControl, -1},
    {33428, CueTypeWeb, kSourceWeb},
    {40091, CueTypePDF, -1}, {40093, CueTypePDF, -1},
};

InsertCommandServices g_insertServices;

} // namespace

void SetInsertCommandServices(InsertCommandServices services)
{
    g_insertServices = std::move(services);
}

const InsertCommandServices& GetInsertCommandServices()
{
    return g_insertServices;
}

int CueTypeForCommand(int command, int* sourceKind)
{
    // Written before the search, so the caller also gets -1 when the command is not in the table.
    if (sourceKind)
        *sourceKind = -1;
    for (const CommandEntry& e : kInsertCommands) {
        if (e.command == command) {
            if (sourceKind)
                *sourceKind = e.sourceKind;
            return e.cueType;
        }
    }
    // The table's commands start at 32772, so a small number can be taken as a cue type itself: 8
    // gives 8, while 12 gives a comment.
    if (command >= 0 && command < kCueTypeCount && command != 11 && command != 12 && command != 16)
        return command;
    return CueTypeComment;
}

const char* const kDefaultWebAddress = "https://www.cantivo.org/";

int CreateItemForCommand(int command, CMainItemArray& list, bool allowMany)
{
    int sourceKind = -1;
    const int cueType = CueTypeForCommand(command, &sourceKind);
    std::unique_ptr<CMainItem> item;
    // A lyric cue skips the default template here and only gets the start position before its
    // first page.
    if (cueType == CueTypeLyric) {
        item = CreateItemByCueType(cueType, false);
        if (item)
            item->SetCurrentPage(-1);
    } else {
        item = CreateItemByCueType(cueType, true);
    }
    if (!item)
        return 0;
    // The chooser may append no cue, one or several, so the result is the growth of the list.
    const int before = list.GetSize();
    if (item->IsMediaItem() && item->GetCueType() != CueTypeText) {
        auto& media = static_cast<CMediaItem&>(*item);
        // Tested by cue type before the source kind, so a web cue requested directly by its type,
        // with source kind -1, also gets the start address.
        if (cueType == CueTypeWeb) {
            media.SetContent(kDefaultWebAddress, kSourceWeb);
        } else if (sourceKind == kSourceCapture) {
            // Without the service the device name is empty, but the cue still becomes a capture
            // cue.
            const wxString device = g_insertServices.firstCaptureDevice ? g_insertServices.firstCaptureDevice()
                                                                        : wxString();
            media.SetContent(device, kSourceCapture);
        } else if (sourceKind >= 0) {
            media.SetContent(wxString(), sourceKind);
        }
        // Only the chooser's cues reach the list; the made cue is their template.
        if (g_insertServices.itemsFromDialog) {
            // The made cue stays owned here and is destroyed on return, so the chooser must add
            // other cues and keep no reference to this one.
            g_insertServices.itemsFromDialog(media, list, command, allowMany);
            return list.GetSize() - before;
        }
        list.Add(item.release());
        return 1;
    }
    if (cueType == CueTypeSection)
        item->Expanded = 1;
    list.Add(item.release());
    return list.GetSize() - before;
}

std::unique_ptr<CMainItem> CreateItemForChosenFile(const CMainItem& templ, const wxString& path)
{
    std::unique_ptr<CMainItem> item = CloneItem(templ);
    auto* media = dynamic_cast<CMediaItem*>(item.get());
    if (!media)
        return item;
    const int fileType = MediaTypeToCueType(GetMediaType(path, false));
    const bool visual = fileType == CueTypeImage || fileType == CueTypeVideo || fileType == CueTypeAnimation;
    // An image template given a video file becomes a video cue. A sound template given the same
    // file stays a sound cue and takes the file on its soundtrack.
    if (visual && media->GetCueType() != CueTypeSound && media->GetCueType() != fileType) {
        // Read before StoredCueType changes, because the layout adjustment needs both the old and
        // the new type.
        const int oldType = media->GetCueType();
        media->StoredCueType = fileType;
        media->Foreground.AdjustLayoutForCueType(fileType, oldType);
    }
    const bool sound = media->GetCueType() == CueTypeSound;
    // Both casts name the common base class, so the result refers to the layer itself and not to a
    // converted copy.
    const CMediaData& from = sound ? static_cast<const CMediaData&>(media->Soundtrack)
                                   : static_cast<const CMediaData&>(media->Foreground);
    // The reference points into the layer that SetContent is about to change, so the marks are
    // copied out by value first.
    const int32_t playFrom = from.PlayFrom, playTo = from.PlayTo, thumb = from.PiconMark;
    media->SetContent(path, kSourceFile);
    // A slide count of zero or less is raised to one, so the presentation cue has at least one
    // slide.
    if (fileType == CueTypePowerPoint || fileType == CueTypePDF)
        SetPresentationSlideCount(*media, std::max(1, CallGetVerseCount(path)), path);
    CMediaData& layer = sound ? static_cast<CMediaData&>(media->Soundtrack) : static_cast<CMediaData&>(media->Foreground);
    // A file whose length could not be read brings no marks of its own.
    if (layer.PlayTo == 0) {
        // With template marks 10 and 50, a picture that leaves PlayTo at 0 gets 10 and 50 back,
        // while a video that set PlayTo to 900 keeps its own marks.
        layer.PlayFrom = playFrom;
        layer.PlayTo = playTo;
        layer.PiconMark = thumb;
    }
    return item;
}

int CreateItemsForChosenFiles(const CMainItem& templ, const std::vector<wxString>& paths, CMainItemArray& list)
{
    const int count = int(paths.size());
    // The range ends at the last index. With no paths the loop does not run and the result is 0.
    CStatusProgressScope progress(0, count - 1, wxString());
    int made = 0;
    for (int i = 0; i < count; ++i) {
        if (std::unique_ptr<CMainItem> cue = CreateItemForChosenFile(templ, paths[size_t(i)])) {
            list.Add(cue.release());
            ++made;
        }
        progress.Step(i);
    }
    return made;
}

std::unique_ptr<CMainItem> ReadItem(CArchive& ar, int version)
{
    int32_t cueType = 0;
    ar >> cueType;
    // Charged before the item is made, so a file over its budget is refused without creating it.
    CLoadBudget::Charge(1);
    std::unique_ptr<CMainItem> item = CreateItemByCueType(cueType, false);
    if (!item)
        throw CArchiveException(CArchiveException::genericException);
    item->Load(ar, version);
    // Runs after Load, because the layout values it bounds have just come from the file.
    item->BoundLayoutValues();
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
    // Takes the name and the parent rather than the node found above, which served only to learn
    // the cue type.
    item->ExchangeXml(name, false, parent, ctx);
    item->BoundLayoutValues();
    // Holds when the document named another type but a comment cue was made for it, as BuiltInItem
    // does for types outside its switch.
    if (item->GetCueType() == CueTypeComment && cueType != CueTypeComment)
        item->SetTitle(item->Title);
    return item;
}

namespace {

std::unique_ptr<CMainItem> CopyThroughRecord(const CMainItem& item)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        item.Store(ar, kCurrentItemVersion);
    }
    // The storing archive has closed and flushed by now; reading must start again at the first
    // byte.
    file.Seek(0);
    CArchive ar(&file, CArchive::load);
    // ReadItem charges one unit, so a copy made this way while a load budget is open counts
    // against that budget.
    return ReadItem(ar, kCurrentItemVersion);
}

} // namespace

std::unique_ptr<CMainItem> CopyItemByClass(const CMainItem& item)
{
    std::unique_ptr<CMainItem> copy = item.Clone();
    // A class that brings no copy of its own would come back as its base class.
    if (!copy || typeid(*copy) != typeid(item))
        return nullptr;
    return copy;
}

std::unique_ptr<CMainItem> CloneItem(const CMainItem& item)
{
    // A section's record carries its children, so the copy takes them along.
    if (item.GetCueType() != CueTypeSection) {
        if (std::unique_ptr<CMainItem> copy = CopyItemByClass(item))
            return copy;
    }
    std::unique_ptr<CMainItem> copy = CopyThroughRecord(item);
    // Set by hand after the load, so the copy matches the original in these two fields whatever
    // the record holds.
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
    // The record begins with the cue type, which Load expects to be consumed already. The value
    // itself is not used, since dest keeps its class.
    ar >> cueType;
    // Two media cues that are not text can differ in type within the same class, so the type is
    // carried over before Load runs.
    if (source.IsMediaItem() && !source.IsTextItem() && dest.IsMediaItem() && !dest.IsTextItem())
        static_cast<CMediaItem&>(dest).StoredCueType = static_cast<const CMediaItem&>(source).StoredCueType;
    dest.Load(ar, kCurrentItemVersion);
}

void GetTemplateLayerMasks(const CMainItem& templ, uint32_t& foreground, uint32_t& background, uint32_t& soundtrack)
{
    // Cleared first, so the caller gets defined masks even when the early return is taken.
    foreground = background = soundtrack = 0;
    if (!templ.IsMediaItem())
        return;
    const auto& m = static_cast<const CMediaItem&>(templ);
    foreground = static_cast<uint32_t>(m.Foreground.TemplateFlags);
    background = static_cast<uint32_t>(m.Background.TemplateFlags);
    soundtrack = static_cast<uint32_t>(m.Soundtrack.TemplateFlags);
}

std::unique_ptr<CMainItem> CreateColourCue(int commandId)
{
    std::unique_ptr<CMainItem> item = CreateItemByCueType(CueTypeImage, true);
    auto& media = static_cast<CMediaItem&>(*item);
    media.Background.SetSource(wxString(), kSourceColor, &media, kLayerBackground);
    media.TemplateModified = 0;
    // Other command ids keep the title and the colours that the steps above left. For the two
    // named ones both layers get the same colour, 0 or 0xFFFFFF.
    if (commandId == 33315 || commandId == 33316) {
        const bool black = commandId == 33315;
        media.SetTitle(black ? StringTable::Load(125) : StringTable::Load(124));
        const int32_t color = black ? 0 : 0xFFFFFF;
        media.Foreground.BackgroundColor = color;
        media.Background.BackgroundColor = color;
    }
    return item;
}
