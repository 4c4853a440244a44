// The printed forms of hand-built expression trees: the forms the engine's
// derivatives are written in, quoting, string forms, types and every clause
// of a call.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sql/ast.h"
#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/printer_internal.h"

namespace dururo::sql {
namespace {

ExprPtr col(std::string name, QuoteMark quote = QuoteMark::None) {
  return make_expr(PlainColumn{SqlIdentifier{std::move(name), quote, {}}});
}
ExprPtr num(std::string text, bool long_flag = false) {
  LiteralValue v;
  v.text = std::move(text);
  v.long_flag = long_flag;
  return make_expr(std::move(v));
}
ExprPtr str(std::string text, StringForm form = StringForm::Single, std::string tag = {}) {
  LiteralValue v;
  v.kind = LiteralKind::String;
  v.text = std::move(text);
  v.string_form = form;
  v.tag = std::move(tag);
  return make_expr(std::move(v));
}
ExprPtr null_lit() {
  LiteralValue v;
  v.kind = LiteralKind::Null;
  return make_expr(std::move(v));
}
ExprPtr bin(ExprPtr l, InfixOperator op, ExprPtr r) {
  return make_expr(BinaryOperation{std::move(l), op, std::move(r)});
}
ExprPtr paren(ExprPtr e) {
  return make_expr(ParenExpression{std::move(e)});
}
ExprPtr unary(UnaryOperator op, ExprPtr e) {
  return make_expr(UnaryOperation{op, std::move(e)});
}
ExprPtr neg(ExprPtr e) {
  return unary(UnaryOperator::Minus, std::move(e));
}
SqlType type(std::string name, std::vector<std::string> params = {}, bool is_unsigned = false) {
  SqlType t;
  t.name = std::move(name);
  t.params = std::move(params);
  t.is_unsigned = is_unsigned;
  return t;
}
ExprPtr cast(ExprPtr e, SqlType t, CastForm form = CastForm::Cast) {
  CastExpression c;
  c.form = form;
  c.expr = std::move(e);
  c.type = std::move(t);
  return make_expr(std::move(c));
}
CallExpression call_node(std::string name, std::vector<ExprPtr> args) {
  CallExpression c;
  c.name.parts_.push_back(SqlIdentifier{std::move(name), QuoteMark::None, {}});
  for (auto& a : args) {
    CallArgument arg;
    arg.expr = std::move(a);
    c.arguments.args.push_back(std::move(arg));
  }
  return c;
}
template <class... E>
std::vector<ExprPtr> exprs(E... e) {
  std::vector<ExprPtr> v;
  (v.push_back(std::move(e)), ...);
  return v;
}
ExprPtr call(std::string name, std::vector<ExprPtr> args) {
  return make_expr(call_node(std::move(name), std::move(args)));
}
ExprPtr when_case(std::vector<std::pair<ExprPtr, ExprPtr>> branches, ExprPtr else_result,
                  ExprPtr operand = nullptr) {
  CaseExpression c;
  c.operand = std::move(operand);
  for (auto& [cond, result] : branches) c.branches.push_back({std::move(cond), std::move(result)});
  c.else_result = std::move(else_result);
  return make_expr(std::move(c));
}

using IO = InfixOperator;

TEST(ExpressionPrinter, EngineForms) {
  std::vector<std::pair<ExprPtr, std::string>> cases;
  cases.emplace_back(bin(col("x"), IO::Multiply, paren(bin(col("x"), IO::Plus, num("1")))),
                     "x * (x + 1)");
  cases.emplace_back(
      bin(cast(col("y"), type("DOUBLE")), IO::Divide, paren(bin(col("y"), IO::Multiply, col("y")))),
      "CAST(y AS DOUBLE) / (y * y)");
  cases.emplace_back(neg(call("sin", exprs(col("x")))), "-sin(x)");
  cases.emplace_back(neg(num("1.0")), "-1.0");
  // Worked derivatives as the engine builds them.
  cases.emplace_back(bin(cast(neg(col("y")), type("DOUBLE")), IO::Divide,
                         paren(bin(col("x"), IO::Multiply, col("x")))),
                     "CAST(-y AS DOUBLE) / (x * x)");
  cases.emplace_back(
      bin(cast(bin(paren(bin(col("x"), IO::Plus, num("1"))), IO::Minus, col("x")), type("DOUBLE")),
          IO::Divide,
          paren(bin(paren(bin(col("x"), IO::Plus, num("1"))), IO::Multiply,
                    paren(bin(col("x"), IO::Plus, num("1")))))),
      "CAST((x + 1) - x AS DOUBLE) / ((x + 1) * (x + 1))");
  cases.emplace_back(bin(neg(call("sin", exprs(bin(col("x"), IO::Multiply, col("x"))))),
                         IO::Multiply, paren(bin(col("x"), IO::Plus, col("x")))),
                     "-sin(x * x) * (x + x)");
  cases.emplace_back(bin(num("0.5"), IO::Multiply, call("power", exprs(col("x"), neg(num("0.5"))))),
                     "0.5 * power(x, -0.5)");
  cases.emplace_back(
      bin(bin(col("x"), IO::Plus, col("x")), IO::Minus, paren(bin(col("x"), IO::Plus, col("x")))),
      "x + x - (x + x)");
  cases.emplace_back(neg(paren(bin(col("x"), IO::Plus, col("y")))), "-(x + y)");
  cases.emplace_back(call("power", exprs(col("x"), num("2.0"))), "power(x, 2.0)");
  cases.emplace_back(bin(bin(col("a"), IO::Minus, col("b")), IO::Minus, col("c")), "a - b - c");
  cases.emplace_back(bin(paren(bin(col("x"), IO::Plus, col("x"))), IO::Multiply, col("x")),
                     "(x + x) * x");
  cases.emplace_back(unary(UnaryOperator::Not, col("p")), "NOT p");
  cases.emplace_back(num("5", true), "5L");
  cases.emplace_back(num(".5"), ".5");
  cases.emplace_back(null_lit(), "NULL");
  cases.emplace_back(cast(col("x"), type("DECIMAL", {"10", "2"})), "CAST(x AS DECIMAL(10,2))");
  cases.emplace_back(cast(col("x"), type("INT", {"11"}, true)), "CAST(x AS INT(11) UNSIGNED)");
  cases.emplace_back(cast(col("x"), type("BIGINT"), CastForm::DoubleColon), "x::BIGINT");
  cases.emplace_back(cast(num("0"), type("INT"), CastForm::TryCast), "TRY_CAST(0 AS INT)");
  cases.emplace_back(cast(col("x"), type("Int32"), CastForm::SafeCast), "SAFE_CAST(x AS Int32)");
  {
    // The abs derivative, with u = x.
    std::vector<std::pair<ExprPtr, ExprPtr>> b;
    b.emplace_back(bin(col("x"), IO::Gt, num("0.0")), num("1.0"));
    b.emplace_back(bin(col("x"), IO::Lt, num("0.0")), neg(num("1.0")));
    b.emplace_back(bin(col("x"), IO::Eq, num("0.0")), num("0.0"));
    cases.emplace_back(when_case(std::move(b), cast(null_lit(), type("DOUBLE"))),
                       "CASE WHEN x > 0.0 THEN 1.0 WHEN x < 0.0 THEN -1.0 WHEN x = 0.0 THEN 0.0 "
                       "ELSE CAST(NULL AS DOUBLE) END");
  }
  {
    std::vector<std::pair<ExprPtr, ExprPtr>> b;
    b.emplace_back(num("1"), str("a"));
    cases.emplace_back(when_case(std::move(b), nullptr, col("k")), "CASE k WHEN 1 THEN 'a' END");
  }
  for (auto& [e, text] : cases) EXPECT_EQ(render_sql(*e), text);
}

TEST(ExpressionPrinter, DoubleColonGroupsAnOperandThatIsNoPrimary) {
  // Built trees may put any node under "::", which binds tighter than every
  // operator: such an operand is grouped, so the text reads back as a cast
  // of the whole operand.
  auto is_null = [](ExprPtr e) { return make_expr(IsTest{std::move(e), IsKind::Null, nullptr}); };
  auto between = [](ExprPtr e) {
    return make_expr(Between{std::move(e), false, num("0"), num("1")});
  };
  std::vector<std::pair<ExprPtr, std::string>> cases;
  cases.emplace_back(bin(col("x"), IO::Plus, col("x")), "(x + x)::DOUBLE");
  cases.emplace_back(neg(col("x")), "(-x)::DOUBLE");
  cases.emplace_back(unary(UnaryOperator::Not, col("p")), "(NOT p)::DOUBLE");
  cases.emplace_back(num("-1.0"), "(-1.0)::DOUBLE");
  cases.emplace_back(is_null(col("x")), "(x IS NULL)::DOUBLE");
  cases.emplace_back(between(col("x")), "(x BETWEEN 0 AND 1)::DOUBLE");
  // Primaries stay as they are.
  cases.emplace_back(paren(bin(col("x"), IO::Plus, col("x"))), "(x + x)::DOUBLE");
  cases.emplace_back(call("sin", exprs(col("x"))), "sin(x)::DOUBLE");
  cases.emplace_back(num("1.0"), "1.0::DOUBLE");
  cases.emplace_back(cast(col("x"), type("INT"), CastForm::DoubleColon), "x::INT::DOUBLE");
  for (auto& [operand, text] : cases) {
    ExprPtr e = cast(std::move(operand), type("DOUBLE"), CastForm::DoubleColon);
    EXPECT_EQ(render_sql(*e), text);
    auto again = parse_one_expression(text, ParserDialect(dialect_traits(DialectId::Generic)));
    ASSERT_TRUE(std::holds_alternative<ExprPtr>(again)) << text;
    EXPECT_TRUE(std::get<ExprPtr>(again)->is<CastExpression>()) << text;
  }
  // Inside a larger built expression: d/dx of (x * x)::DOUBLE * y.
  ExprPtr d = bin(cast(bin(col("x"), IO::Plus, col("x")), type("DOUBLE"), CastForm::DoubleColon),
                  IO::Multiply, col("y"));
  EXPECT_EQ(render_sql(*d), "(x + x)::DOUBLE * y");
}

TEST(ExpressionPrinter, SymbolsNeverFuse) {
  // "- -x" must not print as the comment "--x", nor "~ ~x" as the operator "~~".
  EXPECT_EQ(render_sql(*neg(neg(col("x")))), "- -x");
  EXPECT_EQ(render_sql(*neg(paren(neg(col("x"))))), "-(-x)");
  EXPECT_EQ(
      render_sql(*unary(UnaryOperator::BitwiseNot, unary(UnaryOperator::BitwiseNot, col("x")))),
      "~ ~x");
  EXPECT_EQ(render_sql(*bin(col("x"), IO::Minus, neg(col("y")))), "x - -y");
}

TEST(ExpressionPrinter, IdentifierQuoting) {
  struct Case {
    SqlIdentifier id;
    std::string text;
  };
  const Case cases[] = {
      {{"x", QuoteMark::None, {}}, "x"},
      {{"a\"b", QuoteMark::Double, {}}, "\"a\"\"b\""},
      {{"a'b", QuoteMark::Single, {}}, "'a''b'"},
      {{"a`b", QuoteMark::Backquote, {}}, "`a``b`"},
      {{"a]b[", QuoteMark::Bracket, {}}, "[a]]b[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_sql(c.id), c.text);
  auto q =
      make_expr(QualifiedColumn{{{"t", QuoteMark::None, {}}, {"My Col", QuoteMark::Double, {}}}});
  EXPECT_EQ(render_sql(*q), "t.\"My Col\"");
}

TEST(ExpressionPrinter, StringForms) {
  struct Case {
    ExprPtr e;
    std::string plain;      // read without backslash escapes
    std::string backslash;  // read with them
  };
  Case cases[] = {
      {str(R"(it's a\b)"), R"('it''s a\b')", R"('it\'s a\\b')"},
      {str(R"(q")", StringForm::Double), R"("q""")", R"("q\"")"},
      {str("n", StringForm::National), "N'n'", "N'n'"},
      {str(R"(a\')", StringForm::Escaped), R"(E'a\\\'')", R"(E'a\\\'')"},
      {str(R"(a'b"c)", StringForm::Raw, "r"), R"(r'''a'b"c''')", R"(r'''a'b"c''')"},
      {str("d\\0061", StringForm::Unicode), "U&'d\\0061'", "U&'d\\0061'"},
      {str("1F", StringForm::Hex), "X'1F'", "X'1F'"},
      {str("0101", StringForm::Bit), "B'0101'", "B'0101'"},
      {str("a\\d", StringForm::Raw, "r"), "r'a\\d'", "r'a\\d'"},
      {str("it's", StringForm::Raw, "R"), "R\"it's\"", "R\"it's\""},
      {str("by", StringForm::Byte, "b"), "b'by'", "b'by'"},
      {str("x'y", StringForm::TripleSingle), "'''x'y'''", "'''x\\'y'''"},
      {str("body $x", StringForm::DollarQuoted, "fn"), "$fn$body $x$fn$", "$fn$body $x$fn$"},
  };
  PrintOptions with_backslash;
  with_backslash.backslash_escapes = true;
  for (Case& c : cases) {
    EXPECT_EQ(render_sql(*c.e), c.plain);
    std::string out;
    append_expr(out, *c.e, with_backslash);
    EXPECT_EQ(out, c.backslash);
  }
}

TEST(ExpressionPrinter, Types) {
  SqlType arr;
  arr.shape = TypeShape::AngleArray;
  arr.name = "ARRAY";
  arr.elements.push_back(type("INT64"));
  SqlType nested = arr;
  nested.elements.front() = arr;
  EXPECT_EQ(render_sql(nested), "ARRAY<ARRAY<INT64>>");

  SqlType st;
  st.shape = TypeShape::Struct;
  st.name = "STRUCT";
  st.angle_brackets = true;
  st.elements.push_back(type("INT64"));
  st.elements.push_back(type("STRING"));
  st.field_names.push_back({"a", QuoteMark::None, {}});
  st.field_names.push_back({});
  EXPECT_EQ(render_sql(st), "STRUCT<a INT64, STRING>");

  SqlType pf;
  pf.shape = TypeShape::PostfixArray;
  pf.elements.push_back(type("INTEGER"));
  pf.params = {"", "3"};
  EXPECT_EQ(render_sql(pf), "INTEGER[][3]");

  SqlType ts = type("TIMESTAMP", {"3"});
  ts.suffix = "WITH TIME ZONE";
  EXPECT_EQ(render_sql(ts), "TIMESTAMP(3) WITH TIME ZONE");

  SqlType wrapped;
  wrapped.shape = TypeShape::Wrapped;
  wrapped.name = "Nullable";
  wrapped.elements.push_back(type("String"));
  EXPECT_EQ(render_sql(wrapped), "Nullable(String)");

  SqlType custom;
  custom.shape = TypeShape::Custom;
  custom.custom_name.parts_ = {{"s", QuoteMark::None, {}}, {"money", QuoteMark::Double, {}}};
  custom.params = {"4"};
  EXPECT_EQ(render_sql(custom), "s.\"money\"(4)");
  EXPECT_EQ(render_sql(type("DOUBLE PRECISION", {}, true)), "DOUBLE PRECISION UNSIGNED");
}

TEST(ExpressionPrinter, CopiedCallPrintsEveryClause) {
  CallExpression c = call_node("agg", exprs(col("x"), col("y")));
  c.odbc = false;
  c.arguments.quantifier = SetQuantifier::Distinct;
  ArgumentClause order;
  order.kind = ArgumentClauseKind::OrderBy;
  order.order_by.push_back(OrderByItem{col("z"), false, true, nullptr, {}});
  c.arguments.clauses.push_back(std::move(order));
  ArgumentClause limit;
  limit.kind = ArgumentClauseKind::Limit;
  limit.value = num("3");
  c.arguments.clauses.push_back(std::move(limit));
  c.within_group.push_back(OrderByItem{col("w"), true, std::nullopt, nullptr, {}});
  c.filter = bin(col("x"), IO::Gt, num("0"));
  c.null_treatment = NullTreatment::IgnoreNulls;
  WindowType w;
  w.spec.partition_by.push_back(col("p"));
  w.spec.order_by.push_back(OrderByItem{col("o"), std::nullopt, false, nullptr, {}});
  WindowFrame f;
  f.units = FrameUnits::Rows;
  f.start = FrameBound{FrameBoundKind::Preceding, num("2")};
  f.end = FrameBound{FrameBoundKind::CurrentRow, nullptr};
  f.exclusion = FrameExclusion::Ties;
  w.spec.frame = std::move(f);
  c.over = std::move(w);
  EXPECT_EQ(render_sql(c),
            "agg(DISTINCT x, y ORDER BY z DESC NULLS FIRST LIMIT 3) WITHIN GROUP (ORDER BY w ASC) "
            "FILTER (WHERE x > 0) IGNORE NULLS OVER (PARTITION BY p ORDER BY o NULLS LAST ROWS "
            "BETWEEN 2 PRECEDING AND CURRENT ROW EXCLUDE TIES)");

  CallExpression odbc = call_node("ucase", exprs(str("a")));
  odbc.odbc = true;
  EXPECT_EQ(render_sql(odbc), "{fn ucase('a')}");

  CallExpression bare = call_node("CURRENT_DATE", {});
  bare.arguments.form = ArgumentsForm::None;
  EXPECT_EQ(render_sql(bare), "CURRENT_DATE");

  CallExpression named = call_node("f", {});
  CallArgument star;
  star.form = ArgumentForm::Wildcard;
  named.arguments.args.push_back(std::move(star));
  CallArgument qstar;
  qstar.form = ArgumentForm::QualifiedWildcard;
  qstar.qualifier = {{"t", QuoteMark::None, {}}};
  named.arguments.args.push_back(std::move(qstar));
  CallArgument kw;
  kw.name = SqlIdentifier{"k", QuoteMark::None, {}};
  kw.named_op = NamedArgOperator::RightArrow;
  kw.expr = num("1");
  named.arguments.args.push_back(std::move(kw));
  named.name.parts_.insert(named.name.parts_.begin(), SqlIdentifier{"s", QuoteMark::None, {}});
  WindowType byname;
  byname.name = SqlIdentifier{"w", QuoteMark::None, {}};
  named.over = std::move(byname);
  EXPECT_EQ(render_sql(named), "s.f(*, t.*, k => 1) OVER w");
}

TEST(ExpressionPrinter, LongLeftDeepChainPrints) {
  // A million-term chain prints without one recursion per link.
  constexpr int kTerms = 1'000'000;
  ExprPtr e = col("x");
  for (int i = 1; i < kTerms; ++i) e = bin(std::move(e), IO::Plus, col("x"));
  const std::string text = render_sql(*e);
  EXPECT_EQ(text.size(), static_cast<std::size_t>(kTerms) * 4 - 3);
  EXPECT_EQ(text.substr(0, 9), "x + x + x");
}

}  // namespace
}  // namespace dururo::sql
