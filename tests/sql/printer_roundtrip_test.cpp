// Properties of the printer over every dialect: whatever the tokenizer reads
// as one string literal prints back as a literal that reads as the same value
// in the same form; and a reserved word in any name position is either
// refused by the parser or printed so that it reads back.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/token.h"
#include "sql/tree.h"

namespace dururo::sql {
namespace {

std::vector<ParserDialect> all_dialects() {
  std::vector<ParserDialect> out;
  for (int i = 0; i <= static_cast<int>(DialectId::ClickHouse); ++i)
    out.emplace_back(dialect_traits(static_cast<DialectId>(i)));
  return out;
}

// The value and form of the one string token that covers all of `text`, if
// the text is exactly that.
struct StringToken {
  std::string value;
  StringForm form;
};
std::optional<StringToken> single_string(std::string_view text, const ParserDialect& dialect) {
  const auto tokens = tokenize(text, dialect);
  const auto* list = std::get_if<TokenList>(&tokens);
  if (list == nullptr || list->size() != 1) return std::nullopt;
  const Token& t = (*list)[0];
  if (t.kind != TokenKind::String || t.offset != 0 || t.length != text.size()) return std::nullopt;
  return StringToken{std::string(list->text(t)), t.string_form()};
}

// Contents to put between the quote marks: every short text over the marks
// that matter, then random longer ones with escapes and multi-byte text.
std::vector<std::string> contents() {
  std::vector<std::string> out{""};
  const std::string small = "'\"\\a";
  for (std::size_t begin = 0, length = 1; length <= 4; ++length) {
    const std::size_t end = out.size();
    for (std::size_t i = begin; i < end; ++i)
      for (char c : small) out.push_back(out[i] + c);
    begin = end;
  }
  const std::vector<std::string> pieces = {"'",     "\"",       "\\", "a",   "x", "4F",
                                           "u00e9", "%",        "_",  "0",   "$", "$t",
                                           "\n",    "\xc3\xa9", "''", "\"\""};
  std::mt19937 random(20261212);
  for (int n = 0; n < 300; ++n) {
    std::string s;
    for (int k = static_cast<int>(random() % 8); k > 0; --k) s += pieces[random() % pieces.size()];
    out.push_back(s);
  }
  return out;
}

TEST(PrinterRoundTrip, EveryStringFormReadsBackAsTheSameValueInEveryDialect) {
  const std::vector<std::string> prefixes = {"",  "N",  "n",  "E", "e", "X",  "x",  "B",
                                             "b", "U&", "u&", "r", "R", "rb", "Rb", "bR"};
  const std::vector<std::string> quotes = {"'", "\"", "'''", "\"\"\""};
  std::vector<std::string> texts;
  for (const std::string& body : contents()) {
    for (const std::string& prefix : prefixes)
      for (const std::string& q : quotes) texts.push_back(prefix + q + body + q);
    texts.push_back("$$" + body + "$$");
    texts.push_back("$tag$" + body + "$tag$");
  }

  for (const ParserDialect& dialect : all_dialects()) {
    int literals = 0;
    for (const std::string& text : texts) {
      const auto token = single_string(text, dialect);
      if (!token) continue;
      auto parsed = parse_one_expression(text, dialect);
      if (!std::holds_alternative<ExprPtr>(parsed)) continue;
      ++literals;
      const std::string printed = render_sql(*std::get<ExprPtr>(parsed), dialect);
      const auto again = single_string(printed, dialect);
      ASSERT_TRUE(again.has_value()) << dialect.name() << ": " << text << " printed as " << printed;
      ASSERT_EQ(again->value, token->value)
          << dialect.name() << ": " << text << " printed as " << printed;
      ASSERT_EQ(again->form, token->form)
          << dialect.name() << ": " << text << " printed as " << printed;
      auto reparsed = parse_one_expression(printed, dialect);
      ASSERT_TRUE(std::holds_alternative<ExprPtr>(reparsed)) << dialect.name() << ": " << printed;
      ASSERT_TRUE(same_tree(*std::get<ExprPtr>(parsed), *std::get<ExprPtr>(reparsed)))
          << dialect.name() << ": " << text << " printed as " << printed;
    }
    EXPECT_GT(literals, 500) << dialect.name();
  }
}

// Every word some dialect reserves, in lower case.
std::set<std::string> all_reserved_words() {
  std::set<std::string> out;
  for (const ParserDialect& dialect : all_dialects()) {
    for (std::string_view word : dialect.traits().reserved_words) {
      std::string lower(word);
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      out.insert(lower);
    }
  }
  return out;
}

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
  return text;
}

TEST(PrinterRoundTrip, ReservedWordsAreRefusedOrReadBackInEveryNamePosition) {
  // {} in the name positions, and in the forms derivatives are printed in.
  struct Position {
    const char* text;
    bool refused_when_reserved;    // the dialect's own reserved word is an error here
    bool derivative_form = false;  // must parse wherever {} parses as a column
  };
  const Position positions[] = {
      {"SELECT {} FROM t", true},
      {"SELECT {}.x FROM t", true},
      {"SELECT t.{} FROM t", false},
      {"SELECT x {} FROM t", true},
      {"SELECT x AS {} FROM t", false},
      {"SELECT {}(x) FROM t", false},
      {"SELECT x FROM t {}", true},
      {"SELECT CAST({} AS DOUBLE) / ({} * {}) FROM t", true, true},
      {"SELECT -({}) + power({}, 2.0) * cos({}) FROM t", true, true},
      {"SELECT CASE WHEN {} > 0 THEN 1.0 WHEN {} < 0 THEN -1.0 WHEN {} = 0 THEN NULL END FROM t",
       true, true},
  };
  const std::set<std::string> words = all_reserved_words();
  ASSERT_TRUE(words.contains("with"));
  for (const ParserDialect& dialect : all_dialects()) {
    for (const std::string& word : words) {
      const bool reserved = is_reserved_word(dialect.traits(), word);
      const bool column = std::holds_alternative<std::vector<SqlStatement>>(
          parse_statements("SELECT x / " + word + " FROM t", dialect));
      for (const Position& position : positions) {
        const std::string text = replace_all(position.text, "{}", word);
        auto parsed = parse_statements(text, dialect);
        if (std::holds_alternative<ParseError>(parsed)) {
          EXPECT_FALSE(column && position.derivative_form)
              << dialect.name() << ": " << word << " is a column, but " << text << " fails with "
              << std::get<ParseError>(parsed).message;
          continue;
        }
        // After an expression COLLATE continues it ("x COLLATE name"), and
        // where a query may start with FROM a set operator before FROM joins
        // two queries ("SELECT x UNION FROM t"): there the word is no alias.
        const bool set_operator = word == "union" || word == "intersect" || word == "except";
        const bool continues =
            (word == "collate" && text.starts_with("SELECT x collate")) ||
            (set_operator && dialect.traits().from_first &&
             text == "SELECT x " + word + " FROM t") ||
            ((dialect.traits().postfix_null_tests || dialect.traits().isnull_notnull) &&
             (word == "isnull" || word == "notnull") && text.starts_with("SELECT x " + word));
        EXPECT_FALSE(reserved && position.refused_when_reserved && !continues)
            << dialect.name() << " accepts " << text;
        const auto& statements = std::get<0>(parsed);
        const std::string printed = render_sql(statements.front(), dialect);
        auto again = parse_statements(printed, dialect);
        ASSERT_TRUE(std::holds_alternative<std::vector<SqlStatement>>(again))
            << dialect.name() << ": " << text << " printed as " << printed << ": "
            << std::get<ParseError>(again).message;
        EXPECT_TRUE(same_tree(statements.front(), std::get<0>(again).front()))
            << dialect.name() << ": " << text << " printed as " << printed;
      }
    }
  }
}

TEST(PrinterRoundTrip, ReservedWordAsABareNameIsAnErrorAtItsPosition) {
  const ParserDialect postgres(dialect_traits(DialectId::PostgreSql));
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"SELECT x / with FROM t",
       "Reserved word used as a name (quote it): with at Line: 1, Column: 12"},
      {"SELECT 1,\n  Table.x FROM t",
       "Reserved word used as a name (quote it): Table at Line: 2, Column: 3"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_statements(c.text, postgres);
    ASSERT_TRUE(std::holds_alternative<ParseError>(parsed)) << c.text;
    EXPECT_EQ(std::get<ParseError>(parsed).message, c.message);
  }
  // Quoted, or after a period, the word is an ordinary name.
  for (const char* text : {"SELECT x / \"with\" FROM t", "SELECT t.with FROM t"}) {
    EXPECT_TRUE(std::holds_alternative<std::vector<SqlStatement>>(parse_statements(text, postgres)))
        << text;
  }
}

}  // namespace
}  // namespace dururo::sql
