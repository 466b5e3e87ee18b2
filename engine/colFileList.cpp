/*
 * Stores clsFileList entries as unique_ptrs in a vector, so growing or shrinking the vector moves
 * only the pointers and never the entries. Every index counts from 1, and out-of-range indexes
 * return nullptr or false instead of throwing.
 */
#include "engine/colFileList.h"

clsFileList& colFileList::Add()
{
    m_items.push_back(std::make_unique<clsFileList>());
    return *m_items.back();
}

clsFileList* colFileList::Item(int lngIndex)
{
    if (lngIndex < 1 || lngIndex > Count())
        return nullptr;
    return m_items[size_t(lngIndex - 1)].get();
}

const clsFileList* colFileList::Item(int lngIndex) const
{
    // The const overload reuses the non-const lookup. That lookup only reads, so casting away
    // const here changes nothing.
    return const_cast<colFileList*>(this)->Item(lngIndex);
}

bool colFileList::Remove(int lngIndex)
{
    if (lngIndex < 1 || lngIndex > Count())
        return false;
    m_items.erase(m_items.begin() + (lngIndex - 1));
    return true;
}

void colFileList::Clear()
{
    while (!m_items.empty())
        m_items.pop_back();
}
