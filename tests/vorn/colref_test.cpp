// Column references, identifier rules and the two leaf kinds.
#include "vorn/colref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace dururo::vorn {
namespace {

using sql::QuoteMark;
using testing::derive;
using testing::outcome;
using testing::parse;
using testing::print;

sql::SqlIdentifier id(std::string text, QuoteMark quote = QuoteMark::None) {
  return sql::SqlIdentifier{std::move(text), quote, {}};
}

ColRef col(std::string column, QuoteMark quote = QuoteMark::None) {
  return ColRef{id(std::move(column), quote), std::nullopt};
}

ColRef qcol(std::string qualifier, std::string column, QuoteMark q1 = QuoteMark::None) {
  return ColRef{id(std::move(column)), id(std::move(qualifier), q1)};
}

TEST(ColRef, ReadsColumnsThroughParentheses) {
  struct Case {
    const char* expr;
    const char* text;  // nullptr: no column reference
  };
  const std::vector<Case> cases = {
      {"x", "x"},
      {"((x))", "x"},
      {"(t.x)", "t.x"},
      {"db.s.t.x", "t.x"},
      {"\"T\".x", "\"T\".x"},
      {"1", nullptr},
      {"f(x)", nullptr},
      {"x + 0", nullptr},
      {"-x", nullptr},
      {"+x", nullptr},
      {"CAST(x AS INT)", nullptr},
  };
  for (const Case& c : cases) {
    const auto r = as_col_ref(*parse(c.expr));
    EXPECT_EQ(r ? r->to_text() : std::string("<none>"), c.text ? c.text : "<none>") << c.expr;
  }
  sql::QualifiedColumn empty;
  EXPECT_FALSE(as_col_ref(*sql::make_expr(std::move(empty))));

  // The copies keep quote marks and source spans.
  const sql::ExprPtr e = parse("  \"T\".\"x\"");
  const auto r = as_col_ref(*e);
  ASSERT_TRUE(r && r->qualifier);
  EXPECT_EQ(r->qualifier->quote, QuoteMark::Double);
  EXPECT_EQ(r->column.quote, QuoteMark::Double);
  EXPECT_EQ(r->qualifier->span.start.column, 3u);
}

TEST(ColRef, MatchesUnderEachIdentifierRule) {
  using R = IdentifierRule;
  struct Case {
    ColRef occurrence;
    ColRef variable;
    IdentifierRule rule;
    ColumnMatch expected;
  };
  const auto S = ColumnMatch::Same, D = ColumnMatch::Different, A = ColumnMatch::Ambiguous;
  const std::vector<Case> cases = {
      {col("X"), col("x"), R::FoldLower, S},
      {col("x", QuoteMark::Double), col("x"), R::FoldLower, S},
      {col("X", QuoteMark::Double), col("x"), R::FoldLower, D},
      {col("x"), col("X", QuoteMark::Double), R::FoldLower, D},
      {col("y"), col("x"), R::FoldLower, D},
      {col("x"), col("X", QuoteMark::Double), R::FoldUpper, S},
      {col("x", QuoteMark::Double), col("x"), R::FoldUpper, D},
      {col("X", QuoteMark::Double), col("x"), R::CaseInsensitive, S},
      {col("X", QuoteMark::Bracket), col("x"), R::CaseInsensitive, S},
      {col("X"), col("x"), R::CaseSensitive, D},
      {col("x", QuoteMark::Backquote), col("x"), R::CaseSensitive, S},
      {col("X", QuoteMark::Backquote), col("x"), R::FoldLower, D},
      {col("X", QuoteMark::Bracket), col("x"), R::FoldLower, D},
      {col("X", QuoteMark::Single), col("x"), R::FoldUpper, S},
      {col("x", QuoteMark::Single), col("x"), R::FoldUpper, D},
      {col("\xC3\x84"), col("\xC3\xA4"), R::FoldLower, D},  // Ä, ä: ASCII folding only
      {col("\xC3\x84"), col("\xC3\xA4"), R::CaseInsensitive, D},
      {col("xy"), col("x"), R::FoldLower, D},
      {qcol("t", "x"), col("x"), R::FoldLower, A},
      {col("x"), qcol("t", "x"), R::FoldLower, A},
      {qcol("T", "x"), qcol("t", "x"), R::FoldLower, S},
      {qcol("s", "x"), qcol("t", "x"), R::FoldLower, D},
      {qcol("t", "y"), col("x"), R::FoldLower, D},
      {qcol("T", "x", QuoteMark::Double), qcol("t", "x"), R::FoldLower, D},
      {qcol("T", "x", QuoteMark::Double), qcol("t", "x"), R::CaseInsensitive, S},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_column(c.occurrence, c.variable, c.rule), c.expected)
        << c.occurrence.to_text() << " vs " << c.variable.to_text() << " rule " << int(c.rule);
    EXPECT_EQ(match_column(c.variable, c.occurrence, c.rule), c.expected) << "symmetry";
  }
  // The qualifier is the part just before the column.
  EXPECT_EQ(derive("db.s.t.x", "t.x"), "1.0");
  EXPECT_EQ(derive("other.t.x", "t.x"), "1.0");
}

TEST(ColRef, VariableLeafAnswersOneZeroOrAmbiguous) {
  EXPECT_EQ(derive("X", "x"), "1.0");
  EXPECT_EQ(derive("\"x\"", "x"), "1.0");
  EXPECT_EQ(derive("\"X\"", "x"), "0.0");
  EXPECT_EQ(derive("x", "\"X\"", IdentifierRule::FoldUpper), "1.0");
  EXPECT_EQ(derive("T.x * x", "t.x"),
            "ambiguous column: occurrence of `x` cannot be matched against differentiation "
            "variable `t.x` \u2014 fully qualify it");
  EXPECT_EQ(derive("\"T\".x", "x"),
            "ambiguous column: occurrence of `\"T\".x` cannot be matched against differentiation "
            "variable `x` \u2014 fully qualify it");
}

TEST(ColRef, SeededLeafGivesTheFirstDecidingSeed) {
  const RuleRegistry registry = default_registry();
  const IdentifierRule rule = IdentifierRule::FoldLower;
  auto seeded = [&](const std::vector<Seed>& seeds, std::string_view expr) {
    const SeededLeaf leaf(seeds, rule);
    const sql::ExprPtr e = parse(expr);
    return outcome(differentiate_expr(*e, leaf, registry));
  };
  std::vector<Seed> one;
  one.push_back(Seed{col("x"), parse("t + 1")});
  EXPECT_EQ(seeded(one, "x * y"), "(t + 1) * y");
  EXPECT_EQ(seeded(one, "x * x"), "(t + 1) * x + x * (t + 1)");
  EXPECT_EQ(seeded(one, "y"), "0.0");
  EXPECT_EQ(seeded(one, "s.x"),
            "ambiguous column: occurrence of `s.x` cannot be matched against seeded column `x` "
            "\u2014 fully qualify it");
  EXPECT_EQ(print(*one[0].tangent), "t + 1");  // the tangent itself is only copied

  std::vector<Seed> two;
  two.push_back(Seed{col("x"), parse("1")});
  two.push_back(Seed{qcol("t", "x"), parse("2")});
  EXPECT_EQ(seeded(two, "t.x"),
            "ambiguous column: occurrence of `t.x` cannot be matched against seeded column `x` "
            "\u2014 fully qualify it");
  std::vector<Seed> skip;
  skip.push_back(Seed{col("y"), parse("1")});
  skip.push_back(Seed{qcol("t", "x"), parse("2")});
  EXPECT_EQ(seeded(skip, "t.x + y"), "2 + 1");
  EXPECT_EQ(seeded({}, "x"), "0.0");
}

TEST(ColRef, WrtColumnWantsABareColumn) {
  const std::string tail = "(x * y, x)`), not an expression like `x + y`";
  auto message = [](std::string_view fn, std::string_view expr) {
    auto r = wrt_column(fn, *parse(expr));
    return r.ok() ? r.value().to_text() : r.error().to_text();
  };
  EXPECT_EQ(message("grad", "x + y"),
            "invalid marker call: grad(): the differentiation variable must be a bare column, but "
            "got `x + y`. Differentiate with respect to a single column (e.g. `grad" +
                tail);
  EXPECT_EQ(message("jvp", "(x + y)"),
            "invalid marker call: jvp(): the differentiation variable must be a bare column, but "
            "got `(x + y)`. Differentiate with respect to a single column (e.g. `jvp" +
                tail);
  EXPECT_EQ(message("grad", "(x)"), "x");
  EXPECT_EQ(message("grad", "t.\"X\""), "t.\"X\"");
}

}  // namespace
}  // namespace dururo::vorn
