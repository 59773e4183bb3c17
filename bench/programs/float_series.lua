-- The Leibniz series for pi/4 to four million terms, in Lua's own (double)
-- floating arithmetic. The thousandfold of four times the sum is printed as
-- an integer, which single and double precision agree on.
local s, sign, k = 0.0, 1, 0
while k < 4000000 do
  s = s + sign / (k * 2 + 1)
  sign = -sign
  k = k + 1
end
print(k)
print(math.floor(s * 4000))
