#include "tools/checking/limits.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/instances/instance_options.h"

namespace checking {
namespace {

// Descriptors kept free for what the tool opens besides the jobs: a corpus folder and the scans
// of /proc for orphans.
constexpr long long spare_descriptors = 16;

// Counts the entries of the process's own descriptor folder, without "." and "..". If it cannot be
// opened, the three standard streams are assumed.
long long open_descriptors() {
  long long count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
    --count;  // the folder's own descriptor
  }
  return std::max(count, 3LL);
}

unsigned long long digits(unsigned long long value) {
  unsigned long long count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

}  // namespace

void fit_jobs_to_open_files(long long& jobs, const char* program) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    // The new limit counts only if the system accepted it; otherwise the cap is worked out from
    // the old one.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  if (files.rlim_cur == RLIM_INFINITY) return;
  const long long limit = static_cast<long long>(std::min<rlim_t>(files.rlim_cur, 1LL << 40));
  // With a limit of 1024 and 3 descriptors open, (1024 - 3 - 16) / 8 allows 125 jobs. One job is
  // allowed even when the division gives 0 or less.
  const long long allowed =
      std::max(1LL, (limit - open_descriptors() - spare_descriptors) / descriptors_per_job);
  if (jobs <= allowed) return;
  std::fprintf(stderr, "%s: note: --jobs %lld capped at %lld: the limit of open files is %lld\n",
               program, jobs, allowed, limit);
  jobs = allowed;
}

unsigned long long largest_instance_bytes(const family_settings& family) {
  if (!family.trees) return static_cast<unsigned long long>(family.word.length.high) + 1;
  // n must be at least 1, since n - 1 is unsigned. For n = 10 the bound is 2 + 13 + 9 * 3 = 42
  // bytes.
  const auto n = static_cast<unsigned long long>(family.tree.n.high);
  // "n K\n", then n - 1 parents of at most the digits of n, each with a separator.
  return digits(n) + 13 + (n - 1) * (digits(n) + 1);
}

bool instances_fit_in_memory(const campaign_size& options, const char* program,
                             const char* size_option) {
  const unsigned long long text = largest_instance_bytes(options.family);
  const auto jobs = static_cast<unsigned long long>(options.jobs);
  const auto held = static_cast<unsigned long long>(options.held);
  const instances::usable_memory usable = instances::memory_available();
  if (usable.bytes == 0) return true;
  const unsigned long long memory = usable.bytes;
  const unsigned long long copies = 4 * (jobs + held) + 4;
  if (text <= memory / copies) return true;
  const instances::int_range sizes =
      options.family.trees ? options.family.tree.n : options.family.word.length;
  const char* name = options.family.trees ? "--n" : "--length";
  const std::string option =
      std::string(size_option != nullptr ? size_option : name) + " " + instances::range_text(sizes);
  const std::string besides =
      held == 0 ? "" : " and the " + std::to_string(held) + " instances that the search holds";
  std::fprintf(stderr,
               "%s: %s: the largest instance takes %s of text, more than %s %s of memory allows "
               "for %llu %s%s\n",
               program, option.c_str(), instances::gigabytes(text).c_str(), usable.whose.c_str(),
               instances::gigabytes(memory).c_str(), jobs, jobs == 1 ? "job" : "jobs",
               besides.c_str());
  return false;
}

}  // namespace checking
