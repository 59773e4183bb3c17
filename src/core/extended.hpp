// TVornExtended: the type floating words compute in before the one rounding
// to single precision.
//
// The x86-64 80-bit long double where the compiler has it (its 64-bit
// significand is what the results are defined by); elsewhere, notably in
// WebAssembly, whose long double is the 128-bit type, the same type in
// software, so that every build gives the same results bit for bit.
#pragma once

#include <cfloat>

#if LDBL_MANT_DIG == 64 && !defined(VORN_SOFT_EXTENDED)
namespace vorn {
using TVornExtended = long double;
} // namespace vorn
#else
#include "core/soft_extended.hpp"
namespace vorn {
using TVornExtended = TVornSoftExtended;
} // namespace vorn
#endif
