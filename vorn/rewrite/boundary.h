// The projection-boundary check: a marker must not differentiate through a
// name that a query of the same text computes in its select list.
#pragma once

#include <optional>
#include <vector>

#include "sql/ast.h"
#include "sql/tree.h"
#include "vorn/colref.h"
#include "vorn/error.h"
#include "vorn/rewrite/scope_aliases.h"

namespace dururo::vorn {

// Collects the column references of an expression in walk order, subqueries
// included; a column met twice is collected twice.
class ColumnCollector final : public sql::SyntaxWalker<EngineError> {
 public:
  sql::WalkControl<EngineError> enter_expression(const sql::SqlExpression& expression) override;

  std::vector<ColRef> columns;
};

void collect_columns(const sql::SqlExpression& expression, ColumnCollector& collector);

// A ProjectionBoundary error when the marker's first argument refers to a
// computed alias of `aliases` (other than the marker's variable); none
// otherwise, also for markers whose arguments are not all positional.
std::optional<EngineError> check_projection_boundary(const sql::CallExpression& call,
                                                     const ScopeAliases& aliases);

}  // namespace dururo::vorn
