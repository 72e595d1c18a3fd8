/*
 * Keeps the time points of a cue and converts them to and from XML and the binary archive. In
 * memory a point has its absolute start time, while both stored forms hold the time since the
 * previous point, so saving subtracts and loading adds up in list order. Both loaders replace the
 * points they had and check the stored count before reading points.
 */
#include "model/TimeTriggerSet.h"

#include "base/XmlExchange.h"
#include "platform/Archive.h"

int TimeBaseToLayer(int32_t timeBase)
{
    switch (timeBase) {
    case TimeBaseBackground: return 0;
    case TimeBaseForeground: return 1;
    case TimeBaseSoundtrack: return 2;
    default: return -1;
    }
}

void TimeTriggerSet::Clear()
{
    m_points.clear();
    TimeBase = TimeBaseClock;
}

void TimeTriggerSet::Add(int32_t startTime, int32_t command, int32_t page)
{
    // Points stay in the order they were added. Nothing sorts them, and both stored forms depend
    // on that order.
    m_points.push_back({startTime, command, page});
}

void TimeTriggerSet::ExchangeXml(const char* name, bool save, pugi::xml_node parent)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!save) {
        m_points.clear();
        // Scripts written before time triggers existed have no such element.
        if (!node) {
            TimeBase = TimeBaseClock;
            return;
        }
    }
    wxString media;
    ExchangeXmlString(media, "Media", save, node, true);
    ExchangeIntProperty(TimeBase, "MediaType", save, node, true);
    // A media type of 0 matches no time base, so it is read as the clock.
    if (!save && TimeBase == 0)
        TimeBase = TimeBaseClock;
    int32_t count = static_cast<int32_t>(m_points.size());
    ExchangeIntProperty(count, "TimepointsCount", save, node, true);
    if (save) {
        int32_t previous = 0;
        int i = 0;
        for (CTimeTriggerItemInfo& p : m_points) {
            std::string n = std::to_string(i++);
            // Starts of 1000, 2500 and 4000 are written as 1000, 1500 and 1500. A point earlier
            // than its predecessor gives a negative duration, which adds back to the same start.
            int32_t duration = p.StartTime - previous;
            previous = p.StartTime;
            ExchangeIntProperty(duration, "Timepoint" + n, true, node);
            ExchangeIntProperty(p.Command, "Command" + n, true, node);
            ExchangeIntProperty(p.Page, "Page" + n, true, node);
        }
        return;
    }
    // Every point has its own elements; a count beyond them cannot be real.
    const size_t children = CountXmlChildren(node);
    if (count < 0 || static_cast<size_t>(count) > children)
        throw CArchiveException(CArchiveException::genericException);
    int32_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        int32_t duration = 0;
        CTimeTriggerItemInfo p;
        ExchangeIntProperty(duration, "Timepoint" + n, false, node, true);
        start += duration;
        p.StartTime = start;
        if (!ExchangeIntProperty(p.Command, "Command" + n, false, node, true))
            p.Command = -3;
        if (!ExchangeIntProperty(p.Page, "Page" + n, false, node, true))
            p.Page = -2;
        // Command 0 is turned into the next cue without a page. The binary reader makes no such
        // change.
        if (p.Command == 0) {
            p.Command = -3;
            p.Page = -2;
        }
        m_points.push_back(p);
    }
}

void TimeTriggerSet::Write(CArchive& ar, int version) const
{
    if (version < 40)
        return;
    // This empty string holds the place of the media name, which Read takes in and drops.
    ar << wxString();
    ar << TimeBase;
    ar << static_cast<int32_t>(m_points.size());
    int32_t previous = 0;
    for (const CTimeTriggerItemInfo& p : m_points) {
        ar << static_cast<int32_t>(p.StartTime - previous);
        previous = p.StartTime;
        ar << p.Command << p.Page;
    }
}

void TimeTriggerSet::Read(CArchive& ar, int version)
{
    // An older archive has no data here, so nothing may be read and the set stays as it is.
    if (version < 40)
        return;
    m_points.clear();
    wxString media;
    ar >> media;
    ar >> TimeBase;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException);
    // A point takes 12 bytes, three 4-byte integers, so a count larger than the rest of the
    // archive is caught before the loop.
    ar.EnsureAvailable(static_cast<uint64_t>(count) * 12);
    int32_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t duration = 0;
        CTimeTriggerItemInfo p;
        ar >> duration >> p.Command >> p.Page;
        start += duration;
        p.StartTime = start;
        // A point at 0 ms is kept, as the XML form keeps it, so clones and undo copies
        // do not lose it.
        m_points.push_back(p);
    }
}
