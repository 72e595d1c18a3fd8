// What a media record needs to know of the cue that owns it. Cues implement it, so the
// media records never depend on the cue classes.
#pragma once

class IMediaOwner {
public:
    virtual int GetCueType() const = 0;
    virtual bool IsMediaItem() const = 0;
    virtual bool IsTextItem() const = 0;
    virtual bool IsScriptControl() const = 0;

protected:
    ~IMediaOwner() = default;
};
