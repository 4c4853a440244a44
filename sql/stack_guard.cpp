// The stack-growth guard.
//
// Per-thread bookkeeping: to know how much stack is left, the guard needs the
// bounds of the stack the thread is running on right now. They live in one
// thread_local record (stack_detail::stack_room, read inline by
// stack_is_low). On first use on a thread it is filled from the
// thread's own stack (pthread_getattr_np, which for the main thread has to
// read /proc/self/maps, hence the cache). While a step runs on a segment made
// by run_on_new_segment, the record holds the segment's bounds; the previous
// bounds are restored when the step switches back. This record is the guard's
// only state; nothing else is kept per thread or per process.
//
// A frame outside the recorded bounds (an alternate signal stack, a stack
// whose bounds could not be read) counts as low, so the step moves to a
// segment whose bounds are known.
#include "sql/stack_guard.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DURURO_ASAN_FIBERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(DURURO_ASAN_FIBERS)
#define DURURO_ASAN_FIBERS 1
#endif

#ifdef DURURO_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

// Under valgrind, segments are registered as stacks so that switching to
// them is not taken for a wild stack-pointer change.
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define DURURO_VALGRIND_STACKS 1
#endif

namespace dururo::sql {
namespace {

struct StackBounds {
  std::uintptr_t low = 0;   // lowest usable address
  std::uintptr_t high = 0;  // one past the highest
  bool known() const { return high != 0; }
};

using stack_detail::StackRoom;

// The room of a stack with these bounds (none for unknown bounds, so that
// every frame counts as low).
void set_room(StackRoom& room, StackBounds bounds) {
  if (!bounds.known()) {
    room.red_line = 0;
    room.high = 0;
    return;
  }
  room.red_line = bounds.low + kStackRedZone;
  room.high = bounds.high;
}

StackBounds read_thread_bounds() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return {};
  void* addr = nullptr;
  std::size_t size = 0;
  const int rc = pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  if (rc != 0 || addr == nullptr || size == 0) return {};
  const auto low = reinterpret_cast<std::uintptr_t>(addr);
  return {low, low + size};
}

StackRoom& this_thread_room() {
  StackRoom& t = stack_detail::stack_room;
  if (!t.initialized) {
    set_room(t, read_thread_bounds());
    t.initialized = true;
  }
  return t;
}

// A freshly mapped segment: one inaccessible guard page below the usable
// part, so running off its end faults instead of corrupting memory.
class Segment {
 public:
  Segment() {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, page_ + kStackSegmentSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<char*>(p);
    if (mprotect(base_, page_, PROT_NONE) != 0) {
      munmap(base_, page_ + kStackSegmentSize);
      throw std::bad_alloc();
    }
#ifdef DURURO_VALGRIND_STACKS
    valgrind_id_ = VALGRIND_STACK_REGISTER(bottom(), bottom() + kStackSegmentSize);
#endif
  }
  ~Segment() {
#ifdef DURURO_VALGRIND_STACKS
    VALGRIND_STACK_DEREGISTER(valgrind_id_);
#endif
    munmap(base_, page_ + kStackSegmentSize);
  }
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  char* bottom() const {
    return base_ + page_;
  }
  StackBounds bounds() const {
    const auto low = reinterpret_cast<std::uintptr_t>(bottom());
    return {low, low + kStackSegmentSize};
  }

 private:
  std::size_t page_ = 0;
  char* base_ = nullptr;
#ifdef DURURO_VALGRIND_STACKS
  unsigned valgrind_id_ = 0;
#endif
};

struct SegmentCall {
  void (*fn)(void*);
  void* arg;
  std::exception_ptr error;
  ucontext_t caller;
  ucontext_t callee;
#ifdef DURURO_ASAN_FIBERS
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
#endif
};

// Entry point on the segment. makecontext passes int arguments only, so the
// call record's address arrives in two halves.
void segment_entry(unsigned int hi, unsigned int lo) {
  auto* call = reinterpret_cast<SegmentCall*>((static_cast<std::uintptr_t>(hi) << 32) |
                                              static_cast<std::uintptr_t>(lo));
#ifdef DURURO_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(nullptr, &call->caller_bottom, &call->caller_size);
#endif
  try {
    call->fn(call->arg);
  } catch (...) {
    call->error = std::current_exception();
  }
#ifdef DURURO_ASAN_FIBERS
  // This fiber is never resumed: no fake stack to keep.
  __sanitizer_start_switch_fiber(nullptr, call->caller_bottom, call->caller_size);
#endif
  swapcontext(&call->callee, &call->caller);
}

}  // namespace

namespace stack_detail {

thread_local constinit StackRoom stack_room [[gnu::tls_model("initial-exec")]];

bool stack_is_low_slow() {
  const StackRoom& t = this_thread_room();
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return !(sp >= t.red_line && sp <= t.high);
}

}  // namespace stack_detail

void run_on_new_segment(void (*fn)(void*), void* arg) {
  static_assert(sizeof(std::uintptr_t) == 8, "the segment entry splits a 64-bit pointer");
  StackRoom& t = this_thread_room();
  Segment segment;
  SegmentCall call{fn, arg, nullptr, {}, {}};
  if (getcontext(&call.callee) != 0) throw std::bad_alloc();
  call.callee.uc_stack.ss_sp = segment.bottom();
  call.callee.uc_stack.ss_size = kStackSegmentSize;
  call.callee.uc_link = nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(&call);
  makecontext(&call.callee, reinterpret_cast<void (*)()>(&segment_entry), 2,
              static_cast<unsigned int>(address >> 32), static_cast<unsigned int>(address));

  const StackRoom saved = t;
  set_room(t, segment.bounds());
#ifdef DURURO_ASAN_FIBERS
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, segment.bottom(), kStackSegmentSize);
#endif
  const int rc = swapcontext(&call.caller, &call.callee);
#ifdef DURURO_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
  t = saved;
  if (rc != 0) throw std::bad_alloc();
  if (call.error) std::rethrow_exception(call.error);
}

}  // namespace dururo::sql
