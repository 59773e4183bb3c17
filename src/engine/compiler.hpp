// The compiler: turns a text into ops, token by token, in the text's order.
//
// Every word has a fixed effect on the stack, and a text has no jumps of its
// own, so while compiling the compiler knows exactly what the stack of the
// run holds at each point: which values are there, and which of them are
// literals of the text. A literal is only put on the stack when something
// needs it there; a word whose operands are literals takes them from its op,
// and a pure word on literals is worked out here. A block literal that "!",
// "if", "?" or "while" runs is compiled in place as a nested run.
//
// The runtime may stop a run after any word that ran code; the run's result
// is then the top of its stack. So before a word that may run code and
// pushes nothing, or may end the run early, every literal still held back is
// put on the stack first: what any run leaves is exactly what the plain
// reading leaves.
#pragma once

#include "core/runtime.hpp"
#include "core/text.hpp"
#include "core/tokenizer.hpp"
#include "engine/compile_level.hpp"
#include "engine/program.hpp"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace vorn {

class TVornCompiler {
public:
  // Compiles `text`, up to its first zero byte. `keptWithText`: the code will
  // be kept with the text's own bytes (the text owns them), so block literals
  // are copied rather than viewed, and the code never holds the text that
  // holds it. `guarded`: the code counts the depth of every nested run it
  // compiles in place as the run starts (see TVornProgram).
  // `arguments`: values already on the run's stack when it starts (a host's
  // call of code with arguments); scripts' runs start with none.
  TVornCompiler(TVornRuntime& runtime, const TVornText& text, bool keptWithText, bool guarded,
                size_t arguments = 0);
  ~TVornCompiler();
  TVornCompiler(const TVornCompiler&) = delete;
  TVornCompiler& operator=(const TVornCompiler&) = delete;

  // Appends the ops of the text's next `tokens` tokens to `program` (a
  // token that runs block literals brings all of their ops along). The ops
  // end with Yield while the text goes on, and with the run's End when it
  // is done; true then.
  bool Compile(TVornProgram& program, size_t tokens);

private:
  using TLevel = TVornCompileLevel;

  // Compiles the level's next token; false once that ends the level's text
  // (the level is then Done), true otherwise.
  bool Step(TLevel& level);
  bool StepInline(TLevel& level);
  void Word(TLevel& level, TVornWord word);
  void ClearWord(TLevel& level);
  void ValueWord(TLevel& level, TVornWord word);
  bool HoldsRead(TLevel& level);
  bool StoresByProducer(TLevel& level, size_t first);
  void FillMissingOperands(TLevel& level, size_t pops);
  void WorkOutAhead(TLevel& level, TVornWord word, size_t first);
  void NoteEndingOp(TLevel& level, size_t op, size_t first);
  void RunWord(TLevel& level);
  void IfWord(TLevel& level);
  void ChooseWord(TLevel& level);
  void WhileWord(TLevel& level);
  void Finish(TLevel& level, bool tokenError);
  bool ClearsResultOfLastOp(const TLevel& level) const;
  bool DeliversByKind(const TVornOp& op) const;
  bool FoldsStore(const TVornOp& op) const;
  void HostWord(TLevel& level, int32_t index);
  void NoteSite(const TLevel& level, size_t op);
  void NoteHeldBack(const TLevel& level, size_t op, size_t below, bool whenStopped);

  size_t InlineRun(TLevel& outer, uint8_t kind, const TVornObject& code);
  size_t EmitJumpIfZero(size_t producer, TVornOpCode test);
  bool CanInline(const TVornObject& code) const;
  size_t Emit(TVornOpCode code);
  // The number of the last op emitted, counted over all parts (only when
  // the part has an op).
  size_t LastOp() const { return partBase_ + ops_->size() - 1; }
  void EmitHeldReads();
  void EmitOldestHeldRead();
  const TVornText& SharedLiteral(std::string_view bytes);
  void PatchToHere(size_t op);

  TVornRuntime& runtime_;
  TVornProgram* program_ = nullptr;
  TVornOpList* ops_ = nullptr;
  // The top-level text's level, held here: a short block is compiled
  // without allocating one.
  TLevel top_;
  TLevel* current_ = nullptr; // the level whose ops are being emitted
  const bool guarded_;
  size_t depth_ = 0; // nested runs compiled in place around the current one
  // Ops are numbered over all the parts of the text: the number of the
  // first op of the part being compiled, and of the ops compiled so far.
  size_t partBase_ = 0;
  size_t opsCompiled_ = 0;
  // Reads held back (see EmitHeldReads): their level, and their stack
  // slots, oldest first.
  static constexpr size_t kMostHeldReads = 2;
  TLevel* heldLevel_ = nullptr;
  size_t held_[kMostHeldReads] = {};
  size_t heldCount_ = 0;
};

// The whole program of a text.
TVornProgram* CompileProgram(TVornRuntime& runtime, const TVornText& text, bool keptWithText,
                             bool guarded, size_t arguments = 0);

} // namespace vorn
