#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "rewrite_support.h"
#include "vorn/rewrite/scope_aliases.h"

namespace dururo::vorn {
namespace {

using testing_support::parse_ok;

using Names = std::set<std::string>;
using Pairs = std::set<std::pair<std::string, std::string>>;

// The aliases the driver records for the statements of `text`.
std::tuple<Names, Pairs, Names> aliases_of(std::string_view text,
                                           std::string_view dialect = "generic") {
  ScopeAliases aliases;
  for (const sql::SqlStatement& s : parse_ok(text, dialect)) collect_statement_aliases(s, aliases);
  return {Names(aliases.computed.begin(), aliases.computed.end()),
          Pairs(aliases.qualified.begin(), aliases.qualified.end()),
          Names(aliases.pass_through.begin(), aliases.pass_through.end())};
}

TEST(ScopeAliases, RecordsComputedAliasesWithTheirScopes) {
  struct Case {
    std::string_view sql;
    Names computed;
    Pairs qualified;
    Names pass_through{};
    std::string_view dialect = "generic";
  };
  const Case cases[] = {
      {"SELECT a AS b, (t.a) AS c, x + 1 AS d, +a AS e FROM t", {"d", "e"}, {}},
      {"WITH C AS (SELECT a * b AS T FROM u) SELECT 1", {"t"}, {{"c", "t"}}},
      {"SELECT * FROM (SELECT x * 2 AS y FROM t) AS D", {"y"}, {{"d", "y"}}},
      {"SELECT * FROM (SELECT x * 2 AS y FROM t)", {"y"}, {}},
      // A derived table inside a CTE is scoped by its own alias, or by none.
      // Its `*` passes them through under the CTE's name.
      {"WITH c AS (SELECT * FROM (SELECT x * 2 AS y FROM t) AS d, (SELECT 1 AS z) ) SELECT 1",
       {"y", "z"},
       {{"d", "y"}},
       {"c"}},
      {"WITH a AS (SELECT 1 AS o), c AS (SELECT a.*, 2 AS p FROM a) SELECT * FROM c",
       {"o", "p"},
       {{"a", "o"}, {"c", "p"}},
       {"c"}},
      {"WITH c AS ((SELECT x * 2 AS y FROM t) UNION SELECT z + 1 AS w FROM u) SELECT 1",
       {"y", "w"},
       {{"c", "y"}, {"c", "w"}}},
      {"WITH c(k) AS (SELECT x * 2 AS y FROM t) SELECT 1", {"y"}, {{"c", "y"}}},
      {"SELECT * FROM t, LATERAL (SELECT x * 2 AS y) AS l", {"y"}, {{"l", "y"}}},
      {"SELECT 1 FROM t JOIN (SELECT x * 2 AS y FROM u) AS j ON true", {"y"}, {{"j", "y"}}},
      {"SELECT grad(x * x, x) AS dx FROM t", {"dx"}, {}},
      // Subqueries inside expressions are not visited.
      {"SELECT a FROM t WHERE a IN (SELECT b + 1 AS c FROM u)", {}, {}},
      {"SELECT (SELECT max(b) AS m FROM u) AS s FROM t", {"s"}, {}},
      // Derived tables inside nested joins are; a nested join's alias passes
      // their columns through.
      {"SELECT 1 FROM (t JOIN (SELECT x * 2 AS y FROM u) AS d ON true)", {"y"}, {{"d", "y"}}},
      {"SELECT 1 FROM ((SELECT 1 AS o) AS d JOIN u ON true) AS n", {"o"}, {{"d", "o"}}, {"n"}},
      {"SELECT x * 2 AS \"Total\", 1 AS total, 2 AS Gr\xC3\x96\xC3\x9F"
       "e FROM t",
       {"total",
        "gr\xC3\x96\xC3\x9F"
        "e"},
       {}},
      // One set for the whole text.
      {"SELECT 1 AS a; INSERT INTO t SELECT 2 AS b; SELECT 3 AS a; "
       "CREATE TABLE n AS SELECT 4 AS c; UPDATE t SET x = 1",
       {"a", "b", "c"},
       {}},
      // Every query a data-changing statement's markers can see.
      {"WITH c AS (SELECT x * 2 AS y) INSERT INTO t SELECT y + 1 AS z FROM c",
       {"y", "z"},
       {{"c", "y"}}},
      {"WITH c AS (SELECT x * 2 AS y) UPDATE t SET a = 1 FROM (SELECT 1 AS o) AS d, "
       "u JOIN (SELECT 2 AS p) AS e ON true",
       {"y", "o", "p"},
       {{"c", "y"}, {"d", "o"}, {"e", "p"}}},
      {"UPDATE t JOIN (SELECT x * 2 AS y) AS d ON true SET a = 1", {"y"}, {{"d", "y"}}},
      {"WITH c AS (SELECT x * 2 AS y) DELETE FROM t USING (SELECT 1 AS o) AS d",
       {"y", "o"},
       {{"c", "y"}, {"d", "o"}}},
      {"WITH c AS (SELECT x * 2 AS y) MERGE INTO t USING (SELECT 1 AS o) AS d ON true "
       "WHEN MATCHED THEN DELETE",
       {"y", "o"},
       {{"c", "y"}, {"d", "o"}}},
      // RETURNING and OUTPUT lists publish names as select lists do; in a
      // WITH entry, under the entry's name.
      {"UPDATE t SET a = 1 RETURNING a * 2 AS b, a AS c", {"b"}, {}},
      {"INSERT INTO t SELECT 1 AS o RETURNING x + 1 AS y", {"o", "y"}, {}},
      {"WITH u AS (DELETE FROM t RETURNING x * 2 AS y, *) SELECT 1",
       {"y"},
       {{"u", "y"}},
       {"u"},
       "postgres"},
      {"WITH u AS (INSERT INTO t VALUES (1) RETURNING -x AS y) SELECT 1",
       {"y"},
       {{"u", "y"}},
       {},
       "postgres"},
      {"CREATE VIEW v AS SELECT * FROM (SELECT 1 AS o) AS d", {"o"}, {{"d", "o"}}},
      {"EXPLAIN ANALYZE DELETE FROM t USING (SELECT 1 AS o) AS d", {"o"}, {{"d", "o"}}},
      {"CREATE INDEX i ON t (a)", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql));
    const auto [computed, qualified, pass_through] = aliases_of(c.sql, c.dialect);
    EXPECT_EQ(computed, c.computed);
    EXPECT_EQ(qualified, c.qualified);
    EXPECT_EQ(pass_through, c.pass_through);
  }
}

TEST(ScopeAliases, LongSetOperationChainDoesNotRecurse) {
  std::string text = "SELECT x + 0 AS a0 FROM t";
  for (int i = 1; i < 20000; ++i) text += " UNION ALL SELECT x AS b FROM t";
  text += " UNION ALL SELECT x + 1 AS z FROM t";
  const auto [computed, qualified, pass_through] = aliases_of(text);
  EXPECT_EQ(computed, (Names{"a0", "z"}));
  EXPECT_TRUE(qualified.empty());
  EXPECT_TRUE(pass_through.empty());
}

}  // namespace
}  // namespace dururo::vorn
