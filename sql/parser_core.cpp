// The parser's token cursor, error reporting and public entry points.
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

#include "sql/parser_internal.h"
#include "sql/stack_guard.h"

namespace dururo::sql {

Parser::Parser(TokenList tokens, const ParserDialect& dialect)
    : tokens_(std::move(tokens)),
      data_(tokens_.tokens().data()),
      size_(tokens_.size()),
      dialect_(dialect) {
  const std::string_view text = tokens_.source();
  const char* bytes = text.data();
  const std::size_t n = text.size();
  // ASCII alone, and where do lines start? One pass, sixteen bytes a step
  // where SSE2 is available. (The line starts serve ASCII texts only.)
  line_starts_.reserve(n / 32 + 2);  // room for lines of 32 bytes on average
  line_starts_.push_back(0);
  unsigned high = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= n; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    high |= static_cast<unsigned>(_mm_movemask_epi8(v));
    for (auto feeds =
             static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
         feeds != 0; feeds &= feeds - 1)
      line_starts_.push_back(static_cast<std::uint32_t>(k + std::countr_zero(feeds) + 1));
  }
#endif
  for (; k < n; ++k) {
    const auto c = static_cast<unsigned char>(bytes[k]);
    high |= c & 0x80u;
    if (c == '\n') line_starts_.push_back(static_cast<std::uint32_t>(k + 1));
  }
  ascii_ = high == 0;
  if (ascii_) {
    // Tokens and line starts both run forward: one walk over both.
    const auto lines = static_cast<std::uint32_t>(line_starts_.size());
    if (lines > 1) {
      token_lines_.resize(size_);
      std::uint32_t line = 0;
      for (std::size_t i = 0; i < size_; ++i) {
        while (line + 1 < lines && line_starts_[line + 1] <= data_[i].offset) ++line;
        token_lines_[i] = line;
      }
    }
  } else {
    line_starts_ = {};
    positions_.emplace(text);
    token_positions_.reserve(size_);
    k = 0;
    SourcePosition p{1, 1};
    for (std::size_t i = 0; i < size_; ++i) {
      advance_position(text, k, p, data_[i].offset);
      const SourcePosition start = p;
      advance_position(text, k, p, data_[i].end());
      token_positions_.push_back(
          {static_cast<std::uint32_t>(start.line), static_cast<std::uint32_t>(start.column),
           static_cast<std::uint32_t>(p.line), static_cast<std::uint32_t>(p.column)});
    }
  }
  eof_.kind = TokenKind::End;  // never matched by the grammar
  eof_.offset = static_cast<std::uint32_t>(tokens_.source().size());
}

void Parser::expect_keyword(Keyword keyword) {
  if (!consume_keyword(keyword)) fail_expected(keyword.text());
}

void Parser::expect_keywords(std::initializer_list<Keyword> keywords) {
  for (auto k : keywords) expect_keyword(k);
}

bool Parser::peek_word(std::string_view word, std::size_t n) const {
  const Token& t = peek(n);
  return t.kind == TokenKind::Word && ascii_iequals(text(t), word);
}

bool Parser::consume_word(std::string_view word) {
  if (!peek_word(word)) return false;
  ++pos_;
  return true;
}

void Parser::expect_kind(TokenKind kind, std::string_view what) {
  if (!consume_kind(kind)) fail_expected(what);
}

void Parser::expect_operator(std::string_view op) {
  if (!consume_operator(op)) fail_expected(op);
}

std::string Parser::describe(const Token& t) const {
  switch (t.kind) {
    case TokenKind::End:
      return "EOF";
    case TokenKind::QuotedIdentifier:
      return "quoted identifier " + std::string(text(t));
    case TokenKind::String:
      return "'" + std::string(text(t)) + "'";
    default:
      return std::string(text(t));
  }
}

void Parser::fail(std::string message) const {
  throw ParseFailure{std::move(message), at_end()};
}

void Parser::fail_expected(std::string_view expected) const {
  const Token& t = peek();
  std::string message = "Expected: ";
  message += expected;
  message += ", found: ";
  message += describe(t);
  const SourcePosition at = &t == &eof_ ? position_at(t.offset) : span_of(t).start;
  message += " at Line: " + std::to_string(at.line) + ", Column: " + std::to_string(at.column);
  fail(std::move(message));
}

SourceSpan Parser::span_from(std::size_t start_index) const {
  SourceSpan s;
  if (start_index < size_) s.start = start_of(start_index);
  if (pos_ > start_index && pos_ - 1 < size_) s.end = end_of(pos_ - 1);
  if (s.end.line == 0) s.end = s.start;
  return s;
}

Parser::DepthGuard::DepthGuard(Parser& parser) : parser_(parser) {
  if (++parser_.depth_ > kRecursionLimit) {
    --parser_.depth_;
    parser_.fail("recursion limit exceeded");
  }
}

Parser::DepthGuard::~DepthGuard() {
  --parser_.depth_;
}

namespace {

// The byte offset of the character at a position (counted by the one rule
// of positions); 0 when unknown or past the end.
std::size_t byte_offset(std::string_view text, SourcePosition at) {
  if (!at.known()) return 0;
  std::size_t k = 0;
  SourcePosition p{1, 1};
  while (k < text.size() && (p.line != at.line || p.column != at.column))
    advance_position(text, k, p, k + 1);
  return p.line == at.line && p.column == at.column ? k : 0;
}

template <class T, class F>
std::variant<T, ParseError> run_parser(std::string_view sql, const ParserDialect& dialect,
                                       F&& body) {
  auto tokens = tokenize(sql, dialect);
  if (auto* err = std::get_if<TokenizeError>(&tokens)) {
    // A grammar error before the tokenizer's is the real place: parse the
    // text in front of the bad token, and report the parser's error unless
    // the parser only ran out of text.
    const std::size_t end = byte_offset(sql, err->position);
    if (end > 0 && end < sql.size()) {
      auto before = tokenize(sql.substr(0, end), dialect);
      if (auto* list = std::get_if<TokenList>(&before)) {
        try {
          Parser parser(std::move(*list), dialect);
          body(parser);
        } catch (ParseFailure& failure) {
          if (!failure.at_end) return ParseError{std::move(failure.message)};
        }
      }
    }
    return ParseError{err->to_text()};
  }
  try {
    Parser parser(std::move(std::get<0>(tokens)), dialect);
    return body(parser);
  } catch (ParseFailure& failure) {
    return ParseError{std::move(failure.message)};
  }
}

}  // namespace

std::variant<std::vector<SqlStatement>, ParseError> parse_statements(std::string_view sql,
                                                                     const ParserDialect& dialect) {
  return run_parser<std::vector<SqlStatement>>(sql, dialect,
                                               [](Parser& p) { return p.parse_statement_list(); });
}

std::variant<ExprPtr, ParseError> parse_one_expression(std::string_view sql,
                                                       const ParserDialect& dialect) {
  return run_parser<ExprPtr>(sql, dialect, [](Parser& p) { return p.parse_expr(); });
}

std::variant<ExprPtr, ParseError> parse_whole_expression(std::string_view sql,
                                                         const ParserDialect& dialect) {
  return run_parser<ExprPtr>(sql, dialect, [](Parser& p) {
    ExprPtr e = p.parse_expr();
    if (!p.at_end()) p.fail_expected("end of expression");
    return e;
  });
}

}  // namespace dururo::sql
