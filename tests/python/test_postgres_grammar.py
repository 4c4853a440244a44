"""Markers inside PostgreSQL's own expression forms, as a user writes them."""

import unittest

import dururo


class PostgresGrammarTest(unittest.TestCase):
    def test_markers_beside_and_inside_postgres_forms(self):
        cases = [
            (
                "SELECT p <-> point '(1,2)' AS d, grad(x * x, x) FROM t",
                "SELECT p <-> point '(1,2)' AS d, (x + x) FROM t",
            ),
            (
                "SELECT a OPERATOR(pg_catalog.+) grad(x * x, x) FROM t",
                "SELECT a OPERATOR(pg_catalog.+) (x + x) FROM t",
            ),
            ("SELECT jvp(x, x, 'a'\n'b') FROM t", "SELECT ('ab') FROM t"),
            (
                "SELECT JSON_QUERY(j, '$[$i]' PASSING grad(x * x, x) AS i "
                "WITH WRAPPER) FROM t",
                "SELECT JSON_QUERY(j, '$[$i]' PASSING (x + x) AS i WITH WRAPPER) FROM t",
            ),
            (
                "WITH u AS (UPDATE t SET y = grad(x * x, x) RETURNING *) "
                "SELECT * FROM u",
                "WITH u AS (UPDATE t SET y = (x + x) RETURNING *) SELECT * FROM u",
            ),
            (
                "SELECT xmlforest(grad(x * x, x) AS d) FROM t",
                "SELECT xmlforest((x + x) AS d) FROM t",
            ),
            (
                "UPDATE t SET a[2] = grad(x * x, x) WHERE id = 1",
                "UPDATE t SET a[2] = (x + x) WHERE id = 1",
            ),
            (
                "SELECT * FROM ROWS FROM (f(grad(x * x, x)) AS (a int)) WITH ORDINALITY r",
                "SELECT * FROM ROWS FROM (f((x + x)) AS (a int)) WITH ORDINALITY r",
            ),
            (
                "MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN DELETE "
                "RETURNING jvp(x * x, x, 2), t.*",
                "MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN DELETE "
                "RETURNING (2 * x + x * 2), t.*",
            ),
            (
                "INSERT INTO t VALUES (1) ON CONFLICT ((lower(n)) text_ops) DO UPDATE "
                "SET v = grad(x * x, x) RETURNING WITH (OLD AS o) o.v, new.v",
                "INSERT INTO t VALUES (1) ON CONFLICT ((lower(n)) text_ops) DO UPDATE "
                "SET v = (x + x) RETURNING WITH (OLD AS o) o.v, new.v",
            ),
        ]
        for sql, expected in cases:
            with self.subTest(sql=sql):
                self.assertEqual(dururo.rewrite_sql(sql, "postgres"), expected)

    def test_other_dialects_refuse_them_with_a_position(self):
        with self.assertRaises(dururo.SqlParseError) as caught:
            dururo.rewrite_sql("SELECT a -|- b, grad(x, x) FROM t", "sqlite")
        self.assertIn("found: | at Line: 1, Column: 11", str(caught.exception))

    def test_an_unknown_word_after_a_clause_keyword_is_where_the_error_is(self):
        with self.assertRaises(dururo.SqlParseError) as caught:
            dururo.rewrite_sql("SELECT grad(x, x) FROM t\nORDER x", "postgres")
        self.assertIn("Expected: BY, found: x at Line: 2, Column: 7", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
