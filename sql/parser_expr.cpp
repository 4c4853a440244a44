// The expression grammar: scalar expressions of every dialect, data types,
// orderings and window specifications. Binary operators are parsed by
// precedence climbing: a chain of one precedence level is a loop that builds a
// left-deep tree, never one recursion per operator. Every nested step
// (parentheses, subqueries, arguments, CASE, prefix operators) counts against
// the recursion limit and runs under the stack-growth guard.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "sql/json_xml_grammar.h"
#include "sql/parser_internal.h"
#include "sql/printer_internal.h"
#include "sql/query_grammar.h"
#include "sql/stack_guard.h"

namespace dururo::sql {

namespace {

// Binding strength of binary operators, loosest first.
enum Level : int {
  kOr = 1,
  kXor,
  kAnd,
  kNot,
  kCompare,  // = <> < > IS IN LIKE BETWEEN ...
  kBitOr,    // |
  kBitAnd,   // &
  kShift,    // << >>
  kOther,    // || -> ->> ~ @> and the other symbol operators
  kAdd,      // + -
  kMul,      // * / % DIV MOD //
  kCaret,    // ^
  kAtZone,   // AT TIME ZONE
  kPrefix,   // tighter than every binary operator
};

struct SymbolOp {
  std::string_view text;
  InfixOperator op;
  int level;
};

constexpr SymbolOp kSymbolOps[] = {
    {"+", InfixOperator::Plus, kAdd},
    {"-", InfixOperator::Minus, kAdd},
    {"*", InfixOperator::Multiply, kMul},
    {"/", InfixOperator::Divide, kMul},
    {"%", InfixOperator::Modulo, kMul},
    {"//", InfixOperator::DuckIntegerDivide, kMul},
    {"^", InfixOperator::BitwiseXor, kCaret},
    {"**", InfixOperator::Power, kCaret},
    {"^=", InfixOperator::NotEq, kCompare},
    {"||", InfixOperator::StringConcat, kOther},
    {">", InfixOperator::Gt, kCompare},
    {"<", InfixOperator::Lt, kCompare},
    {">=", InfixOperator::GtEq, kCompare},
    {"<=", InfixOperator::LtEq, kCompare},
    {"=", InfixOperator::Eq, kCompare},
    {"==", InfixOperator::Eq, kCompare},
    {"<>", InfixOperator::NotEq, kCompare},
    {"!=", InfixOperator::NotEq, kCompare},
    {"<=>", InfixOperator::Spaceship, kCompare},
    {"|", InfixOperator::BitwiseOr, kBitOr},
    {"&", InfixOperator::BitwiseAnd, kBitAnd},
    {"<<", InfixOperator::ShiftLeft, kShift},
    {">>", InfixOperator::ShiftRight, kShift},
    {"#", InfixOperator::PgBitwiseXor, kOther},
    {"~", InfixOperator::PgRegexMatch, kOther},
    {"~*", InfixOperator::PgRegexIMatch, kOther},
    {"!~", InfixOperator::PgRegexNotMatch, kOther},
    {"!~*", InfixOperator::PgRegexNotIMatch, kOther},
    {"~~", InfixOperator::PgLikeMatch, kOther},
    {"~~*", InfixOperator::PgILikeMatch, kOther},
    {"!~~", InfixOperator::PgNotLikeMatch, kOther},
    {"!~~*", InfixOperator::PgNotILikeMatch, kOther},
    {"->", InfixOperator::Arrow, kOther},
    {"->>", InfixOperator::LongArrow, kOther},
    {"#>", InfixOperator::HashArrow, kOther},
    {"#>>", InfixOperator::HashLongArrow, kOther},
    {"@>", InfixOperator::AtArrow, kOther},
    {"<@", InfixOperator::ArrowAt, kOther},
    {"#-", InfixOperator::HashMinus, kOther},
    {"@?", InfixOperator::AtQuestion, kOther},
    {"@@", InfixOperator::AtAt, kOther},
    {"?", InfixOperator::Question, kOther},
    {"?&", InfixOperator::QuestionAnd, kOther},
    {"?|", InfixOperator::QuestionPipe, kOther},
};

bool is_comparison(InfixOperator op) {
  switch (op) {
    case InfixOperator::Gt:
    case InfixOperator::Lt:
    case InfixOperator::GtEq:
    case InfixOperator::LtEq:
    case InfixOperator::Eq:
    case InfixOperator::NotEq:
      return true;
    default:
      return false;
  }
}

// Accepted type spellings (upper case) and the canonical spelling the printer
// writes. Multi-word spellings are written with single blanks.
struct TypeSpelling {
  std::string_view spelling;
  std::string_view canonical;
};

constexpr TypeSpelling kTypeNames[] = {
    // exact numeric
    {"NUMERIC", "NUMERIC"},
    {"DECIMAL", "DECIMAL"},
    {"BIGNUMERIC", "BIGNUMERIC"},
    {"BIGDECIMAL", "BIGDECIMAL"},
    {"DEC", "DEC"},
    {"NUMBER", "NUMBER"},
    // integers, floats and sign kinds
    {"FLOAT", "FLOAT"},
    {"TINYINT", "TINYINT"},
    {"UTINYINT", "UTINYINT"},
    {"INT2", "INT2"},
    {"SMALLINT", "SMALLINT"},
    {"USMALLINT", "USMALLINT"},
    {"MEDIUMINT", "MEDIUMINT"},
    {"INT", "INT"},
    {"INT4", "INT4"},
    {"INT8", "INT8"},
    {"INT16", "Int16"},
    {"INT32", "Int32"},
    {"INT64", "INT64"},
    {"INT128", "Int128"},
    {"INT256", "Int256"},
    {"INTEGER", "INTEGER"},
    {"HUGEINT", "HUGEINT"},
    {"UHUGEINT", "UHUGEINT"},
    {"UINT8", "UInt8"},
    {"UINT16", "UInt16"},
    {"UINT32", "UInt32"},
    {"UINT64", "UInt64"},
    {"UINT128", "UInt128"},
    {"UINT256", "UInt256"},
    {"BIGINT", "BIGINT"},
    {"UBIGINT", "UBIGINT"},
    {"SIGNED", "SIGNED"},
    {"SIGNED INTEGER", "SIGNED INTEGER"},
    {"SIGNED INT", "SIGNED INTEGER"},
    {"UNSIGNED", "UNSIGNED"},
    {"UNSIGNED INTEGER", "UNSIGNED INTEGER"},
    {"UNSIGNED INT", "UNSIGNED INTEGER"},
    {"FLOAT4", "FLOAT4"},
    {"FLOAT32", "Float32"},
    {"FLOAT64", "FLOAT64"},
    {"REAL", "REAL"},
    {"FLOAT8", "FLOAT8"},
    {"DOUBLE", "DOUBLE"},
    {"DOUBLE PRECISION", "DOUBLE PRECISION"},
    // boolean
    {"BOOLEAN", "BOOLEAN"},
    {"BOOL", "BOOL"},
    // character and binary
    {"CHAR", "CHAR"},
    {"CHARACTER", "CHARACTER"},
    {"VARCHAR", "VARCHAR"},
    {"CHARACTER VARYING", "CHARACTER VARYING"},
    {"CHAR VARYING", "CHAR VARYING"},
    {"NCHAR", "NCHAR"},
    {"NVARCHAR", "NVARCHAR"},
    {"VARCHAR2", "VARCHAR2"},
    {"NVARCHAR2", "NVARCHAR2"},
    {"TEXT", "TEXT"},
    {"TINYTEXT", "TINYTEXT"},
    {"MEDIUMTEXT", "MEDIUMTEXT"},
    {"LONGTEXT", "LONGTEXT"},
    {"STRING", "STRING"},
    {"FIXEDSTRING", "FixedString"},
    {"CLOB", "CLOB"},
    {"NCLOB", "NCLOB"},
    {"BLOB", "BLOB"},
    {"TINYBLOB", "TINYBLOB"},
    {"MEDIUMBLOB", "MEDIUMBLOB"},
    {"LONGBLOB", "LONGBLOB"},
    {"BINARY", "BINARY"},
    {"VARBINARY", "VARBINARY"},
    {"BYTEA", "BYTEA"},
    {"BYTES", "BYTES"},
    {"RAW", "RAW"},
    {"BIT", "BIT"},
    {"BIT VARYING", "BIT VARYING"},
    {"VARBIT", "VARBIT"},
    // date and time
    {"DATE", "DATE"},
    {"DATE32", "Date32"},
    {"TIME", "TIME"},
    {"TIMETZ", "TIMETZ"},
    {"TIMESTAMP", "TIMESTAMP"},
    {"TIMESTAMPTZ", "TIMESTAMPTZ"},
    {"TIMESTAMP_NTZ", "TIMESTAMP_NTZ"},
    {"TIMESTAMP_LTZ", "TIMESTAMP_LTZ"},
    {"TIMESTAMP_TZ", "TIMESTAMP_TZ"},
    {"DATETIME", "DATETIME"},
    {"DATETIME2", "DATETIME2"},
    {"DATETIME64", "DateTime64"},
    {"DATETIMEOFFSET", "DATETIMEOFFSET"},
    {"SMALLDATETIME", "SMALLDATETIME"},
    {"YEAR", "YEAR"},
    {"INTERVAL", "INTERVAL"},
    // documents, identifiers and the rest
    {"JSON", "JSON"},
    {"JSONB", "JSONB"},
    {"UUID", "UUID"},
    {"UNIQUEIDENTIFIER", "UNIQUEIDENTIFIER"},
    {"VARIANT", "VARIANT"},
    {"OBJECT", "OBJECT"},
    {"GEOGRAPHY", "GEOGRAPHY"},
    {"GEOMETRY", "GEOMETRY"},
    {"XML", "XML"},
    {"MONEY", "MONEY"},
    {"SMALLMONEY", "SMALLMONEY"},
    {"INET", "INET"},
    {"CIDR", "CIDR"},
    {"REGCLASS", "REGCLASS"},
    {"OID", "OID"},
};

// Composite type names: their canonical spelling and shape.
struct CompositeName {
  std::string_view spelling;
  std::string_view canonical;
  TypeShape shape;
};

constexpr CompositeName kCompositeNames[] = {
    {"ARRAY", "ARRAY", TypeShape::AngleArray},  // ARRAY<T>; Array(T) is Wrapped
    {"STRUCT", "STRUCT", TypeShape::Struct},
    {"ROW", "ROW", TypeShape::Struct},
    {"TUPLE", "Tuple", TypeShape::Struct},
    {"MAP", "MAP", TypeShape::Map},
    {"NULLABLE", "Nullable", TypeShape::Wrapped},
    {"LOWCARDINALITY", "LowCardinality", TypeShape::Wrapped},
};

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

constexpr std::uint32_t folded_hash(std::string_view words) {
  std::uint32_t h = 2166136261u;
  for (char c : words) {
    h ^= static_cast<unsigned char>(fold_upper(c));
    h *= 16777619u;
  }
  return h;
}

// The type names by hash of their spelling (open addressing, at most half
// full; built at compile time): 1 + index in kTypeNames, 0 for a free slot.
constexpr std::size_t kTypeSlots = 512;
static_assert(std::size(kTypeNames) * 2 <= kTypeSlots);
constexpr std::array<std::uint8_t, kTypeSlots> kTypeTable = [] {
  static_assert(std::size(kTypeNames) < 255);
  std::array<std::uint8_t, kTypeSlots> t{};
  for (std::size_t i = 0; i < std::size(kTypeNames); ++i) {
    std::size_t slot = folded_hash(kTypeNames[i].spelling) & (kTypeSlots - 1);
    while (t[slot] != 0) slot = (slot + 1) & (kTypeSlots - 1);
    t[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return t;
}();

// The type named `words` (ASCII case-insensitively).
const TypeSpelling* find_type_name(std::string_view words) {
  std::size_t slot = folded_hash(words) & (kTypeSlots - 1);
  while (const std::uint8_t entry = kTypeTable[slot]) {
    const TypeSpelling& t = kTypeNames[entry - 1];
    if (compare_folded(words, t.spelling) == 0) return &t;
    slot = (slot + 1) & (kTypeSlots - 1);
  }
  return nullptr;
}

const CompositeName* find_composite(std::string_view upper) {
  for (const CompositeName& c : kCompositeNames)
    if (c.spelling == upper) return &c;
  return nullptr;
}

constexpr std::string_view kIntervalUnits[] = {
    "YEAR",
    "YEARS",
    "MONTH",
    "MONTHS",
    "WEEK",
    "WEEKS",
    "DAY",
    "DAYS",
    "HOUR",
    "HOURS",
    "MINUTE",
    "MINUTES",
    "SECOND",
    "SECONDS",
    "QUARTER",
    "QUARTERS",
    "MILLISECOND",
    "MILLISECONDS",
    "MICROSECOND",
    "MICROSECONDS",
    "NANOSECOND",
    "NANOSECONDS",
    "MILLENNIUM",
    "CENTURY",
    "DECADE",
    "EPOCH",
    "YEAR_MONTH",
    "DAY_HOUR",
    "DAY_MINUTE",
    "DAY_SECOND",
    "DAY_MICROSECOND",
    "HOUR_MINUTE",
    "HOUR_SECOND",
    "HOUR_MICROSECOND",
    "MINUTE_SECOND",
    "MINUTE_MICROSECOND",
    "SECOND_MICROSECOND",
};

// Words that cannot start an expression (clause keywords).
constexpr Keyword kNotAnExpression[] = {
    "SELECT",    "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "LIMIT",   "UNION", "EXCEPT",
    "INTERSECT", "ON",   "JOIN",  "AND",   "OR",    "THEN",   "ELSE",    "END",   "WHEN",
    "AS",        "BY",   "IS",    "IN",    "LIKE",  "ILIKE",  "BETWEEN", "INTO",
};

// Words that may not serve as a bare alias, in every dialect.
constexpr Keyword kReservedForAlias[] = {
    "SELECT",
    "FROM",
    "WHERE",
    "GROUP",
    "HAVING",
    "ORDER",
    "LIMIT",
    "OFFSET",
    "FETCH",
    "UNION",
    "EXCEPT",
    "INTERSECT",
    "JOIN",
    "INNER",
    "LEFT",
    "RIGHT",
    "FULL",
    "CROSS",
    "OUTER",
    "NATURAL",
    "ON",
    "USING",
    "WINDOW",
    "AS",
    "AND",
    "OR",
    "NOT",
    "IS",
    "IN",
    "LIKE",
    "ILIKE",
    "BETWEEN",
    "CASE",
    "WHEN",
    "THEN",
    "ELSE",
    "END",
    "WITH",
    "INTO",
    "VALUES",
    "SET",
    "RETURNING",
    "FOR",
    "TABLESAMPLE",
    "SEMI",
    "ANTI",
    "ASOF",
    "PREWHERE",
    "SETTINGS",
    "CLUSTER",
    "DISTRIBUTE",
    "SORT",
    "MATCH_CONDITION",
    "OVER",
    "APPLY",
};

template <std::size_t N>
bool word_in(std::string_view word, const std::string_view (&table)[N]) {
  for (std::string_view w : table)
    if (ascii_iequals(w, word)) return true;
  return false;
}

// Whether the token is a word listed in `table`.
template <std::size_t N>
bool keyword_in(const Token& token, const Keyword (&table)[N]) {
  if (token.kind != TokenKind::Word || token.keyword == 0) return false;
  for (const Keyword& k : table)
    if (token.keyword == k.id()) return true;
  return false;
}

// Runs one nested parse step: counted against the recursion limit and under
// the stack-growth guard.
template <class F>
decltype(auto) nested(Parser& p, F&& f) {
  Parser::DepthGuard guard(p);
  return with_stack_guard(std::forward<F>(f));
}

class ExprGrammar {
 public:
  explicit ExprGrammar(Parser& p) : p_(p) {}

  ExprPtr expr() {
    return with_stack_guard([&] {
      const std::size_t start = p_.index();
      ExprPtr e = binary(kOr);
      if (p_.traits().ternary_operator && p_.peek_kind(TokenKind::Placeholder) &&
          p_.text(p_.peek()) == "?")
        e = ternary(std::move(e), start);
      return e;
    });
  }

  // An operand of BETWEEN ... AND ...: stops before AND.
  ExprPtr between_bound() {
    return with_stack_guard([&] { return binary(kBitOr); });
  }

  // After "condition": ? a : b, the else branch taking a ternary of its own.
  ExprPtr ternary(ExprPtr condition, std::size_t start) {
    p_.next();  // ?
    return nested(p_, [&] {
      TernaryExpression t;
      t.condition = std::move(condition);
      t.then_value = expr();
      p_.expect_operator(":");
      t.else_value = expr();
      return make_expr(std::move(t), p_.span_from(start));
    });
  }

  // ---- binary operators

  ExprPtr binary(int min_level) {
    const std::size_t start = p_.index();
    ExprPtr left = prefix();
    for (;;) {
      const Token& t = p_.peek();
      if (t.kind == TokenKind::Operator) {
        if (p_.traits().and_symbol && p_.text(t) == "&&") {
          // MySQL: a && b is a AND b.
          if (kAnd < min_level) break;
          p_.next();
          ExprPtr right = binary(kAnd + 1);
          left = make_expr(BinaryOperation{std::move(left), InfixOperator::And, std::move(right)},
                           p_.span_from(start));
          continue;
        }
        const SymbolOp* op = symbol_op(p_.text(t));
        if (!op && is_custom_operator(t)) {
          if (kOther < min_level) break;
          left = custom_operation(std::move(left), start);
          continue;
        }
        if (!op || op->level < min_level) break;
        p_.next();
        if (is_comparison(op->op) && p_.peek_any_keyword({"ANY", "ALL", "SOME"}) &&
            p_.peek_kind(TokenKind::LParen, 1)) {
          left = quantified(std::move(left), op->op, start);
          continue;
        }
        ExprPtr right = binary(op->level + 1);
        left = make_expr(BinaryOperation{std::move(left), op->op, std::move(right)},
                         p_.span_from(start));
        continue;
      }
      if (t.kind == TokenKind::Placeholder && p_.text(t) == "?" && p_.traits().json_operators) {
        // "?" stands between two operands: the JSON key-exists operator.
        if (kOther < min_level) break;
        p_.next();
        ExprPtr right = binary(kOther + 1);
        left =
            make_expr(BinaryOperation{std::move(left), InfixOperator::Question, std::move(right)},
                      p_.span_from(start));
        continue;
      }
      if (t.kind != TokenKind::Word) break;
      if (operator_name_follows()) {
        if (kOther < min_level) break;
        left = custom_operation(std::move(left), start);
        continue;
      }
      const auto is = [&](Keyword k) { return t.keyword == k.id(); };
      int level = 0;
      InfixOperator op = InfixOperator::And;
      if (is("AND")) {
        level = kAnd;
      } else if (is("OR")) {
        level = kOr, op = InfixOperator::Or;
      } else if (is("XOR")) {
        level = kXor, op = InfixOperator::Xor;
      } else if (is("DIV") && p_.traits().div_keyword) {
        level = kMul, op = InfixOperator::IntegerDivide;
      } else if (is("MOD") && p_.traits().mod_keyword) {
        level = kMul, op = InfixOperator::MyIntegerMod;
      } else if (is("OVERLAPS")) {
        level = kOther, op = InfixOperator::Overlaps;
      } else if (p_.traits().member_of && p_.peek_word("MEMBER") && p_.peek_word("OF", 1) &&
                 p_.peek_kind(TokenKind::LParen, 2)) {
        // x MEMBER OF (json_array): the array stays parenthesised.
        if (kCompare < min_level) break;
        p_.next();
        p_.next();
        ExprPtr right = binary(kCompare + 1);
        left =
            make_expr(BinaryOperation{std::move(left), InfixOperator::MemberOf, std::move(right)},
                      p_.span_from(start));
        continue;
      } else if (p_.traits().at_local && is("AT") && p_.peek_keyword("LOCAL", 1)) {
        if (kAtZone < min_level) break;
        p_.next();
        p_.next();
        left = make_expr(AtTimeZone{std::move(left), nullptr}, p_.span_from(start));
        continue;
      } else if (is("AT") && p_.peek_keyword("TIME", 1) && p_.peek_keyword("ZONE", 2)) {
        if (kAtZone < min_level) break;
        p_.consume_keywords({"AT", "TIME", "ZONE"});
        ExprPtr zone = binary(kAtZone + 1);
        left = make_expr(AtTimeZone{std::move(left), std::move(zone)}, p_.span_from(start));
        continue;
      } else if (kCompare >= min_level) {
        ExprPtr tested = comparison_keyword(left, start);
        if (!tested) break;
        left = std::move(tested);
        continue;
      } else {
        break;
      }
      if (level < min_level) break;
      p_.next();
      ExprPtr right = binary(level + 1);
      left = make_expr(BinaryOperation{std::move(left), op, std::move(right)}, p_.span_from(start));
    }
    return left;
  }

  const SymbolOp* symbol_op(std::string_view text) const {
    for (const SymbolOp& s : kSymbolOps)
      if (s.text == text) return &s;
    return nullptr;
  }

  // IS, [NOT] IN / BETWEEN / LIKE and friends after `left`; null when the
  // next words are none of these (left is then untouched).
  ExprPtr comparison_keyword(ExprPtr& left, std::size_t start) {
    if (((p_.traits().postfix_null_tests || p_.traits().isnull_notnull) &&
         (p_.peek_word("ISNULL") || p_.peek_word("NOTNULL"))) ||
        (p_.traits().postfix_null_tests && p_.peek_keyword("NOT") && p_.peek_keyword("NULL", 1))) {
      // a ISNULL, a NOTNULL, a NOT NULL: the same tests as IS [NOT] NULL.
      IsTest test;
      test.kind = p_.peek_word("ISNULL") ? IsKind::Null : IsKind::NotNull;
      if (p_.peek_keyword("NOT")) p_.next();
      p_.next();
      test.expr = std::move(left);
      return make_expr(std::move(test), p_.span_from(start));
    }
    if (p_.peek_keyword("IS")) {
      p_.next();
      IsTest test;
      const bool negated = p_.consume_keyword("NOT");
      if (p_.consume_keyword("NULL")) {
        test.kind = negated ? IsKind::NotNull : IsKind::Null;
      } else if (p_.consume_keyword("TRUE")) {
        test.kind = negated ? IsKind::NotTrue : IsKind::True;
      } else if (p_.consume_keyword("FALSE")) {
        test.kind = negated ? IsKind::NotFalse : IsKind::False;
      } else if (p_.consume_keyword("UNKNOWN")) {
        test.kind = negated ? IsKind::NotUnknown : IsKind::Unknown;
      } else if (p_.consume_keywords({"DISTINCT", "FROM"})) {
        test.kind = negated ? IsKind::NotDistinctFrom : IsKind::DistinctFrom;
        test.other = binary(kCompare + 1);
      } else if (p_.traits().json_xml_functions && p_.consume_word("JSON")) {
        test.kind = negated ? IsKind::NotJson : IsKind::Json;
        test.words = is_json_words();
      } else if (p_.traits().json_xml_functions && p_.consume_word("DOCUMENT")) {
        test.kind = negated ? IsKind::NotDocument : IsKind::Document;
      } else if (p_.traits().is_normalized && normal_form_at()) {
        test.kind = negated ? IsKind::NotNormalized : IsKind::Normalized;
        if (!p_.peek_word("NORMALIZED")) test.words = ascii_upper(p_.text(p_.next()));
        p_.next();  // NORMALIZED
      } else if (p_.traits().is_comparison) {
        // a IS b compares as IS NOT DISTINCT FROM does (SQLite).
        test.kind = negated ? IsKind::DistinctFrom : IsKind::NotDistinctFrom;
        test.other = binary(kCompare + 1);
      } else {
        p_.fail_expected("NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM after IS");
      }
      test.expr = std::move(left);
      return make_expr(std::move(test), p_.span_from(start));
    }
    if (p_.traits().global_in && p_.peek_keyword("GLOBAL")) {
      const std::size_t g = p_.peek_keyword("NOT", 1) ? 2 : 1;
      if (!p_.peek_keyword("IN", g)) return nullptr;
      p_.rewind(p_.index() + g + 1);
      ExprPtr e = in_tail(std::move(left), g == 2, start);
      if (auto* in = e->as<InList>()) in->global = true;
      if (auto* in = e->as<InSubquery>()) in->global = true;
      return e;
    }
    const std::size_t n = p_.peek_keyword("NOT") ? 1 : 0;
    const bool negated = n == 1;
    if (p_.peek_keyword("IN", n)) {
      p_.rewind(p_.index() + n + 1);
      return in_tail(std::move(left), negated, start);
    }
    if (p_.peek_keyword("BETWEEN", n)) {
      p_.rewind(p_.index() + n + 1);
      Between b;
      b.expr = std::move(left);
      b.negated = negated;
      b.symmetric = p_.traits().between_symmetric && p_.consume_word("SYMMETRIC");
      b.low = binary(kBitOr);
      p_.expect_keyword("AND");
      b.high = binary(kBitOr);
      return make_expr(std::move(b), p_.span_from(start));
    }
    LikeKind kind;
    std::size_t words = 1;
    if (p_.peek_keyword("LIKE", n)) {
      kind = LikeKind::Like;
    } else if (p_.peek_keyword("ILIKE", n)) {
      kind = LikeKind::ILike;
    } else if (p_.peek_keyword("SIMILAR", n) && p_.peek_keyword("TO", n + 1)) {
      kind = LikeKind::SimilarTo;
      words = 2;
    } else if (p_.peek_keyword("RLIKE", n)) {
      kind = LikeKind::RLike;
    } else if (p_.peek_keyword("REGEXP", n)) {
      kind = LikeKind::Regexp;
    } else if (p_.peek_keyword("GLOB", n)) {
      kind = LikeKind::Glob;
    } else if (p_.traits().match_operator && p_.peek_word("MATCH", n)) {
      kind = LikeKind::Match;
    } else if (p_.traits().sounds_like && !negated && p_.peek_word("SOUNDS", n) &&
               p_.peek_keyword("LIKE", n + 1)) {
      kind = LikeKind::SoundsLike;
      words = 2;
    } else {
      return nullptr;
    }
    p_.rewind(p_.index() + n + words);
    LikeTest like;
    like.expr = std::move(left);
    like.negated = negated;
    like.kind = kind;
    if (p_.peek_keyword("ANY") && p_.peek_kind(TokenKind::LParen, 1)) {
      p_.next();
      like.any = true;
      like.pattern = prefix();
    } else {
      like.pattern = binary(kBitOr);
    }
    if (p_.consume_keyword("ESCAPE")) like.escape = prefix();
    return make_expr(std::move(like), p_.span_from(start));
  }

  // After IS [NOT] JSON: [VALUE|ARRAY|OBJECT|SCALAR] [WITH|WITHOUT UNIQUE [KEYS]].
  std::string is_json_words() {
    std::string words;
    for (std::string_view w : {"VALUE", "ARRAY", "OBJECT", "SCALAR"}) {
      if (p_.consume_word(w)) {
        words = w;
        break;
      }
    }
    if ((p_.peek_keyword("WITH") || p_.peek_word("WITHOUT")) && p_.peek_word("UNIQUE", 1)) {
      if (!words.empty()) words += ' ';
      words += ascii_upper(p_.text(p_.next()));
      p_.next();
      words += " UNIQUE";
      if (p_.consume_word("KEYS")) words += " KEYS";
    }
    return words;
  }

  // [NFC|NFD|NFKC|NFKD] NORMALIZED at the cursor.
  bool normal_form_at() const {
    if (p_.peek_word("NORMALIZED")) return true;
    for (std::string_view form : {"NFC", "NFD", "NFKC", "NFKD"}) {
      if (p_.peek_word(form) && p_.peek_word("NORMALIZED", 1)) return true;
    }
    return false;
  }

  // After [NOT] IN.
  ExprPtr in_tail(ExprPtr left, bool negated, std::size_t start) {
    const bool names_table =
        p_.traits().in_table_names &&
        (p_.peek_kind(TokenKind::Word) || p_.peek_kind(TokenKind::QuotedIdentifier));
    if ((p_.traits().in_without_parentheses && !p_.peek_kind(TokenKind::LParen)) || names_table ||
        (p_.traits().in_unnest && p_.peek_word("UNNEST") && p_.peek_kind(TokenKind::LParen, 1))) {
      // x IN t, x IN tuple(1, 2), x IN schema.t, x IN f(1), x IN UNNEST(a): one operand
      InList in;
      in.expr = std::move(left);
      in.negated = negated;
      in.bare = true;
      in.list.push_back(nested(p_, [&] { return prefix(); }));
      return make_expr(std::move(in), p_.span_from(start));
    }
    p_.expect_kind(TokenKind::LParen, "(");
    return nested(p_, [&]() -> ExprPtr {
      if (QueryPtr q = maybe_subquery()) {
        return make_expr(InSubquery{std::move(left), negated, std::move(q), false},
                         p_.span_from(start));
      }
      const std::size_t mark = p_.index();
      InList in;
      in.negated = negated;
      if (!p_.peek_kind(TokenKind::RParen)) in.list = expr_list();
      if (in.list.size() == 1) {
        if (QueryPtr q = query_after(*in.list.front(), mark))
          return make_expr(InSubquery{std::move(left), negated, std::move(q), false},
                           p_.span_from(start));
      }
      in.expr = std::move(left);
      p_.expect_kind(TokenKind::RParen, ")");
      return make_expr(std::move(in), p_.span_from(start));
    });
  }

  // VALUES (...) or TABLE name at the cursor, where the dialect has them as
  // subqueries.
  bool values_or_table_query() const {
    if (!p_.traits().values_subqueries) return false;
    if (p_.peek_keyword("VALUES")) return p_.peek_kind(TokenKind::LParen, 1);
    return p_.peek_keyword("TABLE") &&
           (p_.peek_kind(TokenKind::Word, 1) || p_.peek_kind(TokenKind::QuotedIdentifier, 1));
  }

  // A query right after an opening parenthesis that holds SELECT or WITH
  // directly, with its closing parenthesis consumed; null otherwise.
  QueryPtr maybe_subquery() {
    if (!p_.peek_keyword("SELECT") && !p_.peek_with_clause() && !values_or_table_query())
      return nullptr;
    QueryPtr q = p_.parse_query();
    p_.expect_kind(TokenKind::RParen, ")");
    return q;
  }

  // A parenthesis whose content starts with a parenthesised query is read as
  // an expression first ("((SELECT 1) + 1)"). When that first expression is
  // a subquery that goes on with a set operation or an ordering
  // ("((SELECT 1) UNION (SELECT 2))"), the content is one query: it is read
  // again from `mark`, just after the opening parenthesis, as a query, with
  // its closing parenthesis. Null when the content is no such query. Each
  // parenthesis is read at most twice, so nesting costs no backtracking
  // beyond that.
  QueryPtr query_after(const SqlExpression& first, std::size_t mark) {
    const SqlExpression* e = &first;
    while (auto* p = e->as<ParenExpression>()) e = p->inner.get();
    if (!e || !e->is<SubqueryExpression>()) return nullptr;
    if (!p_.peek_any_keyword(
            {"UNION", "EXCEPT", "INTERSECT", "MINUS", "ORDER", "LIMIT", "OFFSET", "FETCH"}))
      return nullptr;
    p_.rewind(mark);
    QueryPtr q = p_.parse_query();
    p_.expect_kind(TokenKind::RParen, ")");
    return q;
  }

  ExprPtr quantified(ExprPtr left, InfixOperator op, std::size_t start) {
    QuantifiedComparison q;
    q.left = std::move(left);
    q.op = op;
    if (p_.consume_keyword("ANY")) {
      q.quantifier = Quantifier::Any;
    } else if (p_.consume_keyword("ALL")) {
      q.quantifier = Quantifier::All;
    } else {
      p_.expect_keyword("SOME");
      q.quantifier = Quantifier::Some;
    }
    p_.expect_kind(TokenKind::LParen, "(");
    nested(p_, [&] {
      q.query = maybe_subquery();
      if (!q.query) {
        const std::size_t mark = p_.index();
        q.right = expr();
        q.query = query_after(*q.right, mark);
        if (q.query) {
          q.right.reset();
        } else {
          p_.expect_kind(TokenKind::RParen, ")");
        }
      }
    });
    return make_expr(std::move(q), p_.span_from(start));
  }

  // ---- prefix operators

  ExprPtr prefix() {
    const std::size_t start = p_.index();
    const Token& t = p_.peek();
    if (t.kind == TokenKind::Operator && !colon_parameter_follows()) {
      const std::string_view s = p_.text(t);
      if (s == "#" && p_.traits().positional_columns && p_.peek_kind(TokenKind::Number, 1) &&
          p_.peek(1).offset == t.end()) {
        // #1: the first column
        p_.next();
        const Token& n = p_.next();
        return postfix(
            make_expr(PositionalColumn{"#" + std::string(p_.text(n))}, p_.span_from(start)), start);
      }
      UnaryOperator op;
      if (s == "-") {
        op = UnaryOperator::Minus;
      } else if (s == "+") {
        op = UnaryOperator::Plus;
      } else if (s == "~") {
        op = UnaryOperator::BitwiseNot;
      } else if (s == "|/") {
        op = UnaryOperator::PgSquareRoot;
      } else if (s == "||/") {
        op = UnaryOperator::PgCubeRoot;
      } else if (s == "!!") {
        op = UnaryOperator::PgPrefixFactorial;
      } else if (s == "@" && p_.traits().pg_operators) {
        op = UnaryOperator::PgAbs;
      } else if (is_custom_prefix_operator(t)) {
        return custom_operation(nullptr, start);
      } else {
        p_.fail_expected("an expression");
      }
      p_.next();
      ExprPtr operand = nested(p_, [&] { return prefix(); });
      return make_expr(UnaryOperation{op, std::move(operand)}, p_.span_from(start));
    }
    if (operator_name_follows()) return custom_operation(nullptr, start);
    if (p_.traits().connect_by && (p_.peek_word("PRIOR") || p_.peek_word("CONNECT_BY_ROOT")) &&
        ((p_.peek_kind(TokenKind::Word, 1) && !p_.is_reserved_for_alias(p_.peek(1))) ||
         p_.peek_kind(TokenKind::QuotedIdentifier, 1) || p_.peek_kind(TokenKind::LParen, 1))) {
      const UnaryOperator op =
          p_.peek_word("PRIOR") ? UnaryOperator::Prior : UnaryOperator::ConnectByRoot;
      p_.next();
      ExprPtr operand = nested(p_, [&] { return prefix(); });
      return make_expr(UnaryOperation{op, std::move(operand)}, p_.span_from(start));
    }
    if (p_.peek_keyword("NOT")) {
      p_.next();
      if (p_.peek_keyword("EXISTS") && p_.peek_kind(TokenKind::LParen, 1)) {
        ExprPtr e = exists(start + 1);
        e->as<ExistsExpression>()->negated = true;
        e->span = p_.span_from(start);
        return e;
      }
      ExprPtr operand = nested(p_, [&] { return binary(kCompare); });
      return make_expr(UnaryOperation{UnaryOperator::Not, std::move(operand)}, p_.span_from(start));
    }
    return postfix(primary(), start);
  }

  // ---- operators known by their text alone

  // An operator token that no built-in operator matches, where the dialect
  // keeps such operators by their text.
  // An operator that may stand before its operand: any but the one-character
  // arithmetic and comparison signs.
  bool is_custom_prefix_operator(const Token& t) const {
    if (!p_.traits().custom_operators || t.kind != TokenKind::Operator) return false;
    const std::string_view s = p_.text(t);
    if (s.size() == 1 && std::string_view("+-*/%^<>=").find(s[0]) != std::string_view::npos)
      return false;
    return s != "=>" && s != ":=" && s != ":" && s != "::";
  }

  bool is_custom_operator(const Token& t) const {
    if (!p_.traits().custom_operators || t.kind != TokenKind::Operator) return false;
    const std::string_view s = p_.text(t);
    return s != "=>" && s != ":=" && s != ":" && s != "::" && !symbol_op(s);
  }

  // OPERATOR ( at the cursor, where the dialect has OPERATOR(schema.op).
  bool operator_name_follows() const {
    return p_.traits().custom_operators && p_.peek_word("OPERATOR") &&
           p_.peek_kind(TokenKind::LParen, 1);
  }

  // The operator at the cursor (a custom operator token or OPERATOR(...))
  // and its right operand; `left` is null for a prefix operator, whose
  // operand takes every tighter operator as PostgreSQL's does.
  ExprPtr custom_operation(ExprPtr left, std::size_t start) {
    CustomOperation c;
    c.left = std::move(left);
    if (p_.peek_kind(TokenKind::Word)) {
      c.operator_syntax = true;
      p_.next();  // OPERATOR
      p_.next();  // (
      while (!p_.peek_kind(TokenKind::Operator)) {
        if (!p_.peek_kind(TokenKind::Word) && !p_.peek_kind(TokenKind::QuotedIdentifier))
          p_.fail_expected("an operator");
        c.schema.push_back(identifier());
        p_.expect_kind(TokenKind::Period, ".");
      }
      c.symbol = p_.text(p_.next());
      p_.expect_kind(TokenKind::RParen, ")");
    } else {
      c.symbol = p_.text(p_.next());
    }
    c.right = nested(p_, [&] { return binary(kOther + 1); });
    return make_expr(std::move(c), p_.span_from(start));
  }

  // ---- postfix forms: ::type, [subscript], .field, COLLATE

  ExprPtr postfix(ExprPtr e, std::size_t start) {
    for (;;) {
      if (p_.peek_operator("::")) {
        p_.next();
        CastExpression c;
        c.form = CastForm::DoubleColon;
        c.expr = std::move(e);
        c.type = data_type();
        e = make_expr(std::move(c), p_.span_from(start));
      } else if (p_.peek_kind(TokenKind::LBracket) && p_.traits().subscripts) {
        p_.next();
        e = nested(p_, [&] { return subscript(std::move(e), start); });
      } else if (p_.traits().star_references && p_.peek_kind(TokenKind::Period) &&
                 p_.peek_operator("*", 1) &&
                 (takes_field_access(*e) || e->is<PlainColumn>() || e->is<QualifiedColumn>())) {
        // (expr).* and t.*: every field of a row value
        p_.next();
        p_.next();
        StarReference r;
        if (auto* c = e->as<PlainColumn>()) {
          r.qualifier.push_back(std::move(c->name));
        } else if (auto* q = e->as<QualifiedColumn>()) {
          r.qualifier = std::move(q->parts_);
        } else {
          r.expr = std::move(e);
        }
        e = make_expr(std::move(r), p_.span_from(start));
      } else if (p_.peek_kind(TokenKind::Period) && takes_field_access(*e) &&
                 field_name_follows()) {
        p_.next();
        e = field_access(std::move(e), start);
      } else if (p_.traits().colon_paths && p_.peek_operator(":") && takes_colon_path(*e) &&
                 ((p_.peek_kind(TokenKind::Word, 1) && !p_.is_reserved_for_alias(p_.peek(1))) ||
                  p_.peek_kind(TokenKind::QuotedIdentifier, 1) ||
                  p_.peek_kind(TokenKind::LBracket, 1))) {
        p_.next();
        ColonField f;
        f.expr = std::move(e);
        if (!p_.peek_kind(TokenKind::LBracket)) f.field = identifier();
        e = make_expr(std::move(f), p_.span_from(start));
      } else if (attributes_follow() || interval_qualifier_follows(*e)) {
        e = attributed(std::move(e), start);
      } else if ((e->is<PlainColumn>() || e->is<QualifiedColumn>()) && outer_join_mark_follows()) {
        p_.next();
        p_.next();
        p_.next();
        e = make_expr(OuterJoinMark{std::move(e)}, p_.span_from(start));
      } else if (p_.traits().tuple_index && p_.peek_kind(TokenKind::Period) &&
                 p_.peek_kind(TokenKind::Number, 1) && p_.peek(1).offset == p_.peek().end() &&
                 tuple_index_follows()) {
        // t.1, f(x).2.1: tuple elements by position; t.1.name reads "1." as
        // one number, the name after it selecting a field of the element
        p_.next();
        const Token& n = p_.next();
        std::string_view digits = p_.text(n);
        const bool field_follows = digits.back() == '.';
        if (field_follows) digits.remove_suffix(1);
        std::size_t from = 0;
        while (from <= digits.size()) {
          std::size_t dot = digits.find('.', from);
          if (dot == std::string_view::npos) dot = digits.size();
          FieldAccess f;
          f.expr = std::move(e);
          f.field = SqlIdentifier{std::string(digits.substr(from, dot - from)), QuoteMark::None,
                                  p_.span_of(n)};
          e = make_expr(std::move(f), p_.span_from(start));
          from = dot + 1;
        }
        if (field_follows) e = field_access(std::move(e), start);
      } else if (p_.traits().column_transformers && grammar::column_transformer_at(p_) &&
                 is_columns_call(*e)) {
        TransformedColumns t;
        t.columns = std::move(e);
        grammar::parse_column_transformers(p_, t.options);
        e = make_expr(std::move(t), p_.span_from(start));
      } else if (p_.peek_keyword("COLLATE")) {
        p_.next();
        CollateExpression c;
        c.expr = std::move(e);
        if (p_.peek_kind(TokenKind::String)) {
          const Token& s = p_.next();
          c.collation.parts_.push_back(
              SqlIdentifier{std::string(p_.text(s)), QuoteMark::Single, p_.span_of(s)});
        } else {
          c.collation.parts_ = dotted_identifiers();
        }
        e = make_expr(std::move(c), p_.span_from(start));
      } else {
        return e;
      }
    }
  }

  // After a period: tuple indexes ("1", "1.2"), or indexes and a dot glued
  // to the field name after them ("1." then "name").
  bool tuple_index_follows() const {
    std::string_view text = p_.text(p_.peek(1));
    if (tuple_index_text(text)) return true;
    if (!text.ends_with('.')) return false;
    text.remove_suffix(1);
    return tuple_index_text(text) &&
           (p_.peek_kind(TokenKind::Word, 2) || p_.peek_kind(TokenKind::QuotedIdentifier, 2)) &&
           p_.peek(2).offset == p_.peek(1).end();
  }

  // Digits, or digits separated by single dots: "1", "1.2".
  static bool tuple_index_text(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    for (char c : text)
      if (!(c >= '0' && c <= '9') && c != '.') return false;
    return true;
  }

  static bool is_columns_call(const SqlExpression& e) {
    const auto* c = e.as<CallExpression>();
    return c != nullptr && c->name.parts_.size() == 1 &&
           c->name.parts_[0].quote == QuoteMark::None &&
           ascii_iequals(c->name.parts_[0].text, "COLUMNS") && !c->over;
  }

  // After a period: a name that selects a field of a row value.
  bool field_name_follows() const {
    return p_.peek_kind(TokenKind::Word, 1) || p_.peek_kind(TokenKind::QuotedIdentifier, 1);
  }

  // `.field` after `e`, the period already read.
  ExprPtr field_access(ExprPtr e, std::size_t start) {
    FieldAccess f;
    f.expr = std::move(e);
    f.field = identifier();
    return make_expr(std::move(f), p_.span_from(start));
  }

  // A column as the target of an assignment or an insert, with subscripts
  // and fields below it: a, t.c, a[2], a[1:2][3], c.f[1].g. No operator.
  ExprPtr target() {
    const std::size_t start = p_.index();
    std::vector<SqlIdentifier> parts = dotted_identifiers();
    ExprPtr e = parts.size() == 1
                    ? make_expr(PlainColumn{std::move(parts.front())}, p_.span_from(start))
                    : make_expr(QualifiedColumn{std::move(parts)}, p_.span_from(start));
    for (;;) {
      if (p_.peek_kind(TokenKind::LBracket)) {
        p_.next();
        e = nested(p_, [&] { return subscript(std::move(e), start); });
      } else if (e->is<SubscriptExpression>() && p_.peek_kind(TokenKind::Period) &&
                 field_name_follows()) {
        p_.next();
        e = field_access(std::move(e), start);
      } else {
        return e;
      }
    }
  }

  // Bases that a ".field" may follow: those that end in a closing mark.
  // (A column absorbs its dots itself; after a literal, INTERVAL or a "::"
  // cast the dot would be read back differently.)
  static bool takes_field_access(const SqlExpression& e) {
    if (auto* c = e.as<CastExpression>()) return c->form != CastForm::DoubleColon;
    if (auto* v = e.as<LiteralValue>())
      return v->kind == LiteralKind::Placeholder && v->text.starts_with('$');
    return e.is<ParenExpression>() || e.is<CallExpression>() || e.is<SubscriptExpression>() ||
           e.is<FieldAccess>() || e.is<SubqueryExpression>() || e.is<StructLiteral>() ||
           e.is<ArrayExpression>() || e.is<MapLiteral>() || e.is<TupleExpression>() ||
           e.is<ColonField>();
  }

  // Bases that a ":field" may follow: columns, $1, and what ends in a
  // closing mark or a path step. Never a literal, so {'k': v} keeps its key.
  static bool takes_colon_path(const SqlExpression& e) {
    if (auto* v = e.as<LiteralValue>())
      return v->kind == LiteralKind::Placeholder && v->text.starts_with('$');
    return e.is<PlainColumn>() || e.is<QualifiedColumn>() || e.is<ColonField>() ||
           e.is<FieldAccess>() || e.is<SubscriptExpression>() || e.is<CallExpression>() ||
           e.is<ParenExpression>();
  }

  // After "[".
  ExprPtr subscript(ExprPtr base, std::size_t start) {
    SubscriptExpression s;
    s.expr = std::move(base);
    ExprPtr first;
    if (!p_.peek_operator(":")) first = expr();
    if (p_.consume_operator(":")) {
      s.slice = true;
      s.lower = std::move(first);
      if (p_.traits().slice_dash && p_.peek_operator("-") && p_.peek_operator(":", 1)) {
        p_.next();
        s.dash_upper = true;
      } else if (!p_.peek_operator(":") && !p_.peek_kind(TokenKind::RBracket)) {
        s.upper = expr();
      }
      if (p_.consume_operator(":")) s.stride = expr();
    } else {
      s.index = std::move(first);
    }
    p_.expect_kind(TokenKind::RBracket, "]");
    return make_expr(std::move(s), p_.span_from(start));
  }

  // ---- primaries

  ExprPtr primary() {
    const std::size_t start = p_.index();
    const Token& t = p_.peek();
    switch (t.kind) {
      case TokenKind::Number:
        p_.next();
        return make_expr(number_literal(p_.text(t)), p_.span_from(start));
      case TokenKind::String:
        p_.next();
        return make_expr(continued_string(t), p_.span_from(start));
      case TokenKind::Placeholder: {
        p_.next();
        LiteralValue v;
        v.kind = LiteralKind::Placeholder;
        v.text = p_.text(t);
        ExprPtr variable = make_expr(std::move(v), p_.span_from(start));
        if (p_.traits().variable_assignment && p_.peek_operator(":=")) {
          // @v := expr assigns and yields the value; the value takes every
          // operator that follows.
          p_.next();
          ExprPtr value = nested(p_, [&] { return expr(); });
          return make_expr(
              BinaryOperation{std::move(variable), InfixOperator::Assign, std::move(value)},
              p_.span_from(start));
        }
        return variable;
      }
      case TokenKind::LParen:
        return parenthesized();
      case TokenKind::LBracket:
        if (!p_.traits().array_brackets) break;
        p_.next();
        return nested(p_, [&] { return array_items(false, start); });
      case TokenKind::LBrace:
        if (p_.traits().odbc_fn_calls && p_.peek_keyword("fn", 1)) return odbc_call();
        if (p_.traits().brace_parameters && p_.peek_kind(TokenKind::Word, 1) &&
            p_.peek_operator(":", 2))
          return brace_parameter();
        if (p_.traits().dict_literals) {
          p_.next();
          return nested(p_, [&] { return map_entries(false, start); });
        }
        break;
      case TokenKind::QuotedIdentifier:
        // "char" 'a': a typed literal whose type name is quoted
        if (p_.traits().typed_literal_any_type && !p_.peek_kind(TokenKind::LParen, 1)) {
          if (ExprPtr lit = any_type_literal()) return lit;
        }
        return name_or_call();
      case TokenKind::Word:
        return word_primary();
      case TokenKind::Operator:
        if (colon_parameter_follows()) {
          // :name, a named parameter marker where ":" is no placeholder
          // character of its own (it starts semi-structured paths).
          p_.next();
          const Token& name = p_.next();
          LiteralValue v;
          v.kind = LiteralKind::Placeholder;
          v.text = ":" + std::string(p_.text(name));
          return make_expr(std::move(v), p_.span_from(start));
        }
        if (p_.text(t) == "?" && p_.traits().question_placeholders) {
          p_.next();
          LiteralValue v;
          v.kind = LiteralKind::Placeholder;
          v.text = p_.text(t);
          return make_expr(std::move(v), p_.span_from(start));
        }
        break;
      default:
        break;
    }
    p_.fail_expected("an expression");
  }

  // {name:Type}, a query parameter: kept as written.
  ExprPtr brace_parameter() {
    const std::size_t start = p_.index();
    const std::size_t from = p_.peek().offset;
    p_.next();  // {
    p_.next();  // name
    p_.next();  // :
    nested(p_, [&] { data_type(); });
    p_.expect_kind(TokenKind::RBrace, "}");
    LiteralValue v;
    v.kind = LiteralKind::Placeholder;
    v.text = p_.source().substr(from, p_.previous().end() - from);
    return make_expr(std::move(v), p_.span_from(start));
  }

  LiteralValue number_literal(std::string_view text) {
    LiteralValue v;
    v.text = text;
    // A trailing L marks a long integer (Hive's 1L); the text keeps the digits.
    if (text.size() > 1 && (text.back() == 'L' || text.back() == 'l') && text[0] >= '0' &&
        text[0] <= '9' && !(text.size() > 2 && (text[1] == 'x' || text[1] == 'X'))) {
      v.text.pop_back();
      v.long_flag = true;
    }
    return v;
  }

  LiteralValue string_literal(const Token& t) {
    LiteralValue v;
    v.kind = LiteralKind::String;
    v.text = p_.text(t);
    v.string_form = t.string_form();
    v.tag = p_.tag(t);
    return v;
  }

  // The string just consumed, joined with the plain strings that continue
  // it on later lines where the dialect has continuations.
  LiteralValue continued_string(const Token& t) {
    LiteralValue v = string_literal(t);
    const StringForm form = t.string_form();
    if (form == StringForm::Unicode && p_.peek_word("UESCAPE") &&
        p_.peek_kind(TokenKind::String, 1) && p_.peek(1).string_form() == StringForm::Single) {
      // U&'d!0061t' UESCAPE '!': the escape character in place of \.
      p_.next();
      const std::string_view escape = p_.text(p_.next());
      if (escape.size() != 1 ||
          std::string_view("0123456789abcdefABCDEF+'\" \t\r\n").find(escape[0]) !=
              std::string_view::npos)
        p_.fail("invalid Unicode escape character at Line: " +
                std::to_string(p_.span_of(p_.previous()).start.line) +
                ", Column: " + std::to_string(p_.span_of(p_.previous()).start.column));
      v.tag = escape;
      return v;
    }
    if (!p_.traits().string_continuation) return v;
    if (form != StringForm::Single && form != StringForm::Escaped && form != StringForm::National)
      return v;
    for (;;) {
      const Token& next = p_.peek();
      if (next.kind != TokenKind::String || next.string_form() != StringForm::Single) break;
      const std::string_view gap =
          p_.source().substr(p_.previous().end(), next.offset - p_.previous().end());
      if (gap.find('\n') == std::string_view::npos ||
          gap.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos)
        break;
      v.text += p_.text(next);
      p_.next();
    }
    return v;
  }

  // A literal of any type name (box '(1,2)', pg_catalog.int4 '1',
  // varchar(3) 'abc') where the dialect has them: the name, its
  // parameters, then the string. Null (cursor unchanged) otherwise.
  ExprPtr any_type_literal() {
    std::size_t n = 1;
    while (p_.peek_kind(TokenKind::Period, n) && (p_.peek_kind(TokenKind::Word, n + 1) ||
                                                  p_.peek_kind(TokenKind::QuotedIdentifier, n + 1)))
      n += 2;
    if (p_.peek_kind(TokenKind::LParen, n)) {
      ++n;
      while (p_.peek_kind(TokenKind::Number, n) || p_.peek_kind(TokenKind::Comma, n)) ++n;
      if (!p_.peek_kind(TokenKind::RParen, n)) return nullptr;
      ++n;
    }
    if (!p_.peek_kind(TokenKind::String, n)) return nullptr;
    const std::size_t start = p_.index();
    try {
      SqlType type = data_type(false);
      if (p_.peek_kind(TokenKind::String)) {
        TypedLiteral lit{std::move(type), continued_string(p_.next())};
        return make_expr(std::move(lit), p_.span_from(start));
      }
    } catch (const ParseFailure& failure) {
      if (failure.message == "recursion limit exceeded") throw;
    }
    p_.rewind(start);
    return nullptr;
  }

  ExprPtr parenthesized() {
    const std::size_t start = p_.index();
    p_.next();  // (
    return nested(p_, [&]() -> ExprPtr {
      if (QueryPtr q = maybe_subquery())
        return make_expr(SubqueryExpression{std::move(q)}, p_.span_from(start));
      const std::size_t mark = p_.index();
      ExprPtr first = expr();
      if (QueryPtr q = query_after(*first, mark))
        return make_expr(SubqueryExpression{std::move(q)}, p_.span_from(start));
      first = maybe_aliased(std::move(first), mark);
      if (p_.consume_kind(TokenKind::Comma)) {
        TupleExpression tuple;
        tuple.items.push_back(std::move(first));
        do {
          const std::size_t item = p_.index();
          tuple.items.push_back(maybe_aliased(expr(), item));
        } while (p_.consume_kind(TokenKind::Comma));
        p_.expect_kind(TokenKind::RParen, ")");
        return make_expr(std::move(tuple), p_.span_from(start));
      }
      p_.expect_kind(TokenKind::RParen, ")");
      return make_expr(ParenExpression{std::move(first)}, p_.span_from(start));
    });
  }

  // `e`, read from token `start`, followed by AS name where the dialect
  // names values inside expressions.
  ExprPtr maybe_aliased(ExprPtr e, std::size_t start) {
    if (!p_.traits().expression_aliases || !p_.peek_keyword("AS")) return e;
    p_.next();
    AliasedExpression a;
    a.expr = std::move(e);
    a.alias = identifier();
    return make_expr(std::move(a), p_.span_from(start));
  }

  std::vector<ExprPtr> expr_list() {
    std::vector<ExprPtr> items;
    items.reserve(4);
    do {
      items.push_back(expr());
    } while (p_.consume_kind(TokenKind::Comma));
    return items;
  }

  // After "[" or "ARRAY[".
  ExprPtr array_items(bool keyword, std::size_t start) {
    ArrayExpression a;
    a.array_keyword = keyword;
    if (p_.peek_kind(TokenKind::LBracket) && !p_.traits().array_brackets) {
      // ARRAY[[1, 2], [3, 4]]: the inner brackets are sub-arrays.
      do {
        const std::size_t inner = p_.index();
        p_.expect_kind(TokenKind::LBracket, "[");
        a.items.push_back(nested(p_, [&] { return array_items(false, inner); }));
      } while (p_.consume_kind(TokenKind::Comma));
    } else if (!p_.peek_kind(TokenKind::RBracket)) {
      a.items.push_back(expr());
      if (p_.traits().list_comprehensions && p_.peek_keyword("FOR"))
        return list_comprehension(std::move(a.items.front()), start);
      while (p_.consume_kind(TokenKind::Comma)) {
        if (p_.traits().trailing_commas && p_.peek_kind(TokenKind::RBracket)) break;
        a.items.push_back(expr());
      }
    }
    p_.expect_kind(TokenKind::RBracket, "]");
    return make_expr(std::move(a), p_.span_from(start));
  }

  // After "[result" at FOR: the rest of a list comprehension.
  ExprPtr list_comprehension(ExprPtr result, std::size_t start) {
    p_.expect_keyword("FOR");
    ListComprehension c;
    c.result = std::move(result);
    do c.variables.push_back(identifier());
    while (p_.consume_kind(TokenKind::Comma));
    p_.expect_keyword("IN");
    c.source = expr();
    if (p_.consume_keyword("IF")) c.condition = expr();
    p_.expect_kind(TokenKind::RBracket, "]");
    return make_expr(std::move(c), p_.span_from(start));
  }

  // After "{" or "MAP {".
  ExprPtr map_entries(bool keyword, std::size_t start) {
    MapLiteral m;
    m.map_keyword = keyword;
    if (!p_.peek_kind(TokenKind::RBrace)) {
      do {
        KeyValue kv;
        kv.key = expr();
        p_.expect_operator(":");
        kv.value = expr();
        m.entries.push_back(std::move(kv));
      } while (p_.consume_kind(TokenKind::Comma));
    }
    p_.expect_kind(TokenKind::RBrace, "}");
    return make_expr(std::move(m), p_.span_from(start));
  }

  ExprPtr odbc_call() {
    p_.next();  // {
    p_.next();  // fn
    return nested(p_, [&] {
      const std::size_t start = p_.index();
      if (!p_.peek_kind(TokenKind::Word) && !p_.peek_kind(TokenKind::QuotedIdentifier))
        p_.fail_expected("a function name");
      std::vector<SqlIdentifier> name = dotted_identifiers();
      if (!p_.peek_kind(TokenKind::LParen)) p_.fail_expected("(");
      ExprPtr e = call(std::move(name), start);
      e->as<CallExpression>()->odbc = true;
      p_.expect_kind(TokenKind::RBrace, "}");
      return e;
    });
  }

  ExprPtr word_primary() {
    const std::size_t start = p_.index();
    const Token& t = p_.peek();
    const std::string_view w = p_.text(t);
    const bool call_follows = p_.peek_kind(TokenKind::LParen, 1);
    // Dispatch on the keyword id; a word that is no keyword names a column
    // or a function.
    const auto is = [&](Keyword k) { return t.keyword == k.id(); };
    if (keyword_in(t, kNotAnExpression)) {
      if (!keyword_column_follows()) p_.fail_expected("an expression");
      return make_expr(PlainColumn{identifier()}, p_.span_from(start));
    }
    if (is("NULL")) {
      p_.next();
      LiteralValue v;
      v.kind = LiteralKind::Null;
      return make_expr(std::move(v), p_.span_from(start));
    }
    if ((is("TRUE") || is("FALSE")) && !call_follows) {
      p_.next();
      LiteralValue v;
      v.kind = LiteralKind::Boolean;
      v.text = w;
      return make_expr(std::move(v), p_.span_from(start));
    }
    if (is("CASE")) return case_expr();
    if (p_.traits().charset_forms) {
      if (call_follows && ascii_iequals(w, "CONVERT")) return convert();
      if (ExprPtr lit = introduced_string()) return lit;
    }
    if (call_follows && p_.traits().match_against && ascii_iequals(w, "MATCH"))
      return match_against();
    if (p_.traits().approximate_count && ascii_iequals(w, "APPROXIMATE") &&
        p_.peek_kind(TokenKind::Word, 1) && p_.peek_kind(TokenKind::LParen, 2)) {
      // APPROXIMATE COUNT(DISTINCT x)
      p_.next();
      ExprPtr e = name_or_call();
      if (auto* c = e->as<CallExpression>()) {
        c->approximate = true;
        e->span = p_.span_from(start);
        return e;
      }
      p_.rewind(start);
      p_.fail_expected("a function call after APPROXIMATE");
    }
    if (p_.traits().next_value_for && ascii_iequals(w, "NEXT") && p_.peek_word("VALUE", 1) &&
        p_.peek_keyword("FOR", 2))
      return next_value_for(start);
    if (is("INTERVAL") && interval_follows()) return interval();
    if (is("EXISTS") && call_follows) return exists(start);
    if (call_follows) {
      if (is("CAST")) {
        if (p_.traits().cast_call && cast_called()) return name_or_call();
        return cast(CastForm::Cast);
      }
      if (is("TRY_CAST") && p_.traits().try_cast) return cast(CastForm::TryCast);
      if (is("SAFE_CAST") && p_.traits().safe_cast) return cast(CastForm::SafeCast);
      if (is("EXTRACT")) return extract();
      if (is("SUBSTRING")) return substring();
      if (is("TRIM")) return trim();
      if (is("POSITION")) {
        if (ExprPtr e = position()) return e;
      }
      if (is("OVERLAY")) return overlay();
      if (is("ROW")) return row();
    }
    if (is("ARRAY")) {
      if (p_.peek_kind(TokenKind::LBracket, 1)) {
        p_.next();
        p_.next();
        return nested(p_, [&] { return array_items(true, start); });
      }
      if (angle_type_follows()) {
        // ARRAY<type>[...]
        SqlType type = data_type(false);
        p_.expect_kind(TokenKind::LBracket, "[");
        ExprPtr e = nested(p_, [&] { return array_items(true, start); });
        e->as<ArrayExpression>()->type = std::move(type);
        return e;
      }
      if (call_follows && (p_.peek_keyword("SELECT", 2) || p_.peek_with_clause(2))) {
        p_.next();
        p_.next();
        return nested(p_, [&] {
          ArrayExpression a;
          a.array_keyword = true;
          a.subquery = p_.parse_query();
          p_.expect_kind(TokenKind::RParen, ")");
          return make_expr(std::move(a), p_.span_from(start));
        });
      }
    }
    if (is("STRUCT") && p_.traits().struct_literals && (call_follows || angle_type_follows())) {
      return struct_literal();
    }
    if (is("MAP") && p_.traits().map_literals && p_.peek_kind(TokenKind::LBrace, 1)) {
      p_.next();
      p_.next();
      return nested(p_, [&] { return map_entries(true, start); });
    }
    if (!call_follows) {
      if (ExprPtr lit = typed_literal()) return lit;
    }
    if (p_.traits().typed_literal_any_type) {
      if (ExprPtr lit = any_type_literal()) return lit;
    }
    return name_or_call();
  }

  // NEXT VALUE FOR seq [OVER (ORDER BY ...)]
  ExprPtr next_value_for(std::size_t start) {
    p_.next();
    p_.next();
    p_.next();
    NextValueFor n;
    n.sequence = dotted_identifiers();
    if (p_.consume_keyword("OVER")) n.over = window_type();
    return make_expr(std::move(n), p_.span_from(start));
  }

  // CONVERT(expr USING charset) and CONVERT(expr, type).
  ExprPtr convert() {
    return keyword_form([&] {
      CastExpression c;
      c.expr = expr();
      if (p_.consume_keyword("USING")) {
        c.form = CastForm::ConvertUsing;
        c.type.shape = TypeShape::Custom;
        c.type.custom_name.parts_.push_back(identifier());
      } else {
        p_.expect_kind(TokenKind::Comma, ",");
        c.form = CastForm::Convert;
        c.type = data_type();
      }
      return c;
    });
  }

  // A character set introducer and its string (_utf8mb4'text', _binary
  // 'text'); null (cursor unchanged) when the word names no character set.
  ExprPtr introduced_string() {
    static constexpr std::string_view kCharsets[] = {
        "armscii8", "ascii",   "big5",     "binary", "cp1250",  "cp1251",  "cp1256",
        "cp1257",   "cp850",   "cp852",    "cp866",  "cp932",   "dec8",    "eucjpms",
        "euckr",    "gb18030", "gb2312",   "gbk",    "geostd8", "greek",   "hebrew",
        "hp8",      "keybcs2", "koi8r",    "koi8u",  "latin1",  "latin2",  "latin5",
        "latin7",   "macce",   "macroman", "sjis",   "swe7",    "tis620",  "ucs2",
        "ujis",     "utf16",   "utf16le",  "utf32",  "utf8",    "utf8mb3", "utf8mb4"};
    const std::string_view w = p_.text(p_.peek());
    if (w.size() < 2 || w[0] != '_' || !p_.peek_kind(TokenKind::String, 1)) return nullptr;
    if (!word_in(w.substr(1), kCharsets)) return nullptr;
    const std::size_t start = p_.index();
    SqlType type;
    type.shape = TypeShape::Custom;
    type.custom_name.parts_.push_back(identifier());
    TypedLiteral lit{std::move(type), string_literal(p_.next())};
    return make_expr(std::move(lit), p_.span_from(start));
  }

  // MATCH (col, ...) AGAINST (expr [IN NATURAL LANGUAGE MODE [WITH QUERY
  // EXPANSION] | IN BOOLEAN MODE | WITH QUERY EXPANSION]), at MATCH.
  ExprPtr match_against() {
    const std::size_t start = p_.index();
    p_.next();  // MATCH
    p_.next();  // (
    return nested(p_, [&] {
      MatchAgainst m;
      m.columns = expr_list();
      p_.expect_kind(TokenKind::RParen, ")");
      if (!p_.consume_word("AGAINST")) p_.fail_expected("AGAINST");
      p_.expect_kind(TokenKind::LParen, "(");
      m.against = binary(kBitOr);
      if (p_.consume_keyword("IN")) {
        if (p_.consume_word("BOOLEAN")) {
          m.modifier = "IN BOOLEAN MODE";
        } else {
          if (!p_.consume_word("NATURAL") || !p_.consume_word("LANGUAGE"))
            p_.fail_expected("NATURAL LANGUAGE MODE or BOOLEAN MODE");
          m.modifier = "IN NATURAL LANGUAGE MODE";
        }
        if (!p_.consume_word("MODE")) p_.fail_expected("MODE");
      }
      if (p_.peek_keyword("WITH")) {
        p_.next();
        if (!p_.consume_word("QUERY") || !p_.consume_word("EXPANSION"))
          p_.fail_expected("QUERY EXPANSION");
        if (!m.modifier.empty()) m.modifier += ' ';
        m.modifier += "WITH QUERY EXPANSION";
      }
      p_.expect_kind(TokenKind::RParen, ")");
      return make_expr(std::move(m), p_.span_from(start));
    });
  }

  // Whether "<" after the word at the cursor opens a type parameter list
  // (ARRAY<INT64>, STRUCT< >) rather than comparing a column ("array < 0").
  bool angle_type_follows() const {
    if (!p_.peek_operator("<", 1)) return false;
    const Token& t = p_.peek(2);
    return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier ||
           (t.kind == TokenKind::Operator && p_.text(t).starts_with('>'));
  }

  // Whether INTERVAL at the cursor starts an interval literal rather than
  // naming a column.
  bool interval_follows() const {
    const Token& t = p_.peek(1);
    if (p_.traits().interval_expressions && t.kind != TokenKind::End &&
        t.kind != TokenKind::Semicolon && t.kind != TokenKind::Comma &&
        t.kind != TokenKind::RParen) {
      // Any value before the unit; INTERVAL(n, a, b) is a call unless a unit
      // follows its parenthesis.
      if (t.kind != TokenKind::LParen) return true;
      // The look-ahead is bounded, so that nested calls cost no quadratic
      // scanning; a longer value is read as a call.
      std::size_t n = 1;
      for (int depth = 0;; ++n) {
        const Token& u = p_.peek(n);
        if (u.kind == TokenKind::End || n > 256) return false;
        if (u.kind == TokenKind::LParen) ++depth;
        if (u.kind == TokenKind::RParen && --depth == 0) break;
      }
      return p_.peek_kind(TokenKind::Word, n + 1) &&
             word_in(p_.text(p_.peek(n + 1)), kIntervalUnits);
    }
    switch (t.kind) {
      case TokenKind::String:
      case TokenKind::Number:
      case TokenKind::Placeholder:
        return true;
      case TokenKind::Operator:
        return (p_.text(t) == "-" || p_.text(t) == "+") &&
               (p_.peek_kind(TokenKind::Number, 2) || p_.peek_kind(TokenKind::String, 2));
      default:
        return false;
    }
  }

  // ":" glued to a name or number at the start of an operand, where colons
  // make paths (Snowflake, Databricks): a named parameter.
  bool colon_parameter_follows() const {
    if (!p_.traits().colon_paths || !p_.peek_operator(":")) return false;
    const Token& colon = p_.peek();
    const Token& name = p_.peek(1);
    return (name.kind == TokenKind::Word || name.kind == TokenKind::Number) &&
           name.offset == colon.offset + 1;
  }

  // Oracle's old outer-join mark "(+)" after a column.
  // ---- Teradata's attributes: x (FORMAT 'f', TITLE 't', DATE), (d2 - d1) DAY(4)

  static bool is_attribute_word(std::string_view w) {
    static constexpr std::string_view kWords[] = {"FORMAT", "TITLE",     "NAMED", "CASESPECIFIC",
                                                  "CS",     "UPPERCASE", "UC",    "NOT"};
    return word_in(w, kWords);
  }

  // Type names that may open an attribute list (a conversion: x (DATE)).
  static bool is_attribute_type_word(std::string_view w) {
    static constexpr std::string_view kWords[] = {
        "BYTEINT", "SMALLINT", "INTEGER", "INT",        "BIGINT",   "DECIMAL", "DEC",
        "NUMERIC", "NUMBER",   "FLOAT",   "REAL",       "DOUBLE",   "CHAR",    "CHARACTER",
        "VARCHAR", "DATE",     "TIME",    "TIMESTAMP",  "INTERVAL", "BYTE",    "VARBYTE",
        "CLOB",    "BLOB",     "GRAPHIC", "VARGRAPHIC", "PERIOD",   "LONG"};
    return word_in(w, kWords);
  }

  // A parenthesised list whose every item opens with an attribute word or a
  // type name: x (FORMAT 'YYYY'), x (DATE, FORMAT 'YY'); not f(DATE, 1).
  bool attributes_follow() const {
    if (!p_.traits().data_attributes || !p_.peek_kind(TokenKind::LParen)) return false;
    std::size_t n = 1;
    for (;;) {
      if (!p_.peek_kind(TokenKind::Word, n)) return false;
      const std::string_view w = p_.text(p_.peek(n));
      if (!is_attribute_word(w) && !is_attribute_type_word(w)) return false;
      // FORMAT 'f' and TITLE 't' take a string; a type name before a string
      // or a number is a typed literal, as in PERIOD(DATE '2006-01-01', ...).
      const bool takes_string = p_.peek_keyword("FORMAT", n) || p_.peek_word("TITLE", n);
      if (takes_string != p_.peek_kind(TokenKind::String, n + 1)) return false;
      if (p_.peek_kind(TokenKind::Number, n + 1)) return false;
      int depth = 0;
      for (++n;; ++n) {
        const Token& t = p_.peek(n);
        if (t.kind == TokenKind::End || t.kind == TokenKind::Semicolon) return false;
        if (t.kind == TokenKind::LParen) {
          ++depth;
        } else if (t.kind == TokenKind::RParen) {
          if (depth == 0) return true;
          --depth;
        } else if (t.kind == TokenKind::Comma && depth == 0) {
          ++n;
          break;
        }
      }
    }
  }

  static bool is_interval_unit(std::string_view w) {
    static constexpr std::string_view kUnits[] = {"YEAR", "MONTH",  "DAY",
                                                  "HOUR", "MINUTE", "SECOND"};
    return word_in(w, kUnits);
  }

  // (d2 - d1) DAY(4) TO SECOND: a unit after a parenthesised expression.
  bool interval_qualifier_follows(const SqlExpression& e) const {
    return p_.traits().data_attributes && e.is<ParenExpression>() &&
           p_.peek_kind(TokenKind::Word) && is_interval_unit(p_.text(p_.peek()));
  }

  // UNIT [(n [, m])] as text.
  void interval_unit(std::string& out) {
    out += ascii_upper(p_.text(p_.next()));
    if (p_.consume_kind(TokenKind::LParen)) {
      out += '(';
      do {
        if (out.back() != '(') out += ", ";
        if (!p_.peek_kind(TokenKind::Number)) p_.fail_expected("a precision");
        out += p_.text(p_.next());
      } while (p_.consume_kind(TokenKind::Comma));
      p_.expect_kind(TokenKind::RParen, ")");
      out += ')';
    }
  }

  ExprPtr attributed(ExprPtr e, std::size_t start) {
    AttributedExpression a;
    a.expr = std::move(e);
    if (interval_qualifier_follows(*a.expr)) {
      interval_unit(a.interval);
      if (p_.peek_keyword("TO") && p_.peek_kind(TokenKind::Word, 1) &&
          is_interval_unit(p_.text(p_.peek(1)))) {
        p_.next();
        a.interval += " TO ";
        interval_unit(a.interval);
      }
    }
    if (attributes_follow()) {
      p_.next();  // (
      do {
        DataAttribute item;
        const std::string word = ascii_upper(p_.text(p_.peek()));
        if (word == "FORMAT" || word == "TITLE") {
          p_.next();
          item.words = word;
          if (!p_.peek_kind(TokenKind::String)) p_.fail_expected("a string");
          item.value = prefix();
        } else if (word == "NAMED") {
          p_.next();
          item.words = word;
          item.name = identifier();
        } else if (word == "NOT") {
          p_.next();
          if (!p_.peek_word("CASESPECIFIC") && !p_.peek_word("CS"))
            p_.fail_expected("CASESPECIFIC");
          item.words = "NOT " + ascii_upper(p_.text(p_.next()));
        } else if (is_attribute_word(word)) {
          p_.next();
          item.words = word;
        } else {
          item.type = data_type();
        }
        a.attributes.push_back(std::move(item));
      } while (p_.consume_kind(TokenKind::Comma));
      p_.expect_kind(TokenKind::RParen, ")");
    }
    return make_expr(std::move(a), p_.span_from(start));
  }

  bool outer_join_mark_follows() const {
    return p_.traits().outer_join_mark && p_.peek_kind(TokenKind::LParen) &&
           p_.peek_operator("+", 1) && p_.peek_kind(TokenKind::RParen, 2);
  }

  // A column, a dotted column, or a call whose name is the dotted name.
  // Whether the clause word at the cursor names a column: the dialect
  // allows it and a comma, a closing parenthesis or the end follows, where
  // no clause can go on.
  bool keyword_column_follows() const {
    if (!p_.traits().keyword_columns) return false;
    const TokenKind k = p_.peek(1).kind;
    return k == TokenKind::Comma || k == TokenKind::RParen || k == TokenKind::Semicolon ||
           k == TokenKind::End;
  }

  ExprPtr name_or_call() {
    const std::size_t start = p_.index();
    const TokenKind after = p_.peek(1).kind;
    if (after != TokenKind::Period && after != TokenKind::LParen) {
      // One name: a column (or a function written without parentheses).
      SqlIdentifier name = identifier();
      if (name.quote != QuoteMark::None ||
          (!is_reserved_word(p_.traits(), name.text) && !is_bare_function(name.text)))
        return make_expr(PlainColumn{std::move(name)}, p_.span_from(start));
      p_.rewind(start);
    }
    std::vector<SqlIdentifier> parts = dotted_identifiers();
    if (p_.peek_kind(TokenKind::LParen) && !outer_join_mark_follows() && !attributes_follow())
      return call(std::move(parts), start);
    // A reserved word names a column or a qualifier only when quoted; after
    // a period any word is a name.
    const SqlIdentifier& first = parts.front();
    if (first.quote == QuoteMark::None && is_reserved_word(p_.traits(), first.text)) {
      p_.fail("Reserved word used as a name (quote it): " + first.text +
              " at Line: " + std::to_string(first.span.start.line) +
              ", Column: " + std::to_string(first.span.start.column));
    }
    if (parts.size() == 1) {
      const std::string& w = parts.front().text;
      if (parts.front().quote == QuoteMark::None && is_bare_function(w)) {
        CallExpression c;
        c.name.parts_ = std::move(parts);
        c.arguments.form = ArgumentsForm::None;
        return call_tail(std::move(c), start);
      }
      return make_expr(PlainColumn{std::move(parts.front())}, p_.span_from(start));
    }
    return make_expr(QualifiedColumn{std::move(parts)}, p_.span_from(start));
  }

  static bool is_bare_function(std::string_view w) {
    static constexpr std::string_view kBare[] = {
        "CURRENT_DATE",   "CURRENT_TIME",    "CURRENT_TIMESTAMP", "LOCALTIME",
        "LOCALTIMESTAMP", "CURRENT_USER",    "SESSION_USER",      "SYSTEM_USER",
        "CURRENT_ROLE",   "CURRENT_CATALOG", "CURRENT_SCHEMA",
    };
    return word_in(w, kBare);
  }

  // Identifiers joined by "."; stops before ".*" and before anything that is
  // not an identifier.
  std::vector<SqlIdentifier> dotted_identifiers() {
    std::vector<SqlIdentifier> parts;
    parts.reserve(2);  // most dotted names are qualified columns: one allocation
    parts.push_back(identifier());
    while (p_.peek_kind(TokenKind::Period) &&
           (p_.peek_kind(TokenKind::Word, 1) || p_.peek_kind(TokenKind::QuotedIdentifier, 1) ||
            positional_column_at(1))) {
      p_.next();
      if (positional_column_at(0)) {
        // t.$1: a staged file's column by position (Snowflake)
        const Token& t = p_.next();
        parts.push_back(SqlIdentifier{std::string(p_.text(t)), QuoteMark::None, p_.span_of(t)});
      } else {
        parts.push_back(identifier());
      }
    }
    return parts;
  }

  bool positional_column_at(std::size_t n) const {
    return p_.traits().stage_references && p_.peek_kind(TokenKind::Placeholder, n) &&
           p_.text(p_.peek(n)).starts_with('$');
  }

  SqlIdentifier identifier() {
    const Token& t = p_.peek();
    if (t.kind == TokenKind::Word) {
      p_.next();
      return SqlIdentifier{std::string(p_.text(t)), QuoteMark::None, p_.span_of(t)};
    }
    if (t.kind == TokenKind::QuotedIdentifier) {
      p_.next();
      return SqlIdentifier{std::string(p_.text(t)), t.quote(), p_.span_of(t)};
    }
    p_.fail_expected("an identifier");
  }

  // ---- calls

  // At "(" after the name.
  ExprPtr call(std::vector<SqlIdentifier> name, std::size_t start) {
    CallExpression c;
    c.name.parts_ = std::move(name);
    p_.next();  // (
    const grammar::JsonXmlForm* form = grammar::json_xml_form(p_, c.name);
    nested(p_, [&] { c.arguments = argument_list(form); });
    if (p_.traits().parametric_calls && p_.peek_kind(TokenKind::LParen)) {
      // f(parameters)(arguments): the first list held the parameters.
      c.parameters = std::move(c.arguments);
      p_.next();
      nested(p_, [&] { c.arguments = argument_list(); });
    }
    return call_tail(std::move(c), start);
  }

  // After "(": the arguments and clauses, and the closing ")".
  // `form`: the keyword forms of a JSON or XML function, or null.
  CallArguments argument_list(const grammar::JsonXmlForm* form = nullptr) {
    CallArguments a;
    a.form = ArgumentsForm::List;
    if (p_.consume_kind(TokenKind::RParen)) return a;
    if (p_.peek_keyword("SELECT") || p_.peek_with_clause()) {
      a.form = ArgumentsForm::Subquery;
      a.subquery = p_.parse_query();
      p_.expect_kind(TokenKind::RParen, ")");
      return a;
    }
    // DISTINCT or ALL before "," or ")" is an argument: a column of that name.
    if (p_.peek_keyword("DISTINCT") && !p_.peek_kind(TokenKind::RParen, 1) &&
        !p_.peek_kind(TokenKind::Comma, 1)) {
      p_.next();
      a.quantifier = SetQuantifier::Distinct;
    } else if (p_.peek_keyword("ALL") && !p_.peek_kind(TokenKind::RParen, 1) &&
               !p_.peek_kind(TokenKind::Comma, 1)) {
      p_.next();
      a.quantifier = SetQuantifier::All;
    }
    if (!p_.peek_kind(TokenKind::RParen) && !at_argument_clause(form)) {
      a.args.reserve(2);
      do {
        a.args.push_back(argument(form));
      } while (p_.consume_kind(TokenKind::Comma));
    }
    while (at_argument_clause(form)) {
      if (form != nullptr && grammar::at_json_xml_clause(p_, *form))
        a.clauses.push_back(grammar::parse_json_xml_clause(p_, *form));
      else
        a.clauses.push_back(argument_clause());
    }
    p_.expect_kind(TokenKind::RParen, ")");
    return a;
  }

  bool at_argument_clause(const grammar::JsonXmlForm* form = nullptr) const {
    if (form != nullptr && grammar::at_json_xml_clause(p_, *form)) return true;
    return (p_.peek_keyword("ORDER") && p_.peek_keyword("BY", 1)) || p_.peek_keyword("LIMIT") ||
           p_.peek_keyword("SEPARATOR") ||
           (p_.peek_any_keyword({"IGNORE", "RESPECT"}) && p_.peek_keyword("NULLS", 1)) ||
           (p_.peek_keyword("HAVING") && p_.peek_any_keyword({"MAX", "MIN"}, 1)) ||
           (p_.peek_keyword("ON") && p_.peek_keyword("OVERFLOW", 1)) ||
           (p_.traits().partition_by_arguments && p_.peek_keyword("PARTITION") &&
            p_.peek_keyword("BY", 1));
  }

  ArgumentClause argument_clause() {
    ArgumentClause c;
    if (p_.consume_keywords({"ORDER", "BY"})) {
      c.kind = ArgumentClauseKind::OrderBy;
      c.order_by = order_by_list();
    } else if (p_.consume_keyword("LIMIT")) {
      c.kind = ArgumentClauseKind::Limit;
      c.value = expr();
    } else if (p_.traits().partition_by_arguments && p_.consume_keywords({"PARTITION", "BY"})) {
      c.kind = ArgumentClauseKind::PartitionBy;
      do {
        CallArgument item;
        item.expr = expr();
        c.items.push_back(std::move(item));
      } while (p_.consume_kind(TokenKind::Comma));
    } else if (p_.consume_keyword("SEPARATOR")) {
      c.kind = ArgumentClauseKind::Separator;
      c.value = prefix();
    } else if (p_.consume_keywords({"IGNORE", "NULLS"})) {
      c.kind = ArgumentClauseKind::IgnoreNulls;
    } else if (p_.consume_keywords({"RESPECT", "NULLS"})) {
      c.kind = ArgumentClauseKind::RespectNulls;
    } else if (p_.consume_keywords({"HAVING", "MAX"})) {
      c.kind = ArgumentClauseKind::HavingMax;
      c.value = binary(kBitOr);
    } else if (p_.consume_keywords({"HAVING", "MIN"})) {
      c.kind = ArgumentClauseKind::HavingMin;
      c.value = binary(kBitOr);
    } else {
      p_.expect_keywords({"ON", "OVERFLOW"});
      c.kind = ArgumentClauseKind::OnOverflow;
      if (p_.consume_keyword("ERROR")) {
        c.words = "ERROR";
      } else {
        p_.expect_keyword("TRUNCATE");
        c.words = "TRUNCATE";
        if (p_.peek_kind(TokenKind::String)) {
          std::string filler;
          LiteralValue v = string_literal(p_.next());
          append_literal(filler, v, print_options_for(ParserDialect(p_.traits())));
          c.words += ' ' + filler;
        }
        if (p_.consume_keyword("WITH")) {
          c.words += " WITH COUNT";
        } else {
          p_.expect_keyword("WITHOUT");
          c.words += " WITHOUT COUNT";
        }
        p_.expect_keyword("COUNT");
      }
    }
    return c;
  }

  CallArgument argument(const grammar::JsonXmlForm* form = nullptr) {
    CallArgument a;
    if (form != nullptr) {
      if (grammar::json_xml_argument_prefix(p_, *form, a)) return a;
      plain_argument(a);
      grammar::json_xml_argument_suffix(p_, *form, a);
      return a;
    }
    // VARIADIC arr: the array's elements are the arguments.
    if (p_.traits().variadic_arguments && p_.peek_word("VARIADIC") &&
        !p_.peek_kind(TokenKind::Comma, 1) && !p_.peek_kind(TokenKind::RParen, 1)) {
      p_.next();
      a.extras = std::make_unique<ArgumentExtras>();
      a.extras->prefix = "VARIADIC";
    } else if (p_.traits().openjson_with && p_.peek_word("BULK") &&
               p_.peek_kind(TokenKind::String, 1)) {
      // OPENROWSET(BULK 'file', ...)
      p_.next();
      a.extras = std::make_unique<ArgumentExtras>();
      a.extras->prefix = "BULK";
    }
    // TABLE t / MODEL m: a table or model passed by name.
    if (p_.traits().table_arguments && (p_.peek_keyword("TABLE") || p_.peek_word("MODEL")) &&
        (p_.peek_kind(TokenKind::Word, 1) || p_.peek_kind(TokenKind::QuotedIdentifier, 1))) {
      a.extras = std::make_unique<ArgumentExtras>();
      a.extras->prefix = ascii_upper(p_.text(p_.next()));
      const std::size_t start = p_.index();
      std::vector<SqlIdentifier> parts = dotted_identifiers();
      a.expr = parts.size() == 1
                   ? make_expr(PlainColumn{std::move(parts.front())}, p_.span_from(start))
                   : make_expr(QualifiedColumn{std::move(parts)}, p_.span_from(start));
      return a;
    }
    plain_argument(a);
    return a;
  }

  void plain_argument(CallArgument& a) {
    const Token& t = p_.peek();
    if (ExprPtr l = keyword_lambda()) {
      a.expr = std::move(l);
      return;
    }
    if (t.kind == TokenKind::Operator && p_.text(t) == "*") {
      if (p_.traits().columns_expressions && p_.peek_word("COLUMNS", 1) &&
          p_.peek_kind(TokenKind::LParen, 2)) {
        // *COLUMNS(...): the matching columns as separate arguments
        const std::size_t start = p_.index();
        p_.next();
        ExprPtr columns = nested(p_, [&] { return prefix(); });
        a.expr = make_expr(UnaryOperation{UnaryOperator::Unpack, std::move(columns)},
                           p_.span_from(start));
        return;
      }
      p_.next();
      a.form = ArgumentForm::Wildcard;
      star_options(a);
      return;
    }
    const bool name_token = t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier;
    if (name_token) {
      // t.* (any number of qualifying parts)
      std::size_t n = 1;
      while (p_.peek_kind(TokenKind::Period, n) &&
             (p_.peek_kind(TokenKind::Word, n + 1) ||
              p_.peek_kind(TokenKind::QuotedIdentifier, n + 1)))
        n += 2;
      if (p_.peek_kind(TokenKind::Period, n) && p_.peek_operator("*", n + 1)) {
        a.form = ArgumentForm::QualifiedWildcard;
        a.qualifier = dotted_identifiers();
        p_.next();  // .
        p_.next();  // *
        star_options(a);
        return;
      }
      // "name = value" is not read as a named argument even where the
      // dialect names procedure parameters so: in a call it is a comparison
      // (IIF(a = 1, x, y)), and reading it otherwise would change the meaning.
      const DialectTraits& d = p_.traits();
      NamedArgOperator op = NamedArgOperator::None;
      if (d.named_args_arrow && p_.peek_operator("=>", 1)) {
        op = NamedArgOperator::RightArrow;
      } else if (d.named_args_colon_equals && p_.peek_operator(":=", 1)) {
        op = NamedArgOperator::ColonEquals;
      } else if (d.named_args_colon && p_.peek_operator(":", 1)) {
        op = NamedArgOperator::Colon;
      }
      if (op != NamedArgOperator::None) {
        a.name = identifier();
        a.named_op = op;
        p_.next();
        a.expr = expr();
        return;
      }
      if (d.lambda_arrow && t.kind == TokenKind::Word && p_.peek_operator("->", 1)) {
        const std::size_t start = p_.index();
        LambdaExpression l;
        l.params.push_back(identifier());
        p_.next();  // ->
        l.body = expr();
        a.expr = make_expr(std::move(l), p_.span_from(start));
        return;
      }
    }
    if (p_.traits().lambda_arrow && t.kind == TokenKind::LParen) {
      if (ExprPtr l = parenthesized_lambda()) {
        a.expr = std::move(l);
        return;
      }
    }
    const std::size_t start = p_.index();
    a.expr = maybe_aliased(expr(), start);
  }

  // COLUMNS(* EXCLUDE (a)), COLUMNS(t.* REPLACE (...)): a star argument with
  // the options of a select-list star (DuckDB).
  void star_options(CallArgument& a) {
    if (!p_.traits().columns_expressions) return;
    WildcardOptions o = grammar::parse_wildcard_options(p_);
    if (!o.ilike && o.exclude.empty() && o.except.empty() && o.replace.empty() && o.rename.empty())
      return;
    if (!a.extras) a.extras = std::make_unique<ArgumentExtras>();
    a.extras->star = std::move(o);
  }

  // lambda x, y: body (DuckDB); null (cursor unchanged) when the text is not
  // one.
  ExprPtr keyword_lambda() {
    if (!p_.traits().lambda_keyword || !p_.peek_word("LAMBDA")) return nullptr;
    std::size_t n = 1;
    while (p_.peek_kind(TokenKind::Word, n) && p_.peek_kind(TokenKind::Comma, n + 1)) n += 2;
    if (!p_.peek_kind(TokenKind::Word, n) || !p_.peek_operator(":", n + 1)) return nullptr;
    const std::size_t start = p_.index();
    p_.next();
    LambdaExpression l;
    l.keyword = true;
    do l.params.push_back(identifier());
    while (p_.consume_kind(TokenKind::Comma));
    p_.next();  // :
    l.body = expr();
    return make_expr(std::move(l), p_.span_from(start));
  }

  // (a, b) -> body; null (cursor unchanged) when the text is not one.
  ExprPtr parenthesized_lambda() {
    std::size_t n = 1;
    for (;;) {
      if (!p_.peek_kind(TokenKind::Word, n)) return nullptr;
      if (p_.peek_kind(TokenKind::Comma, n + 1)) {
        n += 2;
        continue;
      }
      if (p_.peek_kind(TokenKind::RParen, n + 1) && p_.peek_operator("->", n + 2)) break;
      return nullptr;
    }
    const std::size_t start = p_.index();
    p_.next();  // (
    LambdaExpression l;
    l.parenthesized = true;
    do {
      l.params.push_back(identifier());
    } while (p_.consume_kind(TokenKind::Comma));
    p_.expect_kind(TokenKind::RParen, ")");
    p_.expect_operator("->");
    l.body = expr();
    return make_expr(std::move(l), p_.span_from(start));
  }

  // WITHIN GROUP, FILTER, null treatment and OVER after the argument list.
  ExprPtr call_tail(CallExpression c, std::size_t start) {
    for (;;) {
      if (c.within_group.empty() && p_.peek_keyword("WITHIN") && p_.peek_keyword("GROUP", 1)) {
        p_.consume_keywords({"WITHIN", "GROUP"});
        p_.expect_kind(TokenKind::LParen, "(");
        nested(p_, [&] {
          p_.expect_keywords({"ORDER", "BY"});
          c.within_group = order_by_list();
          p_.expect_kind(TokenKind::RParen, ")");
        });
      } else if (c.keep.empty() && p_.traits().keep_clause && p_.peek_word("KEEP") &&
                 p_.peek_kind(TokenKind::LParen, 1)) {
        p_.next();
        p_.next();
        nested(p_, [&] {
          if (!p_.consume_word("DENSE_RANK")) p_.fail_expected("DENSE_RANK");
          if (p_.peek_keyword("FIRST") || p_.peek_keyword("LAST"))
            c.keep = ascii_upper(p_.text(p_.next()));
          else
            p_.fail_expected("FIRST or LAST");
          p_.expect_keywords({"ORDER", "BY"});
          c.keep_order = order_by_list();
          p_.expect_kind(TokenKind::RParen, ")");
        });
      } else if (!c.filter && p_.peek_keyword("FILTER") && p_.peek_kind(TokenKind::LParen, 1) &&
                 (p_.peek_keyword("WHERE", 2) || p_.traits().filter_without_where)) {
        p_.next();
        p_.next();
        p_.consume_keyword("WHERE");
        c.filter = nested(p_, [&] {
          ExprPtr f = expr();
          p_.expect_kind(TokenKind::RParen, ")");
          return f;
        });
      } else if (!c.null_treatment && p_.peek_any_keyword({"IGNORE", "RESPECT"}) &&
                 p_.peek_keyword("NULLS", 1)) {
        c.null_treatment =
            p_.peek_keyword("IGNORE") ? NullTreatment::IgnoreNulls : NullTreatment::RespectNulls;
        p_.next();
        p_.next();
      } else if (!c.over && p_.peek_keyword("OVER")) {
        p_.next();
        c.over = window_type();
      } else {
        break;
      }
    }
    return make_expr(std::move(c), p_.span_from(start));
  }

  WindowType window_type() {
    WindowType w;
    if (p_.consume_kind(TokenKind::LParen)) {
      nested(p_, [&] {
        w.spec = window_spec();
        p_.expect_kind(TokenKind::RParen, ")");
      });
    } else {
      w.name = identifier();
    }
    return w;
  }

  WindowSpec window_spec() {
    WindowSpec s;
    if ((p_.peek_kind(TokenKind::Word) || p_.peek_kind(TokenKind::QuotedIdentifier)) &&
        !p_.peek_any_keyword({"PARTITION", "ORDER", "ROWS", "RANGE", "GROUPS"})) {
      s.base_window = identifier();
    }
    if (p_.peek_keyword("PARTITION")) {
      p_.next();
      p_.expect_keyword("BY");
      s.partition_by = expr_list();
    }
    if (p_.peek_keyword("ORDER")) {
      p_.next();
      p_.expect_keyword("BY");
      s.order_by = order_by_list();
    }
    if (p_.peek_any_keyword({"ROWS", "RANGE", "GROUPS"})) {
      WindowFrame f;
      f.units = p_.peek_keyword("ROWS")    ? FrameUnits::Rows
                : p_.peek_keyword("RANGE") ? FrameUnits::Range
                                           : FrameUnits::Groups;
      p_.next();
      if (p_.consume_keyword("BETWEEN")) {
        f.start = frame_bound();
        p_.expect_keyword("AND");
        f.end = frame_bound();
      } else {
        f.start = frame_bound();
      }
      if (p_.consume_keyword("EXCLUDE")) {
        if (p_.consume_keywords({"CURRENT", "ROW"})) {
          f.exclusion = FrameExclusion::CurrentRow;
        } else if (p_.consume_keyword("GROUP")) {
          f.exclusion = FrameExclusion::Group;
        } else if (p_.consume_keyword("TIES")) {
          f.exclusion = FrameExclusion::Ties;
        } else if (p_.consume_keywords({"NO", "OTHERS"})) {
          f.exclusion = FrameExclusion::NoOthers;
        } else {
          p_.fail_expected("CURRENT ROW, GROUP, TIES or NO OTHERS");
        }
      }
      s.frame = std::move(f);
    }
    return s;
  }

  FrameBound frame_bound() {
    FrameBound b;
    if (p_.consume_keywords({"CURRENT", "ROW"})) {
      b.kind = FrameBoundKind::CurrentRow;
    } else if (p_.consume_keywords({"UNBOUNDED", "PRECEDING"})) {
      b.kind = FrameBoundKind::UnboundedPreceding;
    } else if (p_.consume_keywords({"UNBOUNDED", "FOLLOWING"})) {
      b.kind = FrameBoundKind::UnboundedFollowing;
    } else {
      b.offset = binary(kCompare);
      if (p_.consume_keyword("PRECEDING")) {
        b.kind = FrameBoundKind::Preceding;
      } else {
        p_.expect_keyword("FOLLOWING");
        b.kind = FrameBoundKind::Following;
      }
    }
    return b;
  }

  std::vector<OrderByItem> order_by_list() {
    std::vector<OrderByItem> items;
    items.reserve(2);
    do {
      OrderByItem item;
      item.expr = expr();
      if (p_.consume_keyword("ASC")) {
        item.ascending = true;
      } else if (p_.consume_keyword("DESC")) {
        item.ascending = false;
      } else if (p_.traits().order_by_using && p_.peek_keyword("USING") &&
                 p_.peek_kind(TokenKind::Operator, 1)) {
        p_.next();
        item.using_operator = p_.text(p_.next());
      }
      if (p_.consume_keywords({"NULLS", "FIRST"})) {
        item.nulls_first = true;
      } else if (p_.consume_keywords({"NULLS", "LAST"})) {
        item.nulls_first = false;
      }
      if (p_.traits().order_with_fill && p_.consume_keywords({"WITH", "FILL"})) {
        item.fill = std::make_unique<WithFill>();
        if (p_.consume_keyword("FROM")) item.fill->from = expr();
        if (p_.consume_keyword("TO")) item.fill->to = expr();
        if (p_.consume_keyword("STEP")) item.fill->step = expr();
      }
      items.push_back(std::move(item));
    } while (p_.consume_kind(TokenKind::Comma));
    return items;
  }

  // ---- special forms

  ExprPtr case_expr() {
    const std::size_t start = p_.index();
    p_.next();  // CASE
    return nested(p_, [&] {
      CaseExpression c;
      if (!p_.peek_keyword("WHEN")) c.operand = expr();
      p_.expect_keyword("WHEN");
      do {
        WhenBranch b;
        b.condition = expr();
        p_.expect_keyword("THEN");
        b.result = expr();
        c.branches.push_back(std::move(b));
      } while (p_.consume_keyword("WHEN"));
      if (p_.consume_keyword("ELSE")) c.else_result = expr();
      p_.expect_keyword("END");
      return make_expr(std::move(c), p_.span_from(start));
    });
  }

  ExprPtr exists(std::size_t start) {
    p_.next();  // EXISTS
    p_.next();  // (
    return nested(p_, [&] {
      ExistsExpression e;
      e.query = p_.parse_query();
      p_.expect_kind(TokenKind::RParen, ")");
      return make_expr(std::move(e), p_.span_from(start));
    });
  }

  // Runs `body` inside the parentheses of a keyword form: NAME ( ... ).
  template <class F>
  ExprPtr keyword_form(F&& body) {
    const std::size_t start = p_.index();
    p_.next();  // the keyword
    p_.next();  // (
    return nested(p_, [&] {
      auto node = body();
      p_.expect_kind(TokenKind::RParen, ")");
      return make_expr(std::move(node), p_.span_from(start));
    });
  }

  // CAST(x, 'Type'): a call of the function CAST rather than CAST(x AS
  // Type) (ClickHouse). The cursor is left unchanged.
  bool cast_called() {
    const std::size_t start = p_.index();
    p_.next();
    p_.next();
    nested(p_, [&] { return expr(); });
    const bool comma = p_.peek_kind(TokenKind::Comma);
    p_.rewind(start);
    return comma;
  }

  ExprPtr cast(CastForm form) {
    return keyword_form([&] {
      CastExpression c;
      c.form = form;
      c.expr = expr();
      p_.expect_keyword("AS");
      c.type = data_type();
      if (form == CastForm::Cast && p_.consume_keyword("ARRAY")) c.array = true;
      if (p_.consume_keyword("FORMAT")) {
        CastFormat f;
        f.value = binary(kAtZone + 1);
        if (p_.consume_keywords({"AT", "TIME", "ZONE"})) f.time_zone = binary(kAtZone + 1);
        c.format = std::move(f);
      }
      return c;
    });
  }

  ExprPtr extract() {
    return keyword_form([&] {
      ExtractExpression e;
      const Token& t = p_.peek();
      if (t.kind == TokenKind::Word) {
        e.field = ascii_upper(p_.text(t));
      } else if (t.kind == TokenKind::String && t.string_form() == StringForm::Single) {
        e.field = "'" + std::string(p_.text(t)) + "'";
        if (p_.text(t).find('\'') != std::string::npos ||
            p_.text(t).find('\\') != std::string::npos)
          p_.fail_expected("a date or time field");
      } else {
        p_.fail_expected("a date or time field");
      }
      p_.next();
      if (e.field == "WEEK" && p_.traits().extract_week_start && p_.peek_kind(TokenKind::LParen) &&
          p_.peek_kind(TokenKind::Word, 1) && p_.peek_kind(TokenKind::RParen, 2)) {
        e.field += "(" + ascii_upper(p_.text(p_.peek(1))) + ")";  // the first day of the week
        p_.rewind(p_.index() + 3);
      }
      if (p_.consume_kind(TokenKind::Comma)) {
        e.comma_syntax = true;
      } else {
        p_.expect_keyword("FROM");
      }
      e.expr = expr();
      return e;
    });
  }

  ExprPtr substring() {
    return keyword_form([&] {
      SubstringExpression s;
      s.expr = expr();
      if (p_.consume_kind(TokenKind::Comma)) {
        s.special_syntax = false;
        s.from = expr();
        if (p_.consume_kind(TokenKind::Comma)) s.length = expr();
      } else if (p_.traits().substring_similar && p_.consume_keyword("SIMILAR")) {
        s.similar = expr();
        p_.expect_keyword("ESCAPE");
        s.escape = expr();
      } else {
        if (p_.consume_keyword("FROM")) s.from = expr();
        if (p_.consume_keyword("FOR")) s.length = expr();
      }
      return s;
    });
  }

  ExprPtr trim() {
    return keyword_form([&] {
      TrimExpression t;
      if (p_.consume_keyword("BOTH")) {
        t.where = TrimWhere::Both;
      } else if (p_.consume_keyword("LEADING")) {
        t.where = TrimWhere::Leading;
      } else if (p_.consume_keyword("TRAILING")) {
        t.where = TrimWhere::Trailing;
      }
      if (p_.consume_keyword("FROM")) {
        // TRIM(BOTH FROM s), TRIM(FROM s)
        t.expr = expr();
        return t;
      }
      ExprPtr first = expr();
      if (p_.consume_keyword("FROM")) {
        t.what = std::move(first);
        t.expr = expr();
      } else {
        if (t.where != TrimWhere::None) p_.fail_expected("FROM");
        t.expr = std::move(first);
        while (p_.consume_kind(TokenKind::Comma)) t.characters.push_back(expr());
      }
      return t;
    });
  }

  // POSITION(needle IN haystack); null (cursor unchanged) when the
  // parentheses hold an ordinary argument list.
  ExprPtr position() {
    const std::size_t mark = p_.index();
    const std::size_t start = p_.index();
    if (p_.peek_kind(TokenKind::RParen, 2)) return nullptr;
    p_.next();
    p_.next();
    ExprPtr result = nested(p_, [&]() -> ExprPtr {
      PositionExpression pos;
      pos.needle = binary(kBitOr);
      if (!p_.consume_keyword("IN")) return nullptr;
      pos.haystack = expr();
      p_.expect_kind(TokenKind::RParen, ")");
      return make_expr(std::move(pos), p_.span_from(start));
    });
    if (!result) p_.rewind(mark);
    return result;
  }

  ExprPtr overlay() {
    return keyword_form([&] {
      OverlayExpression o;
      o.expr = expr();
      p_.expect_keyword("PLACING");
      o.what = expr();
      p_.expect_keyword("FROM");
      o.from = expr();
      if (p_.consume_keyword("FOR")) o.length = expr();
      return o;
    });
  }

  ExprPtr row() {
    return keyword_form([&] {
      TupleExpression t;
      t.row_keyword = true;
      if (!p_.peek_kind(TokenKind::RParen)) t.items = expr_list();
      return t;
    });
  }

  ExprPtr struct_literal() {
    const std::size_t start = p_.index();
    StructLiteral s;
    if (p_.peek_operator("<", 1)) {
      s.type = data_type();
    } else {
      p_.next();  // STRUCT
    }
    p_.expect_kind(TokenKind::LParen, "(");
    nested(p_, [&] {
      if (!p_.peek_kind(TokenKind::RParen)) {
        do {
          StructField f;
          f.value = expr();
          if (p_.consume_keyword("AS")) f.name = identifier();
          s.fields.push_back(std::move(f));
        } while (p_.consume_kind(TokenKind::Comma));
      }
      p_.expect_kind(TokenKind::RParen, ")");
    });
    return make_expr(std::move(s), p_.span_from(start));
  }

  ExprPtr interval() {
    const std::size_t start = p_.index();
    p_.next();  // INTERVAL
    return nested(p_, [&] {
      IntervalLiteral i;
      // The value is one literal (or placeholder), perhaps signed: what
      // follows it belongs to the interval, not to the value.
      const std::size_t value_start = p_.index();
      if (p_.traits().interval_expressions) {
        i.value = binary(kOr);
      } else if (p_.peek_operator("-") || p_.peek_operator("+")) {
        const UnaryOperator sign =
            p_.text(p_.next()) == "-" ? UnaryOperator::Minus : UnaryOperator::Plus;
        ExprPtr operand = primary();
        i.value = make_expr(UnaryOperation{sign, std::move(operand)}, p_.span_from(value_start));
      } else {
        i.value = primary();
      }
      if (p_.peek_kind(TokenKind::Word) && word_in(p_.text(p_.peek()), kIntervalUnits)) {
        i.leading_field = ascii_upper(p_.text(p_.next()));
        if (p_.consume_kind(TokenKind::LParen)) {
          i.leading_precision = unsigned_number();
          if (p_.consume_kind(TokenKind::Comma)) i.fractional_precision = unsigned_number();
          p_.expect_kind(TokenKind::RParen, ")");
        }
        if (p_.peek_keyword("TO") && p_.peek_kind(TokenKind::Word, 1) &&
            word_in(p_.text(p_.peek(1)), kIntervalUnits)) {
          if (i.fractional_precision) p_.fail_expected("the end of the interval");
          p_.next();
          i.last_field = ascii_upper(p_.text(p_.next()));
          if (p_.consume_kind(TokenKind::LParen)) {
            i.fractional_precision = unsigned_number();
            p_.expect_kind(TokenKind::RParen, ")");
          }
        }
      }
      return make_expr(std::move(i), p_.span_from(start));
    });
  }

  std::uint64_t unsigned_number() {
    const Token& t = p_.peek();
    if (t.kind == TokenKind::Number && !p_.text(t).empty() && p_.text(t).size() <= 18 &&
        std::all_of(p_.text(t).begin(), p_.text(t).end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      p_.next();
      return std::stoull(std::string(p_.text(t)));
    }
    p_.fail_expected("an unsigned integer");
  }

  // TYPE 'text' for a type of the type table; null (cursor unchanged) when
  // the words do not form one.
  ExprPtr typed_literal() {
    // The type's words come first (DOUBLE PRECISION, TIMESTAMP WITH TIME
    // ZONE); the string must follow them.
    if (!p_.peek_kind(TokenKind::String, 1) && !p_.peek_kind(TokenKind::Word, 1)) return nullptr;
    if (!find_type_name(p_.text(p_.peek()))) return nullptr;
    const std::size_t start = p_.index();
    try {
      SqlType type = data_type();
      if (p_.peek_kind(TokenKind::String)) {
        TypedLiteral lit{std::move(type), continued_string(p_.next())};
        return make_expr(std::move(lit), p_.span_from(start));
      }
    } catch (const ParseFailure& failure) {
      if (failure.message == "recursion limit exceeded") throw;
    }
    p_.rewind(start);
    return nullptr;
  }

  // ---- data types

  // `postfix_arrays`: whether "[]" after the type belongs to it (not so
  // where an array literal follows the type).
  SqlType data_type(bool postfix_arrays = true) {
    int pending_close = 0;
    SqlType t = type_with_close(pending_close, postfix_arrays);
    if (pending_close > 0) p_.fail_expected("the end of the data type");
    return t;
  }

  // `pending_close` counts ">" already consumed as part of a ">>" token.
  SqlType type_with_close(int& pending_close, bool postfix_arrays = true) {
    return nested(p_, [&] { return type_inner(pending_close, postfix_arrays); });
  }

  void expect_close_angle(int& pending_close) {
    if (pending_close > 0) {
      --pending_close;
      return;
    }
    if (p_.consume_operator(">")) return;
    if (p_.consume_operator(">>")) {
      ++pending_close;
      return;
    }
    p_.fail_expected(">");
  }

  SqlType type_inner(int& pending_close, bool postfix_arrays) {
    SqlType type = plain_or_composite(pending_close);
    if (p_.traits().charset_forms) charset_suffix(type);
    // After a ">>" that closed an enclosing type too, "[]" belongs to that one.
    return postfix_arrays && pending_close == 0 ? postfix_array(std::move(type)) : type;
  }

  SqlType plain_or_composite(int& pending_close) {
    const Token& t = p_.peek();
    if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedIdentifier)
      p_.fail_expected("a data type");
    SqlType type;
    const std::string upper = ascii_upper(p_.text(t));
    if (t.kind == TokenKind::Word) {
      if (const CompositeName* c = find_composite(upper)) {
        const bool angle = p_.peek_operator("<", 1);
        const bool paren = p_.peek_kind(TokenKind::LParen, 1);
        if (angle || paren) {
          p_.next();
          p_.next();
          type.name = std::string(c->canonical);
          type.shape = c->shape;
          type.angle_brackets = angle;
          if (upper == "ARRAY" && paren) {
            type.shape = TypeShape::Wrapped;
            type.name = "Array";
          } else if (c->shape == TypeShape::AngleArray && !angle) {
            p_.fail_expected("<");
          }
          if (p_.traits().exact_type_names) type.spelling = p_.text(t);
          composite_elements(type, angle, pending_close);
          return type;
        }
      }
      if (const TypeSpelling* s = find_type_name(upper)) {
        p_.next();
        std::string spelling(s->canonical);
        if (p_.traits().exact_type_names) type.spelling = p_.text(t);
        // Two-word spellings: DOUBLE PRECISION, CHARACTER VARYING, SIGNED INTEGER, ...
        if (p_.peek_kind(TokenKind::Word)) {
          const std::string two = upper + " " + ascii_upper(p_.text(p_.peek()));
          if (const TypeSpelling* s2 = find_type_name(two)) {
            if (p_.traits().exact_type_names)
              type.spelling += " " + std::string(p_.text(p_.peek()));
            p_.next();
            spelling = std::string(s2->canonical);
          }
        }
        type.name = std::move(spelling);
        type.params = type_params();
        if (p_.consume_keyword("UNSIGNED")) type.is_unsigned = true;
        if (type.name == "TIMESTAMP" || type.name == "TIME") {
          if (p_.consume_keywords({"WITH", "TIME", "ZONE"})) {
            type.suffix = "WITH TIME ZONE";
          } else if (p_.consume_keywords({"WITHOUT", "TIME", "ZONE"})) {
            type.suffix = "WITHOUT TIME ZONE";
          } else if (p_.consume_keywords({"WITH", "LOCAL", "TIME", "ZONE"})) {
            type.suffix = "WITH LOCAL TIME ZONE";
          }
        }
        return type;
      }
    }
    type.shape = TypeShape::Custom;
    type.custom_name.parts_ = dotted_identifiers();
    type.params = type_params();
    return type;
  }

  // CHARACTER SET name / CHARSET name after a character type (MySQL).
  void charset_suffix(SqlType& type) {
    if (p_.peek_word("CHARSET")) {
      p_.next();
    } else if (p_.peek_word("CHARACTER") && p_.peek_keyword("SET", 1)) {
      p_.next();
      p_.next();
    } else {
      return;
    }
    if (!p_.peek_kind(TokenKind::Word)) p_.fail_expected("a character set name");
    if (!type.suffix.empty()) type.suffix += ' ';
    type.suffix += "CHARACTER SET " + std::string(p_.text(p_.next()));
  }

  // After "<" or "(" of a composite type; consumes the closing mark.
  void composite_elements(SqlType& type, bool angle, int& pending_close) {
    auto at_close = [&] {
      return angle ? (pending_close > 0 || p_.peek_operator(">") || p_.peek_operator(">>"))
                   : p_.peek_kind(TokenKind::RParen);
    };
    if (!at_close()) {
      do {
        if (type.shape == TypeShape::Struct) {
          SqlIdentifier name;
          if (struct_field_named()) {
            name = identifier();
          } else if (angle && p_.traits().struct_field_colons && p_.peek_operator(":", 1)) {
            name = identifier();
            p_.next();  // a: INT
          }
          type.field_names.push_back(std::move(name));
        }
        type.elements.push_back(type_with_close(pending_close));
      } while (pending_close == 0 && p_.consume_kind(TokenKind::Comma));
    }
    if (angle) {
      expect_close_angle(pending_close);
    } else {
      p_.expect_kind(TokenKind::RParen, ")");
    }
    if (type.shape == TypeShape::AngleArray && type.elements.size() != 1)
      p_.fail("Expected: one element type of ARRAY");
    if (type.shape == TypeShape::Map && type.elements.size() != 2)
      p_.fail("Expected: a key and a value type of MAP");
  }

  // Whether a struct field starts with its name: a name followed by a type
  // (not by the end of the field, and not forming a two-word type name).
  bool struct_field_named() const {
    const Token& first = p_.peek();
    if (first.kind != TokenKind::Word && first.kind != TokenKind::QuotedIdentifier) return false;
    const Token& second = p_.peek(1);
    if (second.kind != TokenKind::Word && second.kind != TokenKind::QuotedIdentifier) return false;
    if (first.kind == TokenKind::Word && second.kind == TokenKind::Word &&
        find_type_name(ascii_upper(p_.text(first)) + " " + ascii_upper(p_.text(second))))
      return false;
    if (first.kind == TokenKind::Word && ascii_iequals(p_.text(second), "UNSIGNED")) return false;
    return true;
  }

  // "(" params ")" as written: each parameter is the text of its tokens.
  std::vector<std::string> type_params() {
    std::vector<std::string> params;
    if (!p_.consume_kind(TokenKind::LParen)) return params;
    do {
      std::string param;
      while (!p_.peek_kind(TokenKind::Comma) && !p_.peek_kind(TokenKind::RParen)) {
        const Token& t = p_.peek();
        if (t.kind == TokenKind::Number || t.kind == TokenKind::Word) {
          if (!param.empty()) param += ' ';
          param += p_.text(t);
        } else if (t.kind == TokenKind::String) {
          if (!param.empty()) param += ' ';
          append_literal(param, string_literal(t), print_options_for(ParserDialect(p_.traits())));
        } else if (t.kind == TokenKind::Operator && p_.text(t) == "=" && !param.empty() &&
                   !param.ends_with('=')) {
          param += " =";  // Enum8('a' = 1)
        } else if (t.kind == TokenKind::Operator && p_.text(t) == "-" &&
                   (param.empty() || param.ends_with('=')) && p_.peek_kind(TokenKind::Number, 1)) {
          if (!param.empty()) param += ' ';
          param += '-';
          p_.next();
          param += p_.text(p_.peek());
        } else {
          p_.fail_expected("a type parameter");
        }
        p_.next();
      }
      if (param.empty()) p_.fail_expected("a type parameter");
      params.push_back(std::move(param));
    } while (p_.consume_kind(TokenKind::Comma));
    p_.expect_kind(TokenKind::RParen, ")");
    return params;
  }

  // element[] and element[n], any number of times.
  SqlType postfix_array(SqlType type) {
    if (!p_.peek_kind(TokenKind::LBracket)) return type;
    SqlType array;
    array.shape = TypeShape::PostfixArray;
    while (p_.peek_kind(TokenKind::LBracket) &&
           (p_.peek_kind(TokenKind::RBracket, 1) ||
            (p_.peek_kind(TokenKind::Number, 1) && p_.peek_kind(TokenKind::RBracket, 2)))) {
      p_.next();
      std::string size;
      if (p_.peek_kind(TokenKind::Number)) size = p_.text(p_.next());
      p_.next();
      array.params.push_back(std::move(size));
    }
    if (array.params.empty()) return type;
    array.elements.push_back(std::move(type));
    return array;
  }

 private:
  Parser& p_;
};

}  // namespace

ExprPtr Parser::parse_expr() {
  return ExprGrammar(*this).expr();
}

ExprPtr Parser::parse_between_bound() {
  return ExprGrammar(*this).between_bound();
}

ExprPtr Parser::parse_assignment_target() {
  return ExprGrammar(*this).target();
}

ExprPtr Parser::parse_operand() {
  return with_stack_guard([&] {
    ExprGrammar g(*this);
    const std::size_t start = index();
    return g.postfix(g.primary(), start);
  });
}

SqlIdentifier Parser::parse_identifier() {
  return ExprGrammar(*this).identifier();
}

ObjectName Parser::parse_object_name() {
  ObjectName name;
  const Token& t = peek();
  if (traits().table_variables && t.kind == TokenKind::Placeholder && text(t).starts_with('@') &&
      !text(t).starts_with("@@")) {
    // A table variable (@t) stands where a table name does.
    next();
    name.parts_.push_back(SqlIdentifier{std::string(text(t)), QuoteMark::None, span_of(t)});
    return name;
  }
  name.parts_ = ExprGrammar(*this).dotted_identifiers();
  while (traits().omitted_name_parts && peek_kind(TokenKind::Period) &&
         peek_kind(TokenKind::Period, 1) &&
         (peek_kind(TokenKind::Word, 2) || peek_kind(TokenKind::QuotedIdentifier, 2))) {
    // db..t: the default schema left out between two periods
    next();
    name.parts_.push_back(SqlIdentifier{"", QuoteMark::None, span_of(previous())});
    next();
    for (SqlIdentifier& part : ExprGrammar(*this).dotted_identifiers())
      name.parts_.push_back(std::move(part));
  }
  return name;
}

SqlType Parser::parse_data_type() {
  return ExprGrammar(*this).data_type();
}

std::vector<OrderByItem> Parser::parse_order_by_list() {
  return ExprGrammar(*this).order_by_list();
}

WindowSpec Parser::parse_window_spec() {
  return ExprGrammar(*this).window_spec();
}

bool Parser::is_reserved_for_alias(const Token& token) const {
  if (token.kind != TokenKind::Word) return false;
  if (is_reserved_word(traits(), text(token))) return true;
  if (token.keyword == 0) return false;
  if (keyword_in(token, kReservedForAlias)) return true;
  const DialectTraits& d = traits();
  const auto is = [&](Keyword k) { return token.keyword == k.id(); };
  if (d.qualify && is("QUALIFY")) return true;
  if (d.minus_set_operator && is("MINUS")) return true;
  if (d.pivot && (is("PIVOT") || is("UNPIVOT"))) return true;
  if (d.lateral_view && is("LATERAL")) return true;
  return false;
}

}  // namespace dururo::sql
