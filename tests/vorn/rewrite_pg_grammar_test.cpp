// Markers inside PostgreSQL's own expression forms (operators known by their
// text, OPERATOR(schema.op), literals of any type name, string
// continuations) are rewritten in place, byte for byte around them.
#include <gtest/gtest.h>

#include <string_view>

#include "rewrite_support.h"

namespace dururo::vorn {
namespace {

using testing_support::rewrite_or_error;

TEST(RewritePostgresGrammar, MarkersInsideNewFormsAreSplicedInPlace) {
  struct Case {
    std::string_view sql;
    std::string_view expected;
  };
  const Case cases[] = {
      {"SELECT p <-> point '(1,2)', grad(x * x, x) FROM t",
       "SELECT p <-> point '(1,2)', (x + x) FROM t"},
      {"SELECT a <-> grad(x * x, x) FROM t", "SELECT a <-> (x + x) FROM t"},
      {"SELECT grad(x * x, x)  -|-  r FROM t", "SELECT (x + x)  -|-  r FROM t"},
      {"SELECT @-@ grad(x * x, x) FROM t", "SELECT @-@ (x + x) FROM t"},
      {"SELECT a OPERATOR(pg_catalog.+) jvp(x * x, x, 2) FROM t",
       "SELECT a OPERATOR(pg_catalog.+) (2 * x + x * 2) FROM t"},
      {"SELECT jvp(x, x, int4range '[1,5)') FROM t", "SELECT (int4range '[1,5)') FROM t"},
      {"SELECT jvp(x, x, 'a'\n  'b') FROM t", "SELECT ('ab') FROM t"},
      {"SELECT 'a'\n  'b', grad(x * x, x) FROM t", "SELECT 'a'\n  'b', (x + x) FROM t"},
      {"SELECT ARRAY[[grad(x * x, x)], [y]] FROM t", "SELECT ARRAY[[(x + x)], [y]] FROM t"},
      {"SELECT grad(x * x, x) AT LOCAL FROM t", "SELECT (x + x) AT LOCAL FROM t"},
      {"SELECT json_object('k' VALUE grad(x * x, x), 'j' : y ABSENT ON NULL) FROM t",
       "SELECT json_object('k' VALUE (x + x), 'j' : y ABSENT ON NULL) FROM t"},
      {"SELECT JSON_VALUE(j, '$[$o]' PASSING grad(x * x, x) AS o DEFAULT jvp(x, x, 2) ON ERROR) "
       "FROM t",
       "SELECT JSON_VALUE(j, '$[$o]' PASSING (x + x) AS o DEFAULT (2) ON ERROR) FROM t"},
      {"SELECT xmlelement(name e, xmlattributes(grad(x * x, x) AS a)) FROM t",
       "SELECT xmlelement(name e, xmlattributes((x + x) AS a)) FROM t"},
      {"SELECT * FROM t, JSON_TABLE(j, '$' COLUMNS (a int PATH '$.a' DEFAULT grad(x * x, x) "
       "ON EMPTY)) jt",
       "SELECT * FROM t, JSON_TABLE(j, '$' COLUMNS (a int PATH '$.a' DEFAULT (x + x) ON EMPTY)) "
       "jt"},
      {"SELECT grad(x * x, x) BETWEEN SYMMETRIC 1 AND 2, s IS JSON OBJECT FROM t",
       "SELECT (x + x) BETWEEN SYMMETRIC 1 AND 2, s IS JSON OBJECT FROM t"},
      {"SELECT mleast(VARIADIC ARRAY[grad(x * x, x)]) FROM t",
       "SELECT mleast(VARIADIC ARRAY[(x + x)]) FROM t"},
      {"WITH d AS (DELETE FROM t WHERE grad(x * x, x) > 0 RETURNING *) SELECT * FROM d",
       "WITH d AS (DELETE FROM t WHERE (x + x) > 0 RETURNING *) SELECT * FROM d"},
      {"WITH RECURSIVE r(x) AS (SELECT grad(x * x, x) FROM t) CYCLE x SET c USING p "
       "SELECT * FROM r",
       "WITH RECURSIVE r(x) AS (SELECT (x + x) FROM t) CYCLE x SET c USING p SELECT * FROM r"},
      {"UPDATE t SET a[grad(x * x, x)] = jvp(x, x, 2), c.f = 1",
       "UPDATE t SET a[(x + x)] = (2), c.f = 1"},
      {"INSERT INTO t (c.f, a[1]) VALUES (grad(x * x, x), 1) ON CONFLICT (c) "
       "WHERE jvp(x, x, 2) > 0 DO NOTHING",
       "INSERT INTO t (c.f, a[1]) VALUES ((x + x), 1) ON CONFLICT (c) WHERE (2) > 0 DO NOTHING"},
      {"MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN DELETE RETURNING grad(x * x, x)",
       "MERGE INTO t USING s ON t.k = s.k WHEN MATCHED THEN DELETE RETURNING (x + x)"},
      {"SELECT * FROM ROWS FROM (f(grad(x * x, x)) AS (a int)) WITH ORDINALITY AS r",
       "SELECT * FROM ROWS FROM (f((x + x)) AS (a int)) WITH ORDINALITY AS r"},
      {"SELECT * FROM g(jvp(x, x, 2)) WITH ORDINALITY AS r(a int), ONLY u, v *",
       "SELECT * FROM g((2)) WITH ORDINALITY AS r(a int), ONLY u, v *"},
      {"SELECT (f(grad(x * x, x))).*, SUBSTRING(s SIMILAR jvp(x, x, 'a') ESCAPE '#') FROM t "
       "ORDER BY t.*",
       "SELECT (f((x + x))).*, SUBSTRING(s SIMILAR ('a') ESCAPE '#') FROM t ORDER BY t.*"},
      {"SELECT U&'!0061' UESCAPE '!', grad(x * x, x) FROM t",
       "SELECT U&'!0061' UESCAPE '!', (x + x) FROM t"},
      {"INSERT INTO t VALUES (1) ON CONFLICT ((grad(x * x, x)), lower(jvp(x, x, 2)) text_ops) "
       "DO NOTHING",
       "INSERT INTO t VALUES (1) ON CONFLICT (((x + x)), lower((2)) text_ops) DO NOTHING"},
      {"UPDATE t SET a = 1 RETURNING WITH (OLD AS o, NEW AS n) grad(x * x, x), o.*",
       "UPDATE t SET a = 1 RETURNING WITH (OLD AS o, NEW AS n) (x + x), o.*"},
      {"SELECT grad(x * x, x) ISNULL, y IS NOT DOCUMENT FROM t WHERE 1 = ANY (VALUES "
       "(jvp(x, x, 2)))",
       "SELECT (x + x) ISNULL, y IS NOT DOCUMENT FROM t WHERE 1 = ANY (VALUES ((2)))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewrite_or_error(c.sql, IdentifierRule::FoldLower, "postgres"), c.expected) << c.sql;
  }
}

// A marker whose own expression holds such an operator is refused like any
// operator without a differentiation rule.
TEST(RewritePostgresGrammar, CustomOperatorsHaveNoDerivative) {
  const std::string out =
      rewrite_or_error("SELECT grad(x <-> y, x) FROM t", IdentifierRule::FoldLower, "postgres");
  EXPECT_EQ(out.rfind("not implemented: ", 0), 0u) << out;
}

}  // namespace
}  // namespace dururo::vorn
