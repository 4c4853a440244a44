#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/tree.h"
#include "statement_test_support.h"

namespace dururo::sql {
namespace {

using testing::dialect_named;
using testing::round_trip_failure;

std::vector<SqlStatement> parse_ok(std::string_view sql, std::string_view dialect = "generic") {
  auto result = parse_statements(sql, dialect_named(dialect));
  if (auto* err = std::get_if<ParseError>(&result)) {
    ADD_FAILURE() << sql << "\n" << err->to_text();
    return {};
  }
  return std::move(std::get<0>(result));
}

std::string parse_error(std::string_view sql, std::string_view dialect = "generic") {
  auto result = parse_statements(sql, dialect_named(dialect));
  if (auto* err = std::get_if<ParseError>(&result)) return err->to_text();
  ADD_FAILURE() << "parsed: " << sql;
  return {};
}

const QueryExpression& query_of(const SqlStatement& s) {
  return *std::get<QueryStatement>(s.node).query;
}

const SelectBlock& select_of(const SqlStatement& s) {
  return std::get<SelectBlock>(query_of(s).body->node);
}

// ---------------------------------------------------------------- everyday forms

struct Case {
  const char* dialect;
  const char* sql;
};

// Each form as the dialect's own documentation writes it; every one must
// parse and come back from print and reparse as the same tree.
const Case kForms[] = {
    // queries common to all
    {"generic", "SELECT a, b AS c, d e, t.* FROM t WHERE a > 1 ORDER BY a DESC NULLS LAST"},
    {"generic", "SELECT DISTINCT a FROM t GROUP BY a HAVING count(*) > 1"},
    {"generic",
     "WITH RECURSIVE r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 5) SELECT n FROM "
     "r"},
    {"generic", "WITH a AS (SELECT 1 AS x), b AS (SELECT x FROM a) SELECT * FROM b"},
    {"generic", "SELECT 1 UNION SELECT 2 INTERSECT SELECT 3 EXCEPT SELECT 4"},
    {"generic", "(SELECT a FROM t) UNION DISTINCT (SELECT a FROM u) ORDER BY 1 LIMIT 3"},
    {"generic",
     "SELECT * FROM a INNER JOIN b ON a.id = b.id LEFT OUTER JOIN c USING (id) "
     "RIGHT JOIN d ON true FULL OUTER JOIN e ON false CROSS JOIN f NATURAL JOIN g"},
    {"generic", "SELECT * FROM (SELECT 1 AS x) AS s (y), (VALUES (1, 2), (3, 4)) AS v (a, b)"},
    {"generic",
     "SELECT * FROM (a JOIN b ON a.x = b.x) JOIN ((SELECT 1) AS c JOIN d ON true) ON true"},
    {"generic", "SELECT * FROM ((SELECT 1) UNION (SELECT 2)) AS u"},
    {"generic",
     "SELECT a FROM t GROUP BY ROLLUP (a, (b, c)), CUBE (d), GROUPING SETS ((a, b), a, ())"},
    {"generic", "SELECT a, rank() OVER w FROM t WINDOW w AS (PARTITION BY b ORDER BY c)"},
    {"generic", "SELECT a FROM t LIMIT 10 OFFSET 5"},
    {"generic", "SELECT a FROM t ORDER BY a OFFSET 5 ROWS FETCH NEXT 10 ROWS ONLY"},
    {"generic", "SELECT a FROM t FETCH FIRST 3 ROWS WITH TIES"},
    {"generic",
     "SELECT * FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.a = t.a) AND b IN (SELECT b FROM v)"},
    {"generic", "VALUES (1, 'a'), (2, 'b')"},
    {"generic", "SELECT 1; ; SELECT 2;"},
    {"generic", "SELECT ((SELECT 1) UNION (SELECT 2)) + ((SELECT 3) + 1) FROM t"},
    // postgres
    {"postgres", "SELECT DISTINCT ON (a, b) a, b, c FROM t ORDER BY a, b, c"},
    {"postgres",
     "WITH w AS MATERIALIZED (SELECT 1), v AS NOT MATERIALIZED (SELECT 2) SELECT * FROM w, v"},
    {"postgres", "SELECT * FROM t, LATERAL (SELECT * FROM u WHERE u.a = t.a) AS l"},
    {"postgres", "SELECT * FROM generate_series(1, 10) AS g (n)"},
    {"postgres", "SELECT * FROM unnest(ARRAY[1, 2]) WITH ORDINALITY AS u (x, n)"},
    {"postgres", "SELECT * FROM t TABLESAMPLE BERNOULLI (10) REPEATABLE (42)"},
    {"postgres", "SELECT a FROM t GROUP BY DISTINCT ROLLUP (a, b)"},
    {"postgres", "SELECT a FROM t LIMIT ALL OFFSET 2"},
    {"postgres", "SELECT * FROM t FOR UPDATE OF t SKIP LOCKED"},
    {"postgres", "SELECT * FROM t FOR NO KEY UPDATE NOWAIT"},
    {"postgres", "TABLE t"},
    {"postgres",
     "INSERT INTO t AS x (a, b) VALUES (1, 2), (3, 4) ON CONFLICT (a) DO UPDATE SET b = "
     "excluded.b WHERE x.b < 5 RETURNING *"},
    {"postgres", "INSERT INTO t SELECT * FROM u ON CONFLICT ON CONSTRAINT k DO NOTHING"},
    {"postgres", "INSERT INTO t DEFAULT VALUES RETURNING id"},
    {"postgres", "UPDATE t SET a = 1, (b, c) = (2, 3) FROM u WHERE t.id = u.id RETURNING t.a AS x"},
    {"postgres", "DELETE FROM t USING u WHERE t.id = u.id RETURNING *"},
    {"postgres",
     "MERGE INTO t USING s ON t.id = s.id WHEN MATCHED AND s.d THEN DELETE WHEN MATCHED "
     "THEN UPDATE SET v = s.v WHEN NOT MATCHED THEN INSERT (id, v) VALUES (s.id, s.v)"},
    {"postgres", "CREATE TEMP TABLE IF NOT EXISTS t2 AS SELECT * FROM t"},
    {"postgres", "CREATE OR REPLACE VIEW v (a, b) AS SELECT 1, 2"},
    {"postgres", "CREATE MATERIALIZED VIEW mv AS SELECT a FROM t"},
    {"postgres", "EXPLAIN ANALYZE SELECT 1"},
    {"postgres", "CREATE INDEX i ON t (a); DROP TABLE t; SET search_path = x"},
    // duckdb
    {"duckdb", "SELECT * EXCLUDE (a, b) REPLACE (c + 1 AS c) FROM t"},
    {"duckdb", "SELECT * RENAME (a AS b) FROM t"},
    {"duckdb", "SELECT a FROM t GROUP BY ALL QUALIFY row_number() OVER (ORDER BY a) = 1"},
    {"duckdb", "SELECT 1 AS a UNION ALL BY NAME SELECT 2 AS a"},
    {"duckdb", "SELECT * FROM t ASOF JOIN u ON t.ts >= u.ts ASOF LEFT JOIN v USING (k, ts)"},
    {"duckdb", "SELECT * FROM t POSITIONAL JOIN u"},
    {"duckdb", "SELECT * FROM t SEMI JOIN u ON t.a = u.a ANTI JOIN v USING (a)"},
    {"duckdb", "SELECT * FROM t PIVOT (sum(v) FOR k IN ('a', 'b' AS bee))"},
    {"duckdb", "CREATE OR REPLACE TABLE t (a INTEGER, b VARCHAR) AS SELECT 1, 'x'"},
    // mysql
    {"mysql", "SELECT a FROM t LIMIT 5, 10"},
    {"mysql", "SELECT a FROM t USE INDEX (i1, i2) WHERE a = 1 LOCK IN SHARE MODE"},
    {"mysql", "SELECT a, sum(b) FROM t GROUP BY a WITH ROLLUP"},
    {"mysql", "SELECT count(*) AS \"order count\" FROM t"},
    {"mysql", "INSERT IGNORE INTO t (a) VALUES (1) ON DUPLICATE KEY UPDATE a = a + 1"},
    {"mysql", "REPLACE INTO t (a, b) VALUES (1, 2)"},
    {"mysql", "UPDATE t JOIN u ON t.id = u.id SET t.a = u.a WHERE u.b > 0"},
    {"mysql", "DELETE t, u FROM t JOIN u ON t.id = u.id WHERE t.a = 1"},
    {"mysql", "DELETE FROM t WHERE a = 1 ORDER BY b LIMIT 10"},
    {"mysql", "VALUES ROW(1, 2), ROW(3, 4)"},
    // backslashes stay escaped in subqueries and statement clauses
    {"mysql", "INSERT INTO t SELECT 'a\\\\b' FROM u WHERE x IN (SELECT 'c\\\\d')"},
    // sqlite
    {"sqlite", "INSERT OR REPLACE INTO t (a) VALUES (1)"},
    {"sqlite", "SELECT a FROM t LIMIT 3 OFFSET 1"},
    // mssql
    {"mssql", "SELECT TOP 10 * FROM t WITH (NOLOCK) ORDER BY a"},
    {"mssql", "SELECT TOP (5) PERCENT WITH TIES a FROM t ORDER BY a"},
    {"mssql", "SELECT * FROM t CROSS APPLY f(t.a) AS x OUTER APPLY (SELECT 1 AS y) AS z"},
    {"mssql", "SELECT a FROM t ORDER BY a OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY"},
    {"mssql", "SELECT * FROM t FOR SYSTEM_TIME AS OF '2020-01-01' AS h"},
    {"mssql", "SELECT * FROM t UNPIVOT (v FOR k IN (a, b)) AS u"},
    // snowflake
    {"snowflake", "SELECT * EXCLUDE a RENAME (b AS c) FROM t"},
    {"snowflake", "SELECT a FROM t QUALIFY rank() OVER (ORDER BY a) = 1"},
    {"snowflake", "SELECT * FROM t AT(TIMESTAMP => '2024-01-01'::TIMESTAMP) AS x"},
    {"snowflake", "SELECT * FROM TABLE(flatten(input => t.v)) AS f"},
    {"snowflake", "SELECT * FROM t, LATERAL flatten(input => t.v) AS f"},
    {"snowflake", "SELECT * FROM t ASOF JOIN u MATCH_CONDITION (t.ts >= u.ts) ON t.id = u.id"},
    {"snowflake", "SELECT a FROM t MINUS SELECT a FROM u"},
    {"snowflake", "SELECT * FROM t UNPIVOT INCLUDE NULLS (v FOR k IN (a, b))"},
    {"snowflake", "CREATE OR REPLACE TRANSIENT TABLE t AS SELECT 1 AS a"},
    {"snowflake",
     "MERGE INTO t USING (SELECT * FROM s) AS src ON t.id = src.id WHEN NOT MATCHED "
     "THEN INSERT VALUES (src.id)"},
    // bigquery
    {"bigquery", "SELECT * EXCEPT (a) REPLACE (b * 2 AS b) FROM t"},
    {"bigquery", "SELECT x, off FROM UNNEST([1, 2]) AS x WITH OFFSET AS off"},
    {"bigquery", "SELECT * FROM t FOR SYSTEM_TIME AS OF CURRENT_TIMESTAMP()"},
    {"bigquery", "SELECT * FROM t TABLESAMPLE SYSTEM (10 PERCENT)"},
    {"bigquery", "DELETE t WHERE a = 1"},
    {"bigquery",
     "MERGE t USING s ON t.id = s.id WHEN NOT MATCHED BY SOURCE THEN DELETE "
     "WHEN NOT MATCHED BY TARGET THEN INSERT ROW"},
    // hive, spark, databricks
    {"hive", "SELECT a, c FROM t LATERAL VIEW OUTER explode(b) x AS c"},
    {"hive", "INSERT OVERWRITE TABLE t PARTITION (ds = '2020', hr) SELECT a, b FROM u"},
    {"spark", "SELECT * FROM t LEFT SEMI JOIN u ON t.a = u.a LEFT ANTI JOIN v ON t.a = v.a"},
    {"spark", "SELECT explode(m) AS (k, v) FROM t"},
    {"hive", "SELECT a, b FROM t DISTRIBUTE BY a SORT BY b DESC LIMIT 5"},
    {"spark", "SELECT a FROM t CLUSTER BY a, b"},
    {"databricks", "SELECT * FROM t TIMESTAMP AS OF '2024-01-01'"},
    {"databricks", "SELECT * FROM t VERSION AS OF 3"},
    // oracle, teradata, redshift, clickhouse, ansi
    {"oracle", "SELECT * FROM t PIVOT (sum(v) AS s FOR (k1, k2) IN ((1, 2) AS a)) p"},
    {"oracle", "SELECT a FROM t MINUS SELECT a FROM u FETCH FIRST 10 PERCENT ROWS ONLY"},
    {"teradata", "SELECT TOP 3 a FROM t QUALIFY rank() OVER (ORDER BY a) <= 3"},
    {"redshift", "SELECT a FROM t QUALIFY a > 1"},
    {"clickhouse", "SELECT a FROM t LIMIT 2, 3"},
    // a WITH clause in front of a data-changing statement
    {"postgres", "WITH c AS (SELECT 1 AS a) INSERT INTO t SELECT a FROM c"},
    {"postgres",
     "WITH RECURSIVE c (a) AS (SELECT 1) UPDATE t SET b = c.a FROM c WHERE t.k = c.a RETURNING b"},
    {"postgres", "WITH c AS (SELECT 1 AS a) DELETE FROM t USING c WHERE t.k = c.a"},
    {"mssql",
     "WITH c AS (SELECT 1 AS a) MERGE INTO t USING c ON t.k = c.a WHEN MATCHED THEN DELETE"},
    {"postgres", "EXPLAIN WITH c AS (SELECT 1 AS a) INSERT INTO t SELECT a FROM c"},
    {"clickhouse", "SELECT a FROM db.t AS x FINAL JOIN u FINAL ON x.k = u.k WHERE a > 1"},
    {"ansi", "SELECT a FROM t ORDER BY a OFFSET 1 ROW FETCH FIRST ROW ONLY"},
};

TEST(StatementParser, EverydayFormsRoundTrip) {
  for (const Case& c : kForms) {
    SCOPED_TRACE(std::string(c.dialect) + ": " + c.sql);
    EXPECT_EQ(round_trip_failure(c.sql, dialect_named(c.dialect)), "");
  }
}

// ---------------------------------------------------------------- structure

TEST(StatementParser, IntersectBindsTighterThanUnionAndExcept) {
  auto s = parse_ok("SELECT 1 UNION SELECT 2 INTERSECT SELECT 3 EXCEPT SELECT 4");
  ASSERT_EQ(s.size(), 1u);
  // ((1 UNION (2 INTERSECT 3)) EXCEPT 4)
  const auto& top = std::get<CombinedQuery>(query_of(s[0]).body->node);
  EXPECT_EQ(top.op, SetOperator::Except);
  const auto& left = std::get<CombinedQuery>(top.left->node);
  EXPECT_EQ(left.op, SetOperator::Union);
  EXPECT_TRUE(std::holds_alternative<SelectBlock>(left.left->node));
  EXPECT_EQ(std::get<CombinedQuery>(left.right->node).op, SetOperator::Intersect);
  EXPECT_TRUE(std::holds_alternative<SelectBlock>(top.right->node));
}

TEST(StatementParser, ParenthesesInFromTellDerivedTablesFromNestedJoins) {
  auto s = parse_ok(
      "SELECT * FROM ((SELECT 1) UNION (SELECT 2)) u, ((SELECT 3) AS a JOIN b ON true), ((SELECT "
      "4))");
  ASSERT_EQ(s.size(), 1u);
  const auto& from = select_of(s[0]).from;
  ASSERT_EQ(from.size(), 3u);
  const auto& derived = std::get<DerivedTable>(from[0].source);
  EXPECT_EQ(derived.alias->name.text, "u");
  EXPECT_TRUE(std::holds_alternative<CombinedQuery>(derived.query->body->node));
  const auto& nested = std::get<NestedJoin>(from[1].source);
  EXPECT_TRUE(std::holds_alternative<DerivedTable>(nested.inner->source));
  EXPECT_EQ(nested.inner->joins.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<DerivedTable>(from[2].source));
}

TEST(StatementParser, BareAliasesStopAtClauseWords) {
  auto s = parse_ok("SELECT a b, c FROM t x LEFT JOIN u ON x.k = u.k WHERE b > 1");
  ASSERT_EQ(s.size(), 1u);
  const auto& sel = select_of(s[0]);
  const auto& item = std::get<AliasedItem>(sel.projection[0]);
  EXPECT_EQ(item.alias.text, "b");
  EXPECT_FALSE(item.explicit_as);
  EXPECT_TRUE(std::holds_alternative<PlainItem>(sel.projection[1]));
  const auto& table = std::get<TableName>(sel.from[0].source);
  EXPECT_EQ(table.alias->name.text, "x");
  ASSERT_EQ(sel.from[0].joins.size(), 1u);
  EXPECT_EQ(sel.from[0].joins[0].kind, JoinKind::Left);
  EXPECT_TRUE(sel.where);
}

TEST(StatementParser, FinalIsClickHousesTableModifierNeverAnAlias) {
  auto s = parse_ok("SELECT a FROM t FINAL, u AS v FINAL", "clickhouse");
  ASSERT_EQ(s.size(), 1u);
  const auto& from = select_of(s[0]).from;
  const auto& t = std::get<TableName>(from[0].source);
  EXPECT_TRUE(t.final_modifier);
  EXPECT_FALSE(t.alias);
  const auto& u = std::get<TableName>(from[1].source);
  EXPECT_TRUE(u.final_modifier);
  EXPECT_EQ(u.alias->name.text, "v");
  // Elsewhere FINAL is no bare table alias: the text is refused, not misread.
  const Case refused[] = {
      {"generic", "SELECT a FROM t FINAL"},
      {"postgres", "SELECT a FROM t FINAL"},
      {"clickhouse", "SELECT a FROM (SELECT 1 AS a) FINAL"},
      {"clickhouse", "SELECT a FROM t FINAL FINAL"},
  };
  for (const Case& c : refused) {
    EXPECT_NE(parse_error(c.sql, c.dialect).find("found: FINAL at Line: 1"), std::string::npos)
        << c.dialect << ": " << c.sql;
  }
  // ARRAY is not read as an alias before ARRAY JOIN.
  for (const char* sql :
       {"SELECT a FROM t ARRAY JOIN arr", "SELECT a FROM t LEFT ARRAY JOIN arr"}) {
    auto statements = parse_ok(sql, "clickhouse");
    ASSERT_EQ(statements.size(), 1u);
    const FromEntry& entry = select_of(statements[0]).from[0];
    EXPECT_FALSE(std::get<TableName>(entry.source).alias) << sql;
    ASSERT_EQ(entry.joins.size(), 1u) << sql;
    EXPECT_EQ(entry.joins[0].array_items.size(), 1u) << sql;
  }
}

TEST(StatementParser, LimitSpellingsKeepTheirValues) {
  auto comma = parse_ok("SELECT a FROM t LIMIT 5, 10", "mysql");
  ASSERT_EQ(comma.size(), 1u);
  const auto& q = query_of(comma[0]);
  EXPECT_EQ(q.limit_form, LimitForm::LimitComma);
  EXPECT_EQ(render_sql(*q.offset), "5");
  EXPECT_EQ(render_sql(*q.limit), "10");

  auto offset_first = parse_ok("SELECT a FROM t OFFSET 2 LIMIT 3", "postgres");
  ASSERT_EQ(offset_first.size(), 1u);
  EXPECT_EQ(render_sql(offset_first[0]), "SELECT a FROM t LIMIT 3 OFFSET 2");
}

TEST(StatementParser, StatementListSkipsEmptyStatementsAndKeepsSpans) {
  auto s = parse_ok(";; SELECT 1;\n;SELECT\n  2 ;");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].span, (SourceSpan{{1, 4}, {1, 12}}));
  EXPECT_EQ(s[1].span, (SourceSpan{{2, 2}, {3, 4}}));
  EXPECT_TRUE(parse_ok("  ").empty());
}

TEST(StatementParser, TableFunctionNamesAreNotExpressions) {
  // A table function in FROM keeps its name outside the expression tree, so
  // a walk never offers it as a call.
  auto s = parse_ok("SELECT * FROM grad(x, y) AS g");
  ASSERT_EQ(s.size(), 1u);
  const auto& table = std::get<TableName>(select_of(s[0]).from[0].source);
  ASSERT_TRUE(table.args);
  EXPECT_EQ(table.args->args.size(), 2u);
  EXPECT_EQ(table.name.parts_[0].text, "grad");
}

// ---------------------------------------------------------------- other statements

TEST(StatementParser, OtherStatementsPrintBackVerbatim) {
  const char* sql = "CREATE  INDEX  i ON t (lower(a)) ;\nGRANT SELECT ON t TO bob;SET x = 'a;b'";
  auto s = parse_ok(sql, "postgres");
  ASSERT_EQ(s.size(), 3u);
  const auto& index = std::get<OpaqueStatement>(s[0].node);
  EXPECT_EQ(index.kind, "CREATE INDEX");
  EXPECT_EQ(index.text, "CREATE  INDEX  i ON t (lower(a))");
  EXPECT_EQ(std::get<OpaqueStatement>(s[1].node).kind, "GRANT");
  EXPECT_EQ(std::get<OpaqueStatement>(s[2].node).text, "SET x = 'a;b'");
  EXPECT_EQ(render_sql(s[0]), index.text);
  // A CREATE TABLE with a column definition is not a CREATE TABLE ... AS.
  auto ddl = parse_ok("CREATE TABLE t (a INT PRIMARY KEY, b TEXT)");
  ASSERT_EQ(ddl.size(), 1u);
  EXPECT_EQ(std::get<OpaqueStatement>(ddl[0].node).kind, "CREATE TABLE");
}

TEST(StatementParser, MarkersInsideOtherStatementsAreRefused) {
  struct Refusal {
    const char* sql;
    const char* message;
  } cases[] = {
      {"CREATE INDEX i ON t (grad(x, y))",
       "sql parser error: grad/jvp markers are not supported inside a CREATE INDEX statement at "
       "Line: 1, Column: 22"},
      {"SELECT 1;\nALTER TABLE t ADD COLUMN d DOUBLE DEFAULT JVP (a, b, c)",
       "sql parser error: grad/jvp markers are not supported inside a ALTER TABLE statement at "
       "Line: 2, Column: 43"},
      {"CREATE UNIQUE INDEX i ON t (\"grad\"(x, y))",
       "sql parser error: grad/jvp markers are not supported inside a CREATE UNIQUE INDEX "
       "statement at Line: 1, Column: 29"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(parse_error(c.sql, "postgres"), c.message) << c.sql;
  // Not marker calls: a qualified name, a name without a call, a string.
  EXPECT_EQ(parse_ok("CREATE INDEX i ON t (s.grad(x)); DROP TABLE grad; SET v = 'grad(x)'").size(),
            3u);
}

TEST(StatementParser, ObjectsNamedGradOrJvpAreNames) {
  // In the position of an object being named or referred to, grad( and
  // jvp( are names; the statement stays text and blocks nothing after it.
  const Case named[] = {
      {"postgres", "CREATE TABLE grad (a INT)"},
      {"postgres", "CREATE TABLE IF NOT EXISTS jvp (a INT)"},
      {"postgres", "CREATE TABLE t (a INT REFERENCES grad (a))"},
      {"postgres", "CREATE INDEX i ON grad (a)"},
      {"postgres", "CREATE UNIQUE INDEX IF NOT EXISTS i ON JVP USING btree (a)"},
      {"postgres", "CREATE FUNCTION grad(a INT) RETURNS INT AS 'select a' LANGUAGE sql"},
      {"postgres", "DROP FUNCTION IF EXISTS grad(int), jvp(int)"},
      {"postgres", "GRANT EXECUTE ON FUNCTION grad(int), jvp(int) TO bob"},
      {"postgres", "COMMENT ON FUNCTION grad(int) IS 'x'"},
      {"postgres", "CREATE PROCEDURE jvp(a INT) AS $$ SELECT 1 $$ LANGUAGE sql"},
      {"postgres", "CALL grad(1, 2)"},
      {"postgres", "PREPARE grad (int) AS SELECT $1"},
      {"postgres", "EXECUTE grad (1)"},
      {"postgres", "CREATE TYPE grad (INPUT = f, OUTPUT = g)"},
      {"postgres", "CREATE AGGREGATE jvp(float8) (SFUNC = f, STYPE = float8)"},
      {"postgres", "COPY grad (a, b) FROM STDIN"},
      {"postgres", "ANALYZE grad (a)"},
      {"postgres", "VACUUM (FULL, ANALYZE) grad (a)"},
      {"postgres", "VACUUM FULL VERBOSE t, jvp (b)"},
      {"postgres", "ANALYZE (VERBOSE) grad"},
      {"postgres", "CREATE TRIGGER tr AFTER INSERT ON t EXECUTE FUNCTION grad()"},
      {"duckdb", "CREATE MACRO grad(a) AS a * 2"},
      {"bigquery", "CREATE TEMP FUNCTION jvp(x FLOAT64) AS (x)"},
      {"snowflake", "COPY INTO grad (a) FROM 's3://b/f'"},
      {"mysql", "LOAD DATA INFILE 'f' INTO TABLE grad (a, b)"},
      {"mssql", "EXEC grad(1)"},
  };
  for (const Case& c : named) {
    SCOPED_TRACE(std::string(c.dialect) + ": " + c.sql);
    auto s = parse_ok(std::string(c.sql) + "; SELECT 1", c.dialect);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(std::get<OpaqueStatement>(s[0].node).text, c.sql);
  }
  // Where an expression stands, a marker call is still refused.
  const Case called[] = {
      {"postgres", "CREATE TABLE t (a INT DEFAULT grad(x, x))"},
      {"postgres", "CREATE TABLE t (a INT CHECK (jvp(a, a, 1) > 0))"},
      {"postgres", "CREATE INDEX i ON t (grad(a, a))"},
      {"postgres", "CALL p(grad(x, x))"},
      {"postgres", "PREPARE q (int) AS SELECT grad($1, x)"},
      {"postgres", "SET v = grad(1, x)"},
      {"sqlite", "VACUUM INTO 'f' || grad(x, x)"},
  };
  for (const Case& c : called) {
    EXPECT_NE(parse_error(c.sql, c.dialect).find("grad/jvp markers are not supported inside a "),
              std::string::npos)
        << c.sql;
  }
}

TEST(StatementParser, UnknownLeadingWordsAreAParseError) {
  struct Failure {
    const char* dialect;
    const char* sql;
    const char* message;
  } failures[] = {
      {"generic", "SELEC 1 -- grad(x)",
       "sql parser error: Expected: an SQL statement, found: SELEC at Line: 1, Column: 1"},
      {"generic", "FOO bar; SELECT grad(x * x, x) FROM t",
       "sql parser error: Expected: an SQL statement, found: FOO at Line: 1, Column: 1"},
      {"generic", "SELECT 1;\n  frobnicate grad(x, x)",
       "sql parser error: Expected: an SQL statement, found: frobnicate at Line: 2, Column: 3"},
      {"generic", "1 + 1",
       "sql parser error: Expected: an SQL statement, found: 1 at Line: 1, "
       "Column: 1"},
      {"generic", "\"SELECT\" 1",
       "sql parser error: Expected: an SQL statement, found: quoted identifier SELECT at Line: 1, "
       "Column: 1"},
      // FROM-first queries are not PostgreSQL's.
      {"postgres", "FROM t SELECT a",
       "sql parser error: Expected: an SQL statement, found: FROM at Line: 1, Column: 1"},
      // A statement kind of another dialect family.
      {"postgres", "PRAGMA table_info(t)",
       "sql parser error: Expected: an SQL statement, found: PRAGMA at Line: 1, Column: 1"},
      {"mysql", "VACUUM t",
       "sql parser error: Expected: an SQL statement, found: VACUUM at Line: 1, Column: 1"},
      {"ansi", "SHOW TABLES; OPTIMIZE t",
       "sql parser error: Expected: an SQL statement, found: OPTIMIZE at Line: 1, Column: 14"},
      {"postgres", "START x",
       "sql parser error: Expected: an SQL statement, found: START at Line: 1, Column: 1"},
  };
  for (const Failure& f : failures) EXPECT_EQ(parse_error(f.sql, f.dialect), f.message) << f.sql;

  // Each family's own statement kinds are kept as text; generic knows them all.
  const Case kept[] = {
      {"sqlite", "PRAGMA table_info(t)"},
      {"generic", "PRAGMA table_info(t)"},
      {"postgres", "VACUUM ANALYZE t"},
      {"generic", "VACUUM t"},
      {"mysql", "OPTIMIZE TABLE t"},
      {"clickhouse", "OPTIMIZE TABLE t FINAL"},
      {"duckdb", "ATTACH 'f.db' AS f"},
      {"snowflake", "UNDROP TABLE t"},
      {"mssql", "EXEC sp_who"},
      {"hive", "MSCK REPAIR TABLE t"},
      {"teradata", "COLLECT STATISTICS ON t COLUMN a"},
      {"oracle", "FLASHBACK TABLE t TO BEFORE DROP"},
      {"bigquery", "ASSERT (SELECT 1) = 1"},
      {"ansi", "START TRANSACTION"},
      {"ansi", "COMMENT ON TABLE t IS 'x'"},
      {"ansi", "SHOW TABLES"},
      {"ansi", "ROLLBACK"},
  };
  for (const Case& c : kept) {
    SCOPED_TRACE(std::string(c.dialect) + ": " + c.sql);
    auto s = parse_ok(c.sql, c.dialect);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(std::get<OpaqueStatement>(s[0].node).text, c.sql);
  }
}

TEST(StatementParser, MalformedStatementsReportAPosition) {
  const char* cases[] = {
      "SELECT a FROM t WHERE",
      "SELECT a FROM t JOIN",
      "SELECT a FROM t LIMIT",
      "SELECT (SELECT a FROM t",
      "SELECT a FROM t GROUP BY",
      "SELECT 1 UNION",
      "SELECT * FROM t NATURAL CROSS JOIN u",
      "WITH x AS SELECT 1 SELECT 2",
      "INSERT INTO t VALUES (1",
      "UPDATE t WHERE a = 1",
      "MERGE INTO t USING s ON true",
      "SELECT 1 SELECT 2",
      "DELETE FROM",
      ")",
      "SELECT a FROM WHERE",
  };
  for (const char* sql : cases) {
    std::string error = parse_error(sql);
    EXPECT_NE(error.find(" at Line: "), std::string::npos) << sql << " -> " << error;
  }
}

// ---------------------------------------------------------------- depth

std::string nested_subqueries(int depth) {
  std::string sql = "SELECT ";
  for (int i = 0; i < depth; ++i) sql += "(SELECT ";
  sql += "1";
  for (int i = 0; i < depth; ++i) sql += ")";
  return sql;
}

TEST(StatementParser, NestingPastTheLimitIsRefused) {
  EXPECT_EQ(parse_error(nested_subqueries(200)), "sql parser error: recursion limit exceeded");
  std::string derived = "SELECT * FROM ";
  for (int i = 0; i < 200; ++i) derived += "(SELECT * FROM ";
  derived += "t";
  for (int i = 0; i < 200; ++i) derived += ") AS x";
  EXPECT_EQ(parse_error(derived), "sql parser error: recursion limit exceeded");
  std::string joins =
      "SELECT * FROM " + std::string(200, '(') + "a JOIN b ON true" + std::string(200, ')');
  EXPECT_EQ(parse_error(joins), "sql parser error: recursion limit exceeded");
  EXPECT_EQ(round_trip_failure(nested_subqueries(10), dialect_named("generic")), "");
}

TEST(StatementParser, LongSetOperationChainsRoundTrip) {
  std::string sql = "SELECT 0";
  for (int i = 1; i < 20000; ++i) sql += " UNION ALL SELECT " + std::to_string(i);
  EXPECT_EQ(round_trip_failure(sql, dialect_named("generic")), "");
}

}  // namespace
}  // namespace dururo::sql
