-- Small functions called from a loop: three calls a pass, a million passes.
-- Lua 5.4 only: integer division (//), which LuaJIT lacks.
local function add(acc, x)
  return acc + x
end

local function twice(x)
  return x * 2
end

local acc = 0
local i = 0
while i < 1000000 do
  local x = i // 1000
  acc = add(acc, x)
  x = twice(x)
  acc = add(acc, x)
  i = i + 1
end
print(acc)
