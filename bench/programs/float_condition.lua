-- A floating loop whose condition joins two comparisons with "and": five
-- million passes. The steps are powers of two, so every value is exact in
-- single and in double precision alike.
local x, y, n = 0.0, 1000000.0, 0
while x < 1250000 and y > 0 do
  x = x + 0.25
  y = y - 0.125
  n = n + 1
end
print(n)
print(math.floor(x))
print(math.floor(y))
