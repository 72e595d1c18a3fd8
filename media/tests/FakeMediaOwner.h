// A cue as media records see it: a media cue of a given type.
#pragma once

#include "media/MediaOwner.h"

class FakeMediaOwner : public IMediaOwner {
public:
    explicit FakeMediaOwner(int cueType) : m_cueType(cueType) {}
    int GetCueType() const override { return m_cueType; }
    bool IsMediaItem() const override { return true; }
    bool IsTextItem() const override { return false; }
    bool IsScriptControl() const override { return false; }

private:
    int m_cueType;
};
