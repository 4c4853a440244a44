// The expression printer: single-line SQL of expressions, identifiers, types,
// operators and calls. It adds no parentheses of its own: grouping is
// expressed only by ParenExpression nodes, so a parsed tree prints back to
// text that parses to the same tree.
#include <string_view>

#include "sql/printer.h"
#include "sql/printer_internal.h"
#include "sql/stack_guard.h"

namespace dururo::sql {

namespace {

// Whether `e` prints as one operand that a postfix `::` applies to as a
// whole: a primary of the grammar, or a postfix form built on one.
bool binds_as_primary(const SqlExpression& e) {
  if (const auto* lit = e.as<LiteralValue>())
    return lit->kind != LiteralKind::Number || lit->text.empty() || lit->text.front() != '-';
  return !(e.is<UnaryOperation>() || e.is<BinaryOperation>() || e.is<IsTest>() || e.is<InList>() ||
           e.is<InSubquery>() || e.is<Between>() || e.is<LikeTest>() ||
           e.is<QuantifiedComparison>() || e.is<AtTimeZone>() || e.is<LambdaExpression>() ||
           e.is<TernaryExpression>() || e.is<AliasedExpression>());
}

std::string_view unary_text(UnaryOperator op) {
  switch (op) {
    case UnaryOperator::Plus:
      return "+";
    case UnaryOperator::Minus:
      return "-";
    case UnaryOperator::Not:
      return "NOT";
    case UnaryOperator::BitwiseNot:
      return "~";
    case UnaryOperator::PgSquareRoot:
      return "|/";
    case UnaryOperator::PgCubeRoot:
      return "||/";
    case UnaryOperator::PgPrefixFactorial:
      return "!!";
    case UnaryOperator::PgAbs:
      return "@";
    case UnaryOperator::Prior:
      return "PRIOR";
    case UnaryOperator::ConnectByRoot:
      return "CONNECT_BY_ROOT";
    case UnaryOperator::Unpack:
      return "*";
  }
  return "?";
}

// Characters that could fuse with a preceding operator symbol into another
// token ("- -x" must not become the comment "--x").
bool is_symbol_char(char c) {
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '<':
    case '>':
    case '=':
    case '~':
    case '!':
    case '@':
    case '#':
    case '%':
    case '^':
    case '&':
    case '|':
    case '`':
    case '?':
    case ':':
      return true;
    default:
      return false;
  }
}

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '@' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// The text between quote marks: a quote mark inside is doubled, or, where
// backslashes escape, written with a backslash (a doubled mark right after the
// opening one would read as a triple-quoted string in some dialects).
void append_quoted(std::string& out, std::string_view text, char quote, bool backslash) {
  for (char c : text) {
    if (backslash && (c == '\\' || c == quote)) {
      out += '\\';
    } else if (c == quote) {
      out += quote;
    }
    out += c;
  }
}

// Whether `text` holds `quote` not preceded by an escaping backslash.
bool has_bare_quote(std::string_view text, char quote) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      return true;
    }
  }
  return false;
}

// Whether `text` can stand between triple quote marks `quote` as written: it
// holds no run of three of them and does not end with one (either would
// close the string early). With `backslash`, a mark after a backslash is kept.
bool fits_triple_quotes(std::string_view text, char quote, bool backslash) {
  int run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (backslash && text[i] == '\\') {
      ++i;
      run = 0;
    } else if (text[i] == quote) {
      if (++run == 3) return false;
    } else {
      run = 0;
    }
  }
  return run == 0;
}

class Printer {
 public:
  Printer(std::string& out, const PrintOptions& options) : out_(out), options_(options) {}

  void expr(const SqlExpression* e) {
    if (e) expr(*e);
  }

  // Walks the left spine of binary operations and parentheses in a loop, so
  // that a long left-deep chain costs no recursion per link.
  void expr(const SqlExpression& root) {
    // The links passed on the way down (null: a closing parenthesis); the
    // first few in place, so that a short spine allocates nothing.
    constexpr std::size_t kInPlace = 16;
    const BinaryOperation* near[kInPlace];
    std::vector<const BinaryOperation*> far;
    std::size_t pending = 0;
    const auto push = [&](const BinaryOperation* b) {
      if (pending < kInPlace)
        near[pending] = b;
      else
        far.push_back(b);
      ++pending;
    };
    const SqlExpression* e = &root;
    for (;;) {
      if (auto* b = e->as<BinaryOperation>(); b && b->left) {
        push(b);
        e = b->left.get();
      } else if (auto* p = e->as<ParenExpression>(); p && p->inner) {
        out_ += '(';
        push(nullptr);
        e = p->inner.get();
      } else {
        break;
      }
    }
    with_stack_guard([&] { node(*e); });
    while (pending > 0) {
      --pending;
      const BinaryOperation* b = pending < kInPlace ? near[pending] : far[pending - kInPlace];
      if (!b) {
        out_ += ')';
        continue;
      }
      out_ += ' ';
      out_ += infix_text(b->op);
      out_ += ' ';
      child(b->right.get());
    }
  }

  void child(const SqlExpression* e) {
    if (e) with_stack_guard([&] { expr(*e); });
  }

  void list(const std::vector<ExprPtr>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) out_ += ", ";
      child(items[i].get());
    }
  }

  void identifier(const SqlIdentifier& id) { append_identifier(out_, id); }

  void query(const QueryPtr& q) {
    if (q) append_query(out_, *q, options_);
  }

  void literal(const LiteralValue& v) {
    switch (v.kind) {
      case LiteralKind::Number:
        out_ += v.text;
        if (v.long_flag) out_ += 'L';
        return;
      case LiteralKind::Null:
        out_ += "NULL";
        return;
      case LiteralKind::Boolean:
        out_ += v.text.empty() ? "FALSE" : v.text;
        return;
      case LiteralKind::Placeholder:
        out_ += v.text;
        return;
      case LiteralKind::String:
        string_literal(v);
        return;
    }
  }

  void string_literal(const LiteralValue& v) {
    const bool bs = options_.backslash_escapes;
    auto quoted = [&](std::string_view prefix, char q, bool backslash) {
      out_ += prefix;
      // Where three marks open a triple-quoted string, a text that begins with
      // the mark and has no backslash to escape it goes between triple marks.
      if (options_.triple_quoted_strings && !backslash && !v.text.empty() && v.text[0] == q &&
          fits_triple_quotes(v.text, q, false)) {
        out_.append(3, q);
        out_ += v.text;
        out_.append(3, q);
        return;
      }
      out_ += q;
      append_quoted(out_, v.text, q, backslash);
      out_ += q;
    };
    switch (v.string_form) {
      case StringForm::Single:
        return quoted("", '\'', bs);
      case StringForm::Double:
        return quoted("", '"', bs);
      case StringForm::National:
        return quoted("N", '\'', bs);
      case StringForm::Escaped:
        return quoted("E", '\'', true);
      case StringForm::Unicode:
        quoted("U&", '\'', false);
        if (!v.tag.empty()) {
          out_ += " UESCAPE '";
          out_ += v.tag.view();
          out_ += '\'';
        }
        return;
      case StringForm::Hex:
        return quoted("X", '\'', false);
      case StringForm::Bit:
        return quoted("B", '\'', false);
      case StringForm::Byte:
        return quoted(v.tag.empty() ? "b" : v.tag.view(), '\'', bs);
      case StringForm::Raw: {
        // Raw text keeps its backslashes; a quote mark can only stand in it
        // escaped, as the other mark, or inside triple quotes.
        out_ += v.tag.empty() ? "r" : v.tag.view();
        std::string_view mark = "'";
        if (!has_bare_quote(v.text, '\'')) {
          mark = "'";
        } else if (!has_bare_quote(v.text, '"')) {
          mark = "\"";
        } else if (fits_triple_quotes(v.text, '\'', true)) {
          mark = "'''";
        } else {
          mark = "\"\"\"";
        }
        out_ += mark;
        out_ += v.text;
        out_ += mark;
        return;
      }
      case StringForm::TripleSingle:
      case StringForm::TripleDouble: {
        const char q = v.string_form == StringForm::TripleSingle ? '\'' : '"';
        out_.append(3, q);
        for (char c : v.text) {
          if (bs && (c == '\\' || c == q)) out_ += '\\';
          out_ += c;
        }
        out_.append(3, q);
        return;
      }
      case StringForm::DollarQuoted:
        out_ += '$';
        out_ += v.tag;
        out_ += '$';
        out_ += v.text;
        out_ += '$';
        out_ += v.tag;
        out_ += '$';
        return;
    }
  }

  void unary(const UnaryOperation& u) {
    out_ += unary_text(u.op);
    if (u.op == UnaryOperator::Not || u.op == UnaryOperator::PgAbs ||
        u.op == UnaryOperator::Prior || u.op == UnaryOperator::ConnectByRoot) {
      out_ += ' ';
      child(u.operand.get());
      return;
    }
    const std::size_t at = out_.size();
    child(u.operand.get());
    if (at < out_.size() && is_symbol_char(out_[at])) out_.insert(at, 1, ' ');
  }

  void cast(const CastExpression& c) {
    if (c.form == CastForm::DoubleColon) {
      // `::` binds tighter than every operator: an operand that is no
      // primary (only built trees hold one) is grouped, so that the text
      // reads back with the same grouping.
      const bool group = c.expr && !binds_as_primary(*c.expr);
      if (group) out_ += '(';
      child(c.expr.get());
      if (group) out_ += ')';
      out_ += "::";
      append_type(out_, c.type);
      return;
    }
    if (c.form == CastForm::Convert || c.form == CastForm::ConvertUsing) {
      out_ += "CONVERT(";
      child(c.expr.get());
      out_ += c.form == CastForm::Convert ? ", " : " USING ";
      append_type(out_, c.type);
      out_ += ')';
      return;
    }
    out_ += c.form == CastForm::Cast      ? "CAST("
            : c.form == CastForm::TryCast ? "TRY_CAST("
                                          : "SAFE_CAST(";
    child(c.expr.get());
    out_ += " AS ";
    append_type(out_, c.type);
    if (c.array && c.form == CastForm::Cast) out_ += " ARRAY";
    if (c.format) {
      out_ += " FORMAT ";
      child(c.format->value.get());
      if (c.format->time_zone) {
        out_ += " AT TIME ZONE ";
        child(c.format->time_zone.get());
      }
    }
    out_ += ')';
  }

  void order_item(const OrderByItem& item) {
    child(item.expr.get());
    if (item.ascending) out_ += *item.ascending ? " ASC" : " DESC";
    if (!item.using_operator.empty()) {
      out_ += " USING ";
      out_ += item.using_operator.view();
    }
    if (item.nulls_first) out_ += *item.nulls_first ? " NULLS FIRST" : " NULLS LAST";
    if (item.fill) {
      out_ += " WITH FILL";
      if (item.fill->from) {
        out_ += " FROM ";
        child(item.fill->from.get());
      }
      if (item.fill->to) {
        out_ += " TO ";
        child(item.fill->to.get());
      }
      if (item.fill->step) {
        out_ += " STEP ";
        child(item.fill->step.get());
      }
    }
  }

  void order_items(const std::vector<OrderByItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) out_ += ", ";
      order_item(items[i]);
    }
  }

  void argument(const CallArgument& a) {
    const ArgumentExtras* x = a.extras.get();
    if (x != nullptr && !x->prefix.empty()) {
      out_ += x->prefix;
      if (x->name_value || a.name || a.expr || a.form != ArgumentForm::Plain) out_ += ' ';
      if (x->name_value) identifier(*x->name_value);
    }
    if (a.name) {
      identifier(*a.name);
      switch (a.named_op) {
        case NamedArgOperator::None:
        case NamedArgOperator::RightArrow:
          out_ += " => ";
          break;
        case NamedArgOperator::ColonEquals:
          out_ += " := ";
          break;
        case NamedArgOperator::Equals:
          out_ += " = ";
          break;
        case NamedArgOperator::Colon:
          out_ += ": ";
          break;
        case NamedArgOperator::Value:
          out_ += " VALUE ";
          break;
      }
    }
    switch (a.form) {
      case ArgumentForm::Plain:
        if (a.expr) child(a.expr.get());
        break;
      case ArgumentForm::Wildcard:
        out_ += '*';
        break;
      case ArgumentForm::QualifiedWildcard:
        append_identifiers(out_, a.qualifier);
        out_ += ".*";
        break;
    }
    if (x != nullptr && x->star) wildcard_options(*x->star);
    if (x != nullptr) argument_extras(*x);
  }

  void argument_extras(const ArgumentExtras& x) {
    if (x.value) {
      out_ += x.colon ? " : " : " VALUE ";
      child(x.value.get());
    }
    if (!x.suffix.empty()) {
      out_ += ' ';
      out_ += x.suffix;
    }
    if (x.alias) {
      out_ += " AS ";
      identifier(*x.alias);
    }
    if (x.type) {
      out_ += " AS ";
      append_type(out_, *x.type);
    }
    if (!x.tail.empty()) {
      out_ += ' ';
      out_ += x.tail;
    }
  }

  void function_column(const FunctionColumn& c) {
    if (c.nested) {
      out_ += c.path_keyword ? "NESTED PATH " : "NESTED ";
      child(c.path.get());
      if (c.name) {
        out_ += " AS ";
        identifier(*c.name);
      }
    } else {
      if (c.name) identifier(*c.name);
      if (c.ordinality) out_ += " FOR ORDINALITY";
      if (c.type) {
        out_ += ' ';
        append_type(out_, *c.type);
      }
    }
    for (const ArgumentClause& option : c.options) {
      out_ += ' ';
      clause(option);
    }
  }

  void clause(const ArgumentClause& c) {
    switch (c.kind) {
      case ArgumentClauseKind::OrderBy:
        out_ += "ORDER BY ";
        order_items(c.order_by);
        return;
      case ArgumentClauseKind::Limit:
        out_ += "LIMIT ";
        break;
      case ArgumentClauseKind::Separator:
        out_ += "SEPARATOR ";
        break;
      case ArgumentClauseKind::IgnoreNulls:
        out_ += "IGNORE NULLS";
        return;
      case ArgumentClauseKind::RespectNulls:
        out_ += "RESPECT NULLS";
        return;
      case ArgumentClauseKind::HavingMax:
        out_ += "HAVING MAX ";
        break;
      case ArgumentClauseKind::HavingMin:
        out_ += "HAVING MIN ";
        break;
      case ArgumentClauseKind::OnOverflow:
        out_ += "ON OVERFLOW ";
        out_ += c.words;
        return;
      case ArgumentClauseKind::PartitionBy:
        out_ += "PARTITION BY ";
        for (std::size_t i = 0; i < c.items.size(); ++i) {
          if (i) out_ += ", ";
          argument(c.items[i]);
        }
        return;
      case ArgumentClauseKind::Passing:
        out_ += "PASSING ";
        if (!c.words.empty()) {
          out_ += c.words;
          out_ += ' ';
        }
        for (std::size_t i = 0; i < c.items.size(); ++i) {
          if (i) out_ += ", ";
          argument(c.items[i]);
        }
        return;
      case ArgumentClauseKind::Returning:
        out_ += "RETURNING ";
        if (c.type) append_type(out_, *c.type);
        if (!c.words.empty()) {
          out_ += ' ';
          out_ += c.words;
        }
        return;
      case ArgumentClauseKind::Option:
        out_ += c.words;
        if (c.value) {
          out_ += ' ';
          child(c.value.get());
        }
        if (!c.tail.empty()) {
          out_ += ' ';
          out_ += c.tail;
        }
        return;
      case ArgumentClauseKind::Columns:
        // `words` is "(" when the definitions are parenthesised (JSON_TABLE).
        out_ += c.words.empty() ? "COLUMNS " : "COLUMNS (";
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
          if (i) out_ += ", ";
          function_column(c.columns[i]);
        }
        if (!c.words.empty()) out_ += ')';
        return;
    }
    child(c.value.get());
  }

  void arguments(const CallArguments& a) {
    switch (a.form) {
      case ArgumentsForm::None:
        return;
      case ArgumentsForm::Subquery:
        out_ += '(';
        query(a.subquery);
        out_ += ')';
        return;
      case ArgumentsForm::List:
        break;
    }
    out_ += '(';
    if (a.quantifier == SetQuantifier::Distinct) out_ += "DISTINCT ";
    if (a.quantifier == SetQuantifier::All) out_ += "ALL ";
    for (std::size_t i = 0; i < a.args.size(); ++i) {
      if (i) out_ += ", ";
      argument(a.args[i]);
    }
    for (std::size_t i = 0; i < a.clauses.size(); ++i) {
      if (i || !a.args.empty()) out_ += ' ';
      clause(a.clauses[i]);
    }
    out_ += ')';
  }

  void frame_bound(const FrameBound& b) {
    switch (b.kind) {
      case FrameBoundKind::CurrentRow:
        out_ += "CURRENT ROW";
        return;
      case FrameBoundKind::UnboundedPreceding:
        out_ += "UNBOUNDED PRECEDING";
        return;
      case FrameBoundKind::UnboundedFollowing:
        out_ += "UNBOUNDED FOLLOWING";
        return;
      case FrameBoundKind::Preceding:
        child(b.offset.get());
        out_ += " PRECEDING";
        return;
      case FrameBoundKind::Following:
        child(b.offset.get());
        out_ += " FOLLOWING";
        return;
    }
  }

  void window_spec(const WindowSpec& s) {
    bool first = true;
    auto gap = [&] {
      if (!first) out_ += ' ';
      first = false;
    };
    if (s.base_window) {
      gap();
      identifier(*s.base_window);
    }
    if (!s.partition_by.empty()) {
      gap();
      out_ += "PARTITION BY ";
      list(s.partition_by);
    }
    if (!s.order_by.empty()) {
      gap();
      out_ += "ORDER BY ";
      order_items(s.order_by);
    }
    if (s.frame) {
      gap();
      const WindowFrame& f = *s.frame;
      out_ += f.units == FrameUnits::Rows    ? "ROWS "
              : f.units == FrameUnits::Range ? "RANGE "
                                             : "GROUPS ";
      if (f.end) {
        out_ += "BETWEEN ";
        frame_bound(f.start);
        out_ += " AND ";
        frame_bound(*f.end);
      } else {
        frame_bound(f.start);
      }
      switch (f.exclusion) {
        case FrameExclusion::None:
          break;
        case FrameExclusion::CurrentRow:
          out_ += " EXCLUDE CURRENT ROW";
          break;
        case FrameExclusion::Group:
          out_ += " EXCLUDE GROUP";
          break;
        case FrameExclusion::Ties:
          out_ += " EXCLUDE TIES";
          break;
        case FrameExclusion::NoOthers:
          out_ += " EXCLUDE NO OTHERS";
          break;
      }
    }
  }

  void window(const WindowType& w) {
    if (w.name) {
      identifier(*w.name);
      return;
    }
    out_ += '(';
    window_spec(w.spec);
    out_ += ')';
  }

  void call(const CallExpression& c) {
    if (c.odbc) out_ += "{fn ";
    if (c.approximate) out_ += "APPROXIMATE ";
    append_identifiers(out_, c.name.parts_);
    if (c.parameters) arguments(*c.parameters);
    arguments(c.arguments);
    if (!c.keep.empty()) {
      out_ += " KEEP (DENSE_RANK ";
      out_ += c.keep;
      out_ += " ORDER BY ";
      order_items(c.keep_order);
      out_ += ')';
    }
    if (!c.within_group.empty()) {
      out_ += " WITHIN GROUP (ORDER BY ";
      order_items(c.within_group);
      out_ += ')';
    }
    if (c.filter) {
      out_ += " FILTER (WHERE ";
      child(c.filter.get());
      out_ += ')';
    }
    if (c.null_treatment)
      out_ += *c.null_treatment == NullTreatment::IgnoreNulls ? " IGNORE NULLS" : " RESPECT NULLS";
    if (c.over) {
      out_ += " OVER ";
      window(*c.over);
    }
    if (c.odbc) out_ += '}';
  }

  void interval(const IntervalLiteral& i) {
    out_ += "INTERVAL ";
    child(i.value.get());
    if (!i.leading_field.empty()) {
      out_ += ' ';
      out_ += i.leading_field;
      if (i.leading_precision) {
        out_ += '(';
        out_ += std::to_string(*i.leading_precision);
        if (i.last_field.empty() && i.fractional_precision) {
          out_ += ", ";
          out_ += std::to_string(*i.fractional_precision);
        }
        out_ += ')';
      }
    }
    if (!i.last_field.empty()) {
      out_ += " TO ";
      out_ += i.last_field;
      if (i.fractional_precision) {
        out_ += '(';
        out_ += std::to_string(*i.fractional_precision);
        out_ += ')';
      }
    }
  }

  void node(const SqlExpression& e) {
    std::visit([&](const auto& n) { visit(n); }, e.node);
  }

  template <class T>
  void visit(const Boxed<T>& n) {
    visit(*n);
  }
  void visit(const PlainColumn& n) { identifier(n.name); }
  void visit(const QualifiedColumn& n) { append_identifiers(out_, n.parts_); }
  void visit(const LiteralValue& n) { literal(n); }
  void visit(const TypedLiteral& n) {
    append_type(out_, n.type);
    out_ += ' ';
    literal(n.value);
  }
  void visit(const IntervalLiteral& n) { interval(n); }
  void visit(const UnaryOperation& n) { unary(n); }
  void visit(const BinaryOperation& n) {
    // Reached only for an operation without a left operand.
    out_ += infix_text(n.op);
    out_ += ' ';
    child(n.right.get());
  }
  void visit(const CustomOperation& n) {
    if (n.left) {
      child(n.left.get());
      out_ += ' ';
    }
    if (n.operator_syntax) {
      out_ += "OPERATOR(";
      for (const SqlIdentifier& part : n.schema) {
        identifier(part);
        out_ += '.';
      }
      out_ += n.symbol;
      out_ += ')';
    } else {
      out_ += n.symbol;
    }
    out_ += ' ';
    child(n.right.get());
  }
  void visit(const ParenExpression& n) {
    out_ += '(';
    child(n.inner.get());
    out_ += ')';
  }
  void visit(const CastExpression& n) { cast(n); }
  void visit(const CallExpression& n) { call(n); }
  void visit(const CaseExpression& n) {
    out_ += "CASE";
    if (n.operand) {
      out_ += ' ';
      child(n.operand.get());
    }
    for (const WhenBranch& b : n.branches) {
      out_ += " WHEN ";
      child(b.condition.get());
      out_ += " THEN ";
      child(b.result.get());
    }
    if (n.else_result) {
      out_ += " ELSE ";
      child(n.else_result.get());
    }
    out_ += " END";
  }
  void visit(const IsTest& n) {
    child(n.expr.get());
    switch (n.kind) {
      case IsKind::Null:
        out_ += " IS NULL";
        break;
      case IsKind::NotNull:
        out_ += " IS NOT NULL";
        break;
      case IsKind::True:
        out_ += " IS TRUE";
        break;
      case IsKind::NotTrue:
        out_ += " IS NOT TRUE";
        break;
      case IsKind::False:
        out_ += " IS FALSE";
        break;
      case IsKind::NotFalse:
        out_ += " IS NOT FALSE";
        break;
      case IsKind::Unknown:
        out_ += " IS UNKNOWN";
        break;
      case IsKind::NotUnknown:
        out_ += " IS NOT UNKNOWN";
        break;
      case IsKind::DistinctFrom:
        out_ += " IS DISTINCT FROM ";
        child(n.other.get());
        break;
      case IsKind::NotDistinctFrom:
        out_ += " IS NOT DISTINCT FROM ";
        child(n.other.get());
        break;
      case IsKind::Json:
      case IsKind::NotJson:
        out_ += n.kind == IsKind::Json ? " IS JSON" : " IS NOT JSON";
        if (!n.words.empty()) {
          out_ += ' ';
          out_ += n.words.view();
        }
        break;
      case IsKind::Normalized:
      case IsKind::NotNormalized:
        out_ += n.kind == IsKind::Normalized ? " IS " : " IS NOT ";
        if (!n.words.empty()) {
          out_ += n.words.view();
          out_ += ' ';
        }
        out_ += "NORMALIZED";
        break;
      case IsKind::Document:
        out_ += " IS DOCUMENT";
        break;
      case IsKind::NotDocument:
        out_ += " IS NOT DOCUMENT";
        break;
    }
  }
  void visit(const InList& n) {
    child(n.expr.get());
    if (n.global) out_ += " GLOBAL";
    out_ += n.negated ? " NOT IN " : " IN ";
    if (!n.bare) out_ += '(';
    list(n.list);
    if (!n.bare) out_ += ')';
  }
  void visit(const InSubquery& n) {
    child(n.expr.get());
    if (n.global) out_ += " GLOBAL";
    out_ += n.negated ? " NOT IN (" : " IN (";
    query(n.query);
    out_ += ')';
  }
  void visit(const Between& n) {
    child(n.expr.get());
    out_ += n.negated ? " NOT BETWEEN " : " BETWEEN ";
    if (n.symmetric) out_ += "SYMMETRIC ";
    child(n.low.get());
    out_ += " AND ";
    child(n.high.get());
  }
  void visit(const LikeTest& n) {
    child(n.expr.get());
    if (n.negated) out_ += " NOT";
    switch (n.kind) {
      case LikeKind::Like:
        out_ += " LIKE ";
        break;
      case LikeKind::ILike:
        out_ += " ILIKE ";
        break;
      case LikeKind::SimilarTo:
        out_ += " SIMILAR TO ";
        break;
      case LikeKind::RLike:
        out_ += " RLIKE ";
        break;
      case LikeKind::Regexp:
        out_ += " REGEXP ";
        break;
      case LikeKind::Glob:
        out_ += " GLOB ";
        break;
      case LikeKind::Match:
        out_ += " MATCH ";
        break;
      case LikeKind::SoundsLike:
        out_ += " SOUNDS LIKE ";
        break;
    }
    if (n.any) out_ += "ANY ";
    child(n.pattern.get());
    if (n.escape) {
      out_ += " ESCAPE ";
      child(n.escape.get());
    }
  }
  void visit(const QuantifiedComparison& n) {
    child(n.left.get());
    out_ += ' ';
    out_ += infix_text(n.op);
    out_ += n.quantifier == Quantifier::Any   ? " ANY ("
            : n.quantifier == Quantifier::All ? " ALL ("
                                              : " SOME (";
    if (n.query) {
      query(n.query);
    } else {
      child(n.right.get());
    }
    out_ += ')';
  }
  void visit(const CollateExpression& n) {
    child(n.expr.get());
    out_ += " COLLATE ";
    for (std::size_t i = 0; i < n.collation.parts_.size(); ++i) {
      const SqlIdentifier& part = n.collation.parts_[i];
      if (i) out_ += '.';
      if (part.quote == QuoteMark::Single) {
        // A collation written as a string literal is quoted as one.
        out_ += '\'';
        append_quoted(out_, part.text, '\'', options_.backslash_escapes);
        out_ += '\'';
      } else {
        identifier(part);
      }
    }
  }
  void visit(const AtTimeZone& n) {
    child(n.timestamp.get());
    if (!n.zone) {
      out_ += " AT LOCAL";
      return;
    }
    out_ += " AT TIME ZONE ";
    child(n.zone.get());
  }
  void visit(const ExtractExpression& n) {
    out_ += "EXTRACT(";
    out_ += n.field;
    out_ += n.comma_syntax ? ", " : " FROM ";
    child(n.expr.get());
    out_ += ')';
  }
  void visit(const SubstringExpression& n) {
    out_ += "SUBSTRING(";
    child(n.expr.get());
    if (n.from) {
      out_ += n.special_syntax ? " FROM " : ", ";
      child(n.from.get());
    }
    if (n.length) {
      out_ += n.special_syntax ? " FOR " : ", ";
      child(n.length.get());
    }
    if (n.similar) {
      out_ += " SIMILAR ";
      child(n.similar.get());
      out_ += " ESCAPE ";
      child(n.escape.get());
    }
    out_ += ')';
  }
  void visit(const TrimExpression& n) {
    out_ += "TRIM(";
    switch (n.where) {
      case TrimWhere::None:
        break;
      case TrimWhere::Both:
        out_ += "BOTH ";
        break;
      case TrimWhere::Leading:
        out_ += "LEADING ";
        break;
      case TrimWhere::Trailing:
        out_ += "TRAILING ";
        break;
    }
    if (n.what) {
      child(n.what.get());
      out_ += " FROM ";
    } else if (n.where != TrimWhere::None) {
      out_ += "FROM ";
    }
    child(n.expr.get());
    for (const ExprPtr& c : n.characters) {
      out_ += ", ";
      child(c.get());
    }
    out_ += ')';
  }
  void visit(const PositionExpression& n) {
    out_ += "POSITION(";
    child(n.needle.get());
    out_ += " IN ";
    child(n.haystack.get());
    out_ += ')';
  }
  void visit(const OverlayExpression& n) {
    out_ += "OVERLAY(";
    child(n.expr.get());
    out_ += " PLACING ";
    child(n.what.get());
    out_ += " FROM ";
    child(n.from.get());
    if (n.length) {
      out_ += " FOR ";
      child(n.length.get());
    }
    out_ += ')';
  }
  void visit(const ExistsExpression& n) {
    out_ += n.negated ? "NOT EXISTS (" : "EXISTS (";
    query(n.query);
    out_ += ')';
  }
  void visit(const SubqueryExpression& n) {
    out_ += '(';
    query(n.query);
    out_ += ')';
  }
  void visit(const TupleExpression& n) {
    out_ += n.row_keyword ? "ROW(" : "(";
    list(n.items);
    out_ += ')';
  }
  void visit(const ArrayExpression& n) {
    if (n.subquery) {
      out_ += "ARRAY(";
      query(n.subquery);
      out_ += ')';
      return;
    }
    if (n.type) {
      append_type(out_, *n.type);
      out_ += '[';
    } else {
      out_ += n.array_keyword ? "ARRAY[" : "[";
    }
    list(n.items);
    out_ += ']';
  }
  void visit(const SubscriptExpression& n) {
    child(n.expr.get());
    out_ += '[';
    if (!n.slice) {
      child(n.index.get());
      out_ += ']';
      return;
    }
    child(n.lower.get());
    if (n.dash_upper) {
      if (!out_.empty() && out_.back() == ':') out_ += ' ';
      out_ += ":-";
    } else {
      slice_part(n.upper.get());
    }
    if (n.stride) slice_part(n.stride.get());
    out_ += ']';
  }
  // ":" then the bound; a blank keeps ":name" from reading as a placeholder
  // and two colons from reading as "::".
  void slice_part(const SqlExpression* e) {
    if (!out_.empty() && out_.back() == ':') out_ += ' ';
    out_ += ':';
    const std::size_t at = out_.size();
    child(e);
    if (at < out_.size() &&
        (is_symbol_char(out_[at]) || (options_.colon_placeholders && is_word_char(out_[at]))))
      out_.insert(at, 1, ' ');
  }
  void visit(const OuterJoinMark& n) {
    child(n.expr.get());
    out_ += "(+)";
  }
  void visit(const AttributedExpression& n) {
    child(n.expr.get());
    if (!n.interval.empty()) {
      out_ += ' ';
      out_ += n.interval;
    }
    if (n.attributes.empty()) return;
    out_ += " (";
    for (std::size_t i = 0; i < n.attributes.size(); ++i) {
      const DataAttribute& a = n.attributes[i];
      if (i) out_ += ", ";
      if (a.type) append_type(out_, *a.type);
      out_ += a.words;
      if (a.value) {
        out_ += ' ';
        child(a.value.get());
      }
      if (a.name) {
        out_ += ' ';
        identifier(*a.name);
      }
    }
    out_ += ')';
  }
  void visit(const ColonField& n) {
    child(n.expr.get());
    out_ += ':';
    if (!n.field.text.empty() || n.field.quote != QuoteMark::None) identifier(n.field);
  }
  void visit(const NextValueFor& n) {
    out_ += "NEXT VALUE FOR ";
    append_identifiers(out_, n.sequence);
    if (n.over) {
      out_ += " OVER ";
      window(*n.over);
    }
  }
  void visit(const StarReference& n) {
    if (n.expr) {
      child(n.expr.get());
    } else {
      append_identifiers(out_, n.qualifier);
    }
    out_ += ".*";
  }
  void visit(const FieldAccess& n) {
    child(n.expr.get());
    out_ += '.';
    identifier(n.field);
  }
  void visit(const StructLiteral& n) {
    if (n.type) {
      append_type(out_, *n.type);
    } else {
      out_ += "STRUCT";
    }
    out_ += '(';
    for (std::size_t i = 0; i < n.fields.size(); ++i) {
      if (i) out_ += ", ";
      child(n.fields[i].value.get());
      if (n.fields[i].name) {
        out_ += " AS ";
        identifier(*n.fields[i].name);
      }
    }
    out_ += ')';
  }
  void visit(const MatchAgainst& n) {
    out_ += "MATCH (";
    list(n.columns);
    out_ += ") AGAINST (";
    child(n.against.get());
    if (!n.modifier.empty()) {
      out_ += ' ';
      out_ += n.modifier;
    }
    out_ += ')';
  }
  void visit(const MapLiteral& n) {
    out_ += n.map_keyword ? "MAP {" : "{";
    for (std::size_t i = 0; i < n.entries.size(); ++i) {
      if (i) out_ += ", ";
      child(n.entries[i].key.get());
      out_ += ": ";
      child(n.entries[i].value.get());
    }
    out_ += '}';
  }
  void visit(const PositionalColumn& n) { out_ += n.text; }
  void visit(const TernaryExpression& n) {
    child(n.condition.get());
    out_ += " ? ";
    child(n.then_value.get());
    out_ += " : ";
    child(n.else_value.get());
  }
  void visit(const AliasedExpression& n) {
    child(n.expr.get());
    out_ += " AS ";
    identifier(n.alias);
  }
  void visit(const TransformedColumns& n) {
    child(n.columns.get());
    wildcard_options(n.options);
  }

  // What follows a star: ILIKE / LIKE 'p', EXCLUDE, EXCEPT, REPLACE, RENAME
  // and column transformers, each with its leading blank.
  void wildcard_options(const WildcardOptions& o) {
    if (o.ilike) {
      out_ += ' ';
      out_ += o.pattern_words.empty() ? std::string_view("ILIKE") : o.pattern_words;
      out_ += ' ';
      child(o.ilike.get());
    }
    if (!o.exclude.empty()) {
      out_ += " EXCLUDE ";
      if (o.exclude_parenthesized) out_ += '(';
      append_identifiers_list(o.exclude);
      if (o.exclude_parenthesized) out_ += ')';
    }
    if (!o.except.empty()) {
      out_ += " EXCEPT (";
      append_identifiers_list(o.except);
      out_ += ')';
    }
    if (!o.replace.empty()) {
      out_ += " REPLACE (";
      replace_items(o.replace);
      out_ += ')';
    }
    if (!o.rename.empty()) {
      out_ += " RENAME (";
      for (std::size_t i = 0; i < o.rename.size(); ++i) {
        if (i) out_ += ", ";
        identifier(o.rename[i].from);
        out_ += " AS ";
        identifier(o.rename[i].to);
      }
      out_ += ')';
    }
    for (const ColumnTransformer& t : o.transformers) {
      out_ += ' ';
      out_ += t.words;
      out_ += t.parenthesized ? " (" : " ";
      if (t.replace.empty())
        list(t.items);
      else
        replace_items(t.replace);
      if (t.parenthesized) out_ += ')';
    }
  }

  void replace_items(const std::vector<ReplaceItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) out_ += ", ";
      child(items[i].expr.get());
      out_ += " AS ";
      identifier(items[i].alias);
    }
  }
  void visit(const LambdaExpression& n) {
    if (n.keyword) {
      out_ += "lambda ";
      append_identifiers_list(n.params);
      out_ += ": ";
      child(n.body.get());
      return;
    }
    if (n.parenthesized) out_ += '(';
    append_identifiers_list(n.params);
    if (n.parenthesized) out_ += ')';
    out_ += " -> ";
    child(n.body.get());
  }

  void visit(const ListComprehension& n) {
    out_ += '[';
    child(n.result.get());
    out_ += " FOR ";
    append_identifiers_list(n.variables);
    out_ += " IN ";
    child(n.source.get());
    if (n.condition) {
      out_ += " IF ";
      child(n.condition.get());
    }
    out_ += ']';
  }

  void append_identifiers_list(const std::vector<SqlIdentifier>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i) out_ += ", ";
      identifier(ids[i]);
    }
  }

 private:
  std::string& out_;
  const PrintOptions& options_;
};

void append_type_list(std::string& out, const std::vector<SqlType>& types) {
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i) out += ", ";
    append_type(out, types[i]);
  }
}

void append_params(std::string& out, const std::vector<std::string>& params) {
  if (params.empty()) return;
  out += '(';
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) out += ',';
    out += params[i];
  }
  out += ')';
}

}  // namespace

PrintOptions print_options_for(const ParserDialect& dialect) {
  PrintOptions options;
  options.backslash_escapes = dialect.traits().backslash_escapes;
  options.colon_placeholders = dialect.traits().colon_placeholders;
  options.triple_quoted_strings = dialect.traits().triple_quoted_strings;
  return options;
}

void append_identifier(std::string& out, const SqlIdentifier& id) {
  switch (id.quote) {
    case QuoteMark::None:
      out += id.text;
      return;
    case QuoteMark::Double:
      out += '"';
      append_quoted(out, id.text, '"', false);
      out += '"';
      return;
    case QuoteMark::Single:
      out += '\'';
      append_quoted(out, id.text, '\'', false);
      out += '\'';
      return;
    case QuoteMark::Backquote:
      out += '`';
      append_quoted(out, id.text, '`', false);
      out += '`';
      return;
    case QuoteMark::Bracket:
      out += '[';
      append_quoted(out, id.text, ']', false);
      out += ']';
      return;
  }
}

void append_identifiers(std::string& out, const std::vector<SqlIdentifier>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '.';
    append_identifier(out, parts[i]);
  }
}

void append_type(std::string& out, const SqlType& type) {
  with_stack_guard([&] {
    const std::string& type_name = type.spelling.empty() ? type.name : type.spelling;
    switch (type.shape) {
      case TypeShape::Plain:
        out += type_name;
        append_params(out, type.params);
        if (type.is_unsigned) out += " UNSIGNED";
        break;
      case TypeShape::PostfixArray:
        if (!type.elements.empty()) append_type(out, type.elements.front());
        for (const std::string& p : type.params) {
          out += '[';
          out += p;
          out += ']';
        }
        break;
      case TypeShape::AngleArray:
        out += type_name;
        out += '<';
        append_type_list(out, type.elements);
        out += '>';
        break;
      case TypeShape::Struct:
        out += type_name;
        out += type.angle_brackets ? '<' : '(';
        if (type.angle_brackets && type.elements.empty()) out += ' ';  // "<>" reads as one token
        for (std::size_t i = 0; i < type.elements.size(); ++i) {
          if (i) out += ", ";
          if (i < type.field_names.size() &&
              (!type.field_names[i].text.empty() || type.field_names[i].quote != QuoteMark::None)) {
            append_identifier(out, type.field_names[i]);
            out += ' ';
          }
          append_type(out, type.elements[i]);
        }
        out += type.angle_brackets ? '>' : ')';
        break;
      case TypeShape::Map:
        out += type_name;
        out += type.angle_brackets ? '<' : '(';
        append_type_list(out, type.elements);
        out += type.angle_brackets ? '>' : ')';
        break;
      case TypeShape::Wrapped:
        out += type_name;
        out += '(';
        append_type_list(out, type.elements);
        out += ')';
        break;
      case TypeShape::Custom:
        append_identifiers(out, type.custom_name.parts_);
        append_params(out, type.params);
        break;
    }
    if (!type.suffix.empty()) {
      out += ' ';
      out += type.suffix;
    }
  });
}

void append_expr(std::string& out, const SqlExpression& expression, const PrintOptions& options) {
  Printer(out, options).expr(expression);
}

void append_wildcard_options(std::string& out, const WildcardOptions& wildcard,
                             const PrintOptions& options) {
  Printer(out, options).wildcard_options(wildcard);
}

void append_call(std::string& out, const CallExpression& call, const PrintOptions& options) {
  Printer(out, options).call(call);
}

void append_call_arguments(std::string& out, const CallArguments& arguments,
                           const PrintOptions& options) {
  Printer(out, options).arguments(arguments);
}

void append_order_by_items(std::string& out, const std::vector<OrderByItem>& items,
                           const PrintOptions& options) {
  Printer(out, options).order_items(items);
}

void append_window_spec(std::string& out, const WindowSpec& spec, const PrintOptions& options) {
  Printer(out, options).window_spec(spec);
}

void append_window_type(std::string& out, const WindowType& window, const PrintOptions& options) {
  Printer(out, options).window(window);
}

void append_literal(std::string& out, const LiteralValue& literal, const PrintOptions& options) {
  Printer(out, options).literal(literal);
}

std::string render_sql(const SqlExpression& expression) {
  std::string out;
  append_expr(out, expression, PrintOptions{});
  return out;
}

std::string render_sql(const SqlExpression& expression, const ParserDialect& dialect) {
  std::string out;
  append_expr(out, expression, print_options_for(dialect));
  return out;
}

void append_sql(std::string& out, const SqlExpression& expression, const ParserDialect& dialect) {
  append_expr(out, expression, print_options_for(dialect));
}

bool fuses_with_operator(char c) {
  return is_symbol_char(c);
}

std::string render_sql(const SqlIdentifier& identifier) {
  std::string out;
  append_identifier(out, identifier);
  return out;
}

std::string render_sql(const SqlType& type) {
  std::string out;
  append_type(out, type);
  return out;
}

std::string_view infix_text(InfixOperator op) {
  switch (op) {
    case InfixOperator::Plus:
      return "+";
    case InfixOperator::Minus:
      return "-";
    case InfixOperator::Multiply:
      return "*";
    case InfixOperator::Divide:
      return "/";
    case InfixOperator::Modulo:
      return "%";
    case InfixOperator::StringConcat:
      return "||";
    case InfixOperator::Gt:
      return ">";
    case InfixOperator::Lt:
      return "<";
    case InfixOperator::GtEq:
      return ">=";
    case InfixOperator::LtEq:
      return "<=";
    case InfixOperator::Eq:
      return "=";
    case InfixOperator::NotEq:
      return "<>";
    case InfixOperator::Spaceship:
      return "<=>";
    case InfixOperator::And:
      return "AND";
    case InfixOperator::Or:
      return "OR";
    case InfixOperator::Xor:
      return "XOR";
    case InfixOperator::BitwiseOr:
      return "|";
    case InfixOperator::BitwiseAnd:
      return "&";
    case InfixOperator::BitwiseXor:
      return "^";
    case InfixOperator::Power:
      return "**";
    case InfixOperator::ShiftLeft:
      return "<<";
    case InfixOperator::ShiftRight:
      return ">>";
    case InfixOperator::IntegerDivide:
      return "DIV";
    case InfixOperator::DuckIntegerDivide:
      return "//";
    case InfixOperator::MyIntegerMod:
      return "MOD";
    case InfixOperator::PgBitwiseXor:
      return "#";
    case InfixOperator::PgRegexMatch:
      return "~";
    case InfixOperator::PgRegexIMatch:
      return "~*";
    case InfixOperator::PgRegexNotMatch:
      return "!~";
    case InfixOperator::PgRegexNotIMatch:
      return "!~*";
    case InfixOperator::PgLikeMatch:
      return "~~";
    case InfixOperator::PgILikeMatch:
      return "~~*";
    case InfixOperator::PgNotLikeMatch:
      return "!~~";
    case InfixOperator::PgNotILikeMatch:
      return "!~~*";
    case InfixOperator::Arrow:
      return "->";
    case InfixOperator::LongArrow:
      return "->>";
    case InfixOperator::HashArrow:
      return "#>";
    case InfixOperator::HashLongArrow:
      return "#>>";
    case InfixOperator::AtArrow:
      return "@>";
    case InfixOperator::ArrowAt:
      return "<@";
    case InfixOperator::HashMinus:
      return "#-";
    case InfixOperator::AtQuestion:
      return "@?";
    case InfixOperator::AtAt:
      return "@@";
    case InfixOperator::Question:
      return "?";
    case InfixOperator::QuestionAnd:
      return "?&";
    case InfixOperator::QuestionPipe:
      return "?|";
    case InfixOperator::Overlaps:
      return "OVERLAPS";
    case InfixOperator::Assign:
      return ":=";
    case InfixOperator::MemberOf:
      return "MEMBER OF";
  }
  return "?";
}

std::string render_sql(InfixOperator op) {
  return std::string(infix_text(op));
}

std::string render_sql(const CallExpression& call) {
  std::string out;
  append_call(out, call, PrintOptions{});
  return out;
}

}  // namespace dururo::sql
