// Forms of BigQuery, Snowflake, Databricks, Spark and Hive as each dialect's
// documentation writes them: parsed, printed, parsed again to the same tree;
// and refused with a position in a dialect that lacks them.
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

// ---------------------------------------------------------------- BigQuery

TEST(BigQueryNames, TablesModelsAndWeekdaysRoundTrip) {
  expect_round_trips({
      {"bigquery", "SELECT * FROM bigquery-public-data.samples.shakespeare LIMIT 10"},
      {"bigquery", "SELECT word FROM my-project-2.ds.t AS s JOIN `p-1.d.u` USING (word)"},
      {"bigquery", "SELECT * FROM ML.PREDICT(MODEL `mydataset.mymodel`, (SELECT * FROM t))"},
      {"bigquery", "SELECT * FROM ML.EVALUATE(MODEL mydataset.m, TABLE mydataset.t)"},
      {"bigquery", "SELECT * FROM APPENDS(TABLE t, NULL, NULL)"},
      {"bigquery", "SELECT EXTRACT(WEEK(MONDAY) FROM d), EXTRACT(ISOWEEK FROM d) FROM t"},
      {"bigquery", "SELECT * FROM t WHERE x IN UNNEST(@arr) AND y NOT IN UNNEST([1, 2])"},
      {"bigquery", "WITH Values AS (SELECT 1 AS x) SELECT Values.x FROM Values"},
  });
  // A dash with blank space around it is a subtraction, never part of a name.
  auto parsed = parse_statements("SELECT a - b FROM p - q", dialect_named("bigquery"));
  EXPECT_TRUE(std::holds_alternative<ParseError>(parsed));
}

TEST(BigQueryNames, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT * FROM my-project.ds.t",
       "Expected: end of statement, found: - at Line: 1, Column: 17"},
      {"snowflake", "SELECT * FROM ML.PREDICT(MODEL m, TABLE t)",
       "Expected: ), found: m at Line: 1, Column: 32"},
      {"snowflake", "SELECT EXTRACT(WEEK(MONDAY) FROM d)",
       "Expected: FROM, found: ( at Line: 1, Column: 20"},
      {"duckdb", "SELECT 1 WHERE x IN UNNEST([1])",
       "Expected: (, found: UNNEST at Line: 1, Column: 21"},
      {"snowflake", "SELECT * FROM Values", "Expected: (, found: EOF at Line: 1, Column: 21"},
  });
}

// ---------------------------------------------------------------- Hive family

TEST(HiveTypes, StructFieldsWithColonsRoundTrip) {
  expect_round_trips({
      {"hive", "SELECT CAST(s AS STRUCT<a: INT, b: ARRAY<STRING>>) FROM t"},
      {"spark", "SELECT CAST(s AS STRUCT<a:INT,b:MAP<STRING, STRUCT<c: DOUBLE>>>) FROM t"},
      {"databricks", "SELECT from_json(j, 'x')::STRUCT<id: BIGINT, `the name`: STRING> FROM t"},
  });
}

TEST(HiveTypes, RefusedWithAPosition) {
  expect_refused({
      {"bigquery", "SELECT CAST(s AS STRUCT<a: INT64>)",
       "Expected: >, found: : at Line: 1, Column: 26"},
  });
}

TEST(ScriptTransforms, EveryFormRoundTrips) {
  expect_round_trips({
      {"spark", "SELECT TRANSFORM(zip_code, name, age) USING 'cat' AS (a, b, c) FROM person"},
      {"spark", "SELECT TRANSFORM(zip_code, name) USING 'cat' FROM person WHERE zip_code > 1"},
      {"spark",
       "SELECT TRANSFORM(a) ROW FORMAT DELIMITED FIELDS TERMINATED BY ',' USING 'cat' AS (x "
       "STRING) ROW FORMAT DELIMITED FIELDS TERMINATED BY ',' FROM t"},
      {"databricks",
       "SELECT TRANSFORM(a, b) ROW FORMAT SERDE 's.Serde' WITH SERDEPROPERTIES ('field.delim' = "
       "',') USING 'cat' AS (c STRING, d INT) FROM t"},
      {"hive", "SELECT TRANSFORM(a, b) USING 'python s.py' AS k, v FROM t"},
      {"hive",
       "FROM (FROM pv_users MAP pv_users.userid, pv_users.date USING 'map_script' AS dt, uid "
       "CLUSTER BY dt) map_output INSERT OVERWRITE TABLE pv_users_reduced REDUCE map_output.dt, "
       "map_output.uid USING 'reduce_script' AS date, count"},
      // Without USING, TRANSFORM is the higher-order function.
      {"spark", "SELECT transform(arr, x -> x + 1) FROM t"},
  });
}

TEST(ScriptTransforms, RefusedWithAPosition) {
  expect_refused({
      {"bigquery", "SELECT TRANSFORM(a) USING 'cat' FROM t",
       "Expected: end of statement, found: USING at Line: 1, Column: 21"},
      {"spark", "FROM t MAP a USING 'm'",
       "Expected: end of statement, found: a at Line: 1, Column: 12"},
      {"spark", "SELECT TRANSFORM(a) ROW FORMAT SERDE grad(x) USING 'c' FROM t",
       "grad/jvp markers are not supported inside a row format at Line: 1, Column: 38"},
      {"spark", "SELECT TRANSFORM(a) USING cat FROM t",
       "Expected: a script as a string, found: cat at Line: 1, Column: 27"},
  });
}

}  // namespace
}  // namespace dururo::sql
