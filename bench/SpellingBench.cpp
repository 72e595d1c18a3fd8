// Spelling: Debian's en_US and es_ES dictionaries opened (target 60 ms each), and a
// 5,000-word text without unknown words walked through (target 15 ms).
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "editor/SpellChecker.h"
#include "editor/SpellSession.h"
#include "editor/TextControl.h"

#include <cstdio>
#include <memory>

// Times the spelling checker on its own and then through an editor control, with no window shown
// by this code. The first part opens a new checker per round and lets it go in a separate step
// given to Measure. The second part opens one checker, loads a generated text into the control and
// starts a new session on both in each round. The dictionary and the text are prepared outside the
// timing, so the walk alone is measured.
int main()
{
    using benchtiming::Measure;
    for (const char* dictionary : {"/usr/share/hunspell/en_US.dic", "/usr/share/hunspell/es_ES.dic"}) {
        // The open alone: a checker is let go when its spell check ends, not when it opens.
        std::unique_ptr<SpellCheckerLib::CSpellChecker> opened;
        const auto open = Measure(
            5,
            [&] {
                opened = std::make_unique<SpellCheckerLib::CSpellChecker>();
                opened->OpenDictionary(dictionary);
            },
            [&] { opened.reset(); });
        std::printf("open %s: median %.1f ms, worst %.1f ms (target 60) %s\n", dictionary, open.median, open.worst,
                    benchverdict::AtMost(open.median, 60));
    }

    SpellCheckerLib::CSpellChecker checker;
    checker.OpenDictionary("/usr/share/hunspell/en_US.dic");
    const char* const words[] = {"amazing", "grace", "how", "sweet", "the", "sound", "that", "saved", "a",
                                 "wretch", "like", "me", "I", "once", "was", "lost", "but", "now", "am", "found"};
    wxString text;
    // The 20 words repeat 250 times, and a line break follows every twelfth word, first at i = 11.
    for (int i = 0; i < 5000; ++i) {
        text += words[i % std::size(words)];
        text += (i % 12 == 11) ? "\n" : " ";
    }
    CTextControl control;
    control.Create(true, true);
    control.LoadText(text, FileTypeWideText, false);
    int unknown = 0;
    const auto check = Measure(7, [&] {
        SpellSession session;
        session.checker = &checker;
        session.control = &control;
        // A search that finds nothing has to go through the whole text. One that finds a word
        // stops there and its time would look too good, so such rounds are counted and the result
        // line says so.
        if (StartSpellRange(session, 0, control.GetTextLength()) && FindNextMisspelling(session))
            ++unknown;
    });
    std::printf("check 5000 known words: median %.1f ms, worst %.1f ms (target 15)%s %s\n", check.median, check.worst,
                unknown ? " - an unknown word was found" : "", benchverdict::AtMost(check.median, 15));
    return benchverdict::ExitCode();
}
