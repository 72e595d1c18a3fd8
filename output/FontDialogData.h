// What the cue editor's text formatting palette asks of an edit window's text: whether a
// font size may be applied, the text control, and whether the text-effects command is
// offered.
#pragma once

class CTextControl;

class IFontDialogData {
public:
    virtual bool IsFontSizeAllowed(int points) = 0;
    // Created on first use.
    virtual CTextControl* GetTextControl() = 0;
    virtual bool AreEffectsAllowed() { return true; }

protected:
    ~IFontDialogData() = default;
};
