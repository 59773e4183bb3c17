// Every bound the interpreter sets itself, in one place.
//
// The language sets no limits; these are the implementation's, each chosen so
// that a script that goes too far is stopped in order (or made slower)
// instead of crashing the process.
#pragma once

#include <cstddef>

#ifndef VORN_MAX_NESTING_DEPTH
#define VORN_MAX_NESTING_DEPTH 1000000
#endif

namespace vorn {

// The most nested runs that may be active at once; the top-level run is depth
// 0. A block can run itself through a variable without end, and every run
// takes memory; past this bound the runtime stops with a message instead of
// exhausting it. Sanitizer builds lower it (their frames are far larger).
inline constexpr size_t kMaxNestingDepth = VORN_MAX_NESTING_DEPTH;

#if defined(__SANITIZE_ADDRESS__)
#define VORN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ADDRESS_SANITIZER 1
#endif
#endif

// Native stack reserved per allowed nesting level, with room to spare. Only
// runs started inside a word (a block operand's conversion) recurse natively;
// their frames are far larger under AddressSanitizer.
#ifdef VORN_ADDRESS_SANITIZER
inline constexpr size_t kNativeStackPerLevel = 8192;
#else
inline constexpr size_t kNativeStackPerLevel = 1024;
#endif
#ifdef __EMSCRIPTEN__
// Nested runs that recurse natively, at most, in WebAssembly. There the
// engine's frames lie on the browser's own call stack, which a program can
// neither see nor enlarge: about a megabyte in a worker of Chromium and in
// node, where such a level takes about four kilobytes before the code is
// optimised (the op loop's frame, with every local spilled), so that about
// 250 levels fit on the most costly path. This bound leaves half of it to the
// compiler's recursion in the innermost level and to browsers with less;
// deeper conversions of blocks inside blocks stop as nesting too deep, and
// the page says why.
inline constexpr size_t kMaxNativeLevels = 128;
#endif
// Native stack kept free below the limit, for the deepest single level.
inline constexpr size_t kNativeStackMargin = 256 * 1024;
// The smallest stack worth a thread of its own: a few hundred levels that
// recurse natively. A thread's stack is mapped whole when it is made, so
// even this little is better than the calling thread's, which may be one
// that grows as it is used, and that cannot grow once memory is gone.
inline constexpr size_t kSmallestNativeStack = 1024 * 1024;

// Bytes of output collected before they are handed to the sink: large enough
// that writing is a few system calls per megabyte.
inline constexpr size_t kOutputBufferSize = 1 << 16;

// Block literals run by "!", "if", "?" or "while" are compiled into the code
// that runs them, so a nested run costs no lookup. Deeper than this, or
// longer than this, a block is compiled on its own when it first runs: the
// compiler's own recursion stays bounded, and a huge block run once is not
// compiled into its parent's code at once.
inline constexpr size_t kMaxInlineDepth = 128;
inline constexpr size_t kMaxInlineBytes = 64 * 1024;

// A script run once is compiled and run this many tokens at a time, so that
// its code never needs memory in proportion to the whole script.
inline constexpr size_t kChunkTokens = 512;

// Slots of a runtime's cache of literal texts (see TVornLiteralCache): it
// starts with the first number, enough for a short script's names and
// strings, and grows while it misses often, up to the second; at most that
// many literals are kept alive by it. A long script's names and numbers
// (tens of thousands of different ones) then mostly find their slot free of
// others: a slot is 16 bytes, all of them half a megabyte.
inline constexpr size_t kFirstSharedLiteralSlots = 1024;
inline constexpr size_t kSharedLiteralSlots = 32768;

// A block a host runs (Evaluate) of at most this many bytes is shared
// through the cache of literal texts, so that its compiled code is kept for
// the next run of the same source; longer ones get a text of their own. The
// cache keeps at most kSharedLiteralSlots texts alive: at this size, a few
// megabytes (eight at the very most).
inline constexpr size_t kSharedBlockBytes = 256;

// A host's call of code with up to this many arguments keeps the code it
// compiles for that many with the code's text, for the next such call.
inline constexpr size_t kKeptArgumentCounts = 8;

// A text longer than this runs its first time as a script does, a part at a
// time, and its code is kept only from its second run on: a huge block run
// once needs no code in proportion to it, and blocks nested a million deep,
// each run once, keep no chain of compiled code from level to level.
inline constexpr size_t kKeepCodeBytes = 64 * 1024;

// Blocks longer than this are matched through their text's brace index, built
// once, instead of by a scan: deeply nested blocks would cost quadratic time.
inline constexpr size_t kDirectBraceScanLimit = 1 << 16;

// Script input is read in chunks of this size when its length is unknown.
inline constexpr size_t kReadChunkSize = 1 << 20;

} // namespace vorn
