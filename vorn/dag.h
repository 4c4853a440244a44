// The engine's working form of a derivative: nodes in one arena, made bottom
// up by the builders below and never changed once made. A piece of the input
// that the derivative repeats is one node that points into the input tree,
// shared wherever it occurs, not a copy; a repeated factor (cos(u) in the
// derivative of tan(u)) is one node too. The graph is printed directly, or
// turned into a syntax tree that owns all of its nodes (`materialize`); both
// give the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/ast.h"
#include "sql/dialect.h"
#include "vorn/error.h"

namespace dururo::vorn::dag {

enum class Kind : std::uint8_t {
  Input,    // a subtree of the input (or of a tree the graph adopted), as it stands
  Number,   // a non-negative number literal
  Neg,      // -a
  Paren,    // (a)
  Binary,   // a op b
  Cast,     // CAST(a AS DOUBLE), or a cast of the input's form and type
  Call,     // name(a) or name(a, b)
  AbsCase,  // the CASE expression of abs' derivative, for the argument a
};

// 40 bytes, and trivial: a block of nodes is made without touching its
// memory, and `Graph::make` sets every field of a node it hands out.
struct Node {
  Kind kind;
  sql::InfixOperator op;    // Binary
  std::uint8_t arg_count;   // Call
  std::uint32_t text_size;  // Call
  // Input: the SqlExpression; Cast: the CastExpression whose form and type
  // it copies (null: CAST(... AS DOUBLE)); Call: the characters of the
  // function name.
  const void* ref;
  double value;  // Number: printed as number_text(value)
  const Node* a;
  const Node* b;

  const sql::SqlExpression& input() const { return *static_cast<const sql::SqlExpression*>(ref); }
  const sql::CastExpression* cast() const { return static_cast<const sql::CastExpression*>(ref); }
  std::string_view text() const { return {static_cast<const char*>(ref), text_size}; }
};

class Graph {
 public:
  Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // ---- leaves
  const Node* input(const sql::SqlExpression& e);
  // Keeps `tree` for the graph's lifetime and gives its root as an input.
  const Node* adopt(sql::ExprPtr tree);
  // number_text(x) for finite x >= 0.
  const Node* number(double x);
  // number(x), or the negation of number(-x) for x < 0; -0.0 gives 0.0.
  const Node* signed_number(double x);
  Result<const Node*> checked_number(double x);

  // ---- arithmetic with simplification: the one place of these rules (the
  // tree builders of builders.h apply them through a graph too)
  const Node* add(const Node* a, const Node* b);
  const Node* sub(const Node* a, const Node* b);
  const Node* mul(const Node* a, const Node* b);
  const Node* div(const Node* a, const Node* b);
  // a / (b * b), the dividend cast to DOUBLE.
  const Node* div_by_square(const Node* a, const Node* b);
  const Node* neg(const Node* a);
  const Node* binary(const Node* left, sql::InfixOperator op, const Node* right);

  // ---- other shapes
  const Node* call(std::string_view name, const Node* a, const Node* b = nullptr);
  // `a` cast like `like` (its form, type, ARRAY and FORMAT).
  const Node* cast_like(const sql::CastExpression& like, const Node* a);
  const Node* cast_to_double(const Node* a);
  const Node* abs_case(const Node* u);

  // The value of a literal-like node, as constant_value reads the tree.
  static std::optional<double> constant(const Node* n);
  static bool is_zero(const Node* n);
  static bool is_one(const Node* n);

  // A syntax tree of its own for `n` (pieces of the input deep-copied).
  static sql::ExprPtr materialize(const Node* n);
  // Appends the printed form of `n` under `dialect`: what render_sql gives
  // for materialize(n).
  static void print(const Node* n, std::string& out, const sql::ParserDialect& dialect);

 private:
  Node* make(Kind kind);
  const Node* paren(const Node* a);
  const Node* negation(const Node* a);

  Node zero_{}, one_{};  // the constants 0.0 and 1.0, the most frequent nodes
  std::vector<std::unique_ptr<Node[]>> blocks_;
  std::size_t used_ = 0, capacity_ = 0;
  std::vector<sql::ExprPtr> adopted_;  // trees the graph keeps
};

}  // namespace dururo::vorn::dag
