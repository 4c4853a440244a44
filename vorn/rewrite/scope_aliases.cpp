#include "vorn/rewrite/scope_aliases.h"

#include <type_traits>
#include <variant>
#include <vector>

#include "sql/tree.h"
#include "vorn/colref.h"

namespace dururo::vorn {
namespace {

// A pending piece of the pass. Set-operation chains are as deep as they are
// long, so the pass keeps a work list instead of recursing; the order of
// the visits does not change the sets.
struct Pending {
  const sql::QueryExpression* query = nullptr;  // or
  const sql::QueryBody* body = nullptr;         // or
  const sql::SqlStatement* statement = nullptr;
  std::optional<std::string> scope;
};

std::optional<std::string> table_alias_scope(const std::optional<sql::TableAlias>& alias) {
  if (!alias) return std::nullopt;
  return ascii_lower(alias->name.text);
}

void visit_entry(const sql::FromEntry& entry, ScopeAliases& aliases, std::vector<Pending>& work);

// A derived table's query, under the table's alias (or none); the entries
// of a parenthesised nested join, whose alias passes their columns through.
void visit_source(const sql::TableSource& source, ScopeAliases& aliases,
                  std::vector<Pending>& work) {
  if (const auto* derived = std::get_if<sql::DerivedTable>(&source)) {
    if (derived->query)
      work.push_back(
          Pending{derived->query.get(), nullptr, nullptr, table_alias_scope(derived->alias)});
  } else if (const auto* nested = std::get_if<sql::NestedJoin>(&source)) {
    if (std::optional<std::string> scope = table_alias_scope(nested->alias))
      aliases.pass_through.insert(std::move(*scope));
    if (nested->inner) visit_entry(*nested->inner, aliases, work);
  }
}

void visit_entry(const sql::FromEntry& entry, ScopeAliases& aliases, std::vector<Pending>& work) {
  visit_source(entry.source, aliases, work);
  for (const sql::JoinEntry& join : entry.joins) visit_source(join.source, aliases, work);
}

void visit_from(const std::vector<sql::FromEntry>& from, ScopeAliases& aliases,
                std::vector<Pending>& work) {
  for (const sql::FromEntry& entry : from) visit_entry(entry, aliases, work);
}

bool add_computed(const sql::SqlIdentifier& name, const sql::ExprPtr& expr,
                  const std::optional<std::string>& scope, ScopeAliases& aliases);

// Each WITH entry's query or data-changing statement, under the entry's
// name; a named value (WITH expr AS name) is a computed name like a
// select-list alias.
void visit_with(const std::optional<sql::WithClause>& with, ScopeAliases& aliases,
                std::vector<Pending>& work) {
  if (!with) return;
  for (const sql::NamedSubquery& entry : with->entries) {
    if (entry.query)
      work.push_back(Pending{entry.query.get(), nullptr, nullptr, ascii_lower(entry.alias.text)});
    if (entry.statement)
      work.push_back(
          Pending{nullptr, nullptr, entry.statement.get(), ascii_lower(entry.alias.text)});
    if (entry.expr) add_computed(entry.alias, entry.expr, std::nullopt, aliases);
  }
}

// The names a list of output items publishes: a select list, RETURNING,
// OUTPUT. Under a scope, a `*` item passes every column through.
void visit_projection(const std::vector<sql::ProjectionItem>& items,
                      const std::optional<std::string>& scope, ScopeAliases& aliases) {
  for (const sql::ProjectionItem& item : items) {
    if (scope && (std::holds_alternative<sql::StarItem>(item) ||
                  std::holds_alternative<sql::QualifiedStarItem>(item)))
      aliases.pass_through.insert(*scope);
    // SELECT @v = expr assigns a variable; it names no column.
    const auto* aliased = std::get_if<sql::AliasedItem>(&item);
    if (aliased && !(aliased->alias_first && aliased->alias.text.starts_with('@')))
      add_computed(aliased->alias, aliased->expr, scope, aliases);
  }
}

void visit_output(const std::vector<sql::OutputClause>& output,
                  const std::optional<std::string>& scope, ScopeAliases& aliases) {
  for (const sql::OutputClause& clause : output) visit_projection(clause.items, scope, aliases);
}

void visit_select(const sql::SelectBlock& select, const std::optional<std::string>& scope,
                  ScopeAliases& aliases, std::vector<Pending>& work) {
  visit_projection(select.projection, scope, aliases);
  visit_from(select.from, aliases, work);
}

// Records a computed name; answers whether `expr` made it one.
bool add_computed(const sql::SqlIdentifier& name, const sql::ExprPtr& expr,
                  const std::optional<std::string>& scope, ScopeAliases& aliases) {
  if (!expr || as_col_ref(*expr)) return false;
  std::string alias = ascii_lower(name.text);
  if (scope) aliases.qualified.emplace(*scope, alias);
  aliases.computed.insert(std::move(alias));
  return true;
}

// Pipe steps publish names the way select lists do: EXTEND, SELECT and
// AGGREGATE aliases, SET targets; `|> AS name` puts the names met so far
// under that name too.
void visit_pipes(const std::vector<sql::PipeOperator>& pipes, std::optional<std::string> scope,
                 ScopeAliases& aliases, std::vector<Pending>& work) {
  std::vector<std::string> published;
  const auto add = [&](const sql::SqlIdentifier& name, const sql::ExprPtr& expr) {
    if (add_computed(name, expr, scope, aliases)) published.push_back(ascii_lower(name.text));
  };
  for (const sql::PipeOperator& op : pipes) {
    if (const auto* as = std::get_if<sql::PipeAs>(&op)) {
      scope = ascii_lower(as->alias.text);
      for (const std::string& name : published) aliases.qualified.emplace(*scope, name);
    } else if (const auto* select = std::get_if<sql::PipeSelect>(&op)) {
      for (const sql::ProjectionItem& item : select->items) {
        if (const auto* aliased = std::get_if<sql::AliasedItem>(&item))
          add(aliased->alias, aliased->expr);
      }
    } else if (const auto* aggregate = std::get_if<sql::PipeAggregate>(&op)) {
      for (const auto* list : {&aggregate->items, &aggregate->groups}) {
        for (const sql::PipeAggregateItem& item : *list) {
          if (item.alias) add(*item.alias, item.expr);
        }
      }
    } else if (const auto* set = std::get_if<sql::PipeSet>(&op)) {
      for (const sql::Assignment& a : set->assignments) {
        for (const sql::ObjectName& target : a.targets) {
          if (!target.parts_.empty()) add(target.parts_.back(), a.value);
        }
      }
    } else if (const auto* join = std::get_if<sql::PipeJoin>(&op)) {
      const auto* derived = std::get_if<sql::DerivedTable>(&join->join.source);
      if (derived != nullptr && derived->query)
        work.push_back(
            Pending{derived->query.get(), nullptr, nullptr, table_alias_scope(derived->alias)});
    } else if (const auto* combined = std::get_if<sql::PipeSetOperation>(&op)) {
      for (const sql::BodyPtr& body : combined->queries) {
        if (body) work.push_back(Pending{nullptr, body.get(), nullptr, scope});
      }
    }
  }
}

void visit_statement(const sql::SqlStatement& statement, const std::optional<std::string>& scope,
                     ScopeAliases& aliases, std::vector<Pending>& work);

void run(std::vector<Pending> work, ScopeAliases& aliases) {
  while (!work.empty()) {
    Pending p = std::move(work.back());
    work.pop_back();
    if (p.statement != nullptr) {
      visit_statement(*p.statement, p.scope, aliases, work);
      continue;
    }
    if (p.query != nullptr) {
      visit_with(p.query->with, aliases, work);
      visit_pipes(p.query->pipes, p.scope, aliases, work);
      if (p.query->body)
        work.push_back(Pending{nullptr, p.query->body.get(), nullptr, std::move(p.scope)});
      continue;
    }
    if (p.body == nullptr) continue;
    const auto& node = p.body->node;
    if (const auto* combined = std::get_if<sql::CombinedQuery>(&node)) {
      if (combined->left) work.push_back(Pending{nullptr, combined->left.get(), nullptr, p.scope});
      if (combined->right)
        work.push_back(Pending{nullptr, combined->right.get(), nullptr, std::move(p.scope)});
    } else if (const auto* select = std::get_if<sql::SelectBlock>(&node)) {
      visit_select(*select, p.scope, aliases, work);
    } else if (const auto* nested = std::get_if<sql::QueryPtr>(&node)) {
      if (*nested) work.push_back(Pending{nested->get(), nullptr, nullptr, std::move(p.scope)});
    }
  }
}

// One statement's queries; its RETURNING and OUTPUT lists publish names as
// a select list does, under `scope` when the statement is a WITH entry.
void visit_statement(const sql::SqlStatement& statement, const std::optional<std::string>& scope,
                     ScopeAliases& aliases, std::vector<Pending>& work) {
  const auto query = [&](const sql::QueryPtr& q) {
    if (q) work.push_back(Pending{q.get(), nullptr, nullptr, std::nullopt});
  };
  // EXPLAIN (and a request modifier, and an upsert's ELSE INSERT) nests one
  // statement in another, as deep as the parser allows.
  const sql::SqlStatement* current = &statement;
  while (current != nullptr) {
    const sql::SqlStatement* inner = nullptr;
    std::visit(
        [&](const auto& node) {
          using Node = std::decay_t<decltype(node)>;
          if constexpr (requires { node.with; }) visit_with(node.with, aliases, work);
          if constexpr (requires { node.output; }) visit_output(node.output, scope, aliases);
          if constexpr (requires { node.returning; })
            visit_projection(node.returning, scope, aliases);
          if constexpr (std::is_same_v<Node, sql::QueryStatement> ||
                        std::is_same_v<Node, sql::CreateTableAs> ||
                        std::is_same_v<Node, sql::CreateView>) {
            query(node.query);
          } else if constexpr (std::is_same_v<Node, sql::InsertStatement>) {
            query(node.source);
          } else if constexpr (std::is_same_v<Node, sql::UpdateStatement>) {
            visit_entry(node.table, aliases, work);
            visit_from(node.more_tables, aliases, work);
            visit_from(node.from, aliases, work);
            inner = node.else_insert.get();  // UPDATE ... ELSE INSERT ... (Teradata)
          } else if constexpr (std::is_same_v<Node, sql::DeleteStatement>) {
            visit_from(node.from, aliases, work);
            visit_from(node.using_, aliases, work);
          } else if constexpr (std::is_same_v<Node, sql::MergeStatement>) {
            visit_source(node.target, aliases, work);
            visit_source(node.source, aliases, work);
          } else if constexpr (std::is_same_v<Node, sql::MultiInsertStatement>) {
            visit_from(node.from, aliases, work);
            for (const sql::InsertStatement& insert : node.inserts) query(insert.source);
          } else if constexpr (std::is_same_v<Node, sql::ExplainStatement>) {
            inner = node.statement.get();
          }
        },
        current->node);
    current = inner;
  }
}

}  // namespace

void collect_scope_aliases(const sql::QueryExpression& query,
                           const std::optional<std::string>& scope, ScopeAliases& aliases) {
  run({Pending{&query, nullptr, nullptr, scope}}, aliases);
}

void collect_statement_aliases(const sql::SqlStatement& statement, ScopeAliases& aliases) {
  run({Pending{nullptr, nullptr, &statement, std::nullopt}}, aliases);
  // A name given inside an expression, f(x * x AS y), stands for its value
  // anywhere in the statement.
  struct InnerNames : sql::SyntaxWalker<bool> {
    ScopeAliases* aliases;
    sql::WalkControl<bool> enter_expression(const sql::SqlExpression& e) override {
      if (const auto* named = e.as<sql::AliasedExpression>())
        add_computed(named->alias, named->expr, std::nullopt, *aliases);
      return sql::WalkControl<bool>::proceed();
    }
  } inner;
  inner.aliases = &aliases;
  (void)sql::walk_tree(statement, inner);
}

void collect_body_aliases(const sql::QueryBody& body, const std::optional<std::string>& scope,
                          ScopeAliases& aliases) {
  run({Pending{nullptr, &body, nullptr, scope}}, aliases);
}

}  // namespace dururo::vorn
