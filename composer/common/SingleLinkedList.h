// The composer's singly linked list. It keeps values in insertion order and
// is walked from the head; pages, document sets and the composers' mapping
// tables sit on it. The list owns its nodes only: when T is a pointer, the
// pointee belongs to whoever put it in and must be released by them first.
#pragma once

#include <new>

namespace VelmoraPDLComposer {
namespace Common {
namespace Util {
namespace LinkedList {

template <typename T>
class SingleLinkedList;

// One element: the value, held by copy, and the link to the next node.
template <typename T>
class ListNode {
  public:
    explicit ListNode(const T& value) : m_value(value), m_pNext(nullptr) {}

    T& GetValue() { return m_value; }
    const T& GetValue() const { return m_value; }
    ListNode* GetNext() const { return m_pNext; }

  private:
    friend class SingleLinkedList<T>;
    T m_value;          // the element itself
    ListNode* m_pNext;  // the following node, null at the tail
};

template <typename T>
class SingleLinkedList {
  public:
    SingleLinkedList() : m_pHead(nullptr), m_pTail(nullptr) {}
    ~SingleLinkedList() { RemoveAll(); }
    // Copying would share nothing wrong for values but would duplicate
    // owning pointers silently; owners copy element by element instead.
    SingleLinkedList(const SingleLinkedList&) = delete;
    SingleLinkedList& operator=(const SingleLinkedList&) = delete;

    // Inserts a copy of `value` just before `before`, or at the end when
    // `before` is null; into an empty list it becomes the only node whatever
    // `before` is. Answers false, leaving the list unchanged, when `before`
    // is not a node of this list or no node could be allocated.
    bool InsertNode(const T& value, ListNode<T>* before) {
        ListNode<T>* prev = nullptr;
        if (m_pHead != nullptr && before != nullptr && before != m_pHead) {
            prev = m_pHead;
            while (prev != nullptr && prev->m_pNext != before) prev = prev->m_pNext;
            if (prev == nullptr) return false;
        }
        ListNode<T>* node = new (std::nothrow) ListNode<T>(value);
        if (node == nullptr) return false;
        if (m_pHead == nullptr) {
            m_pHead = m_pTail = node;
        } else if (before == nullptr) {
            m_pTail->m_pNext = node;
            m_pTail = node;
        } else if (before == m_pHead) {
            node->m_pNext = m_pHead;
            m_pHead = node;
        } else {
            node->m_pNext = before;
            prev->m_pNext = node;
        }
        return true;
    }

    // Frees every node; the list is empty afterwards.
    void RemoveAll() {
        ListNode<T>* node = m_pHead;
        while (node != nullptr) {
            ListNode<T>* next = node->m_pNext;
            delete node;
            node = next;
        }
        m_pHead = m_pTail = nullptr;
    }

    ListNode<T>* GetHead() const { return m_pHead; }
    ListNode<T>* GetTail() const { return m_pTail; }
    bool IsEmpty() const { return m_pHead == nullptr; }

  private:
    ListNode<T>* m_pHead;  // first node, null when empty
    ListNode<T>* m_pTail;  // last node, null when empty
};

}  // namespace LinkedList
}  // namespace Util
}  // namespace Common
}  // namespace VelmoraPDLComposer
