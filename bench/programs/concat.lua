-- Builds a string by appending the counter 20,000 times, then prints the
-- count and the string read as a 32-bit integer (digits accumulated with
-- wrap-around). Only the last 32 digits matter for that reading, because
-- 10^32 is a multiple of 2^32.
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

local s = ""
local i = 0
while i < 20000 do
  s = s .. i
  i = i + 1
end
print(i)
print(as_int32(s))
