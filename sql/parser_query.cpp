// The query grammar: WITH, set operations, SELECT blocks with their clauses,
// FROM lists with joins and every kind of table source, ORDER BY, LIMIT,
// OFFSET, FETCH and locking clauses, VALUES lists.
//
// Nested steps (queries, parenthesised bodies, derived tables, nested joins)
// each take one level of the parser's recursion limit and run under the
// stack-growth guard.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "sql/printer_internal.h"
#include "sql/query_grammar.h"
#include "sql/stack_guard.h"

namespace dururo::sql {

namespace grammar {
namespace {

const Token& tok(const Parser& p, std::size_t n = 0) {
  return p.peek(n);
}

bool is_word(const Parser& p, std::size_t n = 0) {
  return p.peek_kind(TokenKind::Word, n);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// Words that end a select item or a table source, so that they are never
// read as a bare alias.
constexpr Keyword kClauseWords[] = {
    "FROM",        "WHERE",   "GROUP",     "HAVING", "ORDER",  "LIMIT", "OFFSET",
    "FETCH",       "UNION",   "INTERSECT", "EXCEPT", "WINDOW", "INTO",  "FOR",
    "ON",          "USING",   "JOIN",      "INNER",  "LEFT",   "RIGHT", "FULL",
    "CROSS",       "NATURAL", "OUTER",     "AS",     "SELECT", "WITH",  "VALUES",
    "RETURNING",   "SET",     "WHEN",      "THEN",   "ELSE",   "END",   "LATERAL",
    "TABLESAMPLE", "AND",     "OR",        "NOT",    "IS",     "BY",
};

bool is_name_token(const Parser& p, std::size_t n) {
  return p.peek_kind(TokenKind::Word, n) || p.peek_kind(TokenKind::QuotedIdentifier, n);
}

bool match_recognize_at(const Parser& p, std::size_t n) {
  return p.traits().match_recognize && p.peek_word("MATCH_RECOGNIZE", n) &&
         p.peek_kind(TokenKind::LParen, n + 1);
}

bool is_clause_word(const Parser& p, std::size_t n) {
  if (!is_word(p, n)) return false;
  if (p.traits().map_reduce_scripts && (p.peek_word("MAP", n) || p.peek_word("REDUCE", n)))
    return true;
  const std::uint16_t id = tok(p, n).keyword;
  if (id == 0) {
    // Clause words that are no keywords of the grammar.
    const DialectTraits& t = p.traits();
    if (match_recognize_at(p, n)) return true;
    return t.connect_by && ((p.peek_word("START", n) && p.peek_keyword("WITH", n + 1)) ||
                            (p.peek_word("CONNECT", n) && p.peek_keyword("BY", n + 1)));
  }
  for (const Keyword& k : kClauseWords)
    if (id == k.id()) return true;
  const DialectTraits& t = p.traits();
  if (t.minus_set_operator && p.peek_keyword("MINUS", n)) return true;
  if (t.qualify && p.peek_keyword("QUALIFY", n)) return true;
  if (t.pivot && p.peek_any_keyword({"PIVOT", "UNPIVOT"}, n)) return true;
  // Words that start a clause only together with what follows them.
  if (p.peek_any_keyword({"SEMI", "ANTI", "ASOF", "POSITIONAL"}, n) &&
      p.peek_keyword("JOIN", n + 1))
    return true;
  if (p.peek_keyword("ASOF", n) && p.peek_keyword("LEFT", n + 1)) return true;
  if (p.peek_any_keyword({"USE", "FORCE", "IGNORE"}, n) &&
      p.peek_any_keyword({"INDEX", "KEY"}, n + 1))
    return true;
  if (p.peek_any_keyword({"TIMESTAMP", "VERSION"}, n) && p.peek_keyword("AS", n + 1) &&
      p.peek_keyword("OF", n + 2))
    return true;
  if (p.peek_any_keyword({"AT", "BEFORE"}, n) && p.peek_kind(TokenKind::LParen, n + 1)) return true;
  if (p.peek_keyword("LOCK", n) && p.peek_keyword("IN", n + 1)) return true;
  if (t.option_hints && p.peek_keyword("OPTION", n) && p.peek_kind(TokenKind::LParen, n + 1))
    return true;
  if (t.dml_output && p.peek_keyword("OUTPUT", n)) return true;
  if (t.select_modifiers && p.peek_keyword("STRAIGHT_JOIN", n)) return true;
  if (t.indexed_by && p.peek_keyword("INDEXED", n) && p.peek_keyword("BY", n + 1)) return true;
  if (t.clickhouse_clauses) {
    if (p.peek_any_keyword({"PREWHERE", "SAMPLE", "SETTINGS", "FORMAT"}, n)) return true;
    if (p.peek_keyword("ARRAY", n) && p.peek_keyword("JOIN", n + 1)) return true;
  }
  // FROM src INSERT ... INSERT ...
  if (t.from_first && p.peek_keyword("INSERT", n)) return true;
  if (t.lateral_view && p.peek_keyword("LATERAL", n)) return true;
  if (t.sample_clause && p.peek_keyword("SAMPLE", n)) return true;
  if (t.lateral_view && p.peek_any_keyword({"CLUSTER", "DISTRIBUTE", "SORT"}, n) &&
      p.peek_keyword("BY", n + 1))
    return true;
  return false;
}

// Whether the token at `n` may be a bare (AS-less) alias.
bool can_be_bare_alias(const Parser& p, std::size_t n = 0) {
  if (p.peek_kind(TokenKind::QuotedIdentifier, n)) return true;
  if (!is_word(p, n)) return false;
  if (is_clause_word(p, n)) return false;
  // t PARTITION BY (...) RIGHT OUTER JOIN u: a partitioned outer join (Oracle)
  if (p.traits().partitioned_joins && p.peek_word("PARTITION", n) && p.peek_keyword("BY", n + 1))
    return false;
  return !p.is_reserved_for_alias(p.peek(n));
}

// The number of words of INNER, FULL [OUTER] or LEFT [OUTER] before a set
// operator where the dialect matches columns by name that way (0 when none).
std::size_t column_mode_words(const Parser& p) {
  if (!p.traits().set_column_modes) return 0;
  if (p.peek_keyword("INNER")) return 1;
  if (!p.peek_any_keyword({"FULL", "LEFT"})) return 0;
  return p.peek_keyword("OUTER", 1) ? 2 : 1;
}

bool peek_set_operator(const Parser& p) {
  const std::size_t n = column_mode_words(p);
  if (p.peek_any_keyword({"UNION", "INTERSECT", "EXCEPT"}, n)) return true;
  return p.traits().minus_set_operator && p.peek_keyword("MINUS", n);
}

bool paren_opens_query(const Parser& p, std::size_t n);

}  // namespace

// PIVOT t ON ... / UNPIVOT (query) ON ... as a query (not PIVOT (...) after
// a table).
bool pivot_query_at(const Parser& p, std::size_t n) {
  return p.traits().pivot_queries && p.peek_any_keyword({"PIVOT", "UNPIVOT"}, n) &&
         (!p.peek_kind(TokenKind::LParen, n + 1) || paren_opens_query(p, n + 1));
}

namespace {

// Whether a "(" at `n` opens a query: "(" repeated, then SELECT, WITH or
// VALUES.
bool paren_opens_query(const Parser& p, std::size_t n) {
  while (p.peek_kind(TokenKind::LParen, n)) ++n;
  return p.peek_any_keyword({"SELECT", "VALUES"}, n) || p.peek_with_clause(n) ||
         (p.traits().from_first && p.peek_keyword("FROM", n)) || pivot_query_at(p, n);
}

bool is_name_token(const Parser& p, std::size_t n);

// The alias of any table source.
std::optional<TableAlias>& alias_slot(TableSource& source) {
  return std::visit(
      [](auto& node) -> std::optional<TableAlias>& {
        if constexpr (requires { node->alias; })
          return node->alias;
        else
          return node.alias;
      },
      source);
}

class QueryGrammar {
 public:
  explicit QueryGrammar(Parser& parser) : p(parser) {}

  QueryPtr query_after_with(std::optional<WithClause> with, BodyPtr first = nullptr) {
    auto q = std::make_unique<QueryExpression>();
    q->with = std::move(with);
    if (!first) first = body_primary();
    q->body = set_operations(std::move(first), 0);
    query_tail(*q);
    if (p.traits().pipe_syntax) q->pipes = parse_pipe_operators(p);
    return q;
  }

  // ---------------------------------------------------------------- bodies

  static int precedence(const Parser& p) {
    return p.peek_keyword("INTERSECT", column_mode_words(p)) ? 2 : 1;
  }

  BodyPtr set_operations(BodyPtr left, int min_prec) {
    while (peek_set_operator(p) && precedence(p) >= min_prec) {
      int prec = precedence(p);
      CombinedQuery c;
      for (std::size_t n = column_mode_words(p); n > 0; --n) {
        if (!c.column_mode.empty()) c.column_mode += ' ';
        c.column_mode += upper(p.text(p.next()));
      }
      const std::string word = upper(p.text(p.next()));
      c.op = word == "UNION"       ? SetOperator::Union
             : word == "INTERSECT" ? SetOperator::Intersect
             : word == "EXCEPT"    ? SetOperator::Except
                                   : SetOperator::Minus;
      c.quantifier = set_quantifier();
      if (p.traits().set_column_modes) {
        if (c.quantifier == SetOpQuantifier::AllByName ||
            c.quantifier == SetOpQuantifier::DistinctByName ||
            c.quantifier == SetOpQuantifier::ByName) {
          if (p.consume_keyword("ON")) c.by_name_on = parse_paren_identifiers(p);
        } else if (p.peek_word("STRICT") && p.peek_word("CORRESPONDING", 1)) {
          p.next();
          c.strict = true;
        }
      }
      if (p.traits().corresponding && p.consume_word("CORRESPONDING")) {
        c.corresponding = true;
        if (p.consume_keyword("BY")) c.corresponding_by = parse_paren_identifiers(p);
      }
      BodyPtr right = body_primary();
      while (peek_set_operator(p) && precedence(p) > prec)
        right = set_operations(std::move(right), prec + 1);
      c.left = std::move(left);
      c.right = std::move(right);
      left = std::make_unique<QueryBody>();
      left->node = std::move(c);
    }
    return left;
  }

  SetOpQuantifier set_quantifier() {
    if (p.consume_keyword("ALL")) {
      if (p.consume_keywords({"BY", "NAME"})) return SetOpQuantifier::AllByName;
      return SetOpQuantifier::All;
    }
    if (p.consume_keyword("DISTINCT")) {
      if (p.consume_keywords({"BY", "NAME"})) return SetOpQuantifier::DistinctByName;
      return SetOpQuantifier::Distinct;
    }
    if (p.consume_keywords({"BY", "NAME"})) return SetOpQuantifier::ByName;
    return SetOpQuantifier::None;
  }

  BodyPtr body_primary() {
    auto body = std::make_unique<QueryBody>();
    if (p.peek_keyword("SELECT")) {
      body->node = select_block();
    } else if (p.traits().from_first && p.peek_keyword("FROM")) {
      body->node = from_first_block();
    } else if (pivot_query_at(p, 0)) {
      body->node = parse_pivot_query(p);
    } else if (p.traits().map_reduce_scripts && script_transform_at(p)) {
      // MAP ... USING / REDUCE ... USING in place of SELECT (Hive)
      SelectBlock s;
      s.transform = parse_script_transform(p);
      if (p.consume_keyword("FROM")) s.from = parse_from_list(p);
      select_clauses(s);
      body->node = std::move(s);
    } else if (p.peek_keyword("VALUES")) {
      body->node = values_list();
    } else if (p.peek_keyword("TABLE") &&
               (is_word(p, 1) || p.peek_kind(TokenKind::QuotedIdentifier, 1))) {
      p.next();
      body->node = TableBody{p.parse_object_name()};
    } else if (p.peek_kind(TokenKind::LParen)) {
      p.next();
      QueryPtr inner = p.parse_query();
      p.expect_kind(TokenKind::RParen, ")");
      body->node = std::move(inner);
    } else {
      p.fail_expected("SELECT, VALUES, or a subquery in the query body");
    }
    return body;
  }

  // FROM VALUES (...), (...) [AS] t(a, b): the rows as a derived table.
  DerivedTable bare_values() {
    DerivedTable d;
    d.bare_values = true;
    d.query = std::make_unique<QueryExpression>();
    d.query->body = std::make_unique<QueryBody>();
    d.query->body->node = values_list();
    d.alias = parse_table_alias(p);
    return d;
  }

  ValuesList values_list() {
    ValuesList v;
    v.value_keyword = p.consume_word("VALUE");
    if (!v.value_keyword) p.expect_keyword("VALUES");
    v.row_keyword = p.peek_keyword("ROW") && p.peek_kind(TokenKind::LParen, 1);
    if (p.traits().bare_values && !v.row_keyword && !p.peek_kind(TokenKind::LParen)) {
      // VALUES 1, 2, 3: each value is a row of one column.
      v.bare_rows = true;
      do v.rows.emplace_back().push_back(p.parse_expr());
      while (p.consume_kind(TokenKind::Comma));
      return v;
    }
    do {
      if (v.row_keyword) p.expect_keyword("ROW");
      p.expect_kind(TokenKind::LParen, "(");
      std::vector<ExprPtr> row;
      if (!p.peek_kind(TokenKind::RParen)) row = parse_expr_list(p);
      p.expect_kind(TokenKind::RParen, ")");
      v.rows.push_back(std::move(row));
    } while (p.consume_kind(TokenKind::Comma));
    if (p.traits().values_alias) v.alias = parse_table_alias(p);
    return v;
  }

  // ---------------------------------------------------------------- SELECT

  SelectBlock select_block() {
    SelectBlock s;
    select_head(s);
    if (p.consume_keyword("FROM")) s.from = parse_from_list(p);
    select_clauses(s);
    return s;
  }

  // FROM t [SELECT ...] [WHERE ...] ...
  SelectBlock from_first_block() {
    SelectBlock s;
    s.from_first = true;
    p.expect_keyword("FROM");
    s.from = parse_from_list(p);
    if (p.peek_keyword("SELECT")) {
      select_head(s);
    } else if (script_transform_at(p)) {
      s.transform = parse_script_transform(p);  // MAP ... / REDUCE ...
    }
    select_clauses(s);
    return s;
  }

  // SELECT [ALL | DISTINCT [ON (...)]] [TOP n] items
  void select_head(SelectBlock& s) {
    p.expect_keyword("SELECT");
    if (p.traits().period_clauses && p.peek_word("NORMALIZE") &&
        !p.peek_kind(TokenKind::Comma, 1) && !p.peek_keyword("FROM", 1) &&
        !p.peek_keyword("AS", 1) && !p.peek_kind(TokenKind::LParen, 1) &&
        !p.peek_kind(TokenKind::Operator, 1)) {
      // NORMALIZE [ON MEETS [OR OVERLAPS] | ON OVERLAPS [OR MEETS]]
      p.next();
      s.normalize = "NORMALIZE";
      if (p.peek_keyword("ON") && (p.peek_word("MEETS", 1) || p.peek_keyword("OVERLAPS", 1))) {
        p.next();
        s.normalize += " ON " + upper(p.text(p.next()));
        if (p.peek_keyword("OR") && (p.peek_word("MEETS", 1) || p.peek_keyword("OVERLAPS", 1))) {
          p.next();
          s.normalize += " OR " + upper(p.text(p.next()));
        }
      }
    }
    // MySQL takes its modifiers before or after ALL / DISTINCT.
    if (p.traits().select_modifiers) select_modifiers(s);
    if (p.consume_keyword("ALL")) {
      s.quantifier = SetQuantifier::All;
    } else if (p.consume_keyword("DISTINCT")) {
      s.quantifier = SetQuantifier::Distinct;
      if (p.consume_keyword("ON")) {
        p.expect_kind(TokenKind::LParen, "(");
        s.distinct_on = parse_expr_list(p);
        p.expect_kind(TokenKind::RParen, ")");
      }
    }
    if (p.traits().select_modifiers) select_modifiers(s);
    if (p.traits().select_top && p.peek_keyword("TOP")) s.top = top_clause();
    if (p.traits().select_as_struct && p.peek_keyword("AS") &&
        p.peek_any_keyword({"STRUCT", "VALUE"}, 1)) {
      p.next();
      s.as_kind = p.peek_keyword("STRUCT") ? "STRUCT" : "VALUE";
      p.next();
    }
    if (script_transform_at(p) && p.peek_word("TRANSFORM")) {
      s.transform = parse_script_transform(p);
      return;
    }
    s.projection = parse_projection(p);
    if (p.peek_keyword("INTO")) s.into = select_into();
  }

  // HIGH_PRIORITY, STRAIGHT_JOIN, SQL_CALC_FOUND_ROWS, ... after SELECT
  // [DISTINCT]: a word of the list is a modifier unless it ends the list
  // item it would start (SELECT sql_cache, a ...).
  void select_modifiers(SelectBlock& s) {
    static constexpr std::string_view kModifiers[] = {
        "DISTINCTROW",      "HIGH_PRIORITY",  "STRAIGHT_JOIN",
        "SQL_SMALL_RESULT", "SQL_BIG_RESULT", "SQL_BUFFER_RESULT",
        "SQL_NO_CACHE",     "SQL_CACHE",      "SQL_CALC_FOUND_ROWS"};
    for (;;) {
      if (!is_word(p)) return;
      bool found = false;
      for (std::string_view w : kModifiers) found = found || p.peek_word(w);
      if (!found) return;
      const Token& after = p.peek(1);
      if (after.kind == TokenKind::Comma || after.kind == TokenKind::Period ||
          after.kind == TokenKind::LParen || after.kind == TokenKind::End ||
          after.kind == TokenKind::Semicolon || p.peek_keyword("FROM", 1))
        return;
      if (!s.modifiers.empty()) s.modifiers += ' ';
      s.modifiers += upper(p.text(p.next()));
    }
  }

  // INTO [TEMP | TEMPORARY | UNLOGGED] [TABLE] name, or INTO @a, @b and INTO
  // OUTFILE 'file' where the dialect selects into variables; nothing where
  // it has neither.
  std::optional<SelectInto> select_into() {
    const DialectTraits& t = p.traits();
    if (!t.select_into_table && !t.select_into_variables &&
        !(t.clickhouse_clauses && p.peek_word("OUTFILE", 1)))
      return std::nullopt;
    p.expect_keyword("INTO");
    SelectInto in;
    in.words = "INTO";
    if (t.select_into_variables || t.clickhouse_clauses) {
      if (p.peek_word("OUTFILE") || p.peek_word("DUMPFILE")) {
        in.words += " " + upper(p.text(p.next()));
        if (!p.peek_kind(TokenKind::String)) p.fail_expected("a file name");
        in.variables.push_back(p.parse_expr());
        if (t.select_into_variables && in.words == "INTO OUTFILE") in.options = export_options();
      } else {
        in.variables = parse_expr_list(p);
      }
      return in;
    }
    for (std::string_view word : {"TEMPORARY", "TEMP", "UNLOGGED"}) {
      if (p.consume_word(word)) {
        in.words += " " + std::string(word);
        break;
      }
    }
    if (p.consume_keyword("TABLE")) in.words += " TABLE";
    if (is_clause_word(p, 0)) p.fail_expected("a table name");
    in.table = p.parse_object_name();
    return in;
  }

  // GROUP or ORDER, where its clause may start, can only be followed by BY:
  // anything else is refused there rather than at the keyword.
  void clause_needs_by(Keyword clause) {
    if (!p.peek_keyword(clause) || p.peek_keyword("BY", 1) || !p.is_reserved_for_alias(p.peek()))
      return;
    p.next();
    p.expect_keyword("BY");
  }

  // [CHARACTER SET cs] [FIELDS | COLUMNS [TERMINATED BY 's'] [[OPTIONALLY]
  // ENCLOSED BY 'c'] [ESCAPED BY 'c']] [LINES [STARTING BY 's'] [TERMINATED
  // BY 's']] after INTO OUTFILE 'file'
  std::vector<ExportOption> export_options() {
    static constexpr std::string_view kValued[] = {"TERMINATED", "ENCLOSED", "ESCAPED", "STARTING"};
    std::vector<ExportOption> out;
    for (;;) {
      ExportOption o;
      if (p.peek_word("CHARACTER") && p.peek_keyword("SET", 1)) {
        p.next();
        p.next();
        o.words = "CHARACTER SET";
        const std::size_t at = p.index();
        if (p.peek_kind(TokenKind::String)) {
          o.value = p.parse_expr();
        } else if (auto name = take_identifier(p)) {
          o.value = make_expr(PlainColumn{std::move(*name)}, p.span_from(at));
        } else {
          p.fail_expected("a character set");
        }
      } else if (p.peek_word("FIELDS") || p.peek_word("COLUMNS") || p.peek_word("LINES")) {
        o.words = upper(p.text(p.next()));
      } else {
        const bool optionally = p.peek_word("OPTIONALLY") && p.peek_word("ENCLOSED", 1);
        const std::size_t w = optionally ? 1 : 0;
        bool valued = false;
        for (std::string_view word : kValued) valued = valued || p.peek_word(word, w);
        if (!valued || !p.peek_keyword("BY", w + 1)) break;
        if (optionally) o.words = upper(p.text(p.next())) + " ";
        o.words += upper(p.text(p.next())) + " BY";
        p.next();  // BY
        if (!p.peek_kind(TokenKind::String)) p.fail_expected("a string");
        o.value = p.parse_expr();
      }
      out.push_back(std::move(o));
    }
    return out;
  }

  // The clauses after FROM.
  void select_clauses(SelectBlock& s) {
    while (p.traits().lateral_view && p.peek_keyword("LATERAL") && p.peek_keyword("VIEW", 1))
      s.lateral_views.push_back(lateral_view());
    if (p.traits().clickhouse_clauses && p.consume_word("PREWHERE")) s.prewhere = p.parse_expr();
    if (p.consume_keyword("WHERE")) s.where = p.parse_expr();
    if (p.traits().connect_by) s.connect_by = connect_by();
    if (p.consume_keywords({"GROUP", "BY"}))
      s.group_by = group_by();
    else
      clause_needs_by("GROUP");
    if (p.consume_keyword("HAVING")) s.having = p.parse_expr();
    // WINDOW and QUALIFY are written in either order.
    for (int round = 0; round < 2; ++round) {
      if (s.windows.empty() && p.peek_keyword("WINDOW")) {
        p.next();
        do s.windows.push_back(named_window());
        while (p.consume_kind(TokenKind::Comma));
      }
      if (!s.qualify && p.traits().qualify && p.consume_keyword("QUALIFY"))
        s.qualify = p.parse_expr();
    }
    if (p.traits().sample_clause && p.consume_keyword("SAMPLE")) sample_clause(s);
    if (p.traits().duck_samples && p.peek_keyword("USING") && p.peek_keyword("SAMPLE", 1)) {
      p.next();
      s.using_sample = table_sample();
    }
    if (p.traits().period_clauses && p.peek_word("EXPAND") && p.peek_keyword("ON", 1))
      s.expand_on = expand_on();
  }

  // EXPAND ON expr [AS] alias [BY interval | BY ANCHOR [PERIOD] name [AT time]]
  // [FOR period]
  // After SAMPLE (Teradata): [WITH REPLACEMENT] [RANDOMIZED ALLOCATION],
  // then n [, n ...] or WHEN c THEN n [, n ...] ... [ELSE n [, n ...]] END.
  void sample_clause(SelectBlock& s) {
    if (p.peek_keyword("WITH") && p.peek_word("REPLACEMENT", 1)) {
      p.next();
      p.next();
      s.sample_options = "WITH REPLACEMENT";
    }
    if (p.peek_word("RANDOMIZED") && p.peek_word("ALLOCATION", 1)) {
      p.next();
      p.next();
      if (!s.sample_options.empty()) s.sample_options += ' ';
      s.sample_options += "RANDOMIZED ALLOCATION";
    }
    if (!p.consume_keyword("WHEN")) {
      s.sample = parse_expr_list(p);
      return;
    }
    do {
      SampleWhen w;
      w.condition = p.parse_expr();
      p.expect_keyword("THEN");
      w.amounts = parse_expr_list(p);
      s.sample_when.push_back(std::move(w));
    } while (p.consume_keyword("WHEN"));
    if (p.consume_keyword("ELSE")) s.sample_else = parse_expr_list(p);
    p.expect_keyword("END");
  }

  ExpandOn expand_on() {
    p.next();
    p.next();
    ExpandOn e;
    e.expr = p.parse_expr();
    e.as_keyword = p.consume_keyword("AS");
    std::optional<SqlIdentifier> alias;
    if (e.as_keyword || can_be_bare_alias(p)) alias = take_identifier(p);
    if (!alias) p.fail_expected("an alias for the expanded column");
    e.alias = std::move(*alias);
    if (p.consume_keyword("BY")) {
      if (p.consume_word("ANCHOR")) {
        e.anchor = "ANCHOR";
        if (p.consume_word("PERIOD")) e.anchor += " PERIOD";
        if (!is_word(p)) p.fail_expected("an anchor name");
        e.anchor += " " + upper(p.text(p.next()));
        if (p.consume_keyword("AT")) e.anchor_at = p.parse_expr();
      } else {
        e.by = p.parse_expr();
      }
    }
    if (p.consume_keyword("FOR")) e.for_period = p.parse_expr();
    return e;
  }

  // [START WITH cond] CONNECT BY [NOCYCLE] cond [START WITH cond]
  std::optional<ConnectBy> connect_by() {
    ConnectBy c;
    if (peek_start_with()) {
      p.next();
      p.next();
      c.start_with = p.parse_expr();
    }
    if (!p.peek_word("CONNECT") || !p.peek_keyword("BY", 1)) {
      if (c.start_with) p.fail_expected("CONNECT BY");
      return std::nullopt;
    }
    p.next();
    p.next();
    c.nocycle = p.consume_word("NOCYCLE");
    c.condition = p.parse_expr();
    if (!c.start_with && peek_start_with()) {
      p.next();
      p.next();
      c.start_first = false;
      c.start_with = p.parse_expr();
    }
    return c;
  }

  bool peek_start_with() const { return p.peek_word("START") && p.peek_keyword("WITH", 1); }

  TopClause top_clause() {
    p.expect_keyword("TOP");
    TopClause top;
    if (p.consume_kind(TokenKind::LParen)) {
      top.parenthesized = true;
      top.quantity = p.parse_expr();
      p.expect_kind(TokenKind::RParen, ")");
    } else if (p.peek_kind(TokenKind::Number) || p.peek_kind(TokenKind::Placeholder)) {
      // A bare quantity is one token: in TOP 10 * the star is the select list.
      const Token& t = p.next();
      LiteralValue value;
      value.kind =
          p.previous().kind == TokenKind::Number ? LiteralKind::Number : LiteralKind::Placeholder;
      value.text = p.text(t);
      top.quantity = make_expr(std::move(value), p.span_of(t));
    } else {
      p.fail_expected("a number or a parenthesised expression after TOP");
    }
    top.percent = p.consume_keyword("PERCENT");
    top.with_ties = p.consume_keywords({"WITH", "TIES"});
    return top;
  }

  LateralView lateral_view() {
    p.expect_keywords({"LATERAL", "VIEW"});
    LateralView v;
    v.outer = p.consume_keyword("OUTER");
    v.call = p.parse_expr();
    if (!p.peek_keyword("AS")) v.table_alias = p.parse_object_name();
    if (p.consume_keyword("AS")) {
      do {
        auto id = take_identifier(p);
        if (!id) p.fail_expected("a column alias");
        v.column_aliases.push_back(std::move(*id));
      } while (p.consume_kind(TokenKind::Comma));
    }
    return v;
  }

  NamedWindow named_window() {
    NamedWindow w;
    auto name = take_identifier(p);
    if (!name) p.fail_expected("a window name");
    w.name = std::move(*name);
    p.expect_keyword("AS");
    if (p.consume_kind(TokenKind::LParen)) {
      w.window.spec = p.parse_window_spec();
      p.expect_kind(TokenKind::RParen, ")");
    } else {
      auto base = take_identifier(p);
      if (!base) p.fail_expected("a window specification");
      w.window.name = std::move(*base);
    }
    return w;
  }

  // ---------------------------------------------------------------- GROUP BY

  bool at_group_by_end() const {
    return p.at_end() || p.peek_kind(TokenKind::Semicolon) || p.peek_kind(TokenKind::RParen) ||
           is_clause_word(p, 0) || p.peek_keyword("QUALIFY");
  }

  GroupBy group_by() {
    GroupBy g;
    if (p.peek_keyword("ALL")) {
      p.next();
      if (at_group_by_end()) {
        g.all = true;
        return g;
      }
      g.quantifier = SetQuantifier::All;
    } else if (p.consume_keyword("DISTINCT")) {
      g.quantifier = SetQuantifier::Distinct;
    }
    g.items.reserve(4);
    do g.items.push_back(grouping_element());
    while (p.consume_kind(TokenKind::Comma));
    // WITH ROLLUP / WITH CUBE, and ClickHouse's WITH TOTALS after either.
    for (auto word : {"ROLLUP", "CUBE", "TOTALS"}) {
      if (!p.peek_keyword("WITH") || !p.peek_word(word, 1)) continue;
      p.next();
      p.next();
      if (!g.modifier.empty()) g.modifier += ' ';
      g.modifier += "WITH " + std::string(word);
      if (std::string_view(word) != "TOTALS" && !p.traits().clickhouse_clauses) break;
    }
    if (g.modifier.empty() && p.traits().grouping_sets_after && p.peek_keyword("GROUPING") &&
        p.peek_keyword("SETS", 1))
      g.sets_after.push_back(grouping_element());
    if (p.traits().time_series_grouping) {
      if (p.peek_keyword("USING") && p.peek_word("TIMECODE", 1) &&
          p.peek_kind(TokenKind::LParen, 2)) {
        p.next();
        p.next();
        g.timecode = parenthesized_expr();
      }
      if (p.peek_word("FILL") && p.peek_kind(TokenKind::LParen, 1)) {
        p.next();
        g.fill = parenthesized_expr();
      }
    }
    return g;
  }

  // ( expr ), the parentheses not kept.
  ExprPtr parenthesized_expr() {
    p.expect_kind(TokenKind::LParen, "(");
    Parser::DepthGuard guard(p);
    ExprPtr e = p.parse_expr();
    p.expect_kind(TokenKind::RParen, ")");
    return e;
  }

  GroupingElement grouping_element() {
    GroupingElement e;
    if (p.peek_kind(TokenKind::LParen) && p.peek_kind(TokenKind::RParen, 1)) {
      p.next();
      p.next();
      e.kind = GroupingKind::Empty;
      return e;
    }
    if (p.peek_any_keyword({"ROLLUP", "CUBE"}) && p.peek_kind(TokenKind::LParen, 1)) {
      e.kind = p.peek_keyword("ROLLUP") ? GroupingKind::Rollup : GroupingKind::Cube;
      p.next();
      p.next();
      do e.sets.push_back(grouping_set());
      while (p.consume_kind(TokenKind::Comma));
      p.expect_kind(TokenKind::RParen, ")");
      return e;
    }
    if (p.peek_keyword("GROUPING") && p.peek_keyword("SETS", 1)) {
      p.next();
      p.next();
      e.kind = GroupingKind::GroupingSets;
      p.expect_kind(TokenKind::LParen, "(");
      Parser::DepthGuard guard(p);
      do e.nested.push_back(with_stack_guard([&] { return grouping_element(); }));
      while (p.consume_kind(TokenKind::Comma));
      p.expect_kind(TokenKind::RParen, ")");
      return e;
    }
    e.kind = GroupingKind::Expr;
    e.expr = p.parse_expr();
    return e;
  }

  // One element of ROLLUP (...) or CUBE (...): an expression, or a
  // parenthesised list taken as one set.
  std::vector<ExprPtr> grouping_set() {
    std::vector<ExprPtr> set;
    ExprPtr e = p.parse_expr();
    if (auto* tuple = e->as<TupleExpression>(); tuple && !tuple->row_keyword) {
      set = std::move(tuple->items);
    } else {
      set.push_back(std::move(e));
    }
    return set;
  }

  // ---------------------------------------------------------------- tail

  void query_tail(QueryExpression& q) {
    if (p.consume_keywords({"ORDER", "BY"})) {
      q.order_by = p.parse_order_by_list();
    } else if (p.traits().connect_by && p.peek_keyword("ORDER") && p.peek_word("SIBLINGS", 1) &&
               p.peek_keyword("BY", 2)) {
      p.next();
      p.next();
      p.next();
      q.order_siblings = true;
      q.order_by = p.parse_order_by_list();
    } else {
      clause_needs_by("ORDER");
    }
    if (!q.order_by.empty() && p.traits().order_with_fill && p.consume_word("INTERPOLATE"))
      q.interpolate = interpolate_items();
    if (!q.order_by.empty() && p.traits().qualify_after_order_by && p.peek_keyword("QUALIFY")) {
      // Teradata: ORDER BY ... QUALIFY ...; the filter belongs to the SELECT.
      auto* select = std::get_if<SelectBlock>(&q.body->node);
      if (select && !select->qualify) {
        p.next();
        select->qualify = p.parse_expr();
      }
    }
    if (p.traits().lateral_view) {
      if (p.consume_keywords({"CLUSTER", "BY"})) {
        q.cluster_by = parse_expr_list(p);
      } else {
        if (p.consume_keywords({"DISTRIBUTE", "BY"})) q.distribute_by = parse_expr_list(p);
        if (p.consume_keywords({"SORT", "BY"})) q.sort_by = p.parse_order_by_list();
      }
    }
    if (p.consume_keyword("LIMIT")) {
      limit_clause(q);
      if (p.traits().clickhouse_clauses && p.consume_keyword("BY")) {
        // That was LIMIT n BY ...; the query's own LIMIT may follow.
        LimitBy by;
        by.comma = q.limit_form == LimitForm::LimitComma;
        by.limit = std::move(q.limit);
        by.offset = std::move(q.offset);
        by.by = parse_expr_list(p);
        q.limit_by = std::move(by);
        q.limit_form = LimitForm::None;
        q.offset_rows.clear();
        if (p.consume_keyword("LIMIT")) limit_clause(q);
      }
      if (p.traits().limit_with_ties && q.limit && p.consume_keywords({"WITH", "TIES"}))
        q.limit_with_ties = true;
    } else if (p.consume_keyword("OFFSET")) {
      q.limit_form = LimitForm::OffsetOnly;
      q.offset = p.parse_expr();
      offset_rows(q);
      if (p.consume_keyword("LIMIT")) {
        q.limit_form = LimitForm::LimitOffset;
        limit_value(q);
      }
    }
    if (p.peek_keyword("FETCH")) q.fetch = fetch_clause();
    if (p.traits().for_xml_json && p.peek_keyword("FOR") &&
        (p.peek_word("XML", 1) || p.peek_word("JSON", 1) || p.peek_word("BROWSE", 1)))
      q.for_clause = for_clause();
    if (p.traits().clickhouse_clauses && p.consume_word("SETTINGS"))
      q.settings = parse_assignments(p);
    if ((p.traits().select_into_variables || p.traits().clickhouse_clauses) &&
        p.peek_keyword("INTO"))
      q.into = select_into();
    while (true) {
      if (p.peek_keyword("FOR") && p.peek_any_keyword({"UPDATE", "SHARE", "NO", "KEY"}, 1)) {
        q.locks.push_back(lock_clause());
      } else if (p.consume_keywords({"LOCK", "IN", "SHARE", "MODE"})) {
        LockClause lock;
        lock.words = "LOCK IN SHARE MODE";
        q.locks.push_back(std::move(lock));
      } else {
        break;
      }
    }
    if (p.traits().option_hints && p.peek_word("OPTION") && p.peek_kind(TokenKind::LParen, 1)) {
      p.next();
      q.options.push_back(hint_run());
    }
    if (p.traits().clickhouse_clauses && p.consume_keyword("FORMAT")) {
      q.format = take_identifier(p);
      if (!q.format) p.fail_expected("a format name");
    }
  }

  // After INTERPOLATE: [(col [AS expr], ...)]
  std::vector<InterpolateItem> interpolate_items() {
    std::vector<InterpolateItem> items;
    if (!p.consume_kind(TokenKind::LParen)) return items;
    do {
      InterpolateItem item;
      auto column = take_identifier(p);
      if (!column) p.fail_expected("a column name");
      item.column = std::move(*column);
      if (p.consume_keyword("AS")) item.value = p.parse_expr();
      items.push_back(std::move(item));
    } while (p.consume_kind(TokenKind::Comma));
    p.expect_kind(TokenKind::RParen, ")");
    return items;
  }

  // A parenthesised run of hint tokens, as written with normalised spacing;
  // a marker call inside one is refused, as in statements kept as text.
  std::string hint_run() {
    std::size_t start = p.index();
    p.expect_kind(TokenKind::LParen, "(");
    std::string text = "(";
    int depth = 1;
    while (depth > 0) {
      const Token& t = p.peek();
      if (p.at_end() || t.kind == TokenKind::Semicolon) p.fail_expected(")");
      if (t.kind == TokenKind::LParen) ++depth;
      if (t.kind == TokenKind::RParen) --depth;
      if ((t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier) &&
          (ascii_iequals(p.text(t), "grad") || ascii_iequals(p.text(t), "jvp")) &&
          p.peek_kind(TokenKind::LParen, 1))
        p.fail("grad/jvp markers are not supported inside a query hint at Line: " +
               std::to_string(p.position_at(t.offset).line) +
               ", Column: " + std::to_string(p.position_at(t.offset).column));
      const bool tight = t.kind == TokenKind::RParen || t.kind == TokenKind::Comma ||
                         p.previous().kind == TokenKind::LParen || p.index() == start + 1;
      if (!tight) text += ' ';
      text += p.source().substr(t.offset, t.length);
      p.next();
    }
    return text;
  }

  // FOR XML mode[('name')] [, option ...] | FOR JSON mode [, option ...] |
  // FOR BROWSE
  ForClause for_clause() {
    p.expect_keyword("FOR");
    ForClause f;
    f.mode = upper(p.text(p.next()));
    if (f.mode == "BROWSE") return f;
    do {
      ForOption o;
      if (!is_word(p) || p.peek_kind(TokenKind::LParen))
        p.fail_expected("a FOR " + f.mode + " option");
      o.words = upper(p.text(p.next()));
      // ELEMENTS XSINIL, ELEMENTS ABSENT, BINARY BASE64
      if ((o.words == "ELEMENTS" && (p.peek_word("XSINIL") || p.peek_word("ABSENT"))) ||
          (o.words == "BINARY" && p.peek_word("BASE64")))
        o.words += " " + upper(p.text(p.next()));
      if (p.consume_kind(TokenKind::LParen)) {
        if (!p.peek_kind(TokenKind::String)) p.fail_expected("a name in quotes");
        o.argument = p.parse_expr();
        p.expect_kind(TokenKind::RParen, ")");
      }
      f.options.push_back(std::move(o));
    } while (p.consume_kind(TokenKind::Comma));
    return f;
  }

  void limit_value(QueryExpression& q) {
    if (p.consume_keyword("ALL")) return;  // LIMIT ALL: no limit expression
    if (p.traits().limit_percent &&
        (p.peek_kind(TokenKind::Number) || p.peek_kind(TokenKind::Placeholder)) &&
        p.peek_operator("%", 1)) {
      // LIMIT 10%
      TableSample size;
      sample_size(size);
      q.limit = std::move(size.quantity);
      q.limit_unit = "%";
      return;
    }
    q.limit = p.parse_expr();
    if (p.traits().limit_percent && p.consume_keyword("PERCENT")) q.limit_unit = "PERCENT";
  }

  void limit_clause(QueryExpression& q) {
    q.limit_form = LimitForm::LimitOffset;
    limit_value(q);
    if (q.limit && p.traits().limit_comma && p.consume_kind(TokenKind::Comma)) {
      q.limit_form = LimitForm::LimitComma;
      q.offset = std::move(q.limit);
      q.limit = p.parse_expr();
      return;
    }
    if (p.consume_keyword("OFFSET")) {
      q.offset = p.parse_expr();
      offset_rows(q);
    }
  }

  void offset_rows(QueryExpression& q) {
    if (p.consume_keyword("ROWS"))
      q.offset_rows = "ROWS";
    else if (p.consume_keyword("ROW"))
      q.offset_rows = "ROW";
  }

  FetchClause fetch_clause() {
    p.expect_keyword("FETCH");
    FetchClause f;
    if (p.consume_keyword("NEXT"))
      f.first = false;
    else
      p.expect_keyword("FIRST");
    if (!p.peek_any_keyword({"ROW", "ROWS"})) {
      f.quantity = p.parse_expr();
      f.percent = p.consume_keyword("PERCENT");
    }
    if (p.consume_keyword("ROW"))
      f.rows = false;
    else
      p.expect_keyword("ROWS");
    if (p.consume_keywords({"WITH", "TIES"}))
      f.with_ties = true;
    else
      p.expect_keyword("ONLY");
    return f;
  }

  LockClause lock_clause() {
    p.expect_keyword("FOR");
    LockClause lock;
    if (p.consume_keyword("UPDATE"))
      lock.words = "FOR UPDATE";
    else if (p.consume_keyword("SHARE"))
      lock.words = "FOR SHARE";
    else if (p.consume_keywords({"NO", "KEY", "UPDATE"}))
      lock.words = "FOR NO KEY UPDATE";
    else if (p.consume_keywords({"KEY", "SHARE"}))
      lock.words = "FOR KEY SHARE";
    else
      p.fail_expected("UPDATE or SHARE");
    if (p.consume_keyword("OF")) {
      do lock.of.push_back(p.parse_object_name());
      while (p.consume_kind(TokenKind::Comma));
    }
    if (p.peek_word("WAIT") && p.peek_kind(TokenKind::Number, 1)) {  // Oracle: WAIT n
      p.next();
      lock.wait = "WAIT " + std::string(p.text(p.next()));
    } else if (p.consume_keyword("NOWAIT"))
      lock.wait = "NOWAIT";
    else if (p.consume_keywords({"SKIP", "LOCKED"}))
      lock.wait = "SKIP LOCKED";
    return lock;
  }

  // ---------------------------------------------------------------- FROM

  std::optional<JoinKind> join_kind(bool& natural) {
    natural = false;
    // FULL UNION ALL BY NAME ...: a set operation, no join.
    if (column_mode_words(p) > 0 && peek_set_operator(p)) return std::nullopt;
    std::size_t start = p.index();
    if (p.consume_keyword("NATURAL")) natural = true;
    auto done = [&](JoinKind k) -> std::optional<JoinKind> { return k; };
    if (p.consume_keyword("JOIN")) return done(JoinKind::Join);
    if (!natural && p.traits().select_modifiers && p.consume_keyword("STRAIGHT_JOIN"))
      return JoinKind::StraightJoin;
    if (p.consume_keywords({"INNER", "JOIN"})) return done(JoinKind::Inner);
    if (!natural && p.traits().clickhouse_clauses) {
      if (p.consume_keywords({"ARRAY", "JOIN"})) return JoinKind::ArrayJoin;
      if (p.consume_keywords({"LEFT", "ARRAY", "JOIN"})) return JoinKind::LeftArrayJoin;
      if (p.consume_keywords({"PASTE", "JOIN"})) return JoinKind::Paste;
    }
    if (p.consume_keyword("LEFT")) {
      if (p.consume_keyword("OUTER")) {
        p.expect_keyword("JOIN");
        return JoinKind::LeftOuter;
      }
      if (!natural && p.consume_keywords({"SEMI", "JOIN"})) return JoinKind::LeftSemi;
      if (!natural && p.consume_keywords({"ANTI", "JOIN"})) return JoinKind::LeftAnti;
      p.expect_keyword("JOIN");
      return JoinKind::Left;
    }
    if (p.consume_keyword("RIGHT")) {
      if (p.consume_keyword("OUTER")) {
        p.expect_keyword("JOIN");
        return JoinKind::RightOuter;
      }
      if (!natural && p.consume_keywords({"SEMI", "JOIN"})) return JoinKind::RightSemi;
      if (!natural && p.consume_keywords({"ANTI", "JOIN"})) return JoinKind::RightAnti;
      p.expect_keyword("JOIN");
      return JoinKind::Right;
    }
    if (p.consume_keyword("FULL")) {
      if (p.consume_keyword("OUTER")) {
        p.expect_keyword("JOIN");
        return JoinKind::FullOuter;
      }
      p.expect_keyword("JOIN");
      return JoinKind::Full;
    }
    if (!natural) {
      if (p.consume_keywords({"CROSS", "JOIN"})) return JoinKind::Cross;
      if (p.consume_keywords({"CROSS", "APPLY"})) return JoinKind::CrossApply;
      if (p.consume_keywords({"OUTER", "APPLY"})) return JoinKind::OuterApply;
      if (p.consume_keywords({"SEMI", "JOIN"})) return JoinKind::Semi;
      if (p.consume_keywords({"ANTI", "JOIN"})) return JoinKind::Anti;
      if (p.consume_keywords({"ASOF", "JOIN"})) return JoinKind::AsOf;
      if (p.consume_keywords({"ASOF", "LEFT", "JOIN"})) return JoinKind::AsOfLeft;
      if (p.consume_keywords({"POSITIONAL", "JOIN"})) return JoinKind::Positional;
    }
    if (natural) p.fail_expected("JOIN after NATURAL");
    p.rewind(start);
    return std::nullopt;
  }

  void joins(FromEntry& entry) {
    while (auto j = join()) entry.joins.push_back(std::move(*j));
  }

  // INNER HASH JOIN, LEFT OUTER MERGE JOIN, ...: the kind and the hint,
  // where the dialect has join hints; nothing (cursor unchanged) otherwise.
  std::optional<JoinKind> hinted_join_kind(std::string& hint) {
    if (!p.traits().join_hints || !p.peek_any_keyword({"INNER", "LEFT", "RIGHT", "FULL"}))
      return std::nullopt;
    const bool inner = p.peek_keyword("INNER");
    const std::size_t n = !inner && p.peek_keyword("OUTER", 1) ? 2 : 1;
    if (!p.peek_keyword("JOIN", n + 1)) return std::nullopt;
    bool found = false;
    for (std::string_view w : {"HASH", "LOOP", "MERGE", "REMOTE"})
      found = found || p.peek_word(w, n);
    if (!found) return std::nullopt;
    const bool outer = n == 2;
    JoinKind kind = p.peek_keyword("INNER")   ? JoinKind::Inner
                    : p.peek_keyword("LEFT")  ? (outer ? JoinKind::LeftOuter : JoinKind::Left)
                    : p.peek_keyword("RIGHT") ? (outer ? JoinKind::RightOuter : JoinKind::Right)
                                              : (outer ? JoinKind::FullOuter : JoinKind::Full);
    hint = upper(p.text(p.peek(n)));
    p.rewind(p.index() + n + 2);
    return kind;
  }

  // One join clause at the cursor, or nothing.
  // ClickHouse's GLOBAL / LOCAL and ANY / ALL before the join words, and a
  // join type written before ANY / ALL (LEFT ANY JOIN); the cursor is left
  // unchanged where no join follows.
  std::optional<JoinKind> strict_join_kind(std::string& strictness, bool& natural) {
    const std::size_t start = p.index();
    if (p.peek_word("GLOBAL") || p.peek_word("LOCAL")) strictness = upper(p.text(p.next()));
    const auto strict = [&] {
      if (!strictness.empty()) strictness += ' ';
      strictness += upper(p.text(p.next()));
    };
    if (p.peek_any_keyword({"ANY", "ALL"}) ||
        (p.peek_any_keyword({"SEMI", "ANTI"}) &&
         p.peek_any_keyword({"LEFT", "RIGHT", "INNER", "FULL"}, 1)))
      strict();
    if (p.peek_any_keyword({"LEFT", "RIGHT", "INNER", "FULL"}) &&
        p.peek_any_keyword({"ANY", "ALL"}, 1)) {
      const std::string type = upper(p.text(p.next()));
      strict();
      const bool outer = p.consume_keyword("OUTER");
      p.expect_keyword("JOIN");
      if (type == "LEFT") return outer ? JoinKind::LeftOuter : JoinKind::Left;
      if (type == "RIGHT") return outer ? JoinKind::RightOuter : JoinKind::Right;
      if (type == "FULL") return outer ? JoinKind::FullOuter : JoinKind::Full;
      return JoinKind::Inner;
    }
    auto kind = join_kind(natural);
    if (!kind) {
      p.rewind(start);
      strictness.clear();
    }
    return kind;
  }

  // PARTITION BY exprs of a partitioned outer join (Oracle); none elsewhere.
  std::vector<ExprPtr> join_partition() {
    if (!p.traits().partitioned_joins || !p.peek_word("PARTITION") || !p.peek_keyword("BY", 1))
      return {};
    p.next();
    p.next();
    return parse_expr_list(p);
  }

  std::optional<JoinEntry> join() {
    {
      const std::size_t mark = p.index();
      std::vector<ExprPtr> partition_before = join_partition();
      bool natural = false;
      std::string strictness;
      std::string hint;
      auto kind = hinted_join_kind(hint);
      if (!kind)
        kind =
            p.traits().join_strictness ? strict_join_kind(strictness, natural) : join_kind(natural);
      if (!kind) {
        if (!partition_before.empty()) {
          p.rewind(mark);
          p.fail_expected("an outer join after PARTITION BY");
        }
        return std::nullopt;
      }
      JoinEntry j;
      j.partition_before = std::move(partition_before);
      j.kind = *kind;
      j.strictness = std::move(strictness);
      j.hint = std::move(hint);
      if (j.kind == JoinKind::ArrayJoin || j.kind == JoinKind::LeftArrayJoin) {
        do {
          ArrayJoinItem item;
          item.expr = p.parse_expr();
          if (p.consume_keyword("AS")) {
            item.alias = take_identifier(p);
            if (!item.alias) p.fail_expected("an alias after AS");
          } else if (can_be_bare_alias(p)) {
            item.alias = take_identifier(p);
          }
          j.array_items.push_back(std::move(item));
        } while (p.consume_kind(TokenKind::Comma));
        return j;
      }
      j.source = parse_table_source(p);
      j.partition_after = join_partition();
      if (natural) {
        j.constraint = JoinConstraintKind::Natural;
      } else {
        if ((j.kind == JoinKind::AsOf || j.kind == JoinKind::AsOfLeft) &&
            p.consume_keyword("MATCH_CONDITION")) {
          p.expect_kind(TokenKind::LParen, "(");
          j.match_condition = p.parse_expr();
          p.expect_kind(TokenKind::RParen, ")");
        }
        if (p.consume_keyword("ON")) {
          j.constraint = JoinConstraintKind::On;
          j.on = p.parse_expr();
        } else if (p.consume_keyword("USING")) {
          j.constraint = JoinConstraintKind::Using;
          if (p.traits().join_strictness && !p.peek_kind(TokenKind::LParen)) {
            // USING a, b without parentheses (ClickHouse)
            do {
              auto id = take_identifier(p);
              if (!id) p.fail_expected("a column name");
              j.using_columns.push_back(std::move(*id));
            } while (p.consume_kind(TokenKind::Comma));
          } else {
            j.using_columns = parse_paren_identifiers(p);
          }
          if (p.traits().join_using_alias && p.consume_keyword("AS")) {
            j.using_alias = take_identifier(p);
            if (!j.using_alias) p.fail_expected("an alias after AS");
          }
        }
      }
      return j;
    }
  }

  FromEntry from_entry() {
    FromEntry entry;
    entry.source = parse_table_source(p);
    joins(entry);
    return entry;
  }

  // What a parenthesis in FROM held: a query (the body of a derived table)
  // or a nested join.
  struct ParenContent {
    QueryPtr query;
    std::unique_ptr<FromEntry> join;
  };

  // After "(" in a table position: a query, or a nested join, up to and
  // including the matching ")".
  ParenContent paren_content() {
    Parser::DepthGuard guard(p);
    return with_stack_guard([&] { return paren_content_unguarded(); });
  }

  ParenContent paren_content_unguarded() {
    ParenContent out;
    if (p.peek_any_keyword({"SELECT", "WITH", "VALUES"}) ||
        (p.traits().from_first && p.peek_keyword("FROM")) || pivot_query_at(p, 0)) {
      out.query = p.parse_query();
      p.expect_kind(TokenKind::RParen, ")");
      return out;
    }
    if (p.peek_kind(TokenKind::LParen)) {
      p.next();
      ParenContent inner = paren_content();
      if (inner.query) {
        if (peek_set_operator(p) || p.peek_any_keyword({"ORDER", "LIMIT", "OFFSET", "FETCH"}) ||
            p.peek_kind(TokenKind::RParen)) {
          // ((query) UNION ...) or ((query)): a parenthesised query.
          auto first = std::make_unique<QueryBody>();
          first->node = std::move(inner.query);
          out.query = query_after_with(std::nullopt, std::move(first));
          p.expect_kind(TokenKind::RParen, ")");
          return out;
        }
        // ((query) AS x JOIN ...): a nested join that starts with a derived
        // table.
        FromEntry entry;
        DerivedTable d;
        d.query = std::move(inner.query);
        d.alias = parse_table_alias(p);
        entry.source = suffixes(std::move(d));
        joins(entry);
        p.expect_kind(TokenKind::RParen, ")");
        out.join = std::make_unique<FromEntry>(std::move(entry));
        return out;
      }
      FromEntry entry;
      NestedJoin nested;
      nested.inner = std::move(inner.join);
      nested.alias = parse_table_alias(p);
      entry.source = suffixes(std::move(nested));
      joins(entry);
      p.expect_kind(TokenKind::RParen, ")");
      out.join = std::make_unique<FromEntry>(std::move(entry));
      return out;
    }
    out.join = std::make_unique<FromEntry>(from_entry());
    p.expect_kind(TokenKind::RParen, ")");
    return out;
  }

  TableSource table_source() {
    if (p.traits().prefix_aliases && is_name_token(p, 0) && p.peek_operator(":", 1))
      return prefixed_source();
    bool lateral = p.consume_keyword("LATERAL");
    if (!lateral && p.traits().nos_sources && p.peek_kind(TokenKind::LParen) && is_word(p, 1) &&
        p.peek_operator("=", 2)) {
      // (LOCATION = '/s3/...' AUTHORIZATION = '...'): options, no commas
      p.next();
      ForeignTable f;
      while (is_word(p) && p.peek_operator("=", 1)) {
        ForeignOption option;
        option.name = *take_identifier(p);
        p.next();  // =
        option.value = p.parse_expr();
        f.options.push_back(std::move(option));
      }
      p.expect_kind(TokenKind::RParen, ")");
      f.alias = parse_table_alias(p);
      return suffixes(std::move(f));
    }
    if (p.consume_kind(TokenKind::LParen)) {
      ParenContent content = paren_content();
      if (content.query) {
        DerivedTable d;
        d.lateral = lateral;
        d.query = std::move(content.query);
        d.alias = parse_table_alias(p);
        if (p.peek_keyword("TABLESAMPLE") || peek_sample_keyword()) d.sample = table_sample();
        return suffixes(std::move(d));
      }
      if (lateral) p.fail_expected("a subquery after LATERAL");
      NestedJoin nested;
      nested.inner = std::move(content.join);
      nested.alias = parse_table_alias(p);
      return suffixes(std::move(nested));
    }
    if (!lateral && p.peek_keyword("UNNEST") && p.peek_kind(TokenKind::LParen, 1)) {
      return suffixes(unnest());
    }
    if (p.traits().function_table_forms && p.peek_keyword("ROWS") && p.peek_keyword("FROM", 1) &&
        p.peek_kind(TokenKind::LParen, 2))
      return suffixes(rows_from(lateral));
    if (!lateral && p.peek_keyword("TABLE") && p.peek_kind(TokenKind::LParen, 1)) {
      p.next();
      p.next();
      TableFunction f;
      f.call = p.parse_expr();
      p.expect_kind(TokenKind::RParen, ")");
      f.alias = parse_table_alias(p);
      return suffixes(std::move(f));
    }
    if (!lateral && p.traits().from_values && p.peek_keyword("VALUES"))
      return suffixes(bare_values());
    return suffixes(table_name(lateral));
  }

  // alias: source (DuckDB); the source takes no alias of its own.
  TableSource prefixed_source() {
    TableAlias alias;
    alias.name = *take_identifier(p);
    alias.explicit_as = false;
    alias.prefix = true;
    p.next();  // :
    const std::size_t at = p.index();
    TableSource source = table_source();
    std::optional<TableAlias>& slot = alias_slot(source);
    if (slot) {
      p.rewind(at);
      p.fail("a table with a prefix alias takes no other alias at Line: " +
             std::to_string(p.span_of(p.peek()).start.line) +
             ", Column: " + std::to_string(p.span_of(p.peek()).start.column));
    }
    slot = std::move(alias);
    return source;
  }

  // ROWS FROM (f(x) [AS (a int, ...)], ...) [WITH ORDINALITY] [alias]
  RowsFrom rows_from(bool lateral) {
    RowsFrom r;
    r.lateral = lateral;
    p.next();  // ROWS
    p.next();  // FROM
    p.expect_kind(TokenKind::LParen, "(");
    do {
      RowsFromFunction f;
      const Token& first = p.peek();
      f.call = p.parse_expr();
      if (!f.call->is<CallExpression>())
        p.fail("Expected: a function call, found: " + p.describe(first) +
               " at Line: " + std::to_string(p.span_of(first).start.line) +
               ", Column: " + std::to_string(p.span_of(first).start.column));
      if (p.peek_keyword("AS") && p.peek_kind(TokenKind::LParen, 1)) {
        p.next();
        TableAlias definitions;
        definitions.definitions = column_definition_list(p);
        f.definitions = std::move(definitions);
      }
      r.functions.push_back(std::move(f));
    } while (p.consume_kind(TokenKind::Comma));
    p.expect_kind(TokenKind::RParen, ")");
    r.with_ordinality = p.consume_keywords({"WITH", "ORDINALITY"});
    r.alias = parse_table_alias(p);
    return r;
  }

  UnnestTable unnest() {
    p.expect_keyword("UNNEST");
    p.expect_kind(TokenKind::LParen, "(");
    UnnestTable u;
    u.exprs = parse_expr_list(p);
    p.expect_kind(TokenKind::RParen, ")");
    u.with_ordinality = p.consume_keywords({"WITH", "ORDINALITY"});
    u.alias = parse_table_alias(p);
    if (p.consume_keywords({"WITH", "OFFSET"})) {
      u.with_offset = true;
      if (p.consume_keyword("AS")) {
        u.offset_alias = take_identifier(p);
        if (!u.offset_alias) p.fail_expected("an alias");
      } else if (can_be_bare_alias(p)) {
        u.offset_alias = take_identifier(p);
      }
    }
    return u;
  }

  // A word, then "-" and a word or digits, all touching: the head of a name
  // such as my-project.dataset.t.
  static bool dashed_name_at(const Parser& p) {
    return p.peek_kind(TokenKind::Word) && dash_joins(p, p.peek(), 1);
  }
  // Whether token `n` is a "-" touching `left`, followed by a word or digits
  // touching it.
  static bool dash_joins(const Parser& p, const Token& left, std::size_t n) {
    const Token& dash = p.peek(n);
    const Token& right = p.peek(n + 1);
    return p.peek_operator("-", n) && dash.offset == left.end() && right.offset == dash.end() &&
           (right.kind == TokenKind::Word || digits_part(p, right));
  }
  // Digits as a part of a dashed name; the tokenizer reads "123." before the
  // next part as one number.
  static bool digits_part(const Parser& p, const Token& t) {
    if (t.kind != TokenKind::Number) return false;
    std::string_view digits = p.text(t);
    if (digits.ends_with('.')) digits.remove_suffix(1);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  }
  static ObjectName dashed_table_name(Parser& p) {
    const std::size_t start = p.index();
    std::string head(p.text(p.next()));
    bool period = false;  // the digits ended with the period after the part
    while (!period && dash_joins(p, p.previous(), 0)) {
      p.next();  // -
      head += '-';
      std::string_view part = p.text(p.next());
      period = part.ends_with('.');
      if (period) part.remove_suffix(1);
      head += part;
    }
    ObjectName name;
    name.parts_.push_back(SqlIdentifier{std::move(head), QuoteMark::None, p.span_from(start)});
    if (period || p.peek_kind(TokenKind::Period)) {
      if (!period) p.next();
      ObjectName rest = p.parse_object_name();
      for (SqlIdentifier& part : rest.parts_) name.parts_.push_back(std::move(part));
    }
    return name;
  }

  // VALUES names a table (a CTE called Values) where the dialect does not
  // reserve the word and no row list follows it.
  static bool values_names_table(const Parser& p) {
    return p.peek_keyword("VALUES") && !p.peek_kind(TokenKind::LParen, 1) &&
           !is_reserved_word(p.traits(), "VALUES");
  }

  TableName table_name(bool lateral) {
    TableName t;
    t.lateral = lateral;
    if (!lateral && p.traits().table_inheritance && p.peek_keyword("ONLY") &&
        (is_name_token(p, 1) || p.peek_kind(TokenKind::LParen, 1))) {
      p.next();
      t.only = true;
      t.only_parenthesized = p.consume_kind(TokenKind::LParen);
    }
    std::size_t start = p.index();
    // A clause word where a table belongs is a missing table name
    // (`FROM WHERE ...`), never a table called WHERE.
    if (is_clause_word(p, 0) && !values_names_table(p)) p.fail_expected("a table name");
    if (p.traits().stage_references && p.peek_kind(TokenKind::Placeholder) &&
        p.text(p.peek()).starts_with('@')) {
      // A stage: @stage/path [(FILE_FORMAT => 'f', PATTERN => '.*')]
      const Token& stage = p.next();
      t.name.parts_.push_back(
          SqlIdentifier{std::string(p.text(stage)), QuoteMark::None, p.span_of(stage)});
      if (p.consume_kind(TokenKind::LParen)) {
        CallArguments args;
        do {
          CallArgument arg;
          arg.name = take_identifier(p);
          if (!arg.name) p.fail_expected("a stage option name");
          p.expect_operator("=>");
          arg.named_op = NamedArgOperator::RightArrow;
          arg.expr = p.parse_expr();
          args.args.push_back(std::move(arg));
        } while (p.consume_kind(TokenKind::Comma));
        p.expect_kind(TokenKind::RParen, ")");
        t.args = std::move(args);
      }
    } else if (p.traits().file_tables && p.peek_kind(TokenKind::String) &&
               p.peek().string_form() == StringForm::Single) {
      // FROM 'file.csv': the file read as a table
      const Token& file = p.next();
      t.name.parts_.push_back(
          SqlIdentifier{std::string(p.text(file)), QuoteMark::Single, p.span_of(file)});
    } else if (p.traits().dashed_table_names && dashed_name_at(p)) {
      t.name = dashed_table_name(p);
    } else {
      t.name = p.parse_object_name();
    }
    if (t.only_parenthesized) {
      p.expect_kind(TokenKind::RParen, ")");
    } else if (p.traits().table_inheritance && !t.only && p.peek_operator("*")) {
      p.next();
      t.descendants = true;
    }
    if (!t.args && !t.only && !t.descendants && p.peek_kind(TokenKind::LParen)) {
      // A table-valued function: parse the call as an expression and keep its
      // argument list.
      p.rewind(start);
      ExprPtr e = p.parse_expr();
      auto* call = e->as<CallExpression>();
      if (!call || call->parameters || call->filter || call->null_treatment || call->over ||
          !call->within_group.empty() || call->odbc ||
          call->arguments.form != ArgumentsForm::List) {
        p.fail("table function call expected at Line: " +
               std::to_string(p.span_of(p.peek()).start.line) +
               ", Column: " + std::to_string(p.span_of(p.peek()).start.column));
      }
      t.name.parts_ = std::move(call->name.parts_);
      t.args = std::move(call->arguments);
      if (p.traits().function_table_forms || p.traits().function_ordinality)
        t.with_ordinality = p.consume_keywords({"WITH", "ORDINALITY"});
      if (p.traits().openjson_with && t.name.parts_.size() == 1 &&
          (ascii_iequals(t.name.parts_[0].text, "OPENJSON") ||
           ascii_iequals(t.name.parts_[0].text, "OPENXML")) &&
          p.peek_keyword("WITH") && p.peek_kind(TokenKind::LParen, 1))
        t.json_schema = openjson_columns();
    } else if (lateral) {
      p.fail_expected("a subquery or a table function after LATERAL");
    }
    t.time_travel = time_travel();
    // Hive, Spark and Oracle write the sample before the alias.
    if (p.peek_keyword("TABLESAMPLE") || peek_sample_keyword()) {
      t.sample = table_sample();
      t.sample->before_alias = true;
    }
    t.alias = parse_table_alias(p);
    if (p.traits().partiql_at && p.peek_keyword("AT") && p.peek_kind(TokenKind::Word, 1)) {
      // FROM t.array AS element AT position
      p.next();
      t.at_index = take_identifier(p);
    }
    if (p.traits().final_modifier) t.final_modifier = p.consume_keyword("FINAL");
    hints(t.hints);
    if (!t.alias && !t.hints.empty() && p.traits().dml_output && p.peek_keyword("AS")) {
      // MERGE t WITH (HOLDLOCK) AS x: the alias after the hints
      t.alias = parse_table_alias(p);
      t.alias_after_hints = t.alias.has_value();
    }
    if (!t.sample && (p.peek_keyword("TABLESAMPLE") || peek_sample_keyword())) {
      t.sample = table_sample();
    } else if (!t.sample && p.traits().clickhouse_clauses && p.consume_word("SAMPLE")) {
      // SAMPLE k [OFFSET m]: a ratio or a row count
      TableSample s;
      s.sample_keyword = true;
      s.bare = true;
      s.quantity = p.parse_expr();
      if (p.consume_keyword("OFFSET")) s.offset = p.parse_expr();
      t.sample = std::move(s);
    }
    return t;
  }

  // WITH (name type ['path'] [AS JSON], ...) after OPENJSON(...), and
  // WITH (name type ['pattern'], ...) after OPENXML(...)
  std::vector<OpenJsonColumn> openjson_columns() {
    p.next();  // WITH
    p.next();  // (
    std::vector<OpenJsonColumn> out;
    do {
      OpenJsonColumn c;
      c.name = p.parse_identifier();
      c.type = p.parse_data_type();
      if (p.peek_kind(TokenKind::String)) c.path = p.parse_expr();
      if (p.peek_keyword("AS") && p.peek_word("JSON", 1)) {
        p.next();
        p.next();
        c.as_json = true;
      }
      out.push_back(std::move(c));
    } while (p.consume_kind(TokenKind::Comma));
    p.expect_kind(TokenKind::RParen, ")");
    return out;
  }

  // SAMPLE [method] ( where the dialect takes SAMPLE for TABLESAMPLE.
  bool peek_sample_keyword() const {
    if (!p.traits().sample_tables || !p.peek_keyword("SAMPLE")) return false;
    return p.peek_kind(TokenKind::LParen, 1) ||
           (is_word(p, 1) && p.peek_kind(TokenKind::LParen, 2));
  }

  std::optional<TimeTravel> time_travel() {
    TimeTravel tt;
    if (p.traits().system_time_ranges && p.peek_keyword("FOR") &&
        p.peek_keyword("SYSTEM_TIME", 1) && !p.peek_keyword("AS", 2))
      return system_time_range();
    if (p.traits().versions_between && p.peek_word("VERSIONS") && p.peek_keyword("BETWEEN", 1)) {
      // VERSIONS BETWEEN SCN | TIMESTAMP low AND high (Oracle)
      p.next();
      p.next();
      if (!p.peek_keyword("TIMESTAMP") && !p.peek_word("SCN")) p.fail_expected("SCN or TIMESTAMP");
      tt.words = "VERSIONS BETWEEN " + upper(p.text(p.next()));
      tt.value = p.parse_between_bound();
      p.expect_keyword("AND");
      tt.separator = "AND";
      tt.end = p.parse_between_bound();
      return tt;
    }
    if (p.consume_keywords({"FOR", "SYSTEM_TIME", "AS", "OF"}))
      tt.words = "FOR SYSTEM_TIME AS OF";
    else if (p.consume_keywords({"FOR", "TIMESTAMP", "AS", "OF"}))
      tt.words = "FOR TIMESTAMP AS OF";
    else if (p.consume_keywords({"FOR", "VERSION", "AS", "OF"}))
      tt.words = "FOR VERSION AS OF";
    else if (p.traits().flashback && p.peek_keyword("AS") && p.peek_keyword("OF", 1) &&
             (p.peek_keyword("TIMESTAMP", 2) || p.peek_word("SCN", 2))) {
      // Oracle flashback: AS OF TIMESTAMP expr / AS OF SCN expr
      p.next();
      p.next();
      tt.words = "AS OF " + upper(p.text(p.next()));
    } else if (p.consume_keywords({"TIMESTAMP", "AS", "OF"}))
      tt.words = "TIMESTAMP AS OF";
    else if (p.consume_keywords({"VERSION", "AS", "OF"}))
      tt.words = "VERSION AS OF";
    else if (p.peek_any_keyword({"AT", "BEFORE"}) && p.peek_kind(TokenKind::LParen, 1) &&
             is_word(p, 2) && p.peek_operator("=>", 3)) {
      // Snowflake: AT (TIMESTAMP => expr)
      tt.words = upper(p.text(p.next()));
      p.next();
      tt.words += "(" + upper(p.text(p.next()));
      p.next();
      tt.value = p.parse_expr();
      p.expect_kind(TokenKind::RParen, ")");
      return tt;
    } else {
      return std::nullopt;
    }
    tt.value = p.parse_expr();
    return tt;
  }

  // FOR SYSTEM_TIME BETWEEN a AND b | FROM a TO b | CONTAINED IN (a, b) | ALL
  TimeTravel system_time_range() {
    p.next();
    p.next();
    TimeTravel tt;
    if (p.consume_keyword("ALL")) {
      tt.words = "FOR SYSTEM_TIME ALL";
    } else if (p.consume_keyword("BETWEEN")) {
      tt.words = "FOR SYSTEM_TIME BETWEEN";
      tt.value = p.parse_between_bound();
      p.expect_keyword("AND");
      tt.separator = "AND";
      tt.end = p.parse_between_bound();
    } else if (p.consume_keyword("FROM")) {
      tt.words = "FOR SYSTEM_TIME FROM";
      tt.value = p.parse_expr();
      p.expect_keyword("TO");
      tt.separator = "TO";
      tt.end = p.parse_expr();
    } else if (p.peek_word("CONTAINED") && p.peek_keyword("IN", 1)) {
      p.next();
      p.next();
      tt.words = "FOR SYSTEM_TIME CONTAINED IN";
      p.expect_kind(TokenKind::LParen, "(");
      tt.value = p.parse_expr();
      p.expect_kind(TokenKind::Comma, ",");
      tt.separator = ",";
      tt.end = p.parse_expr();
      p.expect_kind(TokenKind::RParen, ")");
    } else {
      p.fail_expected("AS OF, BETWEEN, FROM, CONTAINED IN or ALL after FOR SYSTEM_TIME");
    }
    return tt;
  }

  // WITH (NOLOCK, INDEX(i)) and USE/FORCE/IGNORE INDEX|KEY [FOR ...] (i, j).
  void hints(std::vector<std::string>& out) {
    while (true) {
      std::string hint;
      if (p.peek_keyword("WITH") && p.peek_kind(TokenKind::LParen, 1)) {
        p.next();
        hint = "WITH";
      } else if (p.peek_any_keyword({"USE", "FORCE", "IGNORE"}) &&
                 p.peek_any_keyword({"INDEX", "KEY"}, 1)) {
        hint = upper(p.text(p.next()));
        hint += " " + upper(p.text(p.next()));
        if (p.consume_keywords({"FOR", "JOIN"}))
          hint += " FOR JOIN";
        else if (p.consume_keywords({"FOR", "ORDER", "BY"}))
          hint += " FOR ORDER BY";
        else if (p.consume_keywords({"FOR", "GROUP", "BY"}))
          hint += " FOR GROUP BY";
      } else if (p.traits().indexed_by && p.peek_keyword("INDEXED") && p.peek_keyword("BY", 1)) {
        // SQLite: INDEXED BY name / NOT INDEXED
        p.next();
        p.next();
        auto index = take_identifier(p);
        if (!index) p.fail_expected("an index name");
        std::string written;
        append_identifier(written, *index);
        out.push_back("INDEXED BY " + written);
        continue;
      } else if (p.traits().indexed_by && p.peek_keyword("NOT") && p.peek_keyword("INDEXED", 1)) {
        p.next();
        p.next();
        out.push_back("NOT INDEXED");
        continue;
      } else {
        return;
      }
      hint += " " + paren_token_run();
      out.push_back(std::move(hint));
    }
  }

  // A parenthesised run of words, numbers and commas, as written but with
  // normalised spacing.
  std::string paren_token_run() {
    p.expect_kind(TokenKind::LParen, "(");
    std::string text = "(";
    int depth = 1;
    bool need_space = false;
    while (depth > 0) {
      const Token& t = p.peek();
      switch (t.kind) {
        case TokenKind::LParen:
          ++depth;
          text += "(";
          need_space = false;
          break;
        case TokenKind::RParen:
          --depth;
          text += ")";
          need_space = true;
          break;
        case TokenKind::Comma:
          text += ", ";
          need_space = false;
          break;
        case TokenKind::Word:
        case TokenKind::Number:
          if (need_space) text += " ";
          text += p.text(t);
          need_space = true;
          break;
        default:
          p.fail_expected("a table hint");
      }
      p.next();
    }
    return text;
  }

  // At TABLESAMPLE or SAMPLE: [method] (quantity [PERCENT | ROWS] | BUCKET x
  // OUT OF y [ON expr]) [REPEATABLE | SEED (seed)]
  TableSample table_sample() {
    TableSample s;
    s.sample_keyword = upper(p.text(p.next())) == "SAMPLE";
    if (p.traits().duck_samples && !p.peek_kind(TokenKind::LParen) &&
        !(is_word(p) && p.peek_kind(TokenKind::LParen, 1))) {
      // DuckDB: size [ROWS | PERCENT | %] [(method [, seed])]
      s.size_first = true;
      sample_size(s);
      if (p.consume_kind(TokenKind::LParen)) {
        if (!is_word(p)) p.fail_expected("a sampling method");
        s.method = upper(p.text(p.next()));
        if (p.consume_kind(TokenKind::Comma)) s.method_seed = p.parse_expr();
        p.expect_kind(TokenKind::RParen, ")");
      }
      sample_seed(s);
      return s;
    }
    if (is_word(p) && !p.peek_kind(TokenKind::LParen)) s.method = upper(p.text(p.next()));
    p.expect_kind(TokenKind::LParen, "(");
    if (p.peek_word("BUCKET")) {
      p.next();
      s.quantity = p.parse_expr();
      if (!p.consume_word("OUT")) p.fail_expected("OUT");
      p.expect_keyword("OF");
      s.bucket_total = p.parse_expr();
      if (p.consume_keyword("ON")) s.bucket_on = p.parse_expr();
    } else {
      sample_size(s);
    }
    p.expect_kind(TokenKind::RParen, ")");
    sample_seed(s);
    return s;
  }

  // quantity [PERCENT | ROWS], and DuckDB's n% (a number and a percent sign).
  void sample_size(TableSample& s) {
    if (p.traits().duck_samples &&
        (p.peek_kind(TokenKind::Number) || p.peek_kind(TokenKind::Placeholder)) &&
        p.peek_operator("%", 1)) {
      const Token& t = p.next();
      LiteralValue value;
      value.kind = t.kind == TokenKind::Number ? LiteralKind::Number : LiteralKind::Placeholder;
      value.text = p.text(t);
      s.quantity = make_expr(std::move(value), p.span_of(t));
      p.next();
      s.unit = "%";
      return;
    }
    s.quantity = p.parse_expr();
    if (p.consume_keyword("PERCENT"))
      s.unit = "PERCENT";
    else if (p.consume_keyword("ROWS"))
      s.unit = "ROWS";
  }

  // [REPEATABLE | SEED (seed)]
  void sample_seed(TableSample& s) {
    if (p.peek_any_keyword({"REPEATABLE", "SEED"}) && p.peek_kind(TokenKind::LParen, 1)) {
      s.seed_keyword = upper(p.text(p.next())) == "SEED";
      p.expect_kind(TokenKind::LParen, "(");
      s.seed = p.parse_expr();
      p.expect_kind(TokenKind::RParen, ")");
    }
  }

  // PIVOT (...), UNPIVOT (...) and MATCH_RECOGNIZE (...) after a table
  // source.
  TableSource suffixes(TableSource source) {
    if (match_recognize_at(p, 0)) source = parse_match_recognize(p, std::move(source));
    while (p.traits().pivot && p.peek_any_keyword({"PIVOT", "UNPIVOT"}) &&
           (p.peek_kind(TokenKind::LParen, 1) || p.peek_any_keyword({"INCLUDE", "EXCLUDE"}, 1) ||
            (p.peek_word("XML", 1) && p.peek_kind(TokenKind::LParen, 2)))) {
      if (p.consume_keyword("PIVOT")) {
        auto pivot = std::make_unique<PivotTable>();
        pivot->source = std::move(source);
        pivot->xml = p.consume_word("XML");
        p.expect_kind(TokenKind::LParen, "(");
        do pivot->aggregates.push_back(pivot_value());
        while (p.consume_kind(TokenKind::Comma));
        p.expect_keyword("FOR");
        pivot->for_columns = identifier_or_list();
        p.expect_keyword("IN");
        p.expect_kind(TokenKind::LParen, "(");
        if (p.peek_keyword("ANY") &&
            (p.peek_kind(TokenKind::RParen, 1) || p.peek_keyword("ORDER", 1))) {
          p.next();
          pivot->in_any = true;
          if (p.consume_keywords({"ORDER", "BY"})) pivot->any_order = p.parse_order_by_list();
        } else if (p.peek_any_keyword({"SELECT", "WITH"})) {
          pivot->in_query = p.parse_query();
        } else {
          do pivot->in_values.push_back(pivot_value());
          while (p.consume_kind(TokenKind::Comma));
        }
        p.expect_kind(TokenKind::RParen, ")");
        if (p.traits().pivot_queries) {
          // FOR year IN (...) country IN (...) GROUP BY ...
          while (is_name_token(p, 0) && !p.peek_keyword("GROUP")) {
            PivotFor more;
            more.columns = identifier_or_list();
            p.expect_keyword("IN");
            p.expect_kind(TokenKind::LParen, "(");
            do more.in_values.push_back(pivot_value());
            while (p.consume_kind(TokenKind::Comma));
            p.expect_kind(TokenKind::RParen, ")");
            pivot->more_for.push_back(std::move(more));
          }
          if (p.consume_keywords({"GROUP", "BY"})) pivot->group_by = parse_expr_list(p);
        }
        if (p.consume_keyword("DEFAULT")) {
          p.expect_keywords({"ON", "NULL"});
          p.expect_kind(TokenKind::LParen, "(");
          pivot->default_on_null = p.parse_expr();
          p.expect_kind(TokenKind::RParen, ")");
        }
        p.expect_kind(TokenKind::RParen, ")");
        pivot->alias = parse_table_alias(p);
        source = std::move(pivot);
      } else {
        p.expect_keyword("UNPIVOT");
        auto unpivot = std::make_unique<UnpivotTable>();
        unpivot->source = std::move(source);
        if (p.consume_keywords({"INCLUDE", "NULLS"}))
          unpivot->include_nulls = true;
        else if (p.consume_keywords({"EXCLUDE", "NULLS"}))
          unpivot->include_nulls = false;
        p.expect_kind(TokenKind::LParen, "(");
        unpivot->value_columns = identifier_or_list();
        p.expect_keyword("FOR");
        unpivot->for_columns = identifier_or_list();
        p.expect_keyword("IN");
        p.expect_kind(TokenKind::LParen, "(");
        do unpivot->in_columns.push_back(pivot_value());
        while (p.consume_kind(TokenKind::Comma));
        p.expect_kind(TokenKind::RParen, ")");
        p.expect_kind(TokenKind::RParen, ")");
        unpivot->alias = parse_table_alias(p);
        source = std::move(unpivot);
      }
    }
    return source;
  }

  PivotValue pivot_value() {
    PivotValue v;
    v.expr = p.parse_expr();
    if (p.consume_keyword("AS")) {
      if (p.peek_kind(TokenKind::String) && p.peek().string_form() == StringForm::Single) {
        // Oracle: IN (col AS 'label')
        const Token& t = p.next();
        v.alias = SqlIdentifier{std::string(p.text(t)), QuoteMark::Single, p.span_of(t)};
        return v;
      }
      v.alias = take_identifier(p, true);
      if (!v.alias) p.fail_expected("an alias");
    } else if (can_be_bare_alias(p)) {
      v.alias = take_identifier(p);
    }
    return v;
  }

  std::vector<SqlIdentifier> identifier_or_list() {
    if (p.peek_kind(TokenKind::LParen)) return parse_paren_identifiers(p);
    std::vector<SqlIdentifier> out;
    auto id = take_identifier(p);
    if (!id) p.fail_expected("a column name");
    out.push_back(std::move(*id));
    return out;
  }

 private:
  Parser& p;
};

// ---------------------------------------------------------------- select list

// * [NOT] LIKE | ILIKE | GLOB | SIMILAR TO 'pattern': the columns whose
// names match.
// `expr AS name`: one item of REPLACE or RENAME after a star.
ReplaceItem replace_item(Parser& p) {
  ReplaceItem r;
  r.expr = p.parse_expr();
  p.expect_keyword("AS");
  auto id = take_identifier(p);
  if (!id) p.fail_expected("a column name");
  r.alias = std::move(*id);
  return r;
}

void star_pattern(Parser& p, WildcardOptions& o) {
  const std::size_t start = p.index();
  std::string words;
  if (p.consume_keyword("NOT")) words = "NOT ";
  if (p.peek_any_keyword({"LIKE", "ILIKE", "GLOB"})) {
    words += upper(p.text(p.next()));
  } else if (p.consume_keywords({"SIMILAR", "TO"})) {
    words += "SIMILAR TO";
  } else {
    p.rewind(start);
    return;
  }
  o.pattern_words = std::move(words);
  o.ilike = p.parse_expr();
}

WildcardOptions wildcard_options(Parser& p) {
  WildcardOptions o;
  if (p.traits().column_transformers) {
    parse_column_transformers(p, o);
    return o;
  }
  if (p.traits().star_ilike && p.consume_keyword("ILIKE")) o.ilike = p.parse_expr();
  if (p.traits().star_like) star_pattern(p, o);
  while (true) {
    if (p.peek_keyword("EXCLUDE")) {
      p.next();
      if (p.peek_kind(TokenKind::LParen)) {
        if (p.traits().string_names) {
          // EXCLUDE ('y', z)
          p.next();
          do {
            auto id = take_identifier(p, true);
            if (!id) p.fail_expected("a column name");
            o.exclude.push_back(std::move(*id));
          } while (p.consume_kind(TokenKind::Comma));
          p.expect_kind(TokenKind::RParen, ")");
        } else {
          o.exclude = parse_paren_identifiers(p);
        }
      } else {
        auto id = take_identifier(p);
        if (!id) p.fail_expected("a column name");
        o.exclude.push_back(std::move(*id));
        o.exclude_parenthesized = false;
      }
    } else if (p.peek_keyword("EXCEPT") && p.peek_kind(TokenKind::LParen, 1) &&
               !paren_opens_query(p, 1)) {
      p.next();
      o.except = parse_paren_identifiers(p);
    } else if (p.peek_keyword("REPLACE") && p.peek_kind(TokenKind::LParen, 1)) {
      p.next();
      p.next();
      do {
        o.replace.push_back(replace_item(p));
      } while (p.consume_kind(TokenKind::Comma));
      p.expect_kind(TokenKind::RParen, ")");
    } else if (p.peek_keyword("RENAME")) {
      p.next();
      bool paren = p.consume_kind(TokenKind::LParen);
      do {
        RenameItem r;
        auto from = take_identifier(p);
        if (!from) p.fail_expected("a column name");
        p.expect_keyword("AS");
        auto to = take_identifier(p);
        if (!to) p.fail_expected("a column name");
        r.from = std::move(*from);
        r.to = std::move(*to);
        o.rename.push_back(std::move(r));
      } while (paren && p.consume_kind(TokenKind::Comma));
      if (paren) p.expect_kind(TokenKind::RParen, ")");
    } else {
      return o;
    }
  }
}

ProjectionItem projection_item(Parser& p) {
  if (p.traits().prefix_aliases && is_name_token(p, 0) && p.peek_operator(":", 1)) {
    // alias: expr
    AliasedItem item;
    item.alias = *take_identifier(p);
    item.explicit_as = false;
    item.prefix = true;
    p.next();
    item.expr = p.parse_expr();
    return item;
  }
  if (p.peek_operator("*")) {
    p.next();
    StarItem star;
    star.options = wildcard_options(p);
    return star;
  }
  // name.name.*
  for (std::size_t n = 0; is_name_token(p, n) && p.peek_kind(TokenKind::Period, n + 1); n += 2) {
    if (!p.peek_operator("*", n + 2)) continue;
    QualifiedStarItem item;
    for (std::size_t i = 0; i <= n; i += 2) {
      item.qualifier.parts_.push_back(*take_identifier(p));
      p.next();  // the period
    }
    p.next();  // the star
    item.options = wildcard_options(p);
    return item;
  }
  if (p.traits().equals_aliases && p.peek_operator("=", 1)) {
    // name = expr, 'name' = expr, @variable = expr
    const bool quoted_name =
        p.peek_kind(TokenKind::String) && p.peek().string_form() == StringForm::Single;
    const bool variable = p.peek_kind(TokenKind::Placeholder) && p.text(p.peek()).starts_with('@');
    if (quoted_name || variable || p.peek_kind(TokenKind::QuotedIdentifier) ||
        (p.peek_kind(TokenKind::Word) && !p.is_reserved_for_alias(p.peek()))) {
      AliasedItem item;
      if (variable) {
        const Token& t = p.next();
        item.alias = SqlIdentifier{std::string(p.text(t)), QuoteMark::None, p.span_of(t)};
      } else {
        item.alias = *take_identifier(p, quoted_name);
      }
      item.explicit_as = false;
      item.alias_first = true;
      p.next();  // =
      item.expr = p.parse_expr();
      return item;
    }
  }
  ExprPtr expr = p.parse_expr();
  if (p.consume_keyword("AS")) {
    if (p.peek_kind(TokenKind::LParen)) {
      MultiAliasedItem item;
      item.expr = std::move(expr);
      item.aliases = parse_paren_identifiers(p);
      return item;
    }
    auto alias = take_identifier(p, true);
    if (!alias) p.fail_expected("an alias after AS");
    AliasedItem item;
    item.expr = std::move(expr);
    item.alias = std::move(*alias);
    return item;
  }
  const bool string_alias = p.traits().string_aliases && p.peek_kind(TokenKind::String) &&
                            p.peek().string_form() == StringForm::Single &&
                            !expr->is<LiteralValue>();
  if (can_be_bare_alias(p) || string_alias) {
    AliasedItem item;
    item.expr = std::move(expr);
    item.alias = *take_identifier(p, string_alias);
    item.explicit_as = false;
    return item;
  }
  PlainItem item;
  item.expr = std::move(expr);
  return item;
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

WildcardOptions parse_wildcard_options(Parser& p) {
  return wildcard_options(p);
}

bool column_transformer_at(const Parser& p) {
  if (!p.traits().column_transformers) return false;
  if (p.peek_word("APPLY")) return p.peek_kind(TokenKind::LParen, 1) || is_word(p, 1);
  if (p.peek_keyword("RENAME"))
    return p.peek_kind(TokenKind::LParen, 1) || (is_name_token(p, 1) && p.peek_keyword("AS", 2));
  if (p.peek_keyword("REPLACE"))
    return p.peek_kind(TokenKind::LParen, 1) ||
           (p.peek_word("STRICT", 1) && p.peek_kind(TokenKind::LParen, 2));
  if (!p.peek_keyword("EXCEPT")) return false;
  std::size_t n = p.peek_word("STRICT", 1) ? 2 : 1;
  if (p.peek_kind(TokenKind::LParen, n)) return !paren_opens_query(p, n);
  return n == 1 && (p.peek_kind(TokenKind::QuotedIdentifier, 1) ||
                    (is_word(p, 1) && !p.is_reserved_for_alias(p.peek(1)) &&
                     !p.peek_any_keyword(
                         {"SELECT", "WITH", "VALUES", "FROM", "TABLE", "ALL", "DISTINCT"}, 1)));
}

void parse_column_transformers(Parser& p, WildcardOptions& o) {
  while (column_transformer_at(p)) {
    ColumnTransformer t;
    t.words = upper(p.text(p.next()));
    if (p.consume_word("STRICT")) t.words += " STRICT";
    t.parenthesized = p.consume_kind(TokenKind::LParen);
    const bool renames = t.words == "RENAME" && !(is_word(p) && p.peek_operator("->", 1));
    if (t.words.starts_with("REPLACE") || renames) {
      do {
        t.replace.push_back(replace_item(p));
      } while (t.parenthesized && p.consume_kind(TokenKind::Comma));
    } else if (t.words == "APPLY" || t.words == "RENAME") {
      if (is_word(p) && p.peek_operator("->", 1)) {
        // APPLY(x -> f(x))
        const std::size_t start = p.index();
        LambdaExpression l;
        l.params.push_back(*take_identifier(p));
        p.next();
        l.body = p.parse_expr();
        t.items.push_back(make_expr(std::move(l), p.span_from(start)));
      } else if (t.parenthesized) {
        t.items.push_back(p.parse_expr());
      } else {
        // APPLY f: a function name
        const std::size_t start = p.index();
        auto id = take_identifier(p);
        if (!id) p.fail_expected("a function name");
        t.items.push_back(make_expr(PlainColumn{std::move(*id)}, p.span_from(start)));
      }
    } else if (t.parenthesized) {
      t.items = parse_expr_list(p);
    } else {
      const std::size_t start = p.index();
      t.items.push_back(make_expr(PlainColumn{*take_identifier(p)}, p.span_from(start)));
    }
    if (t.parenthesized) p.expect_kind(TokenKind::RParen, ")");
    o.transformers.push_back(std::move(t));
  }
}

std::optional<SqlIdentifier> take_identifier(Parser& p, bool allow_string) {
  const Token& t = p.peek();
  SqlIdentifier id;
  switch (t.kind) {
    case TokenKind::Word:
      id.quote = QuoteMark::None;
      break;
    case TokenKind::QuotedIdentifier:
      id.quote = t.quote();
      break;
    case TokenKind::String:
      // MySQL, Hive and their kin read "x" as a string; as an alias it names.
      // SQL Server, MySQL and SQLite take 'x' as an alias too.
      if (allow_string && p.traits().double_quoted_strings &&
          t.string_form() == StringForm::Double) {
        id.quote = QuoteMark::Double;
      } else if (allow_string && (p.traits().string_aliases || p.traits().string_names) &&
                 t.string_form() == StringForm::Single) {
        id.quote = QuoteMark::Single;
      } else {
        return std::nullopt;
      }
      break;
    default:
      return std::nullopt;
  }
  id.text = p.text(t);
  id.span = p.span_of(t);
  p.next();
  return id;
}

std::vector<SqlIdentifier> parse_paren_identifiers(Parser& p) {
  p.expect_kind(TokenKind::LParen, "(");
  std::vector<SqlIdentifier> out;
  do {
    auto id = take_identifier(p);
    if (!id) p.fail_expected("an identifier");
    out.push_back(std::move(*id));
  } while (p.consume_kind(TokenKind::Comma));
  p.expect_kind(TokenKind::RParen, ")");
  return out;
}

std::vector<ExprPtr> parse_expr_list(Parser& p) {
  std::vector<ExprPtr> out;
  do out.push_back(p.parse_expr());
  while (p.consume_kind(TokenKind::Comma));
  return out;
}

// Whether a dotted name at the cursor is followed by "[": a subscripted
// target.
static bool subscript_follows_name(const Parser& p) {
  std::size_t n = 0;
  while (is_name_token(p, n) && p.peek_kind(TokenKind::Period, n + 1)) n += 2;
  return is_name_token(p, n) && p.peek_kind(TokenKind::LBracket, n + 1);
}

std::vector<Assignment> parse_assignments(Parser& p) {
  std::vector<Assignment> out;
  do {
    Assignment a;
    if (p.consume_kind(TokenKind::LParen)) {
      do a.targets.push_back(p.parse_object_name());
      while (p.consume_kind(TokenKind::Comma));
      p.expect_kind(TokenKind::RParen, ")");
    } else if (p.traits().indirect_targets && subscript_follows_name(p)) {
      a.target = p.parse_assignment_target();
    } else {
      a.targets.push_back(p.parse_object_name());
    }
    if (p.traits().compound_assignments && p.peek_kind(TokenKind::Operator) &&
        p.peek_operator("=", 1) && p.peek(1).offset == p.peek().end()) {
      // a += 1, b -= 2, c *= 3, ...
      const std::string_view op = p.text(p.peek());
      if (op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "&" || op == "|" ||
          op == "^") {
        a.compound = op;
        p.next();
      }
    }
    p.expect_operator("=");
    a.value = p.parse_expr();
    out.push_back(std::move(a));
  } while (p.consume_kind(TokenKind::Comma));
  return out;
}

// Whether a comma just read ends the list rather than separating two items:
// FROM (unless FROM is a column followed by another item), a closing
// parenthesis or the end of the statement follows.
static bool trailing_comma(const Parser& p) {
  return p.traits().trailing_commas &&
         ((p.peek_keyword("FROM") &&
           !(p.traits().keyword_columns && p.peek_kind(TokenKind::Comma, 1))) ||
          p.peek_kind(TokenKind::RParen) || p.peek_kind(TokenKind::Semicolon) ||
          p.peek_kind(TokenKind::End));
}

std::vector<ProjectionItem> parse_projection(Parser& p) {
  std::vector<ProjectionItem> items;
  items.reserve(4);  // room for a typical select list at once
  do items.push_back(projection_item(p));
  while (p.consume_kind(TokenKind::Comma) && !trailing_comma(p));
  return items;
}

FromEntry parse_from_entry(Parser& p) {
  return QueryGrammar(p).from_entry();
}

std::vector<FromEntry> parse_from_list(Parser& p) {
  std::vector<FromEntry> out;
  out.reserve(4);
  do out.push_back(parse_from_entry(p));
  while (p.consume_kind(TokenKind::Comma));
  return out;
}

TableSource parse_table_source(Parser& p) {
  return QueryGrammar(p).table_source();
}

TableSource parse_merge_source(Parser& p) {
  QueryGrammar grammar(p);
  if (p.traits().merge_values && p.peek_keyword("VALUES")) return grammar.bare_values();
  return grammar.table_source();
}

std::optional<TableAlias> parse_table_alias(Parser& p) {
  TableAlias alias;
  const bool definitions = p.traits().function_table_forms;
  if (p.consume_keyword("AS")) {
    if (definitions && p.peek_kind(TokenKind::LParen) && !paren_opens_query(p, 0)) {
      // AS (a int, b text): the columns a function's record holds, unnamed
      alias.definitions = column_definition_list(p);
      return alias;
    }
    // A reserved word is no table alias even after AS (FROM t AS ORDER BY
    // ...): the error belongs to the word, not to what follows it.
    if (p.peek_kind(TokenKind::Word) && is_reserved_word(p.traits(), p.text(p.peek())))
      p.fail_expected("an alias after AS");
    auto id = take_identifier(p, true);
    if (!id) p.fail_expected("an alias after AS");
    alias.name = std::move(*id);
  } else if (can_be_bare_alias(p) && !p.peek_keyword("FINAL") &&
             !(p.peek_keyword("ARRAY") && p.peek_keyword("JOIN", 1))) {
    // FINAL is ClickHouse's table modifier and ARRAY JOIN its join form,
    // never a table aliased FINAL or ARRAY.
    alias.name = *take_identifier(p);
    alias.explicit_as = false;
  } else {
    return std::nullopt;
  }
  if (p.peek_kind(TokenKind::LParen) && !paren_opens_query(p, 0)) {
    if (!definitions) {
      alias.columns = parse_paren_identifiers(p);
      return alias;
    }
    // x(a, b), or x(a int, b text) when any column has a type.
    std::vector<ColumnDefinition> list = column_definition_list(p, false);
    const bool typed = std::any_of(list.begin(), list.end(),
                                   [](const ColumnDefinition& c) { return c.type.has_value(); });
    if (typed) {
      alias.definitions = std::move(list);
    } else {
      for (ColumnDefinition& c : list) alias.columns.push_back(std::move(c.name));
    }
  }
  return alias;
}

std::vector<ColumnDefinition> column_definition_list(Parser& p, bool types_required) {
  p.expect_kind(TokenKind::LParen, "(");
  std::vector<ColumnDefinition> out;
  do {
    ColumnDefinition column;
    auto name = take_identifier(p);
    if (!name) p.fail_expected("an identifier");
    column.name = std::move(*name);
    if (types_required || (!p.peek_kind(TokenKind::Comma) && !p.peek_kind(TokenKind::RParen)))
      column.type = p.parse_data_type();
    out.push_back(std::move(column));
  } while (p.consume_kind(TokenKind::Comma));
  p.expect_kind(TokenKind::RParen, ")");
  return out;
}

namespace {

std::vector<SqlIdentifier> identifier_list(Parser& p) {
  std::vector<SqlIdentifier> out;
  do {
    out.push_back(p.parse_identifier());
  } while (p.consume_kind(TokenKind::Comma));
  return out;
}

// SEARCH DEPTH|BREADTH FIRST BY ... SET ... and CYCLE ... SET ... [TO ...
// DEFAULT ...] USING ... after a WITH query.
void search_and_cycle(Parser& p, NamedSubquery& entry) {
  if (p.peek_word("SEARCH") && (p.peek_word("DEPTH", 1) || p.peek_word("BREADTH", 1))) {
    p.next();
    CteSearch s;
    s.breadth = p.consume_word("BREADTH");
    if (!s.breadth) p.next();  // DEPTH
    if (!p.consume_word("FIRST")) p.fail_expected("FIRST");
    p.expect_keyword("BY");
    s.by = identifier_list(p);
    p.expect_keyword("SET");
    s.set = p.parse_identifier();
    entry.search = std::move(s);
  }
  if (p.peek_word("CYCLE") &&
      (p.peek_kind(TokenKind::Word, 1) || p.peek_kind(TokenKind::QuotedIdentifier, 1))) {
    p.next();
    CteCycle c;
    c.columns = identifier_list(p);
    p.expect_keyword("SET");
    c.set = p.parse_identifier();
    if (p.consume_keyword("TO")) {
      c.to = p.parse_expr();
      p.expect_keyword("DEFAULT");
      c.default_value = p.parse_expr();
    }
    if (!c.to || !p.traits().cycle_without_using || p.peek_keyword("USING")) {
      p.expect_keyword("USING");
      c.using_ = p.parse_identifier();
    }
    entry.cycle = std::move(c);
  }
}

}  // namespace

// Whether a WITH entry at the cursor names a query (name AS (query)) rather
// than a value (expr AS name).
static bool with_names_query(const Parser& p) {
  if (!p.peek_kind(TokenKind::Word) && !p.peek_kind(TokenKind::QuotedIdentifier)) return false;
  std::size_t n = 1;
  if (p.peek_kind(TokenKind::LParen, n)) {  // name (a, b) AS (query)
    ++n;
    while (is_name_token(p, n) &&
           (p.peek_kind(TokenKind::Comma, n + 1) || p.peek_kind(TokenKind::RParen, n + 1)))
      n += 2;
    if (!p.peek_kind(TokenKind::RParen, n - 1)) return false;
  }
  if (!p.peek_keyword("AS", n)) return false;
  return p.peek_kind(TokenKind::LParen, n + 1) ||
         p.peek_any_keyword({"MATERIALIZED", "NOT"}, n + 1);
}

WithClause parse_with_clause(Parser& p) {
  WithClause w;
  w.recursive = p.consume_keyword("RECURSIVE");
  do {
    NamedSubquery entry;
    if (p.traits().with_expressions && !with_names_query(p)) {
      entry.expr = p.parse_expr();
      p.expect_keyword("AS");
      auto name = take_identifier(p);
      if (!name) p.fail_expected("a name after AS");
      entry.alias = std::move(*name);
      w.entries.push_back(std::move(entry));
      continue;
    }
    auto name = take_identifier(p);
    if (!name) p.fail_expected("a name for the WITH query");
    entry.alias = std::move(*name);
    if (p.peek_kind(TokenKind::LParen)) entry.columns = parse_paren_identifiers(p);
    if (p.traits().cte_using_key && p.peek_keyword("USING") && p.peek_word("KEY", 1)) {
      p.next();
      p.next();
      entry.using_key = parse_paren_identifiers(p);
    }
    p.expect_keyword("AS");
    if (p.consume_keywords({"NOT", "MATERIALIZED"}))
      entry.materialized = false;
    else if (p.consume_keyword("MATERIALIZED"))
      entry.materialized = true;
    p.expect_kind(TokenKind::LParen, "(");
    if (p.traits().data_changing_ctes &&
        p.peek_any_keyword({"INSERT", "UPDATE", "DELETE", "MERGE"})) {
      Parser::DepthGuard guard(p);
      entry.statement =
          with_stack_guard([&] { return std::make_unique<SqlStatement>(p.parse_statement()); });
    } else {
      entry.query = p.parse_query();
    }
    p.expect_kind(TokenKind::RParen, ")");
    if (p.traits().cte_search_cycle) search_and_cycle(p, entry);
    w.entries.push_back(std::move(entry));
  } while (p.consume_kind(TokenKind::Comma));
  return w;
}

std::optional<JoinEntry> parse_join(Parser& p) {
  return QueryGrammar(p).join();
}

TableSample parse_table_sample(Parser& p) {
  return QueryGrammar(p).table_sample();
}

NamedWindow parse_named_window(Parser& p) {
  return QueryGrammar(p).named_window();
}

BodyPtr parse_query_primary(Parser& p) {
  Parser::DepthGuard guard(p);
  return with_stack_guard([&] { return QueryGrammar(p).body_primary(); });
}

SetOpQuantifier parse_set_quantifier(Parser& p) {
  return QueryGrammar(p).set_quantifier();
}

TopClause parse_top_clause(Parser& p) {
  return QueryGrammar(p).top_clause();
}

std::string parse_hint_run(Parser& p) {
  return QueryGrammar(p).hint_run();
}

bool bare_alias_at(const Parser& p, std::size_t n) {
  return can_be_bare_alias(p, n);
}

ValuesList parse_values_list(Parser& p) {
  return QueryGrammar(p).values_list();
}

QueryPtr parse_query_after_with(Parser& p, std::optional<WithClause> with) {
  Parser::DepthGuard guard(p);
  return with_stack_guard([&] { return QueryGrammar(p).query_after_with(std::move(with)); });
}

}  // namespace grammar

QueryPtr Parser::parse_query() {
  DepthGuard guard(*this);
  return with_stack_guard([&] {
    std::optional<WithClause> with;
    if (consume_keyword("WITH")) with = grammar::parse_with_clause(*this);
    return grammar::QueryGrammar(*this).query_after_with(std::move(with));
  });
}

// SELECT or WITH name, possibly behind opening parentheses: "((SELECT 1)
// UNION (SELECT 2))" is a query, though "((SELECT 1) + 1)" is not; callers
// that meet a parenthesis try the query first.
bool Parser::peek_query_start() const {
  std::size_t n = 0;
  while (peek_kind(TokenKind::LParen, n)) ++n;
  return peek_keyword("SELECT", n) || (traits().from_first && peek_keyword("FROM", n)) ||
         peek_with_clause(n);
}

// WITH RECURSIVE, or WITH name AS / WITH name (: where WITH may also name a
// column, "(with * 2)" is an expression, not a query.
bool Parser::peek_with_clause(std::size_t n) const {
  if (!peek_keyword("WITH", n)) return false;
  if (peek_keyword("RECURSIVE", n + 1)) return true;
  if (traits().with_expressions) {
    // WITH 'v' AS name, WITH (SELECT ...) AS name, WITH f(x) AS name, ...
    const TokenKind k = peek(n + 1).kind;
    if (k == TokenKind::String || k == TokenKind::Number || k == TokenKind::LParen ||
        k == TokenKind::LBracket)
      return true;
  }
  if (!peek_kind(TokenKind::Word, n + 1) && !peek_kind(TokenKind::QuotedIdentifier, n + 1))
    return false;
  return peek_keyword("AS", n + 2) || peek_kind(TokenKind::LParen, n + 2);
}

}  // namespace dururo::sql
