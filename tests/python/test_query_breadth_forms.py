"""Markers inside BigQuery, Snowflake, Spark and Hive query forms (set
operations by name, MATCH_RECOGNIZE options, object literals, bare VALUES,
INSERT BY NAME, GROUPING SETS after the grouping list)
as a user writes them, and the same forms refused with a position where the
dialect lacks them."""

import unittest

from forms_support import FormsChecks


class QueryBreadthFormsTest(FormsChecks, unittest.TestCase):
    def test_markers_inside_the_forms_are_rewritten_in_place(self):
        cases = [
            (
                "bigquery",
                "SELECT grad(x * x, x) AS d FROM t\nLEFT OUTER UNION ALL BY NAME\nSELECT 0 AS d",
                "SELECT (x + x) AS d FROM t\nLEFT OUTER UNION ALL BY NAME\nSELECT 0 AS d",
            ),
            (
                "bigquery",
                "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x MEASURES SUM(grad(x * x, x)) AS s "
                "PATTERN (a | b) DEFINE a AS x > 0, b AS TRUE OPTIONS (use_longest_match = TRUE))",
                "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x MEASURES SUM((x + x)) AS s "
                "PATTERN (a | b) DEFINE a AS x > 0, b AS TRUE OPTIONS (use_longest_match = TRUE))",
            ),
            (
                "snowflake",
                "SELECT {'slope': grad(x * x, x)} AS o, FROM t",
                "SELECT {'slope': (x + x)} AS o, FROM t",
            ),
            ("databricks", "VALUES grad(x * x, x), 1", "VALUES (x + x), 1"),
            (
                "spark",
                "INSERT INTO t BY NAME SELECT grad(x * x, x) AS d FROM s",
                "INSERT INTO t BY NAME SELECT (x + x) AS d FROM s",
            ),
            (
                "hive",
                "SELECT a, SUM(grad(x * x, x)) FROM t GROUP BY a GROUPING SETS ((a), ())",
                "SELECT a, SUM((x + x)) FROM t GROUP BY a GROUPING SETS ((a), ())",
            ),
        ]
        self.check_rewrites(cases)

    def test_forms_a_dialect_lacks_are_parse_errors_with_a_position(self):
        cases = [
            (
                "duckdb",
                "SELECT grad(x, x) FROM t FULL UNION ALL BY NAME SELECT 1",
                "Expected: JOIN, found: UNION at Line: 1, Column: 31",
            ),
            (
                "oracle",
                "SELECT {'d': grad(x, x)} FROM t",
                "Expected: an expression, found: { at Line: 1, Column: 8",
            ),
        ]
        self.check_refusals(cases)


if __name__ == "__main__":
    unittest.main()
