"""Word counting: a text of made-up words, each of one to three syllables
picked by a random number generator (x becomes 75 x + 74 modulo 65537), is
counted word by word in a dictionary keyed by the word. The most frequent
word is the first one seen, of those most frequent."""

SYLLABLES = ("ka", "lo", "mi", "ne", "ru", "ta", "vo", "shi",
             "en", "da", "po", "li", "ser", "gu", "an", "tor")


def main():
    words = 500_000
    x = 2024
    counts = {}
    for _ in range(words):
        x = (x * 75 + 74) % 65537
        word = ""
        for _ in range(x % 3 + 1):
            x = (x * 75 + 74) % 65537
            word += SYLLABLES[x % 16]
        counts[word] = counts.get(word, 0) + 1
    best = max(counts, key=counts.get)
    print(f"words: {words}")
    print(f"distinct: {len(counts)}")
    print(f"most frequent: {best} ({counts[best]})")
    for word in ("ka", "loshi", "tortorka"):
        print(f"{word}: {counts[word]}")


main()
