// Builders, number literals, constants and numeric types.
#include "vorn/builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "tests/support/numeric_types.h"

namespace dururo::vorn {
namespace {

using testing::parse;
using testing::print;

TEST(NumberLiteral, WritesShortestRoundTripDigitsPositionally) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.0, "0.0"},
      {1.0, "1.0"},
      {2.0, "2.0"},
      {0.5, "0.5"},
      {123.0, "123.0"},
      {12.5, "12.5"},
      {0.001, "0.001"},
      {1e-7, "0.0000001"},
      {0.6931471805599453, "0.6931471805599453"},
      {2.302585092994046, "2.302585092994046"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e16, "1" + std::string(16, '0') + ".0"},
      {1e21, "1" + std::string(21, '0') + ".0"},
      {1.5e300, "15" + std::string(299, '0') + ".0"},
      {123456789.125, "123456789.125"},
      {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "5"},
      {std::numeric_limits<double>::max(), "17976931348623157" + std::string(292, '0') + ".0"},
  };
  for (const auto& [x, text] : cases) {
    EXPECT_EQ(number_text(x), text) << x;
    const sql::ExprPtr lit = number_literal(x);
    const auto* value = lit->as<sql::LiteralValue>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->kind, sql::LiteralKind::Number);
    EXPECT_FALSE(value->long_flag);
    EXPECT_EQ(parse_number_text(text), x) << text;  // reads back exactly
  }
}

TEST(NumberLiteral, SignsAndRefusesNonFiniteValues) {
  const sql::ExprPtr half = signed_literal(-0.5);
  EXPECT_EQ(print(*half), "-0.5");
  EXPECT_TRUE(half->is<sql::UnaryOperation>());
  EXPECT_EQ(print(*signed_literal(-0.0)), "0.0");
  EXPECT_EQ(print(*checked_literal(-2.0).value()), "-2.0");

  const auto text = [](double x) { return checked_literal(x).error().to_text(); };
  const std::string tail = "); a non-finite value has no valid SQL literal";
  EXPECT_EQ(text(std::numeric_limits<double>::infinity()),
            "not implemented: cannot emit a non-finite derivative constant (inf" + tail);
  EXPECT_EQ(text(-std::numeric_limits<double>::infinity()),
            "not implemented: cannot emit a non-finite derivative constant (-inf" + tail);
  EXPECT_EQ(text(std::numeric_limits<double>::quiet_NaN()),
            "not implemented: cannot emit a non-finite derivative constant (NaN" + tail);
  EXPECT_EQ(text(-std::numeric_limits<double>::quiet_NaN()),
            "not implemented: cannot emit a non-finite derivative constant (NaN" + tail);
}

TEST(ConstantValue, ReadsPlainDecimalNumberTexts) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"2", 2.0},
      {"1e3", 1000.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"+1.5", 1.5},
      {"-2", -2.0},
      {"1E-2", 0.01},
      {"007", 7.0},
      {"1e+2", 100.0},
      {"inf", inf},
      {"-Infinity", -inf},
      {"INF", inf},
      {"1e999", inf},
      {"-1e999", -inf},
      {"1e-999", 0.0},
      {"0e999999999999999999999", 0.0},
      {"0.000000000000000000000000000001e330", 1e300},
      {"", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"0x1F", std::nullopt},
      {"1_000", std::nullopt},
      {"1,000", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"infinit", std::nullopt},
      {"nan(1)", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(parse_number_text(text), value) << "'" << text << "'";
  }
  EXPECT_TRUE(std::isnan(*parse_number_text("NaN")));
  EXPECT_TRUE(std::isnan(*parse_number_text("-nan")));
  EXPECT_TRUE(std::signbit(*parse_number_text("-0")));
}

TEST(ConstantValue, SeesThroughSignsParenthesesAndNumericCasts) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"-(-(2))", 2.0},
      {"+(3)", 3.0},
      {"CAST(-1 AS DOUBLE PRECISION)", -1.0},
      {"TRY_CAST(0 AS INT)", 0.0},
      {"0::BIGINT", 0.0},
      {"CAST(CAST(2.5 AS REAL) AS DECIMAL(10,2))", 2.5},
      {"CAST('2' AS INT)", std::nullopt},
      {"CAST(2 AS VARCHAR)", std::nullopt},
      {"'1'", std::nullopt},
      {"NULL", std::nullopt},
      {"x", std::nullopt},
      {"1 + 1", std::nullopt},
      {"NOT 1", std::nullopt},
      {"f(1)", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(constant_value(*parse(text)), value) << text;
  }
  EXPECT_TRUE(std::signbit(*constant_value(*parse("-0"))));
  EXPECT_TRUE(counts_as_zero(*parse("-0.0")));
  EXPECT_FALSE(counts_as_zero(*parse("1e999")));
  EXPECT_FALSE(counts_as_one(*parse("1e999")));

  // An unsigned exact type is no numeric cast target, whatever it holds.
  for (const char* name : {"DECIMAL", "DEC"}) {
    sql::CastExpression cast;
    cast.expr = parse("0");
    cast.type.name = name;
    cast.type.is_unsigned = true;
    EXPECT_EQ(constant_value(*sql::make_expr(std::move(cast))), std::nullopt) << name;
  }
}

TEST(NumericTypes, MembershipDependsOnTheKindAlone) {
  auto type = [](std::string name, bool is_unsigned = false, std::vector<std::string> params = {}) {
    sql::SqlType t;
    t.name = std::move(name);
    t.is_unsigned = is_unsigned;
    t.params = std::move(params);
    return t;
  };
  const std::vector<std::pair<sql::SqlType, bool>> cases = {
      {type("DOUBLE"), true},
      {type("DOUBLE PRECISION", true), true},
      {type("INT", true, {"11"}), true},
      {type("DECIMAL", false, {"10", "2"}), true},
      {type("Int32"), true},
      {type("UInt256"), true},
      {type("SIGNED INTEGER"), true},
      {type("DECIMAL", true), false},
      {type("DEC", true), false},
      {type("INT64", true), false},
      {type("INT32"), false},
      {type("BOOLEAN"), false},
      {type("VARCHAR", false, {"10"}), false},
      {type("TIMESTAMP"), false},
  };
  for (const auto& [t, member] : cases) {
    EXPECT_EQ(is_numeric_type(t), member) << type_kind_spelling(t);
  }
  sql::SqlType array = type("INT");
  array.shape = sql::TypeShape::PostfixArray;
  EXPECT_FALSE(is_numeric_type(array));
}

TEST(NumericTypes, EverySpellingParsesToAMember) {
  // Each of the 55 kinds as a user writes it in a cast, under the first
  // dialect that accepts it; the parsed type must be recognised.
  const char* dialects[] = {"generic", "mysql", "duckdb", "clickhouse", "bigquery", "postgres"};
  for (std::string_view spelling : dururo::testing::kNumericTypeSpellings) {
    bool parsed = false;
    for (const char* name : dialects) {
      const auto dialect = sql::dialect_for_name(name);
      ASSERT_NE(dialect, nullptr) << name;
      auto r = sql::parse_one_expression("CAST(x AS " + std::string(spelling) + ")", *dialect);
      auto* e = std::get_if<sql::ExprPtr>(&r);
      if (e == nullptr) continue;
      const auto* cast = (*e)->as<sql::CastExpression>();
      if (cast == nullptr) continue;
      parsed = true;
      EXPECT_TRUE(is_numeric_type(cast->type)) << spelling << " under " << name;
      EXPECT_EQ(sql::render_sql(cast->type), spelling) << name;
      break;
    }
    EXPECT_TRUE(parsed) << spelling << " parses under no dialect";
  }
}

TEST(Builders, SimplifyAndParenthesise) {
  using Binary = std::function<sql::ExprPtr(sql::ExprPtr, sql::ExprPtr)>;
  const Binary add = add_expr, sub = sub_expr, mul = mul_expr, div = div_expr;
  const Binary plus = [](sql::ExprPtr a, sql::ExprPtr b) {
    return binary_expr(std::move(a), sql::InfixOperator::Plus, std::move(b));
  };
  const Binary minus = [](sql::ExprPtr a, sql::ExprPtr b) {
    return binary_expr(std::move(a), sql::InfixOperator::Minus, std::move(b));
  };
  const Binary times = [](sql::ExprPtr a, sql::ExprPtr b) {
    return binary_expr(std::move(a), sql::InfixOperator::Multiply, std::move(b));
  };
  const Binary over = [](sql::ExprPtr a, sql::ExprPtr b) {
    return binary_expr(std::move(a), sql::InfixOperator::Divide, std::move(b));
  };
  struct Case {
    const char* name;
    const Binary& op;
    const char* a;
    const char* b;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"add", add, "0.0", "x", "x"},
      {"add", add, "x", "-0.0", "x"},
      {"add", add, "0.0", "0", "0"},
      {"add", add, "x", "y - z", "x + (y - z)"},
      {"add", add, "x", "(0)", "x"},
      {"sub", sub, "x", "0", "x"},
      {"sub", sub, "0.0", "x * y", "-(x * y)"},
      {"sub", sub, "0.0", "0", "0.0"},
      {"sub", sub, "0.0", "-x", "x"},
      {"mul", mul, "0", "1.0", "0.0"},
      {"mul", mul, "1.0", "0", "0.0"},
      {"mul", mul, "CAST(1 AS INT)", "x", "x"},
      {"mul", mul, "x", "+1", "x"},
      {"mul", mul, "'1'", "x", "'1' * x"},
      {"mul", mul, "x", "CAST(1 AS VARCHAR)", "x * CAST(1 AS VARCHAR)"},
      {"mul", mul, "2", "x", "2 * x"},
      {"mul", mul, "1e999", "x", "1e999 * x"},
      {"div", div, "0", "x", "0.0"},
      {"div", div, "x", "1", "x"},
      {"div", div, "x", "0.0", "CAST(x AS DOUBLE) / 0.0"},
      {"div", div, "x + 1", "2", "CAST(x + 1 AS DOUBLE) / 2"},
      {"div", div, "x", "y / z", "CAST(x AS DOUBLE) / (y / z)"},
      {"binary +", plus, "x * y", "z", "x * y + z"},
      {"binary +", plus, "x", "y - z", "x + (y - z)"},
      {"binary +", plus, "x", "y * z", "x + y * z"},
      {"binary -", minus, "x", "y + z", "x - (y + z)"},
      {"binary -", minus, "x - y", "z", "x - y - z"},
      {"binary -", minus, "x", "y * z", "x - y * z"},
      {"binary *", times, "x + y", "z", "(x + y) * z"},
      {"binary *", times, "x * y", "z", "x * y * z"},
      {"binary *", times, "x / y", "z", "x / y * z"},
      {"binary *", times, "x", "y / z", "x * (y / z)"},
      {"binary *", times, "x", "y = z", "x * (y = z)"},
      {"binary *", times, "x = y", "z", "x = y * z"},
      {"binary *", times, "-(x + y)", "(z)", "-(x + y) * (z)"},
      {"binary /", over, "x", "y * z", "x / (y * z)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print(*c.op(parse(c.a), parse(c.b))), c.expected)
        << c.name << "(" << c.a << ", " << c.b << ")";
  }
}

TEST(Builders, Negate) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x", "-x"},           {"-x", "x"},     {"x - y", "-(x - y)"}, {"(x - y)", "-(x - y)"},
      {"(-x)", "-(-x)"},     {"2.0", "-2.0"}, {"-0", "0.0"},         {"sin(x)", "-sin(x)"},
      {"x * y", "-(x * y)"},
  };
  for (const auto& [a, expected] : cases) {
    EXPECT_EQ(print(*neg_expr(parse(a))), expected) << a;
  }
  EXPECT_EQ(print(*neg_expr(neg_expr(parse("x")))), "x");
}

TEST(Builders, CallsAndTheAbsCase) {
  std::vector<sql::ExprPtr> args;
  args.push_back(parse("x"));
  args.push_back(number_literal(2.0));
  EXPECT_EQ(print(*call_expr("power", std::move(args))), "power(x, 2.0)");
  std::vector<sql::ExprPtr> one;
  one.push_back(parse("x + 1"));
  const sql::ExprPtr cos = call_expr("cos", std::move(one));
  EXPECT_EQ(print(*cos), "cos(x + 1)");
  const auto& call = *cos->as<sql::CallExpression>();
  ASSERT_EQ(call.name.parts_.size(), 1u);
  EXPECT_EQ(call.name.parts_[0].quote, sql::QuoteMark::None);
  EXPECT_TRUE(call.name.parts_[0].span.empty());
  EXPECT_FALSE(call.over || call.filter || call.parameters || call.odbc);

  EXPECT_EQ(print(*abs_derivative(parse("x"))),
            "CASE WHEN x > 0.0 THEN 1.0 WHEN x < 0.0 THEN -1.0 WHEN x = 0.0 THEN 0.0 ELSE "
            "CAST(NULL AS DOUBLE) END");
  EXPECT_EQ(print(*compare_with_zero(*parse("x + 1"), sql::InfixOperator::Gt)), "x + 1 > 0.0");
}

}  // namespace
}  // namespace dururo::vorn
