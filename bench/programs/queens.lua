-- N queens: count every way to put n queens on an n by n board so that no
-- two share a row, a column or a diagonal, filling the rows from the top.
-- Which columns and diagonals are taken is kept in three tables.
local n = 11
local col, up, down = {}, {}, {}

local function solve(r)
  if r == n then
    return 1
  end
  local count = 0
  for c = 0, n - 1 do
    if not col[c] and not up[r + c] and not down[r - c + n] then
      col[c], up[r + c], down[r - c + n] = true, true, true
      count = count + solve(r + 1)
      col[c], up[r + c], down[r - c + n] = false, false, false
    end
  end
  return count
end

print(n .. " queens: " .. solve(0) .. " solutions")
