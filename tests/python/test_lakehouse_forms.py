"""Markers inside BigQuery, Snowflake, Databricks, Spark and Hive forms as a
user writes them, and the same forms refused with a position where the
dialect lacks them."""

import unittest

from forms_support import FormsChecks


class LakehouseFormsTest(FormsChecks, unittest.TestCase):
    def test_markers_inside_the_forms_are_rewritten_in_place(self):
        cases = [
            (
                "bigquery",
                "SELECT grad(x * x, x) AS g\nFROM bigquery-public-data.samples.t\nWHERE k IN UNNEST(@keys)",
                "SELECT (x + x) AS g\nFROM bigquery-public-data.samples.t\nWHERE k IN UNNEST(@keys)",
            ),
            (
                "spark",
                "SELECT TRANSFORM(id, grad(x * x, x))\n  USING 'cat' AS (id, g)\nFROM t",
                "SELECT TRANSFORM(id, (x + x))\n  USING 'cat' AS (id, g)\nFROM t",
            ),
        ]
        self.check_rewrites(cases)

    def test_forms_a_dialect_lacks_are_parse_errors_with_a_position(self):
        cases = [
            (
                "postgres",
                "SELECT grad(x, x) FROM my-project.ds.t",
                "Expected: end of statement, found: - at Line: 1, Column: 26",
            ),
        ]
        self.check_refusals(cases)


if __name__ == "__main__":
    unittest.main()
