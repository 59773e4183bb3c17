// Running a script with enough native stack for the deepest nesting allowed.
//
// Every nested run is a nested call, so a script may nest as deep as the
// runtime's bound. The work runs on a thread whose stack is reserved for that
// depth; the pages are only used as deep as a script actually goes. The
// runtime also learns where the stack ends, so that nesting stops in order
// even when less stack could be had.
#pragma once

#include "core/limits.hpp"
#include "core/runtime.hpp"

#include <cstddef>
#include <functional>

namespace vorn {

// Runs `work` to its end on a thread with a large stack (or, if no such
// thread can be made, on the calling thread), with `runtime`'s native stack
// limit set for it.
void RunWithNativeStack(TVornRuntime& runtime, const std::function<void()>& work);

} // namespace vorn
