// The marker rewrite hook: replaces each grad/jvp call met by a tree walk
// with its parenthesised derivative, inner markers first.
#pragma once

#include "sql/ast.h"
#include "sql/tree.h"
#include "vorn/error.h"
#include "vorn/identifier_rule.h"
#include "vorn/rewrite/scope_aliases.h"
#include "vorn/vorn.h"

namespace dururo::vorn {

class MarkerRewriter final : public sql::SyntaxRewriter<EngineError> {
 public:
  MarkerRewriter(const Vorn& engine, const ScopeAliases& aliases, IdentifierRule identifier_rule)
      : engine_(engine), aliases_(aliases), identifier_rule_(identifier_rule) {}

  // After a node's parts: a marker call is checked against the projection
  // boundary, validated, differentiated and replaced; the first failure
  // stops the walk and leaves the call in place.
  sql::WalkControl<EngineError> leave_expression(sql::SqlExpression& expression) override;

 private:
  const Vorn& engine_;
  const ScopeAliases& aliases_;
  IdentifierRule identifier_rule_;
};

}  // namespace dururo::vorn
