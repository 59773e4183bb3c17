-- A while loop whose body is a block of about 500 vorn words, run 100,000 times.
-- Lua 5.4 only: integer division (//), which LuaJIT lacks.
local a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, b0, b1, b2,
  b3, b4, b5, b6, b7, b8, b9, c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, d0, d1,
  d2, d3, d4, d5, d6, d7, d8, d9, e0, e1, e2, e3, e4, e5, e6, e7, s0, s1, s2,
  s3, s4, s5
local i, total = 0, 0
while i < 100000 do
  a0 = i + 61
  a1 = i + 24
  a2 = i + 94
  a3 = i + 75
  a4 = i + 39
  a5 = i + 26
  a6 = i + 93
  a7 = i + 53
  a8 = i + 97
  a9 = i + 92
  a10 = i + 98
  a11 = i + 34
  a12 = i + 69
  a13 = i + 32
  b0 = a10 - a11
  b1 = a7 - a5
  b2 = a6 - a8
  b3 = a11 - a9
  b4 = a3 - a4
  b5 = a8 - a11
  b6 = a5 - a8
  b7 = a1 - a11
  b8 = a12 - a3
  b9 = a11 - a12
  c0 = a11 * 9
  c1 = a11 * 4
  c2 = a8 * 5
  c3 = a13 * 8
  c4 = a0 * 7
  c5 = a10 * 8
  c6 = a7 * 3
  c7 = a11 * 4
  c8 = a12 * 7
  c9 = a6 * 7
  d0 = c5 // 5
  d1 = c5 // 8
  d2 = c6 // 7
  d3 = c9 // 5
  d4 = c6 // 5
  d5 = c3 // 2
  d6 = c3 // 2
  d7 = c4 // 7
  d8 = c9 // 8
  d9 = c9 // 3
  e0 = a10 < d6 and 1 or 0
  e1 = d5 < a7 and 1 or 0
  e2 = a7 < d0 and 1 or 0
  e3 = a11 < a4 and 1 or 0
  e4 = a6 < a11 and 1 or 0
  e5 = d1 < d5 and 1 or 0
  e6 = d6 < a4 and 1 or 0
  e7 = a8 < a12 and 1 or 0
  s0 = d9 .. "-"
  s1 = d5 .. "-"
  s2 = d5 .. "-"
  s3 = d7 .. "-"
  s4 = d2 .. "-"
  s5 = d2 .. "-"
  total = total + e0
  total = total + b6
  total = total + b2
  total = total + b3
  total = total + b5
  total = total + b0
  total = total + b4
  total = total + e4
  i = i + 1
end
print(total)
print(b0)
print(d0)
print(e0)
print(s0)
