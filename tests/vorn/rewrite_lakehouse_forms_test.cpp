// Markers inside the forms of BigQuery, Snowflake, Databricks, Spark and Hive
// (dashed table names, TABLE and MODEL arguments, IN UNNEST, struct types
// with colons, ...) are rewritten in place, byte for byte around them.
#include <gtest/gtest.h>

#include "rewrite_support.h"

namespace dururo::vorn {
namespace {

using testing_support::DialectRewrite;
using testing_support::expect_rewrites;

TEST(RewriteLakehouseForms, MarkersInsideEachNewFormAreRewrittenInPlace) {
  const DialectRewrite cases[] = {
      {"bigquery", "SELECT grad(x * x, x) FROM my-project-1.ds.t WHERE k IN UNNEST(@ks)",
       "SELECT (x + x) FROM my-project-1.ds.t WHERE k IN UNNEST(@ks)"},
      {"bigquery",
       "SELECT * FROM ML.PREDICT(MODEL m, (SELECT grad(x * x, x) AS g, EXTRACT(WEEK(MONDAY) FROM "
       "d) FROM t))",
       "SELECT * FROM ML.PREDICT(MODEL m, (SELECT (x + x) AS g, EXTRACT(WEEK(MONDAY) FROM "
       "d) FROM t))"},
      {"bigquery", "SELECT x FROM t WHERE grad(x * x, x) IN UNNEST([2, 4])",
       "SELECT x FROM t WHERE (x + x) IN UNNEST([2, 4])"},
      {"spark", "SELECT CAST(s AS STRUCT<a: INT>), grad(x * x, x) FROM t",
       "SELECT CAST(s AS STRUCT<a: INT>), (x + x) FROM t"},
      {"spark", "SELECT TRANSFORM(grad(x * x, x), y) USING 'cat' AS (a, b) FROM t",
       "SELECT TRANSFORM((x + x), y) USING 'cat' AS (a, b) FROM t"},
      {"hive", "FROM t MAP grad(x * x, x), y USING 'm' AS a, b",
       "FROM t MAP (x + x), y USING 'm' AS a, b"},
  };
  expect_rewrites(cases);
}

}  // namespace
}  // namespace dururo::vorn
