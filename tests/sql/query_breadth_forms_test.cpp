// Query forms of BigQuery, Snowflake, Databricks, Spark, Hive, SQLite and the
// generic dialect, each as the dialect's documentation writes it: parsed,
// printed, parsed again to the same tree; and refused with a position in a
// dialect that lacks it.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sql/parser.h"
#include "statement_test_support.h"

namespace dururo::sql {
namespace {

using testing::dialect_named;
using testing::expect_refused;
using testing::expect_round_trips;

// ---------------------------------------------------------------- set operations

TEST(SetOperationsByName, OuterModesAndCorrespondingRoundTrip) {
  expect_round_trips({
      {"bigquery", "SELECT 1 AS a, 10 AS b UNION ALL STRICT CORRESPONDING SELECT 20 AS b, 2 AS a"},
      {"bigquery",
       "SELECT a, b FROM n EXCEPT DISTINCT STRICT CORRESPONDING SELECT 10 AS b, 1 AS a"},
      {"bigquery", "SELECT 1 AS a, 10 AS b INNER UNION ALL BY NAME SELECT 20 AS b, 2 AS a"},
      {"bigquery", "SELECT 1 AS a, 10 AS b FULL OUTER UNION ALL BY NAME SELECT 20 AS b"},
      {"bigquery", "SELECT * FROM x LEFT UNION DISTINCT BY NAME ON (a, b) SELECT * FROM y"},
      {"bigquery", "SELECT * FROM x FULL UNION ALL CORRESPONDING BY (a) SELECT * FROM y"},
      {"bigquery",
       "SELECT * FROM x LEFT OUTER INTERSECT DISTINCT BY NAME SELECT * FROM y UNION ALL SELECT * "
       "FROM z"},
      // A join word before JOIN is still a join.
      {"bigquery", "SELECT * FROM x LEFT JOIN y USING (a) FULL UNION ALL BY NAME SELECT * FROM z"},
  });
  // LEFT before UNION belongs to the set operation, not to the table x.
  auto parsed = parse_statements("SELECT * FROM x LEFT OUTER UNION ALL BY NAME SELECT * FROM y",
                                 dialect_named("bigquery"));
  ASSERT_TRUE(std::holds_alternative<std::vector<SqlStatement>>(parsed));
  const auto& q = std::get<QueryStatement>(std::get<0>(parsed).front().node).query;
  const auto* c = std::get_if<CombinedQuery>(&q->body->node);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->column_mode, "LEFT OUTER");
  EXPECT_EQ(c->quantifier, SetOpQuantifier::AllByName);
}

TEST(SetOperationsByName, RefusedWithAPosition) {
  expect_refused({
      {"duckdb", "SELECT * FROM x FULL UNION ALL BY NAME SELECT * FROM y",
       "Expected: JOIN, found: UNION at Line: 1, Column: 22"},
      {"ansi", "SELECT a FROM x UNION ALL STRICT CORRESPONDING SELECT a FROM y",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: STRICT at Line: 1, "
       "Column: 27"},
      {"bigquery", "SELECT a FROM x UNION ALL BY NAME ON a SELECT a FROM y",
       "Expected: (, found: a at Line: 1, Column: 38"},
  });
}

// ---------------------------------------------------------------- MATCH_RECOGNIZE

TEST(RowPatterns, BigQueryAndGenericFormsRoundTrip) {
  expect_round_trips({
      {"bigquery",
       "SELECT * FROM (SELECT 1 AS x UNION ALL SELECT 2) MATCH_RECOGNIZE (ORDER BY x MEASURES "
       "ARRAY_AGG(high.x) AS high_agg, ARRAY_AGG(low.x) AS low_agg AFTER MATCH SKIP TO NEXT ROW "
       "PATTERN (low | high+) DEFINE low AS x <= 2, high AS x >= 2 OPTIONS (use_longest_match = "
       "TRUE))"},
      {"generic",
       "SELECT * FROM orders MATCH_RECOGNIZE (PARTITION BY custkey ORDER BY orderdate MEASURES "
       "A.totalprice AS starting_price, LAST(U.totalprice) AS top_price ONE ROW PER MATCH AFTER "
       "MATCH SKIP PAST LAST ROW PATTERN (A B+ C+ D+) SUBSET U = (C, D), V = (B) DEFINE B AS "
       "totalprice < PREV(totalprice), C AS totalprice > PREV(totalprice), D AS TRUE)"},
      {"oracle",
       "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY d PATTERN (a b*) SUBSET ab = (a, b) DEFINE b AS "
       "b.v > PREV(b.v)) m"},
  });
}

TEST(RowPatterns, RefusedWithAPosition) {
  expect_refused({
      {"snowflake",
       "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x PATTERN (a) DEFINE a AS TRUE OPTIONS (b = 1))",
       "Expected: ), found: OPTIONS at Line: 1, Column: 74"},
      {"generic", "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x PATTERN (a) SUBSET u DEFINE a AS 1)",
       "Expected: =, found: DEFINE at Line: 1, Column: 66"},
      {"hive", "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x PATTERN (a) DEFINE a AS TRUE)",
       "Expected: ), found: BY at Line: 1, Column: 40"},
  });
}

// ---------------------------------------------------------------- literals and lists

TEST(SnowflakeObjects, ObjectLiteralsAndTrailingCommasRoundTrip) {
  expect_round_trips({
      {"snowflake", "SELECT { 'Manitoba': 'Winnipeg' } AS province_capital"},
      {"snowflake", "SELECT {'key1': $v + 1, 'key2': {'in': [1, 2]}}"},
      {"snowflake",
       "INSERT INTO my_object_table (my_object) SELECT { 'PROVINCE': 'Alberta'::VARIANT , "
       "'CAPITAL': 'Edmonton'::VARIANT }"},
      {"snowflake", "SELECT emp_id, name, dept, FROM employees"},
  });
  expect_refused({
      {"oracle", "SELECT {'a': 1} FROM dual",
       "Expected: an expression, found: { at Line: 1, Column: 8"},
      {"bigquery", "SELECT a, b, FROM t",
       "Expected: an expression, found: FROM at Line: 1, Column: 14"},
  });
}

TEST(InlineValues, SparkFamilyValuesWithoutParenthesesRoundTrip) {
  expect_round_trips({
      {"databricks", "VALUES 1, 2, 3"},
      {"spark", "SELECT * FROM VALUES 1, 2, 3 AS t(a)"},
      {"databricks", "VALUES (1, 'a'), (2, 'b') AS t(n, s)"},
  });
  expect_refused({
      {"hive", "VALUES 1, 2", "Expected: (, found: 1 at Line: 1, Column: 8"},
  });
}

// ---------------------------------------------------------------- Hive and Spark

TEST(HiveSparkForms, GroupingSetsAfterTheListAndInsertByNameRoundTrip) {
  expect_round_trips({
      {"hive", "SELECT a, b, SUM(c) FROM tab1 GROUP BY a, b GROUPING SETS ((a, b), a, b, ())"},
      {"spark",
       "SELECT city, car_model, sum(quantity) AS sum FROM dealer GROUP BY city, car_model "
       "GROUPING SETS ((city, car_model), (city), ()) ORDER BY city"},
      {"spark",
       "INSERT INTO students PARTITION (student_id = 222222) BY NAME SELECT address, name FROM "
       "persons WHERE name = 'Dora Williams'"},
      {"databricks", "INSERT INTO persons REPLACE WHERE ssn = 123456789 SELECT * FROM persons2"},
      {"databricks", "INSERT INTO TABLE t BY NAME VALUES (1, 2)"},
  });
  expect_refused({
      {"postgres", "SELECT a FROM t GROUP BY a GROUPING SETS ((a))",
       "Expected: end of statement, found: GROUPING at Line: 1, Column: 28"},
      {"hive", "INSERT INTO t BY NAME SELECT 1",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: BY at Line: 1, Column: "
       "15"},
      {"spark", "INSERT INTO t (a) BY NAME SELECT 1",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: BY at Line: 1, Column: "
       "19"},
  });
}

}  // namespace
}  // namespace dururo::sql
