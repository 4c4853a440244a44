// Markers inside dialect-specific query forms (pipe steps, FROM-first
// queries, inline VALUES, SELECT INTO, FOR JSON, ClickHouse clauses) are
// rewritten in place, byte for byte around them, and the projection boundary
// holds across the names those forms publish.
#include <gtest/gtest.h>

#include <string_view>

#include "rewrite_support.h"

namespace dururo::vorn {
namespace {

using testing_support::DialectRewrite;
using testing_support::expect_rewrites;
using testing_support::rewrite_or_error;

TEST(RewriteQueryForms, MarkersInsideEachNewFormAreRewrittenInPlace) {
  const DialectRewrite cases[] = {
      {"bigquery", "FROM t\n|> WHERE grad(x * x, x) > 0", "FROM t\n|> WHERE (x + x) > 0"},
      {"bigquery", "FROM t |> SELECT grad(x * x, x) AS d", "FROM t |> SELECT (x + x) AS d"},
      {"bigquery", "FROM t |> EXTEND jvp(x * x, x, dx) AS d",
       "FROM t |> EXTEND (dx * x + x * dx) AS d"},
      {"bigquery", "FROM t |> AGGREGATE SUM(grad(x * x, x)) AS s GROUP BY g",
       "FROM t |> AGGREGATE SUM((x + x)) AS s GROUP BY g"},
      {"bigquery", "FROM t |> SET y = grad(x * x, x)", "FROM t |> SET y = (x + x)"},
      {"bigquery", "FROM t |> JOIN u ON grad(x * x, x) = u.k |> ORDER BY grad(x, x)",
       "FROM t |> JOIN u ON (x + x) = u.k |> ORDER BY (1.0)"},
      {"bigquery", "SELECT x FROM t |> UNION ALL (SELECT grad(x * x, x) FROM u)",
       "SELECT x FROM t |> UNION ALL (SELECT (x + x) FROM u)"},
      {"duckdb", "FROM t SELECT grad(x * x, x) WHERE x > 0", "FROM t SELECT (x + x) WHERE x > 0"},
      {"duckdb", "WITH c AS (FROM t SELECT x) FROM c SELECT grad(x * x, x)",
       "WITH c AS (FROM t SELECT x) FROM c SELECT (x + x)"},
      {"spark", "SELECT a FROM VALUES (grad(x * x, x), 2) AS v(a, b)",
       "SELECT a FROM VALUES ((x + x), 2) AS v(a, b)"},
      {"duckdb", "PIVOT t ON year USING sum(grad(x * x, x)) GROUP BY g",
       "PIVOT t ON year USING sum((x + x)) GROUP BY g"},
      {"postgres", "SELECT grad(x * x, x) INTO TEMP t FROM u", "SELECT (x + x) INTO TEMP t FROM u"},
      {"mssql", "SELECT grad(x * x, x) AS d FROM t FOR JSON PATH, ROOT('r')",
       "SELECT (x + x) AS d FROM t FOR JSON PATH, ROOT('r')"},
      {"clickhouse",
       "SELECT a FROM t SAMPLE 0.1 ARRAY JOIN grad(x * x, x) AS g PREWHERE grad(x, x) > 0 LIMIT 1 "
       "BY grad(x * x, x) SETTINGS s = 1 FORMAT JSON",
       "SELECT a FROM t SAMPLE 0.1 ARRAY JOIN (x + x) AS g PREWHERE (1.0) > 0 LIMIT 1 BY (x + x) "
       "SETTINGS s = 1 FORMAT JSON"},
      {"clickhouse",
       "WITH grad(x * x, x) AS d SELECT quantile(0.9)(grad(x * x, x)) FROM t WHERE x GLOBAL IN "
       "(grad(x, x)) ORDER BY a WITH FILL STEP grad(x * x, x) LIMIT 1 WITH TIES",
       "WITH (x + x) AS d SELECT quantile(0.9)((x + x)) FROM t WHERE x GLOBAL IN ((1.0)) ORDER BY "
       "a WITH FILL STEP (x + x) LIMIT 1 WITH TIES"},
      {"clickhouse", "SELECT grad(CAST(x AS Float64) * x, x), FROM t WHERE k = {k:UInt8}",
       "SELECT (x + CAST(x AS Float64)), FROM t WHERE k = {k:UInt8}"},
      {"duckdb",
       "SELECT [grad(x * y, x) FOR y IN l IF grad(y, x) = 0], sum(y) FILTER (grad(x, x) > 0)",
       "SELECT [(y) FOR y IN l IF (0.0) = 0], sum(y) FILTER ((1.0) > 0)"},
      {"bigquery", "SELECT AS STRUCT grad(x * x, x) AS d FROM t",
       "SELECT AS STRUCT (x + x) AS d FROM t"},
  };
  expect_rewrites(cases);
}

TEST(RewriteQueryForms, PipeStepsPublishComputedNames) {
  // y is x * x from an earlier step: treating it as a constant would give a
  // wrong derivative, so the rewrite is refused as for a derived table.
  for (std::string_view sql : {
           "FROM t |> EXTEND x * x AS y |> SELECT grad(y * x, x)",
           "FROM t |> SET y = x * x |> SELECT grad(y * x, x)",
           "FROM t |> AGGREGATE SUM(x) AS y GROUP BY x |> SELECT grad(y * x, x)",
           "FROM t |> SELECT x * 2 AS y |> AS s |> SELECT grad(s.y * x, x)",
       }) {
    std::string got = rewrite_or_error(sql, IdentifierRule::FoldLower, "bigquery");
    EXPECT_NE(got.find("grad does not see through the projection boundary"), std::string::npos)
        << sql << " -> " << got;
  }
  // A parametric aggregate is no call of its name on its arguments.
  EXPECT_NE(
      rewrite_or_error("SELECT grad(exp(2)(x), x) FROM t", IdentifierRule::FoldLower, "clickhouse")
          .find("this expression cannot be differentiated: `exp(2)(x)`"),
      std::string::npos);
  // So is a value named inside an expression, wherever the name is used.
  for (std::string_view sql : {"SELECT f(x * x AS y), grad(y * x, x) FROM t",
                               "SELECT grad(y * x, x) FROM (SELECT (x * x AS y), x FROM t)"}) {
    EXPECT_NE(rewrite_or_error(sql, IdentifierRule::FoldLower, "clickhouse")
                  .find("grad does not see through the projection boundary"),
              std::string::npos)
        << sql;
  }
  // A value named in ClickHouse's WITH is computed too.
  EXPECT_NE(rewrite_or_error("WITH x * x AS y SELECT grad(y * x, x) FROM t",
                             IdentifierRule::FoldLower, "clickhouse")
                .find("grad does not see through the projection boundary"),
            std::string::npos);
  // A plain column renamed through EXTEND is no boundary.
  EXPECT_EQ(rewrite_or_error("FROM t |> EXTEND x AS y |> SELECT grad(y * x, x)",
                             IdentifierRule::FoldLower, "bigquery"),
            "FROM t |> EXTEND x AS y |> SELECT (y)");
}

TEST(RewriteQueryForms, MarkersInsideDuckDbAndClickHouseFormsAreRewrittenInPlace) {
  const DialectRewrite cases[] = {
      {"duckdb", "SELECT d: grad(x * x, x) FROM f: t USING SAMPLE 10% (bernoulli)",
       "SELECT d: (x + x) FROM f: t USING SAMPLE 10% (bernoulli)"},
      {"duckdb", "SELECT COLUMNS(* REPLACE (grad(x * x, x) AS x)) FROM 'f.csv' TABLESAMPLE 1%",
       "SELECT COLUMNS(* REPLACE ((x + x) AS x)) FROM 'f.csv' TABLESAMPLE 1%"},
      {"duckdb", "SELECT * LIKE 'x%', list_filter(l, v -> v > grad(x * x, x)) FROM t",
       "SELECT * LIKE 'x%', list_filter(l, v -> v > (x + x)) FROM t"},
      {"duckdb",
       "MERGE INTO p USING s USING (id) WHEN MATCHED THEN UPDATE SET y = grad(x * x, x) WHEN NOT "
       "MATCHED THEN INSERT BY NAME RETURNING grad(x * x, x)",
       "MERGE INTO p USING s USING (id) WHEN MATCHED THEN UPDATE SET y = (x + x) WHEN NOT "
       "MATCHED THEN INSERT BY NAME RETURNING (x + x)"},
      {"duckdb", "INSERT INTO t BY NAME SELECT grad(x * x, x) AS y FROM u",
       "INSERT INTO t BY NAME SELECT (x + x) AS y FROM u"},
      {"clickhouse", "SELECT x > 0 ? grad(x * x, x) : jvp(x, x, dx), t.1 FROM t",
       "SELECT x > 0 ? (x + x) : (dx), t.1 FROM t"},
      {"clickhouse",
       "SELECT * REPLACE (grad(x * x, x) AS y) APPLY(v -> v + grad(x, x)) FROM t ORDER BY x WITH "
       "FILL INTERPOLATE (y AS grad(x * x, x))",
       "SELECT * REPLACE ((x + x) AS y) APPLY(v -> v + (1.0)) FROM t ORDER BY x WITH "
       "FILL INTERPOLATE (y AS (x + x))"},
      {"clickhouse", "SELECT CAST(grad(x * x, x), 'Float64') FROM t WHERE x IN tuple(grad(x, x))",
       "SELECT CAST((x + x), 'Float64') FROM t WHERE x IN tuple((1.0))"},
      {"clickhouse", "SELECT f(grad(x * x, x) AS d), (jvp(x, x, 2) AS e) * 2, from, to FROM t",
       "SELECT f((x + x) AS d), ((2) AS e) * 2, from, to FROM t"},
      {"clickhouse", "INSERT INTO FUNCTION file('f.csv') SELECT grad(x * x, x) FROM t",
       "INSERT INTO FUNCTION file('f.csv') SELECT (x + x) FROM t"},
      {"duckdb", "SELECT list_transform(l, lambda v: v * grad(x * x, x)) FROM t LIMIT 10%",
       "SELECT list_transform(l, lambda v: v * (x + x)) FROM t LIMIT 10%"},
  };
  expect_rewrites(cases);
  // A prefix alias computes a name like AS does; a column by position and a
  // conditional have no derivative.
  EXPECT_NE(rewrite_or_error("SELECT grad(y * x, x) FROM (SELECT y: x * x, x FROM t)",
                             IdentifierRule::FoldLower, "duckdb")
                .find("grad does not see through the projection boundary"),
            std::string::npos);
  EXPECT_NE(rewrite_or_error("SELECT list_transform(l, v -> grad(#1 * x, x)) FROM t",
                             IdentifierRule::FoldLower, "duckdb")
                .find("this expression cannot be differentiated: `#1`"),
            std::string::npos);
  EXPECT_NE(rewrite_or_error("SELECT grad(x > 0 ? x : 0, x) FROM t", IdentifierRule::CaseSensitive,
                             "clickhouse")
                .find("this expression cannot be differentiated: `x > 0 ? x : 0`"),
            std::string::npos);
}

}  // namespace
}  // namespace dururo::vorn
