// Items of our own for the property grids of the cue editor. Each shows a value bound
// to a variable of its builder and writes it back as soon as the user changes the item;
// it never owns the variable. Text that does not read leaves the bound value as it was.
// The number-like items step with the grid's spin editor.
#pragma once

#include "controls/PropertyItemRules.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/textctrl.h>

#include <cstdint>

// Registers the grid's additional editors (the spin editor); call once before use.
void RegisterPropertyItemEditors();

// A number-like item: an integer value in the grid, shown and read as its own text.
class CCustomSpinItem : public wxIntProperty {
public:
    CCustomSpinItem(const wxString& label, int* bound, int value);
    wxValidator* DoGetValidator() const override { return nullptr; }
    void OnSetValue() override;
    int* GetBound() const { return m_bound; }

protected:
    // The bound value that a grid value stands for.
    virtual int ToBound(int value) const { return value; }
    int* m_bound;
};

// A duration "00:00:00", clamped to 0..maximum; one spin step is a second.
class CCustomTimeItemSpin : public CCustomSpinItem {
public:
    CCustomTimeItemSpin(const wxString& label, int* bound, int maximum);
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    wxVariant AddSpinStepValue(long stepScale) const override;
    void RefreshFromBoundValue();

private:
    int m_maximum;
};

// Seconds with tenths ("%6.1f"), read as decimal seconds; one step is 100 ms, the range
// 100 ms to 9999.99 s.
class CCustomMillisecondsItemSpin : public CCustomSpinItem {
public:
    CCustomMillisecondsItemSpin(const wxString& label, int* bound);
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    wxVariant AddSpinStepValue(long stepScale) const override;
};

// A time of day; in twelve-hour mode the value folds into 12 hours and hour 0 shows 12.
class CCustomItemSpinDayTime : public CCustomSpinItem {
public:
    CCustomItemSpinDayTime(const wxString& label, int* bound);
    void SetTwelveHour(bool on);
    int GetTimeValue() const;
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    wxVariant AddSpinStepValue(long stepScale) const override;
    void RefreshFromBoundValue();

private:
    bool m_twelveHour = false;
};

// A value from 0 to a maximum shown as a step count 0 to 10; read-only for maximum 0.
class CCustomItemSpeedSpin : public CCustomSpinItem {
public:
    CCustomItemSpeedSpin(const wxString& label, int* bound);
    void SetMaximum(int maximum);
    void OnSetValue() override;
    wxVariant AddSpinStepValue(long stepScale) const override;

private:
    SpeedItemState m_state;
};

// A length in twips shown as output pixels; typing more than four digits beeps and keeps
// the first four.
class CCustomTwipsItemSpin : public CCustomSpinItem {
public:
    CCustomTwipsItemSpin(const wxString& label, int* bound);
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;

protected:
    int ToBound(int value) const override { return OutputPixelsToTwips(value); }
};

// A length in twips no more than total - partner - offset; empty while unset.
class CCustomTwipsMinMaxItemSpin : public CCustomSpinItem {
public:
    CCustomTwipsMinMaxItemSpin(const wxString& label, int* bound, int* partner, int offset, int total);
    // The limits again from the partner's present value (at every selection).
    void RecomputeMaximum();
    int GetMaximumPixels() const { return m_maxPixels; }
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;

protected:
    int ToBound(int value) const override { return OutputPixelsToTwips(value); }

private:
    int* m_partner;
    int m_offset;
    int m_total;
    int m_maxTwips = 0;
    int m_maxPixels = 0;
};

// A colour shown and typed as RRGGBB.
class CCustomItemColorCombo : public wxColourProperty {
public:
    CCustomItemColorCombo(const wxString& label, uint32_t color, uint32_t* bound);
    wxString ColourToString(const wxColour& col, int index, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    void OnSetValue() override;

private:
    uint32_t* m_bound;
};

// A face name from the screen's scalable fonts; an empty value with the tip "Multiple"
// when the selection has several faces (a null or empty bound face).
class CCustomItemFontCombo : public wxEnumProperty {
public:
    CCustomItemFontCombo(const wxString& label, wxString* boundFace);
    void OnSetValue() override;

private:
    wxString* m_bound;
};

// The drawing of a three-state check value (10 = mixed) in its rectangle.
void DrawThreeStateCheck(wxWindow* window, wxDC& dc, const wxRect& valueRect, bool readOnly, bool threeState,
                         int value);

// The grid's copy edit: remembers its selection when it loses the focus.
class CInplaceEditCopy : public wxTextCtrl {
public:
    CInplaceEditCopy(wxWindow* parent, wxWindowID id, const wxString& value = wxString());
    long GetStoredSelectionStart() const { return m_selStart; }
    long GetStoredSelectionEnd() const { return m_selEnd; }

private:
    long m_selStart = 0;
    long m_selEnd = 0;
};
