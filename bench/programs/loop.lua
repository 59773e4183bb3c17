-- A counting while loop over a variable: forty million passes.
local i = 0
while i < 40000000 do
  i = i + 1
end
print(i)
