#include "tools/checking/pool.h"

#include <algorithm>
#include <condition_variable>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tools/checking/signals.h"

namespace checking {

using seconds_clock = std::chrono::steady_clock;

// Only a reference to the settings is kept, so they must outlive the pool.
job_pool::job_pool(std::size_t jobs, const check_settings& settings) : settings_(settings) {
  for (std::size_t j = 0; j < jobs; ++j) checkers_.push_back(std::make_unique<checker>(settings));
}

std::optional<failure> job_pool::first(unsigned long long count,
                                       const std::function<std::string(unsigned long long)>& make,
                                       const std::optional<std::string>& expected,
                                       progress* progress_line,
                                       std::optional<seconds_clock::time_point> deadline) {
  settings_.groups->reset();
  out_of_time_ = false;
  std::atomic<unsigned long long> next{0};
  // Starting at count lets one test end both a search that passes throughout and one that has
  // found a failure.
  std::atomic<unsigned long long> lowest{count};
  std::atomic<unsigned long long> done{0};
  std::optional<failure> found;
  std::optional<std::string> source_problem;  // the failure at `lowest` is the source's
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = 0;
  auto work = [&](checker& check) {
    try {
      for (;;) {
        // Indices are handed out in rising order, so when i fails every lower index is already
        // with a worker or done. That is why the lowest failure can be settled without going back.
        const unsigned long long i = next.fetch_add(1);
        if (i >= lowest.load() || settings_.groups->stopped()) break;
        std::string text;
        try {
          // Several workers call make at the same time, so it must allow that.
          text = make(i);
        } catch (const source_failure& error) {
          const std::lock_guard<std::mutex> lock(mutex);
          // Tested again under the lock, because another worker may have lowered the bound since i
          // was drawn. found and source_problem replace each other, so only the one at `lowest`
          // remains.
          if (i < lowest.load()) {
            lowest.store(i);
            found.reset();
            source_problem = error.what();
            settings_.groups->cut_above(static_cast<long long>(i));
          }
          continue;
        }
        const checker::outcome got = check.check(text, static_cast<long long>(i));
        if (got == checker::outcome::cannot_run) {
          fail(check.problem());
          break;
        }
        if (got == checker::outcome::cancelled) continue;
        // When a reason is expected, a failure for another reason goes to the else branch and
        // counts as passed.
        if (got == checker::outcome::fail && (!expected || check.found()->reason == *expected)) {
          const std::lock_guard<std::mutex> lock(mutex);
          if (i < lowest.load()) {
            lowest.store(i);
            found = failure{i, text, check.results(), *check.found()};
            source_problem.reset();
            settings_.groups->cut_above(static_cast<long long>(i));
          }
        } else {
          done.fetch_add(1);
        }
      }
    } catch (const std::bad_alloc&) {
      out_of_memory_.store(true);
      settings_.groups->stop_all();
    } catch (const std::length_error&) {
      out_of_memory_.store(true);
      settings_.groups->stop_all();
    } catch (const std::runtime_error& error) {
      fail(error.what());
    }
    const std::lock_guard<std::mutex> lock(mutex);
    --running;
    finished.notify_all();
  };
  std::vector<std::thread> threads;
  try {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<unsigned long long>(checkers_.size(), count));
    for (std::size_t j = 0; j < wanted; ++j) {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        // Raised before the thread starts, so that a worker that ends at once cannot take the
        // count below zero.
        ++running;
      }
      try {
        threads.emplace_back(work, std::ref(*checkers_[j]));
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        throw;
      }
    }
  } catch (const std::system_error&) {
    // If at least one thread has started, the search goes on with fewer workers.
    if (threads.empty()) fail("cannot start a thread");
  }
  // What programs left behind outside their groups is ended every second.
  auto next_sweep = seconds_clock::now() + std::chrono::seconds(1);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(100));
      if (deadline && seconds_clock::now() >= *deadline && !out_of_time_) {
        out_of_time_ = true;
        settings_.groups->cut_above(-1);
        // No index is below 0, so each worker leaves at its next draw and no further failure is
        // recorded.
        lowest.store(0);
      }
      if (interrupted_by.load() != 0) settings_.groups->stop_all();
      if (seconds_clock::now() >= next_sweep) {
        next_sweep = seconds_clock::now() + std::chrono::seconds(1);
        settings_.groups->end_orphans();
      }
      if (progress_line != nullptr) {
        // Workers need this mutex to record a failure or to finish, so it is not held during
        // output.
        lock.unlock();
        progress_line->update(done.load());
        lock.lock();
      }
    }
  }
  for (std::thread& t : threads) t.join();
  passed_ = done.load();
  // Runs after the joins, when the bound is final: a source failure counts only if no lower index
  // failed.
  if (source_problem) fail(*source_problem);
  if (out_of_time_) return std::nullopt;
  return found;
}

// Keeps the first problem only; later ones are often just its consequences. It has a mutex of its
// own because workers call it without holding the one of the search.
void job_pool::fail(const std::string& problem) {
  const std::lock_guard<std::mutex> lock(problem_mutex_);
  if (problem_.empty()) problem_ = problem;
  settings_.groups->stop_all();
}

}  // namespace checking
