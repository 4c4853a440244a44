// Forms of Snowflake, Oracle, Teradata, Databricks and Spark, each as the
// dialect's documentation writes it: parsed, printed, parsed again to the
// same tree; and refused with a position in a dialect that lacks it.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sql/parser.h"
#include "statement_test_support.h"

namespace dururo::sql {
namespace {

using testing::dialect_named;
using testing::error_of;
using testing::expect_refused;
using testing::expect_round_trips;
using testing::Form;
using testing::Refusal;
using testing::round_trip_failure;

// ---------------------------------------------------------------- colon paths

TEST(ColonPaths, SemiStructuredAccessRoundTrips) {
  expect_round_trips({
      {"snowflake", "SELECT src:salesperson.name FROM car_sales"},
      {"snowflake", "SELECT src:vehicle[0].make::STRING AS make FROM car_sales ORDER BY 1"},
      {"snowflake", "SELECT src:\"Customer Name\", src:dealership FROM car_sales"},
      {"snowflake", "SELECT $1:a, $1:b.c FROM @mystage/data.json (FILE_FORMAT => 'myformat')"},
      {"snowflake", "SELECT t.$1, t.$2:x FROM @~/staged t JOIN @%mytable AS u ON t.$1 = u.$1"},
      {"snowflake", "SELECT v:a:b, parse_json(t.j):x, (v):y[1] FROM t WHERE v:k::INT > 3"},
      {"databricks", "SELECT raw:owner, raw:store.bicycle.price::DOUBLE FROM store_data"},
      {"databricks", "SELECT raw:['owner'], raw:store.fruit[0], raw:`zip code` FROM store_data"},
      // Named parameter markers start an operand; a path follows one.
      {"databricks", "SELECT * FROM t WHERE a = :low AND :high > b AND c = :1"},
      {"snowflake", "SELECT v:a FROM IDENTIFIER(:tbl) WHERE x IN (:1, ?)"},
  });
  // The path reads from left to right: v:a.b[0] takes a, then b, then [0].
  auto parsed = parse_one_expression("v:a.b[0]::INT", dialect_named("snowflake"));
  ASSERT_TRUE(std::holds_alternative<ExprPtr>(parsed));
  const auto* cast = std::get<ExprPtr>(parsed)->as<CastExpression>();
  ASSERT_NE(cast, nullptr);
  const auto* sub = cast->expr->as<SubscriptExpression>();
  ASSERT_NE(sub, nullptr);
  const auto* field = sub->expr->as<FieldAccess>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->field.text, "b");
  ASSERT_NE(field->expr->as<ColonField>(), nullptr);
  EXPECT_EQ(field->expr->as<ColonField>()->field.text, "a");
}

TEST(ColonPaths, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT v:a FROM t",
       "Expected: end of statement, found: : at Line: 1, Column: 9"},
      {"spark", "SELECT raw:owner FROM t",
       "Expected: end of statement, found: : at Line: 1, Column: 11"},
      {"snowflake", "SELECT v: FROM t",
       "Expected: end of statement, found: : at Line: 1, Column: 9"},
      {"snowflake", "SELECT * FROM @", "Unexpected character at Line: 1, Column: 15"},
  });
}

// ---------------------------------------------------------------- samples

TEST(TableSamples, EveryFormRoundTrips) {
  expect_round_trips({
      {"snowflake", "SELECT * FROM testtable SAMPLE (10)"},
      {"snowflake", "SELECT * FROM testtable TABLESAMPLE BERNOULLI (20.3)"},
      {"snowflake", "SELECT * FROM testtable SAMPLE ROW (10 ROWS)"},
      {"snowflake", "SELECT * FROM testtable SAMPLE SYSTEM (3) SEED (82)"},
      {"snowflake", "SELECT * FROM testtable SAMPLE BLOCK (0.012) REPEATABLE (99992)"},
      {"snowflake",
       "SELECT i, j FROM table1 AS t1 SAMPLE (25) INNER JOIN table2 AS t2 SAMPLE (50) WHERE t2.j = "
       "t1.i"},
      {"spark", "SELECT * FROM test TABLESAMPLE (50 PERCENT)"},
      {"spark", "SELECT * FROM test TABLESAMPLE (5 ROWS)"},
      {"spark", "SELECT * FROM test TABLESAMPLE (BUCKET 4 OUT OF 10)"},
      {"hive", "SELECT * FROM source TABLESAMPLE (BUCKET 3 OUT OF 32 ON rand()) s"},
      {"databricks", "SELECT * FROM test TABLESAMPLE (30 ROWS) REPEATABLE (123) AS t"},
      {"snowflake", "SELECT * FROM (SELECT * FROM t1 JOIN t2 ON t1.a = t2.c) SAMPLE (1)"},
      {"teradata", "SELECT city, state FROM stores SAMPLE 10"},
      {"teradata", "SELECT * FROM stores WHERE region = 'W' SAMPLE 0.25, 0.25 ORDER BY 1"},
      {"postgres", "SELECT * FROM t TABLESAMPLE SYSTEM (10) REPEATABLE (1)"},
  });
}

TEST(TableSamples, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT * FROM t SAMPLE (10)",
       "Expected: an identifier, found: 10 at Line: 1, Column: 25"},
      {"snowflake", "SELECT * FROM t SAMPLE (10", "Expected: ), found: EOF at Line: 1, Column: 27"},
      {"spark", "SELECT * FROM t TABLESAMPLE (BUCKET 4 OF 10)",
       "Expected: OUT, found: OF at Line: 1, Column: 39"},
      {"snowflake", "SELECT a FROM t SAMPLE 10",
       "Expected: end of statement, found: SAMPLE at Line: 1, Column: 17"},
  });
}

// ---------------------------------------------------------------- hierarchical queries

TEST(ConnectBy, HierarchicalQueriesRoundTrip) {
  expect_round_trips({
      {"oracle",
       "SELECT last_name, employee_id, manager_id, LEVEL FROM employees START WITH employee_id = "
       "100 CONNECT BY PRIOR employee_id = manager_id ORDER SIBLINGS BY last_name"},
      {"oracle",
       "SELECT employee_id FROM employees WHERE department_id = 80 CONNECT BY NOCYCLE PRIOR "
       "employee_id = manager_id AND LEVEL <= 4 START WITH employee_id = 100"},
      {"oracle",
       "SELECT CONNECT_BY_ROOT last_name AS manager, SYS_CONNECT_BY_PATH(last_name, '/') AS path "
       "FROM employees CONNECT BY PRIOR employee_id = manager_id"},
      {"snowflake",
       "SELECT employee_ID, manager_ID, title FROM employees START WITH title = 'President' "
       "CONNECT "
       "BY manager_ID = PRIOR employee_id ORDER BY employee_ID"},
  });
}

TEST(ConnectBy, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT a FROM t CONNECT BY PRIOR a = b",
       "Expected: end of statement, found: BY at Line: 1, Column: 25"},
      {"oracle", "SELECT a FROM t START WITH a = 1",
       "Expected: CONNECT BY, found: EOF at Line: 1, Column: 33"},
  });
}

// ---------------------------------------------------------------- Oracle

TEST(OracleForms, OuterJoinMarksAndQuotedStringsRoundTrip) {
  expect_round_trips({
      {"oracle",
       "SELECT hrs.hr, t1.room FROM hrs, bookings t1 WHERE hrs.hr = t1.hr(+) AND t1.room(+) = 'A'"},
      {"oracle", "SELECT q'[It's here]', q'{a}b}', Q'!x!' FROM dual"},
      {"oracle", "SELECT * FROM employees AS OF SCN 123 WHERE id = 1"},
      {"oracle", "SELECT * FROM employees SAMPLE BLOCK (10) SEED (1) e FOR UPDATE OF e.sal WAIT 5"},
      {"oracle",
       "SELECT deptno, MIN(empno) KEEP (DENSE_RANK FIRST ORDER BY sal) OVER (PARTITION BY deptno) "
       "FROM emp"},
      {"oracle",
       "SELECT * FROM p UNPIVOT INCLUDE NULLS (total FOR mode IN (store AS 'direct', web AS "
       "'online'))"},
      {"oracle",
       "SELECT * FROM s PIVOT XML (SUM(amt) FOR mode IN (ANY)) JOIN t PIVOT (SUM(amt) FOR m IN "
       "(SELECT m FROM modes)) ON 1 = 1"},
      {"snowflake",
       "SELECT * FROM quarterly_sales PIVOT (SUM(amount) FOR quarter IN (ANY ORDER BY quarter) "
       "DEFAULT ON NULL (0)) ORDER BY empid"},
      {"snowflake", "SELECT * ILIKE '%id%' FROM t"},
  });
  // q'...' holds its text as written: the delimiters are not part of it.
  auto parsed = parse_one_expression("q'<it's>'", dialect_named("oracle"));
  ASSERT_TRUE(std::holds_alternative<ExprPtr>(parsed));
  const auto* lit = std::get<ExprPtr>(parsed)->as<LiteralValue>();
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->text, "it's");
  expect_refused({
      {"oracle", "SELECT q'[abc' FROM dual", "Unterminated string literal at Line: 1, Column: 8"},
      {"postgres", "SELECT a FROM t WHERE a = b(+)",
       "Expected: an expression, found: ) at Line: 1, Column: 30"},
  });
}

// ---------------------------------------------------------------- MATCH_RECOGNIZE

TEST(MatchRecognize, RowPatternQueriesRoundTrip) {
  expect_round_trips({
      {"snowflake",
       "SELECT * FROM stock_price_history MATCH_RECOGNIZE (PARTITION BY company ORDER BY "
       "price_date "
       "MEASURES MATCH_NUMBER() AS match_number, FIRST(price_date) AS start_date, "
       "LAST(price_date) AS end_date, COUNT(*) AS rows_in_sequence, "
       "COUNT(row_with_price_decrease.*) "
       "AS num_decreases ONE ROW PER MATCH AFTER MATCH SKIP TO LAST row_with_price_increase "
       "PATTERN "
       "(row_before_decrease row_with_price_decrease+ row_with_price_increase+) DEFINE "
       "row_with_price_decrease AS price < LAG(price), row_with_price_increase AS price > "
       "LAG(price)) ORDER BY company, match_number"},
      {"snowflake",
       "SELECT * FROM stock_price_history MATCH_RECOGNIZE (PARTITION BY company ORDER BY "
       "price_date "
       "MEASURES FINAL LAST(price) AS p ALL ROWS PER MATCH OMIT EMPTY MATCHES PATTERN (^ GT75{1,3} "
       "| a? $) DEFINE GT75 AS price > 75.00, a AS TRUE) AS m"},
      {"oracle",
       "SELECT * FROM Ticker MATCH_RECOGNIZE (PARTITION BY symbol ORDER BY tstamp MEASURES "
       "STRT.tstamp AS start_tstamp, LAST(DOWN.tstamp) AS bottom_tstamp ONE ROW PER MATCH AFTER "
       "MATCH SKIP TO LAST UP PATTERN (STRT DOWN+ UP+) DEFINE DOWN AS DOWN.price < "
       "PREV(DOWN.price), "
       "UP AS UP.price > PREV(UP.price)) MR ORDER BY MR.symbol"},
  });
}

TEST(MatchRecognize, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT * FROM t MATCH_RECOGNIZE (PATTERN (a) DEFINE a AS TRUE)",
       "Expected: a data type, found: ( at Line: 1, Column: 42"},
      {"snowflake", "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x DEFINE a AS TRUE)",
       "Expected: PATTERN, found: DEFINE at Line: 1, Column: 45"},
      {"snowflake", "SELECT * FROM t MATCH_RECOGNIZE (PATTERN (a b+) a AS TRUE)",
       "Expected: DEFINE, found: a at Line: 1, Column: 49"},
      {"snowflake", "SELECT * FROM t MATCH_RECOGNIZE (PATTERN (a 'b') DEFINE a AS TRUE)",
       "Expected: a row pattern, found: 'b' at Line: 1, Column: 45"},
  });
}

// ---------------------------------------------------------------- data changes

TEST(WarehouseDml, MultiTableInsertsMergeStarsAndAbbreviationsRoundTrip) {
  expect_round_trips({
      {"snowflake",
       "INSERT ALL INTO t1 INTO t1 (c1, c2, c3) VALUES (n2, n1, DEFAULT) SELECT n1, n2 FROM src"},
      {"snowflake",
       "INSERT OVERWRITE ALL WHEN n1 > 100 THEN INTO t1 WHEN n1 > 10 THEN INTO t1 INTO t2 ELSE "
       "INTO "
       "t2 SELECT n1 FROM src"},
      {"oracle",
       "INSERT FIRST WHEN ottl < 100000 THEN INTO small_orders VALUES (oid, ottl, sid, cid) ELSE "
       "INTO "
       "large_orders VALUES (oid, ottl, sid, cid) SELECT o.order_id oid, o.order_total ottl FROM "
       "orders o"},
      {"snowflake", "INSERT OVERWRITE INTO sf_employees SELECT * FROM employees"},
      {"databricks",
       "MERGE INTO target t USING source s ON t.key = s.key WHEN MATCHED THEN UPDATE SET * WHEN "
       "NOT "
       "MATCHED THEN INSERT * WHEN NOT MATCHED BY SOURCE THEN DELETE"},
      {"teradata", "SEL * FROM employee WHERE deptno = 100"},
      {"teradata", "INS INTO t (a) VALUES (1)"},
      {"teradata", "UPD employee SET salary = salary * 1.1 WHERE empno = 1"},
      {"teradata", "DEL FROM employee WHERE empno = 1"},
      {"teradata", "INSERT INTO db.parquet_table (1, '2022/01/01', 1.1)"},
      {"teradata",
       "SELECT item, sales FROM sales_tbl ORDER BY item QUALIFY RANK() OVER (ORDER BY sales DESC) "
       "<= 5"},
      {"snowflake",
       "MERGE INTO t USING s ON t.id = s.id WHEN MATCHED THEN UPDATE ALL BY NAME WHEN NOT MATCHED "
       "THEN INSERT ALL BY NAME"},
  });
}

TEST(WarehouseDml, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "INSERT ALL INTO t1 SELECT 1",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: INTO at Line: 1, Column: "
       "12"},
      {"snowflake", "INSERT FIRST WHEN a > 1 THEN SELECT 1",
       "Expected: INTO, found: SELECT at Line: 1, Column: 30"},
      {"postgres", "MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN UPDATE SET *",
       "Expected: an identifier, found: * at Line: 1, Column: 64"},
      {"postgres", "SEL * FROM t", "Expected: an SQL statement, found: SEL at Line: 1, Column: 1"},
  });
}

}  // namespace
}  // namespace dururo::sql
