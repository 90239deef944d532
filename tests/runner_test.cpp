// The child runner's pure parts: the CPU time of a resource usage.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tools/process/cpu_time.h"

namespace {

// User and system time each count, seconds and microseconds alike.
TEST(CpuTime, UserAndSystemMicroseconds) {
  const struct {
    long user_s, user_us, system_s, system_us;
    long long microseconds;
  } cases[] = {
      {1, 250000, 0, 500000, 1750000},
      {0, 0, 2, 3, 2000003},
      {0, 7, 0, 0, 7},
  };
  for (const auto& c : cases) {
    rusage usage{};
    usage.ru_utime = {c.user_s, c.user_us};
    usage.ru_stime = {c.system_s, c.system_us};
    EXPECT_EQ(process::microseconds_of_cpu(usage), c.microseconds) << c.microseconds;
  }
}

}  // namespace
