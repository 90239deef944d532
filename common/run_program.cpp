#include "common/run_program.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string_view>

#include "common/fixed_text.h"

// Release builds switch the one thread onto the large stack with swapcontext: a second thread
// would make the synchronised standard streams take their locks on every character. The
// address sanitizer warns on standard error about swapcontext, so sanitizer builds run the
// work on a thread instead, where speed does not matter.
#if defined(__SANITIZE_ADDRESS__)
#define COMMON_STACK_ON_THREAD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COMMON_STACK_ON_THREAD 1
#endif
#endif

#ifdef COMMON_STACK_ON_THREAD
#include <pthread.h>
#else
#include <ucontext.h>
#endif

namespace common {
namespace {

constexpr std::size_t min_reserve = std::size_t{1} << 28;  // 256 MiB
constexpr std::size_t guard_bytes = std::size_t{1} << 20;  // inaccessible, below the stack

const char* program_name = "";
int (*program_work)() = nullptr;
int program_status = 0;

// The guard region, for the fault handler.
char* guard_begin = nullptr;
char* guard_end = nullptr;

// Writes "<program>: <cause>" and a newline to standard error in one write, without allocating.
void report(std::string_view cause) {
  fixed_text line;
  line.add(program_name).add(": ").add(cause).end_line().write_to(STDERR_FILENO);
}

void on_fault(int signal_number, siginfo_t* info, void*) {
  char* address = static_cast<char*>(info->si_addr);
  if (address >= guard_begin && address < guard_end) {
    report("stack exhausted: the recursion is deeper than the memory allows");
    _exit(1);
  }
  // Any other fault is a defect: let it end the process the ordinary way.
  signal(signal_number, SIG_DFL);
}

// The fault handler runs on a stack of its own, since the faulting stack is full. A thread that
// has one already (the sanitizers give each thread one) keeps it.
void install_fault_handler() {
  static char handler_stack[1 << 16];
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t alternate{};
    alternate.ss_sp = handler_stack;
    alternate.ss_size = sizeof handler_stack;
    sigaltstack(&alternate, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
}

// Whatever the work throws ends here: nothing may leave the function that the stack switch
// entered, and no report may need memory.
void run_work() {
  install_fault_handler();
  program_status = 1;
  try {
    program_status = program_work();
  } catch (const input_error& e) {
    report(e.what());
  } catch (const std::bad_alloc&) {
    report("out of memory: the instance is too large to hold");
  } catch (const std::length_error&) {
    report("out of memory: a table would be longer than any vector can hold");
  } catch (const std::exception& e) {
    fixed_text cause;
    cause.add("unexpected failure: ");
    for (const char* p = e.what(); *p != '\0'; ++p) {
      const char c = static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
      cause.add(std::string_view(&c, 1));
    }
    report(cause.view());
  } catch (...) {
    report("unexpected failure: an exception of unknown type");
  }
}

// Maps the guard and the stack above it; returns the lowest usable address, or null.
char* map_stack(std::size_t bytes) {
  void* base = mmap(nullptr, guard_bytes + bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  char* low = static_cast<char*>(base);
  if (mprotect(low, guard_bytes, PROT_NONE) != 0) {
    munmap(base, guard_bytes + bytes);
    return nullptr;
  }
  guard_begin = low;
  guard_end = low + guard_bytes;
  return guard_end;
}

#ifdef COMMON_STACK_ON_THREAD
void* thread_entry(void*) {
  run_work();
  return nullptr;
}

bool run_on_stack(char* stack, std::size_t bytes) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, bytes);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, thread_entry, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  if (started) pthread_join(thread, nullptr);
  return started;
}
#else
ucontext_t caller_context;
ucontext_t work_context;

bool run_on_stack(char* stack, std::size_t bytes) {
  if (getcontext(&work_context) != 0) return false;
  work_context.uc_stack.ss_sp = stack;
  work_context.uc_stack.ss_size = bytes;
  work_context.uc_link = &caller_context;
  makecontext(&work_context, run_work, 0);
  return swapcontext(&caller_context, &work_context) == 0;
}
#endif

// Sends the answer on its way before main returns: left to the teardown of the streams at exit,
// a failed write (standard output closed, a full device) would go unnoticed and the process
// would end with status 0. A reader of a pipe that went away still ends the process by SIGPIPE.
int flush_answer() {
  // A write that failed while the work ran left the stream failed; the flush tries the rest of
  // the buffer again, which names the cause.
  bool failed = !std::cout;
  std::cout.clear();
  errno = 0;
  std::cout.flush();
  int cause = errno;
  if (!std::cout) failed = true;
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) failed = true;
  if (cause == 0) cause = errno;
  if (!failed) return 0;
  fixed_text line;
  line.add("cannot write the answer: ")
      .add(cause != 0 ? describe_error(cause) : "the output stream failed");
  report(line.view());
  return 1;
}

// The bytes of stack to reserve: as much as the machine's memory, the most a recursion could use,
// and never less than 256 MiB. Under an address-space limit, a quarter of the limit, leaving the
// rest for the data, and no floor: a floor of 256 MiB could not even be mapped under a limit of
// 256 MiB, and a small instance needs little stack.
std::size_t stack_reserve_bytes() {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t bytes = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * page;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    bytes = std::min<std::size_t>(bytes, limit.rlim_cur / 4);
  } else {
    bytes = std::max(bytes, min_reserve);
  }
  return (bytes + page - 1) / page * page;
}

}  // namespace

int run_program(const char* program, int (*work)()) {
  program_name = program;
  program_work = work;
  const std::size_t bytes = stack_reserve_bytes();
  char* stack = map_stack(bytes);
  if (stack == nullptr) {
    fixed_text cause;
    cause.add("cannot reserve ").add_number(static_cast<long long>(bytes));
    cause.add(" bytes of stack: ").add(describe_error(errno));
    report(cause.view());
    return 1;
  }
  if (!run_on_stack(stack, bytes)) {
    report("cannot switch to the reserved stack");
    return 1;
  }
  munmap(guard_begin, guard_bytes + bytes);
  if (program_status != 0) return program_status;
  try {
    return flush_answer();
  } catch (...) {
    report("cannot write the answer: the output stream failed");
    return 1;
  }
}

}  // namespace common
