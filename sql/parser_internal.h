// The parser's internals, shared by the expression grammar (parser_expr.cpp)
// and the query and statement grammar (parser_query.cpp,
// parser_statement.cpp). Not part of the public interface.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sql/ast.h"
#include "sql/dialect.h"
#include "sql/keywords.h"
#include "sql/parser.h"
#include "sql/token.h"

namespace dururo::sql {

// Thrown inside the parser, caught at the public entry points and turned into
// ParseError. Never escapes the SQL layer.
struct ParseFailure {
  std::string message;
  bool at_end = false;  // the parser had read every token when it failed
};

// ASCII case-insensitive equality; inline, so that the common mismatch of
// lengths costs a comparison.
inline bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

class Parser {
 public:
  // `tokens` is the whole token list of the text.
  Parser(TokenList tokens, const ParserDialect& dialect);

  const DialectTraits& traits() const { return dialect_.traits(); }
  const ParserDialect& dialect() const { return dialect_; }
  std::string_view source() const { return tokens_.source(); }

  // ---- cursor (never runs past the end: peeking beyond gives the End token)
  const Token& peek(std::size_t n = 0) const { return pos_ + n < size_ ? data_[pos_ + n] : eof_; }
  const Token& next() { return pos_ < size_ ? data_[pos_++] : eof_; }
  const Token& previous() const { return pos_ > 0 ? data_[pos_ - 1] : eof_; }  // last consumed
  std::size_t index() const { return pos_; }
  void rewind(std::size_t index) { pos_ = index; }
  bool at_end() const { return pos_ >= size_; }

  // What a token stands for (see TokenList::text) and its prefix or tag.
  std::string_view text(const Token& t) const { return tokens_.text(t); }
  std::string_view tag(const Token& t) const { return tokens_.tag(t); }
  // Line and column of a token's first byte and of the byte after it.
  SourceSpan span_of(const Token& t) const {
    if (&t != &eof_) {
      const std::size_t i = static_cast<std::size_t>(&t - data_);
      return SourceSpan{start_of(i), end_of(i)};
    }
    return SourceSpan{position_at(t.offset), position_at(t.end())};
  }
  SourcePosition position_at(std::size_t offset) const {
    return ascii_ ? ascii_position(offset) : positions_->at(offset);
  }
  // The start and end positions of token `index` (< the token count).
  SourcePosition start_of(std::size_t index) const {
    if (ascii_) {
      const std::uint32_t line = token_line(index);
      return SourcePosition{line + 1, data_[index].offset - line_starts_[line] + 1};
    }
    const TokenPositions& p = token_positions_[index];
    return SourcePosition{p.start_line, p.start_column};
  }
  SourcePosition end_of(std::size_t index) const {
    if (ascii_) {
      // A token ends on the line it starts on, unless it holds a line feed.
      const std::uint32_t line = token_line(index);
      const std::uint32_t end = data_[index].end();
      if (line + 1 < line_starts_.size() && line_starts_[line + 1] <= end)
        return ascii_position(end);
      return SourcePosition{line + 1, end - line_starts_[line] + 1};
    }
    const TokenPositions& p = token_positions_[index];
    return SourcePosition{p.end_line, p.end_column};
  }

  // A Word token (unquoted) that is `keyword`.
  [[gnu::always_inline]] bool peek_keyword(Keyword keyword, std::size_t n = 0) const {
    const Token& t = peek(n);
    return t.kind == TokenKind::Word && t.keyword == keyword.id();
  }
  [[gnu::always_inline]] bool peek_any_keyword(std::initializer_list<Keyword> keywords,
                                               std::size_t n = 0) const {
    const Token& t = peek(n);
    if (t.kind != TokenKind::Word || t.keyword == 0) return false;
    for (const Keyword k : keywords)
      if (t.keyword == k.id()) return true;
    return false;
  }
  [[gnu::always_inline]] bool consume_keyword(Keyword keyword) {
    if (!peek_keyword(keyword)) return false;
    ++pos_;
    return true;
  }
  // Consumes the whole sequence or nothing.
  [[gnu::always_inline]] bool consume_keywords(std::initializer_list<Keyword> keywords) {
    std::size_t i = 0;
    for (const Keyword k : keywords)
      if (!peek_keyword(k, i++)) return false;
    pos_ += keywords.size();
    return true;
  }
  void expect_keyword(Keyword keyword);
  void expect_keywords(std::initializer_list<Keyword> keywords);
  // The same for a word known only at run time, ASCII case-insensitively.
  bool peek_word(std::string_view word, std::size_t n = 0) const;
  bool consume_word(std::string_view word);

  bool peek_kind(TokenKind kind, std::size_t n = 0) const { return peek(n).kind == kind; }
  bool consume_kind(TokenKind kind) {
    if (!peek_kind(kind)) return false;
    ++pos_;
    return true;
  }
  void expect_kind(TokenKind kind, std::string_view what);
  [[gnu::always_inline]] bool peek_operator(std::string_view op, std::size_t n = 0) const {
    const Token& t = peek(n);
    return t.kind == TokenKind::Operator && source().substr(t.offset, t.length) == op;
  }
  bool consume_operator(std::string_view op) {
    if (!peek_operator(op)) return false;
    ++pos_;
    return true;
  }
  void expect_operator(std::string_view op);

  // "Expected: <expected>, found: <token> at Line: L, Column: C"
  [[noreturn]] void fail_expected(std::string_view expected) const;
  [[noreturn]] void fail(std::string message) const;
  // Printable description of a token for messages ("EOF" at the end).
  std::string describe(const Token& token) const;

  // Span from the start of token `start_index` to the end of the last
  // consumed token.
  SourceSpan span_from(std::size_t start_index) const;

  // Nesting guard: construct one per nested parse step (parenthesis,
  // subquery, ...). Past the recursion limit it fails with "recursion limit
  // exceeded".
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& parser);
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& parser_;
  };

  // ---- expression grammar (parser_expr.cpp)
  ExprPtr parse_expr();
  // An expression that ends before AND, as BETWEEN's bounds do.
  ExprPtr parse_between_bound();
  SqlIdentifier parse_identifier();
  // A column with subscripts and fields below it, as an assignment or
  // insert target (a[2], c.f).
  ExprPtr parse_assignment_target();
  ObjectName parse_object_name();
  SqlType parse_data_type();
  std::vector<OrderByItem> parse_order_by_list();  // after ORDER BY
  WindowSpec parse_window_spec();                  // inside the parentheses
  // Whether the next word may not serve as a bare (AS-less) alias.
  bool is_reserved_for_alias(const Token& token) const;

  // ---- query and statement grammar (parser_query.cpp, parser_statement.cpp)
  QueryPtr parse_query();
  // True when the tokens at the cursor start a query (SELECT, WITH, VALUES,
  // a parenthesised query, ...), for subqueries inside expressions.
  bool peek_query_start() const;
  // True when the tokens at `n` open a WITH clause (WITH RECURSIVE, WITH name
  // AS, WITH name (columns)).
  bool peek_with_clause(std::size_t n = 0) const;
  SqlStatement parse_statement();
  std::vector<SqlStatement> parse_statement_list();

 private:
  TokenList tokens_;
  const Token* data_;
  std::size_t size_;
  const ParserDialect& dialect_;
  mutable std::optional<PositionFinder> positions_;  // for texts that are not all ASCII
  // A text of ASCII bytes alone has one column per byte: a position is its
  // line (found among the line starts, from the line of the last answer
  // when it is still the one) and the distance from that line's start.
  // Other texts count line and column of every token's first byte and of
  // the byte after it in one pass over the text (nearly every token starts
  // or ends a node's span). A text under 4 GiB has fewer lines and columns
  // than 2^32.
  bool ascii_ = true;
  std::vector<std::uint32_t> line_starts_;
  // 0-based line of each token's first byte; empty for a text of one line.
  std::vector<std::uint32_t> token_lines_;
  std::uint32_t token_line(std::size_t index) const {
    return token_lines_.empty() ? 0 : token_lines_[index];
  }
  mutable std::size_t line_hint_ = 0;
  SourcePosition ascii_position(std::size_t offset) const {
    std::size_t line = line_hint_;
    if (line_starts_[line] > offset ||
        (line + 1 < line_starts_.size() && line_starts_[line + 1] <= offset)) {
      line = static_cast<std::size_t>(
          std::upper_bound(line_starts_.begin(), line_starts_.end(), offset) -
          line_starts_.begin() - 1);
      line_hint_ = line;
    }
    return SourcePosition{static_cast<std::uint32_t>(line + 1),
                          static_cast<std::uint32_t>(offset - line_starts_[line] + 1)};
  }
  struct TokenPositions {
    std::uint32_t start_line, start_column, end_line, end_column;
  };
  std::vector<TokenPositions> token_positions_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  Token eof_;
};

}  // namespace dururo::sql
