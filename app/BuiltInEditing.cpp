/*
 * Takes an edit command from the menu number to the changed item: the command becomes a kind and
 * rank, these give the item and the page the box opens on, and on Apply the copy goes back into
 * the item with the address that was opened. Content is copied in place when the cue types match,
 * so pointers to the item stay good; a panic cue of another type is replaced.
 */
#include "app/BuiltInEditing.h"

#include "app/BuiltInItems.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/Item.h"
#include "model/MediaItem.h"

#include <algorithm>
#include <memory>

namespace {
// The position is the panic rank, so the order must match the slots: 32817 stands at 1 and gives
// Panic, 1.
constexpr int kPanicEditCommands[CBuiltInItems::kPanicCount] = {33236, 32817, 32819};
constexpr int kPageCue = 0;
constexpr int kPageForeground = 1;
constexpr int kViewAdvanced = 2;
} // namespace

BuiltInEditTarget ChooseBuiltInEditTarget(int command, int index)
{
    for (int rank = 0; rank < CBuiltInItems::kPanicCount; ++rank)
        if (kPanicEditCommands[rank] == command)
            return {BuiltInEditTarget::Panic, rank};
    switch (command) {
    case 33232: return {BuiltInEditTarget::Key, 0};
    case 33233: return {BuiltInEditTarget::Key, 1};
    case 33234:
    case 33235:
        // Checked here because KeyItem uses the rank as an array index without a check of its own.
        if (index >= 0 && index < CBuiltInItems::kKeyCount)
            return {BuiltInEditTarget::Key, index};
        return {};
    default: return {};
    }
}

CMainItem* FindBuiltInItem(CBuiltInItems& items, BuiltInEditTarget target)
{
    switch (target.kind) {
    case BuiltInEditTarget::Panic: return &items.PanicItem(target.rank);
    case BuiltInEditTarget::Key: return &items.KeyItem(target.rank);
    default: return nullptr;
    }
}

BuiltInBoxOpening ChooseBuiltInBoxOpening(BuiltInEditTarget target, int cueType, int currentPage)
{
    const int firstShown = std::max(0, currentPage);
    if (target.kind == BuiltInEditTarget::Key)
        return {kPageForeground, kViewAdvanced, firstShown};
    if (cueType == CueTypeText)
        return {kPageForeground, -1, firstShown};
    return {kPageCue, -1, -1};
}

bool TakeEditedBuiltInCopy(CBuiltInItems& items, const CMainItem* opened, const CMainItem& copy)
{
    if (!opened)
        return false;
    for (int rank = 0; rank < CBuiltInItems::kPanicCount; ++rank) {
        CMediaItem& item = items.PanicItem(rank);
        if (opened != &item)
            continue;
        if (copy.GetCueType() == item.GetCueType()) {
            CloneByArchive(copy, item);
        } else {
            // The archive carries one kind's fields only: another kind takes the slot whole.
            std::unique_ptr<CMainItem> clone = CloneItem(copy);
            // The clone is released only after the cast has succeeded; otherwise its own pointer
            // still frees it.
            if (auto* media = dynamic_cast<CMediaItem*>(clone.get())) {
                clone.release();
                // This destroys the old cue: `item` and `opened` must not be used after it.
                items.SetPanicItem(rank, std::unique_ptr<CMediaItem>(media));
            }
        }
        return true;
    }
    for (int rank = 0; rank < CBuiltInItems::kKeyCount; ++rank) {
        CKeyItem& item = items.KeyItem(rank);
        if (opened != &item)
            continue;
        if (copy.GetCueType() == item.GetCueType())
            CloneByArchive(copy, item);
        return true;
    }
    return false;
}
