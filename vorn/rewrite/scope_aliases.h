// The computed select-list aliases of a text's queries: names under which a
// query publishes a value that is not a bare column.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "sql/ast.h"
#include "vorn/ascii.h"

namespace dururo::vorn {

struct StringPairHash {
  std::size_t operator()(const std::pair<std::string, std::string>& p) const {
    const std::size_t a = std::hash<std::string>{}(p.first);
    const std::size_t b = std::hash<std::string>{}(p.second);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// Names are ASCII-lower-cased, quote marks ignored.
struct ScopeAliases {
  // Every computed alias, whatever its scope.
  std::unordered_set<std::string> computed;
  // (CTE or derived-table name, alias) for computed aliases met inside one.
  std::unordered_set<std::pair<std::string, std::string>, StringPairHash> qualified;
  // CTE, derived-table and nested-join names whose columns pass through a
  // `*` (or a joined table) and so may carry any computed alias of the text
  // under their own name.
  std::unordered_set<std::string> pass_through;

  bool empty() const { return computed.empty() && qualified.empty(); }
};

// Records the computed aliases of `query`: its WITH entries (each under its
// own name), its body's select lists and derived tables, also inside
// parenthesised nested joins (each under its own alias, or none),
// its pipe steps, set-operation operands and parenthesised queries (under
// the enclosing scope). A scope whose select list has a `*` item, and an aliased nested
// join, is recorded as pass-through. Subqueries inside expressions are not
// visited.
void collect_scope_aliases(const sql::QueryExpression& query,
                           const std::optional<std::string>& scope, ScopeAliases& aliases);

// The computed aliases of every query a marker of `statement` can see: a
// query statement's, an INSERT's source, the WITH entries in front of a
// data-changing statement, the derived tables of UPDATE ... FROM, DELETE ...
// USING and MERGE ... USING, the query of CREATE TABLE/VIEW ... AS, and the
// statement under EXPLAIN. The RETURNING and OUTPUT lists of INSERT, UPDATE,
// DELETE and MERGE count as select lists, also where such a statement is a
// WITH entry (under the entry's name). Statements kept as text hold none.
void collect_statement_aliases(const sql::SqlStatement& statement, ScopeAliases& aliases);

// The same for one query body.
void collect_body_aliases(const sql::QueryBody& body, const std::optional<std::string>& scope,
                          ScopeAliases& aliases);

}  // namespace dururo::vorn
