"""Dialect names: which are accepted, the identifier rule each one brings, and
the messages of refused names."""

import unittest

import dururo

ACCEPTED = (
    "generic, datafusion, postgres, postgresql, ansi, snowflake, oracle, duckdb, mysql, "
    "sqlite, bigquery, redshift, hive, spark, sparksql, databricks, mssql, teradata, "
    "clickhouse"
)

# The identifier rule of every dialect, as seen through three column
# occurrences differentiated with respect to the unquoted column x:
# quoted X, unquoted X, quoted x.
FOLD_LOWER = ("0.0", "1.0", "1.0")
FOLD_UPPER = ("1.0", "1.0", "0.0")
CASE_INSENSITIVE = ("1.0", "1.0", "1.0")
CASE_SENSITIVE = ("0.0", "0.0", "1.0")

DIALECT_RULES = [
    ("generic", FOLD_LOWER),
    ("DataFusion", FOLD_LOWER),
    ("DATAFUSION", FOLD_LOWER),
    ("postgres", FOLD_LOWER),
    ("POSTGRESQL", FOLD_LOWER),
    ("Ansi", FOLD_LOWER),
    ("Snowflake", FOLD_UPPER),
    ("oracle", FOLD_UPPER),
    ("duckdb", CASE_INSENSITIVE),
    ("MySQL", CASE_INSENSITIVE),
    ("sqlite", CASE_INSENSITIVE),
    ("BigQuery", CASE_INSENSITIVE),
    ("redshift", CASE_INSENSITIVE),
    ("hive", CASE_INSENSITIVE),
    ("Spark", CASE_INSENSITIVE),
    ("SPARKSQL", CASE_INSENSITIVE),
    ("databricks", CASE_INSENSITIVE),
    ("mssql", CASE_INSENSITIVE),
    ("teradata", CASE_INSENSITIVE),
    ("ClickHouse", CASE_SENSITIVE),
]

# Dialects whose quoted identifiers are written in backquotes.
BACKQUOTED = {"mysql", "bigquery", "hive", "spark", "sparksql", "databricks"}


def unknown(shown):
    return f"unknown SQL dialect {shown}. Accepts: {ACCEPTED}"


def unresolved(shown):
    return (
        f"SQL dialect {shown} parses, but vorn has not established how it resolves "
        "identifiers to columns \u2014 and guessing would silently differentiate with "
        f"respect to the wrong column. Use one of: {ACCEPTED}"
    )


class DialectTest(unittest.TestCase):
    def test_identifier_rule_of_every_dialect(self):
        for name, expected in DIALECT_RULES:
            with self.subTest(name):
                q = "`" if name.lower() in BACKQUOTED else '"'
                got = tuple(
                    dururo.differentiate_sql(expr, "x", name)
                    for expr in (f"{q}X{q}", "X", f"{q}x{q}")
                )
                self.assertEqual(got, expected)
                # Passed by keyword it is the same argument.
                self.assertEqual(dururo.differentiate_sql("X", "x", dialect=name), got[1])

    def test_refused_names(self):
        cases = [
            ("", unknown('""')),
            (" mysql", unknown('" mysql"')),
            ("mysql ", unknown('"mysql "')),
            ("MySQLX", unknown('"MySQLX"')),
            ("my\nsql", unknown('"my\\nsql"')),
            ('my"sql', unknown('"my\\"sql"')),
            ("it's", unknown('"it\'s"')),
            ("a\\b\tc\rd\x00", unknown('"a\\\\b\\tc\\rd\\0"')),
            ("p\u00f6stgres", unknown('"p\u00f6stgres"')),
            # Invisible characters and combining marks are spelled out.
            ("sql\u200bite\u00a0\u0301\x7f\U000e0001", unknown('"sql\\u{200b}ite\\u{a0}\\u{301}\\u{7f}\\u{e0001}"')),
            ("\u2028\ue000\U0010ffff", unknown('"\\u{2028}\\u{e000}\\u{10ffff}"')),
            # The KELVIN SIGN lower-cases to "k" for the parser only.
            ("spar\u212a", unresolved('"spar\u212a"')),
            ("SNOWFLA\u212aE", unresolved('"SNOWFLA\u212aE"')),
            ("clic\u212ahouse", unresolved('"clic\u212ahouse"')),
        ]
        for name, message in cases:
            with self.subTest(name=name):
                # A marker-free text is still refused; so is a bare expression.
                for call in (
                    lambda: dururo.rewrite_sql("SELECT 1", name),
                    lambda: dururo.differentiate_sql("x", "x", name),
                ):
                    with self.assertRaises(ValueError) as caught:
                        call()
                    self.assertNotIsInstance(caught.exception, dururo.VornError)
                    self.assertEqual(caught.exception.args, (message,))


if __name__ == "__main__":
    unittest.main()
