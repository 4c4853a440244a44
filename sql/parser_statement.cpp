// The statement grammar: statements separated by semicolons; queries, INSERT,
// UPDATE, DELETE, MERGE (each with or without a WITH clause in front),
// CREATE TABLE ... AS, CREATE VIEW ... AS and EXPLAIN of these parsed into
// trees; other statements of a kind the dialect knows kept as their source
// text; any other leading word is a parse error.
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>

#include "sql/query_grammar.h"
#include "sql/span.h"
#include "sql/stack_guard.h"

namespace dururo::sql {

namespace {

using namespace grammar;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string position_text(SourcePosition pos) {
  return "Line: " + std::to_string(pos.line) + ", Column: " + std::to_string(pos.column);
}

// Byte offsets of source positions, for texts read front to back: each
// lookup continues from the previous one.
class OffsetCursor {
 public:
  explicit OffsetCursor(std::string_view text) : text_(text) {}

  std::size_t offset_of(SourcePosition target) {
    if (target < pos_) {
      pos_ = SourcePosition{1, 1};
      offset_ = 0;
    }
    while (pos_ < target && offset_ < text_.size()) {
      Utf8Char c = decode_utf8(text_, offset_);
      offset_ += c.width;
      pos_ = next_position(pos_, c.value);
    }
    return offset_;
  }

 private:
  std::string_view text_;
  SourcePosition pos_{1, 1};
  std::size_t offset_ = 0;
};

// Words naming the kind of object after CREATE, DROP, ALTER and the like.
constexpr std::string_view kObjectWords[] = {
    "TABLE",     "VIEW",      "INDEX",  "FUNCTION",    "PROCEDURE",    "SCHEMA",     "DATABASE",
    "SEQUENCE",  "TRIGGER",   "TYPE",   "ROLE",        "USER",         "EXTENSION",  "STAGE",
    "DOMAIN",    "MACRO",     "POLICY", "STREAM",      "TASK",         "WAREHOUSE",  "RULE",
    "AGGREGATE", "COLLATION", "SERVER", "PUBLICATION", "SUBSCRIPTION", "TABLESPACE", "MODEL",
    "PIPE",      "SECRET",    "FORMAT", "ACCOUNT",     "DICTIONARY",   "EVENT",
};

bool is_object_word(std::string_view text) {
  for (auto w : kObjectWords)
    if (ascii_iequals(text, w)) return true;
  return false;
}

// Words after which a name is the name of an object being defined or
// referred to (CREATE TABLE grad (a INT), CALL grad(1), REFERENCES grad (a)),
// not a function called in an expression.
constexpr std::string_view kNameBefore[] = {
    "TABLE", "INDEX",      "FUNCTION", "PROCEDURE", "VIEW",      "SEQUENCE", "TYPE",   "PREPARE",
    "INTO",  "REFERENCES", "TRIGGER",  "MACRO",     "AGGREGATE", "ROUTINE",  "DOMAIN", "EXISTS",
    "CALL",  "EXEC",       "EXECUTE",  "ANALYZE",   "ANALYSE",   "VACUUM",   "COPY",   "TRUNCATE",
};

bool is_marker_name(const Parser& p, const Token& t) {
  return (t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier) &&
         (ascii_iequals(p.text(t), "grad") || ascii_iequals(p.text(t), "jvp"));
}

// Statement kinds that hold names but never an expression.
constexpr std::string_view kNamesOnly[] = {"DROP", "GRANT", "REVOKE", "TRUNCATE"};

// Statement kinds whose names after their options are tables with their
// column lists: VACUUM (ANALYZE) grad (a), ANALYZE VERBOSE t, grad (b).
constexpr std::string_view kTablesAfterOptions[] = {"VACUUM", "ANALYZE", "ANALYSE"};

// Whether a name after `before`, in a statement of kind `kind`, names an
// object: after a dot (a qualified name), after one of kNameBefore, after
// the ON of CREATE INDEX, after the options of VACUUM and ANALYZE, or anywhere
// in a statement without expressions.
bool names_object(const Parser& p, const Token& before, std::string_view kind) {
  if (before.kind == TokenKind::Period) return true;
  const std::string_view verb = kind.substr(0, kind.find(' '));
  for (auto w : kNamesOnly)
    if (verb == w) return true;
  for (auto w : kTablesAfterOptions) {
    if (verb == w && (before.kind == TokenKind::Word || before.kind == TokenKind::RParen ||
                      before.kind == TokenKind::Comma))
      return true;
  }
  if (before.kind != TokenKind::Word) return false;
  for (auto w : kNameBefore)
    if (ascii_iequals(p.text(before), w)) return true;
  return ascii_iequals(p.text(before), "ON") && kind.size() >= 5 &&
         kind.substr(kind.size() - 5) == "INDEX";
}

class StatementGrammar {
 public:
  explicit StatementGrammar(Parser& parser) : p(parser), offsets_(parser.source()) {}

  std::vector<SqlStatement> statement_list() {
    std::vector<SqlStatement> out;
    while (true) {
      while (p.consume_kind(TokenKind::Semicolon) || batch_separator()) {
      }
      if (p.at_end()) break;
      out.push_back(statement());
      if (p.at_end()) break;
      if (!p.peek_kind(TokenKind::Semicolon) && !next_statement_follows())
        p.fail_expected("end of statement");
    }
    return out;
  }

  // GO between batches, where the dialect has batches: a separator, not a
  // statement.
  bool batch_separator() {
    if (!at_go_line()) return false;
    p.next();
    return true;
  }

  // GO alone on its line, where the dialect has batches.
  bool at_go_line() const {
    if (!p.traits().batches || !p.peek_word("GO")) return false;
    const std::size_t i = p.index();
    if (i > 0 && p.end_of(i - 1).line == p.start_of(i).line) return false;
    return p.peek_kind(TokenKind::End, 1) || p.peek_kind(TokenKind::Semicolon, 1) ||
           p.start_of(i + 1).line != p.start_of(i).line;
  }

  // Whether, in a dialect whose statements need no semicolon between them,
  // the word at the cursor starts the next statement on a line of its own:
  // a statement on the same line as the last one's end needs its semicolon.
  bool next_statement_follows() const {
    if (!p.traits().batches || !p.peek_kind(TokenKind::Word) || p.index() == 0 ||
        p.end_of(p.index() - 1).line == p.start_of(p.index()).line)
      return false;
    if (p.peek_any_keyword({"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "WITH"}) ||
        p.peek_word("GO"))
      return true;
    return starts_text_statement(p.traits(), p.text(p.peek()),
                                 p.peek_kind(TokenKind::Word, 1) ? p.text(p.peek(1)) : "");
  }

  SqlStatement statement() {
    std::size_t start = p.index();
    SqlStatement s;
    s.node = statement_node();
    s.span = p.span_from(start);
    return s;
  }

 private:
  StatementNode statement_node() {
    std::size_t start = p.index();
    if (p.traits().request_modifiers &&
        (p.peek_word("LOCKING") ||
         (p.peek_keyword("USING") && p.peek_kind(TokenKind::LParen, 1)))) {
      if (auto node = request_modifier()) return std::move(*node);
      p.rewind(start);
      return opaque(start);
    }
    if (p.peek_keyword("WITH")) {
      p.next();
      WithClause with = parse_with_clause(p);
      if (p.peek_keyword("INSERT") || replace_follows())
        return with_data_change(insert(), std::move(with));
      if (p.peek_keyword("UPDATE")) return with_data_change(update(), std::move(with));
      if (p.peek_keyword("DELETE")) return with_data_change(delete_statement(), std::move(with));
      if (p.peek_keyword("MERGE")) return with_data_change(merge(), std::move(with));
      if (auto multi = from_multi_insert())
        return with_data_change(std::move(*multi), std::move(with));
      return QueryStatement{parse_query_after_with(p, std::move(with))};
    }
    if (p.traits().from_first && p.peek_keyword("FROM")) {
      if (auto multi = from_multi_insert()) return std::move(*multi);
      QueryPtr query = p.parse_query();
      // FROM src INSERT ... INSERT ...: several inserts from one source.
      if (!p.peek_keyword("INSERT") || !starts_text_statement(p.traits(), "FROM", ""))
        return QueryStatement{std::move(query)};
      p.rewind(start);
      return opaque(start);
    }
    if (p.peek_any_keyword({"SELECT", "VALUES"}) || p.peek_kind(TokenKind::LParen) ||
        pivot_query_at(p, 0) ||
        (p.peek_keyword("TABLE") &&
         (p.peek_kind(TokenKind::Word, 1) || p.peek_kind(TokenKind::QuotedIdentifier, 1)))) {
      return QueryStatement{p.parse_query()};
    }
    if (p.peek_keyword("INSERT") || replace_follows()) return insert();
    if (p.peek_keyword("UPDATE")) return update();
    if (p.peek_keyword("DELETE")) return delete_statement();
    if (p.peek_keyword("MERGE")) return merge();
    if (p.peek_keyword("CREATE")) {
      if (auto node = create()) return std::move(*node);
      p.rewind(start);
      return opaque(start);
    }
    if (p.peek_keyword("EXPLAIN")) {
      if (auto node = explain()) return std::move(*node);
      p.rewind(start);
      return opaque(start);
    }
    if (p.peek_kind(TokenKind::Word) &&
        starts_text_statement(p.traits(), p.text(p.peek()),
                              p.peek_kind(TokenKind::Word, 1) ? p.text(p.peek(1)) : ""))
      return opaque(start);
    p.fail_expected("an SQL statement");
  }

  // FROM source INSERT ... INSERT ... where the dialect has it; nothing (the
  // cursor unchanged) when no INSERT follows the FROM list.
  std::optional<MultiInsertStatement> from_multi_insert() {
    if (!p.traits().from_multi_insert || !p.peek_keyword("FROM")) return std::nullopt;
    const std::size_t start = p.index();
    p.next();
    MultiInsertStatement m;
    m.from = parse_from_list(p);
    if (!p.peek_keyword("INSERT")) {
      p.rewind(start);
      return std::nullopt;
    }
    while (p.peek_keyword("INSERT")) {
      const std::size_t at = p.index();
      m.inserts.push_back(insert());
      const QueryPtr& source = m.inserts.back().source;
      if (!source || !source->body || !std::holds_alternative<SelectBlock>(source->body->node)) {
        p.rewind(at);
        p.fail_expected("an INSERT ... SELECT");
      }
    }
    return m;
  }

  // REPLACE INTO t ..., and where the dialect writes inserts with SET,
  // REPLACE [LOW_PRIORITY | DELAYED] t ...
  bool replace_follows() const {
    if (!p.peek_keyword("REPLACE")) return false;
    if (p.peek_keyword("INTO", 1)) return true;
    return p.traits().insert_set &&
           (p.peek_kind(TokenKind::Word, 1) || p.peek_kind(TokenKind::QuotedIdentifier, 1));
  }

  // LOW_PRIORITY, QUICK, IGNORE after UPDATE or DELETE (MySQL), as
  // upper-case words.
  std::string change_modifiers(std::initializer_list<std::string_view> words) {
    std::string out;
    if (!p.traits().multi_table_update) return out;
    for (bool found = true; found;) {
      found = false;
      for (std::string_view w : words) {
        if (!p.peek_word(w) || p.peek_kind(TokenKind::Period, 1) || p.peek_keyword("SET", 1) ||
            p.peek_kind(TokenKind::Comma, 1))
          continue;
        p.next();
        if (!out.empty()) out += ' ';
        out += w;
        found = true;
      }
    }
    return out;
  }

  // A data-changing statement with the WITH clause written in front of it.
  template <class Statement>
  static StatementNode with_data_change(Statement statement, WithClause with) {
    statement.with = std::move(with);
    return StatementNode{std::move(statement)};
  }

  // ---------------------------------------------------------------- INSERT

  InsertStatement insert() {
    InsertStatement ins;
    // The leading words up to the table name: INSERT [OR x] [IGNORE] [INTO]
    // [OVERWRITE] [TABLE], REPLACE INTO.
    std::string verb = upper(p.text(p.next()));
    if (p.traits().dml_output && p.peek_word("TOP")) ins.top = parse_top_clause(p);
    if (p.peek_keyword("OR") &&
        p.peek_any_keyword({"REPLACE", "IGNORE", "ABORT", "FAIL", "ROLLBACK"}, 1)) {
      verb += " OR " + upper(p.text(p.peek(1)));
      p.next();
      p.next();
    }
    if (p.traits().multi_insert) {
      const std::size_t mark = p.index();
      const bool overwrite = p.consume_keyword("OVERWRITE");
      if (p.peek_any_keyword({"ALL", "FIRST"}) && p.peek_any_keyword({"INTO", "WHEN"}, 1)) {
        if (overwrite) verb += " OVERWRITE";
        verb += " " + upper(p.text(p.next()));
        ins.verb = std::move(verb);
        multi_insert(ins);
        return ins;
      }
      p.rewind(mark);
    }
    for (auto word : {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE"}) {
      if (p.consume_word(word)) verb += std::string(" ") + word;
    }
    if (p.consume_keyword("INTO")) {
      verb += " INTO";
    } else if (p.consume_keyword("OVERWRITE")) {
      verb += " OVERWRITE";
      if (p.consume_keyword("INTO")) verb += " INTO";  // Snowflake
    }
    if (p.peek_keyword("TABLE") &&
        (p.peek_kind(TokenKind::Word, 1) || p.peek_kind(TokenKind::QuotedIdentifier, 1))) {
      p.next();
      verb += " TABLE";
    }
    if (p.traits().clickhouse_inserts && p.peek_word("FUNCTION")) {
      // INSERT INTO FUNCTION remote(...)
      p.next();
      verb += " FUNCTION";
      ins.verb = std::move(verb);
      const std::size_t at = p.index();
      ExprPtr e = p.parse_expr();
      auto* call = e->as<CallExpression>();
      if (call == nullptr || call->parameters || call->over || call->filter ||
          call->arguments.form != ArgumentsForm::List) {
        p.rewind(at);
        p.fail_expected("a table function");
      }
      ins.table.parts_ = std::move(call->name.parts_);
      ins.function_args = std::move(call->arguments);
    } else {
      ins.verb = std::move(verb);
      ins.table = p.parse_object_name();
      if (p.traits().dml_output && p.peek_keyword("WITH") && p.peek_kind(TokenKind::LParen, 1)) {
        // INSERT INTO t WITH (TABLOCK): table hints
        p.next();
        ins.hints.push_back("WITH " + parse_hint_run(p));
      }
    }
    if (p.consume_keyword("AS")) {
      TableAlias alias;
      auto id = take_identifier(p);
      if (!id) p.fail_expected("an alias after AS");
      alias.name = std::move(*id);
      ins.alias = std::move(alias);
    }
    if (p.peek_keyword("PARTITION") && p.peek_kind(TokenKind::LParen, 1)) {
      p.next();
      p.next();
      ins.partition = parse_expr_list(p);
      p.expect_kind(TokenKind::RParen, ")");
    }
    if (p.traits().insert_by_position && p.peek_keyword("BY") &&
        (p.peek_keyword("NAME", 1) || p.peek_word("POSITION", 1))) {
      p.next();
      ins.by = "BY " + upper(p.text(p.next()));
    }
    if (p.traits().insert_row_without_values && p.peek_kind(TokenKind::LParen) &&
        !p.peek_kind(TokenKind::Word, 1) && !p.peek_kind(TokenKind::QuotedIdentifier, 1) &&
        !p.peek_kind(TokenKind::LParen, 1)) {
      // Teradata: INSERT INTO t (1, 'a'), the row without VALUES.
      ins.source = values_row_without_keyword();
      return ins;
    }
    if (p.traits().insert_set && p.peek_kind(TokenKind::LParen) &&
        p.peek_kind(TokenKind::RParen, 1)) {
      p.next();
      p.next();
      ins.empty_columns = true;
    } else if (p.peek_kind(TokenKind::LParen) &&
               !p.peek_any_keyword({"SELECT", "WITH", "VALUES"}, 1) &&
               !p.peek_kind(TokenKind::LParen, 1)) {
      if (p.traits().indirect_targets)
        insert_targets(ins);
      else
        ins.columns = parse_paren_identifiers(p);
    }
    if (p.traits().insert_by_name && ins.columns.empty()) {
      if (p.consume_keywords({"BY", "NAME"}))
        ins.by_name = true;
      else if (p.consume_keywords({"REPLACE", "WHERE"}))
        ins.replace_where = p.parse_expr();
    }
    ins.output = output_clause();
    ins.overriding = overriding_clause();
    if (p.traits().clickhouse_inserts && p.consume_word("SETTINGS"))
      ins.settings = parse_assignments(p);
    if (p.traits().clickhouse_inserts && p.consume_keyword("FORMAT")) {
      ins.format = take_identifier(p);
      if (!ins.format) p.fail_expected("a format name");
      ins.format_data = format_data();
      return ins;
    }
    if (p.traits().insert_exec && (p.peek_word("EXEC") || p.peek_word("EXECUTE"))) {
      // INSERT INTO t EXEC proc ...: the procedure's result rows
      Parser::DepthGuard guard(p);
      ins.execute = std::make_unique<SqlStatement>(with_stack_guard([&] { return statement(); }));
      return ins;
    }
    if (p.consume_keywords({"DEFAULT", "VALUES"})) {
      ins.default_values = true;
    } else if (p.traits().insert_set && ins.columns.empty() && p.consume_keyword("SET")) {
      ins.set = parse_assignments(p);
    } else {
      if (p.traits().insert_set && p.peek_word("VALUE") && p.peek_kind(TokenKind::LParen, 1)) {
        // INSERT ... VALUE (...), (...): VALUES spelt as MySQL also takes it
        ins.source = std::make_unique<QueryExpression>();
        ins.source->body = std::make_unique<QueryBody>();
        ins.source->body->node = parse_values_list(p);
      } else {
        ins.source = p.parse_query();
      }
      // VALUES (...) AS new [(a, b)]: a row alias that ON DUPLICATE KEY
      // UPDATE refers to (MySQL).
      if (p.traits().insert_set && p.peek_keyword("AS") && ins.source->body &&
          std::holds_alternative<ValuesList>(ins.source->body->node)) {
        std::get<ValuesList>(ins.source->body->node).alias = parse_table_alias(p);
      }
    }
    if (p.peek_keyword("ON") && p.peek_keyword("CONFLICT", 1)) {
      p.next();
      p.next();
      OnConflict oc;
      if (p.peek_kind(TokenKind::LParen)) {
        conflict_target(oc);
        if (p.consume_keyword("WHERE")) oc.target_where = p.parse_expr();
      } else if (p.consume_keywords({"ON", "CONSTRAINT"})) {
        oc.constraint = p.parse_object_name();
      }
      p.expect_keyword("DO");
      if (p.consume_keyword("NOTHING")) {
        oc.action = ConflictAction::DoNothing;
      } else {
        p.expect_keywords({"UPDATE", "SET"});
        oc.action = ConflictAction::DoUpdate;
        oc.assignments = parse_assignments(p);
        if (p.consume_keyword("WHERE")) oc.where = p.parse_expr();
      }
      ins.on_conflict = std::move(oc);
    } else if (p.consume_keywords({"ON", "DUPLICATE", "KEY", "UPDATE"})) {
      OnConflict oc;
      oc.duplicate_key_update = true;
      oc.action = ConflictAction::DoUpdate;
      oc.assignments = parse_assignments(p);
      ins.on_conflict = std::move(oc);
    }
    if (p.consume_keyword("RETURNING")) {
      ins.returning_with = returning_with();
      ins.returning = parse_projection(p);
      ins.returning_into = returning_into();
    }
    return ins;
  }

  // The data after INSERT ... FORMAT name, up to the end of the statement,
  // as written. A marker call in it would be left in place, so it is refused.
  std::string format_data() {
    if (p.at_end() || p.peek_kind(TokenKind::Semicolon)) return {};
    const std::size_t from = p.peek().offset;
    std::size_t to = from;
    while (!p.at_end() && !p.peek_kind(TokenKind::Semicolon)) {
      const Token& t = p.peek();
      if (is_marker_name(p, t) && p.peek_kind(TokenKind::LParen, 1))
        p.fail("grad/jvp markers are not supported inside the data of an INSERT at " +
               position_text(p.span_of(t).start));
      to = t.end();
      p.next();
    }
    return std::string(p.source().substr(from, to - from));
  }

  // After RETURNING: WITH (OLD AS o, NEW AS n) where the dialect has it.
  std::vector<ReturningAlias> returning_with() {
    std::vector<ReturningAlias> out;
    if (!p.traits().returning_old_new || !p.peek_keyword("WITH") ||
        !p.peek_kind(TokenKind::LParen, 1))
      return out;
    p.next();
    p.next();
    do {
      ReturningAlias& a = out.emplace_back();
      if (p.peek_word("OLD") || p.peek_word("NEW"))
        a.which = upper(p.text(p.next()));
      else
        p.fail_expected("OLD or NEW");
      p.expect_keyword("AS");
      auto alias = take_identifier(p);
      if (!alias) p.fail_expected("an alias");
      a.alias = std::move(*alias);
    } while (p.consume_kind(TokenKind::Comma));
    p.expect_kind(TokenKind::RParen, ")");
    return out;
  }

  // The parenthesised target of ON CONFLICT: plain column names, or
  // elements written as an index's columns are (a column, a call or a
  // parenthesised expression, COLLATE and an operator class after it).
  void conflict_target(OnConflict& oc) {
    p.expect_kind(TokenKind::LParen, "(");
    std::vector<ConflictTarget> items;
    bool plain = true;
    do {
      ConflictTarget& item = items.emplace_back();
      item.expr = p.parse_operand();
      if (p.traits().conflict_opclasses &&
          (p.peek_kind(TokenKind::QuotedIdentifier) ||
           (p.peek_kind(TokenKind::Word) && !p.is_reserved_for_alias(p.peek()))))
        item.opclass = p.parse_object_name();
      plain = plain && !item.opclass && item.expr->is<PlainColumn>();
    } while (p.consume_kind(TokenKind::Comma));
    p.expect_kind(TokenKind::RParen, ")");
    if (!plain) {
      oc.target_items = std::move(items);
      return;
    }
    for (ConflictTarget& t : items)
      oc.target_columns.push_back(std::move(t.expr->as<PlainColumn>()->name));
  }

  // RETURNING ... INTO :a, :b (Oracle)
  std::vector<ExprPtr> returning_into() {
    if (!p.traits().returning_into || !p.consume_keyword("INTO")) return {};
    return parse_expr_list(p);
  }

  // OVERRIDING SYSTEM VALUE / OVERRIDING USER VALUE: "SYSTEM" / "USER", or
  // nothing.
  std::string overriding_clause() {
    if (!p.traits().indirect_targets || !p.peek_word("OVERRIDING") ||
        !(p.peek_word("SYSTEM", 1) || p.peek_word("USER", 1)) || !p.peek_keyword("VALUE", 2))
      return {};
    p.next();
    std::string which = upper(p.text(p.next()));
    p.next();
    return which;
  }

  // (a, c.f, b[1:2]): plain names stay `columns`; a list with subscripts or
  // fields is kept whole as `column_targets`.
  void insert_targets(InsertStatement& ins) {
    p.expect_kind(TokenKind::LParen, "(");
    std::vector<ExprPtr> targets;
    bool plain = true;
    do {
      targets.push_back(p.parse_assignment_target());
      plain = plain && targets.back()->is<PlainColumn>();
    } while (p.consume_kind(TokenKind::Comma));
    p.expect_kind(TokenKind::RParen, ")");
    if (!plain) {
      ins.column_targets = std::move(targets);
      return;
    }
    for (ExprPtr& t : targets) ins.columns.push_back(std::move(t->as<PlainColumn>()->name));
  }

  QueryPtr values_row_without_keyword() {
    auto q = std::make_unique<QueryExpression>();
    q->body = std::make_unique<QueryBody>();
    ValuesList v;
    p.expect_kind(TokenKind::LParen, "(");
    v.rows.push_back(parse_expr_list(p));
    p.expect_kind(TokenKind::RParen, ")");
    q->body->node = std::move(v);
    return q;
  }

  // After INSERT ALL / INSERT FIRST: [WHEN cond THEN] INTO ... [ELSE INTO
  // ...] query
  void multi_insert(InsertStatement& ins) {
    if (p.peek_keyword("INTO")) {
      InsertBranch b;
      insert_targets(b);
      ins.branches.push_back(std::move(b));
    } else {
      while (p.consume_keyword("WHEN")) {
        InsertBranch b;
        b.condition = p.parse_expr();
        p.expect_keyword("THEN");
        insert_targets(b);
        ins.branches.push_back(std::move(b));
      }
      if (p.consume_keyword("ELSE")) {
        InsertBranch b;
        b.else_branch = true;
        insert_targets(b);
        ins.branches.push_back(std::move(b));
      }
    }
    ins.source = p.parse_query();
  }

  void insert_targets(InsertBranch& b) {
    if (!p.peek_keyword("INTO")) p.fail_expected("INTO");
    while (p.consume_keyword("INTO")) {
      InsertTarget t;
      t.table = p.parse_object_name();
      if (p.peek_kind(TokenKind::LParen)) t.columns = parse_paren_identifiers(p);
      if (p.consume_keyword("VALUES")) {
        t.values_keyword = true;
        p.expect_kind(TokenKind::LParen, "(");
        t.values = parse_expr_list(p);
        p.expect_kind(TokenKind::RParen, ")");
      }
      b.targets.push_back(std::move(t));
    }
  }

  // ---------------------------------------------------------------- UPDATE

  UpdateStatement update() {
    p.expect_keyword("UPDATE");
    UpdateStatement u;
    u.modifiers = change_modifiers({"LOW_PRIORITY", "IGNORE"});
    if (p.traits().update_or_conflict && p.peek_keyword("OR") &&
        p.peek_any_keyword({"REPLACE", "IGNORE", "ABORT", "FAIL", "ROLLBACK"}, 1)) {
      // UPDATE OR IGNORE t ... (SQLite)
      p.next();
      u.modifiers = "OR " + upper(p.text(p.next()));
    }
    if (p.traits().dml_output && p.peek_word("TOP")) u.top = parse_top_clause(p);
    u.table = parse_from_entry(p);
    if (p.traits().multi_table_update) {
      while (p.consume_kind(TokenKind::Comma)) u.more_tables.push_back(parse_from_entry(p));
    }
    if (p.traits().teradata_dml && p.consume_keyword("FROM")) {
      u.from = parse_from_list(p);
      u.from_before_set = true;
    }
    p.expect_keyword("SET");
    u.assignments = parse_assignments(p);
    u.output = output_clause();
    if (!u.from_before_set && p.consume_keyword("FROM")) u.from = parse_from_list(p);
    u.current_of = current_of();
    if (!u.current_of && p.consume_keyword("WHERE")) u.where = p.parse_expr();
    if (p.traits().update_order_limit) {
      if (p.consume_keywords({"ORDER", "BY"})) u.order_by = p.parse_order_by_list();
      if (p.consume_keyword("LIMIT")) u.limit = p.parse_expr();
    }
    if (p.consume_keyword("RETURNING")) {
      u.returning_with = returning_with();
      u.returning = parse_projection(p);
      u.returning_into = returning_into();
    }
    u.options = option_hints();
    if (p.traits().upsert_else_insert && p.peek_keyword("ELSE") && p.peek_keyword("INSERT", 1)) {
      // UPDATE ... ELSE INSERT ...: the insert when no row matched
      p.next();
      Parser::DepthGuard guard(p);
      u.else_insert = std::make_unique<SqlStatement>(with_stack_guard([&] { return statement(); }));
    }
    return u;
  }

  // OUTPUT items [INTO target [(columns)]], perhaps twice, where the
  // dialect has it.
  std::vector<OutputClause> output_clause() {
    std::vector<OutputClause> out;
    if (!p.traits().dml_output) return out;
    while (p.consume_keyword("OUTPUT")) {
      OutputClause& o = out.emplace_back();
      o.items = parse_projection(p);
      if (p.consume_keyword("INTO")) {
        o.into = p.parse_object_name();
        if (p.peek_kind(TokenKind::LParen) && !p.peek_any_keyword({"SELECT", "WITH", "VALUES"}, 1))
          o.into_columns = parse_paren_identifiers(p);
      }
    }
    return out;
  }

  // WHERE CURRENT OF cursor where the dialect has it.
  std::optional<SqlIdentifier> current_of() {
    if (!p.traits().where_current_of || !p.peek_keyword("WHERE") || !p.peek_keyword("CURRENT", 1) ||
        !p.peek_word("OF", 2))
      return std::nullopt;
    p.next();
    p.next();
    p.next();
    auto cursor = take_identifier(p);
    if (!cursor) p.fail_expected("a cursor name");
    return cursor;
  }

  // OPTION (...) query hints after a data change where the dialect has them.
  std::vector<std::string> option_hints() {
    std::vector<std::string> out;
    if (p.traits().option_hints && p.peek_word("OPTION") && p.peek_kind(TokenKind::LParen, 1)) {
      p.next();
      out.push_back(parse_hint_run(p));
    }
    return out;
  }

  // ---------------------------------------------------------------- DELETE

  DeleteStatement delete_statement() {
    p.expect_keyword("DELETE");
    DeleteStatement d;
    d.modifiers = change_modifiers({"LOW_PRIORITY", "QUICK", "IGNORE"});
    if (p.traits().dml_output && p.peek_word("TOP")) d.top = parse_top_clause(p);
    if (!p.peek_keyword("FROM")) {
      // DELETE t1, t2 FROM ... names the tables to delete from; DELETE t
      // WHERE ... (BigQuery) has no FROM at all.
      std::size_t start = p.index();
      std::vector<ObjectName> tables;
      do tables.push_back(p.parse_object_name());
      while (p.consume_kind(TokenKind::Comma));
      if (p.peek_keyword("FROM")) {
        d.tables = std::move(tables);
      } else {
        p.rewind(start);
        d.from_keyword = false;
        d.from = parse_from_list(p);
      }
    }
    if (d.from_keyword) {
      p.expect_keyword("FROM");
      d.from = parse_from_list(p);
    }
    d.output = output_clause();
    if (p.consume_keyword("USING")) {
      d.using_ = parse_from_list(p);
    } else if (p.traits().dml_output && p.consume_keyword("FROM")) {
      // DELETE [FROM] t FROM t JOIN u ...: the rows come from a second FROM.
      d.using_from = true;
      d.using_ = parse_from_list(p);
    }
    d.current_of = current_of();
    if (!d.current_of && p.consume_keyword("WHERE")) d.where = p.parse_expr();
    if (p.consume_keywords({"ORDER", "BY"})) d.order_by = p.parse_order_by_list();
    if (p.consume_keyword("LIMIT")) d.limit = p.parse_expr();
    if (p.consume_keyword("RETURNING")) {
      d.returning_with = returning_with();
      d.returning = parse_projection(p);
      d.returning_into = returning_into();
    }
    if (p.traits().teradata_dml && !d.where) d.all_rows = p.consume_keyword("ALL");
    d.options = option_hints();
    return d;
  }

  // ---------------------------------------------------------------- MERGE

  MergeStatement merge() {
    p.expect_keyword("MERGE");
    MergeStatement m;
    m.into = p.consume_keyword("INTO");
    m.target = parse_table_source(p);
    p.expect_keyword("USING");
    m.source = parse_merge_source(p);
    if (p.traits().merge_shorthands && p.consume_keyword("USING")) {
      m.using_columns = parse_paren_identifiers(p);
    } else {
      p.expect_keyword("ON");
      m.on = p.parse_expr();
    }
    while (p.consume_keyword("WHEN")) m.clauses.push_back(merge_clause());
    if (m.clauses.empty() && p.traits().merge_remove_duplicates && p.peek_word("REMOVE") &&
        p.peek_word("DUPLICATES", 1)) {
      p.next();
      p.next();
      m.remove_duplicates = true;
    }
    if (m.clauses.empty() && !m.remove_duplicates) p.fail_expected("WHEN");
    m.output = output_clause();
    m.options = option_hints();
    if (p.traits().merge_returning && p.consume_keyword("RETURNING")) {
      m.returning_with = returning_with();
      m.returning = parse_projection(p);
    }
    return m;
  }

  // After UPDATE or INSERT in a MERGE clause: [BY NAME | BY POSITION] where
  // no SET or VALUES follows (DuckDB); whether the action ends there.
  bool merge_shorthand(MergeClause& c) {
    if (!p.traits().merge_shorthands) return false;
    if (p.peek_keyword("BY") && (p.peek_keyword("NAME", 1) || p.peek_word("POSITION", 1))) {
      p.next();
      c.by = "BY " + upper(p.text(p.next()));
      return true;
    }
    return !p.peek_any_keyword({"SET", "VALUES", "ROW"}) && !p.peek_kind(TokenKind::LParen) &&
           !p.peek_operator("*");
  }

  MergeClause merge_clause() {
    MergeClause c;
    if (p.consume_keyword("MATCHED")) {
      c.match = "MATCHED";
    } else {
      p.expect_keywords({"NOT", "MATCHED"});
      c.match = "NOT MATCHED";
      if (p.consume_keywords({"BY", "SOURCE"}))
        c.match += " BY SOURCE";
      else if (p.consume_keywords({"BY", "TARGET"}))
        c.match += " BY TARGET";
    }
    if (p.consume_keyword("AND")) c.condition = p.parse_expr();
    p.expect_keyword("THEN");
    if (p.traits().merge_by_name && p.peek_keyword("UPDATE") && p.peek_keyword("ALL", 1) &&
        p.peek_keyword("BY", 2) && p.peek_word("NAME", 3)) {
      for (int i = 0; i < 4; ++i) p.next();
      c.action = MergeActionKind::UpdateAllByName;
      return c;
    }
    if (p.traits().merge_by_name && p.peek_keyword("INSERT") && p.peek_keyword("ALL", 1) &&
        p.peek_keyword("BY", 2) && p.peek_word("NAME", 3)) {
      for (int i = 0; i < 4; ++i) p.next();
      c.action = MergeActionKind::InsertAllByName;
      return c;
    }
    if (p.consume_keyword("UPDATE")) {
      c.action = MergeActionKind::Update;
      if (merge_shorthand(c)) return c;
      p.expect_keyword("SET");
      if (p.traits().merge_star && p.consume_operator("*")) {
        c.action = MergeActionKind::UpdateStar;
        return c;
      }
      c.action = MergeActionKind::Update;
      c.assignments = parse_assignments(p);
      if (p.traits().merge_where) {
        if (p.consume_keyword("WHERE")) c.where = p.parse_expr();
        if (p.consume_keywords({"DELETE", "WHERE"})) c.delete_where = p.parse_expr();
      }
    } else if (p.consume_keyword("DELETE")) {
      c.action = MergeActionKind::Delete;
    } else if (p.consume_keywords({"DO", "NOTHING"})) {
      c.action = MergeActionKind::DoNothing;
    } else if (p.consume_keyword("INSERT")) {
      c.action = MergeActionKind::Insert;
      if (merge_shorthand(c)) return c;
      if (p.traits().merge_star && p.consume_operator("*")) {
        c.action = MergeActionKind::InsertStar;
      } else if (p.consume_keyword("ROW")) {
        c.action = MergeActionKind::InsertRow;
      } else if (p.consume_keywords({"DEFAULT", "VALUES"})) {
        c.action = MergeActionKind::InsertDefault;
      } else {
        c.action = MergeActionKind::Insert;
        if (p.peek_kind(TokenKind::LParen))
          c.columns =
              p.traits().merge_where ? qualified_insert_columns() : parse_paren_identifiers(p);
        c.overriding = overriding_clause();
        p.expect_keyword("VALUES");
        p.expect_kind(TokenKind::LParen, "(");
        c.values = parse_expr_list(p);
        p.expect_kind(TokenKind::RParen, ")");
        if (p.traits().merge_where && p.consume_keyword("WHERE")) c.where = p.parse_expr();
      }
    } else {
      p.fail_expected("UPDATE, DELETE, INSERT or DO NOTHING");
    }
    return c;
  }

  // (t.a, b): MERGE's insert columns, each optionally qualified by the
  // target (Oracle). A qualified column is kept as one name, "t.a", as written.
  std::vector<SqlIdentifier> qualified_insert_columns() {
    p.expect_kind(TokenKind::LParen, "(");
    std::vector<SqlIdentifier> out;
    do {
      auto id = take_identifier(p);
      if (!id) p.fail_expected("an identifier");
      while (id->quote == QuoteMark::None && p.peek_kind(TokenKind::Period) &&
             p.peek_kind(TokenKind::Word, 1)) {
        p.next();
        const Token& part = p.next();
        id->text += '.';
        id->text += p.text(part);
        id->span.end = p.span_of(part).end;
      }
      out.push_back(std::move(*id));
    } while (p.consume_kind(TokenKind::Comma));
    p.expect_kind(TokenKind::RParen, ")");
    return out;
  }

  // ---------------------------------------------------------------- CREATE

  // CREATE TABLE ... AS query and CREATE VIEW ... AS query; nothing for any
  // other CREATE statement (the caller keeps it as text).
  std::optional<StatementNode> create() {
    p.expect_keyword("CREATE");
    bool or_replace = p.consume_keywords({"OR", "REPLACE"});
    std::string temporary;
    for (auto word : {"TEMPORARY", "TEMP", "TRANSIENT", "VOLATILE", "LOCAL", "GLOBAL"}) {
      if (p.peek_word(word)) {
        temporary = upper(p.text(p.next()));
        if (temporary == "LOCAL" || temporary == "GLOBAL") {
          if (!p.peek_any_keyword({"TEMPORARY", "TEMP"})) return std::nullopt;
          temporary += " " + upper(p.text(p.next()));
        }
        break;
      }
    }
    bool materialized = p.consume_keyword("MATERIALIZED");
    if (p.consume_keyword("TABLE")) {
      if (materialized) return std::nullopt;
      CreateTableAs c;
      c.or_replace = or_replace;
      c.temporary = std::move(temporary);
      c.if_not_exists = p.consume_keywords({"IF", "NOT", "EXISTS"});
      c.name = p.parse_object_name();
      if (p.peek_kind(TokenKind::LParen)) {
        if (!as_after_parens()) return std::nullopt;
        auto columns = column_definitions();
        if (!columns) return std::nullopt;
        c.columns = std::move(*columns);
      }
      if (!p.consume_keyword("AS")) return std::nullopt;
      c.query = p.parse_query();
      return StatementNode{std::move(c)};
    }
    if (p.consume_keyword("VIEW")) {
      CreateView v;
      v.or_replace = or_replace;
      v.materialized = materialized;
      v.temporary = std::move(temporary);
      v.if_not_exists = p.consume_keywords({"IF", "NOT", "EXISTS"});
      v.name = p.parse_object_name();
      if (p.peek_kind(TokenKind::LParen)) v.columns = parse_paren_identifiers(p);
      if (!p.consume_keyword("AS")) return std::nullopt;
      v.query = p.parse_query();
      return StatementNode{std::move(v)};
    }
    return std::nullopt;
  }

  // Whether the parenthesised group at the cursor is followed by AS.
  bool as_after_parens() const {
    int depth = 0;
    for (std::size_t n = 0;; ++n) {
      const Token& t = p.peek(n);
      if (t.kind == TokenKind::LParen) {
        ++depth;
      } else if (t.kind == TokenKind::RParen) {
        if (--depth == 0) return p.peek_keyword("AS", n + 1);
      } else if (t.kind == TokenKind::Semicolon || &t == &p.peek(1 << 30)) {
        return false;
      }
    }
  }

  // (name [type], ...) before AS; nothing when an entry holds more than a
  // name and a type (constraints, defaults: a table definition).
  std::optional<std::vector<ColumnDefinition>> column_definitions() {
    p.expect_kind(TokenKind::LParen, "(");
    std::vector<ColumnDefinition> out;
    do {
      ColumnDefinition column;
      auto name = take_identifier(p);
      if (!name) return std::nullopt;
      column.name = std::move(*name);
      if (!p.peek_kind(TokenKind::Comma) && !p.peek_kind(TokenKind::RParen))
        column.type = p.parse_data_type();
      if (!p.peek_kind(TokenKind::Comma) && !p.peek_kind(TokenKind::RParen)) return std::nullopt;
      out.push_back(std::move(column));
    } while (p.consume_kind(TokenKind::Comma));
    if (!p.consume_kind(TokenKind::RParen)) return std::nullopt;
    return out;
  }

  // ---------------------------------------------------------------- EXPLAIN

  std::optional<StatementNode> explain() {
    p.expect_keyword("EXPLAIN");
    ExplainStatement e;
    e.words = "EXPLAIN";
    if (p.traits().clickhouse_clauses) {
      // EXPLAIN AST | SYNTAX | QUERY TREE | PLAN | PIPELINE | ESTIMATE [k = v, ...]
      if (p.peek_keyword("QUERY") && p.peek_word("TREE", 1)) {
        p.next();
        p.next();
        e.words += " QUERY TREE";
      } else {
        for (auto word : {"AST", "SYNTAX", "PLAN", "PIPELINE", "ESTIMATE"}) {
          if (p.consume_word(word)) {
            e.words += " " + std::string(word);
            break;
          }
        }
      }
      for (bool first = true; is_word_at(0) && p.peek_operator("=", 1) &&
                              (p.peek_kind(TokenKind::Number, 2) || is_word_at(2));
           first = false) {
        e.words += first ? " " : ", ";
        e.words += p.text(p.next());
        p.next();
        e.words += " = ";
        e.words += p.text(p.next());
        if (!p.consume_kind(TokenKind::Comma)) break;
      }
    }
    for (auto word : {"ANALYZE", "VERBOSE", "QUERY PLAN"}) {
      std::string_view w = word;
      if (w == "QUERY PLAN") {
        if (p.consume_keywords({"QUERY", "PLAN"})) e.words += " QUERY PLAN";
      } else if (p.consume_word(w)) {
        e.words += " " + std::string(w);
      }
    }
    if (!p.peek_any_keyword({"SELECT", "WITH", "VALUES", "INSERT", "REPLACE", "UPDATE", "DELETE",
                             "MERGE", "CREATE", "TABLE"}) &&
        !(p.peek_kind(TokenKind::LParen) && (p.peek_any_keyword({"SELECT", "WITH", "VALUES"}, 1) ||
                                             p.peek_kind(TokenKind::LParen, 1))))
      return std::nullopt;
    std::size_t start = p.index();
    Parser::DepthGuard guard(p);
    SqlStatement inner = with_stack_guard([&] { return statement(); });
    if (std::holds_alternative<OpaqueStatement>(inner.node)) {
      p.rewind(start);
      return std::nullopt;
    }
    e.statement = std::make_unique<SqlStatement>(std::move(inner));
    return StatementNode{std::move(e)};
  }

  bool is_word_at(std::size_t n) const { return p.peek_kind(TokenKind::Word, n); }
  // ---------------------------------------------------------------- request modifiers

  // LOCKING ... FOR ACCESS and USING (name type, ...) in front of a query or
  // data change (Teradata), kept as their words; nothing when no such
  // statement follows them.
  std::optional<StatementNode> request_modifier() {
    ExplainStatement e;
    while (p.peek_word("LOCKING") ||
           (p.peek_keyword("USING") && p.peek_kind(TokenKind::LParen, 1))) {
      if (!e.words.empty()) e.words += ' ';
      if (p.peek_keyword("USING")) {
        modifier_word(e.words);  // USING
        int depth = 0;
        do {
          if (p.at_end()) p.fail_expected(")");
          if (p.peek_kind(TokenKind::LParen)) ++depth;
          if (p.peek_kind(TokenKind::RParen)) --depth;
          if (is_marker_name(p, p.peek()) && p.peek_kind(TokenKind::LParen, 1))
            p.fail("grad/jvp markers are not supported inside a USING request modifier at " +
                   position_text(p.span_of(p.peek()).start));
          modifier_word(e.words);
        } while (depth > 0);
        continue;
      }
      // LOCKING [DATABASE | TABLE | VIEW | ROW] [name] {FOR | IN} type [MODE] [NOWAIT]
      modifier_word(e.words);
      while (!p.at_end() && !p.peek_keyword("FOR") && !p.peek_keyword("IN")) {
        if (!p.peek_kind(TokenKind::Word) && !p.peek_kind(TokenKind::QuotedIdentifier) &&
            !p.peek_kind(TokenKind::Period))
          return std::nullopt;
        modifier_word(e.words);
      }
      if (p.at_end()) return std::nullopt;
      modifier_word(e.words);  // FOR / IN
      if (!p.peek_kind(TokenKind::Word)) return std::nullopt;
      const bool load = p.peek_word("LOAD");
      const bool read = p.peek_word("READ");
      modifier_word(e.words);
      if ((load && p.peek_word("COMMITTED")) || (read && p.peek_word("OVERRIDE")))
        modifier_word(e.words);
      if (p.peek_word("MODE")) modifier_word(e.words);
      if (p.peek_word("NOWAIT")) modifier_word(e.words);
    }
    if (!p.peek_any_keyword({"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "MERGE"}) &&
        !p.peek_kind(TokenKind::LParen))
      return std::nullopt;
    std::size_t start = p.index();
    Parser::DepthGuard guard(p);
    SqlStatement inner = with_stack_guard([&] { return statement(); });
    if (std::holds_alternative<OpaqueStatement>(inner.node)) {
      p.rewind(start);
      return std::nullopt;
    }
    e.statement = std::make_unique<SqlStatement>(std::move(inner));
    return StatementNode{std::move(e)};
  }

  // Appends the token at the cursor to a modifier's words: keywords in upper
  // case, a space between tokens but none around "." and inside parentheses.
  void modifier_word(std::string& words) {
    const Token& t = p.next();
    const bool tight_before = t.kind == TokenKind::Period || t.kind == TokenKind::RParen ||
                              t.kind == TokenKind::Comma ||
                              (t.kind == TokenKind::LParen && !words.empty() &&
                               words.back() != ' ' && words.back() != '(');
    if (!words.empty() && words.back() != ' ' && words.back() != '(' && words.back() != '.' &&
        !tight_before)
      words += ' ';
    if (t.kind == TokenKind::String) {
      words += '\'';
      for (char c : p.text(t)) {
        words += c;
        if (c == '\'') words += '\'';
      }
      words += '\'';
    } else if (t.kind == TokenKind::QuotedIdentifier) {
      words += '"';
      for (char c : p.text(t)) {
        words += c;
        if (c == '"') words += '"';
      }
      words += '"';
    } else if (t.kind == TokenKind::Word) {
      words += upper(p.text(t));
    } else {
      words += p.text(t);
    }
  }

  // ---------------------------------------------------------------- other

  // Any other statement: its tokens up to the next semicolon, kept as text.
  // A grad or jvp call inside would be left unrewritten, so it is refused;
  // an object that is merely named grad or jvp is not a call.
  OpaqueStatement opaque(std::size_t start) {
    p.rewind(start);
    OpaqueStatement o;
    o.kind = opaque_kind();
    p.rewind(start);
    SourcePosition first = p.span_of(p.peek()).start;
    while (!p.at_end() && !p.peek_kind(TokenKind::Semicolon)) {
      if (p.index() > start && at_go_line()) break;  // the batch ends the statement
      const Token& t = p.peek();
      if (is_marker_name(p, t) && p.peek_kind(TokenKind::LParen, 1) &&
          !(p.index() > start && names_object(p, p.previous(), o.kind))) {
        p.fail("grad/jvp markers are not supported inside a " + o.kind + " statement at " +
               position_text(p.span_of(t).start));
      }
      p.next();
    }
    SourcePosition last = p.span_of(p.previous()).end;
    std::size_t begin = offsets_.offset_of(first);
    std::size_t end = offsets_.offset_of(last);
    o.text = std::string(p.source().substr(begin, end - begin));
    return o;
  }

  // The statement's leading keywords: CREATE [modifiers] INDEX, DROP TABLE,
  // SET, GRANT, ...
  std::string opaque_kind() {
    std::string kind = upper(p.text(p.next()));
    if (!p.peek_kind(TokenKind::Word) || p.peek_kind(TokenKind::Semicolon)) return kind;
    std::size_t save = p.index();
    std::string words = kind;
    for (int i = 0; i < 4 && p.peek_kind(TokenKind::Word); ++i) {
      const std::string word = upper(p.text(p.next()));
      words += " " + word;
      if (is_object_word(word)) return words;
    }
    p.rewind(save);
    return kind;
  }

  Parser& p;
  OffsetCursor offsets_;
};

}  // namespace

SqlStatement Parser::parse_statement() {
  return StatementGrammar(*this).statement();
}

std::vector<SqlStatement> Parser::parse_statement_list() {
  return StatementGrammar(*this).statement_list();
}

}  // namespace dururo::sql
