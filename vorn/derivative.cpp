#include "vorn/derivative.h"

#include <cmath>
#include <utility>

#include "sql/printer.h"
#include "sql/stack_guard.h"
#include "sql/tree.h"
#include "vorn/ascii.h"
#include "vorn/builders.h"
#include "vorn/dag.h"

namespace dururo::vorn {

using dag::Graph;
using dag::Node;
using sql::ExprPtr;
using sql::InfixOperator;
using sql::SqlExpression;

namespace {

// ---------------------------------------------------------------- messages

EngineError unsupported(std::string message) {
  return EngineError{ErrorKind::Unsupported, std::move(message)};
}

// The refusal of the fragment `printed`.
EngineError msg_not_differentiable(const std::string& printed) {
  std::string m = "this expression cannot be differentiated: `";
  m += printed;
  m += "`. ";
  m += SUPPORTED_SUMMARY;
  m += "; CASE, comparisons, subqueries, window functions, and string/temporal expressions are "
       "not differentiable";
  return unsupported(std::move(m));
}

EngineError msg_not_differentiable(const SqlExpression& e) {
  return msg_not_differentiable(sql::render_sql(e));
}

EngineError msg_cast_not_numeric(const sql::SqlType& type) {
  return unsupported("differentiation through a cast to non-numeric type `" +
                     sql::render_sql(type) + "` is not supported");
}

EngineError msg_no_col_ref() {
  return EngineError{ErrorKind::Internal, "column expr yielded no ColRef"};
}

EngineError msg_operator(InfixOperator op) {
  std::string m = "the operator `";
  m += sql::render_sql(op);
  m += "` is not differentiable. ";
  m += SUPPORTED_SUMMARY;
  return unsupported(std::move(m));
}

EngineError msg_qualified_call(const sql::CallExpression& call) {
  return unsupported("cannot differentiate the call `" + sql::render_sql(call) +
                     "`: only an unqualified function name has a differentiation rule (a "
                     "schema-qualified or otherwise complex name is left alone)");
}

EngineError msg_non_positional(const std::string& key) {
  return unsupported("function `" + key +
                     "` has non-positional arguments, which are not differentiable");
}

EngineError msg_power_arity(const std::string& key) {
  return unsupported(key + "() expects exactly two arguments");
}

EngineError msg_power_both() {
  return unsupported(
      "cannot differentiate `power(base, exponent)` when both the base and the exponent depend "
      "on the differentiation variable; vorn handles it only when one side is a constant (e.g. "
      "`power(x, 2)` or `power(2, x)`). For the general u^v case, rewrite it as "
      "`exp(exponent * ln(base))` when the base is positive");
}

EngineError msg_rule_arity(const std::string& key, std::size_t count) {
  return unsupported("no differentiation rule for `" + key + "` with " + std::to_string(count) +
                     " arguments: the built-in function rules are unary, and `power` is the "
                     "only two-argument rule");
}

EngineError msg_no_rule(const std::string& key) {
  std::string m = "no differentiation rule for function `";
  m += key;
  m += "`. ";
  m += SUPPORTED_SUMMARY;
  m += ". Register a custom rule with `Vorn::register(\"";
  m += key;
  m += "\", ...)`";
  return unsupported(std::move(m));
}

// ---------------------------------------------------------------- helpers

// Parentheses and unary plus signs do not change a derivative.
const SqlExpression* strip(const SqlExpression* e) {
  for (;;) {
    if (const auto* p = e->as<sql::ParenExpression>()) {
      e = p->inner.get();
    } else if (const auto* u = e->as<sql::UnaryOperation>();
               u != nullptr && u->op == sql::UnaryOperator::Plus) {
      e = u->operand.get();
    } else {
      return e;
    }
  }
}

using Derived = Result<const Node*>;

Derived differentiate_node(Graph& g, const SqlExpression& expression, const LeafRule& leaf,
                           const RuleRegistry& registry);

// One recursive step of the derivative, on a grown stack when this one runs low.
Derived derive(Graph& g, const SqlExpression& e, const LeafRule& leaf,
               const RuleRegistry& registry) {
  return sql::with_stack_guard([&]() { return differentiate_node(g, e, leaf, registry); });
}

// Combines the operands' derivatives dl and dr of `left op right`. The
// operands enter the result as nodes of the input, so a term that keeps one
// costs no copy, and a term that is dropped costs nothing.
Derived combine(Graph& g, const SqlExpression& left, InfixOperator op, const SqlExpression& right,
                const Node* dl, const Node* dr) {
  switch (op) {
    case InfixOperator::Plus:
      return g.add(dl, dr);
    case InfixOperator::Minus:
      return g.sub(dl, dr);
    case InfixOperator::Multiply:
      return g.add(g.mul(dl, g.input(right)), g.mul(g.input(left), dr));
    case InfixOperator::Divide: {
      const Node* numerator = g.sub(g.mul(dl, g.input(right)), g.mul(g.input(left), dr));
      return g.div_by_square(numerator, g.input(right));
    }
    default:
      return msg_operator(op);
  }
}

Derived differentiate_power(Graph& g, const std::vector<const SqlExpression*>& args,
                            const std::string& key, const LeafRule& leaf,
                            const RuleRegistry& registry) {
  if (args.size() != 2) return msg_power_arity(key);
  const SqlExpression& base = *args[0];
  const SqlExpression& exponent = *args[1];
  const auto c = constant_value(base);
  const auto k = constant_value(exponent);
  if (k) {
    auto db = derive(g, base, leaf, registry);
    if (!db) return db;
    if (Graph::is_zero(db.value())) return g.number(0.0);
    auto lk = g.checked_number(*k);
    if (!lk) return lk;
    auto lk1 = g.checked_number(*k - 1.0);
    if (!lk1) return lk1;
    if (*k == 0.0) return g.number(0.0);
    const Node* p = g.call("power", g.input(base), lk1.value());
    return g.mul(g.mul(lk.value(), p), db.value());
  }
  if (c) {
    auto de = derive(g, exponent, leaf, registry);
    if (!de) return de;
    if (Graph::is_zero(de.value())) return g.number(0.0);
    const double ln_c = std::log(*c);
    auto l = g.checked_number(ln_c);
    if (!l) return l;
    if (ln_c == 0.0) return g.number(0.0);
    const Node* p = g.call("power", g.input(base), g.input(exponent));
    return g.mul(g.mul(p, l.value()), de.value());
  }
  return msg_power_both();
}

Derived differentiate_binary(Graph& g, const SqlExpression& left, InfixOperator op,
                             const SqlExpression& right, const LeafRule& leaf,
                             const RuleRegistry& registry) {
  // A chain such as x + x + ... + x parses into a tree as deep as it is long,
  // down its left operands. Walk that spine in a loop: differentiate its
  // bottom operand, then combine upwards, level by level, with each right
  // operand's derivative. The order of work, and so of errors, is that of the
  // plain recursion: the left operand, the right one, then the operator.
  if (!strip(&left)->is<sql::BinaryOperation>()) {  // no chain: the plain rule
    auto dl = derive(g, left, leaf, registry);
    if (!dl) return dl;
    auto dr = derive(g, right, leaf, registry);
    if (!dr) return dr;
    return combine(g, left, op, right, dl.value(), dr.value());
  }
  struct Level {
    const SqlExpression* left;
    InfixOperator op;
    const SqlExpression* right;
  };
  std::vector<Level> spine;
  spine.push_back({&left, op, &right});
  const SqlExpression* bottom = &left;
  for (;;) {
    const auto* b = strip(bottom)->as<sql::BinaryOperation>();
    if (b == nullptr) break;
    spine.push_back({b->left.get(), b->op, b->right.get()});
    bottom = b->left.get();
  }

  auto acc = derive(g, *bottom, leaf, registry);
  if (!acc) return acc;
  const Node* dl = acc.value();
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    auto dr = derive(g, *it->right, leaf, registry);
    if (!dr) return dr;
    auto combined = combine(g, *it->left, it->op, *it->right, dl, dr.value());
    if (!combined) return combined;
    dl = combined.value();
  }
  return dl;
}

// Whether an ordered-set aggregate reads a value that depends on the
// variable through its WITHIN GROUP ordering: percentile_cont(0.5) WITHIN
// GROUP (ORDER BY x) is a median of x, so a constant argument does not make
// the call constant. No rule covers such a call.
Result<bool> ordering_depends(Graph& g, const sql::CallExpression& call, const LeafRule& leaf,
                              const RuleRegistry& registry) {
  for (const sql::OrderByItem& item : call.within_group) {
    if (!item.expr) continue;
    auto d = derive(g, *item.expr, leaf, registry);
    if (!d) return std::move(d).error();
    if (!Graph::is_zero(d.value())) return true;
  }
  return false;
}

Derived differentiate_call(Graph& g, const sql::CallExpression& call, const LeafRule& leaf,
                           const RuleRegistry& registry) {
  // f(params)(args) is a parametric aggregate, not f(args): no rule fits it.
  if (call.parameters) return msg_not_differentiable(sql::render_sql(call));
  if (call.name.parts_.size() != 1) return msg_qualified_call(call);
  const std::string key = function_name_key(call.name.parts_.front());
  const auto args = positional_args(call);
  if (!args) return msg_non_positional(key);
  if (key == "pow" || key == "power") return differentiate_power(g, *args, key, leaf, registry);
  if (args->size() != 1) return msg_rule_arity(key, args->size());

  const SqlExpression& u = *args->front();
  auto du = derive(g, u, leaf, registry);
  if (!du) return du;
  if (Graph::is_zero(du.value())) {
    auto ordered = ordering_depends(g, call, leaf, registry);
    if (!ordered) return std::move(ordered).error();
    if (ordered.value()) return msg_not_differentiable(sql::render_sql(call));
    return g.number(0.0);
  }
  const UnaryRule* rule = registry.find(key);
  if (rule == nullptr) return msg_no_rule(key);
  auto f = rule->apply_in(g, u);
  if (!f) return f;
  return g.mul(f.value(), du.value());
}

Derived differentiate_node(Graph& g, const SqlExpression& expression, const LeafRule& leaf,
                           const RuleRegistry& registry) {
  const SqlExpression& e = *strip(&expression);

  if (const auto* u = e.as<sql::UnaryOperation>()) {
    if (u->op != sql::UnaryOperator::Minus) return msg_not_differentiable(e);
    auto d = derive(g, *u->operand, leaf, registry);
    if (!d) return d;
    return g.neg(d.value());
  }
  if (e.is<sql::PlainColumn>() || e.is<sql::QualifiedColumn>()) {
    auto ref = as_col_ref(e);
    if (!ref) return msg_no_col_ref();
    return leaf.in_graph(g, *ref);
  }
  if (e.is<sql::LiteralValue>()) return g.number(0.0);
  if (const auto* c = e.as<sql::CastExpression>()) {
    if (!is_numeric_type(c->type)) return msg_cast_not_numeric(c->type);
    auto inner = derive(g, *c->expr, leaf, registry);
    if (!inner) return inner;
    return g.cast_like(*c, inner.value());
  }
  if (const auto* b = e.as<sql::BinaryOperation>()) {
    return differentiate_binary(g, *b->left, b->op, *b->right, leaf, registry);
  }
  if (const auto* call = e.as<sql::CallExpression>()) {
    return differentiate_call(g, *call, leaf, registry);
  }
  return msg_not_differentiable(e);
}

}  // namespace

// ---------------------------------------------------------------- public

std::string function_name_key(const sql::SqlIdentifier& name) {
  return ascii_lower(name.text);
}

std::optional<std::vector<const SqlExpression*>> positional_args(const sql::CallExpression& call) {
  const sql::CallArguments& list = call.arguments;
  if (list.form != sql::ArgumentsForm::List) return std::nullopt;
  std::vector<const SqlExpression*> out;
  out.reserve(list.args.size());
  for (const sql::CallArgument& arg : list.args) {
    const bool named = arg.name.has_value() || arg.named_op != sql::NamedArgOperator::None;
    if (named || arg.form != sql::ArgumentForm::Plain || arg.expr == nullptr) return std::nullopt;
    out.push_back(arg.expr.get());
  }
  return out;
}

Result<const Node*> differentiate_in(Graph& graph, const SqlExpression& expression,
                                     const LeafRule& leaf, const RuleRegistry& registry) {
  return differentiate_node(graph, expression, leaf, registry);
}

namespace {

// A derivative of the graph as a tree of its own.
Result<ExprPtr> as_tree(Result<const Node*> d) {
  if (!d) return std::move(d).error();
  return Graph::materialize(d.value());
}

}  // namespace

Result<ExprPtr> differentiate_expr(const SqlExpression& expression, const LeafRule& leaf,
                                   const RuleRegistry& registry) {
  Graph graph;
  return as_tree(differentiate_node(graph, expression, leaf, registry));
}

Result<ExprPtr> differentiate_binary(const SqlExpression& left, InfixOperator op,
                                     const SqlExpression& right, const LeafRule& leaf,
                                     const RuleRegistry& registry) {
  Graph graph;
  return as_tree(differentiate_binary(graph, left, op, right, leaf, registry));
}

Result<ExprPtr> differentiate_call(const sql::CallExpression& call, const LeafRule& leaf,
                                   const RuleRegistry& registry) {
  Graph graph;
  return as_tree(differentiate_call(graph, call, leaf, registry));
}

}  // namespace dururo::vorn
