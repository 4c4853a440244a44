// Builders of derivative expressions as syntax trees, number literals, and
// the reading of constants and numeric types. The arithmetic builders take
// their operands as owned values and drop terms and factors that are
// literally 0 or 1, by the rules of the derivative graph (dag.h) that the
// engine builds with, so a tree built here prints as the engine's output
// does; the pieces of the operands that a result keeps are copied into it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/ast.h"
#include "vorn/error.h"

namespace dururo::vorn {

// ---- arithmetic with simplification

sql::ExprPtr add_expr(sql::ExprPtr a, sql::ExprPtr b);
sql::ExprPtr sub_expr(sql::ExprPtr a, sql::ExprPtr b);
sql::ExprPtr mul_expr(sql::ExprPtr a, sql::ExprPtr b);
// a / b, the dividend cast to DOUBLE (integer division would truncate).
sql::ExprPtr div_expr(sql::ExprPtr a, sql::ExprPtr b);
sql::ExprPtr neg_expr(sql::ExprPtr a);

// The BinaryOperation, with each operand parenthesised where operator
// precedence would otherwise regroup it. Used with + - * /.
sql::ExprPtr binary_expr(sql::ExprPtr left, sql::InfixOperator op, sql::ExprPtr right);

// ---- calls

// A plain call `name(args...)`: one unquoted name part, positional arguments.
sql::ExprPtr call_expr(std::string_view name, std::vector<sql::ExprPtr> args);
// Each expression as an unnamed positional argument, in order.
std::vector<sql::CallArgument> call_arguments(std::vector<sql::ExprPtr> args);

// ---- number literals

// The shortest round-trip digits of x in positional notation (never an
// exponent), with ".0" appended when the text has no point: 2.0 -> "2.0",
// 1e-7 -> "0.0000001". For finite x >= 0.
std::string number_text(double x);
// A number literal holding number_text(x).
sql::ExprPtr number_literal(double x);
// number_literal, or a negation of number_literal(-x) for x < 0; -0.0 gives 0.0.
sql::ExprPtr signed_literal(double x);
// signed_literal for finite x; msg_non_finite for NaN and the infinities.
Result<sql::ExprPtr> checked_literal(double x);
EngineError msg_non_finite(double x);

// ---- constants and numeric types

// The value of a literal-like expression: a number literal, possibly signed,
// parenthesised or cast to a numeric type. None for anything else, including
// number texts that are not plain decimal (hex, digit groups, blanks).
std::optional<double> constant_value(const sql::SqlExpression& e);
// Parses a number literal's text under the rules of constant_value.
std::optional<double> parse_number_text(std::string_view text);
bool counts_as_zero(const sql::SqlExpression& e);
bool counts_as_one(const sql::SqlExpression& e);

// Membership in NUMERIC_TYPES: the type kinds a differentiable cast may
// target. Precision, scale and display width play no part.
bool is_numeric_type(const sql::SqlType& type);
// The spelling of a type's kind ("DOUBLE PRECISION UNSIGNED"), as
// NUMERIC_TYPES names it.
std::string type_kind_spelling(const sql::SqlType& type);

// ---- abs

// `u op 0.0` with a deep copy of u; op is >, < or =.
sql::ExprPtr compare_with_zero(const sql::SqlExpression& u, sql::InfixOperator op);
// CASE WHEN u > 0.0 THEN 1.0 WHEN u < 0.0 THEN -1.0 WHEN u = 0.0 THEN 0.0
// ELSE CAST(NULL AS DOUBLE) END. The last comparison holds u itself, the
// other two copies of it.
sql::ExprPtr abs_derivative(sql::ExprPtr u);

// DOUBLE without precision.
sql::SqlType double_type();

}  // namespace dururo::vorn
