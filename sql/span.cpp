#include "sql/span.h"

namespace dururo::sql {

// Placeholder until the tokenizer lands.
SourceSpan SourceSpan::united(const SourceSpan& other) const {
  if (empty()) return other;
  if (other.empty()) return *this;
  SourceSpan s = *this;
  if (other.start < s.start) s.start = other.start;
  if (s.end < other.end) s.end = other.end;
  return s;
}

Utf8Char decode_utf8(std::string_view text, std::size_t i) {
  return Utf8Char{static_cast<unsigned char>(text[i]), 1};
}

std::optional<std::uint64_t> location_to_offset(std::string_view, SourcePosition) { return {}; }

}  // namespace dururo::sql
