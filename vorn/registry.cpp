#include "vorn/registry.h"

#include <algorithm>
#include <utility>

#include "sql/tree.h"
#include "vorn/builders.h"

namespace dururo::vorn {

namespace {

using sql::ExprPtr;
using sql::SqlExpression;

ExprPtr copy(const SqlExpression& u) {
  return sql::clone(u);
}

ExprPtr one() {
  return number_literal(1.0);
}

ExprPtr call1(std::string_view name, ExprPtr arg) {
  std::vector<ExprPtr> args;
  args.push_back(std::move(arg));
  return call_expr(name, std::move(args));
}

// 1 / sqrt(1 - u * u)
ExprPtr asin_form(const SqlExpression& u) {
  return div_expr(one(), call1("sqrt", sub_expr(one(), mul_expr(copy(u), copy(u)))));
}

ExprPtr sin_rule(const SqlExpression& u) {
  return call1("cos", copy(u));
}
ExprPtr cos_rule(const SqlExpression& u) {
  return neg_expr(call1("sin", copy(u)));
}
ExprPtr tan_rule(const SqlExpression& u) {
  ExprPtr c = call1("cos", copy(u));
  ExprPtr c2 = sql::clone(*c);
  return div_expr(one(), mul_expr(std::move(c), std::move(c2)));
}
ExprPtr asin_rule(const SqlExpression& u) {
  return asin_form(u);
}
ExprPtr acos_rule(const SqlExpression& u) {
  return neg_expr(asin_form(u));
}
ExprPtr atan_rule(const SqlExpression& u) {
  return div_expr(one(), add_expr(one(), mul_expr(copy(u), copy(u))));
}
ExprPtr exp_rule(const SqlExpression& u) {
  return call1("exp", copy(u));
}
ExprPtr ln_rule(const SqlExpression& u) {
  return div_expr(one(), copy(u));
}
ExprPtr log2_rule(const SqlExpression& u) {
  return div_expr(one(), mul_expr(copy(u), number_literal(0.6931471805599453)));
}
ExprPtr log10_rule(const SqlExpression& u) {
  return div_expr(one(), mul_expr(copy(u), number_literal(2.302585092994046)));
}
ExprPtr sqrt_rule(const SqlExpression& u) {
  return div_expr(one(), mul_expr(number_literal(2.0), call1("sqrt", copy(u))));
}
ExprPtr sinh_rule(const SqlExpression& u) {
  return call1("cosh", copy(u));
}
ExprPtr cosh_rule(const SqlExpression& u) {
  return call1("sinh", copy(u));
}
ExprPtr tanh_rule(const SqlExpression& u) {
  ExprPtr t = call1("tanh", copy(u));
  ExprPtr t2 = sql::clone(*t);
  return sub_expr(one(), mul_expr(std::move(t), std::move(t2)));
}
ExprPtr abs_rule(const SqlExpression& u) {
  return abs_derivative(copy(u));
}

// A built-in rule: stateless, never fails.
template <ExprPtr (*Body)(const SqlExpression&)>
class BuiltinRule final : public UnaryRule {
 public:
  Result<ExprPtr> apply(const SqlExpression& u) const override { return Body(u); }
};

template <ExprPtr (*Body)(const SqlExpression&)>
void add_rule(RuleRegistry& registry, std::string_view name) {
  registry.insert_or_assign(std::string(name), std::make_shared<const BuiltinRule<Body>>());
}

}  // namespace

RuleRegistry default_registry() {
  RuleRegistry r;
  r.reserve(15);
  add_rule<sin_rule>(r, "sin");
  add_rule<cos_rule>(r, "cos");
  add_rule<tan_rule>(r, "tan");
  add_rule<asin_rule>(r, "asin");
  add_rule<acos_rule>(r, "acos");
  add_rule<atan_rule>(r, "atan");
  add_rule<exp_rule>(r, "exp");
  add_rule<ln_rule>(r, "ln");
  add_rule<log2_rule>(r, "log2");
  add_rule<log10_rule>(r, "log10");
  add_rule<sqrt_rule>(r, "sqrt");
  add_rule<sinh_rule>(r, "sinh");
  add_rule<cosh_rule>(r, "cosh");
  add_rule<tanh_rule>(r, "tanh");
  add_rule<abs_rule>(r, "abs");
  return r;
}

std::vector<std::string> sorted_rule_names(const RuleRegistry& registry) {
  std::vector<std::string> names;
  names.reserve(registry.size());
  for (const auto& entry : registry) names.push_back(entry.first);
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned values.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dururo::vorn
