// The derivative walk: printed derivatives and error texts, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace dururo::vorn {
namespace {

using testing::derive;
using testing::parse;
using testing::print;

struct Case {
  const char* expr;
  const char* expected;
};

constexpr std::string_view kSummary =
    "vorn differentiates the operators + - * /, unary calls to "
    "sin/cos/tan/asin/acos/atan/exp/ln/log2/log10/sqrt/sinh/cosh/tanh/abs, power(...) with a "
    "constant base or exponent, casts to a numeric type, and column/literal leaves";

std::string not_differentiable(const std::string& fragment) {
  return "not implemented: this expression cannot be differentiated: `" + fragment + "`. " +
         std::string(kSummary) +
         "; CASE, comparisons, subqueries, window functions, and string/temporal expressions "
         "are not differentiable";
}

TEST(Derivative, PrintsTheDerivativeWithRespectToX) {
  const std::vector<Case> cases = {
      // sums, products, quotients and the builders' simplifications
      {"x * x", "x + x"},
      {"x * x * x", "(x + x) * x + x * x"},
      {"x * x - x * x", "x + x - (x + x)"},
      {"-(x * x)", "-(x + x)"},
      {"1 - x", "-1.0"},
      {"x - 2 * x", "1.0 - 2"},
      {"x / y", "CAST(y AS DOUBLE) / (y * y)"},
      {"y / x", "CAST(-y AS DOUBLE) / (x * x)"},
      {"x / (x + 1)", "CAST((x + 1) - x AS DOUBLE) / ((x + 1) * (x + 1))"},
      {"x + y + x", "1.0 + 1.0"},
      {"3 * x + 2", "3"},
      // leaves, signs and parentheses
      {"x", "1.0"},
      {"y", "0.0"},
      {"'abc'", "0.0"},
      {"NULL", "0.0"},
      {"TRUE", "0.0"},
      {"-x", "-1.0"},
      {"+x", "1.0"},
      {"((x))", "1.0"},
      {"-y", "0.0"},
      {"- -x", "1.0"},
      {"X", "1.0"},
      // the fifteen rules applied to x
      {"sin(x)", "cos(x)"},
      {"cos(x)", "-sin(x)"},
      {"tan(x)", "CAST(1.0 AS DOUBLE) / (cos(x) * cos(x))"},
      {"asin(x)", "CAST(1.0 AS DOUBLE) / sqrt(1.0 - x * x)"},
      {"acos(x)", "-(CAST(1.0 AS DOUBLE) / sqrt(1.0 - x * x))"},
      {"atan(x)", "CAST(1.0 AS DOUBLE) / (1.0 + x * x)"},
      {"exp(x)", "exp(x)"},
      {"ln(x)", "CAST(1.0 AS DOUBLE) / x"},
      {"log2(x)", "CAST(1.0 AS DOUBLE) / (x * 0.6931471805599453)"},
      {"log10(x)", "CAST(1.0 AS DOUBLE) / (x * 2.302585092994046)"},
      {"sqrt(x)", "CAST(1.0 AS DOUBLE) / (2.0 * sqrt(x))"},
      {"sinh(x)", "cosh(x)"},
      {"cosh(x)", "sinh(x)"},
      {"tanh(x)", "1.0 - tanh(x) * tanh(x)"},
      {"abs(x)",
       "CASE WHEN x > 0.0 THEN 1.0 WHEN x < 0.0 THEN -1.0 WHEN x = 0.0 THEN 0.0 ELSE CAST(NULL AS "
       "DOUBLE) END"},
      // chain rule: the inner derivative on the right, copies of the argument as written
      {"sin(x * x)", "cos(x * x) * (x + x)"},
      {"cos(x * x)", "-sin(x * x) * (x + x)"},
      {"sin(2 * x)", "cos(2 * x) * 2"},
      {"asin(x + 1)", "CAST(1.0 AS DOUBLE) / sqrt(1.0 - (x + 1) * (x + 1))"},
      {"abs(x * x)",
       "CASE WHEN x * x > 0.0 THEN 1.0 WHEN x * x < 0.0 THEN -1.0 WHEN x * x = 0.0 THEN 0.0 ELSE "
       "CAST(NULL AS DOUBLE) END * (x + x)"},
      {"exp(sin(x))", "exp(sin(x)) * cos(x)"},
      // names: case-folded, quote marks ignored, clauses neither read nor kept
      {"SIN(x)", "cos(x)"},
      {"\"Sin\"(x)", "cos(x)"},
      {"sin(x) OVER (ORDER BY t)", "cos(x)"},
      {"sum(DISTINCT y)", "0.0"},
      // a zero inner derivative skips the lookup, whatever the name
      {"sin(y)", "0.0"},
      {"log(y)", "0.0"},
      {"foo(2)", "0.0"},
      // power with a constant side
      {"power(x, 3)", "3.0 * power(x, 2.0)"},
      {"POW(x, 3)", "3.0 * power(x, 2.0)"},
      {"power(x, 1)", "power(x, 0.0)"},
      {"power(x, 0)", "0.0"},
      {"power(x * x, -0.0)", "0.0"},
      {"power(x + 1, 2)", "2.0 * power(x + 1, 1.0)"},
      {"power(x, 0.5)", "0.5 * power(x, -0.5)"},
      {"power(x, -1)", "-1.0 * power(x, -2.0)"},
      {"power(x, (2))", "2.0 * power(x, 1.0)"},
      {"power(x, CAST(3 AS INT))", "3.0 * power(x, 2.0)"},
      {"power(x * x, 2)", "2.0 * power(x * x, 1.0) * (x + x)"},
      {"power(2, x)", "power(2, x) * 0.6931471805599453"},
      {"power(2, x * x)", "power(2, x * x) * 0.6931471805599453 * (x + x)"},
      {"power(2, 3)", "0.0"},
      {"power(1, x)", "0.0"},  // ln 1 = 0
      {"power(1.0, x * x)", "0.0"},
      {"power(2, 1e999)", "0.0"},
      // casts keep their form, type and flags; the inner derivative is not simplified
      {"CAST(x AS INT)", "CAST(1.0 AS INT)"},
      {"CAST(y AS INT)", "CAST(0.0 AS INT)"},
      {"x::DOUBLE", "1.0::DOUBLE"},
      {"TRY_CAST(x AS DOUBLE)", "TRY_CAST(1.0 AS DOUBLE)"},
      {"CAST(x * x AS DECIMAL(10,2))", "CAST(x + x AS DECIMAL(10,2))"},
      {"CAST(x AS DOUBLE) * x", "x + CAST(x AS DOUBLE)"},  // CAST(1.0 AS DOUBLE) counts as one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(derive(c.expr, "x"), c.expected) << c.expr;
  }
}

TEST(Derivative, RefusesWhatItCannotDifferentiate) {
  const std::string rule_note =
      ": the built-in function rules are unary, and `power` is the only two-argument rule";
  const std::string power_both =
      "not implemented: cannot differentiate `power(base, exponent)` when both the base and the "
      "exponent depend on the differentiation variable; vorn handles it only when one side is a "
      "constant (e.g. `power(x, 2)` or `power(2, x)`). For the general u^v case, rewrite it as "
      "`exp(exponent * ln(base))` when the base is positive";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CASE WHEN x > 0 THEN x END", not_differentiable("CASE WHEN x > 0 THEN x END")},
      {"(CASE WHEN x > 0 THEN x END)", not_differentiable("CASE WHEN x > 0 THEN x END")},
      {"NOT x", not_differentiable("NOT x")},
      {"+(NOT x)", not_differentiable("NOT x")},
      {"x IS NULL", not_differentiable("x IS NULL")},
      {"x % 2",
       "not implemented: the operator `%` is not differentiable. " + std::string(kSummary)},
      {"x > 1",
       "not implemented: the operator `>` is not differentiable. " + std::string(kSummary)},
      {"x AND y",
       "not implemented: the operator `AND` is not differentiable. " + std::string(kSummary)},
      {"CAST(x AS VARCHAR)",
       "not implemented: differentiation through a cast to non-numeric type `VARCHAR` is not "
       "supported"},
      {"log(x)", "not implemented: no differentiation rule for function `log`. " +
                     std::string(kSummary) +
                     ". Register a custom rule with `Vorn::register(\"log\", ...)`"},
      {"pi()", "not implemented: no differentiation rule for `pi` with 0 arguments" + rule_note},
      {"sin(x, y)",
       "not implemented: no differentiation rule for `sin` with 2 arguments" + rule_note},
      {"grad(x, x)",
       "not implemented: no differentiation rule for `grad` with 2 arguments" + rule_note},
      {"count(*)",
       "not implemented: function `count` has non-positional arguments, which are not "
       "differentiable"},
      {"F(a => x)",
       "not implemented: function `f` has non-positional arguments, which are not "
       "differentiable"},
      {"s.sin(x)",
       "not implemented: cannot differentiate the call `s.sin(x)`: only an unqualified function "
       "name has a differentiation rule (a schema-qualified or otherwise complex name is left "
       "alone)"},
      {"power(x, y)", power_both},
      {"power(y, z)", power_both},
      {"power(x)", "not implemented: power() expects exactly two arguments"},
      {"pow(x, 1, 2)", "not implemented: pow() expects exactly two arguments"},
      {"power(0, x)",
       "not implemented: cannot emit a non-finite derivative constant (-inf); a non-finite value "
       "has no valid SQL literal"},
      {"power(-2, x)",
       "not implemented: cannot emit a non-finite derivative constant (NaN); a non-finite value "
       "has no valid SQL literal"},
      {"power(x, 1e999)",
       "not implemented: cannot emit a non-finite derivative constant (inf); a non-finite value "
       "has no valid SQL literal"},
      {"t.x",
       "ambiguous column: occurrence of `t.x` cannot be matched against differentiation "
       "variable `x` \u2014 fully qualify it"},
  };
  for (const auto& [expr, expected] : cases) {
    EXPECT_EQ(derive(expr, "x"), expected) << expr;
  }
}

// Calls over rows follow the rules of any call; only an ordered-set
// aggregate whose WITHIN GROUP ordering reads the variable is refused, since
// its constant argument does not make it constant.
TEST(Derivative, AggregateAndWindowCalls) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"avg(y) OVER (PARTITION BY x)", "0.0"},
      {"sum(y) FILTER (WHERE x > 0)", "0.0"},
      {"x * sum(y) OVER ()", "sum(y) OVER ()"},  // the copy keeps its clauses
      {"percentile_cont(0.5) WITHIN GROUP (ORDER BY y)", "0.0"},
      {"percentile_cont(0.5) WITHIN GROUP (ORDER BY x)",
       not_differentiable("percentile_cont(0.5) WITHIN GROUP (ORDER BY x)")},
      {"percentile_disc(0.5) WITHIN GROUP (ORDER BY y, 2 * x DESC)",
       not_differentiable("percentile_disc(0.5) WITHIN GROUP (ORDER BY y, 2 * x DESC)")},
      // the ordering's own error comes first
      {"percentile_cont(0.5) WITHIN GROUP (ORDER BY x % 2)",
       "not implemented: the operator `%` is not differentiable. " + std::string(kSummary)},
  };
  for (const auto& [expr, expected] : cases) {
    EXPECT_EQ(derive(expr, "x"), expected) << expr;
  }
}

TEST(Derivative, ReportsTheFirstErrorInEvaluationOrder) {
  const std::string case_error = not_differentiable("CASE WHEN x > 0 THEN x END");
  const std::vector<std::pair<std::string, std::string>> cases = {
      // left operand, then right operand, then the operator
      {"(CASE WHEN x > 0 THEN x END) % 2", case_error},
      {"x % (CASE WHEN x > 0 THEN x END)", case_error},
      {"(NOT x) + (CASE WHEN x > 0 THEN x END)", not_differentiable("NOT x")},
      {"x % 2 + (CASE WHEN x > 0 THEN x END)",
       "not implemented: the operator `%` is not differentiable. " + std::string(kSummary)},
      // the cast's type before its operand
      {"CAST((CASE WHEN x > 0 THEN x END) AS VARCHAR)",
       "not implemented: differentiation through a cast to non-numeric type `VARCHAR` is not "
       "supported"},
      // name, argument forms, arity, argument, rule
      {"s.f(a => 1)",
       "not implemented: cannot differentiate the call `s.f(a => 1)`: only an unqualified "
       "function name has a differentiation rule (a schema-qualified or otherwise complex name "
       "is left alone)"},
      {"f(a => NOT x, 2)",
       "not implemented: function `f` has non-positional arguments, which are not "
       "differentiable"},
      {"f(NOT x, 2)",
       "not implemented: no differentiation rule for `f` with 2 arguments: the built-in function "
       "rules are unary, and `power` is the only two-argument rule"},
      {"log(NOT x)", not_differentiable("NOT x")},
      // power: the base's error before a non-finite exponent
      {"power(NOT x, 1e999)", not_differentiable("NOT x")},
      {"power(0, NOT x)", not_differentiable("NOT x")},
      {"power(x, NOT x)",
       "not implemented: cannot differentiate `power(base, exponent)` when both the base and the "
       "exponent depend on the differentiation variable; vorn handles it only when one side is a "
       "constant (e.g. `power(x, 2)` or `power(2, x)`). For the general u^v case, rewrite it as "
       "`exp(exponent * ln(base))` when the base is positive"},
  };
  for (const auto& [expr, expected] : cases) {
    EXPECT_EQ(derive(expr, "x"), expected) << expr;
  }
}

TEST(Derivative, PassesUpErrorsOfRulesAndMalformedColumns) {
  class Failing final : public UnaryRule {
   public:
    Result<sql::ExprPtr> apply(const sql::SqlExpression&) const override {
      return EngineError{ErrorKind::Internal, "rule failed"};
    }
  };
  // The built-in table with sin's rule replaced.
  const Failing failing;
  std::vector<RuleEntry> table(default_registry().entries().begin(),
                               default_registry().entries().end());
  for (RuleEntry& entry : table) {
    if (entry.name == "sin") entry.rule = &failing;
  }
  const RuleRegistry registry(table);
  const ColRef var{sql::SqlIdentifier{"x", sql::QuoteMark::None, {}}, std::nullopt};
  const IdentifierRule rule = IdentifierRule::FoldLower;
  const VariableLeaf leaf(var, rule);
  EXPECT_EQ(testing::outcome(differentiate_expr(*parse("2 * sin(x)"), leaf, registry)),
            "internal error: rule failed");
  EXPECT_EQ(testing::outcome(differentiate_expr(*parse("sin(y)"), leaf, registry)), "0.0");

  // A dotted column without parts (the parser never makes one).
  const sql::ExprPtr empty = sql::make_expr(sql::QualifiedColumn{});
  EXPECT_EQ(testing::outcome(differentiate_expr(*empty, leaf, registry)),
            "internal error: column expr yielded no ColRef");
}

TEST(Derivative, ReadsPositionalArgumentsOnly) {
  struct ArgsCase {
    const char* call;
    int count;  // -1: none
  };
  const std::vector<ArgsCase> cases = {
      {"f()", 0},
      {"f(x)", 1},
      {"f(DISTINCT x, y)", 2},
      {"f(x ORDER BY y)", 1},
      {"f(*)", -1},
      {"f(t.*)", -1},
      {"f(a => 1)", -1},
      {"f(x, a => 1)", -1},
      {"CURRENT_TIMESTAMP", -1},
      {"f(SELECT 1)", -1},
      {"f((SELECT 1))", 1},
  };
  for (const ArgsCase& c : cases) {
    const sql::ExprPtr e = parse(c.call);
    const auto* call = e->as<sql::CallExpression>();
    ASSERT_NE(call, nullptr) << c.call;
    const auto args = positional_args(*call);
    EXPECT_EQ(args ? static_cast<int>(args->size()) : -1, c.count) << c.call;
    if (args) {
      for (const auto* a : *args) EXPECT_NE(a, nullptr);
    }
  }
}

TEST(Derivative, BinaryAndCallEntryPointsAgreeWithTheWholeWalk) {
  const ColRef var{sql::SqlIdentifier{"x", sql::QuoteMark::None, {}}, std::nullopt};
  const VariableLeaf leaf(var, IdentifierRule::FoldLower);
  const RuleRegistry registry = default_registry();
  for (const char* text : {"x * sin(x)", "x / (x + 1)", "3 - x", "x + y"}) {
    const sql::ExprPtr e = parse(text);
    const auto* b = e->as<sql::BinaryOperation>();
    ASSERT_NE(b, nullptr) << text;
    EXPECT_EQ(testing::outcome(differentiate_binary(*b->left, b->op, *b->right, leaf, registry)),
              testing::outcome(differentiate_expr(*e, leaf, registry)))
        << text;
  }
  for (const char* text : {"sin(x * x)", "power(x, 3)", "power(x, x)", "frob(x)"}) {
    const sql::ExprPtr e = parse(text);
    const auto* call = e->as<sql::CallExpression>();
    ASSERT_NE(call, nullptr) << text;
    EXPECT_EQ(testing::outcome(differentiate_call(*call, leaf, registry)),
              testing::outcome(differentiate_expr(*e, leaf, registry)))
        << text;
  }
}

TEST(Derivative, SharesNoNodeWithItsInput) {
  // Every repeated operand is an independent copy: the derivative stays
  // intact after the input is released.
  sql::ExprPtr e = parse("x * y / (x + z) + power(x * y, 3) + tan(x * y)");
  const ColRef var{sql::SqlIdentifier{"x", sql::QuoteMark::None, {}}, std::nullopt};
  const IdentifierRule rule = IdentifierRule::FoldLower;
  const VariableLeaf leaf(var, rule);
  const RuleRegistry registry = default_registry();
  auto d = differentiate_expr(*e, leaf, registry);
  ASSERT_TRUE(d.ok());
  const std::string text = print(*d.value());
  e.reset();
  EXPECT_EQ(print(*d.value()), text);
}

TEST(Derivative, DifferentiatesADeepHandBuiltTree) {
  // Nesting the parser would refuse: a right-deep chain and nested minus
  // signs, 200,000 levels each, differentiated on a grown stack. (The
  // million-term left-deep chain goes through differentiate_sql in the
  // engine's own test.)
  constexpr int kDepth = 200'000;
  auto col = [] { return sql::make_expr(sql::PlainColumn{{"x", sql::QuoteMark::None, {}}}); };
  sql::ExprPtr right = col();
  sql::ExprPtr minus = col();
  for (int i = 0; i < kDepth; ++i) {
    right = sql::make_expr(sql::BinaryOperation{col(), sql::InfixOperator::Plus, std::move(right)});
    minus = sql::make_expr(sql::UnaryOperation{sql::UnaryOperator::Minus, std::move(minus)});
  }
  const ColRef var{sql::SqlIdentifier{"x", sql::QuoteMark::None, {}}, std::nullopt};
  const IdentifierRule rule = IdentifierRule::FoldLower;
  const VariableLeaf leaf(var, rule);
  const RuleRegistry registry = default_registry();
  auto d = differentiate_expr(*right, leaf, registry);
  ASSERT_TRUE(d.ok());
  auto m = differentiate_expr(*minus, leaf, registry);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(print(*m.value()), "1.0");  // an even number of signs
}

// The derivative is printed straight from the engine's graph, where pieces of
// the input are shared, and is also made into a tree of its own for the
// marker rewriting: both must give the same text, in each cast form, where a
// minus meets a sign, in the CASE of abs, for shared factors and for a
// tangent that a seeded leaf gives.
TEST(Derivative, PrintsTheGraphAsItsOwnTreePrints) {
  struct Shape {
    const char* dialect;
    const char* expr;
    const char* expected;
  };
  const std::vector<Shape> shapes = {
      {"snowflake", "TRY_CAST(x * x AS DOUBLE)", "TRY_CAST(x + x AS DOUBLE)"},
      {"bigquery", "SAFE_CAST(x * x AS FLOAT64)", "SAFE_CAST(x + x AS FLOAT64)"},
      {"bigquery", "CAST(x * x AS INT FORMAT 'a' AT TIME ZONE 'b')",
       "CAST(x + x AS INT FORMAT 'a' AT TIME ZONE 'b')"},
      {"teradata", "CAST(x * x AS DECIMAL(10, 2))", "CAST(x + x AS DECIMAL(10,2))"},
      {"generic", "CAST(x * x AS INT ARRAY)", "CAST(x + x AS INT ARRAY)"},
      {"postgres", "(x * x)::INT + (x * y)::INT", "(x + x)::INT + y::INT"},
      {"postgres", "x::INT * x", "x + x::INT"},
      {"generic", "-(x * +y)", "- +y"},
      {"generic", "-(x * (-y)) - x * -y", "-(-y) - -y"},
      {"mysql", "-(x * 'a\\\\b')", "-'a\\\\b'"},
      {"generic", "abs(x + 1) * x",
       "CASE WHEN x + 1 > 0.0 THEN 1.0 WHEN x + 1 < 0.0 THEN -1.0 WHEN x + 1 = 0.0 THEN 0.0 "
       "ELSE CAST(NULL AS DOUBLE) END * x + abs(x + 1)"},
      {"generic", "tan(x * x) + tanh(x - 1)",
       "CAST(1.0 AS DOUBLE) / (cos(x * x) * cos(x * x)) * (x + x) + (1.0 - tanh(x - 1) * "
       "tanh(x - 1))"},
      {"generic", "x / (y - x)", "CAST((y - x) - x * -1.0 AS DOUBLE) / ((y - x) * (y - x))"},
      {"generic", "power(x, -2) * log2(x * y)",
       "-2.0 * power(x, -3.0) * log2(x * y) + power(x, -2) * (CAST(1.0 AS DOUBLE) / (x * y * "
       "0.6931471805599453) * y)"},
  };
  const RuleRegistry registry = default_registry();
  const ColRef x{sql::SqlIdentifier{"x", sql::QuoteMark::None, {}}, std::nullopt};
  std::vector<Seed> seeds;
  seeds.push_back(Seed{x, parse("-dx + 1")});
  const VariableLeaf variable(x, IdentifierRule::FoldLower);
  const SeededLeaf seeded(seeds, IdentifierRule::FoldLower);
  for (const Shape& shape : shapes) {
    const auto dialect = sql::dialect_for_name(shape.dialect);
    auto tree = sql::parse_one_expression(shape.expr, *dialect);
    ASSERT_TRUE(std::holds_alternative<sql::ExprPtr>(tree)) << shape.expr;
    const sql::SqlExpression& e = *std::get<sql::ExprPtr>(tree);
    for (const LeafRule* leaf :
         {static_cast<const LeafRule*>(&variable), static_cast<const LeafRule*>(&seeded)}) {
      dag::Graph graph;
      auto d = differentiate_in(graph, e, *leaf, registry);
      ASSERT_TRUE(d.ok()) << shape.expr;
      std::string printed;
      dag::Graph::print(d.value(), printed, *dialect);
      EXPECT_EQ(printed, sql::render_sql(*dag::Graph::materialize(d.value()), *dialect))
          << shape.expr;
      if (leaf == &variable) {
        EXPECT_EQ(printed, shape.expected) << shape.expr;
      }
    }
  }
}

}  // namespace
}  // namespace dururo::vorn
