// Stack-growth guard: deep recursion (parser, printer, walks, copies, the
// derivative) calls through `with_stack_guard`. When less than 128 KiB of
// stack remain on the current segment, the step runs on a fresh 2 MiB
// segment; otherwise it runs in place. Works on any thread, whatever its
// stack size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace dururo::sql {

inline constexpr std::size_t kStackRedZone = 128 * 1024;
inline constexpr std::size_t kStackSegmentSize = 2 * 1024 * 1024;

namespace stack_detail {

// The guard's record of the stack the thread runs on: a frame at an address
// in [red_line, high] has room. Zero until the thread's first check, and for
// a stack whose bounds could not be read. The initial-exec model makes the
// record one load away, also inside the Python module (a shared object),
// where the general model would call __tls_get_addr at every check.
struct StackRoom {
  std::uintptr_t red_line = 0;  // lowest usable address + kStackRedZone
  std::uintptr_t high = 0;      // one past the highest
  bool initialized = false;
};
extern thread_local constinit StackRoom stack_room [[gnu::tls_model("initial-exec")]];

// The check outside the recorded room: fills the record on first use.
bool stack_is_low_slow();

}  // namespace stack_detail

// True when fewer than kStackRedZone bytes remain below the current frame.
inline bool stack_is_low() {
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const stack_detail::StackRoom& room = stack_detail::stack_room;
  if (sp >= room.red_line && sp <= room.high) [[likely]]
    return false;
  return stack_detail::stack_is_low_slow();
}

// Runs fn(arg) on a freshly allocated segment of kStackSegmentSize bytes and
// returns when it has finished. Exceptions thrown by fn are carried across.
void run_on_new_segment(void (*fn)(void*), void* arg);

template <class F>
decltype(auto) with_stack_guard(F&& f) {
  using R = std::invoke_result_t<F&>;
  if (!stack_is_low()) return std::forward<F>(f)();
  if constexpr (std::is_void_v<R>) {
    run_on_new_segment([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); },
                       static_cast<void*>(&f));
  } else if constexpr (std::is_reference_v<R>) {
    std::remove_reference_t<R>* out = nullptr;
    struct Ctx {
      std::remove_reference_t<F>* f;
      std::remove_reference_t<R>** out;
    } ctx{&f, &out};
    run_on_new_segment(
        [](void* p) {
          auto* c = static_cast<Ctx*>(p);
          *c->out = &(*c->f)();
        },
        &ctx);
    return static_cast<R>(*out);
  } else {
    std::optional<R> out;
    struct Ctx {
      std::remove_reference_t<F>* f;
      std::optional<R>* out;
    } ctx{&f, &out};
    run_on_new_segment(
        [](void* p) {
          auto* c = static_cast<Ctx*>(p);
          c->out->emplace((*c->f)());
        },
        &ctx);
    return R(std::move(*out));
  }
}

}  // namespace dururo::sql
