#include "platform/threads.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

// A scan bound to one processor (as `taskset -c 0` binds it) runs one
// scanning thread: two would only take turns there.
TEST(UsableProcessors, CountsOnlyTheProcessorsTheProgramIsBoundTo) {
  EXPECT_GE(platform::UsableProcessors(), 1u);
#ifdef __linux__
  unsigned bound = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    bound = platform::UsableProcessors();
  }).join();
  EXPECT_EQ(bound, 1u);
#endif
}
