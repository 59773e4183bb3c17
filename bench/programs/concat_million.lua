-- Builds a string from the counter 1,000,000 times, then prints the count and
-- the string read as a 32-bit integer (digits accumulated with wrap-around).
-- Appending with ".." copies the whole string each time, which would take
-- hours here, so the pieces go into a buffer that is joined once.
-- Lua 5.4 only: the bit operator &, which LuaJIT lacks.
local function as_int32(s)
  local v = 0
  for k = math.max(1, #s - 31), #s do
    v = v * 10 + (s:byte(k) - 48)
  end
  v = v & 0xffffffff
  if v >= 0x80000000 then
    v = v - 0x100000000
  end
  return v
end

local pieces = {}
local i = 0
while i < 1000000 do
  pieces[#pieces + 1] = i
  i = i + 1
end
local s = table.concat(pieces)
print(i)
print(as_int32(s))
