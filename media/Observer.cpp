#include "media/Observer.h"

#include <algorithm>

void CSubject::Attach(CObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CSubject::Detach(CObserver* observer)
{
    std::erase(m_observers, observer);
}

void CSubject::Notify(const CPictureToolbarState* hint, CItem* value)
{
    // A copy, so an observer may detach itself while being told.
    const std::vector<CObserver*> observers = m_observers;
    for (CObserver* observer : observers)
        observer->Update(hint, value);
}
