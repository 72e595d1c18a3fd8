// The Soundtrack page's grid: the sound under the cue or its current page, its in and
// out points with their fades, how often it plays, its volume and whether it ends with
// the cue or page. The timing items exist for a sound file only.
#pragma once

#include "cueeditor/grid/gui/GridBuilder.h"

class CMediaData;
class CMediaItem;

enum : unsigned {
    kSTMedia = 51836, kSTType = 140, kSTInFrame = 10018, kSTFadeIn = 10019, kSTFadeInDuration = 10020,
    kSTPlayTimes = 10012, kSTMute = 10077, kSTClipVolume = 32915, kSTOutFrame = 10021, kSTFadeOut = 10022,
    kSTFadeOutDuration = 10023, kSTEndWith = 10024,
};

class CPropertiesSTGridBuilder : public CCuePropertiesGridBuilder {
public:
    ~CPropertiesSTGridBuilder() override;

    void BuildContentCategory(wxString caption) override;
    void BuildFormatCategory(wxString caption) override;
    void BuildInCategory(wxString caption) override;
    void BuildPlayCategory(wxString caption) override;
    void BuildOutCategory(wxString caption) override;
    void BuildControlCategory(wxString caption) override;
    void Build() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;

    CMediaData* GetEditedMedia() const { return m_media; }

private:
    bool IsFile() const;

    CMediaData* m_media = nullptr;
    wxPGProperty* m_inFrame = nullptr;
    wxPGProperty* m_outFrame = nullptr;
};
