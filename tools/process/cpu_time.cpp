/*
 * Adds user and system time: 1.2 s and 0.3 s give 1500000.
 */
#include "tools/process/cpu_time.h"

namespace process {

long long microseconds_of_cpu(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL + usage.ru_utime.tv_usec +
         usage.ru_stime.tv_usec;
}

}  // namespace process
