#include "model/ScriptFile.h"

#include "model/ItemFactory.h"
#include "model/LoadBudget.h"
#include "model/MediaItem.h"
#include "model/StatusProgress.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

bool CountsTwiceInBinaryScript(const CItem* item)
{
    const auto* media = dynamic_cast<const CMediaItem*>(item);
    return media && media->GetCueType() == CueTypeVideo && media->Soundtrack.SourceType == kSourceFile;
}

namespace {

struct TagEntry {
    const char* tag;
    int32_t version;
};

constexpr TagEntry kTags[] = {
    {"QLS4", 25}, {"QLB4", 25}, {"QLS3", 20}, {"QLB3", 20},
    {"QLS2", 11}, {"QLB2", 11}, {"QLS1", 10}, {"QLB1", 10},
};

} // namespace

void ExchangeCueListArchive(CArchive& ar, CMainItemArray& cues, int32_t& version, const wxString& fileName,
                            int64_t fileTime)
{
    if (ar.IsStoring()) {
        const bool box = Paths::ExtensionOf(fileName).Lower() == ".box";
        ar.Write(box ? "QLB4" : "QLS4", 4);
        // The cues are written in the form the tag announces, whatever form they were
        // read from: an older file saved again is read back in the newer form.
        version = kTags[0].version;
        if (!box)
            ar << wxString();
        uint32_t count = 0;
        for (CItem* item : cues)
            count += CountsTwiceInBinaryScript(item) ? 2 : 1;
        ar << count;
        CStatusProgressScope progress(0, static_cast<int>(count) - 1, "Save cues");
        int position = 0;
        for (CItem* item : cues) {
            progress.Step(position++);
            item->Store(ar, version);
        }
        return;
    }
    // Cues and slides made from the file are bounded by its size.
    CLoadBudget budget(ar.Remaining());
    char tag[4];
    ar.Read(tag, 4);
    const TagEntry* found = nullptr;
    for (const TagEntry& e : kTags)
        if (std::memcmp(tag, e.tag, 4) == 0)
            found = &e;
    if (!found)
        throw CArchiveException(CArchiveException::genericException);
    version = found->version;
    if (tag[2] == 'S') {
        wxString name;
        ar >> name;
    }
    uint32_t count = 0;
    ar >> count;
    CStatusProgressScope progress(0, static_cast<int>(std::min<uint32_t>(count, INT32_MAX)) - 1, "Load cues");
    CMainItemArray read;
    try {
        // Every record is at least its cue type, so a damaged count ends at the file's end.
        for (uint32_t n = 0; n < count; ++n) {
            progress.Step(static_cast<int>(n));
            std::unique_ptr<CMainItem> cue = ReadItem(ar, version);
            if (CountsTwiceInBinaryScript(cue.get()))
                --count;
            cue->CreateTime = cue->ModificationTime = fileTime;
            read.Add(cue.release());
        }
    } catch (...) {
        read.DeleteAll();
        throw;
    }
    for (CItem* item : read)
        cues.Add(item);
    read.RemoveAll();
}
