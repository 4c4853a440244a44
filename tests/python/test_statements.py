"""Which texts rewrite_sql accepts as SQL, which statements it keeps as text,
where a name that looks like a marker is only a name, the projection boundary
in every statement that holds queries, and the grouping of `::` in printed
derivatives."""

import sqlite3
import unittest

import dururo

PARSE = "parse error: failed to parse SQL: sql parser error: "


class StatementTextTest(unittest.TestCase):
    def test_text_that_is_not_sql_is_refused(self):
        # The pre-scan sees a marker name before "(" (in a comment, after a
        # non-ASCII letter or a "$", inside a string), so the text is parsed.
        not_sql = "Expected: an SQL statement, found: SELEC at Line: 1, Column: 1"
        cases = [
            ("SELEC 1 -- grad(x)", not_sql),
            ("SELEC \u00e9grad(x, x)", not_sql),
            ("SELEC $grad(x, x)", not_sql),
            ("SELEC 'grad(' AS s", not_sql),
            (
                "FOO bar; SELECT grad(x * x, x) FROM t",
                "Expected: an SQL statement, found: FOO at Line: 1, Column: 1",
            ),
            (
                "SELECT grad(x, x) FROM t;\n  frob grad(x, x)",
                "Expected: an SQL statement, found: frob at Line: 2, Column: 3",
            ),
        ]
        for sql, message in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(dururo.SqlParseError) as caught:
                    dururo.rewrite_sql(sql)
                self.assertEqual(str(caught.exception), PARSE + message)

    def test_statement_kinds_follow_the_dialect(self):
        sql = "PRAGMA cache_size = 10; SELECT grad(x * x, x) FROM t"
        expected = "PRAGMA cache_size = 10; SELECT (x + x) FROM t"
        self.assertEqual(dururo.rewrite_sql(sql, "sqlite"), expected)
        self.assertEqual(dururo.rewrite_sql(sql), expected)  # the generic dialect knows all
        with self.assertRaises(dururo.SqlParseError) as caught:
            dururo.rewrite_sql(sql, "postgres")
        self.assertEqual(
            str(caught.exception),
            PARSE + "Expected: an SQL statement, found: PRAGMA at Line: 1, Column: 1",
        )

    def test_objects_named_like_markers_are_names(self):
        # Each statement is kept as text, and the marker of the statement
        # after it is still rewritten.
        named = [
            ("postgres", "CREATE TABLE grad (a INT)"),
            ("postgres", "CREATE TABLE IF NOT EXISTS jvp (a INT, b INT REFERENCES grad (a))"),
            ("postgres", "CREATE INDEX i ON grad (a)"),
            ("postgres", "CREATE FUNCTION grad(a INT) RETURNS INT AS 'SELECT a' LANGUAGE sql"),
            ("postgres", "CREATE PROCEDURE jvp(a INT) LANGUAGE sql AS $$ SELECT 1 $$"),
            ("postgres", "ALTER FUNCTION grad(int) RENAME TO g"),
            ("postgres", "DROP FUNCTION grad(int), jvp(int)"),
            ("postgres", "GRANT EXECUTE ON FUNCTION grad(int) TO bob"),
            ("postgres", "COMMENT ON FUNCTION jvp(int) IS 'x'"),
            ("postgres", "PREPARE grad (int) AS SELECT $1"),
            ("postgres", "EXECUTE grad (1)"),
            ("postgres", "CALL jvp(1, 2)"),
            ("postgres", "CREATE TYPE grad (INPUT = f, OUTPUT = g)"),
            ("postgres", "COPY grad (a) FROM STDIN"),
            ("postgres", "VACUUM (ANALYZE) grad (a)"),
            ("duckdb", "CREATE MACRO grad(a) AS a * 2"),
            ("bigquery", "CREATE TEMP FUNCTION jvp(x FLOAT64) AS (x)"),
            ("mysql", "LOAD DATA INFILE 'f' INTO TABLE grad (a)"),
        ]
        for dialect, statement in named:
            with self.subTest(dialect=dialect, statement=statement):
                sql = statement + ";\nSELECT grad(x * x, x) FROM t"
                self.assertEqual(
                    dururo.rewrite_sql(sql, dialect), statement + ";\nSELECT (x + x) FROM t"
                )

    def test_markers_where_expressions_stand_are_refused(self):
        cases = [
            ("CREATE TABLE t (a INT DEFAULT grad(x, x))", "CREATE TABLE", 31),
            ("CREATE INDEX i ON grad (jvp(a, a, 1))", "CREATE INDEX", 25),
            ("CALL grad(grad(x, x))", "CALL", 11),
            ("PREPARE p (int) AS SELECT grad($1, x)", "PREPARE", 27),
        ]
        for sql, kind, column in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(dururo.SqlParseError) as caught:
                    dururo.rewrite_sql(sql, "postgres")
                self.assertEqual(
                    str(caught.exception),
                    PARSE + f"grad/jvp markers are not supported inside a {kind} statement at "
                    f"Line: 1, Column: {column}",
                )

    def test_clickhouse_final(self):
        sql = "SELECT grad(x * x, x) FROM t FINAL WHERE x > 0"
        self.assertEqual(
            dururo.rewrite_sql(sql, "clickhouse"), "SELECT (x + x) FROM t FINAL WHERE x > 0"
        )
        for dialect, sql, word in [
            ("generic", "SELECT grad(x, x) FROM t FINAL", "FINAL at Line: 1, Column: 26"),
            ("clickhouse", "SELECT grad(x, x) FROM t FINAL FINAL", "FINAL at Line: 1, Column: 32"),
        ]:
            with self.subTest(dialect=dialect, sql=sql):
                with self.assertRaises(dururo.SqlParseError) as caught:
                    dururo.rewrite_sql(sql, dialect)
                self.assertEqual(
                    str(caught.exception), PARSE + "Expected: end of statement, found: " + word
                )


# Statements whose markers see the query `(SELECT {item} FROM u)` named d.
BOUNDARY_FORMS = [
    "UPDATE t SET a = {marker} FROM (SELECT {item} FROM u) AS d",
    "UPDATE t SET a = {marker} FROM v JOIN (SELECT {item} FROM u) AS d ON v.k = d.k",
    "DELETE FROM t USING (SELECT {item} FROM u) AS d WHERE t.a = {marker}",
    "MERGE INTO t USING (SELECT {item} FROM u) AS d ON t.k = d.k "
    "WHEN MATCHED THEN UPDATE SET a = {marker}",
    "CREATE TABLE n AS SELECT {marker} AS g FROM (SELECT {item} FROM u) AS d",
    "CREATE VIEW n AS SELECT {marker} AS g FROM (SELECT {item} FROM u) AS d",
    "EXPLAIN UPDATE t SET a = {marker} FROM (SELECT {item} FROM u) AS d",
    "EXPLAIN CREATE TABLE n AS SELECT {marker} FROM (SELECT {item} FROM u) AS d",
    "WITH d AS (SELECT {item} FROM u) INSERT INTO t SELECT {marker} FROM d",
    "WITH d AS (SELECT {item} FROM u) UPDATE t SET a = {marker} FROM d",
    "WITH d AS (SELECT {item} FROM u) DELETE FROM t USING d WHERE t.a = {marker}",
    "WITH d AS (SELECT {item} FROM u) MERGE INTO t USING d ON t.k = d.k "
    "WHEN MATCHED THEN UPDATE SET a = {marker}",
    # A data-changing statement's RETURNING list publishes names as a select list does.
    "WITH d AS (UPDATE u SET k = 1 RETURNING {item}) SELECT {marker} FROM d",
    "WITH d AS (DELETE FROM u RETURNING {item}) SELECT {marker} FROM d",
    "WITH d AS (INSERT INTO u SELECT 1 RETURNING {item}) SELECT {marker} FROM d",
]


class ProjectionBoundaryTest(unittest.TestCase):
    def test_computed_alias_is_refused_in_every_statement(self):
        message = (
            "projection boundary: `d.y` is a computed select-list alias of a CTE/derived "
            "table used as a non-differentiation term; grad does not see through the "
            "projection boundary \u2014 differentiate inside that CTE instead"
        )
        for form in BOUNDARY_FORMS:
            sql = form.format(item="x * 2 AS y", marker="grad(d.y * x, x)")
            with self.subTest(sql=sql):
                with self.assertRaises(dururo.ProjectionBoundary) as caught:
                    dururo.rewrite_sql(sql, "postgres")
                self.assertEqual(str(caught.exception), message)

    def test_bare_column_alias_and_the_variable_pass(self):
        cases = [
            ("x AS y", "grad(d.y * x, x)", "(d.y)"),
            ("x * 2 AS y", "grad(y * y, y)", "(y + y)"),
        ]
        for form in BOUNDARY_FORMS:
            for item, marker, derivative in cases:
                sql = form.format(item=item, marker=marker)
                with self.subTest(sql=sql):
                    self.assertEqual(
                        dururo.rewrite_sql(sql, "postgres"),
                        form.format(item=item, marker=derivative),
                    )


class DoubleColonTest(unittest.TestCase):
    def test_operands_of_double_colon_keep_their_grouping(self):
        cases = [
            ("(x * x)::INT * y", "(x + x)::INT * y"),
            ("(x * y)::DOUBLE", "y::DOUBLE"),
            ("(-x)::DOUBLE", "(-1.0)::DOUBLE"),
            ("sin(x)::DOUBLE", "cos(x)::DOUBLE"),
            ("x::DOUBLE * x", "x + x::DOUBLE"),
        ]
        for expr, expected in cases:
            with self.subTest(expr=expr):
                self.assertEqual(dururo.differentiate_sql(expr, "x", "postgres"), expected)
        self.assertEqual(
            dururo.rewrite_sql("SELECT grad((x * x)::DOUBLE * y, x) FROM t", "duckdb"),
            "SELECT ((x + x)::DOUBLE * y) FROM t",
        )

    def test_derivative_matches_finite_difference_in_sqlite(self):
        # SQLite has no "::", and a cast to DOUBLE changes no REAL value: with
        # the casts dropped, the texts compute what their grouping says.
        expr = "(x * x)::DOUBLE * y"
        derivative = dururo.differentiate_sql(expr, "x")
        connection = sqlite3.connect(":memory:")
        self.addCleanup(connection.close)

        def value(text, x, y):
            query = f"SELECT {text.replace('::DOUBLE', '')} FROM (SELECT ? AS x, ? AS y)"
            return connection.execute(query, (x, y)).fetchone()[0]

        h = 1e-6
        for x, y in [(0.5, 2.0), (-1.25, 3.0), (3.0, -0.5)]:
            with self.subTest(x=x, y=y):
                slope = (value(expr, x + h, y) - value(expr, x - h, y)) / (2 * h)
                self.assertAlmostEqual(value(derivative, x, y), slope, places=5)

if __name__ == "__main__":
    unittest.main()
