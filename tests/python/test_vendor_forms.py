"""Markers inside the forms of SQL Server, Teradata, Oracle and MySQL as a
user writes them, SQL Server's `name = expr` select items read as aliases,
and the same forms refused with a position where the dialect lacks them."""

import unittest

import dururo
from forms_support import FormsChecks


class VendorFormsTest(FormsChecks, unittest.TestCase):
    def test_markers_inside_the_forms_are_rewritten_in_place(self):
        cases = [
            ("mssql", "SELECT slope = grad(x * x, x), x FROM t", "SELECT slope = (x + x), x FROM t"),
            (
                "teradata",
                "LOCKING ROW FOR ACCESS\nSEL grad(x * x, x) (FORMAT 'Z9.99') FROM t SAMPLE .25",
                "LOCKING ROW FOR ACCESS\nSEL (x + x) (FORMAT 'Z9.99') FROM t SAMPLE .25",
            ),
            (
                "teradata",
                "SEL a FROM t SAMPLE WHEN grad(x * x, x) > 1 THEN 0.5 ELSE 1 END",
                "SEL a FROM t SAMPLE WHEN (x + x) > 1 THEN 0.5 ELSE 1 END",
            ),
            (
                "clickhouse",
                "SELECT arrayJoin([grad(x * x, x), 1] AS d) AS e FROM t",
                "SELECT arrayJoin([(x + x), 1] AS d) AS e FROM t",
            ),
            (
                "oracle",
                "UPDATE t SET y = grad(x * x, x) RETURNING y INTO :v",
                "UPDATE t SET y = (x + x) RETURNING y INTO :v",
            ),
            (
                "mssql",
                "SELECT NEXT VALUE FOR s, grad(x * x, x) FROM OPENJSON(@j) WITH (x float '$.x') AS j",
                "SELECT NEXT VALUE FOR s, (x + x) FROM OPENJSON(@j) WITH (x float '$.x') AS j",
            ),
            ("mysql", "SELECT grad(x * x, x) FROM t WHERE 3 MEMBER OF (j)", "SELECT (x + x) FROM t WHERE 3 MEMBER OF (j)"),
        ]
        self.check_rewrites(cases)

    def test_an_equals_alias_of_a_derived_table_is_a_computed_column(self):
        with self.assertRaises(dururo.ProjectionBoundary):
            dururo.rewrite_sql("SELECT grad(y * x, x) FROM (SELECT y = x * 2, x FROM t) AS s", "mssql")

    def test_forms_a_dialect_lacks_are_parse_errors_with_a_position(self):
        cases = [
            (
                "postgres",
                "SELECT grad(x, x) FROM t WHERE a SOUNDS LIKE b",
                "Expected: end of statement, found: SOUNDS at Line: 1, Column: 34",
            ),
            (
                "postgres",
                "SELECT f(grad(x, x) AS d) FROM t",
                "Expected: ), found: AS at Line: 1, Column: 21",
            ),
            (
                "oracle",
                "LOCKING ROW FOR ACCESS SELECT grad(x, x) FROM t",
                "Expected: an SQL statement, found: LOCKING at Line: 1, Column: 1",
            ),
            ("postgres", "SELECT grad(x, x) FROM t WHERE 3 MEMBER OF (j)", "Expected: end of statement, found: MEMBER at Line: 1, Column: 34"),
        ]
        self.check_refusals(cases)


if __name__ == "__main__":
    unittest.main()
