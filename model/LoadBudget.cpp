/*
 * Counts the cues and slides made while a file is read; open budgets nest per thread, and charges
 * go to the innermost one.
 */
#include "model/LoadBudget.h"

#include "platform/Archive.h"

#include <algorithm>

namespace {
// Files are read on the user-interface thread; a budget belongs to the thread that opened it.
thread_local CLoadBudget* t_open = nullptr;
} // namespace

// A file of 800 bytes gets 10000 + 100 units and 800 unbacked ones.
CLoadBudget::CLoadBudget(uint64_t fileBytes)
    : m_left(kFloor + fileBytes / kBytesPerUnit), m_unbackedLeft(std::min(fileBytes, kUnbackedLimit)), m_outer(t_open)
{
    t_open = this;
}

CLoadBudget::~CLoadBudget()
{
    t_open = m_outer;
}

void CLoadBudget::Charge(uint64_t units)
{
    CLoadBudget* budget = t_open;
    if (!budget)
        return;
    if (units > budget->m_left) {
        // Emptied, so after a refusal any further non-zero charge fails too.
        budget->m_left = 0;
        throw CArchiveException(CArchiveException::genericException);
    }
    budget->m_left -= units;
}

void CLoadBudget::ChargeUnbacked(uint64_t units)
{
    CLoadBudget* budget = t_open;
    if (!budget)
        return;
    if (units > budget->m_unbackedLeft) {
        budget->m_unbackedLeft = 0;
        throw CArchiveException(CArchiveException::genericException);
    }
    Charge(units);
    budget->m_unbackedLeft -= units;
}
