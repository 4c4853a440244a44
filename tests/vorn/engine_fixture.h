// Shared helpers of the engine tests: parse a text under the generic
// dialect, print a tree, derive with a variable leaf.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/tree.h"
#include "vorn/colref.h"
#include "vorn/derivative.h"
#include "vorn/registry.h"

namespace dururo::vorn::testing {

inline const sql::ParserDialect& generic() {
  static const std::unique_ptr<sql::ParserDialect> d = sql::dialect_for_name("generic");
  return *d;
}

// The tree of `text`; fails the test when it does not parse.
inline sql::ExprPtr parse(std::string_view text) {
  auto r = sql::parse_one_expression(text, generic());
  if (auto* e = std::get_if<sql::ExprPtr>(&r)) return std::move(*e);
  ADD_FAILURE() << "does not parse: " << text << ": " << std::get<sql::ParseError>(r).to_text();
  return sql::make_expr(sql::LiteralValue{sql::LiteralKind::Null, "", false, {}, {}});
}

inline std::string print(const sql::SqlExpression& e) {
  return sql::render_sql(e);
}

// The printed derivative, or the error's full text.
inline std::string outcome(const Result<sql::ExprPtr>& r) {
  return r.ok() ? print(*r.value()) : r.error().to_text();
}

// Derivative of `expr` with respect to the column `wrt` under `rule`,
// printed, or the error's text. Checks that the input tree is unchanged.
inline std::string derive(std::string_view expr, std::string_view wrt,
                          IdentifierRule rule = IdentifierRule::FoldLower) {
  static const RuleRegistry registry = default_registry();
  const sql::ExprPtr e = parse(expr);
  const sql::ExprPtr w = parse(wrt);
  const sql::ExprPtr before = sql::clone(*e);
  const auto var = as_col_ref(*w);
  if (!var) {
    ADD_FAILURE() << "not a column: " << wrt;
    return {};
  }
  const VariableLeaf leaf(*var, rule);
  const std::string out = outcome(differentiate_expr(*e, leaf, registry));
  EXPECT_TRUE(sql::same_tree(*before, *e)) << "input changed by the derivative of " << expr;
  return out;
}

}  // namespace dururo::vorn::testing
