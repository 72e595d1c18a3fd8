// Which built-in item an edit command opens in the cue properties box, the page and view
// the box starts on, and the edited copy taken back into the item on Apply.
#pragma once

class CBuiltInItems;
class CMainItem;

struct BuiltInEditTarget {
    enum Kind { None, Panic, Key } kind = None;
    int rank = 0;
};

// 33236 Logo, 32817 Black, 32819 Bars; 33232 and 33233 keyed items 0 and 1; 33234 and
// 33235 the keyed item of `index`. Any other command or an index out of range: None.
BuiltInEditTarget ChooseBuiltInEditTarget(int command, int index);
CMainItem* FindBuiltInItem(CBuiltInItems& items, BuiltInEditTarget target);

struct BuiltInBoxOpening {
    int page = 0;
    int viewMode = -1;   // -1 keeps the box's mode
    int slide = -1;      // the item's page the box shows; -1 the cue as a whole
};
// Keyed items open on the Foreground page in Advanced view; a panic cue on the
// Foreground page when it is a text cue, else on the Cue page. On the Foreground page
// the item's current page shows, at least the first: a new cue has none, and without
// one the preview takes no typing.
BuiltInBoxOpening ChooseBuiltInBoxOpening(BuiltInEditTarget target, int cueType, int currentPage = -1);

// The copy's content goes into the built-in item that is `opened` (compared, never
// reached through: it may be gone). False when no built-in item is `opened`.
bool TakeEditedBuiltInCopy(CBuiltInItems& items, const CMainItem* opened, const CMainItem& copy);
