// Lua's side of the embedding benchmark.
#include "lua_peer.hpp"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

// The code is compiled but not run: luaL_ref pops the function into the registry, which keeps it
// from being collected, and returns the key that lua_rawgeti fetches it by.
int Compiled(lua_State* state, const char* code) {
  if (luaL_loadstring(state, code) != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(state, -1));
    std::exit(1);
  }
  return luaL_ref(state, LUA_REGISTRYINDEX);
}

} // namespace

TLuaPeer::TLuaPeer() : state_(luaL_newstate()) {
  chunk_ = Compiled(state_, "return 1 + 2");
  adder_ = Compiled(state_, "local a, b = ... return a + b");
}

TLuaPeer::~TLuaPeer() {
  lua_close(state_);
}

void TLuaPeer::RunChunk(long calls) {
  for (long i = 0; i < calls; ++i) {
    lua_rawgeti(state_, LUA_REGISTRYINDEX, chunk_);
    lua_pcall(state_, 0, 1, 0);
    // With one result asked for, lua_pcall leaves one value, the result or an error message, so
    // one pop keeps the stack level however many calls are made.
    lua_pop(state_, 1);
  }
}

void TLuaPeer::CallWithTwo(long calls) {
  for (long i = 0; i < calls; ++i) {
    // The function must lie below its arguments; lua_pcall takes all three off the stack.
    lua_rawgeti(state_, LUA_REGISTRYINDEX, adder_);
    lua_pushinteger(state_, 1);
    lua_pushinteger(state_, 2);
    lua_pcall(state_, 2, 1, 0);
    lua_pop(state_, 1);
  }
}

void TLuaPeer::MakeRunClose(long times) {
  for (long i = 0; i < times; ++i) {
    lua_State* state = luaL_newstate();
    // The chunk's result stays on the stack, and lua_close frees it with the state.
    luaL_dostring(state, "return 1 + 2");
    lua_close(state);
  }
}
