/*
 * Runs work on joined threads beside the caller, or one body on a detached thread that nobody
 * waits for; a thread that cannot start is no fatal error in either case.
 */
#include "tools/checking/threads.h"

#include <pthread.h>

#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace checking {
namespace {

constexpr std::size_t small_stack_bytes = std::size_t{64} << 10;

void* run_body(void* body) {
  // Owns the function handed over by start_small_thread, which no longer touches it once the
  // thread exists.
  const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  (*owned)();
  return nullptr;
}

}  // namespace

void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::vector<std::thread> started;
  for (std::size_t j = 1; j < count; ++j) {
    try {
      started.emplace_back(work, j);
    } catch (const std::system_error&) {
      // With count 4 and a failure at j = 2, only work(0) and work(1) run.
      break;  // no room for another stack: the threads started do the rest
    }
  }
  if (count > 0) work(0);
  for (std::thread& t : started) t.join();
}

bool start_small_thread(std::function<void()> body) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, small_stack_bytes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* held = new (std::nothrow) std::function<void()>(std::move(body));
  pthread_t thread;
  const bool started = held != nullptr && pthread_create(&thread, &attributes, run_body, held) == 0;
  pthread_attr_destroy(&attributes);
  // No thread took the function over, so it is freed here.
  if (!started) delete held;
  return started;
}

}  // namespace checking
