-- A table indexed by number as an array of a million elements: fill it, then
-- sum it. Indexes run from 0 as vorn's variable names do.
-- Lua 5.4 only: integer division (//), which LuaJIT lacks.
local a = {}
for i = 0, 999999 do
  a[i] = i // 1000
end
local total = 0
for j = 0, 999999 do
  total = total + a[j]
end
print(total)
