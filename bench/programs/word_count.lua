-- Word counting: a text of made-up words, each of one to three syllables
-- picked by a random number generator (x becomes 75 x + 74 modulo 65537), is
-- counted word by word in a table keyed by the word. The words are also kept
-- in the order they first appear, and the most frequent one is found (the
-- first one seen, of those most frequent).
local SYLLABLES = { "ka", "lo", "mi", "ne", "ru", "ta", "vo", "shi",
  "en", "da", "po", "li", "ser", "gu", "an", "tor" }

local words = 500000
local x = 2024
local counts, order = {}, {}
for _ = 1, words do
  x = (x * 75 + 74) % 65537
  local word = ""
  for _ = 1, x % 3 + 1 do
    x = (x * 75 + 74) % 65537
    word = word .. SYLLABLES[x % 16 + 1]
  end
  local count = counts[word]
  if count == nil then
    order[#order + 1] = word
    count = 0
  end
  counts[word] = count + 1
end

local best, most = "", 0
for _, word in ipairs(order) do
  if counts[word] > most then
    best, most = word, counts[word]
  end
end

print("words: " .. words)
print("distinct: " .. #order)
print("most frequent: " .. best .. " (" .. most .. ")")
for _, word in ipairs({ "ka", "loshi", "tortorka" }) do
  print(word .. ": " .. counts[word])
end
