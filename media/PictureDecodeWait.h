// Pictures whose result is kept, not just shown (a cue's thumbnail), wait for their
// decode however long it takes: a picture still decoding would be kept missing.
#pragma once

// While one lives on a thread, the large pictures that thread loads are waited for
// without the window's time limit.
class CUnhurriedPictureDecode {
public:
    CUnhurriedPictureDecode();
    ~CUnhurriedPictureDecode();
    CUnhurriedPictureDecode(const CUnhurriedPictureDecode&) = delete;
    CUnhurriedPictureDecode& operator=(const CUnhurriedPictureDecode&) = delete;

    static bool IsActive();

private:
    bool m_previous;
};
