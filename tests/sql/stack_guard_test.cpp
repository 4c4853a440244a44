#include "sql/stack_guard.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace dururo::sql {
namespace {

// Runs `body` on a new thread whose whole stack is `stack_size` bytes.
void run_on_thread(std::size_t stack_size, std::function<void()> body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
  pthread_t thread;
  auto entry = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Recursion that needs far more stack than any one segment: every level
// keeps a buffer live across the next level.
std::size_t deep_sum(std::size_t depth) {
  return with_stack_guard([depth]() -> std::size_t {
    volatile char buffer[512];
    std::memset(const_cast<char*>(buffer), 1, sizeof buffer);
    if (depth == 0) return buffer[7];
    return deep_sum(depth - 1) + buffer[depth % sizeof buffer];
  });
}

std::size_t deep_throw(std::size_t depth) {
  return with_stack_guard([depth]() -> std::size_t {
    volatile char buffer[512] = {};
    if (depth == 0) throw std::runtime_error("bottom reached");
    return deep_throw(depth - 1) + buffer[0];
  });
}

constexpr std::size_t kDeep = 100'000;  // about 50 MiB of frames

TEST(StackGuard, SegmentRunsTheStepAndCarriesExceptionsBack) {
  EXPECT_FALSE(stack_is_low());
  bool ran = false;
  run_on_new_segment(
      [](void* p) {
        *static_cast<bool*>(p) = !stack_is_low();  // a fresh segment has room
      },
      &ran);
  EXPECT_TRUE(ran);

  try {
    run_on_new_segment([](void*) { throw std::runtime_error("from the segment"); }, nullptr);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "from the segment");
  }
  EXPECT_FALSE(stack_is_low());  // the thread's own bounds are back
}

TEST(StackGuard, PassesValuesAndReferencesThrough) {
  int target = 0;
  int& ref = with_stack_guard([&]() -> int& { return target; });
  EXPECT_EQ(&ref, &target);
  EXPECT_EQ(with_stack_guard([] { return std::string("value"); }), "value");
}

TEST(StackGuard, DeepRecursionGrowsNestedSegments) {
  EXPECT_EQ(deep_sum(kDeep), kDeep + 1);
  EXPECT_THROW(deep_throw(kDeep), std::runtime_error);
}

TEST(StackGuard, DeepRecursionOnASmallThreadStack) {
  std::size_t sum = 0;
  bool threw = false;
  run_on_thread(256 * 1024, [&] {
    sum = deep_sum(kDeep);
    try {
      deep_throw(kDeep);
    } catch (const std::runtime_error&) {
      threw = true;
    }
  });
  EXPECT_EQ(sum, kDeep + 1);
  EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace dururo::sql
