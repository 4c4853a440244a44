#include "vorn/colref.h"

#include <utility>

#include "sql/printer.h"
#include "sql/tree.h"
#include "vorn/ascii.h"
#include "vorn/builders.h"
#include "vorn/dag.h"

namespace dururo::vorn {

namespace {

EngineError ambiguous(std::string_view against, const ColRef& occurrence, const ColRef& column) {
  std::string m = "occurrence of `";
  m += occurrence.to_text();
  m += "` cannot be matched against ";
  m += against;
  m += " `";
  m += column.to_text();
  m += "` \u2014 fully qualify it";
  return EngineError{ErrorKind::AmbiguousColumn, std::move(m)};
}

}  // namespace

std::string ColRef::to_text() const {
  if (!qualifier) return sql::render_sql(column);
  return sql::render_sql(*qualifier) + "." + sql::render_sql(column);
}

std::optional<ColRef> as_col_ref(const sql::SqlExpression& expression) {
  const sql::SqlExpression* cur = &expression;
  while (const auto* p = cur->as<sql::ParenExpression>()) {
    if (p->inner == nullptr) return std::nullopt;
    cur = p->inner.get();
  }
  if (const auto* c = cur->as<sql::PlainColumn>()) return ColRef{c->name, std::nullopt};
  if (const auto* q = cur->as<sql::QualifiedColumn>()) {
    const auto n = q->parts_.size();
    if (n == 0) return std::nullopt;
    ColRef r{q->parts_[n - 1], std::nullopt};
    if (n >= 2) r.qualifier = q->parts_[n - 2];
    return r;
  }
  return std::nullopt;
}

std::string normalize_ident(const sql::SqlIdentifier& ident, IdentifierRule rule) {
  const bool quoted = ident.quote != sql::QuoteMark::None;
  switch (rule) {
    case IdentifierRule::FoldLower:
      return quoted ? ident.text : ascii_lower(ident.text);
    case IdentifierRule::FoldUpper:
      return quoted ? ident.text : ascii_upper(ident.text);
    case IdentifierRule::CaseInsensitive:
      return ascii_lower(ident.text);
    case IdentifierRule::CaseSensitive:
      return ident.text;
  }
  return ident.text;
}

namespace {

// Whether the two identifiers normalise to the same text (without building
// the normalised strings).
bool same_name(const sql::SqlIdentifier& a, const sql::SqlIdentifier& b, IdentifierRule rule) {
  if (a.text.size() != b.text.size()) return false;
  auto fold = [rule](const sql::SqlIdentifier& id) {
    const bool quoted = id.quote != sql::QuoteMark::None;
    switch (rule) {
      case IdentifierRule::FoldLower:
        return quoted ? 0 : 'a';
      case IdentifierRule::FoldUpper:
        return quoted ? 0 : 'A';
      case IdentifierRule::CaseInsensitive:
        return int{'a'};
      case IdentifierRule::CaseSensitive:
        return 0;
    }
    return 0;
  };
  auto apply = [](int to, char c) {
    if (to == 'a') return ascii_lower(c);
    if (to == 'A') return ascii_upper(c);
    return c;
  };
  const int fa = fold(a), fb = fold(b);
  for (std::size_t i = 0; i < a.text.size(); ++i) {
    if (apply(fa, a.text[i]) != apply(fb, b.text[i])) return false;
  }
  return true;
}

}  // namespace

ColumnMatch match_column(const ColRef& occurrence, const ColRef& other, IdentifierRule rule) {
  if (!same_name(occurrence.column, other.column, rule)) return ColumnMatch::Different;
  if (!occurrence.qualifier && !other.qualifier) return ColumnMatch::Same;
  if (!occurrence.qualifier || !other.qualifier) return ColumnMatch::Ambiguous;
  return same_name(*occurrence.qualifier, *other.qualifier, rule) ? ColumnMatch::Same
                                                                  : ColumnMatch::Different;
}

EngineError msg_bare_column(std::string_view function_name, const sql::SqlExpression& expression) {
  std::string m(function_name);
  m += "(): the differentiation variable must be a bare column, but got `";
  m += sql::render_sql(expression);
  m += "`. Differentiate with respect to a single column (e.g. `";
  m += function_name;
  m += "(x * y, x)`), not an expression like `x + y`";
  return EngineError{ErrorKind::InvalidMarker, std::move(m)};
}

Result<ColRef> wrt_column(std::string_view function_name, const sql::SqlExpression& expression) {
  if (auto r = as_col_ref(expression)) return std::move(*r);
  return msg_bare_column(function_name, expression);
}

Result<sql::ExprPtr> variable_leaf_rule(const ColRef& variable, IdentifierRule identifier_rule,
                                        const ColRef& occurrence) {
  switch (match_column(occurrence, variable, identifier_rule)) {
    case ColumnMatch::Same:
      return number_literal(1.0);
    case ColumnMatch::Different:
      return number_literal(0.0);
    case ColumnMatch::Ambiguous:
      break;
  }
  return ambiguous("differentiation variable", occurrence, variable);
}

Result<sql::ExprPtr> seeded_leaf_rule(const std::vector<Seed>& seeds,
                                      IdentifierRule identifier_rule, const ColRef& occurrence) {
  for (const Seed& seed : seeds) {
    switch (match_column(occurrence, seed.column, identifier_rule)) {
      case ColumnMatch::Different:
        continue;
      case ColumnMatch::Same:
        return sql::clone(*seed.tangent);
      case ColumnMatch::Ambiguous:
        return ambiguous("seeded column", occurrence, seed.column);
    }
  }
  return number_literal(0.0);
}

Result<const dag::Node*> LeafRule::in_graph(dag::Graph& graph, const ColRef& occurrence) const {
  auto tree = (*this)(occurrence);
  if (!tree) return std::move(tree).error();
  return graph.adopt(std::move(tree).value());
}

Result<const dag::Node*> VariableLeaf::in_graph(dag::Graph& graph, const ColRef& occurrence) const {
  switch (match_column(occurrence, variable_, identifier_rule_)) {
    case ColumnMatch::Same:
      return graph.number(1.0);
    case ColumnMatch::Different:
      return graph.number(0.0);
    case ColumnMatch::Ambiguous:
      break;
  }
  return ambiguous("differentiation variable", occurrence, variable_);
}

Result<const dag::Node*> SeededLeaf::in_graph(dag::Graph& graph, const ColRef& occurrence) const {
  for (const Seed& seed : seeds_) {
    switch (match_column(occurrence, seed.column, identifier_rule_)) {
      case ColumnMatch::Different:
        continue;
      case ColumnMatch::Same:
        return graph.input(*seed.tangent);
      case ColumnMatch::Ambiguous:
        return ambiguous("seeded column", occurrence, seed.column);
    }
  }
  return graph.number(0.0);
}

Result<sql::ExprPtr> VariableLeaf::operator()(const ColRef& occurrence) const {
  return variable_leaf_rule(variable_, identifier_rule_, occurrence);
}

Result<sql::ExprPtr> SeededLeaf::operator()(const ColRef& occurrence) const {
  return seeded_leaf_rule(seeds_, identifier_rule_, occurrence);
}

}  // namespace dururo::vorn
