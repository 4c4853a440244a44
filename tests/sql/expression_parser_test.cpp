// The expression grammar: parse -> print -> parse round trips per dialect
// family, the shape of the trees (precedence, spans), errors, and chains far
// deeper than any recursion could take.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <variant>
#include <vector>

#include "sql/ast.h"
#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/tree.h"
#include "statement_test_support.h"
#include "tests/support/numeric_types.h"

namespace dururo::sql {
namespace {

ParserDialect dialect(std::string_view name) {
  return testing::dialect_named(name);
}

ExprPtr parse(std::string_view text, std::string_view dialect_name = "generic") {
  return testing::parse_expression_or_fail(text, dialect_name);
}

std::string parse_error(std::string_view text, std::string_view dialect_name = "generic") {
  auto result = parse_one_expression(text, dialect(dialect_name));
  if (auto* err = std::get_if<ParseError>(&result)) return err->message;
  return "(parsed: " + render_sql(*std::get<ExprPtr>(result)) + ")";
}

// Parses `text`, checks the print, and checks that the print parses back to
// the same tree.
void round_trip(std::string_view dialect_name, std::string_view text, std::string_view printed) {
  SCOPED_TRACE(std::string(dialect_name) + ": " + std::string(text));
  ExprPtr e = parse(text, dialect_name);
  if (!e) return;
  const std::string out = render_sql(*e, dialect(dialect_name));
  EXPECT_EQ(out, printed.empty() ? text : printed);
  ExprPtr again = parse(out, dialect_name);
  if (!again) return;
  EXPECT_TRUE(same_tree(*e, *again)) << "reprinted as " << render_sql(*again);
}

struct RoundTrip {
  const char* text;
  const char* printed = "";  // empty: prints as written
};

const char* const kAllDialects[] = {
    "generic",  "postgres", "ansi", "snowflake", "oracle",     "duckdb", "mysql",    "sqlite",
    "bigquery", "redshift", "hive", "spark",     "databricks", "mssql",  "teradata", "clickhouse"};

TEST(ExpressionParser, CommonFormsRoundTripInEveryDialect) {
  const RoundTrip cases[] = {
      {"x"},
      {"t.x"},
      {"s.t.x"},
      {"1"},
      {"1.5e3"},
      {".5"},
      {"'text'"},
      {"NULL"},
      {"null", "NULL"},
      {"TRUE"},
      {"x + y * z"},
      {"(x + y) * z"},
      {"x - y - z"},
      {"x / (y * z)"},
      {"-x"},
      {"- -x"},
      {"-(x + y)"},
      {"-sin(x)"},
      {"NOT a AND b OR c"},
      {"NOT (a = b)"},
      {"a=b", "a = b"},
      {"a <> b"},
      {"a != b", "a <> b"},
      {"a <= b AND a >= c"},
      {"x IS NULL"},
      {"x is not null", "x IS NOT NULL"},
      {"x IS NOT DISTINCT FROM y"},
      {"x IS TRUE OR x IS NOT FALSE OR x IS UNKNOWN"},
      {"x IN (1, 2, 3)"},
      {"x NOT IN ('a')"},
      {"x BETWEEN 1 AND 2 + 3"},
      {"x NOT BETWEEN a AND b AND c"},
      {"name LIKE 'a%' ESCAPE '!'"},
      {"name NOT LIKE 'a%'"},
      {"a || b"},
      {"x % 2"},
      {"CAST(y AS DOUBLE) / (y * y)"},
      {"cast(x as decimal(10, 2))", "CAST(x AS DECIMAL(10,2))"},
      {"CAST(x AS VARCHAR(20))"},
      {"CAST(x AS DOUBLE PRECISION)"},
      {"CAST(NULL AS DOUBLE)"},
      {"CASE WHEN x > 0.0 THEN 1.0 WHEN x < 0.0 THEN -1.0 WHEN x = 0.0 THEN 0.0 ELSE CAST(NULL AS "
       "DOUBLE) END"},
      {"CASE k WHEN 1 THEN 'a' ELSE 'b' END"},
      {"power(x, 2.0)"},
      {"count(*)"},
      {"count(DISTINCT x)"},
      {"COUNT(t.*)"},
      {"s.f(x)"},
      {"coalesce(a, b, c)"},
      {"f()"},
      {"sum(x) OVER (PARTITION BY a, b ORDER BY c DESC NULLS LAST)"},
      {"row_number() OVER (ORDER BY x ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)"},
      {"sum(x) OVER (ORDER BY x RANGE 3 PRECEDING)"},
      {"sum(x) OVER w"},
      {"EXTRACT(YEAR FROM d)"},
      {"extract(month from d)", "EXTRACT(MONTH FROM d)"},
      {"SUBSTRING(s FROM 2 FOR 3)"},
      {"SUBSTRING(s, 2, 3)"},
      {"TRIM(s)"},
      {"TRIM(BOTH 'x' FROM s)"},
      {"TRIM(LEADING FROM s)"},
      {"POSITION('a' IN s)"},
      {"position(a, b)"},
      {"CURRENT_DATE"},
      {"CURRENT_TIMESTAMP"},
      {"DATE '2020-01-01'"},
      {"TIMESTAMP '2020-01-01 00:00:00'"},
      {"date '2020-01-01'", "DATE '2020-01-01'"},
      {"INTERVAL '1' DAY"},
      {"d + INTERVAL '3' day", "d + INTERVAL '3' DAY"},
      {"(a, b)"},
      {"((x))"},
      {"x * (x + 1)"},
      {"a AND (b OR c)"},
      {"x > 0 AND y < 0 OR z = 0"},
  };
  for (const char* d : kAllDialects) {
    // ClickHouse type names are case-sensitive: they print as written.
    const bool exact_types = dialect(d).traits().exact_type_names;
    for (const RoundTrip& c : cases) {
      std::string_view printed = c.printed;
      if (exact_types && std::string_view(c.text) == "cast(x as decimal(10, 2))")
        printed = "CAST(x AS decimal(10,2))";
      if (exact_types && std::string_view(c.text) == "date '2020-01-01'") printed = "";
      round_trip(d, c.text, printed);
    }
  }
}

TEST(ExpressionParser, DialectFormsRoundTrip) {
  struct Case {
    const char* dialect;
    const char* text;
    const char* printed = "";
  };
  const Case cases[] = {
      // PostgreSQL family
      {"postgres", "'it''s'"},
      {"mysql", "'it''s'", R"('it\'s')"},
      {"postgres", "x::INT"},
      {"postgres", "x::numeric(10,2)", "x::NUMERIC(10,2)"},
      {"postgres", "x::int[]", "x::INT[]"},
      {"postgres", "'{1}'::INTEGER[][3]"},
      {"postgres", "data -> 'a' ->> 'b'"},
      {"postgres", "data #> '{a}' #>> '{b}'"},
      {"postgres", "j @> '{}' AND j <@ k AND j ? 'a' AND j ?| ARRAY['a'] AND j ?& ARRAY['b']"},
      {"postgres", "s ~ 'a' OR s ~* 'b' OR s !~ 'c' OR s !~* 'd'"},
      {"postgres", "s ILIKE 'a%'"},
      {"postgres", "s SIMILAR TO 'a%'"},
      {"postgres", "|/ x + ||/ y", "|/x + ||/y"},
      {"postgres", "ARRAY[1, 2][1]"},
      {"postgres", "a[1:2]"},
      {"postgres", "a[:2]"},
      {"postgres", "a[x:]"},
      {"postgres", "(f(x)).field"},
      {"postgres", "x = ANY (ARRAY[1, 2])"},
      {"postgres", "x <> ALL (ARRAY[1])"},
      {"postgres", "E'a\\nb'", "E'a\nb'"},
      {"postgres", "$$body$$"},
      {"postgres", "$fn$a$fn$"},
      {"postgres", "U&'d\\0061t'"},
      {"postgres", "B'0101'"},
      {"postgres", "X'1F'"},
      {"postgres", "ts AT TIME ZONE 'UTC'"},
      {"postgres", "name COLLATE \"C\""},
      {"postgres", "f(a := 1, b => 2)"},
      {"postgres", "string_agg(x, ',' ORDER BY y)"},
      {"postgres", "percentile_cont(0.5) WITHIN GROUP (ORDER BY x)"},
      {"postgres", "count(*) FILTER (WHERE x > 0)"},
      {"postgres", "CAST(x AS TIMESTAMP WITH TIME ZONE)"},
      {"postgres", "TIMESTAMP WITH TIME ZONE '2020-01-01'"},
      {"postgres", "ROW(1, 2)"},
      {"postgres", "OVERLAY(s PLACING 'x' FROM 2 FOR 3)"},
      {"postgres", "$1 + $2"},
      {"postgres", "x # y"},
      {"postgres", "(a, b) OVERLAPS (c, d)"},
      // MySQL
      {"mysql", "a DIV b"},
      {"mysql", "a MOD b"},
      {"mysql", "a XOR b"},
      {"mysql", "CAST(x AS SIGNED)"},
      {"mysql", "CAST(x AS UNSIGNED INTEGER)"},
      {"mysql", "CAST(x AS INT(11) UNSIGNED)"},
      {"mysql", "cast(x as double precision unsigned)", "CAST(x AS DOUBLE PRECISION UNSIGNED)"},
      {"mysql", "'a\\\\b'", "'a\\\\b'"},
      {"mysql", "\"dq\""},
      {"mysql", "`weird col`"},
      {"mysql", "group_concat(DISTINCT x ORDER BY y SEPARATOR ';')"},
      {"mysql", "s REGEXP '^a' OR s RLIKE 'b'"},
      {"mysql", "a <=> b"},
      {"mysql", "d + INTERVAL 1 DAY"},
      {"mysql", "INTERVAL '1-2' YEAR_MONTH"},
      {"mysql", "a & b | c ^ d << 1"},
      {"mysql", "? + ?"},
      // MsSQL
      {"mssql", "[my col] + [x]]y]"},
      {"mssql", "N'text'"},
      {"mssql", "TRY_CAST(x AS INT)"},
      {"mssql", "@var + 1"},
      {"mssql", "IIF(a = 1, x, y)"},
      {"mssql", "f(o = x)"},
      // BigQuery
      {"bigquery", "SAFE_CAST(x AS INT64)"},
      {"bigquery", "CAST(x AS FLOAT64)"},
      {"bigquery", "CAST(x AS ARRAY<STRUCT<a INT64, b ARRAY<STRING>>>)"},
      {"bigquery", "STRUCT(1 AS a, 'x' AS b)"},
      {"bigquery", "STRUCT<a INT64>(1)"},
      {"bigquery", "r'a\\d'"},
      {"bigquery", "b'bytes'"},
      {"bigquery", "'''tri'ple'''", "'''tri\\'ple'''"},
      {"bigquery", "arr[OFFSET(1)]"},
      {"bigquery", "CAST(d AS STRING FORMAT 'YYYY' AT TIME ZONE 'UTC')"},
      {"bigquery", "[1, 2, 3]"},
      {"bigquery", "ARRAY<INT64>[1, 2]"},
      {"bigquery", "ARRAY<STRUCT<a INT64>>[]"},
      // DuckDB
      {"duckdb", "{'k': 1, 'j': [1, 2]}"},
      {"duckdb", "MAP {'k': 1}"},
      {"duckdb", "list_transform(l, x -> x + 1)"},
      {"duckdb", "list_reduce(l, (a, b) -> a + b)"},
      {"duckdb", "a // b"},
      {"duckdb", "CAST(x AS HUGEINT)"},
      {"duckdb", "CAST(x AS STRUCT(a INT, b VARCHAR))"},
      {"duckdb", "CAST(x AS MAP(INT, VARCHAR))"},
      {"duckdb", "l[2:3]"},
      // ClickHouse
      {"clickhouse", "CAST(x AS Int32)"},
      {"clickhouse", "cast(x as uint8)", "CAST(x AS uint8)"},
      {"clickhouse", "CAST(x AS Float64) + CAST(y AS String) + CAST(z AS Map(String, UInt64))"},
      {"clickhouse", "CAST(x AS Nullable(Float32))"},
      {"clickhouse", "CAST(x AS LowCardinality(Nullable(STRING)))"},
      {"clickhouse", "CAST(x AS Array(Int64))"},
      {"clickhouse", "CAST(x AS Tuple(Int32, STRING))"},
      {"clickhouse", "CAST(x AS DateTime64(3,'UTC'))"},
      {"clickhouse", "arrayMap(x -> x * 2, arr)"},
      // Snowflake, Spark, Hive, Oracle, Teradata, SQLite
      {"snowflake", "TRY_CAST(x AS NUMBER(38,0))"},
      {"snowflake", "listagg(x, ',') WITHIN GROUP (ORDER BY x)"},
      {"snowflake", "first_value(x) IGNORE NULLS OVER (ORDER BY y)"},
      {"snowflake", "s COLLATE 'en-ci'"},
      {"spark", "transform(arr, x -> x + 1)"},
      {"spark", "STRUCT(1 AS a)"},
      {"spark", "1L + 2", "1L + 2"},
      {"hive", "a DIV 2"},
      {"oracle", "x || 'a'"},
      {"oracle", "SUBSTR(s, 1, 2)"},
      {"teradata", "a MOD b"},
      {"sqlite", "a == b", "a = b"},
      {"sqlite", "s GLOB 'a*'"},
      {"generic", "{fn ucase(x)}"},
      // Prints that once read back differently.
      {"bigquery", R"('\'bc')"},
      {"bigquery", R"(b'\'es')"},
      {"bigquery", R"(s COLLATE '\'p')"},
      {"bigquery", "STRUCT< >()"},
      {"clickhouse", "CAST(x AS Tuple(`` Int32))"},
      {"duckdb", "a[x: :y]"},
      {"duckdb", "a[: :2]"},
      {"databricks", "(INTERVAL '1' DAY)::STRING"},
      {"generic", "INTERVAL -'1' DAY"},
      {"generic", "f(DISTINCT x ORDER BY y LIMIT 2)"},
      {"generic", "array_agg(x IGNORE NULLS)"},
      {"generic", "any_value(x HAVING MAX y)"},
      {"generic", "listagg(x, ',' ON OVERFLOW TRUNCATE '...' WITH COUNT)"},
      {"generic", "sum(x) OVER (w ORDER BY y)"},
      {"generic",
       "avg(x) OVER (ORDER BY y GROUPS BETWEEN 1 PRECEDING AND 1 FOLLOWING EXCLUDE TIES)"},
      {"generic", "x LIKE ANY ('a%', 'b%')"},
      {"generic", "INTERVAL '1:30' HOUR TO MINUTE"},
      {"generic", "INTERVAL '1.5' SECOND(2, 3)"},
      {"generic", "- - - x", "- - -x"},
      {"generic", "NOT NOT x"},
      {"generic", "~x"},
      {"generic", "\"Quoted\"\"Name\"(x)"},
  };
  for (const Case& c : cases) round_trip(c.dialect, c.text, c.printed);
}

TEST(ExpressionParser, SubqueriesRoundTrip) {
  const RoundTrip cases[] = {
      {"(SELECT max(a) FROM t)"},     {"x IN (SELECT y FROM t WHERE z > 1)"},
      {"x NOT IN (SELECT y FROM t)"}, {"x IN ((SELECT 1) UNION (SELECT 2))"},
      {"EXISTS (SELECT 1 FROM t)"},   {"NOT EXISTS (SELECT 1 FROM t)"},
      {"x = ANY (SELECT y FROM t)"},  {"x > ALL (SELECT y FROM t)"},
      {"((SELECT 1) + 1) * 2"},       {"((SELECT 1))"},
  };
  for (const RoundTrip& c : cases) round_trip("generic", c.text, c.printed);
  round_trip("bigquery", "ARRAY(SELECT x FROM t)", "");
  ExprPtr e = parse("((SELECT 1) + 1)");
  ASSERT_TRUE(e);
  auto* sum = e->as<ParenExpression>()->inner->as<BinaryOperation>();
  ASSERT_TRUE(sum);
  EXPECT_TRUE(sum->left->is<SubqueryExpression>());
  EXPECT_NE(parse_error("x IN (SELECT FROM)").find("Expected:"), std::string::npos);
}

TEST(ExpressionParser, ParenthesesBeforeQueriesDoNotBacktrackWithoutBound) {
  // Each "((SELECT" may open a query or an expression; reading every one both
  // ways would take some 2^20 attempts here before the error is found.
  std::string text;
  for (int i = 0; i < 20; ++i) text += "((SELECT ";
  text += "x";
  const std::string error = parse_error(text);
  EXPECT_TRUE(error == "recursion limit exceeded" || error.find("Expected:") == 0) << error;
}

TEST(ExpressionParser, NumericTypeSpellingsPrintCanonically) {
  // Every numeric kind the engine recognises, as the printer writes it.
  std::vector<std::string_view> spellings(dururo::testing::kNumericTypeSpellings.begin(),
                                          dururo::testing::kNumericTypeSpellings.end());
  spellings.insert(spellings.end(), dururo::testing::kUnsignedExactSpellings.begin(),
                   dururo::testing::kUnsignedExactSpellings.end());
  for (std::string_view spelling : spellings) {
    const std::string canonical = "CAST(x AS " + std::string(spelling) + ")";
    std::string lower = canonical;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    round_trip("generic", lower, canonical);
  }
  // The parts of a type: name, precision and scale, the unsigned flag.
  ExprPtr e = parse("CAST(x AS decimal(10,2) unsigned)", "mysql");
  ASSERT_TRUE(e);
  const SqlType& t = e->as<CastExpression>()->type;
  EXPECT_EQ(t.name, "DECIMAL");
  EXPECT_EQ(t.params, (std::vector<std::string>{"10", "2"}));
  EXPECT_TRUE(t.is_unsigned);
}

TEST(ExpressionParser, DoubleColonOperandsOfEveryKindRoundTrip) {
  // Every kind of node the grammar makes in front of "::" prints as written
  // and reads back as the same tree.
  struct Case {
    const char* dialect;
    const char* text;
  } cases[] = {
      {"generic", "x::INT"},
      {"generic", "t.x::INT"},
      {"generic", "1.5::INT"},
      {"generic", "'a'::TEXT"},
      {"generic", "NULL::INT"},
      {"generic", "TRUE::INT"},
      {"generic", "$1::INT"},
      {"generic", "DATE '2020-01-01'::TEXT"},
      {"generic", "INTERVAL '1' DAY::TEXT"},
      {"generic", "(x + 1)::INT"},
      {"generic", "(-x)::INT"},
      {"generic", "CAST(x AS INT)::TEXT"},
      {"generic", "x::INT::TEXT"},
      {"generic", "f(x)::INT"},
      {"generic", "CURRENT_DATE::TEXT"},
      {"generic", "sum(x) FILTER (WHERE x > 0) OVER (ORDER BY y)::INT"},
      {"generic", "CASE WHEN x THEN 1 END::INT"},
      {"generic", "EXTRACT(YEAR FROM d)::INT"},
      {"generic", "SUBSTRING(s FROM 1 FOR 2)::INT"},
      {"generic", "TRIM(BOTH 'x' FROM s)::TEXT"},
      {"generic", "POSITION('a' IN s)::INT"},
      {"generic", "OVERLAY(s PLACING 'a' FROM 1)::TEXT"},
      {"generic", "EXISTS (SELECT 1)::INT"},
      {"generic", "(SELECT 1)::INT"},
      {"generic", "(1, 2)::TEXT"},
      {"generic", "ROW(1, 2)::TEXT"},
      {"generic", "ARRAY[1, 2]::TEXT"},
      {"generic", "[1, 2]::TEXT"},
      {"generic", "a[1]::INT"},
      {"generic", "a[1:2]::TEXT"},
      {"generic", "(a).b::INT"},
      {"generic", "s COLLATE \"C\"::TEXT"},
      {"spark", "STRUCT(1 AS a)::STRING"},
      {"duckdb", "MAP {'a': 1}::TEXT"},
      {"duckdb", "{'a': 1}::TEXT"},
  };
  for (const Case& c : cases) {
    round_trip(c.dialect, c.text, "");
    ExprPtr e = parse(c.text, c.dialect);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->is<CastExpression>()) << c.text;
  }
}

TEST(ExpressionParser, PrecedenceAndAssociativity) {
  const RoundTrip cases[] = {
      // printed with the tree's grouping made visible
      {"a + b * c", "(a + (b * c))"},
      {"a * b + c", "((a * b) + c)"},
      {"a - b - c", "((a - b) - c)"},
      {"a / b * c", "((a / b) * c)"},
      {"a OR b AND c", "(a OR (b AND c))"},
      {"NOT a = b AND c", "((NOT (a = b)) AND c)"},
      {"a = b + c", "(a = (b + c))"},
      {"a || b = c", "((a || b) = c)"},
      {"-a * b", "((-a) * b)"},
      {"a + b BETWEEN c AND d", "((a + b) BETWEEN c AND d)"},
      {"a IS NULL AND b", "((a IS NULL) AND b)"},
      {"x::INT + 1", "(x::INT + 1)"},
      {"a | b & c", "(a | (b & c))"},
      {"a + b ^ c", "(a + (b ^ c))"},
  };
  // A printer that brackets every binary operation, unary operation and
  // test, to show the tree's grouping.
  struct Show {
    static std::string show(const SqlExpression& e) {
      if (auto* b = e.as<BinaryOperation>())
        return "(" + show(*b->left) + " " + render_sql(b->op) + " " + show(*b->right) + ")";
      if (auto* u = e.as<UnaryOperation>()) {
        if (u->op == UnaryOperator::Not) return "(NOT " + show(*u->operand) + ")";
        return "(" + render_sql(e).substr(0, 1) + show(*u->operand) + ")";
      }
      if (auto* p = e.as<ParenExpression>()) return "(" + show(*p->inner) + ")";
      if (auto* bt = e.as<Between>())
        return "(" + show(*bt->expr) + " BETWEEN " + show(*bt->low) + " AND " + show(*bt->high) +
               ")";
      if (auto* is = e.as<IsTest>()) return "(" + show(*is->expr) + " IS NULL)";
      return render_sql(e);
    }
  };
  for (const RoundTrip& c : cases) {
    ExprPtr e = parse(c.text);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(Show::show(*e), c.printed) << c.text;
  }
}

TEST(ExpressionParser, SpansRunFromFirstToLastToken) {
  ExprPtr e = parse("  a +\n  \"f\"(x) * 2 ");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->span, (SourceSpan{{1, 3}, {2, 13}}));
  auto* b = e->as<BinaryOperation>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->left->span, (SourceSpan{{1, 3}, {1, 4}}));
  auto* product = b->right->as<BinaryOperation>();
  ASSERT_TRUE(product);
  EXPECT_EQ(b->right->span, (SourceSpan{{2, 3}, {2, 13}}));
  // A call starts at its name, at the opening quote of a quoted name.
  EXPECT_EQ(product->left->span, (SourceSpan{{2, 3}, {2, 9}}));
  EXPECT_EQ(product->left->as<CallExpression>()->name.parts_[0].span, (SourceSpan{{2, 3}, {2, 6}}));
}

TEST(ExpressionParser, ErrorsCarryPositions) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "Expected: an expression, found: EOF at Line: 1, Column: 1"},
      {"x +", "Expected: an expression, found: EOF at Line: 1, Column: 4"},
      {"(x + 1", "Expected: ), found: EOF at Line: 1, Column: 7"},
      {"f(x,", "Expected: an expression, found: EOF"},
      {"CAST(x y)", "Expected: AS, found: y at Line: 1, Column: 8"},
      {"CASE WHEN x THEN 1", "Expected: END, found: EOF"},
      {"x IS 3", "Expected: NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM after IS, found: 3"},
      {"x BETWEEN 1 OR 2", "Expected: AND, found: OR at Line: 1, Column: 13"},
      {"\n  SELECT", "Expected: an expression, found: SELECT at Line: 2, Column: 3"},
      {"CAST(x AS ARRAY<INT)", "Expected: >, found: )"},
      {"'unterminated", "Unterminated string literal"},
  };
  for (const Case& c : cases)
    EXPECT_NE(parse_error(c.text).find(c.message), std::string::npos)
        << c.text << " gave " << parse_error(c.text);
}

TEST(ExpressionParser, NestingBeyondTheLimitIsRefused) {
  auto nest = [](int depth, std::string_view open, std::string_view close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "x";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  EXPECT_TRUE(parse(nest(50, "(", ")")));
  const std::string refused[] = {
      nest(51, "(", ")"),     nest(51, "f(", ")"),  nest(51, "CASE WHEN ", " THEN 1 END"),
      nest(51, "- ", ""),     nest(51, "NOT ", ""), nest(51, "CAST(", " AS INT)"),
      nest(200000, "(", ")"),
  };
  for (const std::string& text : refused)
    EXPECT_EQ(parse_error(text), "recursion limit exceeded") << text.substr(0, 20);
}

// A chain of a million terms parses and prints on the calling thread.
void million_term_chains() {
  for (const char* op : {" + ", " * "}) {
    std::string text = "x";
    for (int i = 1; i < 1'000'000; ++i) (text += op) += "x";
    auto result = parse_one_expression(text, dialect("generic"));
    ASSERT_TRUE(std::holds_alternative<ExprPtr>(result));
    const ExprPtr& e = std::get<ExprPtr>(result);
    ASSERT_TRUE(e->is<BinaryOperation>());
    EXPECT_TRUE(e->as<BinaryOperation>()->right->is<PlainColumn>());  // left-deep
    EXPECT_EQ(render_sql(*e), text);
  }
}

TEST(ExpressionParser, MillionTermChainsOnTheMainThread) {
  million_term_chains();
}

TEST(ExpressionParser, MillionTermChainsOnASmallStack) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto body = [](void*) -> void* {
    million_term_chains();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, nullptr), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(ExpressionParser, TrailingTextIsNotConsumed) {
  ExprPtr e = parse("x + 1 y");
  ASSERT_TRUE(e);
  EXPECT_EQ(render_sql(*e), "x + 1");
}

}  // namespace
}  // namespace dururo::sql
