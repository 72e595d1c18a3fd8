// The verdict on a benchmark figure against its limit: the word that ends the figure's line
// ("ok" or "MISSED", which scripts/run-benchmarks.sh reads), and the program's exit code,
// non-zero once any figure has missed. A figure whose limit the program's own steps cannot
// meet ends in "reported" instead: printed beside its limit with the reason, never a miss.
#pragma once

namespace benchverdict {

inline bool& AnyMissed()
{
    static bool missed = false;
    return missed;
}

// The word for a figure that held its limit or not; a miss is remembered for ExitCode().
inline const char* Verdict(bool held)
{
    if (!held)
        AnyMissed() = true;
    return held ? "ok" : "MISSED";
}

// The word for a figure reported beside a limit it is not held to.
inline const char* Reported() { return "reported"; }

inline const char* AtMost(double figure, double limit) { return Verdict(figure <= limit); }
inline const char* Below(double figure, double limit) { return Verdict(figure < limit); }
inline const char* AtLeast(double figure, double limit) { return Verdict(figure >= limit); }

// The program's exit code: its own failure code if it has one, else 1 when a figure missed.
inline int ExitCode(int failure = 0) { return failure != 0 ? failure : AnyMissed() ? 1 : 0; }

} // namespace benchverdict
