/*
 * Checks a singly linked list through its head, its tail and the links between nodes: insertion
 * before a given node or, with nullptr, at the end, clearing and reuse, and pointer elements. Two
 * helpers walk the links from the head, so the order compared comes from the nodes themselves. The
 * tail is compared separately, because that walk does not touch it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "composer/common/SingleLinkedList.h"

using VelmoraPDLComposer::Common::Util::LinkedList::ListNode;
using VelmoraPDLComposer::Common::Util::LinkedList::SingleLinkedList;

namespace {

std::vector<int> Values(const SingleLinkedList<int>& list) {
    std::vector<int> out;
    for (ListNode<int>* n = list.GetHead(); n != nullptr; n = n->GetNext()) out.push_back(n->GetValue());
    return out;
}

ListNode<int>* NodeAt(const SingleLinkedList<int>& list, int index) {
    // There is no null test in the walk: with three nodes, index 3 gives nullptr and index 4 would
    // dereference it.
    ListNode<int>* n = list.GetHead();
    while (index-- > 0) n = n->GetNext();
    return n;
}

TEST(SingleLinkedListTest, InsertAtEveryPlace) {
    SingleLinkedList<int> list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.InsertNode(1, nullptr));  // only node
    EXPECT_EQ(list.GetHead(), list.GetTail());
    EXPECT_TRUE(list.InsertNode(3, nullptr));          // at the end
    EXPECT_TRUE(list.InsertNode(0, list.GetHead()));   // before the head
    EXPECT_TRUE(list.InsertNode(2, NodeAt(list, 2)));  // before the node holding 3
    EXPECT_TRUE(list.InsertNode(4, nullptr));          // the tail moved on
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), Values(list));
    EXPECT_EQ(4, list.GetTail()->GetValue());
    EXPECT_EQ(nullptr, list.GetTail()->GetNext());
}

TEST(SingleLinkedListTest, InsertBeforeTheSecondNode) {
    SingleLinkedList<int> list;
    list.InsertNode(10, nullptr);
    list.InsertNode(30, nullptr);
    // Node 1 holds 30 and is also the tail, so the new node goes between head and tail and the
    // tail must stay where it is.
    EXPECT_TRUE(list.InsertNode(20, NodeAt(list, 1)));
    EXPECT_EQ((std::vector<int>{10, 20, 30}), Values(list));
    EXPECT_EQ(30, list.GetTail()->GetValue());
}

TEST(SingleLinkedListTest, ANodeOfAnotherListIsRefused) {
    SingleLinkedList<int> list;
    SingleLinkedList<int> other;
    list.InsertNode(1, nullptr);
    list.InsertNode(2, nullptr);
    other.InsertNode(9, nullptr);
    other.InsertNode(8, nullptr);
    // The refusal must leave list as it was, tail included.
    EXPECT_FALSE(list.InsertNode(5, other.GetTail()));
    EXPECT_EQ((std::vector<int>{1, 2}), Values(list));
    EXPECT_EQ(2, list.GetTail()->GetValue());
}

TEST(SingleLinkedListTest, RemoveAllEmptiesAndTheListIsReusable) {
    SingleLinkedList<int> list;
    for (int i = 0; i < 5; ++i) list.InsertNode(i, nullptr);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetTail());
    // Clearing an empty list must work too, and the insert after it has to set the head again.
    list.RemoveAll();
    EXPECT_TRUE(list.InsertNode(7, nullptr));
    EXPECT_EQ((std::vector<int>{7}), Values(list));
}

TEST(SingleLinkedListTest, PointerElementsAreNotDeletedByTheList) {
    int owned = 42;
    {
        SingleLinkedList<int*> list;
        list.InsertNode(&owned, nullptr);  // a stack object: deleting it would crash
        EXPECT_EQ(&owned, list.GetHead()->GetValue());
    }
    EXPECT_EQ(42, owned);
}

}  // namespace
