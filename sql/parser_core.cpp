// The parser's token cursor, error reporting and public entry points.
#include <utility>

#include "sql/parser_internal.h"
#include "sql/stack_guard.h"

namespace dururo::sql {

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

namespace {

bool is_trivia(TokenKind kind) {
  return kind == TokenKind::Whitespace || kind == TokenKind::LineComment ||
         kind == TokenKind::BlockComment;
}

SourcePosition end_of_text(std::string_view text) {
  SourcePosition p{1, 1};
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c = decode_utf8(text, i);
    i += c.width;
    if (c.value == U'\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

}  // namespace

Parser::Parser(std::vector<LocatedToken> tokens, const ParserDialect& dialect,
               std::string_view source)
    : dialect_(dialect), source_(source) {
  tokens_.reserve(tokens.size());
  for (auto& t : tokens) {
    if (!is_trivia(t.token.kind)) tokens_.push_back(std::move(t));
  }
  SourcePosition end = tokens_.empty() ? end_of_text(source) : tokens_.back().span.end;
  if (!tokens.empty()) end = tokens.back().span.end;
  eof_.token.kind = TokenKind::Whitespace;  // never matched by the grammar
  eof_.span = SourceSpan{end, end};
}

const LocatedToken& Parser::peek(std::size_t n) const {
  return pos_ + n < tokens_.size() ? tokens_[pos_ + n] : eof_;
}

const LocatedToken& Parser::next() {
  if (pos_ < tokens_.size()) return tokens_[pos_++];
  return eof_;
}

const LocatedToken& Parser::previous() const {
  return pos_ > 0 ? tokens_[pos_ - 1] : eof_;
}

bool Parser::peek_keyword(std::string_view keyword, std::size_t n) const {
  const LocatedToken& t = peek(n);
  return &t != &eof_ && t.token.kind == TokenKind::Word && ascii_iequals(t.token.text, keyword);
}

bool Parser::peek_any_keyword(std::initializer_list<std::string_view> keywords,
                              std::size_t n) const {
  for (auto k : keywords)
    if (peek_keyword(k, n)) return true;
  return false;
}

bool Parser::consume_keyword(std::string_view keyword) {
  if (!peek_keyword(keyword)) return false;
  ++pos_;
  return true;
}

bool Parser::consume_keywords(std::initializer_list<std::string_view> keywords) {
  std::size_t i = 0;
  for (auto k : keywords)
    if (!peek_keyword(k, i++)) return false;
  pos_ += keywords.size();
  return true;
}

void Parser::expect_keyword(std::string_view keyword) {
  if (!consume_keyword(keyword)) fail_expected(keyword);
}

void Parser::expect_keywords(std::initializer_list<std::string_view> keywords) {
  for (auto k : keywords) expect_keyword(k);
}

bool Parser::peek_kind(TokenKind kind, std::size_t n) const {
  const LocatedToken& t = peek(n);
  return &t != &eof_ && t.token.kind == kind;
}

bool Parser::consume_kind(TokenKind kind) {
  if (!peek_kind(kind)) return false;
  ++pos_;
  return true;
}

void Parser::expect_kind(TokenKind kind, std::string_view what) {
  if (!consume_kind(kind)) fail_expected(what);
}

bool Parser::peek_operator(std::string_view op, std::size_t n) const {
  const LocatedToken& t = peek(n);
  return &t != &eof_ && t.token.kind == TokenKind::Operator && t.token.text == op;
}

bool Parser::consume_operator(std::string_view op) {
  if (!peek_operator(op)) return false;
  ++pos_;
  return true;
}

void Parser::expect_operator(std::string_view op) {
  if (!consume_operator(op)) fail_expected(op);
}

std::string Parser::describe(const LocatedToken& token) const {
  if (&token == &eof_) return "EOF";
  const Token& t = token.token;
  switch (t.kind) {
    case TokenKind::QuotedIdentifier:
      return "quoted identifier " + t.text;
    case TokenKind::String:
      return "'" + t.text + "'";
    default:
      return t.text;
  }
}

void Parser::fail(std::string message) const {
  throw ParseFailure{std::move(message)};
}

void Parser::fail_expected(std::string_view expected) const {
  const LocatedToken& t = peek();
  std::string message = "Expected: ";
  message += expected;
  message += ", found: ";
  message += describe(t);
  message += " at Line: " + std::to_string(t.span.start.line) +
             ", Column: " + std::to_string(t.span.start.column);
  fail(std::move(message));
}

SourceSpan Parser::span_from(std::size_t start_index) const {
  SourceSpan s;
  if (start_index < tokens_.size()) s.start = tokens_[start_index].span.start;
  if (pos_ > start_index && pos_ - 1 < tokens_.size()) s.end = tokens_[pos_ - 1].span.end;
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

template <class T, class F>
std::variant<T, ParseError> run_parser(std::string_view sql, const ParserDialect& dialect,
                                       F&& body) {
  auto tokens = tokenize_located(sql, dialect);
  if (auto* err = std::get_if<TokenizeError>(&tokens)) return ParseError{err->to_text()};
  try {
    Parser parser(std::move(std::get<0>(tokens)), dialect, sql);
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

}  // namespace dururo::sql
