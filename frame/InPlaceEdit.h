// The commit of the script view's in-place editors: a cue's or a page's title, a cue's
// notes or a page's note, taken as one undo step. The editor windows live with the
// view; what the text does to the script is here, without a window.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>

class CEditingCommands;
class CItem;
class CLyricItem;

struct InPlaceEditTarget {
    CItem* entry = nullptr;   // the edited row's entry: a cue or a page row
    bool notes = false;       // the notes editor, else the title editor
};

// The song library keeps the texts of a lyric cue; the application installs the update.
using SongRecordUpdater = std::function<void(CLyricItem& song)>;

// The editor's text (CR LF pairs as line feeds) goes to the entry: a cue's title, a
// page's title (custom only when it differs from the page's generated label), a cue's
// notes, a page's note. One undo step, the document modified, the rows rebuilt. False
// when the script is locked or there is no entry.
bool CommitInPlaceText(CEditingCommands& editing, const InPlaceEditTarget& target, const wxString& text,
                       const SongRecordUpdater& updateSongRecord = {});
