// Small scripts for the script view's tests, built by hand: cues numbered and titled
// "cue <n>", added at the end or into a section, the script renumbered after each.
#pragma once

#include "model/CommentItem.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <memory>
#include <vector>

// The typed helpers make a cue, fill in what is particular to its kind and pass it to Add, which
// sets the common fields, releases it into the section or the document and returns a plain pointer
// that owns nothing. A section has to be added before its cues, as they take its pointer.
class ScriptBuilder {
public:
    explicit ScriptBuilder(CMainScriptDoc& doc) : m_doc(doc) {}

    template <class T>
    T* Add(std::unique_ptr<T> cue, int32_t uid, CSectionItem* section = nullptr)
    {
        cue->UniqueNumber = uid;
        cue->CueNameType = 1;
        cue->Title = wxString::Format("cue %d", uid);
        T* raw = cue.get();
        if (section) {
            // Counted before the insertion, so the cue lands just behind the present children: a
            // section at 4 with two children gives 4 + 1 + 2 = 7.
            raw->Index = section->Index + 1 + section->Children.GetSize();
            section->InsertChild(cue.release());
        } else {
            m_doc.Cues.Add(cue.release());
        }
        m_doc.RenumberCues();
        return raw;
    }
    CCommentItem* Comment(int32_t uid, CSectionItem* section = nullptr)
    {
        return Add(std::make_unique<CCommentItem>(), uid, section);
    }
    CSectionItem* Section(int32_t uid) { return Add(std::make_unique<CSectionItem>(), uid); }
    CLyricItem* Lyric(int32_t uid, const std::vector<CVerse>& pages, CSectionItem* section = nullptr)
    {
        auto cue = std::make_unique<CLyricItem>();
        // Leaves exactly the given pages, whatever a new cue starts with; an empty list gives a
        // cue without slides.
        cue->Slides.RemoveAll();
        for (const CVerse& p : pages)
            cue->Slides.Add(p);
        cue->CurrentPage = 0;
        return Add(std::move(cue), uid, section);
    }
    CLoopItem* SoundControl(int32_t uid, int32_t target, CSectionItem* section = nullptr)
    {
        auto cue = std::make_unique<CLoopItem>(ControlSound);
        cue->SoundReference.UniqueNumber = target;
        cue->SoundOrdinal = 99;
        return Add(std::move(cue), uid, section);
    }

private:
    // Held by reference, so the document must outlive the builder.
    CMainScriptDoc& m_doc;
};
