// The query and statement printer: single-line SQL, one output string,
// expressions through the expression printer. Every node the query and
// statement grammar makes is printed so that it parses back to the same
// tree.
#include <string>
#include <variant>

#include "sql/printer.h"
#include "sql/printer_internal.h"
#include "sql/stack_guard.h"

namespace dururo::sql {

namespace {

std::string_view join_words(JoinKind kind) {
  switch (kind) {
    case JoinKind::Join:
      return "JOIN";
    case JoinKind::Inner:
      return "INNER JOIN";
    case JoinKind::Left:
      return "LEFT JOIN";
    case JoinKind::LeftOuter:
      return "LEFT OUTER JOIN";
    case JoinKind::Right:
      return "RIGHT JOIN";
    case JoinKind::RightOuter:
      return "RIGHT OUTER JOIN";
    case JoinKind::Full:
      return "FULL JOIN";
    case JoinKind::FullOuter:
      return "FULL OUTER JOIN";
    case JoinKind::Cross:
      return "CROSS JOIN";
    case JoinKind::CrossApply:
      return "CROSS APPLY";
    case JoinKind::OuterApply:
      return "OUTER APPLY";
    case JoinKind::LeftSemi:
      return "LEFT SEMI JOIN";
    case JoinKind::RightSemi:
      return "RIGHT SEMI JOIN";
    case JoinKind::LeftAnti:
      return "LEFT ANTI JOIN";
    case JoinKind::RightAnti:
      return "RIGHT ANTI JOIN";
    case JoinKind::Semi:
      return "SEMI JOIN";
    case JoinKind::Anti:
      return "ANTI JOIN";
    case JoinKind::AsOf:
      return "ASOF JOIN";
    case JoinKind::Comma:
      return ",";
    case JoinKind::AsOfLeft:
      return "ASOF LEFT JOIN";
    case JoinKind::Positional:
      return "POSITIONAL JOIN";
    case JoinKind::ArrayJoin:
      return "ARRAY JOIN";
    case JoinKind::LeftArrayJoin:
      return "LEFT ARRAY JOIN";
    case JoinKind::Paste:
      return "PASTE JOIN";
    case JoinKind::StraightJoin:
      return "STRAIGHT_JOIN";
  }
  return "JOIN";
}

std::string_view set_operator_word(SetOperator op) {
  switch (op) {
    case SetOperator::Union:
      return "UNION";
    case SetOperator::Intersect:
      return "INTERSECT";
    case SetOperator::Except:
      return "EXCEPT";
    case SetOperator::Minus:
      return "MINUS";
  }
  return "UNION";
}

std::string_view set_quantifier_words(SetOpQuantifier q) {
  switch (q) {
    case SetOpQuantifier::None:
      return "";
    case SetOpQuantifier::All:
      return " ALL";
    case SetOpQuantifier::Distinct:
      return " DISTINCT";
    case SetOpQuantifier::ByName:
      return " BY NAME";
    case SetOpQuantifier::AllByName:
      return " ALL BY NAME";
    case SetOpQuantifier::DistinctByName:
      return " DISTINCT BY NAME";
  }
  return "";
}

class QueryPrinter {
 public:
  QueryPrinter(std::string& out, const PrintOptions& options) : out_(out), options_(options) {}

  void query(const QueryExpression& q) {
    with_stack_guard([&] { query_unguarded(q); });
  }

  void statement(const SqlStatement& s) {
    with_stack_guard([&] { std::visit([&](const auto& n) { visit(n); }, s.node); });
  }

 private:
  // ---------------------------------------------------------------- basics

  void expr(const ExprPtr& e) {
    if (e) append_expr(out_, *e, options_);
  }

  void exprs(const std::vector<ExprPtr>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out_ += ", ";
      expr(list[i]);
    }
  }

  void identifier(const SqlIdentifier& id) { append_identifier(out_, id); }

  void identifiers(const std::vector<SqlIdentifier>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i) out_ += ", ";
      identifier(ids[i]);
    }
  }

  void paren_identifiers(const std::vector<SqlIdentifier>& ids) {
    out_ += '(';
    identifiers(ids);
    out_ += ')';
  }

  void name(const ObjectName& n) { append_identifiers(out_, n.parts_); }

  // ---------------------------------------------------------------- queries

  void query_unguarded(const QueryExpression& q) {
    if (q.with) with_clause(*q.with);
    if (q.body) body(*q.body);
    if (!q.order_by.empty()) {
      out_ += q.order_siblings ? " ORDER SIBLINGS BY " : " ORDER BY ";
      append_order_by_items(out_, q.order_by, options_);
    }
    if (q.interpolate) {
      out_ += " INTERPOLATE";
      for (std::size_t i = 0; i < q.interpolate->size(); ++i) {
        const InterpolateItem& item = (*q.interpolate)[i];
        out_ += i ? ", " : " (";
        identifier(item.column);
        if (item.value) {
          out_ += " AS ";
          expr(item.value);
        }
      }
      if (!q.interpolate->empty()) out_ += ')';
    }
    if (q.limit_by) {
      const LimitBy& by = *q.limit_by;
      out_ += " LIMIT ";
      if (by.comma) {
        expr(by.offset);
        out_ += ", ";
        expr(by.limit);
      } else {
        expr(by.limit);
        if (by.offset) {
          out_ += " OFFSET ";
          expr(by.offset);
        }
      }
      out_ += " BY ";
      exprs(by.by);
    }
    if (!q.cluster_by.empty()) {
      out_ += " CLUSTER BY ";
      exprs(q.cluster_by);
    }
    if (!q.distribute_by.empty()) {
      out_ += " DISTRIBUTE BY ";
      exprs(q.distribute_by);
    }
    if (!q.sort_by.empty()) {
      out_ += " SORT BY ";
      append_order_by_items(out_, q.sort_by, options_);
    }
    switch (q.limit_form) {
      case LimitForm::None:
        break;
      case LimitForm::LimitOffset:
        out_ += " LIMIT ";
        if (q.limit)
          expr(q.limit);
        else
          out_ += "ALL";
        if (q.limit_unit == "%")
          out_ += '%';
        else if (!q.limit_unit.empty())
          out_ += " " + q.limit_unit;
        if (q.offset) offset(q);
        if (q.limit_with_ties) out_ += " WITH TIES";
        break;
      case LimitForm::LimitComma:
        out_ += " LIMIT ";
        expr(q.offset);
        out_ += ", ";
        expr(q.limit);
        if (q.limit_with_ties) out_ += " WITH TIES";
        break;
      case LimitForm::OffsetOnly:
        offset(q);
        break;
    }
    if (q.fetch) fetch(*q.fetch);
    if (q.for_clause) {
      out_ += " FOR ";
      out_ += q.for_clause->mode;
      for (std::size_t i = 0; i < q.for_clause->options.size(); ++i) {
        const ForOption& o = q.for_clause->options[i];
        out_ += i ? ", " : " ";
        out_ += o.words;
        if (o.argument) {
          out_ += '(';
          expr(o.argument);
          out_ += ')';
        }
      }
    }
    if (!q.settings.empty()) {
      out_ += " SETTINGS ";
      assignments(q.settings);
    }
    if (q.into) into(*q.into);
    for (const LockClause& lock : q.locks) {
      out_ += ' ';
      out_ += lock.words;
      if (!lock.of.empty()) {
        out_ += " OF ";
        for (std::size_t i = 0; i < lock.of.size(); ++i) {
          if (i) out_ += ", ";
          name(lock.of[i]);
        }
      }
      if (!lock.wait.empty()) {
        out_ += ' ';
        out_ += lock.wait;
      }
    }
    for (const std::string& option : q.options) {
      out_ += " OPTION ";
      out_ += option;
    }
    if (q.format) {
      out_ += " FORMAT ";
      identifier(*q.format);
    }
    for (const PipeOperator& op : q.pipes) {
      out_ += " |>";
      std::visit([&](const auto& o) { pipe(o); }, op);
    }
  }

  void windows(const std::vector<NamedWindow>& list) {
    if (list.empty()) return;
    out_ += " WINDOW ";
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out_ += ", ";
      identifier(list[i].name);
      out_ += " AS ";
      append_window_type(out_, list[i].window, options_);
    }
  }

  // ---------------------------------------------------------------- pipes

  void pipe(const PipeWhere& w) {
    out_ += " WHERE ";
    expr(w.condition);
  }

  void pipe(const PipeSelect& s) {
    out_ += s.extend ? " EXTEND" : " SELECT";
    if (s.quantifier == SetQuantifier::All) out_ += " ALL";
    if (s.quantifier == SetQuantifier::Distinct) out_ += " DISTINCT";
    out_ += ' ';
    projection(s.items);
    windows(s.windows);
  }

  void pipe_items(const std::vector<PipeAggregateItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const PipeAggregateItem& item = items[i];
      if (i) out_ += ", ";
      expr(item.expr);
      if (item.alias) {
        out_ += " AS ";
        identifier(*item.alias);
      }
      if (item.ascending) out_ += *item.ascending ? " ASC" : " DESC";
      if (item.nulls_first) out_ += *item.nulls_first ? " NULLS FIRST" : " NULLS LAST";
    }
  }

  void pipe(const PipeAggregate& a) {
    out_ += " AGGREGATE";
    if (!a.items.empty()) {
      out_ += ' ';
      pipe_items(a.items);
    }
    if (!a.groups.empty()) {
      out_ += a.group_and_order ? " GROUP AND ORDER BY " : " GROUP BY ";
      pipe_items(a.groups);
    }
  }

  void pipe(const PipeOrderBy& o) {
    out_ += " ORDER BY ";
    append_order_by_items(out_, o.items, options_);
  }

  void pipe(const PipeLimit& l) {
    out_ += " LIMIT ";
    expr(l.count);
    if (l.offset) {
      out_ += " OFFSET ";
      expr(l.offset);
    }
  }

  void pipe(const PipeSet& s) {
    out_ += " SET ";
    assignments(s.assignments);
  }

  void pipe(const PipeDrop& d) {
    out_ += " DROP ";
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
      if (i) out_ += ", ";
      name(d.columns[i]);
    }
  }

  void pipe(const PipeRename& r) {
    out_ += " RENAME ";
    for (std::size_t i = 0; i < r.items.size(); ++i) {
      if (i) out_ += ", ";
      identifier(r.items[i].from);
      out_ += " AS ";
      identifier(r.items[i].to);
    }
  }

  void pipe(const PipeAs& a) {
    out_ += " AS ";
    identifier(a.alias);
  }

  void pipe(const PipeDistinct&) { out_ += " DISTINCT"; }

  void pipe(const PipeJoin& j) { join(j.join); }

  void pipe(const PipeSetOperation& s) {
    out_ += ' ';
    out_ += set_operator_word(s.op);
    out_ += set_quantifier_words(s.quantifier);
    for (std::size_t i = 0; i < s.queries.size(); ++i) {
      out_ += i ? ", " : " ";
      if (s.queries[i]) body(*s.queries[i]);
    }
  }

  void pipe(const PipeTableSample& s) { sample(s.sample); }

  void pipe(const PipeCall& c) {
    out_ += " CALL ";
    expr(c.call);
    alias(c.alias);
  }

  void offset(const QueryExpression& q) {
    out_ += " OFFSET ";
    expr(q.offset);
    if (!q.offset_rows.empty()) {
      out_ += ' ';
      out_ += q.offset_rows;
    }
  }

  void fetch(const FetchClause& f) {
    out_ += f.first ? " FETCH FIRST" : " FETCH NEXT";
    if (f.quantity) {
      out_ += ' ';
      expr(f.quantity);
      if (f.percent) out_ += " PERCENT";
    }
    out_ += f.rows ? " ROWS" : " ROW";
    out_ += f.with_ties ? " WITH TIES" : " ONLY";
  }

  void with_clause(const WithClause& w) {
    out_ += w.recursive ? "WITH RECURSIVE " : "WITH ";
    for (std::size_t i = 0; i < w.entries.size(); ++i) {
      const NamedSubquery& e = w.entries[i];
      if (i) out_ += ", ";
      if (e.expr) {
        expr(e.expr);
        out_ += " AS ";
        identifier(e.alias);
        continue;
      }
      identifier(e.alias);
      if (!e.columns.empty()) {
        out_ += ' ';
        paren_identifiers(e.columns);
      }
      if (!e.using_key.empty()) {
        out_ += " USING KEY ";
        paren_identifiers(e.using_key);
      }
      out_ += " AS ";
      if (e.materialized) out_ += *e.materialized ? "MATERIALIZED " : "NOT MATERIALIZED ";
      out_ += '(';
      if (e.query) query(*e.query);
      if (e.statement) statement(*e.statement);
      out_ += ')';
      if (e.search) {
        out_ += e.search->breadth ? " SEARCH BREADTH FIRST BY " : " SEARCH DEPTH FIRST BY ";
        identifiers(e.search->by);
        out_ += " SET ";
        identifier(e.search->set);
      }
      if (e.cycle) {
        out_ += " CYCLE ";
        identifiers(e.cycle->columns);
        out_ += " SET ";
        identifier(e.cycle->set);
        if (e.cycle->to) {
          out_ += " TO ";
          expr(e.cycle->to);
          out_ += " DEFAULT ";
          expr(e.cycle->default_value);
        }
        if (!e.cycle->using_.text.empty() || e.cycle->using_.quote != QuoteMark::None) {
          out_ += " USING ";
          identifier(e.cycle->using_);
        }
      }
    }
    out_ += ' ';
  }

  void body(const QueryBody& b) {
    with_stack_guard([&] { std::visit([&](const auto& n) { body_node(n); }, b.node); });
  }

  void body_node(const SelectBlock& s) { select(s); }

  void top(const std::optional<TopClause>& t) {
    if (!t) return;
    out_ += " TOP ";
    if (t->parenthesized) {
      out_ += '(';
      expr(t->quantity);
      out_ += ')';
    } else {
      expr(t->quantity);
    }
    if (t->percent) out_ += " PERCENT";
    if (t->with_ties) out_ += " WITH TIES";
  }

  void body_node(const CombinedQuery& c) {
    if (c.left) body(*c.left);
    out_ += ' ';
    if (!c.column_mode.empty()) {
      out_ += c.column_mode;
      out_ += ' ';
    }
    out_ += set_operator_word(c.op);
    out_ += set_quantifier_words(c.quantifier);
    if (!c.by_name_on.empty()) {
      out_ += " ON ";
      paren_identifiers(c.by_name_on);
    }
    if (c.strict) out_ += " STRICT";
    if (c.corresponding) {
      out_ += " CORRESPONDING";
      if (!c.corresponding_by.empty()) {
        out_ += " BY ";
        paren_identifiers(c.corresponding_by);
      }
    }
    out_ += ' ';
    if (c.right) body(*c.right);
  }

  void body_node(const QueryPtr& q) {
    out_ += '(';
    if (q) query(*q);
    out_ += ')';
  }

  void body_node(const ValuesList& v) {
    out_ += v.value_keyword ? "VALUE " : "VALUES ";
    for (std::size_t i = 0; i < v.rows.size(); ++i) {
      if (i) out_ += ", ";
      if (v.bare_rows) {
        exprs(v.rows[i]);
        continue;
      }
      out_ += v.row_keyword ? "ROW(" : "(";
      exprs(v.rows[i]);
      out_ += ')';
    }
    alias(v.alias);
  }

  void body_node(const std::unique_ptr<PivotQuery>& q) {
    if (!q) return;
    out_ += q->unpivot ? "UNPIVOT " : "PIVOT ";
    table_source(q->source);
    out_ += " ON ";
    pivot_values(q->on);
    if (!q->using_.empty()) {
      out_ += " USING ";
      pivot_values(q->using_);
    }
    if (!q->group_by.empty()) {
      out_ += " GROUP BY ";
      exprs(q->group_by);
    }
    if (q->name_column) {
      out_ += " INTO NAME ";
      identifier(*q->name_column);
      out_ += " VALUE ";
      identifiers(q->value_columns);
    }
  }

  void body_node(const TableBody& t) {
    out_ += "TABLE ";
    name(t.name);
  }

  // ---------------------------------------------------------------- SELECT

  void select(const SelectBlock& s) {
    if (s.from_first) {
      out_ += "FROM ";
      from_list(s.from);
      if (!s.projection.empty() || s.transform) {
        out_ += ' ';
        select_head(s);
      }
    } else {
      select_head(s);
      if (!s.from.empty()) {
        out_ += " FROM ";
        from_list(s.from);
      }
    }
    select_clauses(s);
  }

  void select_head(const SelectBlock& s) {
    if (s.transform && s.transform->keyword != "TRANSFORM") {
      script_transform(*s.transform);  // MAP ... / REDUCE ...
      return;
    }
    out_ += "SELECT";
    if (!s.normalize.empty()) {
      out_ += ' ';
      out_ += s.normalize;
    }
    if (s.quantifier == SetQuantifier::All) out_ += " ALL";
    if (s.quantifier == SetQuantifier::Distinct) {
      out_ += " DISTINCT";
      if (!s.distinct_on.empty()) {
        out_ += " ON (";
        exprs(s.distinct_on);
        out_ += ')';
      }
    }
    if (!s.modifiers.empty()) {
      out_ += ' ';
      out_ += s.modifiers;
    }
    if (!s.as_kind.empty()) {
      out_ += " AS ";
      out_ += s.as_kind;
    }
    top(s.top);
    out_ += ' ';
    if (s.transform) {
      script_transform(*s.transform);
      return;
    }
    projection(s.projection);
    if (s.into) into(*s.into);
  }

  void script_transform(const ScriptTransform& t) {
    out_ += t.keyword;
    out_ += t.inputs_parenthesized ? " (" : " ";
    exprs(t.inputs);
    if (t.inputs_parenthesized) out_ += ')';
    if (!t.input_format.empty()) {
      out_ += ' ';
      out_ += t.input_format;
    }
    out_ += " USING ";
    out_ += t.script;
    if (t.has_as) {
      out_ += t.columns_parenthesized ? " AS (" : " AS ";
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        if (i) out_ += ", ";
        identifier(t.columns[i].name);
        if (t.columns[i].type) {
          out_ += ' ';
          append_type(out_, *t.columns[i].type);
        }
      }
      if (t.columns_parenthesized) out_ += ')';
    }
    if (!t.output_format.empty()) {
      out_ += ' ';
      out_ += t.output_format;
    }
  }

  void into(const SelectInto& in) {
    out_ += ' ';
    out_ += in.words;
    out_ += ' ';
    if (in.variables.empty())
      name(in.table);
    else
      exprs(in.variables);
    for (const ExportOption& o : in.options) {
      out_ += ' ';
      out_ += o.words;
      if (o.value) {
        out_ += ' ';
        expr(o.value);
      }
    }
  }

  void connect_by(const ConnectBy& c) {
    if (c.start_with && c.start_first) {
      out_ += " START WITH ";
      expr(c.start_with);
    }
    out_ += c.nocycle ? " CONNECT BY NOCYCLE " : " CONNECT BY ";
    expr(c.condition);
    if (c.start_with && !c.start_first) {
      out_ += " START WITH ";
      expr(c.start_with);
    }
  }

  void select_clauses(const SelectBlock& s) {
    for (const LateralView& v : s.lateral_views) {
      out_ += v.outer ? " LATERAL VIEW OUTER " : " LATERAL VIEW ";
      expr(v.call);
      if (!v.table_alias.parts_.empty()) {
        out_ += ' ';
        name(v.table_alias);
      }
      if (!v.column_aliases.empty()) {
        out_ += " AS ";
        identifiers(v.column_aliases);
      }
    }
    if (s.prewhere) {
      out_ += " PREWHERE ";
      expr(s.prewhere);
    }
    if (s.where) {
      out_ += " WHERE ";
      expr(s.where);
    }
    if (s.connect_by) connect_by(*s.connect_by);
    if (s.group_by) group_by(*s.group_by);
    if (s.having) {
      out_ += " HAVING ";
      expr(s.having);
    }
    windows(s.windows);
    if (s.qualify) {
      out_ += " QUALIFY ";
      expr(s.qualify);
    }
    if (!s.sample.empty() || !s.sample_when.empty()) {
      out_ += " SAMPLE ";
      if (!s.sample_options.empty()) {
        out_ += s.sample_options;
        out_ += ' ';
      }
      exprs(s.sample);
      for (const SampleWhen& w : s.sample_when) {
        out_ += w.condition.get() == s.sample_when.front().condition.get() ? "WHEN " : " WHEN ";
        expr(w.condition);
        out_ += " THEN ";
        exprs(w.amounts);
      }
      if (!s.sample_else.empty()) {
        out_ += " ELSE ";
        exprs(s.sample_else);
      }
      if (!s.sample_when.empty()) out_ += " END";
    }
    if (s.using_sample) {
      out_ += " USING";
      sample(*s.using_sample);
    }
    if (s.expand_on) expand_on(*s.expand_on);
  }

  void expand_on(const ExpandOn& e) {
    out_ += " EXPAND ON ";
    expr(e.expr);
    out_ += e.as_keyword ? " AS " : " ";
    identifier(e.alias);
    if (e.by) {
      out_ += " BY ";
      expr(e.by);
    } else if (!e.anchor.empty()) {
      out_ += " BY ";
      out_ += e.anchor;
      if (e.anchor_at) {
        out_ += " AT ";
        expr(e.anchor_at);
      }
    }
    if (e.for_period) {
      out_ += " FOR ";
      expr(e.for_period);
    }
  }

 public:
  void projection(const std::vector<ProjectionItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) out_ += ", ";
      std::visit([&](const auto& item) { projection_item(item); }, items[i]);
    }
  }

 private:
  void projection_item(const PlainItem& item) { expr(item.expr); }

  void projection_item(const AliasedItem& item) {
    if (item.prefix) {
      identifier(item.alias);
      out_ += ": ";
      expr(item.expr);
      return;
    }
    if (item.alias_first) {
      identifier(item.alias);
      out_ += " = ";
      expr(item.expr);
      return;
    }
    expr(item.expr);
    out_ += item.explicit_as ? " AS " : " ";
    identifier(item.alias);
  }

  void projection_item(const MultiAliasedItem& item) {
    expr(item.expr);
    out_ += " AS ";
    paren_identifiers(item.aliases);
  }

  void projection_item(const StarItem& item) {
    out_ += '*';
    wildcard_options(item.options);
  }

  void projection_item(const QualifiedStarItem& item) {
    name(item.qualifier);
    out_ += ".*";
    wildcard_options(item.options);
  }

  void wildcard_options(const WildcardOptions& o) { append_wildcard_options(out_, o, options_); }

  void group_by(const GroupBy& g) {
    out_ += " GROUP BY ";
    if (g.all) {
      out_ += "ALL";
    } else {
      if (g.quantifier == SetQuantifier::All) out_ += "ALL ";
      if (g.quantifier == SetQuantifier::Distinct) out_ += "DISTINCT ";
      grouping_elements(g.items);
    }
    if (!g.modifier.empty()) {
      out_ += ' ';
      out_ += g.modifier;
    }
    for (const GroupingElement& sets : g.sets_after) {
      out_ += ' ';
      grouping_element(sets);
    }
    if (g.timecode) {
      out_ += " USING TIMECODE (";
      expr(g.timecode);
      out_ += ')';
    }
    if (g.fill) {
      out_ += " FILL (";
      expr(g.fill);
      out_ += ')';
    }
  }

  void grouping_elements(const std::vector<GroupingElement>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) out_ += ", ";
      grouping_element(items[i]);
    }
  }

  void grouping_element(const GroupingElement& e) {
    with_stack_guard([&] {
      switch (e.kind) {
        case GroupingKind::Expr:
          expr(e.expr);
          return;
        case GroupingKind::Empty:
          out_ += "()";
          return;
        case GroupingKind::Rollup:
        case GroupingKind::Cube:
          out_ += e.kind == GroupingKind::Rollup ? "ROLLUP (" : "CUBE (";
          for (std::size_t i = 0; i < e.sets.size(); ++i) {
            if (i) out_ += ", ";
            if (e.sets[i].size() == 1) {
              expr(e.sets[i][0]);
            } else {
              out_ += '(';
              exprs(e.sets[i]);
              out_ += ')';
            }
          }
          out_ += ')';
          return;
        case GroupingKind::GroupingSets:
          out_ += "GROUPING SETS (";
          grouping_elements(e.nested);
          out_ += ')';
          return;
      }
    });
  }

  // ---------------------------------------------------------------- FROM

 public:
  void from_list(const std::vector<FromEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i) out_ += ", ";
      from_entry(entries[i]);
    }
  }

  void from_entry(const FromEntry& entry) {
    with_stack_guard([&] {
      table_source(entry.source);
      for (const JoinEntry& j : entry.joins) join(j);
    });
  }

  void table_source(const TableSource& source) {
    const std::optional<TableAlias>& a = std::visit(
        [](const auto& node) -> const std::optional<TableAlias>& {
          if constexpr (requires { node->alias; })
            return node->alias;
          else
            return node.alias;
        },
        source);
    if (a && a->prefix) {
      identifier(a->name);
      out_ += ": ";
    }
    with_stack_guard([&] { std::visit([&](const auto& s) { source_node(s); }, source); });
  }

 private:
  void join(const JoinEntry& j) {
    out_ += ' ';
    if (!j.partition_before.empty()) {
      out_ += "PARTITION BY ";
      exprs(j.partition_before);
      out_ += ' ';
    }
    if (j.constraint == JoinConstraintKind::Natural) out_ += "NATURAL ";
    if (!j.strictness.empty()) {
      out_ += j.strictness;
      out_ += ' ';
    }
    if (j.hint.empty()) {
      out_ += join_words(j.kind);
    } else {
      // INNER HASH JOIN: the hint stands before JOIN.
      std::string_view words = join_words(j.kind);
      words.remove_suffix(4);  // "JOIN"
      out_ += words;
      out_ += j.hint;
      out_ += " JOIN";
    }
    out_ += ' ';
    if (j.kind == JoinKind::ArrayJoin || j.kind == JoinKind::LeftArrayJoin) {
      for (std::size_t i = 0; i < j.array_items.size(); ++i) {
        if (i) out_ += ", ";
        expr(j.array_items[i].expr);
        if (j.array_items[i].alias) {
          out_ += " AS ";
          identifier(*j.array_items[i].alias);
        }
      }
      return;
    }
    table_source(j.source);
    if (!j.partition_after.empty()) {
      out_ += " PARTITION BY ";
      exprs(j.partition_after);
    }
    if (j.match_condition) {
      out_ += " MATCH_CONDITION (";
      expr(j.match_condition);
      out_ += ')';
    }
    if (j.constraint == JoinConstraintKind::On) {
      out_ += " ON ";
      expr(j.on);
    } else if (j.constraint == JoinConstraintKind::Using) {
      out_ += " USING ";
      paren_identifiers(j.using_columns);
      if (j.using_alias) {
        out_ += " AS ";
        identifier(*j.using_alias);
      }
    }
  }

  void alias(const std::optional<TableAlias>& a) {
    if (!a || a->prefix) return;
    out_ += a->explicit_as ? " AS " : " ";
    if (!a->name.text.empty() || a->name.quote != QuoteMark::None) identifier(a->name);
    if (!a->columns.empty()) paren_identifiers(a->columns);
    if (!a->definitions.empty()) {
      out_ += '(';
      for (std::size_t i = 0; i < a->definitions.size(); ++i) {
        const ColumnDefinition& c = a->definitions[i];
        if (i) out_ += ", ";
        identifier(c.name);
        if (c.type) {
          out_ += ' ';
          append_type(out_, *c.type);
        }
      }
      out_ += ')';
    }
  }

  void source_node(const RowsFrom& r) {
    if (r.lateral) out_ += "LATERAL ";
    out_ += "ROWS FROM (";
    for (std::size_t i = 0; i < r.functions.size(); ++i) {
      if (i) out_ += ", ";
      expr(r.functions[i].call);
      alias(r.functions[i].definitions);
    }
    out_ += ')';
    if (r.with_ordinality) out_ += " WITH ORDINALITY";
    alias(r.alias);
  }

  void source_node(const ForeignTable& f) {
    out_ += '(';
    for (std::size_t i = 0; i < f.options.size(); ++i) {
      if (i) out_ += ' ';
      identifier(f.options[i].name);
      out_ += " = ";
      expr(f.options[i].value);
    }
    out_ += ')';
    alias(f.alias);
  }

  void source_node(const TableName& t) {
    if (t.lateral) out_ += "LATERAL ";
    if (t.only) out_ += t.only_parenthesized ? "ONLY (" : "ONLY ";
    name(t.name);
    if (t.only_parenthesized) out_ += ')';
    if (t.descendants) out_ += " *";
    if (t.args) append_call_arguments(out_, *t.args, options_);
    if (t.with_ordinality) out_ += " WITH ORDINALITY";
    if (t.json_schema) {
      out_ += " WITH (";
      for (std::size_t i = 0; i < t.json_schema->size(); ++i) {
        const OpenJsonColumn& c = (*t.json_schema)[i];
        if (i) out_ += ", ";
        identifier(c.name);
        out_ += ' ';
        append_type(out_, c.type);
        if (c.path) {
          out_ += ' ';
          expr(c.path);
        }
        if (c.as_json) out_ += " AS JSON";
      }
      out_ += ')';
    }
    if (t.time_travel) {
      const TimeTravel& tt = *t.time_travel;
      out_ += ' ';
      out_ += tt.words;
      if (!tt.words.empty() && tt.words.find('(') != std::string::npos) {
        out_ += " => ";
        expr(tt.value);
        out_ += ')';
      } else if (tt.separator == ",") {
        out_ += " (";
        expr(tt.value);
        out_ += ", ";
        expr(tt.end);
        out_ += ')';
      } else if (!tt.separator.empty()) {
        out_ += ' ';
        expr(tt.value);
        out_ += ' ';
        out_ += tt.separator;
        out_ += ' ';
        expr(tt.end);
      } else if (tt.value) {
        out_ += ' ';
        expr(tt.value);
      }
    }
    if (t.sample && t.sample->before_alias) sample(*t.sample);
    if (!t.alias_after_hints) alias(t.alias);
    if (t.at_index) {
      out_ += " AT ";
      identifier(*t.at_index);
    }
    if (t.final_modifier) out_ += " FINAL";
    for (const std::string& hint : t.hints) {
      out_ += ' ';
      out_ += hint;
    }
    if (t.alias_after_hints) alias(t.alias);
    if (t.sample && !t.sample->before_alias) sample(*t.sample);
  }

  void sample(const TableSample& s) {
    if (s.bare) {
      out_ += " SAMPLE ";
      expr(s.quantity);
      if (s.offset) {
        out_ += " OFFSET ";
        expr(s.offset);
      }
      return;
    }
    out_ += s.sample_keyword ? " SAMPLE " : " TABLESAMPLE ";
    if (s.size_first) {
      sample_size(s);
      if (!s.method.empty()) {
        out_ += " (";
        out_ += s.method;
        if (s.method_seed) {
          out_ += ", ";
          expr(s.method_seed);
        }
        out_ += ')';
      }
      sample_seed(s);
      return;
    }
    if (!s.method.empty()) {
      out_ += s.method;
      out_ += ' ';
    }
    out_ += '(';
    if (s.bucket_total) {
      out_ += "BUCKET ";
      expr(s.quantity);
      out_ += " OUT OF ";
      expr(s.bucket_total);
      if (s.bucket_on) {
        out_ += " ON ";
        expr(s.bucket_on);
      }
    } else {
      sample_size(s);
    }
    out_ += ')';
    sample_seed(s);
  }

  void sample_size(const TableSample& s) {
    expr(s.quantity);
    if (!s.unit.empty()) {
      if (s.unit != "%") out_ += ' ';
      out_ += s.unit;
    }
  }

  void sample_seed(const TableSample& s) {
    if (s.seed) {
      out_ += s.seed_keyword ? " SEED (" : " REPEATABLE (";
      expr(s.seed);
      out_ += ')';
    }
  }

  void source_node(const DerivedTable& d) {
    if (d.lateral) out_ += "LATERAL ";
    if (!d.bare_values) out_ += '(';
    if (d.query) query(*d.query);
    if (!d.bare_values) out_ += ')';
    alias(d.alias);
    if (d.sample) sample(*d.sample);
  }

  void source_node(const TableFunction& f) {
    out_ += "TABLE(";
    expr(f.call);
    out_ += ')';
    alias(f.alias);
  }

  void source_node(const UnnestTable& u) {
    out_ += "UNNEST(";
    exprs(u.exprs);
    out_ += ')';
    if (u.with_ordinality) out_ += " WITH ORDINALITY";
    alias(u.alias);
    if (u.with_offset) {
      out_ += " WITH OFFSET";
      if (u.offset_alias) {
        out_ += " AS ";
        identifier(*u.offset_alias);
      }
    }
  }

  void source_node(const NestedJoin& n) {
    out_ += '(';
    if (n.inner) from_entry(*n.inner);
    out_ += ')';
    alias(n.alias);
  }

  void identifier_or_list(const std::vector<SqlIdentifier>& ids) {
    if (ids.size() == 1)
      identifier(ids[0]);
    else
      paren_identifiers(ids);
  }

  void pivot_values(const std::vector<PivotValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) out_ += ", ";
      expr(values[i].expr);
      if (values[i].alias) {
        out_ += " AS ";
        identifier(*values[i].alias);
      }
    }
  }

  void source_node(const std::unique_ptr<MatchRecognize>& m) {
    table_source(m->source);
    out_ += " MATCH_RECOGNIZE (";
    const char* gap = "";
    if (!m->partition_by.empty()) {
      out_ += "PARTITION BY ";
      exprs(m->partition_by);
      gap = " ";
    }
    if (!m->order_by.empty()) {
      out_ += gap;
      out_ += "ORDER BY ";
      append_order_by_items(out_, m->order_by, options_);
      gap = " ";
    }
    if (!m->measures.empty()) {
      out_ += gap;
      out_ += "MEASURES ";
      for (std::size_t i = 0; i < m->measures.size(); ++i) {
        const MeasureItem& item = m->measures[i];
        if (i) out_ += ", ";
        if (!item.semantics.empty()) {
          out_ += item.semantics;
          out_ += ' ';
        }
        expr(item.expr);
        out_ += item.explicit_as ? " AS " : " ";
        identifier(item.alias);
      }
      gap = " ";
    }
    for (const std::string* words : {&m->rows_per_match, &m->after_match}) {
      if (words->empty()) continue;
      out_ += gap;
      out_ += *words;
      gap = " ";
    }
    out_ += gap;
    out_ += "PATTERN (";
    out_ += m->pattern;
    out_ += ')';
    for (std::size_t i = 0; i < m->subsets.size(); ++i) {
      out_ += i ? ", " : " SUBSET ";
      identifier(m->subsets[i].name);
      out_ += " = ";
      paren_identifiers(m->subsets[i].members);
    }
    out_ += " DEFINE ";
    for (std::size_t i = 0; i < m->define.size(); ++i) {
      if (i) out_ += ", ";
      identifier(m->define[i].symbol);
      out_ += " AS ";
      expr(m->define[i].condition);
    }
    if (!m->options.empty()) {
      out_ += " OPTIONS (";
      exprs(m->options);
      out_ += ')';
    }
    out_ += ')';
    alias(m->alias);
  }

  void source_node(const std::unique_ptr<PivotTable>& pivot) {
    if (!pivot) return;
    table_source(pivot->source);
    out_ += pivot->xml ? " PIVOT XML (" : " PIVOT (";
    pivot_values(pivot->aggregates);
    out_ += " FOR ";
    identifier_or_list(pivot->for_columns);
    out_ += " IN (";
    if (pivot->in_any) {
      out_ += "ANY";
      if (!pivot->any_order.empty()) {
        out_ += " ORDER BY ";
        append_order_by_items(out_, pivot->any_order, options_);
      }
    } else if (pivot->in_query) {
      query(*pivot->in_query);
    } else {
      pivot_values(pivot->in_values);
    }
    out_ += ')';
    for (const PivotFor& more : pivot->more_for) {
      out_ += ' ';
      identifier_or_list(more.columns);
      out_ += " IN (";
      pivot_values(more.in_values);
      out_ += ')';
    }
    if (!pivot->group_by.empty()) {
      out_ += " GROUP BY ";
      exprs(pivot->group_by);
    }
    if (pivot->default_on_null) {
      out_ += " DEFAULT ON NULL (";
      expr(pivot->default_on_null);
      out_ += ')';
    }
    out_ += ')';
    alias(pivot->alias);
  }

  void source_node(const std::unique_ptr<UnpivotTable>& unpivot) {
    if (!unpivot) return;
    table_source(unpivot->source);
    out_ += " UNPIVOT";
    if (unpivot->include_nulls)
      out_ += *unpivot->include_nulls ? " INCLUDE NULLS" : " EXCLUDE NULLS";
    out_ += " (";
    identifier_or_list(unpivot->value_columns);
    out_ += " FOR ";
    identifier_or_list(unpivot->for_columns);
    out_ += " IN (";
    pivot_values(unpivot->in_columns);
    out_ += "))";
    alias(unpivot->alias);
  }

  // ---------------------------------------------------------------- statements

  void assignments(const std::vector<Assignment>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out_ += ", ";
      const Assignment& a = list[i];
      if (a.target) {
        expr(a.target);
      } else if (a.targets.size() == 1) {
        name(a.targets[0]);
      } else {
        out_ += '(';
        for (std::size_t k = 0; k < a.targets.size(); ++k) {
          if (k) out_ += ", ";
          name(a.targets[k]);
        }
        out_ += ')';
      }
      out_ += ' ';
      out_ += a.compound;
      out_ += "= ";
      expr(a.value);
    }
  }

  void output(const std::vector<OutputClause>& list) {
    for (const OutputClause& o : list) {
      out_ += " OUTPUT ";
      projection(o.items);
      if (o.into) {
        out_ += " INTO ";
        name(*o.into);
        if (!o.into_columns.empty()) {
          out_ += ' ';
          paren_identifiers(o.into_columns);
        }
      }
    }
  }

  void current_of(const std::optional<SqlIdentifier>& cursor) {
    if (!cursor) return;
    out_ += " WHERE CURRENT OF ";
    identifier(*cursor);
  }

  void hints(const std::vector<std::string>& list) {
    for (const std::string& option : list) {
      out_ += " OPTION ";
      out_ += option;
    }
  }

  void returning(const std::vector<ReturningAlias>& aliases,
                 const std::vector<ProjectionItem>& items) {
    if (items.empty()) return;
    out_ += " RETURNING ";
    if (!aliases.empty()) {
      out_ += "WITH (";
      for (std::size_t i = 0; i < aliases.size(); ++i) {
        if (i > 0) out_ += ", ";
        out_ += aliases[i].which;
        out_ += " AS ";
        identifier(aliases[i].alias);
      }
      out_ += ") ";
    }
    projection(items);
  }

  void visit(const QueryStatement& s) {
    if (s.query) query(*s.query);
  }

  void insert_branches(const std::vector<InsertBranch>& branches) {
    for (const InsertBranch& b : branches) {
      if (b.condition) {
        out_ += " WHEN ";
        expr(b.condition);
        out_ += " THEN";
      } else if (b.else_branch) {
        out_ += " ELSE";
      }
      for (const InsertTarget& t : b.targets) {
        out_ += " INTO ";
        name(t.table);
        if (!t.columns.empty()) {
          out_ += ' ';
          paren_identifiers(t.columns);
        }
        if (t.values_keyword) {
          out_ += " VALUES (";
          exprs(t.values);
          out_ += ')';
        }
      }
    }
  }

  void visit(const InsertStatement& s) {
    if (s.with) with_clause(*s.with);
    if (s.top) {
      // INSERT TOP (n) INTO t: the clause follows the verb's first word.
      const std::size_t space = s.verb.find(' ');
      out_ += s.verb.substr(0, space);
      top(s.top);
      if (space != std::string::npos) out_ += s.verb.substr(space);
    } else {
      out_ += s.verb;
    }
    if (!s.branches.empty()) {
      insert_branches(s.branches);
      out_ += ' ';
      if (s.source) query(*s.source);
      return;
    }
    out_ += ' ';
    name(s.table);
    for (const std::string& hint : s.hints) {
      out_ += ' ';
      out_ += hint;
    }
    if (s.function_args) append_call_arguments(out_, *s.function_args, options_);
    if (s.alias) {
      out_ += " AS ";
      identifier(s.alias->name);
    }
    if (!s.partition.empty()) {
      out_ += " PARTITION (";
      exprs(s.partition);
      out_ += ')';
    }
    if (!s.by.empty()) {
      out_ += ' ';
      out_ += s.by;
    }
    if (!s.columns.empty()) {
      out_ += ' ';
      paren_identifiers(s.columns);
    } else if (!s.column_targets.empty()) {
      out_ += " (";
      exprs(s.column_targets);
      out_ += ')';
    } else if (s.empty_columns) {
      out_ += " ()";
    }
    if (s.by_name) out_ += " BY NAME";
    if (s.replace_where) {
      out_ += " REPLACE WHERE ";
      expr(s.replace_where);
    }
    output(s.output);
    if (!s.overriding.empty()) {
      out_ += " OVERRIDING ";
      out_ += s.overriding;
      out_ += " VALUE";
    }
    if (!s.settings.empty()) {
      out_ += " SETTINGS ";
      assignments(s.settings);
    }
    if (s.format) {
      out_ += " FORMAT ";
      identifier(*s.format);
      if (!s.format_data.empty()) {
        out_ += ' ';
        out_ += s.format_data;
      }
    }
    if (s.default_values) {
      out_ += " DEFAULT VALUES";
    } else if (!s.set.empty()) {
      out_ += " SET ";
      assignments(s.set);
    } else if (s.source) {
      out_ += ' ';
      query(*s.source);
    }
    if (s.on_conflict) {
      const OnConflict& oc = *s.on_conflict;
      if (oc.duplicate_key_update) {
        out_ += " ON DUPLICATE KEY UPDATE ";
        assignments(oc.assignments);
      } else {
        out_ += " ON CONFLICT";
        if (!oc.target_columns.empty()) {
          out_ += ' ';
          paren_identifiers(oc.target_columns);
        } else if (!oc.target_items.empty()) {
          out_ += " (";
          for (std::size_t i = 0; i < oc.target_items.size(); ++i) {
            if (i > 0) out_ += ", ";
            expr(oc.target_items[i].expr);
            if (oc.target_items[i].opclass) {
              out_ += ' ';
              name(*oc.target_items[i].opclass);
            }
          }
          out_ += ')';
        }
        if (oc.target_where) {
          out_ += " WHERE ";
          expr(oc.target_where);
        }
        if (oc.constraint) {
          out_ += " ON CONSTRAINT ";
          name(*oc.constraint);
        }
        if (oc.action == ConflictAction::DoUpdate) {
          out_ += " DO UPDATE SET ";
          assignments(oc.assignments);
          if (oc.where) {
            out_ += " WHERE ";
            expr(oc.where);
          }
        } else {
          out_ += " DO NOTHING";
        }
      }
    }
    returning(s.returning_with, s.returning);
    returning_into(s.returning_into);
    if (s.execute) {
      out_ += ' ';
      statement(*s.execute);
    }
  }

  void returning_into(const std::vector<ExprPtr>& targets) {
    if (targets.empty()) return;
    out_ += " INTO ";
    exprs(targets);
  }

  void visit(const UpdateStatement& s) {
    if (s.with) with_clause(*s.with);
    out_ += "UPDATE";
    if (!s.modifiers.empty()) {
      out_ += ' ';
      out_ += s.modifiers;
    }
    top(s.top);
    out_ += ' ';
    from_entry(s.table);
    for (const FromEntry& e : s.more_tables) {
      out_ += ", ";
      from_entry(e);
    }
    if (s.from_before_set) {
      out_ += " FROM ";
      from_list(s.from);
    }
    out_ += " SET ";
    assignments(s.assignments);
    output(s.output);
    if (!s.from.empty() && !s.from_before_set) {
      out_ += " FROM ";
      from_list(s.from);
    }
    if (s.where) {
      out_ += " WHERE ";
      expr(s.where);
    }
    current_of(s.current_of);
    if (!s.order_by.empty()) {
      out_ += " ORDER BY ";
      append_order_by_items(out_, s.order_by, options_);
    }
    if (s.limit) {
      out_ += " LIMIT ";
      expr(s.limit);
    }
    returning(s.returning_with, s.returning);
    returning_into(s.returning_into);
    hints(s.options);
    if (s.else_insert) {
      out_ += " ELSE ";
      statement(*s.else_insert);
    }
  }

  void visit(const DeleteStatement& s) {
    if (s.with) with_clause(*s.with);
    out_ += "DELETE";
    if (!s.modifiers.empty()) {
      out_ += ' ';
      out_ += s.modifiers;
    }
    top(s.top);
    for (std::size_t i = 0; i < s.tables.size(); ++i) {
      out_ += i ? ", " : " ";
      name(s.tables[i]);
    }
    out_ += s.from_keyword ? " FROM " : " ";
    from_list(s.from);
    output(s.output);
    if (!s.using_.empty()) {
      out_ += s.using_from ? " FROM " : " USING ";
      from_list(s.using_);
    }
    if (s.where) {
      out_ += " WHERE ";
      expr(s.where);
    }
    current_of(s.current_of);
    if (!s.order_by.empty()) {
      out_ += " ORDER BY ";
      append_order_by_items(out_, s.order_by, options_);
    }
    if (s.limit) {
      out_ += " LIMIT ";
      expr(s.limit);
    }
    returning(s.returning_with, s.returning);
    returning_into(s.returning_into);
    if (s.all_rows) out_ += " ALL";
    hints(s.options);
  }

  void visit(const MergeStatement& s) {
    if (s.with) with_clause(*s.with);
    out_ += s.into ? "MERGE INTO " : "MERGE ";
    table_source(s.target);
    out_ += " USING ";
    table_source(s.source);
    if (s.on) {
      out_ += " ON ";
      expr(s.on);
    } else {
      out_ += " USING ";
      paren_identifiers(s.using_columns);
    }
    for (const MergeClause& c : s.clauses) {
      out_ += " WHEN ";
      out_ += c.match;
      if (c.condition) {
        out_ += " AND ";
        expr(c.condition);
      }
      out_ += " THEN ";
      switch (c.action) {
        case MergeActionKind::Update:
          if (c.assignments.empty()) {
            out_ += "UPDATE";
            merge_by(c.by);
            break;
          }
          out_ += "UPDATE SET ";
          assignments(c.assignments);
          if (c.where) {
            out_ += " WHERE ";
            expr(c.where);
          }
          if (c.delete_where) {
            out_ += " DELETE WHERE ";
            expr(c.delete_where);
          }
          break;
        case MergeActionKind::Delete:
          out_ += "DELETE";
          break;
        case MergeActionKind::Insert:
          out_ += "INSERT";
          if (c.values.empty()) {
            merge_by(c.by);
            break;
          }
          if (!c.columns.empty()) {
            out_ += ' ';
            paren_identifiers(c.columns);
          }
          if (!c.overriding.empty()) {
            out_ += " OVERRIDING ";
            out_ += c.overriding;
            out_ += " VALUE";
          }
          out_ += " VALUES (";
          exprs(c.values);
          out_ += ')';
          if (c.where) {
            out_ += " WHERE ";
            expr(c.where);
          }
          break;
        case MergeActionKind::InsertRow:
          out_ += "INSERT ROW";
          break;
        case MergeActionKind::DoNothing:
          out_ += "DO NOTHING";
          break;
        case MergeActionKind::UpdateStar:
          out_ += "UPDATE SET *";
          break;
        case MergeActionKind::InsertStar:
          out_ += "INSERT *";
          break;
        case MergeActionKind::UpdateAllByName:
          out_ += "UPDATE ALL BY NAME";
          break;
        case MergeActionKind::InsertAllByName:
          out_ += "INSERT ALL BY NAME";
          break;
        case MergeActionKind::InsertDefault:
          out_ += "INSERT DEFAULT VALUES";
          break;
      }
    }
    if (s.remove_duplicates) out_ += " REMOVE DUPLICATES";
    output(s.output);
    hints(s.options);
    returning(s.returning_with, s.returning);
  }

  void merge_by(const std::string& by) {
    if (by.empty()) return;
    out_ += ' ';
    out_ += by;
  }

  void create_prefix(bool or_replace, const std::string& temporary) {
    out_ += "CREATE";
    if (or_replace) out_ += " OR REPLACE";
    if (!temporary.empty()) {
      out_ += ' ';
      out_ += temporary;
    }
  }

  void visit(const CreateTableAs& s) {
    create_prefix(s.or_replace, s.temporary);
    out_ += " TABLE ";
    if (s.if_not_exists) out_ += "IF NOT EXISTS ";
    name(s.name);
    if (!s.columns.empty()) {
      out_ += " (";
      for (std::size_t i = 0; i < s.columns.size(); ++i) {
        if (i) out_ += ", ";
        identifier(s.columns[i].name);
        if (s.columns[i].type) {
          out_ += ' ';
          append_type(out_, *s.columns[i].type);
        }
        for (const std::string& option : s.columns[i].options) {
          out_ += ' ';
          out_ += option;
        }
      }
      out_ += ')';
    }
    out_ += " AS ";
    if (s.query) query(*s.query);
  }

  void visit(const CreateView& s) {
    create_prefix(s.or_replace, s.temporary);
    if (s.materialized) out_ += " MATERIALIZED";
    out_ += " VIEW ";
    if (s.if_not_exists) out_ += "IF NOT EXISTS ";
    name(s.name);
    if (!s.columns.empty()) {
      out_ += ' ';
      paren_identifiers(s.columns);
    }
    out_ += " AS ";
    if (s.query) query(*s.query);
  }

  void visit(const ExplainStatement& s) {
    out_ += s.words;
    if (s.statement) {
      out_ += ' ';
      statement(*s.statement);
    }
  }

  void visit(const OpaqueStatement& s) { out_ += s.text; }
  void visit(const MultiInsertStatement& s) {
    if (s.with) with_clause(*s.with);
    out_ += "FROM ";
    from_list(s.from);
    for (const InsertStatement& insert : s.inserts) {
      out_ += ' ';
      visit(insert);
    }
  }

  std::string& out_;
  const PrintOptions& options_;
};

}  // namespace

void append_query(std::string& out, const QueryExpression& query, const PrintOptions& options) {
  QueryPrinter(out, options).query(query);
}

void append_statement(std::string& out, const SqlStatement& statement,
                      const PrintOptions& options) {
  QueryPrinter(out, options).statement(statement);
}

// Room for a short statement at once; longer ones double from there.
constexpr std::size_t kInitialStatementRoom = 256;

std::string render_sql(const SqlStatement& statement) {
  std::string out;
  out.reserve(kInitialStatementRoom);
  append_statement(out, statement, PrintOptions{});
  return out;
}

std::string render_sql(const QueryExpression& query) {
  std::string out;
  append_query(out, query, PrintOptions{});
  return out;
}

std::string render_sql(const SqlStatement& statement, const ParserDialect& dialect) {
  std::string out;
  out.reserve(kInitialStatementRoom);
  append_statement(out, statement, print_options_for(dialect));
  return out;
}

std::string render_sql(const QueryExpression& query, const ParserDialect& dialect) {
  std::string out;
  append_query(out, query, print_options_for(dialect));
  return out;
}

}  // namespace dururo::sql
