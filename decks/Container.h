// A registry of live objects of one kind (engines, pages, windows): they add themselves
// when they start and leave when they end.
#pragma once

#include <algorithm>
#include <vector>

template <class T>
class CContainer : public std::vector<T> {
public:
    void Add(const T& item) { this->push_back(item); }
    // Removes the first element equal to item and closes the gap.
    bool Remove(const T& item)
    {
        const auto it = std::find(this->begin(), this->end(), item);
        if (it == this->end())
            return false;
        this->erase(it);
        return true;
    }
};
