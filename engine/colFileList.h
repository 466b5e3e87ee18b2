#pragma once
// An ordered collection of clsFileList entries, numbered from 1, in insertion order. It owns
// its entries; a pointer from Add or Item stays valid until that entry is removed.
#include "engine/clsFileList.h"

#include <memory>
#include <vector>

class colFileList
{
    using Store = std::vector<std::unique_ptr<clsFileList>>;

    // Walks the entries themselves rather than their owning pointers.
    template <class Base, class Entry> class Iter
    {
    public:
        explicit Iter(Base it)
            : m_it(it)
        {
        }
        Entry& operator*() const { return **m_it; }
        Entry* operator->() const { return m_it->get(); }
        Iter& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const Iter& o) const { return m_it == o.m_it; }
        bool operator!=(const Iter& o) const { return m_it != o.m_it; }

    private:
        Base m_it;
    };

public:
    using iterator = Iter<Store::iterator, clsFileList>;
    using const_iterator = Iter<Store::const_iterator, const clsFileList>;

    // Appends a new empty entry and returns it.
    clsFileList& Add();
    int Count() const { return int(m_items.size()); }
    // The entry at lngIndex 1..Count(); nullptr outside that range.
    clsFileList* Item(int lngIndex);
    const clsFileList* Item(int lngIndex) const;
    // Removes the entry at lngIndex; false, removing nothing, when out of range.
    bool Remove(int lngIndex);
    // Removes all entries, the last first.
    void Clear();

    iterator begin() { return iterator(m_items.begin()); }
    iterator end() { return iterator(m_items.end()); }
    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }

private:
    Store m_items;
};
