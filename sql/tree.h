// Generic operations over the syntax tree, all driven by each node's
// DURURO_PARTS enumeration: deep copies, equality (ignoring source spans),
// source spans of expressions, and the read-only and changing walks.
#pragma once

#include <optional>
#include <utility>

#include "sql/ast.h"

namespace dururo::sql {

// ---- walks

// What a hook answers: Proceed, or Stop carrying a value of type B. The first
// Stop ends the walk and becomes its result.
template <class B>
class WalkControl {
 public:
  static WalkControl proceed() { return WalkControl(); }
  static WalkControl stop(B value) { return WalkControl(std::move(value)); }
  bool is_stop() const { return value_.has_value(); }
  B& value() { return *value_; }
  std::optional<B> take() { return std::move(value_); }

 private:
  WalkControl() = default;
  explicit WalkControl(B v) : value_(std::move(v)) {}
  std::optional<B> value_;
};

// Read-only walker: every expression is offered to enter_expression before its
// parts are walked and to leave_expression after them. Parts are walked in
// field order, subqueries included.
template <class B>
class SyntaxWalker {
 public:
  virtual ~SyntaxWalker() = default;
  virtual WalkControl<B> enter_expression(const SqlExpression&) {
    return WalkControl<B>::proceed();
  }
  virtual WalkControl<B> leave_expression(const SqlExpression&) {
    return WalkControl<B>::proceed();
  }
};

// Changing walker: leave_expression may replace the visited expression in
// place (assign a new node to it); the walk does not descend into the
// replacement.
template <class B>
class SyntaxRewriter {
 public:
  virtual ~SyntaxRewriter() = default;
  virtual WalkControl<B> enter_expression(SqlExpression&) { return WalkControl<B>::proceed(); }
  virtual WalkControl<B> leave_expression(SqlExpression&) { return WalkControl<B>::proceed(); }
};

// The walks return the value of the first Stop, or nothing when the walk ran
// to the end. Every step runs under the stack-growth guard.
template <class B>
std::optional<B> walk_tree(const SqlStatement& statement, SyntaxWalker<B>& w);
template <class B>
std::optional<B> walk_tree(const QueryExpression& query, SyntaxWalker<B>& w);
template <class B>
std::optional<B> walk_tree(const SqlExpression& expression, SyntaxWalker<B>& w);
template <class B>
std::optional<B> rewrite_tree(SqlStatement& statement, SyntaxRewriter<B>& w);
template <class B>
std::optional<B> rewrite_tree(SqlExpression& expression, SyntaxRewriter<B>& w);

// ---- copies, equality, spans

// Independent owned deep copies.
ExprPtr clone(const SqlExpression& expression);
template <class T>
T deep_copy(const T& value);

// Structural equality ignoring every SourceSpan (for round-trip checks).
template <class T>
bool same_tree(const T& a, const T& b);

// The union of the known spans of the expression and its pieces; for a call
// written in the text it starts where the call's name starts.
SourceSpan expression_span(const SqlExpression& expression);

}  // namespace dururo::sql

#include "sql/tree_impl.h"  // template definitions
