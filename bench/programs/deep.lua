-- Deep recursion: 100,000 nested calls, five rounds.
-- Lua 5.4 only: LuaJIT's stack holds fewer than 100,000 nested calls.
local calls = 0

local function down(n)
  calls = calls + 1
  n = n - 1
  if n > 0 then
    down(n)
  end
end

for _ = 1, 5 do
  down(100000)
end
print(calls)
