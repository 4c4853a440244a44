// Rows piped through a script (Hive, Spark):
//   SELECT TRANSFORM (a, b) [ROW FORMAT ...] [RECORDWRITER 'w']
//       USING 'script' [AS (x [type], ...) | AS x, y]
//       [ROW FORMAT ...] [RECORDREADER 'r']
// and Hive's MAP a, b USING ... / REDUCE (a, b) USING ... in place of SELECT.
// The row formats are kept as their tokens' text.
#include <memory>
#include <string>
#include <utility>

#include "sql/query_grammar.h"

namespace dururo::sql::grammar {

namespace {

// The index of the token after the parenthesis that closes the one at `n`,
// or 0 when it is not closed.
std::size_t after_parentheses(const Parser& p, std::size_t n) {
  int depth = 0;
  for (std::size_t i = n;; ++i) {
    const Token& t = p.peek(i);
    if (t.kind == TokenKind::End || t.kind == TokenKind::Semicolon) return 0;
    if (t.kind == TokenKind::LParen) ++depth;
    if (t.kind == TokenKind::RParen && --depth == 0) return i + 1;
  }
}

bool format_start_at(const Parser& p, std::size_t n) {
  return (p.peek_word("ROW", n) && p.peek_keyword("FORMAT", n + 1)) ||
         p.peek_word("RECORDWRITER", n) || p.peek_word("RECORDREADER", n);
}

// Where a row format after the output columns ends: the clauses of the
// query, its end, a closing parenthesis.
bool format_end_at(const Parser& p) {
  const Token& t = p.peek();
  if (t.kind == TokenKind::End || t.kind == TokenKind::Semicolon || t.kind == TokenKind::RParen)
    return true;
  if (p.peek_any_keyword({"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION",
                          "INTERSECT", "EXCEPT", "MINUS", "INSERT", "WINDOW", "LATERAL", "USING"}))
    return true;
  return p.peek_any_keyword({"CLUSTER", "DISTRIBUTE", "SORT"}) && p.peek_keyword("BY", 1);
}

[[noreturn]] void marker_in_text(const Parser& p, const Token& t) {
  const SourcePosition at = p.position_at(t.offset);
  p.fail("grad/jvp markers are not supported inside a row format at Line: " +
         std::to_string(at.line) + ", Column: " + std::to_string(at.column));
}

// ROW FORMAT ... and RECORDWRITER / RECORDREADER '...' as the tokens' text
// joined by single spaces ("" when none starts at the cursor).
std::string row_format(Parser& p) {
  std::string text;
  if (!format_start_at(p, 0)) return text;
  int depth = 0;
  while (depth > 0 || !format_end_at(p)) {
    const Token& t = p.peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Semicolon) p.fail_expected(")");
    if (t.kind == TokenKind::LParen) ++depth;
    if (t.kind == TokenKind::RParen) --depth;
    if ((t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier) &&
        (ascii_iequals(p.text(t), "grad") || ascii_iequals(p.text(t), "jvp")) &&
        p.peek_kind(TokenKind::LParen, 1))
      marker_in_text(p, t);
    const bool tight =
        !text.empty() && (t.kind == TokenKind::RParen || t.kind == TokenKind::Comma ||
                          p.previous().kind == TokenKind::LParen);
    if (!text.empty() && !tight) text += ' ';
    text += p.source().substr(t.offset, t.length);
    p.next();
  }
  return text;
}

}  // namespace

bool script_transform_at(const Parser& p, std::size_t n) {
  const DialectTraits& t = p.traits();
  if (t.script_transforms && p.peek_word("TRANSFORM", n) && p.peek_kind(TokenKind::LParen, n + 1)) {
    // TRANSFORM(arr, x -> x + 1) is a function; the script form goes on
    // with USING or a row format.
    const std::size_t after = after_parentheses(p, n + 1);
    return after != 0 && (p.peek_keyword("USING", after) || format_start_at(p, after));
  }
  return t.map_reduce_scripts && (p.peek_word("MAP", n) || p.peek_word("REDUCE", n));
}

std::unique_ptr<ScriptTransform> parse_script_transform(Parser& p) {
  auto s = std::make_unique<ScriptTransform>();
  s->keyword = ascii_iequals(p.text(p.peek()), "TRANSFORM") ? "TRANSFORM"
               : ascii_iequals(p.text(p.peek()), "MAP")     ? "MAP"
                                                            : "REDUCE";
  p.next();
  const std::size_t after = p.peek_kind(TokenKind::LParen) ? after_parentheses(p, 0) : 0;
  if (after != 0 && (p.peek_keyword("USING", after) || format_start_at(p, after))) {
    p.next();
    if (!p.peek_kind(TokenKind::RParen)) s->inputs = parse_expr_list(p);
    p.expect_kind(TokenKind::RParen, ")");
  } else {
    s->inputs_parenthesized = false;
    s->inputs = parse_expr_list(p);
  }
  s->input_format = row_format(p);
  p.expect_keyword("USING");
  const Token& script = p.peek();
  if (script.kind != TokenKind::String) p.fail_expected("a script as a string");
  s->script = std::string(p.source().substr(script.offset, script.length));
  p.next();
  if (p.consume_keyword("AS")) {
    s->has_as = true;
    if (p.peek_kind(TokenKind::LParen)) {
      s->columns_parenthesized = true;
      s->columns = column_definition_list(p, false);
    } else {
      do {
        ColumnDefinition c;
        auto name = take_identifier(p);
        if (!name) p.fail_expected("a column name");
        c.name = std::move(*name);
        s->columns.push_back(std::move(c));
      } while (p.consume_kind(TokenKind::Comma));
    }
  }
  s->output_format = row_format(p);
  return s;
}

}  // namespace dururo::sql::grammar
