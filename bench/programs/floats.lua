-- The harmonic series to a million terms in single precision: every quotient
-- and every sum is rounded to single precision, as vorn's "float" arithmetic
-- does.
-- Lua 5.4 only: string.pack, which LuaJIT lacks.
local pack, unpack = string.pack, string.unpack

local function single(x)
  return (unpack("f", pack("f", x)))
end

local s = 0.0
local k = 1
while k <= 1000000 do
  s = single(s + single(1.0 / k))
  k = k + 1
end
print(string.format("%g", s))
print(math.floor(single(s * 1000000.0)))
