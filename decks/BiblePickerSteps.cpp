#include "decks/BiblePickerSteps.h"

#include "platform/StringTable.h"

#include <algorithm>

std::vector<int> TwoColumnOrder(int count)
{
    std::vector<int> order;
    const int half = (count + 1) / 2;
    for (int i = 0; i < half; ++i) {
        order.push_back(i);
        if (half + i < count)
            order.push_back(half + i);
    }
    return order;
}

namespace {

void FillNumbers(std::vector<CPickerRow>& rows, int count)
{
    rows.clear();
    for (int index : TwoColumnOrder(count))
        rows.push_back({wxString::Format(wxT("%u"), static_cast<unsigned>(index + 1)), index + 1,
                        InLeftColumn(index, count)});
}

} // namespace

unsigned CBiblePickerSteps::Refresh(std::vector<CPickerRow>& rows)
{
    switch (m_step) {
    case 1: {
        m_book = 0;
        m_bookName.clear();
        rows.clear();
        const int count = static_cast<int>(std::min(m_books.numbers.size(), m_books.names.size()));
        for (int index : TwoColumnOrder(count))
            rows.push_back({m_books.names[static_cast<size_t>(index)], m_books.numbers[static_cast<size_t>(index)],
                            InLeftColumn(index, count)});
        return kPickBook;
    }
    case 2:
        m_chapter = 0;
        FillNumbers(rows, m_books.lastChapter ? m_books.lastChapter(m_book) : 0);
        return kPickChapter;
    case 3:
        m_startVerse = 0;
        FillNumbers(rows, m_books.lastVerse ? m_books.lastVerse(m_book, m_chapter) : 0);
        return kPickStartVerse;
    default:
        for (CPickerRow& row : rows)
            if (row.value == m_startVerse)
                row.text = StringTable::Load(kPickDone);
        return kPickEndVerse;
    }
}

CBiblePickerSteps::Outcome CBiblePickerSteps::Click(const CPickerRow& row, wxString& text)
{
    switch (m_step) {
    case 1:
        m_book = row.value;
        m_bookName = row.text;
        text = m_bookName;
        for (wxString& kept : m_texts)
            kept.clear();
        m_step = 2;
        return Outcome::NextStep;
    case 2:
        m_chapter = row.value;
        m_texts[1] = text;
        text << wxString::Format(wxT(" %u:"), static_cast<unsigned>(m_chapter));
        m_step = 3;
        return Outcome::NextStep;
    case 3:
        m_startVerse = row.value;
        m_texts[2] = text;
        text << wxString::Format(wxT("%u"), static_cast<unsigned>(m_startVerse));
        m_step = 4;
        return Outcome::NextStep;
    default:
        if (row.value < m_startVerse)
            return Outcome::None;
        m_endVerse = row.value;
        if (m_endVerse > m_startVerse) {
            m_texts[3] = text;
            text << wxString::Format(wxT("-%u"), static_cast<unsigned>(m_endVerse));
        }
        m_step = 1;
        return Outcome::Completed;
    }
}

bool CBiblePickerSteps::Back(wxString& text)
{
    if (m_step < 2)
        return false;
    --m_step;
    text = m_texts[m_step - 1];
    return true;
}

int VersionTypeAheadIndex(const std::vector<wxString>& names, const wxString& typed)
{
    const int count = static_cast<int>(names.size());
    int index = 0;
    while (index < count && names[static_cast<size_t>(index)].CmpNoCase(typed) < 0)
        ++index;
    if (index >= count)
        return -1;
    const wxString stem = typed.Left(typed.length() > 0 ? typed.length() - 1 : 0).Lower();
    if (index > 0 && !names[static_cast<size_t>(index)].Lower().StartsWith(stem))
        --index;
    return index;
}
