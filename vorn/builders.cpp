#include "vorn/builders.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include "sql/tree.h"
#include "vorn/ascii.h"
#include "vorn/dag.h"

namespace dururo::vorn {

using sql::BinaryOperation;
using sql::ExprPtr;
using sql::InfixOperator;
using sql::make_expr;
using sql::SqlExpression;

namespace {

ExprPtr negation(ExprPtr operand) {
  return make_expr(sql::UnaryOperation{sql::UnaryOperator::Minus, std::move(operand)});
}

ExprPtr cast_to_double(ExprPtr inner) {
  sql::CastExpression cast;
  cast.form = sql::CastForm::Cast;
  cast.expr = std::move(inner);
  cast.type = double_type();
  return make_expr(std::move(cast));
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// ---------------------------------------------------------------- arithmetic

// The simplification and parenthesis rules are those of the derivative graph
// (dag.h), which the engine builds with; here they apply to trees the graph
// adopts, and the result is turned back into a tree of its own.

namespace {

template <class Build>
ExprPtr through_graph(Build&& build) {
  dag::Graph g;
  return dag::Graph::materialize(build(g));
}

}  // namespace

ExprPtr add_expr(ExprPtr a, ExprPtr b) {
  return through_graph(
      [&](dag::Graph& g) { return g.add(g.adopt(std::move(a)), g.adopt(std::move(b))); });
}

ExprPtr sub_expr(ExprPtr a, ExprPtr b) {
  return through_graph(
      [&](dag::Graph& g) { return g.sub(g.adopt(std::move(a)), g.adopt(std::move(b))); });
}

ExprPtr mul_expr(ExprPtr a, ExprPtr b) {
  return through_graph(
      [&](dag::Graph& g) { return g.mul(g.adopt(std::move(a)), g.adopt(std::move(b))); });
}

ExprPtr div_expr(ExprPtr a, ExprPtr b) {
  return through_graph(
      [&](dag::Graph& g) { return g.div(g.adopt(std::move(a)), g.adopt(std::move(b))); });
}

ExprPtr neg_expr(ExprPtr a) {
  return through_graph([&](dag::Graph& g) { return g.neg(g.adopt(std::move(a))); });
}

ExprPtr binary_expr(ExprPtr left, InfixOperator op, ExprPtr right) {
  return through_graph([&](dag::Graph& g) {
    return g.binary(g.adopt(std::move(left)), op, g.adopt(std::move(right)));
  });
}

// ---------------------------------------------------------------- calls

std::vector<sql::CallArgument> call_arguments(std::vector<ExprPtr> args) {
  std::vector<sql::CallArgument> out;
  out.reserve(args.size());
  for (auto& e : args) {
    sql::CallArgument arg;
    arg.form = sql::ArgumentForm::Plain;
    arg.expr = std::move(e);
    out.push_back(std::move(arg));
  }
  return out;
}

ExprPtr call_expr(std::string_view name, std::vector<ExprPtr> args) {
  sql::CallExpression call;
  call.name.parts_.push_back(sql::SqlIdentifier{std::string(name), sql::QuoteMark::None, {}});
  call.arguments.form = sql::ArgumentsForm::List;
  call.arguments.args = call_arguments(std::move(args));
  return make_expr(std::move(call));
}

// ---------------------------------------------------------------- literals

std::string number_text(double x) {
  // The derivative's own constants, by far the most frequent.
  if (x == 0.0 && !std::signbit(x)) return "0.0";
  if (x == 1.0) return "1.0";
  // Shortest round-trip digits in scientific form, then laid out positionally.
  std::array<char, 64> buf{};
  auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
  std::string_view sci(buf.data(), ec == std::errc() ? std::size_t(end - buf.data()) : 0);
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const auto e_pos = sci.find('e');
  if (e_pos == std::string_view::npos) {  // inf, nan: not given by any caller
    out.append(sci);
    return out;
  }
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  if (exponent >= 0) {
    const auto int_len = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= int_len) {
      out += digits;
      out.append(int_len - digits.size(), '0');
      out += ".0";
    } else {
      out.append(digits, 0, int_len);
      out.push_back('.');
      out.append(digits, int_len, std::string::npos);
    }
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

ExprPtr number_literal(double x) {
  sql::LiteralValue lit;
  lit.kind = sql::LiteralKind::Number;
  lit.text = number_text(x);
  lit.long_flag = false;
  return make_expr(std::move(lit));
}

ExprPtr signed_literal(double x) {
  if (x < 0) return negation(number_literal(-x));
  return number_literal(x == 0.0 ? 0.0 : x);
}

EngineError msg_non_finite(double x) {
  const char* text = std::isnan(x) ? "NaN" : (x > 0 ? "inf" : "-inf");
  return EngineError{ErrorKind::Unsupported,
                     std::string("cannot emit a non-finite derivative constant (") + text +
                         "); a non-finite value has no valid SQL literal"};
}

Result<ExprPtr> checked_literal(double x) {
  if (std::isfinite(x)) return signed_literal(x);
  return msg_non_finite(x);
}

// ---------------------------------------------------------------- constants

std::optional<double> parse_number_text(std::string_view text) {
  bool negative = false;
  std::string_view s = text;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  auto sign = [negative](double v) { return negative ? -v : v; };
  if (ascii_lower_equals(s, "inf") || ascii_lower_equals(s, "infinity")) {
    return sign(std::numeric_limits<double>::infinity());
  }
  if (ascii_lower_equals(s, "nan")) return sign(std::numeric_limits<double>::quiet_NaN());

  // digits [. digits] [(e|E) [sign] digits], with digits on at least one side
  // of the point. While checking, estimate the decimal magnitude, which tells
  // overflow from underflow when the value is out of range.
  std::size_t i = 0;
  std::size_t int_digits = 0, frac_digits = 0;
  std::int64_t magnitude = 0;  // exponent of the leading significant digit, +1
  bool seen_nonzero = false;
  while (i < s.size() && is_digit(s[i])) {
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++magnitude;
    ++i;
    ++int_digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) {
      if (!seen_nonzero) {
        if (s[i] != '0') {
          seen_nonzero = true;
        } else {
          --magnitude;
        }
      }
      ++i;
      ++frac_digits;
    }
  }
  if (int_digits == 0 && frac_digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  const bool has_exponent = i < s.size() && (s[i] == 'e' || s[i] == 'E');
  if (has_exponent) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    std::size_t exp_digits = 0;
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    while (i < s.size() && is_digit(s[i])) {
      exponent = std::min(kCap, exponent * 10 + (s[i] - '0'));
      ++i;
      ++exp_digits;
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  // Few digits and no exponent: the integer of all digits and a power of ten
  // are both exact doubles, so one division rounds correctly.
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!has_exponent && int_digits + frac_digits <= 15) {
    std::int64_t mantissa = 0;
    for (char c : s) {
      if (is_digit(c)) mantissa = mantissa * 10 + (c - '0');
    }
    return sign(static_cast<double>(mantissa) / kPowersOfTen[frac_digits]);
  }

  double value = 0.0;
  auto [ptr, ec] =
      std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (!seen_nonzero) return sign(0.0);
    value = (magnitude + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  return sign(value);
}

std::optional<double> constant_value(const SqlExpression& e) {
  // Signs, parentheses and numeric casts are peeled in a loop.
  bool negate = false;
  const SqlExpression* cur = &e;
  for (;;) {
    if (const auto* lit = cur->as<sql::LiteralValue>()) {
      if (lit->kind != sql::LiteralKind::Number) return std::nullopt;
      // The texts of the derivative's own zeros and ones, read at a glance.
      if (lit->text == "0.0") return negate ? -0.0 : 0.0;
      if (lit->text == "1.0") return negate ? -1.0 : 1.0;
      auto v = parse_number_text(lit->text);
      if (!v) return std::nullopt;
      return negate ? -*v : *v;
    }
    if (const auto* u = cur->as<sql::UnaryOperation>()) {
      if (u->op == sql::UnaryOperator::Minus) {
        negate = !negate;
      } else if (u->op != sql::UnaryOperator::Plus) {
        return std::nullopt;
      }
      cur = u->operand.get();
    } else if (const auto* p = cur->as<sql::ParenExpression>()) {
      cur = p->inner.get();
    } else if (const auto* c = cur->as<sql::CastExpression>()) {
      if (!is_numeric_type(c->type)) return std::nullopt;
      cur = c->expr.get();
    } else {
      return std::nullopt;
    }
    if (cur == nullptr) return std::nullopt;
  }
}

bool counts_as_zero(const SqlExpression& e) {
  auto v = constant_value(e);
  return v && *v == 0.0;
}

bool counts_as_one(const SqlExpression& e) {
  auto v = constant_value(e);
  return v && *v == 1.0;
}

// ---------------------------------------------------------------- numeric types

namespace {

// The 55 kinds, by their printed spelling; sorted for binary search.
constexpr std::array<std::string_view, 55> kNumericTypes = [] {
  std::array<std::string_view, 55> t = {
      "NUMERIC",
      "DECIMAL",
      "BIGNUMERIC",
      "BIGDECIMAL",
      "DEC",
      "FLOAT",
      "FLOAT UNSIGNED",
      "TINYINT",
      "TINYINT UNSIGNED",
      "UTINYINT",
      "INT2",
      "INT2 UNSIGNED",
      "SMALLINT",
      "SMALLINT UNSIGNED",
      "USMALLINT",
      "MEDIUMINT",
      "MEDIUMINT UNSIGNED",
      "INT",
      "INT4",
      "INT8",
      "Int16",
      "Int32",
      "INT64",
      "Int128",
      "Int256",
      "INTEGER",
      "INT UNSIGNED",
      "INT4 UNSIGNED",
      "INTEGER UNSIGNED",
      "HUGEINT",
      "UHUGEINT",
      "UInt8",
      "UInt16",
      "UInt32",
      "UInt64",
      "UInt128",
      "UInt256",
      "BIGINT",
      "BIGINT UNSIGNED",
      "UBIGINT",
      "INT8 UNSIGNED",
      "SIGNED",
      "SIGNED INTEGER",
      "UNSIGNED",
      "UNSIGNED INTEGER",
      "FLOAT4",
      "Float32",
      "FLOAT64",
      "REAL",
      "REAL UNSIGNED",
      "FLOAT8",
      "DOUBLE",
      "DOUBLE UNSIGNED",
      "DOUBLE PRECISION",
      "DOUBLE PRECISION UNSIGNED",
  };
  std::sort(t.begin(), t.end());
  return t;
}();

}  // namespace

std::string type_kind_spelling(const sql::SqlType& type) {
  std::string s = type.name;
  if (type.is_unsigned) s += " UNSIGNED";
  if (!type.suffix.empty()) {
    s += ' ';
    s += type.suffix;
  }
  return s;
}

bool is_numeric_type(const sql::SqlType& type) {
  if (type.shape != sql::TypeShape::Plain) return false;
  const std::string spelling = type_kind_spelling(type);
  return std::binary_search(kNumericTypes.begin(), kNumericTypes.end(), spelling);
}

sql::SqlType double_type() {
  sql::SqlType t;
  t.shape = sql::TypeShape::Plain;
  t.name = "DOUBLE";
  return t;
}

// ---------------------------------------------------------------- abs

ExprPtr compare_with_zero(const SqlExpression& u, InfixOperator op) {
  return make_expr(BinaryOperation{sql::clone(u), op, number_literal(0.0)});
}

ExprPtr abs_derivative(ExprPtr u) {
  sql::CaseExpression c;
  c.branches.reserve(3);
  c.branches.push_back({compare_with_zero(*u, InfixOperator::Gt), number_literal(1.0)});
  c.branches.push_back({compare_with_zero(*u, InfixOperator::Lt), negation(number_literal(1.0))});
  c.branches.push_back(
      {make_expr(BinaryOperation{std::move(u), InfixOperator::Eq, number_literal(0.0)}),
       number_literal(0.0)});
  sql::LiteralValue null_lit;
  null_lit.kind = sql::LiteralKind::Null;
  c.else_result = cast_to_double(make_expr(std::move(null_lit)));
  return make_expr(std::move(c));
}

}  // namespace dururo::vorn
