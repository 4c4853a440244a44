#include "sql/tree.h"

namespace dururo::sql {
namespace {

// Moves every non-null child expression that `value` reaches without passing
// through another owned node (a query, a FROM entry) into `out`. Those other
// nodes are released by their own destructors: their nesting is bounded by
// the parser, and the expressions inside them tear down the same way.
// A stack of detached children: the first few in place, more on the heap.
// Most nodes have a handful of children, so most teardowns allocate
// nothing.
class PendingChildren {
 public:
  bool empty() const { return size_ == 0 && spill_.empty(); }
  void push_back(ExprPtr child) {
    if (size_ < kInline) {
      inline_[size_++] = std::move(child);
    } else {
      spill_.push_back(std::move(child));
    }
  }
  ExprPtr pop() {
    if (!spill_.empty()) {
      ExprPtr child = std::move(spill_.back());
      spill_.pop_back();
      return child;
    }
    return std::move(inline_[--size_]);
  }

 private:
  static constexpr std::size_t kInline = 8;
  ExprPtr inline_[kInline];
  std::size_t size_ = 0;
  std::vector<ExprPtr> spill_;
};

struct DetachChildren {
  PendingChildren& out;

  template <class T>
  bool operator()(T& value) {
    if constexpr (std::is_same_v<T, ExprPtr>) {
      if (value != nullptr) out.push_back(std::move(value));
    } else if constexpr (!tree_detail::is_owner_v<T> && !tree_detail::Scalar<T>) {
      tree_detail::for_each_part(value, *this);
    }
    return false;
  }
};

}  // namespace

// A left-deep chain of a million operators would otherwise be released by a
// million nested destructor calls. The children are moved onto a work list
// instead, so each destructor below this one finds its node already empty.
SqlExpression::~SqlExpression() {
  // Columns and literals, most of any tree, hold no expressions.
  if (std::holds_alternative<PlainColumn>(node) || std::holds_alternative<LiteralValue>(node) ||
      std::holds_alternative<QualifiedColumn>(node))
    return;
  PendingChildren pending;
  DetachChildren detach{pending};
  detach(node);
  while (!pending.empty()) {
    ExprPtr child = pending.pop();
    detach(child->node);
  }
}

// Only the operands that are set operations themselves are unlinked: the
// chain runs through them, and everything else is bounded by the parser.
CombinedQuery::~CombinedQuery() {
  std::vector<BodyPtr> pending;
  auto detach = [&pending](CombinedQuery& combined) {
    for (BodyPtr* operand : {&combined.left, &combined.right}) {
      if (*operand != nullptr && std::holds_alternative<CombinedQuery>((*operand)->node)) {
        pending.push_back(std::move(*operand));
      }
    }
  };
  detach(*this);
  while (!pending.empty()) {
    BodyPtr body = std::move(pending.back());
    pending.pop_back();
    detach(std::get<CombinedQuery>(body->node));
  }
}

ExprPtr clone(const SqlExpression& expression) {
  return std::make_unique<SqlExpression>(deep_copy(expression));
}

SourceSpan expression_span(const SqlExpression& expression) {
  tree_detail::SpanUnion spans;
  spans(expression);
  return spans.span;
}

}  // namespace dururo::sql
