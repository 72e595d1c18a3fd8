// The state an undo step returns to; shared by the control's source files only.
#pragma once

#include "editor/TextControl.h"
#include "editor/TextDocument.h"

struct CTextControl::UndoState {
    CTextDocument doc;
    long selStart = 0;
    long selEnd = 0;
};
