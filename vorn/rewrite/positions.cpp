#include "vorn/rewrite/positions.h"

#include <algorithm>
#include <numeric>

#include "vorn/ascii.h"

namespace dururo::vorn {

std::vector<std::optional<std::uint64_t>> locations_to_offsets(
    std::string_view text, const std::vector<sql::SourcePosition>& positions) {
  std::vector<std::optional<std::uint64_t>> offsets(positions.size());
  std::vector<std::size_t> order(positions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });

  // Positions grow strictly from character to character, so one cursor that
  // only moves forward meets every target that exists, in ascending order.
  sql::SourcePosition at{1, 1};
  std::size_t offset = 0;
  for (const std::size_t k : order) {
    const sql::SourcePosition target = positions[k];
    if (target.line == 0 || target.column == 0) continue;
    while (at < target && offset < text.size()) {
      const sql::Utf8Char c = sql::decode_utf8(text, offset);
      offset += c.width;
      at = sql::next_position(at, c.value);
    }
    if (at == target) offsets[k] = offset;
  }
  return offsets;
}

const sql::Token* find_closing_paren(const sql::TokenList& tokens, std::uint64_t start) {
  const std::vector<sql::Token>& list = tokens.tokens();
  auto it = std::lower_bound(list.begin(), list.end(), start,
                             [](const sql::Token& t, std::uint64_t s) { return t.offset < s; });
  std::uint64_t depth = 0;
  bool opened = false;
  for (; it != list.end(); ++it) {
    if (it->kind == sql::TokenKind::LParen) {
      ++depth;
      opened = true;
    } else if (it->kind == sql::TokenKind::RParen) {
      if (depth == 0) return nullptr;
      --depth;
      if (depth == 0 && opened) return &*it;
    }
  }
  return nullptr;
}

std::optional<std::uint64_t> end_offset(std::string_view text, std::optional<std::uint64_t> close) {
  if (!close) return std::nullopt;
  if (*close >= text.size()) return *close;
  return *close + sql::decode_utf8(text, *close).width;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> odbc_escape_range(
    std::string_view text, const sql::TokenList& tokens, std::uint64_t start,
    const sql::Token* close) {
  const std::vector<sql::Token>& list = tokens.tokens();
  if (close == nullptr) return std::nullopt;
  const auto name =
      std::lower_bound(list.begin(), list.end(), start,
                       [](const sql::Token& t, std::uint64_t s) { return t.offset < s; });
  if (name == list.end() || name->offset != start || name - list.begin() < 2) return std::nullopt;
  const sql::Token& fn = *(name - 1);
  const sql::Token& open = *(name - 2);
  const auto after = static_cast<std::size_t>(close - list.data()) + 1;
  if (open.kind != sql::TokenKind::LBrace || fn.kind != sql::TokenKind::Word ||
      !ascii_lower_equals(text.substr(fn.offset, fn.length), "fn") || after >= list.size() ||
      list[after].kind != sql::TokenKind::RBrace)
    return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{open.offset, list[after].end()};
}

EngineError marker_kind_lost_error() {
  return EngineError{ErrorKind::Internal, "outermost marker lost its kind"};
}
EngineError span_start_error() {
  return EngineError{ErrorKind::Internal, "marker span start out of range"};
}
EngineError closing_paren_error() {
  return EngineError{ErrorKind::Internal, "could not locate the marker call's closing parenthesis"};
}
EngineError span_end_error() {
  return EngineError{ErrorKind::Internal, "marker span end out of range"};
}

}  // namespace dururo::vorn
