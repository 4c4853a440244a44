// Query-level forms of particular dialects (pipe syntax, FROM-first queries,
// ...), each as the dialect's documentation writes it: parsed, printed,
// parsed again to the same tree; and refused with a position in a dialect
// that lacks it.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/tree.h"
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

std::vector<SqlStatement> parse_ok(std::string_view sql, std::string_view dialect) {
  auto result = parse_statements(sql, dialect_named(dialect));
  if (auto* err = std::get_if<ParseError>(&result)) {
    ADD_FAILURE() << sql << "\n" << err->to_text();
    return {};
  }
  return std::move(std::get<0>(result));
}

// ---------------------------------------------------------------- pipe syntax

TEST(PipeSyntax, EveryOperatorRoundTrips) {
  expect_round_trips({
      {"bigquery",
       "FROM Produce |> WHERE item != 'bananas' AND category IN ('fruit', 'nut') |> AGGREGATE "
       "COUNT(*) AS num_items, SUM(sales) AS total_sales GROUP BY item |> ORDER BY item DESC"},
      {"bigquery",
       "FROM Produce AS p1 JOIN Produce AS p2 USING (item) |> SELECT p1.item, p2.sales"},
      {"bigquery",
       "FROM Produce |> EXTEND SUM(sales) OVER item_window AS category_total WINDOW item_window AS "
       "(PARTITION BY category)"},
      {"bigquery", "(SELECT 1 AS x UNION ALL SELECT 2) |> SET x = x * x, y = 3"},
      {"bigquery", "SELECT 1 AS x, 2 AS y |> DROP x, y |> SELECT DISTINCT *"},
      {"bigquery", "SELECT 1 AS x, 2 AS y |> AS t |> RENAME y AS renamed_y, x z |> SELECT t.y"},
      {"bigquery",
       "FROM Produce |> AGGREGATE SUM(sales) AS total GROUP AND ORDER BY category, item DESC"},
      {"bigquery",
       "FROM Produce |> AGGREGATE SUM(sales) total ASC NULLS LAST GROUP BY item AS i, category "
       "DESC"},
      {"bigquery", "FROM Produce |> AGGREGATE GROUP BY item"},
      {"bigquery", "FROM t |> DISTINCT |> LIMIT 10 OFFSET 2 |> LIMIT 1"},
      {"bigquery",
       "FROM t |> AS a |> LEFT JOIN (SELECT 1 AS id) AS b ON a.id = b.id |> CROSS JOIN u"},
      {"bigquery", "SELECT 1 |> UNION ALL (SELECT 2), (SELECT 3) |> INTERSECT DISTINCT (SELECT 1)"},
      {"bigquery", "FROM t |> TABLESAMPLE SYSTEM (10 PERCENT) |> CALL tvf(1, 'a') AS r"},
      // After ORDER BY and LIMIT, inside a CTE and a derived table.
      {"bigquery",
       "WITH c AS (FROM t |> WHERE a > 1) SELECT * FROM (SELECT a FROM c ORDER BY a LIMIT 5 |> "
       "WHERE a < 3)"},
      {"spark", "VALUES (0), (1) |> EXTEND col * 2 AS result |> SELECT col"},
      {"spark", "FROM t |> TABLESAMPLE BERNOULLI (1 ROWS) |> UNION ALL VALUES (2), (3)"},
      {"clickhouse",
       "FROM customer |> LEFT OUTER JOIN orders ON c_custkey = o_custkey |> AGGREGATE "
       "COUNT(o_orderkey) AS c_count GROUP BY c_custkey |> ORDER BY c_count DESC"},
      {"generic", "SELECT a FROM t |> WHERE a > 1"},
  });
}

TEST(PipeSyntax, StepsApplyToTheWholeQueryInOrder) {
  auto statements =
      parse_ok("SELECT 1 AS x UNION ALL SELECT 2 ORDER BY 1 |> WHERE x > 1 |> AS t", "bigquery");
  ASSERT_EQ(statements.size(), 1u);
  const QueryExpression& q = *std::get<QueryStatement>(statements[0].node).query;
  EXPECT_TRUE(std::holds_alternative<CombinedQuery>(q.body->node));
  EXPECT_EQ(q.order_by.size(), 1u);
  ASSERT_EQ(q.pipes.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<PipeWhere>(q.pipes[0]));
  EXPECT_TRUE(std::holds_alternative<PipeAs>(q.pipes[1]));
}

TEST(PipeSyntax, RefusedWithAPosition) {
  expect_refused({
      // Dialects without pipes: the text stops where the grammar does.
      {"postgres", "SELECT a FROM t |> WHERE a > 1",
       "Expected: end of statement, found: |> at Line: 1, Column: 17"},
      {"mysql", "SELECT a FROM t |> WHERE a > 1",
       "Expected: end of statement, found: | at Line: 1, Column: 17"},
      {"postgres", "FROM t |> WHERE a > 1",
       "Expected: an SQL statement, found: FROM at Line: 1, Column: 1"},
      // Malformed steps.
      {"bigquery", "FROM t |> FROB x",
       "Expected: a pipe operator, found: FROB at Line: 1, Column: 11"},
      {"bigquery", "FROM t |> WHERE", "Expected: an expression, found: EOF at Line: 1, Column: 16"},
      {"bigquery", "FROM t |> AGGREGATE SUM(x) GROUP x",
       "Expected: BY, found: x at Line: 1, Column: 34"},
      {"bigquery", "FROM t |> AS",
       "Expected: an alias after AS, found: EOF at Line: 1, Column: 13"},
      {"bigquery", "FROM t |> RENAME a AS",
       "Expected: a new column name, found: EOF at Line: 1, Column: 22"},
      {"bigquery", "FROM t |> UNION ALL",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: EOF at Line: 1, Column: "
       "20"},
  });
}

// ---------------------------------------------------------------- FROM first

TEST(FromFirst, QueriesThatStartWithFromRoundTrip) {
  expect_round_trips({
      {"duckdb", "FROM tbl"},
      {"duckdb", "FROM tbl SELECT DISTINCT i, s WHERE i > 1 ORDER BY i"},
      {"duckdb", "FROM range(10) AS r JOIN t USING (i) SELECT r.i, t.s"},
      {"duckdb", "WITH c AS (FROM tbl) FROM c SELECT * EXCLUDE (i)"},
      {"duckdb", "SELECT * FROM (FROM tbl) AS x UNION ALL FROM u"},
      {"hive", "FROM src SELECT key, value WHERE key > 10"},
      {"bigquery", "FROM Produce"},
  });
  auto statements = parse_ok("FROM tbl", "duckdb");
  ASSERT_EQ(statements.size(), 1u);
  const auto& select =
      std::get<SelectBlock>(std::get<QueryStatement>(statements[0].node).query->body->node);
  EXPECT_TRUE(select.from_first);
  EXPECT_TRUE(select.projection.empty());
}

TEST(FromFirst, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "FROM tbl SELECT a",
       "Expected: an SQL statement, found: FROM at Line: 1, Column: 1"},
      {"mssql", "SELECT * FROM (FROM tbl) AS x",
       "Expected: a table name, found: FROM at Line: 1, Column: 16"},
      {"duckdb", "FROM", "Expected: an identifier, found: EOF at Line: 1, Column: 5"},
      {"duckdb", "FROM t SELECT", "Expected: an expression, found: EOF at Line: 1, Column: 14"},
  });
}

// ---------------------------------------------------------------- VALUES

TEST(InlineValues, ValuesWithoutParenthesesRoundTrip) {
  expect_round_trips({
      {"databricks", "SELECT * FROM VALUES (1, 2) AS ta(c1, c2), VALUES ('a', 'b') AS tb(ca, cb)"},
      {"spark", "SELECT a, b FROM VALUES ('one', array(0, 1)), ('two', array(2, 3)) AS data(a, b)"},
      {"spark", "VALUES (0, 1), (0, 2) tab(col1, col2) |> AGGREGATE COUNT(col2) GROUP BY col1"},
      {"snowflake", "SELECT column1 FROM VALUES (3.4), (115898.73) v JOIN t ON v.column1 = t.a"},
      {"duckdb", "INSERT INTO tbl SELECT i, j FROM VALUES (1, 84), (1, 168) AS t (i, j)"},
  });
}

TEST(InlineValues, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT * FROM VALUES (1, 2) AS t(a, b)",
       "Expected: a table name, found: VALUES at Line: 1, Column: 15"},
      {"snowflake", "VALUES (1) t(a)",
       "Expected: end of statement, found: t at Line: 1, Column: 12"},
  });
}

// ---------------------------------------------------------------- SELECT INTO

TEST(SelectInto, NewTablesAndVariablesRoundTrip) {
  expect_round_trips({
      {"postgres", "SELECT * INTO films_recent FROM films WHERE date_prod >= '2002-01-01'"},
      {"postgres", "SELECT a INTO TEMPORARY TABLE t FROM u UNION SELECT 1"},
      {"redshift", "SELECT * INTO TEMP newevent FROM event"},
      {"mssql", "SELECT DepartmentID, Name INTO dbo.Departments FROM [MyLinkServer].hr.Department"},
      {"mysql", "SELECT id, data INTO @x, @y FROM test.t1 LIMIT 1"},
      {"mysql", "SELECT * FROM t1 ORDER BY a LIMIT 1 INTO @myvar FOR UPDATE"},
      {"mysql", "SELECT a, b INTO OUTFILE '/tmp/result.txt' FROM test_table"},
  });
  auto statements = parse_ok("SELECT * FROM t1 INTO @v", "mysql");
  ASSERT_EQ(statements.size(), 1u);
  const QueryExpression& q = *std::get<QueryStatement>(statements[0].node).query;
  ASSERT_TRUE(q.into);
  EXPECT_EQ(q.into->variables.size(), 1u);
}

TEST(SelectInto, RefusedWithAPosition) {
  expect_refused({
      {"duckdb", "SELECT * INTO t FROM u",
       "Expected: end of statement, found: INTO at Line: 1, Column: 10"},
      {"postgres", "SELECT * INTO FROM u",
       "Expected: a table name, found: FROM at Line: 1, Column: 15"},
      {"mysql", "SELECT 1 INTO OUTFILE @f",
       "Expected: a file name, found: @f at Line: 1, Column: 23"},
  });
}

// ---------------------------------------------------------------- FOR XML / JSON

TEST(ForXmlJson, TailsRoundTrip) {
  expect_round_trips({
      {"mssql",
       "SELECT ProductModelID, Name FROM Production.ProductModel WHERE ProductModelID = 122 FOR "
       "XML PATH"},
      {"mssql", "SELECT a FROM t FOR XML RAW, ELEMENTS XSINIL, BINARY BASE64"},
      {"mssql", "SELECT a AS \"@id\" FROM t FOR XML PATH ('ProductModelData'), root ('Root')"},
      {"mssql", "SELECT TOP 3 a FROM t ORDER BY b FOR JSON PATH, WITHOUT_ARRAY_WRAPPER"},
      {"mssql", "SELECT (SELECT a FROM u FOR JSON AUTO) AS j FROM t"},
  });
}

TEST(ForXmlJson, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT a FROM t FOR XML PATH",
       "Expected: end of statement, found: FOR at Line: 1, Column: 17"},
      {"mssql", "SELECT a FROM t FOR JSON",
       "Expected: a FOR JSON option, found: EOF at Line: 1, Column: 25"},
      {"mssql", "SELECT a FROM t FOR XML PATH (1)",
       "Expected: a name in quotes, found: 1 at Line: 1, Column: 31"},
  });
}

// ---------------------------------------------------------------- ClickHouse

TEST(ClickHouseClauses, RoundTrip) {
  expect_round_trips({
      {"clickhouse", "SELECT * FROM limit_by ORDER BY id, val LIMIT 2 BY id"},
      {"clickhouse", "SELECT * FROM limit_by ORDER BY id, val LIMIT 1, 2 BY id LIMIT 10"},
      {"clickhouse",
       "SELECT * FROM limit_by ORDER BY id LIMIT 2 OFFSET 1 BY id, val LIMIT 5 OFFSET 1"},
      {"clickhouse",
       "SELECT * FROM some_table SETTINGS optimize_read_in_order = 1, cast_keep_nullable = 1"},
      {"clickhouse",
       "SELECT EventDate, count() AS c FROM test.hits GROUP BY EventDate WITH TOTALS ORDER BY "
       "EventDate FORMAT TabSeparated"},
      {"clickhouse", "SELECT 1, 'ABC' INTO OUTFILE 'select.gz' FORMAT CSV"},
      {"clickhouse",
       "SELECT avg(Duration) FROM visits SAMPLE 1 / 10 OFFSET 1 / 2 PREWHERE a > 1 WHERE b < 2"},
      {"clickhouse", "SELECT TOP 10 * FROM numbers(100)"},
      {"clickhouse",
       "SELECT s, arr, a FROM arrays_test ARRAY JOIN arr AS a, arrayEnumerate(arr) num"},
      {"clickhouse", "SELECT s, arr FROM arrays_test AS t LEFT ARRAY JOIN t.arr WHERE s > 1"},
      {"redshift", "SELECT TOP 10 qtysold, sellerid FROM sales ORDER BY qtysold DESC"},
  });
  // The clause words are not bare aliases.
  auto statements = parse_ok("SELECT a FROM t SAMPLE 10 FORMAT JSON", "clickhouse");
  ASSERT_EQ(statements.size(), 1u);
  const QueryExpression& q = *std::get<QueryStatement>(statements[0].node).query;
  ASSERT_TRUE(q.format);
  EXPECT_EQ(q.format->text, "JSON");
  const auto& table = std::get<TableName>(std::get<SelectBlock>(q.body->node).from[0].source);
  EXPECT_FALSE(table.alias);
  ASSERT_TRUE(table.sample);
}

TEST(ClickHouseClauses, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT * FROM t LIMIT 2 BY id",
       "Expected: end of statement, found: BY at Line: 1, Column: 25"},
      {"postgres", "SELECT * FROM t SETTINGS a = 1",
       "Expected: end of statement, found: SETTINGS at Line: 1, Column: 17"},
      {"clickhouse", "SELECT * FROM t FORMAT",
       "Expected: a format name, found: EOF at Line: 1, Column: 23"},
      {"clickhouse", "SELECT * FROM t SETTINGS a",
       "Expected: =, found: EOF at Line: 1, Column: 27"},
      {"clickhouse", "SELECT 1 INTO OUTFILE",
       "Expected: a file name, found: EOF at Line: 1, Column: 22"},
  });
}

// ------------------------------------------- ClickHouse, DuckDB and BigQuery forms

TEST(DialectForms, RoundTrip) {
  expect_round_trips({
      // ClickHouse: parametric aggregates, GLOBAL IN, WITH values, WITH FILL,
      // LIMIT ... WITH TIES, {name:Type} parameters, trailing commas
      {"clickhouse", "SELECT histogram(5)(number + 1), quantiles(0.5, 0.9)(x) FROM t"},
      {"clickhouse", "SELECT sequenceMatch('(?1)(?2)')(time, number = 1, number = 2) FROM t"},
      {"clickhouse",
       "SELECT uniq(u) FROM d WHERE u GLOBAL IN (SELECT u FROM d) AND k GLOBAL NOT IN (1, 2)"},
      {"clickhouse",
       "WITH '2019-08-01' AS ts, sum(bytes) AS s, (SELECT max(x) FROM u) AS m, [1, 2] AS l "
       "SELECT s, ts FROM t"},
      {"clickhouse", "WITH revenue (supplier_no, total) AS (SELECT 1, 2) SELECT * FROM revenue"},
      {"clickhouse", "WITH a AS MATERIALIZED (SELECT 1) SELECT * FROM a"},
      {"clickhouse",
       "SELECT n FROM t ORDER BY n WITH FILL FROM 0 TO 5.51 STEP 0.5, d WITH FILL STEP "
       "INTERVAL 1 DAY, e DESC WITH FILL"},
      {"clickhouse", "SELECT * FROM t ORDER BY n LIMIT 0, 5 WITH TIES"},
      {"clickhouse", "SELECT * FROM t ORDER BY n LIMIT 3 OFFSET 2 WITH TIES"},
      {"clickhouse",
       "SELECT * FROM t WHERE v = {v:Tuple(UInt8, Tuple(String, UInt8))} AND k < {k:UInt32}"},
      {"clickhouse", "SELECT a * 2, b, count(c), FROM t GROUP BY ALL"},
      {"clickhouse", "SELECT * FROM a GLOBAL ANY LEFT JOIN b USING k, j"},
      {"clickhouse",
       "SELECT * FROM a LEFT ANY JOIN b ON a.k = b.k ALL INNER JOIN c USING (k) PASTE JOIN d "
       "LOCAL JOIN e ON true"},
      // DuckDB: list comprehensions, FILTER without WHERE, trailing commas
      {"duckdb", "SELECT [lower(x) FOR x IN strings] AS s FROM t"},
      {"duckdb", "SELECT [x FOR x, i IN l IF i != 2] AS filtered, [x + 1 FOR x IN [1, 2]]"},
      {"duckdb", "SELECT count() FILTER (i <= 5) AS a, sum(i) FILTER (WHERE i > 1) FROM t"},
      {"duckdb", "SELECT flatten([[1, 2], [3, 4],]), a, FROM t"},
      // BigQuery: SELECT AS STRUCT / AS VALUE
      {"bigquery", "SELECT ARRAY(SELECT AS STRUCT 1 a, 2 b)"},
      {"bigquery", "SELECT AS VALUE STRUCT(1 AS a, 2 AS b) xyz"},
      {"bigquery", "SELECT DISTINCT AS STRUCT a, b FROM t"},
  });
}

TEST(DialectForms, ClickHouseTypeNamesPrintAsWritten) {
  // ClickHouse type names are case-sensitive: Float64 is not FLOAT64.
  const char* sql =
      "SELECT CAST(x AS Float64), CAST(y AS Nullable(String)), CAST(z AS Map(String, UInt64)), "
      "CAST(w AS Array(UInt8)), CAST(v AS Decimal(10,2)) FROM t";
  auto statements = parse_ok(sql, "clickhouse");
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(render_sql(statements[0], dialect_named("clickhouse")), sql);
  // Other dialects keep their canonical spellings.
  auto pg = parse_ok("SELECT CAST(x AS float8)", "postgres");
  ASSERT_EQ(pg.size(), 1u);
  EXPECT_EQ(render_sql(pg[0], dialect_named("postgres")), "SELECT CAST(x AS FLOAT8)");
}

TEST(DialectForms, RefusedWithAPosition) {
  expect_refused({
      {"postgres", "SELECT quantile(0.9)(x) FROM t",
       "Expected: end of statement, found: ( at Line: 1, Column: 21"},
      {"postgres", "SELECT x FROM t WHERE x GLOBAL IN (1)",
       "Expected: end of statement, found: GLOBAL at Line: 1, Column: 25"},
      {"postgres", "SELECT a, FROM t",
       "Expected: an expression, found: FROM at Line: 1, Column: 11"},
      {"duckdb", "SELECT a,, b FROM t", "Expected: an expression, found: , at Line: 1, Column: 10"},
      {"postgres", "WITH 1 AS x SELECT x",
       "Expected: a name for the WITH query, found: 1 at Line: 1, Column: 6"},
      {"clickhouse", "WITH 1 x SELECT x", "Expected: AS, found: x at Line: 1, Column: 8"},
      {"postgres", "SELECT * FROM t ORDER BY a WITH FILL",
       "Expected: end of statement, found: WITH at Line: 1, Column: 28"},
      {"mysql", "SELECT * FROM t LIMIT 1 WITH TIES",
       "Expected: end of statement, found: WITH at Line: 1, Column: 25"},
      {"postgres", "SELECT {v:UInt8}", "Expected: an expression, found: { at Line: 1, Column: 8"},
      {"clickhouse", "SELECT {v:}", "Expected: a data type, found: } at Line: 1, Column: 11"},
      {"postgres", "SELECT [x FOR x IN l]",
       "Expected: an expression, found: [ at Line: 1, Column: 8"},
      {"duckdb", "SELECT [x FOR x l]", "Expected: IN, found: l at Line: 1, Column: 17"},
      {"postgres", "SELECT count(*) FILTER (x > 1) FROM t",
       "Expected: end of statement, found: ( at Line: 1, Column: 24"},
      {"postgres", "SELECT AS STRUCT 1",
       "Expected: an expression, found: AS at Line: 1, Column: 8"},
      {"postgres", "SELECT * FROM a ANY LEFT JOIN b ON true",
       "Expected: end of statement, found: ANY at Line: 1, Column: 17"},
      {"clickhouse", "SELECT * FROM a ANY LEFT b",
       "Expected: JOIN, found: b at Line: 1, Column: 26"},
      {"postgres", "SELECT * FROM a JOIN b USING k",
       "Expected: (, found: k at Line: 1, Column: 30"},
  });
}

// ---------------------------------------------------------------- OPTION hints

TEST(QueryHints, OptionRoundTripsAndRefusesMarkers) {
  expect_round_trips({
      {"mssql",
       "SELECT * FROM Sales.Customer AS c INNER JOIN Sales.CustomerAddress AS ca ON c.CustomerID = "
       "ca.CustomerID OPTION (MERGE JOIN)"},
      {"mssql", "SELECT * FROM a UNION SELECT * FROM b OPTION (MERGE UNION)"},
      {"mssql",
       "SELECT * FROM Person.Address WHERE City = @city_name OPTION ( OPTIMIZE FOR (@city_name = "
       "'Seattle', @postal_code UNKNOWN) )"},
      {"mssql",
       "SELECT * FROM t OPTION (RECOMPILE, USE HINT "
       "('ASSUME_MIN_SELECTIVITY_FOR_FILTER_ESTIMATES'))"},
  });
  expect_refused({
      {"mssql", "SELECT a FROM t OPTION (MAXDOP grad(x, x))",
       "grad/jvp markers are not supported inside a query hint at Line: 1, Column: 32"},
      {"mssql", "SELECT a FROM t OPTION (HASH JOIN",
       "Expected: ), found: EOF at Line: 1, Column: 34"},
      {"mysql", "SELECT a FROM t OPTION (HASH JOIN)",
       "Expected: ), found: JOIN at Line: 1, Column: 30"},
  });
}

// ---------------------------------------------------------------- DuckDB PIVOT / UNPIVOT queries

TEST(PivotQueries, RoundTrip) {
  expect_round_trips({
      {"duckdb", "PIVOT cities ON year USING sum(population)"},
      {"duckdb",
       "PIVOT cities ON year IN (2000, 2010) USING sum(population) AS total, max(population) AS "
       "max GROUP BY country ORDER BY country LIMIT 5"},
      {"duckdb", "PIVOT cities ON country || '_' || name USING sum(population)"},
      {"duckdb",
       "WITH p AS (PIVOT cities ON year USING sum(population) GROUP BY country) SELECT * FROM p"},
      {"duckdb",
       "SELECT * FROM (PIVOT cities ON year USING sum(population)) AS a JOIN (UNPIVOT m ON jan, "
       "feb INTO NAME month VALUE sales) b USING (country)"},
      {"duckdb",
       "UNPIVOT monthly_sales ON (jan, feb, mar) AS q1, (apr, may, jun) AS q2 INTO NAME quarter "
       "VALUE month_1_sales, month_2_sales, month_3_sales"},
      {"duckdb", "UNPIVOT (SELECT 42 AS col1, 'woot' AS col2) ON (col1 * 2)::VARCHAR, col2"},
      // The suffix form after a table stays what it was.
      {"duckdb", "SELECT * FROM cities PIVOT (sum(population) FOR year IN (2000, 2010))"},
  });
}

TEST(PivotQueries, RefusedWithAPosition) {
  expect_refused({
      {"duckdb", "PIVOT cities USING sum(population)",
       "Expected: ON, found: USING at Line: 1, Column: 14"},
      {"duckdb", "UNPIVOT t ON a INTO month VALUE s",
       "Expected: NAME, found: month at Line: 1, Column: 21"},
      {"duckdb", "UNPIVOT t ON a INTO NAME month",
       "Expected: VALUE, found: EOF at Line: 1, Column: 31"},
      {"snowflake", "SELECT * FROM (PIVOT cities ON year USING sum(population))",
       "Expected: a table name, found: PIVOT at Line: 1, Column: 16"},
  });
}

// PostgreSQL's WITH queries: data-changing statements as WITH bodies, and
// SEARCH / CYCLE after a recursive query; JSON_TABLE and XMLTABLE as sources.
TEST(PostgresWithAndTableFunctions, FormsRoundTrip) {
  expect_round_trips({
      {"postgres",
       "WITH t AS (UPDATE products SET price = price * 1.05 RETURNING *) "
       "SELECT * FROM t"},
      {"postgres",
       "WITH moved AS (DELETE FROM products WHERE d < '2010-11-01' RETURNING *) "
       "INSERT INTO products_log SELECT * FROM moved"},
      {"postgres", "WITH t AS (DELETE FROM foo) DELETE FROM bar"},
      {"postgres",
       "WITH a AS (INSERT INTO t VALUES (1) RETURNING id), b AS NOT MATERIALIZED "
       "(SELECT 1) SELECT * FROM a, b"},
      {"postgres",
       "WITH RECURSIVE s(id, link) AS (SELECT 1, 2 UNION ALL SELECT t.id, t.link "
       "FROM tree t, s WHERE t.id = s.link) SEARCH BREADTH FIRST BY id, link SET "
       "ordercol SELECT * FROM s ORDER BY ordercol"},
      {"postgres",
       "WITH RECURSIVE g(id) AS (SELECT 1) SEARCH DEPTH FIRST BY id SET o "
       "CYCLE id SET is_cycle TO 'Y' DEFAULT 'N' USING path SELECT * FROM g"},
      {"postgres",
       "WITH RECURSIVE g(id) AS (SELECT 1) CYCLE id SET is_cycle USING path "
       "SELECT * FROM g"},
      {"postgres",
       "SELECT jt.* FROM my_films, JSON_TABLE(js, '$.favorites[*]' AS fav "
       "PASSING 'x' AS filter COLUMNS (id FOR ORDINALITY, kind text PATH '$.kind', "
       "title text FORMAT JSON PATH '$.title' OMIT QUOTES WITH WRAPPER, "
       "f int EXISTS PATH '$.f' DEFAULT 0 ON ERROR, NESTED PATH '$.films[*]' "
       "COLUMNS (director text), NESTED '$.b' AS nb COLUMNS (b_id FOR ORDINALITY)) "
       "ERROR ON ERROR) AS jt"},
      {"postgres",
       "SELECT xmltable.* FROM xmldata, XMLTABLE(XMLNAMESPACES('http://e.com/' AS x), "
       "'//ROWS/ROW' PASSING BY REF data COLUMNS id int PATH '@id', "
       "ordinality FOR ORDINALITY, \"COUNTRY_NAME\" text NOT NULL, "
       "premier text PATH 'PREMIER' DEFAULT 'none')"},
  });
}

TEST(PostgresWithAndTableFunctions, RefusedWithAPosition) {
  expect_refused({
      {"mysql", "WITH t AS (DELETE FROM foo) SELECT 1",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: DELETE at Line: 1, "
       "Column: 12"},
      {"postgres", "WITH t AS (SELECT 1) SEARCH DEPTH BY id SET o SELECT 1",
       "Expected: FIRST, found: BY at Line: 1, Column: 35"},
      {"postgres", "WITH t AS (SELECT 1) CYCLE id SET c SELECT 1",
       "Expected: USING, found: SELECT at Line: 1, Column: 37"},
      {"postgres", "SELECT * FROM JSON_TABLE(j, '$' COLUMNS (a text PATH))",
       "Expected: an expression, found: ) at Line: 1, Column: 53"},
      {"postgres", "SELECT * FROM JSON_TABLE(j, '$' COLUMNS (a text BOGUS))",
       "Expected: a column option, \",\" or \")\", found: BOGUS at Line: 1, Column: 49"},
  });
}

// ---------------------------------------------------------------- DuckDB and ClickHouse forms

// Round trips, and none of the forms is kept as text.
void expect_parsed_forms(const std::vector<Form>& forms) {
  expect_round_trips(forms);
  for (const Form& f : forms) {
    for (const SqlStatement& s : parse_ok(f.sql, f.dialect))
      EXPECT_FALSE(std::holds_alternative<OpaqueStatement>(s.node)) << f.dialect << ": " << f.sql;
  }
}

TEST(DuckDbForms, RoundTrip) {
  expect_parsed_forms({
      // Samples
      {"duckdb", "SELECT * FROM addresses USING SAMPLE 1%"},
      {"duckdb", "SELECT * FROM read_csv('test.csv') WITH ORDINALITY AS t(a, b, n)"},
      {"duckdb", "SELECT * FROM addresses USING SAMPLE 1% (bernoulli)"},
      {"duckdb", "SELECT * FROM (SELECT * FROM addresses) USING SAMPLE 10 ROWS"},
      {"duckdb", "SELECT * FROM tbl USING SAMPLE 20% (system, 377)"},
      {"duckdb", "SELECT * FROM tbl USING SAMPLE reservoir(50 ROWS) REPEATABLE (100)"},
      {"duckdb", "SELECT * FROM tbl USING SAMPLE 10 PERCENT (bernoulli) ORDER BY a LIMIT 3"},
      {"duckdb", "SELECT * FROM tbl TABLESAMPLE reservoir(20%), tbl2 WHERE tbl.i = tbl2.i"},
      {"duckdb", "SELECT * FROM tbl TABLESAMPLE 10%"},
      {"duckdb", "SELECT * FROM tbl TABLESAMPLE 10 ROWS AS t WHERE x > 1"},
      {"duckdb", "FROM tbl WHERE x > 1 USING SAMPLE 5"},
      // Prefix aliases and files as tables
      {"duckdb", "SELECT res: col1 + col2, root: sqrt(col1) FROM table_name"},
      {"duckdb", "SELECT tn.* FROM tn: tbl JOIN s: (SELECT 1 AS k) USING (k)"},
      {"duckdb", "SELECT * FROM 'test.csv' AS t"},
      {"duckdb", "FROM 'data/*.parquet' SELECT count(*)"},
      // Star patterns and COLUMNS
      {"duckdb", "SELECT * LIKE 'col%' FROM tbl"},
      {"duckdb", "SELECT * NOT LIKE 'col%', t.* SIMILAR TO 'c.', * GLOB 'c*' FROM tbl AS t"},
      {"duckdb",
       "SELECT min(COLUMNS(* REPLACE (number + id AS number))), count(COLUMNS(* EXCLUDE "
       "(number))) FROM numbers"},
      {"duckdb", "SELECT COLUMNS(t.* EXCLUDE (a)), COLUMNS('(\\w{3}).*') AS '\\1' FROM t"},
      {"duckdb", "SELECT COLUMNS(c -> c LIKE '%num%') FROM addresses"},
      {"duckdb", "SELECT coalesce(*COLUMNS(['a', 'b', 'c'])) AS result FROM t"},
      {"duckdb", "SELECT a.* EXCLUDE ('y') FROM (SELECT {'x': 1, 'y': 2} AS a)"},
      {"duckdb", "UNPIVOT monthly_sales ON COLUMNS(* EXCLUDE (empid, dept)) INTO NAME m VALUE s"},
      {"duckdb", "UNPIVOT (SELECT 42 AS col1, 'woot' AS col2) ON col1, col2"},
      // Positions, slices with steps
      {"duckdb", "SELECT list_filter([1, 2, 3, 4], x -> x > #1), #2 FROM range(4)"},
      {"duckdb", "SELECT ([1, 2, 3, 4, 5])[:-:2], l[1:3:2], l[:2] FROM t"},
      // Data changes
      {"duckdb", "INSERT INTO tbl BY POSITION (b, a) VALUES (5, 42)"},
      {"duckdb",
       "INSERT OR REPLACE INTO tbl BY NAME (SELECT 1 AS i, 336 AS j) ON CONFLICT DO UPDATE SET j "
       "= EXCLUDED.j"},
      {"duckdb",
       "MERGE INTO people USING (SELECT 1 AS id, 98000.0 AS salary) AS upserts USING (id) WHEN "
       "MATCHED AND people.salary < 100000.0 THEN UPDATE SET salary = upserts.salary WHEN "
       "MATCHED THEN DELETE WHEN NOT MATCHED THEN INSERT BY NAME RETURNING merge_action, *"},
      {"duckdb",
       "MERGE INTO people USING upserts ON upserts.id = people.id WHEN MATCHED THEN UPDATE WHEN "
       "NOT MATCHED THEN INSERT"},
      {"duckdb",
       "WITH RECURSIVE tbl(a, b) USING KEY (a) AS (SELECT 1, 3 UNION SELECT a + 1, b FROM tbl "
       "WHERE a < 3) SELECT * FROM tbl"},
      // Operators, lambdas, percentages of rows
      {"duckdb", "SELECT x ** 2, -x ** 2 + 1 FROM t LIMIT 10%"},
      {"duckdb", "SELECT * FROM t ORDER BY a LIMIT 20 PERCENT OFFSET 1"},
      {"duckdb",
       "SELECT list_transform(l, lambda x : x + 1), list_reduce(l, lambda acc, x: acc + x) FROM t"},
      // PIVOT after a table: several FOR columns, GROUP BY inside
      {"duckdb",
       "SELECT * FROM cities PIVOT (sum(population) FOR year IN (2000, 2010, 2020) GROUP BY "
       "country)"},
      {"duckdb",
       "SELECT * FROM cities PIVOT (sum(population) AS total, count(population) AS count FOR "
       "year IN (2000, 2010) country IN ('NL', 'US'))"},
  });
  // A prefix alias names what follows it.
  auto statements = parse_ok("SELECT d: x * 2 FROM f: t", "duckdb");
  ASSERT_EQ(statements.size(), 1u);
  const auto& select =
      std::get<SelectBlock>(std::get<QueryStatement>(statements[0].node).query->body->node);
  const auto& item = std::get<AliasedItem>(select.projection.at(0));
  EXPECT_EQ(item.alias.text, "d");
  EXPECT_NE(item.expr->as<BinaryOperation>(), nullptr);
  const auto& table = std::get<TableName>(select.from.at(0).source);
  ASSERT_TRUE(table.alias);
  EXPECT_EQ(table.alias->name.text, "f");
  EXPECT_EQ(table.name.parts_.at(0).text, "t");
}

TEST(DuckDbForms, RefusedWithAPosition) {
  expect_refused({
      {"sqlite", "SELECT * FROM f(1) WITH ORDINALITY",
       "Expected: end of statement, found: WITH at Line: 1, Column: 20"},
      {"postgres", "SELECT * FROM t USING SAMPLE 10%",
       "Expected: end of statement, found: USING at Line: 1, Column: 17"},
      {"postgres", "SELECT * FROM t TABLESAMPLE 10%",
       "Expected: (, found: 10 at Line: 1, Column: 29"},
      {"duckdb", "SELECT * FROM t USING SAMPLE 10% (",
       "Expected: a sampling method, found: EOF at Line: 1, Column: 35"},
      {"postgres", "SELECT a: 1", "Expected: end of statement, found: : at Line: 1, Column: 9"},
      {"duckdb", "SELECT * FROM f: t AS g",
       "a table with a prefix alias takes no other alias at Line: 1, Column: 18"},
      {"postgres", "SELECT * FROM 'f.csv'",
       "Expected: an identifier, found: 'f.csv' at Line: 1, Column: 15"},
      {"snowflake", "SELECT * LIKE 'a%' FROM t",
       "Expected: end of statement, found: LIKE at Line: 1, Column: 10"},
      {"postgres", "SELECT min(COLUMNS(* EXCLUDE (a))) FROM t",
       "Expected: ), found: EXCLUDE at Line: 1, Column: 22"},
      {"snowflake", "SELECT #1", "Unexpected character at Line: 1, Column: 8"},
      {"postgres", "INSERT INTO t BY NAME SELECT 1",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: BY at Line: 1, Column: "
       "15"},
      {"postgres", "MERGE INTO t USING s USING (id) WHEN MATCHED THEN DELETE",
       "Expected: ON, found: USING at Line: 1, Column: 22"},
      {"duckdb", "MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN UPDATE BY",
       "Expected: end of statement, found: BY at Line: 1, Column: 60"},
      {"postgres", "SELECT * FROM t LIMIT 10%",
       "Expected: an expression, found: EOF at Line: 1, Column: 26"},
      {"postgres", "SELECT list_transform(l, lambda x: x) FROM t",
       "Expected: ), found: x at Line: 1, Column: 33"},
      {"duckdb", "SELECT list_transform(l, lambda x) FROM t",
       "Expected: ), found: x at Line: 1, Column: 33"},
      {"snowflake", "SELECT * FROM c PIVOT (sum(p) FOR y IN (1) GROUP BY k)",
       "Expected: ), found: GROUP at Line: 1, Column: 44"},
  });
}

TEST(ClickHouseForms, RoundTrip) {
  expect_parsed_forms({
      // The conditional operator
      {"clickhouse", "SELECT median(FetchTiming > 60 ? 60 : FetchTiming) FROM hits"},
      {"clickhouse", "SELECT a ? b : c ? d : e, (x OR y) ? 1 : 2 AS f FROM t"},
      // Tuple elements by position
      {"clickhouse", "SELECT arrayJoin(hist).3 AS height, t.1, tuple(1, (2, 3)).2.1 FROM t"},
      // ...and a field of an element: "5." is one number before the name
      {"clickhouse", "SELECT t.5.name, t.1.2.\"Q\" FROM t"},
      // Column transformers
      {"clickhouse", "SELECT * APPLY(sum) FROM columns_transformers"},
      {"clickhouse",
       "SELECT COLUMNS('[jk]') APPLY(toString) APPLY(length) APPLY(max) FROM columns_transformers"},
      {"clickhouse",
       "SELECT * REPLACE(i + 1 AS i) EXCEPT (j) APPLY(sum) FROM columns_transformers"},
      {"clickhouse", "SELECT * EXCEPT STRICT (i, j), t.* APPLY x -> toString(x) FROM t"},
      {"clickhouse", "SELECT * APPLY(quantiles(0.5)) RENAME (i AS i_sum, j AS j_sum) FROM t"},
      {"clickhouse", "SELECT * REPLACE(i + 1 AS i) RENAME i AS next_i FROM t"},
      {"clickhouse", "SELECT COLUMNS('[jk]') RENAME (col -> concat(col, '_value')) FROM t"},
      // INTERPOLATE
      {"clickhouse",
       "SELECT n, inter FROM t ORDER BY n WITH FILL FROM 0 TO 5.51 STEP 0.5 INTERPOLATE (inter "
       "AS inter + 1)"},
      {"clickhouse", "SELECT * FROM ts ORDER BY sensor_id, timestamp WITH FILL INTERPOLATE"},
      {"clickhouse", "SELECT * FROM ts ORDER BY d WITH FILL INTERPOLATE (v, w AS 9999) LIMIT 5"},
      // CAST as a function, Enum types, IN without parentheses
      {"clickhouse", "SELECT CAST(x, 'UInt8'), CAST(y AS Enum8('a' = 1, 'b' = -2)) FROM t"},
      {"clickhouse",
       "SELECT uniq(UserID) FROM local_table WHERE CounterID = 101500 AND UserID GLOBAL IN "
       "_data1 AND x NOT IN tuple(1, 2)"},
      // Join strictness before the type, grouping modifiers together
      {"clickhouse",
       "SELECT * FROM t1 SEMI LEFT JOIN t2 ON t1.a = t2.a ANTI RIGHT JOIN t3 USING a"},
      {"clickhouse", "SELECT a, count() FROM t GROUP BY a WITH CUBE WITH TOTALS"},
      // INSERT forms
      {"clickhouse", "INSERT INTO FUNCTION file('numbers.csv', 'CSV') SELECT * FROM series"},
      {"clickhouse", "INSERT INTO t SETTINGS async_insert = 1 VALUES (1)"},
      {"clickhouse", "INSERT INTO t (a, b) FORMAT JSONEachRow {\"a\": 1, \"b\": 2}"},
      {"clickhouse", "INSERT INTO t FORMAT CSV"},
      // Names given inside expressions, clause words as column names
      {"clickhouse", "SELECT arrayJoin([1, 2, 3] AS src) AS dst, 'Hello', src"},
      {"clickhouse", "SELECT (a + 1 AS b) * 2, b, (1 AS x, 2 AS `y z`) FROM t"},
      {"clickhouse", "SELECT toTypeName(toLowCardinality('') AS val), CAST(val, 'String')"},
      {"clickhouse", "SELECT from, to, label, [tuple(g.from, g.to)] FROM graph AS g ORDER BY from"},
      {"clickhouse", "SELECT count(from) FROM t GROUP BY to"},
      {"clickhouse", "SELECT id, from, to FROM t"},
      // EXPLAIN kinds
      {"clickhouse", "EXPLAIN SYNTAX SELECT 1"},
      {"clickhouse", "EXPLAIN PLAN indexes = 1, actions = 1 SELECT a FROM t"},
      {"clickhouse", "EXPLAIN QUERY TREE SELECT 1"},
  });
  // The else branch takes a conditional of its own.
  auto statements = parse_ok("SELECT a ? b : c ? d : e", "clickhouse");
  ASSERT_EQ(statements.size(), 1u);
  const auto& select =
      std::get<SelectBlock>(std::get<QueryStatement>(statements[0].node).query->body->node);
  const auto* outer = std::get<PlainItem>(select.projection.at(0)).expr->as<TernaryExpression>();
  ASSERT_NE(outer, nullptr);
  EXPECT_NE(outer->else_value->as<TernaryExpression>(), nullptr);
}

TEST(ClickHouseForms, RefusedWithAPosition) {
  expect_refused({
      {"mssql", "SELECT a ? b : c", "Expected: end of statement, found: ? at Line: 1, Column: 10"},
      {"clickhouse", "SELECT a ? b", "Expected: :, found: EOF at Line: 1, Column: 13"},
      {"duckdb", "SELECT * APPLY(sum) FROM t",
       "Expected: end of statement, found: APPLY at Line: 1, Column: 10"},
      {"clickhouse", "SELECT * REPLACE(i + 1) FROM t",
       "Expected: AS, found: ) at Line: 1, Column: 23"},
      {"postgres", "SELECT * FROM t ORDER BY a INTERPOLATE",
       "Expected: end of statement, found: INTERPOLATE at Line: 1, Column: 28"},
      {"clickhouse", "SELECT * FROM t ORDER BY a WITH FILL INTERPOLATE (1)",
       "Expected: a column name, found: 1 at Line: 1, Column: 51"},
      {"postgres", "SELECT CAST(x, 'UInt8')", "Expected: AS, found: , at Line: 1, Column: 14"},
      {"postgres", "SELECT x IN t", "Expected: (, found: t at Line: 1, Column: 13"},
      {"postgres", "INSERT INTO FUNCTION f(1) SELECT 1",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: f at Line: 1, Column: "
       "22"},
      {"clickhouse", "INSERT INTO FUNCTION f SELECT 1",
       "Expected: a table function, found: f at Line: 1, Column: 22"},
      {"postgres", "SELECT f(x AS y)", "Expected: ), found: AS at Line: 1, Column: 12"},
      {"postgres", "SELECT (a AS b) FROM t", "Expected: ), found: AS at Line: 1, Column: 11"},
      {"postgres", "SELECT from, to FROM t",
       "Expected: an expression, found: from at Line: 1, Column: 8"},
      {"clickhouse", "SELECT f(x AS 1)",
       "Expected: an identifier, found: 1 at Line: 1, Column: 15"},
      {"clickhouse", "SELECT from FROM t",
       "Expected: an expression, found: from at Line: 1, Column: 8"},
      {"clickhouse", "INSERT INTO t FORMAT CSV grad(x, x)",
       "grad/jvp markers are not supported inside the data of an INSERT at Line: 1, Column: 26"},
  });
}

// PostgreSQL's targets below a column (SET a[2] = ..., INSERT INTO t (c.f)),
// its table-function forms and inheritance markers, MERGE's RETURNING; and
// the standard's forms in the ANSI dialect.
TEST(PostgresTargetsAndSources, FormsRoundTrip) {
  expect_round_trips({
      {"postgres",
       "UPDATE sal_emp SET pay_by_quarter[4] = 15000, pay[1:2] = '{1,2}', c.f = 1, "
       "m[1][2].x = 3 WHERE name = 'Bill'"},
      {"postgres", "INSERT INTO tictactoe (game, board[1:3][1:3]) VALUES (1, 'x')"},
      {"postgres",
       "INSERT INTO mytab (complex_col.r, complex_col.i) OVERRIDING SYSTEM VALUE "
       "VALUES (1.1, 2.2)"},
      {"postgres", "INSERT INTO t (a, b) OVERRIDING USER VALUE SELECT * FROM s"},
      {"postgres",
       "INSERT INTO d (did, dname) VALUES (10, 'C') ON CONFLICT (did) WHERE is_active "
       "DO NOTHING"},
      {"postgres",
       "MERGE INTO wines w USING s ON s.w = w.w WHEN NOT MATCHED BY SOURCE THEN DELETE "
       "WHEN NOT MATCHED THEN INSERT DEFAULT VALUES RETURNING merge_action(), w.*"},
      {"postgres", "INSERT INTO t VALUES (1) ON CONFLICT ((lower(name))) DO NOTHING"},
      {"postgres",
       "INSERT INTO t VALUES (1) ON CONFLICT (a COLLATE \"C\" text_pattern_ops, (b + 1), "
       "lower(c) pg_catalog.text_ops, d) WHERE a > 0 DO UPDATE SET b = excluded.b "
       "WHERE t.b <> excluded.b"},
      {"sqlite", "INSERT INTO t VALUES (1) ON CONFLICT (a COLLATE NOCASE, (b + 1)) DO NOTHING"},
      {"postgres",
       "UPDATE t SET a = a + 1 RETURNING WITH (OLD AS o, NEW AS n) o.a, n.a AS after, n.*"},
      {"postgres", "DELETE FROM t WHERE id = 1 RETURNING WITH (OLD AS \"before\") \"before\".*"},
      {"postgres",
       "INSERT INTO t VALUES (1) ON CONFLICT (id) DO UPDATE SET v = 2 RETURNING WITH (NEW AS "
       "n) old.v, n.v"},
      {"postgres",
       "MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN DELETE RETURNING WITH (OLD AS o) "
       "o.*, old.k, new.*"},
      {"postgres",
       "SELECT a ISNULL, b NOTNULL, x IS DOCUMENT, x IS NOT DOCUMENT, \"char\" 'a', "
       "TRIM(FROM '  x  ') FROM t"},
      {"postgres",
       "SELECT 1 WHERE 1 = ANY (VALUES (1), (2)) AND 2 IN (VALUES (2)) AND 3 IN (TABLE u) "
       "AND EXISTS (TABLE v)"},
      {"ansi", "SELECT * FROM t WHERE (a, b) IN (VALUES (1, 2), (3, 4)) AND x IS DOCUMENT"},
      {"postgres", "SELECT * FROM distributors_2(111) AS (f1 int, f2 text)"},
      {"postgres",
       "SELECT * FROM dblink('dbname=mydb', 'SELECT 1') AS t1(proname name, prosrc text) "
       "WHERE proname LIKE 'b%'"},
      {"postgres", "SELECT * FROM pg_ls_dir('.') WITH ORDINALITY AS t(ls, n)"},
      {"postgres",
       "SELECT * FROM ROWS FROM (json_to_recordset('[]') AS (a INTEGER, b TEXT), "
       "generate_series(1, 3)) WITH ORDINALITY AS x (p, q, s, o) ORDER BY p"},
      {"postgres", "SELECT * FROM t1, LATERAL ROWS FROM (f(t1.a)) AS r"},
      {"postgres", "SELECT name FROM cities * WHERE elevation > 500"},
      {"postgres", "SELECT * FROM ONLY cities, ONLY (capitals) c"},
      {"postgres", "UPDATE ONLY films SET kind = 'Dramatic' WHERE kind = 'Drama'"},
      {"postgres", "DELETE FROM ONLY films WHERE kind <> 'Musical'"},
      {"postgres", "SELECT * FROM inventory_item c ORDER BY c.*, ROW(c.*)"},
      {"postgres",
       "SELECT * FROM t JOIN u USING (id) AS j WHERE j.id = 1 ORDER BY a USING <, b USING > "
       "NULLS FIRST"},
      {"postgres",
       "MERGE INTO t USING s ON t.id = s.id WHEN NOT MATCHED THEN INSERT (a) OVERRIDING USER "
       "VALUE VALUES (DEFAULT)"},
      {"ansi",
       "WITH RECURSIVE t(n) AS (SELECT 1) SEARCH DEPTH FIRST BY n SET o "
       "CYCLE n SET c USING p SELECT * FROM t"},
      {"ansi",
       "SELECT s IS NFD NORMALIZED, 2 BETWEEN SYMMETRIC 3 AND 1, js IS JSON OBJECT, "
       "SUBSTRING(x SIMILAR y ESCAPE '#'), (c).* FROM t"},
      {"ansi",
       "SELECT jt.* FROM t, JSON_TABLE(js, '$' COLUMNS (id FOR ORDINALITY, k text PATH "
       "'$.k')) AS jt, XMLTABLE('/r' PASSING d COLUMNS e text)"},
      {"ansi",
       "SELECT * FROM orders MATCH_RECOGNIZE (PARTITION BY custkey ORDER BY d MEASURES "
       "LAST(U.p) AS top ONE ROW PER MATCH PATTERN (A B+ C+) SUBSET U = (B, C), V = (A) "
       "DEFINE B AS p < PREV(p), C AS p > PREV(p))"},
      {"oracle",
       "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY d PATTERN (a b+) SUBSET u = (a, b) "
       "DEFINE b AS b.p < PREV(b.p))"},
  });
}

TEST(PostgresTargetsAndSources, RefusedWithAPosition) {
  expect_refused({
      {"mysql", "UPDATE t SET a[2] = 1", "Expected: =, found: [ at Line: 1, Column: 15"},
      {"postgres", "INSERT INTO t (a + 1) VALUES (1)",
       "Expected: ), found: + at Line: 1, Column: 18"},
      {"postgres", "INSERT INTO t (a) OVERRIDING SYSTEM VALUES (1)",
       "Expected: SELECT, VALUES, or a subquery in the query body, found: OVERRIDING at "
       "Line: 1, Column: 19"},
      {"mysql", "SELECT * FROM t JOIN u USING (id) AS j",
       "Expected: end of statement, found: AS at Line: 1, Column: 35"},
      {"postgres", "SELECT a FROM t ORDER BY a USING b",
       "Expected: end of statement, found: USING at Line: 1, Column: 28"},
      {"mysql", "SELECT * FROM f() WITH ORDINALITY",
       "Expected: end of statement, found: WITH at Line: 1, Column: 19"},
      {"sqlite", "SELECT * FROM f(1) AS (a int)",
       "Expected: an alias after AS, found: ( at Line: 1, Column: 23"},
      {"postgres", "SELECT * FROM ROWS FROM (1)",
       "Expected: a function call, found: 1 at Line: 1, Column: 26"},
      {"postgres", "SELECT * FROM f() AS (a)",
       "Expected: a data type, found: ) at Line: 1, Column: 24"},
      {"postgres", "SELECT * FROM ONLY t *",
       "Expected: end of statement, found: * at Line: 1, Column: 22"},
      {"postgres", "SELECT * FROM ONLY (t", "Expected: ), found: EOF at Line: 1, Column: 22"},
      {"mssql", "MERGE INTO t USING s ON t.a = s.a WHEN MATCHED THEN DELETE RETURNING *",
       "Expected: end of statement, found: RETURNING at Line: 1, Column: 60"},
      {"postgres", "INSERT INTO t VALUES (1) ON CONFLICT (a) WHERE DO NOTHING",
       "Reserved word used as a name (quote it): DO at Line: 1, Column: 48"},
      {"postgres", "INSERT INTO t VALUES (1) ON CONFLICT (a + 1) DO NOTHING",
       "Expected: ), found: + at Line: 1, Column: 41"},
      {"sqlite", "INSERT INTO t VALUES (1) ON CONFLICT (a text_ops) DO NOTHING",
       "Expected: ), found: text_ops at Line: 1, Column: 41"},
      {"postgres", "UPDATE t SET a = 1 RETURNING WITH (OLDER AS o) o.a",
       "Expected: OLD or NEW, found: OLDER at Line: 1, Column: 36"},
      {"postgres", "DELETE FROM t RETURNING WITH (OLD o) o.a",
       "Expected: AS, found: o at Line: 1, Column: 35"},
      {"sqlite", "DELETE FROM t RETURNING WITH (OLD AS o) o.a",
       "Expected: ), found: AS at Line: 1, Column: 35"},
      {"postgres", "SELECT a NOT NULL FROM t",
       "Expected: end of statement, found: NOT at Line: 1, Column: 10"},
      {"mysql", "SELECT 1 WHERE 1 IN (TABLE u)",
       "Reserved word used as a name (quote it): TABLE at Line: 1, Column: 22"},
      {"ansi", "SELECT * FROM t MATCH_RECOGNIZE (PATTERN (a) SUBSET u (a) DEFINE a AS TRUE)",
       "Expected: =, found: ( at Line: 1, Column: 55"},
  });
}

// A malformed statement is refused where the grammar ends, even when a
// tokenizer error follows later in the text; a tokenizer error is reported
// when the text before it is sound.
TEST(ErrorPositions, TheErrorLandsWhereTheGrammarEnded) {
  expect_refused({
      {"postgres", "SELECT a FROM t t2 t3 WHERE s = 'open",
       "Expected: end of statement, found: t3 at Line: 1, Column: 20"},
      {"postgres", "SELECT a FROM t WHERE\n  b = 1 GROUP a 'x",
       "Expected: BY, found: a at Line: 2, Column: 15"},
      {"postgres", "SELECT 'é', ä b c, 'open",
       "Expected: end of statement, found: c at Line: 1, Column: 17"},
      {"ansi", "SELECT ?, :a, @b, $1", "Expected: an expression, found: : at Line: 1, Column: 11"},
      {"postgres", "SELECT a FROM t WHERE s = 'open",
       "Unterminated string literal at Line: 1, Column: 27"},
      {"postgres", "SELECT a FROM t; SELECT \"b",
       "Unterminated quoted identifier at Line: 1, Column: 25"},
      {"postgres", "SELECT * FROM t AS ORDER BY a",
       "Expected: an alias after AS, found: ORDER at Line: 1, Column: 20"},
      {"postgres", "SELECT a FROM t WHERE a = 1 LIMT 5",
       "Expected: end of statement, found: LIMT at Line: 1, Column: 29"},
  });
}

// Where PostgreSQL's own grammar stops on a malformed statement, so does
// ours: a table over the clause families, each position checked against
// PostgreSQL's report for the same text.
TEST(ErrorPositions, StopWhereThePostgresGrammarStops) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"SELECT a FROM t ORDER a", "Expected: BY, found: a at Line: 1, Column: 23"},
      {"SELECT sum(a) OVER (PARTITION a) FROM t", "Expected: BY, found: a at Line: 1, Column: 31"},
      {"SELECT sum(a) OVER (ORDER a) FROM t", "Expected: BY, found: a at Line: 1, Column: 27"},
      {"SELECT a FROM t GROUP BY a HAVING",
       "Expected: an expression, found: EOF at Line: 1, Column: 34"},
      {"SELECT * FROM t LEFT u ON true", "Expected: JOIN, found: u at Line: 1, Column: 22"},
      {"SELECT a b c FROM t", "Expected: end of statement, found: c at Line: 1, Column: 12"},
      {"SELECT a FROM t WHERE a IN 1", "Expected: (, found: 1 at Line: 1, Column: 28"},
      {"SELECT CASE WHEN a THEN 1 FROM t", "Expected: END, found: FROM at Line: 1, Column: 27"},
      {"SELECT CAST(a int) FROM t", "Expected: AS, found: int at Line: 1, Column: 15"},
      {"SELECT a FROM t WINDOW w", "Expected: AS, found: EOF at Line: 1, Column: 25"},
      {"SELECT a FROM t FETCH FIRST 1 ROWS", "Expected: ONLY, found: EOF at Line: 1, Column: 35"},
      {"INSERT INTO t (a, b VALUES (1, 2)", "Expected: ), found: VALUES at Line: 1, Column: 21"},
      {"INSERT INTO t VALUES (1) ON CONFLICT (a) DO UPDATE a = 1",
       "Expected: SET, found: a at Line: 1, Column: 52"},
      {"UPDATE t SET a", "Expected: =, found: EOF at Line: 1, Column: 15"},
      {"UPDATE t a = 1", "Expected: SET, found: = at Line: 1, Column: 12"},
      {"DELETE FROM t USING WHERE a = 1",
       "Expected: a table name, found: WHERE at Line: 1, Column: 21"},
      {"MERGE INTO t USING s WHEN MATCHED THEN DELETE",
       "Expected: ON, found: WHEN at Line: 1, Column: 22"},
      {"WITH a AS SELECT 1 SELECT * FROM a", "Expected: (, found: SELECT at Line: 1, Column: 11"},
      {"SELECT ARRAY[1, 2 FROM t", "Expected: ], found: FROM at Line: 1, Column: 19"},
      {"SELECT TRIM(BOTH 'x' 'y') FROM t", "Expected: FROM, found: 'y' at Line: 1, Column: 22"},
      {"SELECT a FROM t GROUP BY GROUPING SETS a", "Expected: (, found: a at Line: 1, Column: 40"},
      {"SELECT * FROM t TABLESAMPLE SYSTEM", "Expected: (, found: EOF at Line: 1, Column: 35"},
      {"SELECT * FROM t JOIN u USING a", "Expected: (, found: a at Line: 1, Column: 30"},
      {"SELECT a FROM t LIMIT 1 2", "Expected: end of statement, found: 2 at Line: 1, Column: 25"},
      {"SELECT * FROM t ORDER BY a DESC ASC",
       "Expected: end of statement, found: ASC at Line: 1, Column: 33"},
      {"VALUES (1),", "Expected: (, found: EOF at Line: 1, Column: 12"},
  };
  for (const auto& [sql, error] : cases)
    EXPECT_EQ(error_of(sql, "postgres"), std::string("sql parser error: ") + error) << sql;
}

}  // namespace
}  // namespace dururo::sql
