// The projection-boundary check and the marker rewrite hook, seen through
// whole one-statement texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "rewrite_support.h"
#include "sql/parser.h"
#include "vorn/colref.h"

namespace dururo::vorn {
namespace {

using testing_support::generic_dialect;
using testing_support::rewrite_or_error;

struct Case {
  std::string_view sql;
  std::string expected;  // the rewritten text or the error's text
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(rewrite_or_error(c.sql), c.expected) << c.sql;
  }
}

std::string boundary(std::string_view name) {
  return "projection boundary: `" + std::string(name) +
         "` is a computed select-list alias of a CTE/derived table used as a "
         "non-differentiation term; grad does not see through the projection boundary "
         "\xE2\x80\x94 differentiate inside that CTE instead";
}

std::string bare_column(std::string_view function, std::string_view expression) {
  auto parsed = sql::parse_one_expression(expression, generic_dialect());
  return msg_bare_column(function, *std::get<sql::ExprPtr>(parsed)).to_text();
}

TEST(MarkerRewriter, DerivativesReplaceTheCall) {
  run_cases({
      {"SELECT grad(x * x, x) FROM t", "SELECT (x + x) FROM t"},
      {"SELECT grad(x, x), grad(y, x) FROM t", "SELECT (1.0), (0.0) FROM t"},
      {"SELECT jvp(x * x, x, dx) FROM t", "SELECT (dx * x + x * dx) FROM t"},
      {"SELECT jvp(x * y, x, 1) FROM t", "SELECT (y) FROM t"},
      {"SELECT jvp(sin(x), x, dx) FROM t", "SELECT (cos(x) * dx) FROM t"},
      {"SELECT grad(x * x, (x)) FROM t", "SELECT (x + x) FROM t"},
      {"SELECT grad(DISTINCT x * x, x) FROM t", "SELECT (x + x) FROM t"},
      // Inner markers first; the outer one differentiates their derivative.
      {"SELECT grad(grad(x * x, x), x) FROM t", "SELECT (1.0 + 1.0) FROM t"},
  });
}

TEST(MarkerRewriter, ValidationMessagesAndOrder) {
  run_cases({
      {"SELECT grad(x * x, x, y) FROM t",
       "invalid marker call: grad(expr, column) expects 2 arguments, got 3"},
      {"SELECT grad(x) FROM t",
       "invalid marker call: grad(expr, column) expects 2 arguments, got 1"},
      {"SELECT grad() FROM t",
       "invalid marker call: grad(expr, column) expects 2 arguments, got 0"},
      {"SELECT jvp(x * x, x) FROM t",
       "invalid marker call: jvp(expr, column, tangent) expects 3 arguments, got 2"},
      {"SELECT grad(x * x, x + 1) FROM t", bare_column("grad", "x + 1")},
      // The messages name the marker in lower case however it is written.
      {"SELECT GRAD(x * x, x + 1) FROM t", bare_column("grad", "x + 1")},
      {"SELECT JVP(x, (x + 1), 1) FROM t", bare_column("jvp", "(x + 1)")},
      // Non-positional arguments are refused before the arity.
      {"SELECT grad(a => x * x) FROM t",
       "invalid marker call: marker call has non-positional arguments"},
      {"SELECT grad(sin(x), grad(x, x)) FROM t", bare_column("grad", "(1.0)")},
      // A failing inner marker is the result; the outer one is never checked.
      {"SELECT grad(grad(z, q + 1), x, y) FROM t", bare_column("grad", "q + 1")},
  });
  // Errors of the engine pass through unchanged.
  EXPECT_EQ(rewrite_or_error("SELECT grad(t.x * x, x) FROM t").rfind("ambiguous column: ", 0), 0u);
  EXPECT_EQ(rewrite_or_error("SELECT grad(x % 2, x) FROM t")
                .rfind("not implemented: the operator `%` is not differentiable", 0),
            0u);
}

TEST(ProjectionBoundary, RefusesComputedAliasesInTheFirstArgument) {
  const std::string derived = " FROM (SELECT x * x AS y, x, z + 1 AS w FROM t) AS s";
  const std::string cte = "WITH s AS (SELECT x * x AS y, x FROM t) SELECT ";
  run_cases({
      {"SELECT grad(y, x)" + derived, boundary("y")},
      {cte + "grad(y, x) FROM s", boundary("y")},
      {"SELECT grad(s.y * x, x)" + derived, boundary("s.y")},
      {"SELECT grad(u.y * x, x)" + derived, "SELECT (u.y)" + derived},  // no scope u records y
      // The variable may itself be an alias name, qualified or not.
      {"SELECT grad(y * 2, y)" + derived, "SELECT (2)" + derived},
      // Case and quotes are folded; the message shows the name as written.
      {"SELECT grad(Y, x)" + derived, boundary("Y")},
      {"SELECT grad(\"Y\", x)" + derived, boundary("\"Y\"")},
      {"SELECT grad(w + y, x)" + derived, boundary("w")},  // the first in walk order
      {"SELECT grad((SELECT max(y) FROM u), x)" + derived, boundary("y")},
      // The check comes before validation.
      {"SELECT grad(y)" + derived, boundary("y")},
      {"SELECT grad(y, x, z)" + derived, boundary("y")},
      // Named arguments and empty calls go on to validation.
      {"SELECT grad(a => y, x)" + derived,
       "invalid marker call: marker call has non-positional arguments"},
      {"SELECT grad()" + derived,
       "invalid marker call: grad(expr, column) expects 2 arguments, got 0"},
      // Only the first argument is searched.
      {"SELECT jvp(x * x, x, y)" + derived, "SELECT (y * x + x * y)" + derived},
      {"SELECT grad(x * x, x) FILTER (WHERE y > 0)" + derived,
       "SELECT (x + x) FILTER (WHERE y > 0)" + derived},
      // The select list's own aliases count, and so do RETURNING lists'.
      {"SELECT a * 2 AS b, grad(b * x, x) FROM t", boundary("b")},
      {"UPDATE t SET a = 1 RETURNING a * 2 AS b, grad(b * x, x)", boundary("b")},
      {"SELECT x AS y, grad(y * x, x) FROM t", "SELECT x AS y, (y) FROM t"},
      // A nested jvp passes, but its derivative carries the tangent into the grad.
      {"SELECT grad(jvp(x * x, x, y), z)" + derived, boundary("y")},
      // Computed aliases reached through a nested join or through a `*`.
      {"SELECT grad(y, x) FROM (t JOIN (SELECT x * 2 AS y FROM u) AS d ON true)", boundary("y")},
      {"SELECT grad(n.y, x) FROM ((SELECT x * 2 AS y) AS d JOIN u ON true) AS n", boundary("n.y")},
      {"WITH c AS (SELECT * FROM (SELECT x * 2 AS y FROM t) AS d) SELECT grad(c.y, x) FROM c",
       boundary("c.y")},
      {"WITH c AS (SELECT * FROM t), e AS (SELECT x * 2 AS y) SELECT grad(c.z * x, x) FROM c",
       "WITH c AS (SELECT * FROM t), e AS (SELECT x * 2 AS y) SELECT (c.z) FROM c"},
  });
  // A data-changing WITH entry publishes its RETURNING list.
  EXPECT_EQ(rewrite_or_error(
                "WITH u AS (UPDATE t SET a = 1 RETURNING x * x AS y, x) SELECT grad(u.y, x) FROM u",
                IdentifierRule::FoldLower, "postgres"),
            boundary("u.y"));
  // Skipped by its column name alone; the engine then finds t.y ambiguous.
  EXPECT_EQ(rewrite_or_error("SELECT grad(t.y, y)" + derived).rfind("ambiguous column: ", 0), 0u);
}

}  // namespace
}  // namespace dururo::vorn
