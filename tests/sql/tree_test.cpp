#include "sql/tree.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "sql/parser.h"
#include "sql/printer.h"

namespace dururo::sql {
namespace {

// ---- building blocks

SqlIdentifier ident(std::string text, SourceSpan span = {}) {
  return SqlIdentifier{std::move(text), QuoteMark::None, span};
}

ExprPtr col(std::string name, SourceSpan span = {}) {
  return make_expr(PlainColumn{ident(std::move(name), span)}, span);
}

ExprPtr bin(ExprPtr left, InfixOperator op, ExprPtr right) {
  return make_expr(BinaryOperation{std::move(left), op, std::move(right)});
}

ExprPtr num(std::string text) {
  return make_expr(
      LiteralValue{LiteralKind::Number, std::move(text), false, StringForm::Single, ""});
}

CallArgument arg(ExprPtr e) {
  CallArgument a;
  a.expr = std::move(e);
  return a;
}

CallExpression call_node(std::string name, std::vector<ExprPtr> args) {
  CallExpression c;
  c.name.parts_.push_back(ident(std::move(name)));
  for (auto& a : args) c.arguments.args.push_back(arg(std::move(a)));
  return c;
}

template <class... E>
std::vector<ExprPtr> list(E... e) {
  std::vector<ExprPtr> v;
  (v.push_back(std::move(e)), ...);
  return v;
}

OrderByItem order(ExprPtr e) {
  OrderByItem o;
  o.expr = std::move(e);
  return o;
}

TableName table(std::string name) {
  TableName t;
  t.name.parts_.push_back(ident(std::move(name)));
  return t;
}

ExprPtr call(std::string name, std::vector<ExprPtr> args) {
  return make_expr(call_node(std::move(name), std::move(args)));
}

ExprPtr subquery(QueryPtr q) {
  return make_expr(SubqueryExpression{std::move(q)});
}

// SELECT <item> [FROM t] [WHERE <where>]
QueryPtr select(ExprPtr item, ExprPtr where = nullptr) {
  SelectBlock block;
  block.projection.push_back(PlainItem{std::move(item)});
  block.where = std::move(where);
  auto q = std::make_unique<QueryExpression>();
  q->body = std::make_unique<QueryBody>(QueryBody{std::move(block)});
  return q;
}

SourceSpan at(std::uint32_t line, std::uint32_t c0, std::uint32_t c1) {
  return SourceSpan{{line, c0}, {line, c1}};
}

// ---- a walker that writes the hook order as text: "<a" on entering a
// column a, ">" on leaving any expression.

std::string label(const SqlExpression& e) {
  if (auto* c = e.as<PlainColumn>()) return c->name.text;
  if (auto* l = e.as<LiteralValue>()) return l->text;
  if (auto* c = e.as<CallExpression>()) return c->name.parts_.at(0).text;
  if (auto* b = e.as<BinaryOperation>()) return b->op == InfixOperator::Plus ? "+" : "op";
  if (e.is<CaseExpression>()) return "case";
  if (e.is<SubqueryExpression>()) return "subq";
  return "?";
}

struct Trace : SyntaxWalker<std::string> {
  std::string text;
  std::string stop_on_enter, stop_on_leave;
  WalkControl<std::string> enter_expression(const SqlExpression& e) override {
    text += "<" + label(e);
    if (label(e) == stop_on_enter) return WalkControl<std::string>::stop("entered " + label(e));
    return WalkControl<std::string>::proceed();
  }
  WalkControl<std::string> leave_expression(const SqlExpression& e) override {
    text += ">";
    if (label(e) == stop_on_leave) return WalkControl<std::string>::stop("left " + label(e));
    return WalkControl<std::string>::proceed();
  }
};

template <class Root>
std::string trace(const Root& root) {
  Trace t;
  EXPECT_FALSE(walk_tree(root, t).has_value());
  return t.text;
}

// ---- walk order

TEST(WalkTree, ExpressionPartsInFieldOrder) {
  EXPECT_EQ(
      trace(*bin(bin(col("a"), InfixOperator::Plus, col("b")), InfixOperator::Multiply, col("c"))),
      "<op<+<a><b>><c>>");

  // f(p)(DISTINCT a, b ORDER BY h) FILTER (WHERE c) OVER (PARTITION BY d
  // ORDER BY e ROWS k PRECEDING) WITHIN GROUP (ORDER BY g)
  CallExpression f = call_node("f", list(col("a"), col("b")));
  f.parameters.emplace();
  f.parameters->args.push_back(arg(col("p")));
  f.arguments.clauses.push_back(ArgumentClause{});
  f.arguments.clauses[0].order_by.push_back(order(col("h")));
  f.filter = col("c");
  f.over.emplace();
  f.over->spec.partition_by.push_back(col("d"));
  f.over->spec.order_by.push_back(order(col("e")));
  f.over->spec.frame.emplace();
  f.over->spec.frame->start = FrameBound{FrameBoundKind::Preceding, col("k")};
  f.within_group.push_back(order(col("g")));
  EXPECT_EQ(trace(SqlExpression(std::move(f))), "<f<p><a><b><h><c><d><e><k><g>>");

  CaseExpression c;
  c.operand = col("o");
  c.branches.push_back(WhenBranch{col("w1"), col("r1")});
  c.branches.push_back(WhenBranch{col("w2"), col("r2")});
  c.else_result = col("e");
  EXPECT_EQ(trace(SqlExpression(std::move(c))), "<case<o><w1><r1><w2><r2><e>>");

  // A subquery inside an expression is walked too.
  EXPECT_EQ(trace(*bin(col("x"), InfixOperator::Plus, subquery(select(col("y"), col("z"))))),
            "<+<x><subq<y><z>>>");
}

TEST(WalkTree, QueryClausesInFieldOrder) {
  // WITH w AS (SELECT c1) SELECT s1, s2 AS al FROM t JOIN u ON j WHERE wh
  // GROUP BY g HAVING h QUALIFY q ORDER BY o LIMIT l
  SelectBlock block;
  block.projection.push_back(PlainItem{col("s1")});
  block.projection.push_back(AliasedItem{col("s2"), ident("al")});
  FromEntry from;
  from.source = table("t");
  JoinEntry join;
  join.source = table("u");
  join.constraint = JoinConstraintKind::On;
  join.on = col("j");
  from.joins.push_back(std::move(join));
  block.from.push_back(std::move(from));
  block.where = col("wh");
  block.group_by.emplace();
  block.group_by->items.emplace_back().expr = col("g");
  block.having = col("h");
  block.qualify = col("q");

  QueryExpression query;
  query.with.emplace();
  query.with->entries.push_back(NamedSubquery{ident("w"), {}, {}, select(col("c1")), nullptr});
  query.body = std::make_unique<QueryBody>(QueryBody{std::move(block)});
  query.order_by.push_back(order(col("o")));
  query.limit_form = LimitForm::LimitOffset;
  query.limit = num("10");
  EXPECT_EQ(trace(query), "<c1><s1><s2><j><wh><g><h><q><o><10>");
}

TEST(WalkTree, ReachesExpressionsOfEveryStatementKind) {
  auto statement = [](StatementNode node) { return SqlStatement{std::move(node), {}}; };
  UpdateStatement update;
  update.assignments.push_back(Assignment{{}, nullptr, col("v"), ""});
  update.where = col("w");
  InsertStatement insert;
  insert.source = select(col("s"));
  MergeStatement merge;
  merge.on = col("m");
  merge.clauses.emplace_back().action = MergeActionKind::Insert;
  merge.clauses[0].values.push_back(col("i"));
  ExplainStatement explain;
  explain.statement = std::make_unique<SqlStatement>(statement(QueryStatement{select(col("q"))}));
  DeleteStatement del;
  del.where = col("d");

  EXPECT_EQ(trace(statement(std::move(update))), "<v><w>");
  EXPECT_EQ(trace(statement(std::move(insert))), "<s>");
  EXPECT_EQ(trace(statement(std::move(merge))), "<m><i>");
  EXPECT_EQ(trace(statement(std::move(explain))), "<q>");
  EXPECT_EQ(trace(statement(std::move(del))), "<d>");
}

TEST(WalkTree, FirstStopEndsTheWalk) {
  auto tree = bin(bin(col("a"), InfixOperator::Plus, col("b")), InfixOperator::Plus, col("c"));
  Trace on_enter;
  on_enter.stop_on_enter = "b";
  EXPECT_EQ(walk_tree(*tree, on_enter), "entered b");
  EXPECT_EQ(on_enter.text, "<+<+<a><b");

  Trace on_leave;
  on_leave.stop_on_leave = "b";
  EXPECT_EQ(walk_tree(*tree, on_leave), "left b");
  EXPECT_EQ(on_leave.text, "<+<+<a><b>");
}

// Wraps every column named a into g(a), after its parts were walked.
struct WrapA : SyntaxRewriter<int> {
  std::string text;
  WalkControl<int> enter_expression(SqlExpression& e) override {
    text += "<" + label(e);
    return WalkControl<int>::proceed();
  }
  WalkControl<int> leave_expression(SqlExpression& e) override {
    text += ">";
    if (label(e) == "a") e = SqlExpression(call_node("g", list(col("a"))));
    return WalkControl<int>::proceed();
  }
};

TEST(RewriteTree, LeaveHookReplacesInPlaceWithoutDescending) {
  auto tree = bin(col("a"), InfixOperator::Plus, call("f", list(col("a"), col("b"))));
  WrapA wrap;
  EXPECT_FALSE(rewrite_tree(*tree, wrap).has_value());
  EXPECT_EQ(wrap.text, "<+<a><f<a><b>>>");  // g(a) is never entered
  EXPECT_EQ(trace(*tree), "<+<g<a>><f<g<a>><b>>>");

  // The root itself may be replaced.
  SqlExpression root = std::move(*col("a"));
  WrapA root_wrap;
  rewrite_tree(root, root_wrap);
  EXPECT_EQ(trace(root), "<g<a>>");

  // So may expressions of a statement, in a subquery as well.
  SqlStatement statement{QueryStatement{select(col("a"), subquery(select(col("a"))))}, {}};
  WrapA statement_wrap;
  rewrite_tree(statement, statement_wrap);
  EXPECT_EQ(trace(statement), "<g<a>><subq<g<a>>>");
}

// ---- copies, equality, spans

// f(DISTINCT x.a + 1) FILTER (WHERE EXISTS (SELECT b)) OVER w
ExprPtr rich_tree() {
  CallExpression f = call_node("f", {});
  f.arguments.quantifier = SetQuantifier::Distinct;
  f.arguments.args.push_back(
      arg(bin(make_expr(QualifiedColumn{{ident("x", at(1, 12, 12)), ident("a", at(1, 14, 14))}},
                        at(1, 12, 14)),
              InfixOperator::Plus, num("1"))));
  f.filter = make_expr(ExistsExpression{false, select(col("b"))});
  f.over.emplace();
  f.over->name = ident("w");
  return make_expr(std::move(f), at(1, 1, 40));
}

TEST(Clone, GivesAnEqualIndependentTree) {
  auto original = rich_tree();
  auto copy = clone(*original);
  EXPECT_TRUE(same_tree(*original, *copy));
  EXPECT_EQ(copy->span, original->span);

  auto& copied_call = *copy->as<CallExpression>();
  auto& original_call = *original->as<CallExpression>();
  EXPECT_NE(copied_call.arguments.args[0].expr.get(), original_call.arguments.args[0].expr.get());
  EXPECT_NE(copied_call.filter->as<ExistsExpression>()->query.get(),
            original_call.filter->as<ExistsExpression>()->query.get());

  copied_call.arguments.args[0].expr->as<BinaryOperation>()->right = col("changed");
  EXPECT_EQ(trace(*original), "<f<+<?><1>><?<b>>>");  // the original is untouched
  EXPECT_FALSE(same_tree(*original, *copy));

  // deep_copy serves the other node types too.
  SqlType type;
  type.shape = TypeShape::PostfixArray;
  type.params = {"3"};
  type.elements.emplace_back().name = "INT";
  EXPECT_TRUE(same_tree(deep_copy(type), type));
}

TEST(SameTree, IgnoresSpansAndSeesEveryOtherDifference) {
  auto base = rich_tree();
  auto respanned = clone(*base);
  respanned->span = at(2, 1, 9);
  respanned->as<CallExpression>()->over->name->span = at(3, 3, 3);
  EXPECT_TRUE(same_tree(*base, *respanned));

  const std::vector<std::pair<const char*, std::function<void(CallExpression&)>>> changes = {
      {"name text", [](CallExpression& f) { f.name.parts_[0].text = "g"; }},
      {"quote mark", [](CallExpression& f) { f.name.parts_[0].quote = QuoteMark::Double; }},
      {"quantifier", [](CallExpression& f) { f.arguments.quantifier = SetQuantifier::All; }},
      {"operator",
       [](CallExpression& f) {
         f.arguments.args[0].expr->as<BinaryOperation>()->op = InfixOperator::Minus;
       }},
      {"literal kind",
       [](CallExpression& f) {
         f.arguments.args[0].expr->as<BinaryOperation>()->right->as<LiteralValue>()->kind =
             LiteralKind::String;
       }},
      {"node kind",
       [](CallExpression& f) {
         f.arguments.args[0].expr->as<BinaryOperation>()->right = col("1");
       }},
      {"missing child", [](CallExpression& f) { f.filter = nullptr; }},
      {"extra argument", [](CallExpression& f) { f.arguments.args.push_back(arg(col("z"))); }},
      {"empty optional", [](CallExpression& f) { f.over.reset(); }},
      {"flag", [](CallExpression& f) { f.odbc = true; }},
      {"inside a subquery",
       [](CallExpression& f) {
         auto& block = std::get<SelectBlock>(f.filter->as<ExistsExpression>()->query->body->node);
         std::get<PlainItem>(block.projection[0]).expr = col("c");
       }},
  };
  for (const auto& [what, change] : changes) {
    auto changed = clone(*base);
    change(*changed->as<CallExpression>());
    EXPECT_FALSE(same_tree(*base, *changed)) << what;
  }
}

TEST(ExpressionSpan, UnitesTheSpansOfThePieces) {
  // A built node with no span of its own takes its pieces' union.
  auto built = bin(col("a", at(1, 3, 3)), InfixOperator::Plus, col("b", {{2, 1}, {2, 4}}));
  EXPECT_EQ(expression_span(*built), (SourceSpan{{1, 3}, {2, 4}}));
  EXPECT_EQ(expression_span(*bin(col("a"), InfixOperator::Plus, col("b"))), SourceSpan{});

  // A call's span starts where its name starts, even when the node's own
  // span does not say so.
  CallExpression f = call_node("\"grad\"", list(col("x", at(1, 12, 12)), col("y", at(1, 15, 15))));
  f.name.parts_[0].span = at(1, 5, 10);
  EXPECT_EQ(expression_span(SqlExpression(std::move(f), at(1, 11, 16))), at(1, 5, 16));
}

// ---- deep trees

ExprPtr chain(std::size_t terms, InfixOperator op) {
  ExprPtr e = col("x");
  for (std::size_t i = 1; i < terms; ++i) e = bin(std::move(e), op, col("x"));
  return e;
}

struct CountColumns : SyntaxWalker<int> {
  std::size_t entered = 0, left = 0;
  WalkControl<int> enter_expression(const SqlExpression&) override {
    ++entered;
    return WalkControl<int>::proceed();
  }
  WalkControl<int> leave_expression(const SqlExpression&) override {
    ++left;
    return WalkControl<int>::proceed();
  }
};

struct RenameColumns : SyntaxRewriter<int> {
  std::size_t replaced = 0;
  WalkControl<int> leave_expression(SqlExpression& e) override {
    if (e.is<PlainColumn>()) {
      e = std::move(*col("y"));
      ++replaced;
    }
    return WalkControl<int>::proceed();
  }
};

void exercise_deep_chains() {
  constexpr std::size_t kTerms = 1'000'000;
  const auto dialect = dialect_for_name("generic");
  for (InfixOperator op : {InfixOperator::Plus, InfixOperator::Multiply}) {
    ExprPtr tree = chain(kTerms, op);
    {
      std::string text = "x";
      for (std::size_t i = 1; i < kTerms; ++i) text += op == InfixOperator::Plus ? " + x" : " * x";
      auto parsed = parse_one_expression(text, *dialect);
      ASSERT_TRUE(std::holds_alternative<ExprPtr>(parsed));
      const SqlExpression& from_text = *std::get<ExprPtr>(parsed);
      EXPECT_TRUE(same_tree(*tree, from_text));
      EXPECT_EQ(expression_span(from_text).start, (SourcePosition{1, 1}));
      EXPECT_TRUE(render_sql(*tree) == text);  // not EXPECT_EQ: no 4 MB failure message
    }
    ExprPtr copy = clone(*tree);
    EXPECT_TRUE(same_tree(*tree, *copy));
    EXPECT_EQ(expression_span(*tree), SourceSpan{});

    CountColumns count;
    walk_tree(*tree, count);
    EXPECT_EQ(count.entered, 2 * kTerms - 1);
    EXPECT_EQ(count.left, 2 * kTerms - 1);

    RenameColumns rename;
    rewrite_tree(*copy, rename);
    EXPECT_EQ(rename.replaced, kTerms);
    EXPECT_FALSE(same_tree(*tree, *copy));
  }
}

// SELECT x UNION SELECT x UNION ...: set operations chain left-deep through
// query bodies, with no expression between the levels.
void exercise_set_operation_chain() {
  constexpr std::size_t kOperands = 100'000;
  SqlStatement statement{QueryStatement{select(col("x"))}, {}};
  auto& query = *std::get<QueryStatement>(statement.node).query;
  for (std::size_t i = 1; i < kOperands; ++i) {
    CombinedQuery combined;
    combined.left = std::move(query.body);
    combined.right = std::move(select(col("x"))->body);
    query.body = std::make_unique<QueryBody>();
    query.body->node = std::move(combined);
  }
  {
    std::string text = "SELECT x";
    for (std::size_t i = 1; i < kOperands; ++i) text += " UNION SELECT x";
    auto parsed = parse_statements(text, *dialect_for_name("generic"));
    ASSERT_TRUE(std::holds_alternative<std::vector<SqlStatement>>(parsed));
    const auto& statements = std::get<std::vector<SqlStatement>>(parsed);
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_TRUE(same_tree(statement, statements[0]));
    EXPECT_TRUE(render_sql(statement) == text);
  }
  SqlStatement copy = deep_copy(statement);
  EXPECT_TRUE(same_tree(statement, copy));
  CountColumns count;
  walk_tree(copy, count);
  EXPECT_EQ(count.entered, kOperands);
}

void on_small_thread_stack(void (*body)()) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  auto entry = [](void* p) -> void* {
    reinterpret_cast<void (*)()>(p)();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry, reinterpret_cast<void*>(body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(DeepTrees, MillionTermChainsOnTheMainThread) {
  exercise_deep_chains();
}

TEST(DeepTrees, MillionTermChainsOnASmallThreadStack) {
  on_small_thread_stack(exercise_deep_chains);
}

TEST(DeepTrees, LongSetOperationChains) {
  exercise_set_operation_chain();
  on_small_thread_stack(exercise_set_operation_chain);
}

}  // namespace
}  // namespace dururo::sql
