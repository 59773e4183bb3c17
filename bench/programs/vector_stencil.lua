-- Heat spreading along a rod of n points, in double precision. The
-- temperatures start as a sawtooth that climbs from 0 to 49 degrees and
-- drops back, fifty points a tooth; the left end is then held at 100 degrees
-- and the right end at 0. A sweep replaces every inner point by a weighted
-- mean of itself and its two neighbours, into the other array, and the next
-- sweep goes back. Temperatures times 100 are printed as integers, which
-- single and double precision agree on here.
local n, sweeps = 2000, 500
local u, v = {}, {}
for i = 1, n do
  u[i] = (i - 1) % 50 + 0.0
  v[i] = u[i]
end
u[1], v[1] = 100.0, 100.0
u[n], v[n] = 0.0, 0.0

local function sweep(from, to)
  for i = 2, n - 1 do
    to[i] = from[i - 1] * 0.25 + from[i] * 0.5 + from[i + 1] * 0.25
  end
end

local s = 0
while s < sweeps do
  sweep(u, v)
  sweep(v, u)
  s = s + 2
end

local heat = 0.0
for i = 1, n do
  heat = heat + u[i]
end
print("sweeps: " .. s)
print("heat: " .. math.floor(heat))
print("u1: " .. math.floor(u[2] * 100))
print("u25: " .. math.floor(u[26] * 100))
print("u1000: " .. math.floor(u[1001] * 100))
print("u1998: " .. math.floor(u[1999] * 100))
