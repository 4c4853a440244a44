// Markers inside the forms of SQL Server, Teradata, Oracle and MySQL are
// rewritten in place, byte for byte around them, or refused as elsewhere.
#include <gtest/gtest.h>

#include <string_view>

#include "rewrite_support.h"

namespace dururo::vorn {
namespace {

using testing_support::DialectRewrite;
using testing_support::expect_rewrites;
using testing_support::rewrite_or_error;

TEST(RewriteVendorForms, MarkersInsideEachFormAreRewrittenInPlace) {
  const DialectRewrite cases[] = {
      {"mssql", "SELECT d = grad(x * x, x), @v = jvp(x * x, x, 2) FROM t",
       "SELECT d = (x + x), @v = (2 * x + x * 2) FROM t"},
      {"teradata", "SELECT grad(x * x, x) (FORMAT '9.99'), (grad(x * x, x) - d) DAY(4) FROM t",
       "SELECT (x + x) (FORMAT '9.99'), ((x + x) - d) DAY(4) FROM t"},
      {"teradata",
       "LOCKING ROW FOR ACCESS SEL NORMALIZE grad(x * x, x), p FROM t EXPAND ON p AS q BY "
       "INTERVAL '1' DAY FOR PERIOD(d, d + grad(x, x))",
       "LOCKING ROW FOR ACCESS SEL NORMALIZE (x + x), p FROM t EXPAND ON p AS q BY "
       "INTERVAL '1' DAY FOR PERIOD(d, d + (1.0))"},
      {"teradata",
       "USING (k INTEGER) UPDATE t SET y = grad(x * x, x) WHERE k = :k ELSE INSERT INTO t (y) "
       "VALUES (jvp(x * x, x, 2))",
       "USING (k INTEGER) UPDATE t SET y = (x + x) WHERE k = :k ELSE INSERT INTO t (y) "
       "VALUES ((2 * x + x * 2))"},
      {"teradata", "SELECT a FROM t SAMPLE WHEN grad(x * x, x) > 1 THEN 0.5 END",
       "SELECT a FROM t SAMPLE WHEN (x + x) > 1 THEN 0.5 END"},
      {"teradata",
       "SELECT SUM(n) FROM t GROUP BY TIME (MINUTES(15)) USING TIMECODE (grad(x * x, x))",
       "SELECT SUM(n) FROM t GROUP BY TIME (MINUTES(15)) USING TIMECODE ((x + x))"},
      {"teradata", "UPDATE t FROM u SET y = grad(x * x, x) WHERE t.k = u.k",
       "UPDATE t FROM u SET y = (x + x) WHERE t.k = u.k"},
      {"teradata", "SELECT grad(x * x, x) FROM (LOCATION = '/s3/b/' AUTHORIZATION = 'a') AS d",
       "SELECT (x + x) FROM (LOCATION = '/s3/b/' AUTHORIZATION = 'a') AS d"},
      {"oracle", "SELECT grad(x * x, x) FROM t PARTITION BY (t.k) RIGHT OUTER JOIN u ON t.k = u.k",
       "SELECT (x + x) FROM t PARTITION BY (t.k) RIGHT OUTER JOIN u ON t.k = u.k"},
      {"oracle", "UPDATE t SET y = grad(x * x, x) RETURNING y INTO :v",
       "UPDATE t SET y = (x + x) RETURNING y INTO :v"},
      {"mysql", "SELECT grad(x * x, x) FROM t WHERE a SOUNDS LIKE 'b'",
       "SELECT (x + x) FROM t WHERE a SOUNDS LIKE 'b'"},
  };
  expect_rewrites(cases);
}

// `y = x * 2` names a computed column of the derived table, so a marker
// outside that differentiates y must not read it as a plain column.
TEST(RewriteVendorForms, EqualsAliasesOfDerivedTablesAreComputedColumns) {
  EXPECT_EQ(
      rewrite_or_error("SELECT grad(y * x, x) FROM (SELECT y = x * 2, x FROM t) AS s",
                       IdentifierRule::CaseInsensitive, "mssql"),
      "projection boundary: `y` is a computed select-list alias of a CTE/derived table used as a "
      "non-differentiation term; grad does not see through the projection boundary \xE2\x80\x94 "
      "differentiate inside that CTE instead");
  // Through a plain column the alias is only a new name.
  EXPECT_EQ(rewrite_or_error("SELECT grad(y * x, x) FROM (SELECT y = x, x FROM t) AS s",
                             IdentifierRule::CaseInsensitive, "mssql"),
            "SELECT (y) FROM (SELECT y = x, x FROM t) AS s");
}

TEST(RewriteVendorForms, MarkersInsideTextKeptStatementsAreRefused) {
  EXPECT_EQ(
      rewrite_or_error("INSERT INTO t EXEC p @a = grad(x, x)", IdentifierRule::FoldLower, "mssql"),
      "parse error: failed to parse SQL: sql parser error: grad/jvp markers are not supported "
      "inside a EXEC statement at Line: 1, Column: 27");
}

TEST(RewriteVendorForms, MarkersInsideJsonSequenceAndHistoryForms) {
  const DialectRewrite cases[] = {
      {"mysql", "SELECT grad(x * x, x) MEMBER OF (j) FROM t",
       "SELECT (x + x) MEMBER OF (j) FROM t"},
      {"mssql", "SELECT NEXT VALUE FOR s OVER (ORDER BY grad(x * x, x)) FROM t",
       "SELECT NEXT VALUE FOR s OVER (ORDER BY (x + x)) FROM t"},
      {"mssql", "SELECT grad(x * x, x) FROM OPENJSON(@j) WITH (x INT '$.x') AS j",
       "SELECT (x + x) FROM OPENJSON(@j) WITH (x INT '$.x') AS j"},
      {"mssql", "SELECT x FROM t FOR SYSTEM_TIME BETWEEN grad(x * x, x) AND @b",
       "SELECT x FROM t FOR SYSTEM_TIME BETWEEN (x + x) AND @b"},
      {"oracle",
       "MERGE INTO t USING s ON (t.k = s.k) WHEN MATCHED THEN UPDATE SET v = 1 DELETE WHERE v > "
       "grad(x * x, x) WHEN NOT MATCHED THEN INSERT (v) VALUES (1) WHERE jvp(x * x, x, 2) > 0",
       "MERGE INTO t USING s ON (t.k = s.k) WHEN MATCHED THEN UPDATE SET v = 1 DELETE WHERE v > "
       "(x + x) WHEN NOT MATCHED THEN INSERT (v) VALUES (1) WHERE (2 * x + x * 2) > 0"},
      {"oracle", "SELECT x FROM t VERSIONS BETWEEN SCN grad(x * x, x) AND 5",
       "SELECT x FROM t VERSIONS BETWEEN SCN (x + x) AND 5"},
      {"oracle", "SELECT APPROX_RANK(PARTITION BY grad(x * x, x) ORDER BY c) FROM t",
       "SELECT APPROX_RANK(PARTITION BY (x + x) ORDER BY c) FROM t"},
      {"mssql", "SELECT PARSE(grad(x * x, x) AS INT USING 'en-US') FROM t",
       "SELECT PARSE((x + x) AS INT USING 'en-US') FROM t"},
      {"redshift", "MERGE INTO t USING s ON t.k = grad(x * x, x) REMOVE DUPLICATES",
       "MERGE INTO t USING s ON t.k = (x + x) REMOVE DUPLICATES"},
  };
  expect_rewrites(cases);
}

}  // namespace
}  // namespace dururo::vorn
