// Markers inside the query forms of BigQuery, Snowflake, Databricks, Spark,
// Hive, SQLite and the generic dialect (set operations by name, row pattern
// options and subsets, object literals, bare VALUES, ...) are rewritten in
// place, byte for byte around them.
#include <gtest/gtest.h>

#include "rewrite_support.h"

namespace dururo::vorn {
namespace {

using testing_support::DialectRewrite;
using testing_support::expect_rewrites;

TEST(RewriteQueryBreadthForms, MarkersInsideEachNewFormAreRewrittenInPlace) {
  const DialectRewrite cases[] = {
      {"bigquery",
       "SELECT grad(x * x, x) AS d FROM t FULL OUTER UNION ALL BY NAME ON (d) SELECT 1 AS d",
       "SELECT (x + x) AS d FROM t FULL OUTER UNION ALL BY NAME ON (d) SELECT 1 AS d"},
      {"bigquery", "SELECT 1 AS d UNION ALL STRICT CORRESPONDING SELECT grad(x * x, x) AS d FROM t",
       "SELECT 1 AS d UNION ALL STRICT CORRESPONDING SELECT (x + x) AS d FROM t"},
      {"bigquery",
       "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x MEASURES SUM(grad(x * x, x)) AS s PATTERN (a | "
       "b+) DEFINE a AS x > 0, b AS TRUE OPTIONS (use_longest_match = grad(x, x) > 0))",
       "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x MEASURES SUM((x + x)) AS s PATTERN (a | "
       "b+) DEFINE a AS x > 0, b AS TRUE OPTIONS (use_longest_match = (1.0) > 0))"},
      {"generic",
       "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x PATTERN (a b+) SUBSET u = (a, b) DEFINE b AS "
       "grad(x * x, x) > 0)",
       "SELECT * FROM t MATCH_RECOGNIZE (ORDER BY x PATTERN (a b+) SUBSET u = (a, b) DEFINE b AS "
       "(x + x) > 0)"},
      {"snowflake", "SELECT {'d': grad(x * x, x), 'v': x} FROM t",
       "SELECT {'d': (x + x), 'v': x} FROM t"},
      {"snowflake", "SELECT x, grad(x * x, x), FROM t", "SELECT x, (x + x), FROM t"},
      {"databricks", "SELECT * FROM VALUES grad(x * x, x), 2 AS v(x)",
       "SELECT * FROM VALUES (x + x), 2 AS v(x)"},
      {"hive", "SELECT a, SUM(grad(x * x, x)) FROM t GROUP BY a, b GROUPING SETS ((a), ())",
       "SELECT a, SUM((x + x)) FROM t GROUP BY a, b GROUPING SETS ((a), ())"},
      {"databricks", "INSERT INTO t REPLACE WHERE grad(x * x, x) > 0 SELECT grad(x, x) FROM s",
       "INSERT INTO t REPLACE WHERE (x + x) > 0 SELECT (1.0) FROM s"},
      {"spark", "INSERT INTO t BY NAME SELECT grad(x * x, x) AS d FROM s",
       "INSERT INTO t BY NAME SELECT (x + x) AS d FROM s"},
  };
  expect_rewrites(cases);
}

}  // namespace
}  // namespace dururo::vorn
