/*
 * Checks SmallVector<T, N>, which keeps up to N elements inline and moves to the heap once it
 * grows past that. Growth, insertion, erasure and resizing must give the same contents as
 * std::vector. Copies and moves must stay independent whether the vector is inline or on the heap.
 */
#include <gtest/gtest.h>

#include "platform/SmallVector.h"

TEST(SmallVector, GrowsPastItsInlineRoomAndKeepsValues) {
  SmallVector<int, 4> v = {1, 2, 3};
  v.push_back(4);
  EXPECT_EQ(v.capacity(), 4u);
  // Five elements force the move to the heap, and the value pushed refers into the storage being
  // replaced, so it must be read before that storage goes.
  v.push_back(v[0]);  // a value of its own while it moves to the heap
  v.push_back(6);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 1, 6}));
  v.insert(v.begin() + 1, 9);
  const int tail[] = {7, 8};
  v.insert(v.end(), tail, tail + 2);
  EXPECT_EQ(v, (std::vector<int>{1, 9, 2, 3, 4, 1, 6, 7, 8}));
  v.erase(v.begin(), v.begin() + 3);
  EXPECT_EQ(v, (std::vector<int>{3, 4, 1, 6, 7, 8}));
  v.resize(2);
  v.resize(4, 5);
  EXPECT_EQ(v, (std::vector<int>{3, 4, 5, 5}));
  std::vector<int> standard = v;
  EXPECT_EQ(standard.size(), 4u);
}

TEST(SmallVector, CopiesAndMovesAreIndependent) {
  // Sizes 2 and 4 fit the four inline slots, while 9 lives on the heap.
  for (size_t n : {2u, 4u, 9u}) {  // inline and on the heap
    SmallVector<int, 4> a(n, 7);
    SmallVector<int, 4> copy = a;
    copy[0] = 1;
    EXPECT_EQ(a[0], 7);
    SmallVector<int, 4> moved = std::move(a);
    EXPECT_EQ(moved.size(), n);
    EXPECT_TRUE(a.empty());  // NOLINT: a moved-from vector is empty and usable
    a.push_back(3);
    EXPECT_EQ(a.size(), 1u);
    moved = copy;
    EXPECT_EQ(moved, copy);
    moved = SmallVector<int, 4>{1};
    EXPECT_EQ(moved.size(), 1u);
  }
  SmallVector<bool, 4> bits(3, false);
  bits[1] = true;
  EXPECT_EQ(bits, (std::vector<bool>{false, true, false}));
}
