#include "sql/keywords.h"

namespace dururo::sql {
namespace {

constexpr std::size_t kLongestKeyword = [] {
  std::size_t n = 0;
  for (std::string_view k : kKeywords) n = k.size() > n ? k.size() : n;
  return n;
}();

// Every keyword is upper-case ASCII letters and underscores. For those, a
// byte of a word matches the keyword's byte exactly when it does after
// clearing bit 5 (0x20): that folds a-z onto A-Z, and no other byte lands on
// a letter or on "_" (only DEL would, and a word never holds it).
constexpr bool kLettersAndUnderscores = [] {
  for (std::string_view k : kKeywords)
    for (char c : k)
      if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
  return true;
}();
static_assert(kLettersAndUnderscores, "keywords are upper-case letters and underscores");

constexpr unsigned fold(char c) {
  return static_cast<unsigned char>(c) & 0xDFu;
}

// Hashes only the length and three folded bytes, so that a word costs a
// few operations whatever its length; the comparison settles the rest.
constexpr std::uint32_t word_hash(std::string_view w) {
  const std::size_t n = w.size();
  return static_cast<std::uint32_t>(n * 0x9E3u) ^ (fold(w[0]) * 0x2B9u) ^
         (fold(w[n - 1]) * 0x1F5u) ^ (fold(w[n / 2]) * 0x53u);
}

constexpr bool equal_folded(std::string_view word, std::string_view keyword) {
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (fold(word[i]) != static_cast<unsigned char>(keyword[i])) return false;
  return true;
}

// Open addressing, at most a quarter full; built at compile time. A slot
// holds the keyword's id and length, so that most words are turned away
// without reading the keyword.
constexpr std::size_t kSlots = 1024;
static_assert(kKeywordCount * 4 <= kSlots);
struct Slot {
  std::uint16_t id;
  std::uint16_t length;
};
constexpr std::array<Slot, kSlots> kTable = [] {
  std::array<Slot, kSlots> t{};
  for (std::size_t id = 1; id < kKeywordCount; ++id) {
    std::size_t slot = word_hash(kKeywords[id]) & (kSlots - 1);
    while (t[slot].id != 0) slot = (slot + 1) & (kSlots - 1);
    t[slot] =
        Slot{static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(kKeywords[id].size())};
  }
  return t;
}();

}  // namespace

std::uint16_t lookup_keyword(std::string_view word) {
  if (word.empty() || word.size() > kLongestKeyword) return 0;
  std::size_t slot = word_hash(word) & (kSlots - 1);
  for (;;) {
    const Slot s = kTable[slot];
    if (s.id == 0) return 0;
    if (s.length == word.size() && equal_folded(word, kKeywords[s.id])) return s.id;
    slot = (slot + 1) & (kSlots - 1);
  }
}

}  // namespace dururo::sql
