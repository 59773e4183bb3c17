// Runs a script by both readings and compares what each leaves.
//
// The variable table has no way to list its entries, so both tables are
// compared by size and through every name the script can spell: each word
// and string literal of its text (blocks and strings scanned again as code),
// small numbers, and "nullpo". A name that only a computation makes is
// counted by the size but its value is not compared.
#include "differential_run.hpp"

#include "core/host_words.hpp"
#include "core/limits.hpp"
#include "core/memory_account.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "core/tokenizer.hpp"
#include "embed/typed_word.hpp"
#include "engine/script_run.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::differential {

namespace {

// Output beyond this is compared through its length and a hash only.
constexpr size_t kOutputKept = 1 << 20;
// Names gathered from a script, and how deep blocks and strings are scanned
// for more: enough for any generated script, bounded for hostile input.
constexpr size_t kMaxNames = 4096;
constexpr int kNameScanDepth = 8;
// Bytes of each output, and of the script, shown in a report.
constexpr size_t kShownBytes = 4000;
constexpr size_t kShownScriptBytes = 1 << 16;

// Native stack for each run: far more than either reading needs for the
// nesting bound in any build. The host reserves per level what the compiled
// engine needs in a release build; sanitizer builds have frames many times
// larger, and the two readings nest native calls differently, so with less
// stack one reading could stop short of the bound where the other does not.
constexpr size_t kNativeStackSize = 128 << 20;

struct TStackJob {
  TVornRuntime* Runtime;
  const std::function<void()>* Work;
};

void* RunStackJob(void* argument) {
  auto* job = static_cast<TStackJob*>(argument);
  TVornThreadTexts texts; // as every thread that runs scripts keeps them
  // The bound still holds if the stack should run short: nesting then stops
  // with its message instead of overflowing.
  pthread_attr_t attributes;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
      job->Runtime->NativeStackLimit = reinterpret_cast<uintptr_t>(low) + kNativeStackMargin;
    pthread_attr_destroy(&attributes);
  }
  (*job->Work)();
  return nullptr;
}

// Runs `work` on a thread with kNativeStackSize of stack, or here if no such
// thread can be made.
void RunOnLargeStack(TVornRuntime& runtime, const std::function<void()>& work) {
  TStackJob job{&runtime, &work};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, kNativeStackSize) == 0 &&
                   pthread_create(&thread, &attributes, &RunStackJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
      pthread_join(thread, nullptr);
      runtime.NativeStackLimit = 0;
      return;
    }
  }
  work();
}

// Everything one run leaves that the other must leave too.
struct TRunResult {
  std::string Output; // the first kOutputKept bytes
  size_t OutputSize = 0;
  uint64_t OutputHash = 1469598103934665603ull;
  int32_t Status = 0;
  size_t VariableCount = 0;
  std::vector<std::string> Variables; // each gathered name's value, described
  std::vector<std::string> Table;     // every entry, names in order: name, then its value
  std::string LeftBehind;             // runs or values left after the run
  bool BudgetSpent = false;
  bool OutOfMemory = false; // the run stopped for memory
};

void GatherNames(std::string_view text, int depth, std::set<std::string>& names) {
  TVornScanner scanner(text);
  TVornScannedToken token;
  while (names.size() < kMaxNames) {
    TokenKind kind = scanner.Next(token);
    std::string_view bytes = scanner.Bytes(token);
    if (kind == tkError || (kind == tkWord && bytes.empty())) return;
    std::string contents;
    if (kind == tkString)
      DecodeString(bytes, contents);
    else
      contents = bytes;
    // Blocks and strings may be run as code, and name variables there.
    if (kind != tkWord && depth > 0) GatherNames(contents, depth - 1, names);
    if (kind != tkBlock) names.insert(std::move(contents));
  }
}

std::vector<std::string> NamesOf(const TVornText& script) {
  std::set<std::string> names{std::string(kNullText)};
  for (int number = -16; number <= 64; ++number)
    names.insert(std::to_string(number));
  GatherNames(CutAtZero(script.View()), kNameScanDepth, names);
  return {names.begin(), names.end()};
}

std::string Escaped(std::string_view bytes, size_t most = kShownBytes) {
  std::string shown;
  for (unsigned char byte : bytes.substr(0, most)) {
    if (byte == '\n')
      shown += "\\n";
    else if (byte == '\r')
      shown += "\\r";
    else if (byte == '\\')
      shown += "\\\\";
    else if (byte < 32 || byte >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    } else
      shown += static_cast<char>(byte);
  }
  if (bytes.size() > most) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

// A value as text that tells every field apart: kind, integer, the bits of
// the floating number (NaNs and signed zeros included) and the text.
std::string Described(const TVornObject& value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value.FloatValue, sizeof bits);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "kind %d, int %d, float bits %016llx", value.Kind,
                value.IntValue, static_cast<unsigned long long>(bits));
  return std::string(numbers) + ", text \"" + Escaped(value.Text.View(), 200) + "\"";
}

void Record(TRunResult& run, std::string_view bytes) {
  size_t room = kOutputKept - std::min(kOutputKept, run.Output.size());
  run.Output.append(bytes.substr(0, room));
  run.OutputSize += bytes.size();
  for (unsigned char byte : bytes)
    run.OutputHash = (run.OutputHash ^ byte) * 1099511628211ull;
}

// Host words both runs have, each a shape of call the compiler treats on its
// own: two operands and a result, an error that ends the run, two results,
// nothing at all, and a stop of the whole runtime; and typed words of every
// operand and result kind, in forms of up to two operands and beyond.
TVornHostWords HostWords() {
  TVornHostWords words;
  words.Define(HostWordOf("host-sub", 2, 1, [](TVornRuntime&, TVornHostCall& call) {
    uint32_t right = static_cast<uint32_t>(call.PopInt());
    uint32_t left = static_cast<uint32_t>(call.PopInt());
    call.PushResult(TVornObject(static_cast<int32_t>(left - right)));
  }));
  words.Define(HostWordOf("host-zero", 1, 1, [](TVornRuntime& runtime, TVornHostCall& call) {
    TVornObject operand = call.PopOperand();
    if (operand.AsInt(runtime) == 0) call.Fail("zero");
    call.PushResult(std::move(operand));
  }));
  words.Define(HostWordOf("host-pair", 0, 2, [](TVornRuntime&, TVornHostCall& call) {
    call.PushResult(TVornObject(1));
    call.PushResult(TVornObject(TVornText("two")));
  }));
  words.Define(HostWordOf("host-none", 0, 0, [](TVornRuntime&, TVornHostCall&) {}));
  words.Define(
      HostWordOf("host-halt", 0, 0, [](TVornRuntime& runtime, TVornHostCall&) { runtime.Stop(); }));
  words.Define(TypedWordOf("host-minus", [](int32_t left, int32_t right) {
    return static_cast<int32_t>(static_cast<uint32_t>(left) - static_cast<uint32_t>(right));
  }));
  words.Define(TypedWordOf("host-join", [](std::string_view left, const std::string& right) {
    return std::string(left) + "|" + right;
  }));
  words.Define(TypedWordOf("host-half", [](double value) { return value / 2; }));
  words.Define(TypedWordOf("host-check", [](int32_t value) {
    if (value == 0) throw std::runtime_error("zero");
    return value > 0;
  }));
  words.Define(TypedWordOf("host-mix", [](int32_t count, double number, std::string_view text) {
    const char* size = std::isnan(number) ? "nan" : number < 1 ? "small" : "big";
    return std::to_string(count) + ":" + size + ":" + std::string(text);
  }));
  words.Define(TypedWordOf("host-tick", [] {}));
  return words;
}

TRunResult RunBy(TVornReading reading, std::string_view script,
                 const std::vector<std::string>& names) {
  TRunResult run;
  TVornRuntime runtime([&run](std::string_view bytes) {
    Record(run, bytes);
    return true;
  });
  TVornHostWords words = HostWords();
  runtime.HostWords = &words;
  runtime.Reading = reading;
  runtime.MaxDepth = std::min(kNestingBound, kMaxNestingDepth);
#ifdef VORN_FUZZING
  runtime.StepBudget = kStepBudget;
#endif
  // A text of its own for each run: compiled code is kept with the text.
  TVornText text = ScriptFromBytes(script);
  TVornMemoryAccount memory;
  memory.Cap = kMemoryCap;
  RunOnLargeStack(runtime, [&] {
    TVornMemoryScope charged(&memory);
    run.Status = RunScript(runtime, text);
  });
  runtime.Output.Flush();
#ifdef VORN_FUZZING
  run.BudgetSpent = runtime.StepBudget == 0;
#endif
  // Asked of the runtime: the message may come after the bytes of the
  // output that are kept.
  run.OutOfMemory = runtime.StopReason() == TVornStop::Memory;
  if (runtime.Depth != 0) run.LeftBehind += "depth " + std::to_string(runtime.Depth) + "; ";
  if (!runtime.Frames.empty())
    run.LeftBehind += std::to_string(runtime.Frames.size()) + " frames; ";
  if (runtime.Stack.Size() != 0)
    run.LeftBehind += std::to_string(runtime.Stack.Size()) + " values on the stack; ";
  run.VariableCount = runtime.Variables.Size();
  for (const std::string& name : names) {
    const TVornVariableEntry* entry = runtime.Variables.Peek(name);
    run.Variables.push_back(entry ? Described(entry->Value) : "(none)");
  }
  for (const auto& [name, entry] : runtime.Variables.InNameOrder()) {
    std::string line(1, '"');
    line.append(Escaped(name, 100)).append("\" = ").append(Described(entry->Value));
    run.Table.push_back(std::move(line));
  }
  return run;
}

bool SameOutput(const TRunResult& a, const TRunResult& b) {
  return a.OutputSize == b.OutputSize && a.OutputHash == b.OutputHash && a.Output == b.Output;
}

// What differs between the two runs; empty when nothing does.
std::string Differences(const TRunResult& compiled, const TRunResult& reference,
                        const std::vector<std::string>& names) {
  std::ostringstream found;
  if (!compiled.LeftBehind.empty())
    found << "the compiled run left " << compiled.LeftBehind << "\n";
  if (!reference.LeftBehind.empty()) found << "the plain run left " << reference.LeftBehind << "\n";
  if (!SameOutput(compiled, reference))
    found << "output differs\n  compiled: \"" << Escaped(compiled.Output) << "\"\n  plain:    \""
          << Escaped(reference.Output) << "\"\n";
  if (compiled.Status != reference.Status)
    found << "exit status differs: compiled " << compiled.Status << ", plain " << reference.Status
          << "\n";
  if (compiled.VariableCount != reference.VariableCount)
    found << "variable count differs: compiled " << compiled.VariableCount << ", plain "
          << reference.VariableCount << "\n";
  for (size_t i = 0; i < names.size(); ++i)
    if (compiled.Variables[i] != reference.Variables[i])
      found << "variable \"" << Escaped(names[i], 100)
            << "\" differs\n  compiled: " << compiled.Variables[i]
            << "\n  plain:    " << reference.Variables[i] << "\n";
  // The whole table, in the order of names: the first entry that differs.
  auto [atCompiled, atReference] = std::mismatch(compiled.Table.begin(), compiled.Table.end(),
                                                 reference.Table.begin(), reference.Table.end());
  if (atCompiled != compiled.Table.end() || atReference != reference.Table.end())
    found << "the tables differ\n  compiled: "
          << (atCompiled != compiled.Table.end() ? *atCompiled : "(no more entries)")
          << "\n  plain:    "
          << (atReference != reference.Table.end() ? *atReference : "(no more entries)") << "\n";
  return found.str();
}

} // namespace

TVerdict CompareReadings(std::string_view script) {
  const std::vector<std::string> names = NamesOf(ScriptFromBytes(script));
  TRunResult compiled = RunBy(TVornReading::Compiled, script, names);
  TRunResult reference = RunBy(TVornReading::Reference, script, names);
  TVerdict verdict;
  verdict.Output = compiled.Output;
  if (compiled.BudgetSpent || reference.BudgetSpent) {
    verdict.Kind = TVerdict::Skipped;
    verdict.Report = "a run spent its step budget";
    return verdict;
  }
  if (compiled.OutOfMemory || reference.OutOfMemory) {
    verdict.Kind = TVerdict::Skipped;
    verdict.Report = "a run ran out of memory";
    return verdict;
  }
  std::string differences = Differences(compiled, reference, names);
  if (differences.empty()) return verdict;
  verdict.Kind = TVerdict::Different;
  verdict.Report = differences + "script (" + std::to_string(script.size()) + " bytes): \"" +
                   Escaped(script, kShownScriptBytes) + "\"\n";
  return verdict;
}

} // namespace vorn::differential
