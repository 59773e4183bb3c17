// The same calls made through Lua 5.4's C API, timed beside vorn's in the
// same run: lua_pcall of a compiled chunk, of a function with two
// arguments, and a state made, run once and closed.
#pragma once

struct lua_State;

class TLuaPeer {
public:
  TLuaPeer();
  ~TLuaPeer();
  TLuaPeer(const TLuaPeer&) = delete;
  TLuaPeer& operator=(const TLuaPeer&) = delete;

  // `calls` times lua_pcall of the chunk "return 1 + 2", compiled once.
  void RunChunk(long calls);
  // `calls` times lua_pcall of "local a, b = ... return a + b" with the
  // arguments 1 and 2.
  void CallWithTwo(long calls);
  // `times` times luaL_newstate, luaL_dostring("return 1 + 2"), lua_close.
  static void MakeRunClose(long times);

private:
  lua_State* state_;
  int chunk_;
  int adder_;
};
