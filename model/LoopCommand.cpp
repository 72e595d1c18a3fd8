/*
 * Keeps a cue's control command in two stored forms, a binary record and an XML element, and works
 * out its start window and display name. Store and Load pass a writing or a reading callable to
 * the same field list, so one order serves both directions; the time triggers follow that list.
 * The XML form writes all groups whatever the control type is, but reads back just the group
 * ControlType selects, plus the time triggers. ControlType therefore has to be read before
 * anything that depends on it.
 */
#include "model/LoopCommand.h"

#include "model/ControlFieldsXml.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"

#include <ctime>

namespace {

// One field list for both directions of the binary record.
template <typename Ar, typename R>
void SerializeFields(Ar& io, R& r, int version)
{
    io(r.Go);
    io(r.PlayTimes);
    // Records below version 30 end here; on loading, the remaining members keep the values they
    // already had.
    if (version < 30)
        return;
    io(r.Infinity);
    io(r.ControlType);
    io(r.StartActionAt);
    io(r.StartThrough);
    io(r.StartPending);
    // When loading, ControlType has just been read above, so the switch follows the group the
    // record really contains.
    switch (r.ControlType) {
    case ControlSound:
        io(r.Action); io(r.Volume); io(r.bIsFade); io(r.FadeTime); io(r.UID); io(r.Page);
        break;
    case ControlFile:
        io(r.TypeFileAction); io(r.bAskMeFirst); io(r.bAutoSave);
        break;
    case ControlDialog:
        io(r.Message); io(r.FilePath); io(r.CloseToEnd); io(r.TimeCloseAfter); io(r.MessageMode);
        break;
    case ControlKeyOut:
        io(r.TransNumber); io(r.SubTrans); io(r.Grain); io(r.StepDelay);
        break;
    default:
        break;
    }
}

} // namespace

void CLoopCommand::Store(CArchive& ar, int version) const
{
    auto out = [&ar](const auto& v) { ar << v; };
    SerializeFields(out, *this, version);
    if (version >= 30 && ControlType == ControlTimeTrigger)
        TBMTrigger.Write(ar, version);
}

void CLoopCommand::Load(CArchive& ar, int version)
{
    auto in = [&ar](auto& v) { ar >> v; };
    SerializeFields(in, *this, version);
    // SerializeFields has to run first: it fills the ControlType tested here.
    if (version >= 30 && ControlType == ControlTimeTrigger)
        TBMTrigger.Read(ar, version);
}

void CLoopCommand::ExchangeXml(const char* name, bool save, pugi::xml_node cueElement, int version)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, cueElement);
    if (!node)
        throw CArchiveException(CArchiveException::genericException);
    ExchangeIntProperty(ControlType, "ControlType", save, node);
    if (save || ControlType == ControlScript) {
        ExchangeIntProperty(Go, "Go", save, node);
        ExchangeIntProperty(PlayTimes, "PlayTimes", save, node);
        ExchangeIntProperty(Infinity, "Infinity", save, node);
        if (save) {
            int32_t goUnique = -2;
            ExchangeIntProperty(goUnique, "GoUnique", save, node);
        }
        ExchangeIntProperty(StartActionAt, "StartActionAt", save, node);
        ExchangeIntProperty(StartThrough, "StartThrough", save, node);
    }
    if (save || ControlType == ControlSound) {
        ExchangeIntProperty(Action, "Action", save, node);
        if (!save) {
            // The sound target is looked up in the cue's element, not in this record's own node.
            CueReference ref{UID, Page};
            ExchangeCueReference(ref, false, cueElement, version);
            UID = ref.UniqueNumber;
            Page = ref.Page;
        }
        ExchangeSoundLevelXml(*this, save, node);
    }
    if (save || ControlType == ControlFile)
        ExchangeFileControlXml(*this, save, node);
    if (save || ControlType == ControlDialog)
        ExchangeDialogControlXml(*this, save, node);
    if (save || ControlType == ControlKeyOut)
        ExchangeKeyOutXml(*this, save, node);
    TBMTrigger.ExchangeXml("TBMTrigger", save, node);
    // The sound's cue is named in the cue's own element, after this one: written once
    // this one is complete, so the document is made in its order. Saving only reads: one
    // cue may be composed on several threads at once.
    if (save) {
        CueReference ref{UID, Page};
        ExchangeCueReference(ref, true, cueElement, version);
    }
}

void SetStartTimes(CLoopCommand& record, int32_t startActionAt, int32_t startThrough)
{
    record.StartActionAt = startActionAt;
    if (startThrough != -1)
        record.StartThrough = startThrough;
    time_t now = ::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::tm midnight = tm;
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    // -1 lets mktime decide whether daylight saving was in force at midnight, which can differ
    // from now on a changeover day.
    midnight.tm_isdst = -1;
    long elapsed = static_cast<long>(difftime(now, mktime(&midnight)));
    // StartThrough is in milliseconds and elapsed in seconds. With 3600000 the limit is 3600: at
    // 00:59:59 elapsed is 3599 and the window is pending, at 01:00:00 it is not. When -1 was
    // passed, the limit kept from before is used.
    record.StartPending = elapsed < record.StartThrough / 1000 ? 1 : 0;
}

wxString GetControlTypeName(const CLoopCommand& record)
{
    switch (record.ControlType) {
    case ControlNone: return "none";
    case ControlScript: return StringTable::Load(177);
    case ControlSound: return StringTable::Load(178);
    case ControlKeyOut: return StringTable::Load(60086);
    case ControlFile: return StringTable::Load(60087);
    case ControlDialog: return StringTable::Load(60088);
    case ControlTimeTrigger: return StringTable::Load(60089);
    default: return wxString();
    }
}
