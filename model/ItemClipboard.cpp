/*
 * Turns cue lists into byte blocks and back through the list's Serialize, and sorts dropped file
 * paths into scripts, cues and refusals. CanAcceptDroppedFiles only classifies paths, while
 * ItemsFromDroppedFiles makes the cues through the item factory. Both use IsScriptFile and
 * CueTypeOfPath, where a negative cue type means that the path makes no cue.
 */
#include "model/ItemClipboard.h"

#include "media/MediaClassification.h"
#include "model/ItemFactory.h"
#include "platform/Paths.h"

#include <memory>

const char* const kScriptClipboardFormat = "Cantivo Script";
const char* const kSubitemClipboardFormat = "Cantivo Subitem Format";

std::vector<uint8_t> CopyToSharedMemory(const CMainItemArray& items)
{
    CMemFile file(4096);
    {
        // The archive must be destroyed before Detach, since it flushes its buffered bytes into
        // the file when it closes.
        CArchive ar(&file, CArchive::store);
        const_cast<CMainItemArray&>(items).Serialize(ar);
    }
    return file.Detach();
}

void ReadFromSharedMemory(const std::vector<uint8_t>& block, CMainItemArray& list)
{
    CMemFile file(block.data(), block.size());
    CArchive ar(&file, CArchive::load);
    list.Serialize(ar);
}

std::vector<uint8_t> ItemToGlobal(const CMainItem& item)
{
    CMainItemArray one;
    one.Add(const_cast<CMainItem*>(&item));
    std::vector<uint8_t> block = CopyToSharedMemory(one);
    // The list held the caller's own item, not a copy, so it is emptied before its destructor
    // runs.
    one.RemoveAll();
    return block;
}

bool IsScriptFile(const wxString& path)
{
    return HasExtension(path, "cvk") || HasExtension(path, "cvm") || HasExtension(path, "box");
}

namespace {

int CueTypeOfPath(const wxString& path)
{
    return MediaTypeToCueType(GetMediaType(path, true));
}

} // namespace

wxString ItemsFromDroppedFiles(const std::vector<wxString>& paths, CMainItemArray& list)
{
    for (const wxString& path : paths) {
        if (path.length() > 260)
            continue;
        // Cues added for earlier paths stay in the list: a picture, a script and a second picture
        // give one cue and the script's path.
        if (IsScriptFile(path))
            return path;
        const int cueType = CueTypeOfPath(path);
        if (cueType < 0)
            continue;
        if (std::unique_ptr<CMainItem> cue = CreateEmptyItemOfType(cueType, path, -1))
            list.Add(cue.release());
    }
    return wxString();
}

bool CanAcceptDroppedFiles(const std::vector<wxString>& paths, int mode)
{
    // Also lets front() and back() below rely on at least one path.
    if (paths.empty())
        return false;
    const bool singleScript = paths.size() == 1 && IsScriptFile(paths.front());
    auto anyOfType = [&paths](std::initializer_list<int> types) {
        for (const wxString& p : paths) {
            const int t = CueTypeOfPath(p);
            for (int want : types)
                if (t == want)
                    return true;
        }
        return false;
    };
    switch (mode) {
    // Only the last path decides, but a script there must be the sole path.
    case 0: {
        const wxString& last = paths.back();
        if (IsScriptFile(last))
            return paths.size() == 1;
        return CueTypeOfPath(last) >= 0;
    }
    case 1:
        return paths.size() == 1 && CueTypeOfPath(paths.front()) >= 0;
    case 2:
        return singleScript || anyOfType({CueTypeVideo, CueTypeAnimation});
    case 3:
        return singleScript || anyOfType({CueTypeSound});
    case 4:
        return paths.size() == 1 && CueTypeOfPath(paths.front()) == CueTypeWeb;
    case 5:
        for (const wxString& p : paths)
            if (!HasExtension(p, "txt") && !HasExtension(p, "usr") && !HasExtension(p, "doc") &&
                !HasExtension(p, "rtf"))
                return false;
        return true;
    default:
        return false;
    }
}
