#include "sql/stack_guard.h"

namespace dururo::sql {

bool stack_is_low() { return false; }
void run_on_new_segment(void (*fn)(void*), void* arg) { fn(arg); }

}  // namespace dururo::sql
