#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "rewrite_support.h"
#include "sql/ast.h"
#include "tests/support/corpus.h"
#include "vorn/builders.h"
#include "vorn/rewrite/driver.h"

namespace dururo::vorn {
namespace {

using testing_support::generic_dialect;
using testing_support::parse_ok;
using testing_support::rewrite_or_error;

TEST(RewriteSql, PassesMarkerFreeTextsThroughByteForByte) {
  for (const std::string_view text : {
           "SELEC 1 +",  // not SQL, but never parsed
           "SELECT grad FROM t",
           "SELECT gradient(x) FROM t -- GRAD",
           "SELECT 'grad(x, x)'",  // parsed, no marker call
           "",
       }) {
    EXPECT_EQ(rewrite_or_error(text), text);
  }
  EXPECT_EQ(rewrite_or_error("SELECT 'grad(' FROM")
                .rfind("parse error: failed to parse SQL: sql parser error: ", 0),
            0u);
}

TEST(RewriteSql, SplicesOutermostMarkersIntoTheText) {
  struct Case {
    std::string_view sql;
    std::string_view expected;
  };
  const Case cases[] = {
      {"SELECT grad(x * x, x) AS d, y FROM t -- note", "SELECT (x + x) AS d, y FROM t -- note"},
      {"SELECT GRAD(x * x, x) FROM t", "SELECT (x + x) FROM t"},
      {"SELECT jvp(sin(x), x, dx) FROM t", "SELECT (cos(x) * dx) FROM t"},
      {"select 'é',\r\n\tGrad /* c ( */ (X * x,\n x)  ,  Y  FROM T;",
       "select 'é',\r\n\t(x + X)  ,  Y  FROM T;"},
      {"SELECT grad(grad(x * x, x) * x, x) FROM t", "SELECT ((1.0 + 1.0) * x + (x + x)) FROM t"},
      // Clauses after the argument list stay in the text.
      {"SELECT grad(x * x, x) OVER (w) FROM t", "SELECT (x + x) OVER (w) FROM t"},
      {"SELECT grad(x * x, x) FILTER (WHERE x > 0) FROM t",
       "SELECT (x + x) FILTER (WHERE x > 0) FROM t"},
      // A quoted name counts once something else gets past the pre-scan.
      {"SELECT \"grad\"(x, x), grad(y, y) FROM t", "SELECT (1.0), (1.0) FROM t"},
      {"SELECT 1 /* grad(x) */;\r\n  SELECT \"grad\"(x, x)",
       "SELECT 1 /* grad(x) */;\r\n  SELECT (1.0)"},
      {"SELECT grad(x * x, x) FROM t; SELECT 1", "SELECT (x + x) FROM t; SELECT 1"},
      {"SELECT grad(x, x) FROM t;\nSELECT jvp(x, x, 2) FROM u;",
       "SELECT (1.0) FROM t;\nSELECT (2) FROM u;"},
      {"UPDATE t SET y = grad(x * x, x)", "UPDATE t SET y = (x + x)"},
      // A byte-order mark before the text counts as one character.
      {"\xEF\xBB\xBFSELECT grad(x * x, x) FROM t", "\xEF\xBB\xBFSELECT (x + x) FROM t"},
      // An ODBC escape around a marker goes with it; one around another call stays.
      {"SELECT {fn grad(x * x, x)}, { FN Grad (x, x) } FROM t", "SELECT (x + x), (1.0) FROM t"},
      {"SELECT {fn abs(grad(x, x))} FROM t", "SELECT {fn abs((1.0))} FROM t"},
  };
  for (const Case& c : cases) EXPECT_EQ(rewrite_or_error(c.sql), c.expected) << c.sql;
}

TEST(RewriteSql, TangentsArePrintedForTheTextsDialect) {
  // A backslash inside a MySQL string must stay escaped in the copy of the
  // tangent, or the derivative would read back as a different string.
  EXPECT_EQ(rewrite_or_error(R"(SELECT jvp(x, x, 'a\\b') FROM t)", IdentifierRule::CaseInsensitive,
                             "mysql"),
            R"(SELECT ('a\\b') FROM t)");
}

TEST(RewriteSql, ErrorsAcrossStatements) {
  // One alias set serves every statement of the text.
  EXPECT_EQ(rewrite_or_error("SELECT x * 2 AS y FROM t; SELECT grad(y * x, x) FROM t")
                .rfind("projection boundary: `y`", 0),
            0u);
  // Data-changing and defining statements publish the aliases of their
  // queries too, and a statement after them sees them.
  for (const char* sql : {
           "UPDATE t SET a = grad(d.y * x, x) FROM (SELECT x * 2 AS y FROM u) AS d",
           "WITH d AS (SELECT x * 2 AS y FROM u) DELETE FROM t USING d WHERE grad(d.y, x) > 0",
           "CREATE VIEW v AS SELECT 1 FROM (SELECT x * 2 AS y) AS d; SELECT grad(d.y, x) FROM t",
       }) {
    EXPECT_EQ(rewrite_or_error(sql).rfind("projection boundary: `d.y`", 0), 0u) << sql;
  }
  // The first failing marker in collection order is reported.
  EXPECT_EQ(rewrite_or_error("SELECT grad(x) FROM t; SELECT jvp(x) FROM t WHERE grad(z, 1) > 0"),
            "invalid marker call: grad(expr, column) expects 2 arguments, got 1");
  EXPECT_EQ(rewrite_or_error("SELECT jvp(x) FROM t WHERE grad(z) > 0; SELECT grad(x) FROM t"),
            "invalid marker call: jvp(expr, column, tangent) expects 3 arguments, got 1");
}

// A grad(x * x, x) call built without any source position.
sql::ExprPtr unlocated_marker() {
  auto x = [] { return sql::make_expr(sql::PlainColumn{sql::SqlIdentifier{"x", {}, {}}}); };
  std::vector<sql::ExprPtr> args;
  args.push_back(binary_expr(x(), sql::InfixOperator::Multiply, x()));
  args.push_back(x());
  return call_expr("grad", std::move(args));
}

void replace_first_item(sql::SqlStatement& statement, sql::ExprPtr expression) {
  auto& select =
      std::get<sql::SelectBlock>(std::get<sql::QueryStatement>(statement.node).query->body->node);
  std::visit(
      [&](auto& item) {
        if constexpr (requires { item.expr; }) item.expr = std::move(expression);
      },
      select.projection.front());
}

TEST(RewriteStatements, ReprintsEveryStatementWhenAMarkerHasNoPosition) {
  const std::string_view text =
      "SELECT 1 AS a /* lost */, grad(y * y, y) FROM t;\n-- gone\nSELECT 2 FROM u";
  std::vector<sql::SqlStatement> statements = parse_ok(text);
  ASSERT_EQ(statements.size(), 2u);
  replace_first_item(statements[0], unlocated_marker());
  const Vorn engine = Vorn::create_default();
  Result<RewriteOutcome> outcome =
      rewrite_statements(text, statements, generic_dialect(), engine.identifier_rule(), engine);
  ASSERT_TRUE(outcome.ok()) << outcome.error().to_text();
  EXPECT_EQ(outcome.value().kind, RewriteOutcome::Case::Rewritten);
  EXPECT_EQ(outcome.value().text, "SELECT (x + x) AS a, (y + y) FROM t; SELECT 2 FROM u");
}

TEST(RewriteStatements, FallbackStopsAtTheFirstError) {
  const std::string_view text = "SELECT 1, grad(y) FROM t; SELECT jvp(z) FROM u";
  std::vector<sql::SqlStatement> statements = parse_ok(text);
  ASSERT_EQ(statements.size(), 2u);
  replace_first_item(statements[1], unlocated_marker());
  const Vorn engine = Vorn::create_default();
  Result<RewriteOutcome> outcome =
      rewrite_statements(text, statements, generic_dialect(), engine.identifier_rule(), engine);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().to_text(),
            "invalid marker call: grad(expr, column) expects 2 arguments, got 1");
}

TEST(RewriteStatements, SpanPathGivesEditsInCollectionOrder) {
  const std::string_view text = "SELECT jvp(x, x, 1) FROM t WHERE grad(x, x) > 0";
  std::vector<sql::SqlStatement> statements = parse_ok(text);
  const Vorn engine = Vorn::create_default();
  Result<RewriteOutcome> outcome =
      rewrite_statements(text, statements, generic_dialect(), engine.identifier_rule(), engine);
  ASSERT_TRUE(outcome.ok()) << outcome.error().to_text();
  const std::vector<RewriteEdit>& edits = outcome.value().edits;
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].original_text, "jvp(x, x, 1)");
  EXPECT_EQ(edits[0].kind, MarkerKind::Jvp);
  EXPECT_EQ(edits[0].replacement, "(1)");
  EXPECT_EQ(edits[1].original_text, "grad(x, x)");
  EXPECT_EQ(edits[1].start, 33u);
  EXPECT_EQ(edits[1].end, 43u);
}

TEST(RewriteSql, CorpusQueriesKeepEveryByteAroundAnInsertedMarker) {
  std::vector<std::string> texts = dururo::testing::load_corpus_texts();
  if (texts.empty()) GTEST_SKIP() << "corpus not found";
  for (const std::string& text : texts) {
    ASSERT_EQ(rewrite_or_error(text), text);
    // A marker in the first select list and one in a statement after it.
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find("select") + 6;
    const std::string before = text.substr(0, at);
    const std::string after = text.substr(at);
    EXPECT_EQ(rewrite_or_error(before + " grad(x * x, x) AS dx__," + after +
                               ";\n SELECT jvp(x, x, 1) FROM t"),
              before + " (x + x) AS dx__," + after + ";\n SELECT (1) FROM t")
        << text;
  }
}

}  // namespace
}  // namespace dururo::vorn
