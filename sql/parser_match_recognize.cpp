// Row pattern recognition after a table source (Snowflake, Oracle):
//   source MATCH_RECOGNIZE (
//     [PARTITION BY expr, ...] [ORDER BY item, ...]
//     [MEASURES [FINAL | RUNNING] expr [AS] alias, ...]
//     [ONE ROW PER MATCH | ALL ROWS PER MATCH [SHOW EMPTY MATCHES | ...]]
//     [AFTER MATCH SKIP {PAST LAST ROW | TO NEXT ROW | TO [FIRST | LAST] symbol}]
//     PATTERN (row pattern)
//     [SUBSET name = (symbol, ...), ...]
//     DEFINE symbol AS condition, ...
//     [OPTIONS (name = value, ...)]
//   ) [[AS] alias]
// The row pattern is no expression: its tokens are kept as text.
#include <memory>
#include <string>
#include <utility>

#include "sql/query_grammar.h"

namespace dururo::sql::grammar {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool is_word_token(const Parser& p, std::size_t n = 0) {
  return p.peek_kind(TokenKind::Word, n);
}

// Words up to (not including) the first of `stops` or the closing
// parenthesis, as written, one space apart.
std::string phrase(Parser& p, std::initializer_list<std::string_view> stops) {
  std::string out;
  while (is_word_token(p)) {
    for (std::string_view stop : stops)
      if (p.peek_word(stop)) return out;
    if (!out.empty()) out += ' ';
    out += p.text(p.next());
  }
  return out;
}

// After "PATTERN (": the pattern's tokens up to the matching ")", one space
// apart except inside quantifier braces and next to parentheses.
std::string row_pattern(Parser& p) {
  std::string out;
  int depth = 1;
  bool tight = true;  // no space before the next token
  for (;;) {
    const Token& t = p.peek();
    if (p.at_end() || t.kind == TokenKind::Semicolon) p.fail_expected(")");
    switch (t.kind) {
      case TokenKind::LParen:
        ++depth;
        break;
      case TokenKind::RParen:
        if (--depth == 0) {
          p.next();
          return out;
        }
        break;
      case TokenKind::String:
        p.fail_expected("a row pattern");
      default:
        break;
    }
    if ((t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier) &&
        (ascii_iequals(p.text(t), "grad") || ascii_iequals(p.text(t), "jvp")) &&
        p.peek_kind(TokenKind::LParen, 1))
      p.fail_expected("a row pattern");
    const std::string_view written = p.source().substr(t.offset, t.length);
    const bool closer = t.kind == TokenKind::RParen;
    if (!tight && !closer) out += ' ';
    out += written;
    tight = t.kind == TokenKind::LParen;
    p.next();
  }
}

MeasureItem measure(Parser& p) {
  MeasureItem m;
  if ((p.peek_word("FINAL") || p.peek_word("RUNNING")) && !p.peek_kind(TokenKind::Comma, 1) &&
      !p.peek_keyword("AS", 1))
    m.semantics = upper(p.text(p.next()));
  m.expr = p.parse_expr();
  if (p.consume_keyword("AS")) {
    auto id = take_identifier(p, true);
    if (!id) p.fail_expected("an alias after AS");
    m.alias = std::move(*id);
  } else {
    auto id = take_identifier(p);
    if (!id) p.fail_expected("an alias for the measure");
    m.alias = std::move(*id);
    m.explicit_as = false;
  }
  return m;
}

}  // namespace

std::unique_ptr<MatchRecognize> parse_match_recognize(Parser& p, TableSource source) {
  Parser::DepthGuard guard(p);
  auto m = std::make_unique<MatchRecognize>();
  m->source = std::move(source);
  p.next();  // MATCH_RECOGNIZE
  p.expect_kind(TokenKind::LParen, "(");
  if (p.consume_keywords({"PARTITION", "BY"})) m->partition_by = parse_expr_list(p);
  if (p.consume_keywords({"ORDER", "BY"})) m->order_by = p.parse_order_by_list();
  if (p.consume_word("MEASURES")) {
    do m->measures.push_back(measure(p));
    while (p.consume_kind(TokenKind::Comma));
  }
  if (p.peek_word("ONE") || (p.peek_keyword("ALL") && p.peek_keyword("ROWS", 1)))
    m->rows_per_match = phrase(p, {"AFTER", "PATTERN"});
  if (p.peek_word("AFTER")) m->after_match = phrase(p, {"PATTERN"});
  if (!p.consume_word("PATTERN")) p.fail_expected("PATTERN");
  p.expect_kind(TokenKind::LParen, "(");
  m->pattern = row_pattern(p);
  if (p.consume_word("SUBSET")) {
    do {
      PatternSubset subset;
      auto name = take_identifier(p);
      if (!name) p.fail_expected("a pattern variable");
      subset.name = std::move(*name);
      p.expect_operator("=");
      subset.members = parse_paren_identifiers(p);
      m->subsets.push_back(std::move(subset));
    } while (p.consume_kind(TokenKind::Comma));
  }
  if (!p.consume_word("DEFINE")) p.fail_expected("DEFINE");
  do {
    PatternDefinition d;
    auto symbol = take_identifier(p);
    if (!symbol) p.fail_expected("a pattern variable");
    d.symbol = std::move(*symbol);
    p.expect_keyword("AS");
    d.condition = p.parse_expr();
    m->define.push_back(std::move(d));
  } while (p.consume_kind(TokenKind::Comma));
  if (p.traits().match_recognize_options && p.peek_word("OPTIONS") &&
      p.peek_kind(TokenKind::LParen, 1)) {
    p.next();
    p.next();
    m->options = parse_expr_list(p);
    p.expect_kind(TokenKind::RParen, ")");
  }
  p.expect_kind(TokenKind::RParen, ")");
  m->alias = parse_table_alias(p);
  return m;
}

}  // namespace dururo::sql::grammar
