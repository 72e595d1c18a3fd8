// What one file being read may make. Most records pay for every slide with bytes of
// their own, but some claim slides that take none (the page count of the oldest text
// cues), so a few hundred bytes could ask for thousands of slides. While a budget is
// open, the cues and slides that the readers make are counted against a floor plus
// one for every eight bytes of the file (no real record holds a cue or slide in fewer),
// the slides that take no bytes also against one for every byte of the file (no real
// record of an old text cue, some two hundred bytes, had more pages), and a file that
// asks for more is refused as damaged.
#pragma once

#include <cstdint>

class CLoadBudget {
public:
    // Room for the largest single record that a file may hold on its own.
    static constexpr uint64_t kFloor = 10000;
    static constexpr uint64_t kBytesPerUnit = 8;
    // Slides that no bytes stand for (old page counts): at most one for each byte of the
    // file, and never more than five times the largest record.
    static constexpr uint64_t kUnbackedLimit = 50000;

    explicit CLoadBudget(uint64_t fileBytes);
    ~CLoadBudget();
    CLoadBudget(const CLoadBudget&) = delete;
    CLoadBudget& operator=(const CLoadBudget&) = delete;

    // Counts cues or slides about to be made against the open budget (nothing when
    // none is open); raises the generic archive exception before they are made when
    // the file asks for more than it may.
    static void Charge(uint64_t units);
    // The same for slides that take no bytes of the file.
    static void ChargeUnbacked(uint64_t units);

    uint64_t Left() const { return m_left; }

private:
    uint64_t m_left;
    uint64_t m_unbackedLeft;
    CLoadBudget* m_outer;
};
