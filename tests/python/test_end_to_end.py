"""rewrite_sql, differentiate_sql and supported_functions end to end, the
exceptions of engine failures, and emitted SQL run in SQLite."""

import math
import sqlite3
import unittest

import dururo

RULES = [
    "abs", "acos", "asin", "atan", "cos", "cosh", "exp", "ln",
    "log10", "log2", "sin", "sinh", "sqrt", "tan", "tanh",
]  # fmt: skip


class ResultTest(unittest.TestCase):
    def test_rewrite_sql(self):
        cases = [
            ("SELECT grad(x * x, x) FROM t", "SELECT (x + x) FROM t"),
            ("SELECT jvp(x * x, x, dx) FROM t", "SELECT (dx * x + x * dx) FROM t"),
            ("select GRAD(y, x) AS d FROM t", "select (0.0) AS d FROM t"),
            # Every byte outside the markers stays: comments, case, blanks, non-ASCII.
            (
                "SELECT 'é',\n\tgrad(x, x) /* (keep) */ ,  grad(x*x, x)AS Ü FROM t;",
                "SELECT 'é',\n\t(1.0) /* (keep) */ ,  (x + x)AS Ü FROM t;",
            ),
            ("SELECT grad(grad(x * x, x), x) FROM t", "SELECT (1.0 + 1.0) FROM t"),
            ("SELECT grad(x, x), 'a\x00b' FROM t", "SELECT (1.0), 'a\x00b' FROM t"),
        ]
        for sql, expected in cases:
            with self.subTest(sql=sql):
                self.assertEqual(dururo.rewrite_sql(sql), expected)

    def test_derivatives_read_back_in_their_dialect(self):
        cases = [
            # A hex string whose text begins with a quote mark: in BigQuery
            # three quote marks open a triple-quoted string.
            ("bigquery", "x * length(X''''8''')", "length(X''''8''')"),
            # In MySQL a backslash escapes: the copied string keeps its escape.
            ("mysql", r"x * length('a\\b')", r"length('a\\b')"),
            # Where WITH may name a column, "(with" opens no query.
            ("spark", "x * (with * with)", "(with * with)"),
        ]
        for dialect, expr, derivative in cases:
            with self.subTest(dialect=dialect, expr=expr):
                result = dururo.rewrite_sql(f"SELECT grad({expr}, x) AS g FROM t", dialect)
                self.assertEqual(result, f"SELECT ({derivative}) AS g FROM t")
                self.assertEqual(dururo.differentiate_sql(expr, "x", dialect), derivative)
                # Fed back inside a marker, the derivative must parse again.
                again = dururo.rewrite_sql(f"SELECT grad(x * {derivative}, x) FROM t", dialect)
                self.assertEqual(again, f"SELECT ({derivative}) FROM t")

    def test_reserved_word_as_a_bare_column_is_a_parse_error(self):
        for dialect in ["datafusion", "postgres", "bigquery", "mysql"]:
            with self.subTest(dialect=dialect):
                with self.assertRaises(dururo.SqlParseError) as caught:
                    dururo.rewrite_sql("SELECT grad(x / with, x) FROM t", dialect)
                self.assertIn(
                    "Reserved word used as a name (quote it): with at Line: 1, Column: 17",
                    str(caught.exception),
                )
        self.assertEqual(
            dururo.rewrite_sql('SELECT grad(x / "with", x) FROM t', "postgres"),
            'SELECT (CAST("with" AS DOUBLE) / ("with" * "with")) FROM t',
        )

    def test_text_forms_around_markers(self):
        cases = [
            # A file's byte-order mark is blank space before the first statement.
            ("\ufeffSELECT grad(x * x, x) FROM t", "generic", "\ufeffSELECT (x + x) FROM t"),
            ("\ufeff-- c\nSELECT 'é', grad(x, x)", "postgres", "\ufeff-- c\nSELECT 'é', (1.0)"),
            # An ODBC escape around a marker is replaced with it.
            ("SELECT {fn grad(x * x, x)} FROM t", "mssql", "SELECT (x + x) FROM t"),
            ("SELECT {fn ABS(grad(x, x))} FROM t", "mysql", "SELECT {fn ABS((1.0))} FROM t"),
        ]
        for sql, dialect, expected in cases:
            with self.subTest(sql=sql, dialect=dialect):
                self.assertEqual(dururo.rewrite_sql(sql, dialect), expected)
        self.assertEqual(dururo.differentiate_sql("\ufeffx * x", "\ufeffx"), "x + x")

    def test_ordered_set_aggregate_over_the_variable_is_refused(self):
        # A median of x does not vary like its constant argument 0.5.
        self.assertEqual(
            dururo.rewrite_sql("SELECT grad(x * avg(y) OVER (PARTITION BY x), x) FROM t"),
            "SELECT (avg(y) OVER (PARTITION BY x)) FROM t",
        )
        expr = "percentile_cont(0.5) WITHIN GROUP (ORDER BY x)"
        with self.assertRaises(dururo.UnsupportedExpression) as caught:
            dururo.rewrite_sql(f"SELECT grad({expr}, x) FROM t", "postgres")
        self.assertTrue(
            str(caught.exception).startswith(
                f"not implemented: this expression cannot be differentiated: `{expr}`. "
            ),
            str(caught.exception),
        )

    def test_default_is_datafusion(self):
        sql = "SELECT grad(x * x, x) FROM t"
        default = dururo.rewrite_sql(sql)
        self.assertEqual(default, "SELECT (x + x) FROM t")
        self.assertEqual(dururo.rewrite_sql(sql, "datafusion"), default)
        self.assertEqual(dururo.rewrite_sql(sql, dialect="datafusion"), default)
        self.assertEqual(dururo.differentiate_sql('"X"', "x"), "0.0")

    def test_marker_free_text_is_returned_as_is(self):
        for sql in [
            "",
            "SELECT x FROM t",
            "this is (not SQL at all ' unterminated",
            # The pre-scan sees no unquoted marker name before "(": not parsed,
            # so even the quoted call stays.
            'SELECT "grad"(x, x), t.grad(x), my_grad(x), grad -- (x)\n FROM t\r\n',
            # Parsed, but the only "grad(" is inside a string literal.
            "SELECT 'grad(' AS s, gradient(x) FROM t",
            "SELECT '\u00e9\U0001f600\x00' AS s -- grad(x)",
        ]:
            with self.subTest(sql=sql):
                result = dururo.rewrite_sql(sql)
                self.assertEqual(result.encode(), sql.encode())
                # An exact str comes back itself, without a copy.
                self.assertIs(result, sql)

                class Text(str):
                    pass

                # A subclass instance gets a new str of exactly the type str.
                result = dururo.rewrite_sql(Text(sql))
                self.assertIs(type(result), str)
                self.assertEqual(result.encode(), sql.encode())
        # A rewritten text is a new str.
        marked = "SELECT grad(x, x) FROM t"
        self.assertEqual(dururo.rewrite_sql(marked), "SELECT (1.0) FROM t")

    def test_differentiate_sql(self):
        cases = [
            ("x * x", "x", "x + x"),
            ("sin(x)", "x", "cos(x)"),
            ("y", "x", "0.0"),
            ("x", "(x)", "1.0"),
        ]
        for expr, wrt, expected in cases:
            with self.subTest(expr=expr, wrt=wrt):
                self.assertEqual(dururo.differentiate_sql(expr, wrt), expected)
                self.assertEqual(dururo.differentiate_sql(wrt=wrt, expr=expr), expected)

    def test_supported_functions(self):
        first = dururo.supported_functions()
        self.assertEqual(first, RULES)
        first.append("mine")
        first.sort(reverse=True)
        second = dururo.supported_functions()
        self.assertEqual(second, RULES)
        self.assertIsNot(second, dururo.supported_functions())


class EngineErrorTest(unittest.TestCase):
    def test_each_kind_raises_its_class(self):
        cases = [
            (
                lambda: dururo.rewrite_sql("SELECT grad(x * x, x, y) FROM t"),
                dururo.InvalidMarker,
                "invalid marker call: grad(expr, column) expects 2 arguments, got 3",
            ),
            (
                lambda: dururo.differentiate_sql("x * x", "x + y"),
                dururo.InvalidMarker,
                "invalid marker call: differentiate_sql(): the differentiation variable must be "
                "a bare column, but got `x + y`. Differentiate with respect to a single column "
                "(e.g. `differentiate_sql(x * y, x)`), not an expression like `x + y`",
            ),
            (
                lambda: dururo.differentiate_sql("t.x", "x"),
                dururo.AmbiguousColumn,
                "ambiguous column: occurrence of `t.x` cannot be matched against "
                "differentiation variable `x` \u2014 fully qualify it",
            ),
            (
                lambda: dururo.rewrite_sql(
                    "SELECT grad(y, x) FROM (SELECT x * x AS y, x FROM t) AS s"
                ),
                dururo.ProjectionBoundary,
                "projection boundary: `y` is a computed select-list alias of a CTE/derived "
                "table used as a non-differentiation term; grad does not see through the "
                "projection boundary \u2014 differentiate inside that CTE instead",
            ),
            (
                lambda: dururo.rewrite_sql("SELECT no_rule_for_this(x) + grad(frobnicate(x), x)"),
                dururo.UnsupportedExpression,
                None,
            ),
            (
                lambda: dururo.rewrite_sql("SELECT grad(x, x)) FROM t"),
                dururo.SqlParseError,
                None,
            ),
            (
                lambda: dururo.differentiate_sql("", "x"),
                dururo.SqlParseError,
                None,
            ),
        ]
        prefixes = {
            dururo.InvalidMarker: "invalid marker call: ",
            dururo.AmbiguousColumn: "ambiguous column: ",
            dururo.ProjectionBoundary: "projection boundary: ",
            dururo.UnsupportedExpression: "not implemented: ",
            dururo.SqlParseError: "parse error: ",
        }
        for call, cls, message in cases:
            with self.subTest(cls=cls.__name__, message=message):
                with self.assertRaises(dururo.VornError) as caught:
                    call()
                error = caught.exception
                self.assertIs(type(error), cls)
                self.assertIsInstance(error, Exception)
                self.assertEqual(len(error.args), 1)
                self.assertEqual(str(error), error.args[0])
                self.assertTrue(error.args[0].startswith(prefixes[cls]), error.args[0])
                if message is not None:
                    self.assertEqual(error.args[0], message)
                # A failure leaves nothing behind for the next call.
                self.assertEqual(dururo.differentiate_sql("x * x", "x"), "x + x")

    def test_parse_error_messages(self):
        cases = [
            (lambda: dururo.differentiate_sql("", "x"), "failed to parse expression ``: "),
            (lambda: dururo.differentiate_sql("x", "(x"), "failed to parse expression `(x`: "),
            (lambda: dururo.differentiate_sql("x y", "x"), "failed to parse expression `x y`: "),
            (lambda: dururo.differentiate_sql("x", "x, y"), "failed to parse expression `x, y`: "),
            (lambda: dururo.rewrite_sql("SELECT grad(x, x)) FROM t"), "failed to parse SQL: "),
        ]
        for call, start in cases:
            with self.subTest(start):
                with self.assertRaises(dururo.SqlParseError) as caught:
                    call()
                message = str(caught.exception)
                self.assertTrue(
                    message.startswith("parse error: " + start + "sql parser error: "), message
                )

    def test_vorn_error_is_the_common_base(self):
        # An internal engine error raises VornError itself; valid input cannot
        # provoke one, so the class relations stand in for it.
        subclasses = {
            dururo.UnsupportedExpression,
            dururo.InvalidMarker,
            dururo.AmbiguousColumn,
            dururo.ProjectionBoundary,
            dururo.SqlParseError,
        }
        self.assertEqual(set(dururo.VornError.__subclasses__()), subclasses)
        error = dururo.VornError("internal error: x")
        self.assertIs(type(error), dururo.VornError)
        for cls in subclasses:
            self.assertNotIsInstance(error, cls)
            self.assertTrue(issubclass(cls, dururo.VornError))
            self.assertFalse(issubclass(cls, ValueError))


class SqliteTest(unittest.TestCase):
    """Derivatives checked by running the emitted SQL against central
    differences of the original expression."""

    EXPR = "x * x * x / (1 + x * x) - 3 * sin(x) * exp(x / 2) + sqrt(x) + ln(x) * x"

    def test_derivative_matches_finite_difference(self):
        connection = sqlite3.connect(":memory:")
        self.addCleanup(connection.close)
        connection.execute("CREATE TABLE pts (x REAL)")
        points = [0.3, 0.75, 1.0, 2.5, 4.0]
        connection.executemany("INSERT INTO pts VALUES (?)", [(p,) for p in points])

        rewritten = dururo.rewrite_sql(f"SELECT x, grad({self.EXPR}, x) FROM pts ORDER BY x")
        self.assertNotIn("grad", rewritten)
        rows = connection.execute(rewritten).fetchall()
        self.assertEqual([r[0] for r in rows], points)

        def f(x):
            (value,) = connection.execute(f"SELECT {self.EXPR} FROM (SELECT ? AS x)", (x,)).fetchone()
            return value

        h = 1e-5
        for x, derivative in rows:
            with self.subTest(x=x):
                expected = (f(x + h) - f(x - h)) / (2 * h)
                self.assertTrue(
                    math.isclose(derivative, expected, rel_tol=1e-6, abs_tol=1e-6),
                    (derivative, expected),
                )


if __name__ == "__main__":
    unittest.main()
