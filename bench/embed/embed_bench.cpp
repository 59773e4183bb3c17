// What embedding costs: a call into a runtime (Evaluate, Call, RunText, a
// variable, a runtime made and run once), each beside the same call through
// Lua 5.4's C API in the same run where Lua's development files were found
// (lua_peer.cpp), and a host word against a built-in word of the same shape.
//
// Each figure is the median of several rounds, each round timing many calls,
// so a busy machine shows in the spread rather than in one figure. Build the
// target vorn_embed_bench (Release) and run it; --quick runs fewer rounds.
#include <vorn/vorn.hpp>

#ifdef VORN_BENCH_LUA
#include "lua_peer.hpp"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TFigure {
  double Median;
  double Low;
  double High;
};

// Nanoseconds per call of `work`, which makes `calls` calls.
template <class Work> TFigure Measure(int rounds, long calls, Work&& work) {
  std::vector<double> perCall;
  work(); // warm: compiled code, side stacks, caches
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    work();
    std::chrono::duration<double, std::nano> spent = Clock::now() - start;
    perCall.push_back(spent.count() / static_cast<double>(calls));
  }
  std::sort(perCall.begin(), perCall.end());
  return {perCall[perCall.size() / 2], perCall.front(), perCall.back()};
}

void Report(const char* what, TFigure figure, const char* unit = "ns") {
  double scale = std::strcmp(unit, "us") == 0 ? 1000.0 : 1.0;
  std::printf("%-46s %10.3f %s   (rounds from %.3f to %.3f)\n", what, figure.Median / scale, unit,
              figure.Low / scale, figure.High / scale);
}

// A loop of `passes` passes whose body is `body`: the cost of the body is
// the difference to the same loop with an empty body.
std::string LoopOf(long passes, const std::string& body) {
  return "i 0 = ; { i i $ 1 + = ; " + body + " } { i $ " + std::to_string(passes) + " < } while";
}

} // namespace

int main(int argc, char** argv) {
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int rounds = quick ? 3 : 11;
  const long calls = quick ? 2000 : 20000;
  const long passes = quick ? 200000 : 2000000;

  std::printf("vorn %s embedding costs (median of %d rounds)\n\n", vorn::LibraryVersionText(),
              rounds);

  vorn::Runtime runtime{vorn::Runtime::OutputCallback()};
  const vorn::Value sum = vorn::Value::Block("1 2 +");
  const vorn::Value add = vorn::Value::Block("+");
  TFigure evaluate = Measure(rounds, calls, [&] {
    for (long i = 0; i < calls; ++i)
      runtime.Evaluate(sum);
  });
  TFigure call = Measure(rounds, calls, [&] {
    for (long i = 0; i < calls; ++i)
      runtime.Call(add, {1, 2});
  });
  const long made = calls / 10;
  TFigure makeAndRun = Measure(rounds, made, [&] {
    for (long i = 0; i < made; ++i) {
      vorn::Runtime once{vorn::Runtime::OutputCallback()};
      once.RunText("1 2 +");
    }
  });
  Report("Evaluate of { 1 2 + }", evaluate);
  Report("Call of { + } with arguments 1 and 2", call);
  Report("a runtime made, RunText(\"1 2 +\"), gone", makeAndRun, "us");
#ifdef VORN_BENCH_LUA
  TLuaPeer lua;
  TFigure chunk = Measure(rounds, calls, [&] { lua.RunChunk(calls); });
  TFigure adder = Measure(rounds, calls, [&] { lua.CallWithTwo(calls); });
  TFigure state = Measure(rounds, made, [&] { TLuaPeer::MakeRunClose(made); });
  Report("Lua: lua_pcall of \"return 1 + 2\"", chunk);
  Report("Lua: lua_pcall of a function, arguments 1, 2", adder);
  Report("Lua: luaL_newstate, luaL_dostring, lua_close", state, "us");
  std::printf("ratios to Lua: Evaluate %.2f, Call %.2f, runtime made and run once %.2f\n\n",
              evaluate.Median / chunk.Median, call.Median / adder.Median,
              makeAndRun.Median / state.Median);
#else
  std::printf("(Lua 5.4's development files were not found: no figures beside Lua)\n\n");
#endif
  Report("RunText of \"1 2 +\"",
         Measure(rounds, calls,
                 [&] {
                   for (long i = 0; i < calls; ++i)
                     runtime.RunText("1 2 +");
                 }),
         "us");
  // A stored handler of 10 KB: its code is compiled once, at the first
  // call, and kept with the variable's text.
  std::string handler = "handler { ";
  for (int i = 0; handler.size() < 10000; ++i)
    handler += "x x $ " + std::to_string(i % 10) + " + = ; ";
  runtime.RunText(handler + "} = ; x 0 = ;");
  const long handled = calls / 10;
  Report("CallVariable of a 10 KB handler",
         Measure(rounds, handled,
                 [&] {
                   for (long i = 0; i < handled; ++i)
                     runtime.CallVariable("handler");
                 }),
         "us");
  // The same from a host word: a nested run, without what an outermost
  // call sets up.
  runtime.DefineWord("evaluate_many", 0, 0, [&](vorn::WordCall& word) {
    for (long i = 0; i < calls; ++i)
      word.GetRuntime().Evaluate(sum);
  });
  Report("Evaluate of { 1 2 + } from a host word",
         Measure(rounds, calls, [&] { runtime.RunText("evaluate_many"); }));
  Report("SetVariable + GetVariable", Measure(rounds, calls * 10, [&] {
           for (long i = 0; i < calls * 10; ++i)
             runtime.SetVariable("n", runtime.GetVariable("n").AsInt() + 1);
         }));

  // A host word against the built-in word of the same shape: both take two
  // variables' values and push one result, which is stored.
  runtime.DefineWord("plus", 2, 1, [](vorn::WordCall& call) {
    int32_t right = call.PopInt();
    int32_t left = call.PopInt();
    call.PushInt(left + right);
  });
  runtime.DefineWord("nothing", 0, 0, [](vorn::WordCall&) {});
  // The same words written as typed functions.
  runtime.DefineWord("add", [](int32_t left, int32_t right) { return left + right; });
  runtime.DefineWord("none", [] {});
  // A typed word of floating operands, which pass in a frame.
  runtime.DefineWord("fadd", [](double left, double right) { return left + right; });
  runtime.SetVariable("a", 3);
  runtime.SetVariable("b", 4);
  auto loopCost = [&](const std::string& body) {
    const std::string script = LoopOf(passes, body);
    return Measure(rounds, passes, [&] { runtime.RunText(script); });
  };
  TFigure empty = loopCost("");
  TFigure builtin = loopCost("x a $ b $ + = ;");
  TFigure host = loopCost("x a $ b $ plus = ;");
  TFigure bare = loopCost("nothing");
  TFigure typed = loopCost("x a $ b $ add = ;");
  TFigure typedBare = loopCost("none");
  TFigure framed = loopCost("x a $ b $ fadd = ;");
  Report("loop pass, empty body", empty);
  Report("loop pass with x a $ b $ + = ;", builtin);
  Report("loop pass with x a $ b $ plus = ; (host word)", host);
  Report("loop pass with nothing (host word, no operands)", bare);
  Report("loop pass with x a $ b $ add = ; (typed word)", typed);
  Report("loop pass with none (typed word, no operands)", typedBare);
  Report("loop pass with x a $ b $ fadd = ; (doubles)", framed);
  double builtinWord = builtin.Median - empty.Median;
  double hostWord = host.Median - empty.Median;
  std::printf("\nbody cost: built-in %.1f ns, host word %.1f ns, ratio %.2f\n", builtinWord,
              hostWord, hostWord / builtinWord);
  std::printf("a host word with no operands: %.1f ns\n", bare.Median - empty.Median);
  double typedWord = typed.Median - empty.Median;
  std::printf("typed word: %.1f ns, ratio to the built-in %.2f\n", typedWord,
              typedWord / builtinWord);
  std::printf("a typed word with no operands: %.1f ns\n", typedBare.Median - empty.Median);
  std::printf("a typed word of floating operands: %.1f ns\n", framed.Median - empty.Median);
  return 0;
}
