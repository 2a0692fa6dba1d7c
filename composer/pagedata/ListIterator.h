// Forward walk over one of the page model's lists. The iterator borrows the
// list: it stays valid only while the list is unchanged. Copies keep their
// own position, so two walks over one list never disturb each other.
#pragma once

#include "composer/common/SingleLinkedList.h"

namespace VelmoraPDLComposer {
namespace PageData {

template <typename T>
class ListIterator {
  public:
    explicit ListIterator(Common::Util::LinkedList::ListNode<T>* first) : m_pCurrent(first) {}

    // Whether Next has an element to give.
    bool HasNext() const { return m_pCurrent != nullptr; }

    // The current element, moving on to the following one. Past the end it
    // answers a value-initialised T (null for the page model's pointer
    // lists) and stays there.
    T Next() {
        if (m_pCurrent == nullptr) return T();
        T value = m_pCurrent->GetValue();
        m_pCurrent = m_pCurrent->GetNext();
        return value;
    }

  private:
    Common::Util::LinkedList::ListNode<T>* m_pCurrent;  // next node to give, null at the end
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
