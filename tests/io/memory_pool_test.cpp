/*
 * Checks what texts and blocks cost in a MemoryPool, when the charge is given back, and which
 * failure a request meets when it does not fit. The pools are made just large enough, or just too
 * small, so a change of one byte in the cost rule shows up as another failure number.
 */
#include "io/memory_pool.hpp"

#include <gtest/gtest.h>

#include "io/failure.hpp"
#include "io/text.hpp"

namespace purgolix::io {
namespace {

// Gives the number of the Failure the action raises, or 0 when it ends normally. A Text made
// inside the action is gone before this returns, so its charge does not weigh on the next check.
int FailureOf(auto&& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

TEST(MemoryPool, TextsCostTheirEvenRoundedLengthPlusTwoAndTheEmptyTextNothing) {
  EXPECT_EQ(MemoryPool::TextCost(0), 0u);
  EXPECT_EQ(MemoryPool::TextCost(1), 4u);
  EXPECT_EQ(MemoryPool::TextCost(2), 4u);
  EXPECT_EQ(MemoryPool::TextCost(3), 6u);
  EXPECT_EQ(MemoryPool::ListCost(10), 48u);
}

TEST(MemoryPool, ChargesComeBackWhenTheirHolderGoes) {
  MemoryPool pool(100);
  {
    Text a(pool, "abc");
    EXPECT_EQ(pool.used(), 6u);
    // A move hands the charge over, so the total stays at 6; the assignment below then gives those
    // 6 back and leaves the 12 of the ten-byte text.
    Text b = std::move(a);
    EXPECT_EQ(pool.used(), 6u);
    b = Text(pool, "0123456789");
    EXPECT_EQ(pool.used(), 12u);
  }
  EXPECT_EQ(pool.used(), 0u);
}

TEST(MemoryPool, NoRoomForATextIsOutOfStringSpaceAndForABlockOutOfMemory) {
  MemoryPool pool(10);
  Text held(pool, "123456");  // 8 bytes
  EXPECT_EQ(FailureOf([&] { Text t(pool, "abc"); }), failure::kOutOfStringSpace);
  EXPECT_EQ(FailureOf([&] { pool.ChargeBlock(4); }), failure::kOutOfMemory);
  EXPECT_EQ(FailureOf([&] { pool.ChargeBlock(2); }), 0);
  EXPECT_EQ(pool.used(), 8u) << "a failed request takes nothing";
}

TEST(MemoryPool, JoinHoldsBothPartsAndTheResultAtOnce) {
  MemoryPool pool(20);
  Text a(pool, "abcd");  // 6
  // a (6) + the joined text of 8 bytes (10) fits in 20; joined with 10 bytes (14) does not.
  EXPECT_EQ(FailureOf([&] { Text j = Join(pool, a.view(), "efgh"); }), 0);
  // Four and twelve bytes join to 16, which cost 18; with the 6 already held that makes 24, past
  // the pool's 20.
  EXPECT_EQ(FailureOf([&] { Text j = Join(pool, a.view(), "efghijklmnop"); }),
            failure::kOutOfStringSpace);
}

TEST(MemoryPool, JoiningPastTheLongestTextIsAnIllegalFunctionCall) {
  // Ample room, so only the length can fail: 32,768 bytes are refused and 32,767 pass.
  MemoryPool pool(1 << 20);
  const std::string half(16384, 'x');
  EXPECT_EQ(FailureOf([&] { Join(pool, half, half); }), failure::kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([&] { Join(pool, half, std::string(16383, 'y')); }), 0);
}

TEST(MemoryPool, AJoinSeeksItsRoomBeforeItsLength) {
  const std::string half(16384, 'x');  // joined: 32,768 bytes, 32,770 of room
  MemoryPool roomy(32770);
  EXPECT_EQ(FailureOf([&] { Join(roomy, half, half); }), failure::kIllegalFunctionCall);
  MemoryPool short_of_room(32769);
  EXPECT_EQ(FailureOf([&] { Join(short_of_room, half, half); }), failure::kOutOfStringSpace);
}

TEST(TextFolding, OnlyLettersAToZFold) {
  // The backquote and "{" stand just outside a to z, and "@" just before A, so a range wrong by
  // one would change them.
  std::string s = "az AZ 09 \x82\x90 {}`@";
  FoldInPlace(s);
  EXPECT_EQ(s, "AZ AZ 09 \x82\x90 {}`@");
}

}  // namespace
}  // namespace purgolix::io
