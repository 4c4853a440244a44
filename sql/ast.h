// The syntax tree. Nodes own their children (unique pointers, vectors);
// copies are explicit (`clone` in sql/tree.h). Every node lists all of its
// fields, in declaration order, through DURURO_PARTS: that one enumeration
// drives walks, spans, deep copies, equality and teardown, so they cannot
// disagree. A field added to a node must be added to its DURURO_PARTS too.
//
// Absent optional children are null pointers (ExprPtr) or empty optionals.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sql/span.h"
#include "sql/token.h"

#define DURURO_PARTS(...)         \
  auto parts() {                  \
    return std::tie(__VA_ARGS__); \
  }                               \
  auto parts() const {            \
    return std::tie(__VA_ARGS__); \
  }

namespace dururo::sql {

struct SqlExpression;
struct QueryExpression;
struct QueryBody;
struct SqlStatement;
using ExprPtr = std::unique_ptr<SqlExpression>;
using QueryPtr = std::unique_ptr<QueryExpression>;
using BodyPtr = std::unique_ptr<QueryBody>;
using StmtPtr = std::unique_ptr<SqlStatement>;

// ---------------------------------------------------------------- names

struct SqlIdentifier {
  std::string text;
  QuoteMark quote = QuoteMark::None;
  SourceSpan span;
  DURURO_PARTS(text, quote, span)
};

// A dotted name: function names, table names, type names of custom types.
struct DottedName {
  std::vector<SqlIdentifier> parts_;
  DURURO_PARTS(parts_)
};

// ---------------------------------------------------------------- types

// A data type. `name` is the canonical spelling of the type's kind as the
// printer writes it ("DOUBLE PRECISION", "INT", "Int32", "VARCHAR",
// "TIMESTAMP"); `params` the parenthesised arguments as written ("10", "2",
// "MAX"); `is_unsigned` the MySQL UNSIGNED suffix; `suffix` words printed
// after everything else ("WITH TIME ZONE"). Composite types keep their element
// types in `elements` (with `field_names` for struct fields).
enum class TypeShape : std::uint8_t {
  Plain,         // NAME[(params)] [UNSIGNED] [suffix]
  PostfixArray,  // element[] or element[n] (params hold the sizes, "" for none)
  AngleArray,    // ARRAY<element>
  Struct,        // STRUCT<a INT, b TEXT> / STRUCT(a INT) / ROW(a INT); an unnamed field
                 // has an empty name in `field_names`
  Map,           // MAP<k, v> / MAP(k, v)
  Wrapped,       // Name(inner, ...) such as Nullable(String), LowCardinality(...)
  Custom,        // a user-defined type: `custom_name` with optional params
};

struct SqlType {
  TypeShape shape = TypeShape::Plain;
  std::string name;
  std::vector<std::string> params;
  bool is_unsigned = false;
  std::string suffix;
  std::vector<SqlType> elements;
  std::vector<SqlIdentifier> field_names;
  DottedName custom_name;
  bool angle_brackets = false;  // Struct and Map: STRUCT<...> / MAP<...> rather than (...)
  // The name as written, where the dialect's type names are case-sensitive
  // (ClickHouse's Float64); the printer writes it in place of `name`.
  std::string spelling;
  DURURO_PARTS(shape, name, params, is_unsigned, suffix, elements, field_names, custom_name,
               angle_brackets, spelling)
};

// ---------------------------------------------------------------- operators

enum class InfixOperator : std::uint8_t {
  Plus,
  Minus,
  Multiply,
  Divide,
  Modulo,
  StringConcat,
  Gt,
  Lt,
  GtEq,
  LtEq,
  Eq,
  NotEq,
  Spaceship,
  And,
  Or,
  Xor,
  BitwiseOr,
  BitwiseAnd,
  BitwiseXor,
  ShiftLeft,
  ShiftRight,
  IntegerDivide,      // DIV
  DuckIntegerDivide,  // //
  MyIntegerMod,       // MOD keyword
  PgBitwiseXor,       // #
  PgRegexMatch,
  PgRegexIMatch,
  PgRegexNotMatch,
  PgRegexNotIMatch,  // ~ ~* !~ !~*
  PgLikeMatch,
  PgILikeMatch,
  PgNotLikeMatch,
  PgNotILikeMatch,  // ~~ ~~* !~~ !~~*
  Arrow,
  LongArrow,
  HashArrow,
  HashLongArrow,  // -> ->> #> #>>
  AtArrow,
  ArrowAt,
  HashMinus,
  AtQuestion,
  AtAt,  // @> <@ #- @? @@
  Question,
  QuestionAnd,
  QuestionPipe,  // ? ?& ?|
  Overlaps,
  Assign,    // @v := expr (MySQL user variables)
  Power,     // ** (Teradata, DuckDB)
  MemberOf,  // x MEMBER OF (json_array) (MySQL)
};

enum class UnaryOperator : std::uint8_t {
  Plus,
  Minus,
  Not,
  BitwiseNot,
  PgSquareRoot,       // |/
  PgCubeRoot,         // ||/
  PgPrefixFactorial,  // !!
  PgAbs,              // @
  Prior,              // PRIOR (hierarchical queries)
  ConnectByRoot,      // CONNECT_BY_ROOT
  Unpack,             // *COLUMNS(...): the columns as separate arguments (DuckDB)
};

// ---------------------------------------------------------------- literals

// A text that is nearly always empty, kept out of line: one pointer wide.
class RareText {
 public:
  RareText() = default;
  RareText(std::string_view text) { assign(text); }  // NOLINT: converts like a string
  RareText(const char* text) : RareText(std::string_view(text)) {}  // NOLINT
  RareText(const RareText& other) { assign(other); }
  RareText(RareText&&) noexcept = default;
  RareText& operator=(const RareText& other) {
    if (this != &other) assign(other);
    return *this;
  }
  RareText& operator=(RareText&&) noexcept = default;
  RareText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  bool empty() const { return text_ == nullptr; }
  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  operator std::string_view() const { return view(); }  // NOLINT
  friend bool operator==(const RareText& a, const RareText& b) { return a.view() == b.view(); }

 private:
  void assign(std::string_view text) {
    if (text.empty())
      text_.reset();
    else
      text_ = std::make_unique<std::string>(text);
  }
  std::unique_ptr<std::string> text_;
};

enum class LiteralKind : std::uint8_t { Number, String, Null, Boolean, Placeholder };

struct LiteralValue {
  LiteralKind kind = LiteralKind::Number;
  // Number: text as written ("2", "1e3", ".5"); String: the unescaped value;
  // Boolean: "true"/"false" as written; Placeholder: as written ("?", "$1").
  std::string text;
  bool long_flag = false;  // number written with an L suffix
  StringForm string_form = StringForm::Single;
  RareText tag;  // dollar-quote tag / string prefix letters / UESCAPE character of U&'...'
  DURURO_PARTS(kind, text, long_flag, string_form, tag)
};

// DATE '2020-01-01', TIMESTAMP '...', JSON '...', and other `type 'string'`.
struct TypedLiteral {
  SqlType type;
  LiteralValue value;
  DURURO_PARTS(type, value)
};

// INTERVAL '1' DAY, INTERVAL '1-2' YEAR TO MONTH, INTERVAL 3 HOUR.
struct IntervalLiteral {
  ExprPtr value;
  std::string leading_field;  // upper case, "" when absent
  std::optional<std::uint64_t> leading_precision;
  std::string last_field;
  std::optional<std::uint64_t> fractional_precision;
  DURURO_PARTS(value, leading_field, leading_precision, last_field, fractional_precision)
};

// ---------------------------------------------------------------- columns

struct PlainColumn {
  SqlIdentifier name;
  DURURO_PARTS(name)
};

struct QualifiedColumn {
  std::vector<SqlIdentifier> parts_;
  DURURO_PARTS(parts_)
};

// ---------------------------------------------------------------- operations

struct UnaryOperation {
  UnaryOperator op = UnaryOperator::Minus;
  ExprPtr operand;
  DURURO_PARTS(op, operand)
};

struct BinaryOperation {
  ExprPtr left;
  InfixOperator op = InfixOperator::Plus;
  ExprPtr right;
  DURURO_PARTS(left, op, right)
};

// An operator known by its text alone: a user-defined or extension operator
// (a <-> b, @-@ a), or one written OPERATOR(schema.op). `left` is null for a
// prefix operator; `schema` is empty unless the name is qualified.
struct CustomOperation {
  ExprPtr left;
  bool operator_syntax = false;  // OPERATOR(...)
  std::vector<SqlIdentifier> schema;
  std::string symbol;
  ExprPtr right;
  DURURO_PARTS(left, operator_syntax, schema, symbol, right)
};

struct ParenExpression {
  ExprPtr inner;
  DURURO_PARTS(inner)
};

enum class CastForm : std::uint8_t {
  Cast,
  TryCast,
  SafeCast,
  DoubleColon,
  Convert,       // CONVERT(expr, type) (MySQL)
  ConvertUsing,  // CONVERT(expr USING charset): the type is the character set's name
};

struct CastFormat {
  ExprPtr value;      // FORMAT 'fmt'
  ExprPtr time_zone;  // ... AT TIME ZONE 'tz' (null when absent)
  DURURO_PARTS(value, time_zone)
};

struct CastExpression {
  CastForm form = CastForm::Cast;
  ExprPtr expr;
  SqlType type;
  bool array = false;  // CAST(x AS type ARRAY)
  std::optional<CastFormat> format;
  DURURO_PARTS(form, expr, type, array, format)
};

// ---------------------------------------------------------------- calls

// ORDER BY d WITH FILL [FROM a] [TO b] [STEP c] (ClickHouse)
struct WithFill {
  ExprPtr from;
  ExprPtr to;
  ExprPtr step;
  DURURO_PARTS(from, to, step)
};

struct OrderByItem {
  ExprPtr expr;
  std::optional<bool> ascending;    // ASC / DESC
  std::optional<bool> nulls_first;  // NULLS FIRST / NULLS LAST
  std::unique_ptr<WithFill> fill;   // null without WITH FILL
  RareText using_operator;          // USING < (in place of ASC / DESC)
  DURURO_PARTS(expr, ascending, nulls_first, fill, using_operator)
};

enum class SetQuantifier : std::uint8_t { None, All, Distinct };

enum class ArgumentForm : std::uint8_t {
  Plain,              // an expression
  Wildcard,           // *
  QualifiedWildcard,  // t.*
};

enum class NamedArgOperator : std::uint8_t { None, RightArrow, ColonEquals, Equals, Colon, Value };

// ---- star options: * EXCLUDE (...), EXCEPT, REPLACE, ... in select lists
// and call arguments

struct ReplaceItem {
  ExprPtr expr;
  SqlIdentifier alias;
  DURURO_PARTS(expr, alias)
};

// A column transformer after * or COLUMNS(...) (ClickHouse):
//   APPLY(f) | APPLY f | EXCEPT [STRICT] (a, 're') | EXCEPT a
//   | REPLACE [STRICT] (expr AS name, ...) | RENAME (a AS b, ...) | RENAME a AS b
//   | RENAME (x -> f(x))
struct ColumnTransformer {
  std::string words;  // "APPLY", "EXCEPT", "EXCEPT STRICT", "REPLACE", "RENAME", ...
  bool parenthesized = true;
  std::vector<ExprPtr> items;        // APPLY / RENAME: the function; EXCEPT: names and patterns
  std::vector<ReplaceItem> replace;  // REPLACE, RENAME: expr AS name
  DURURO_PARTS(words, parenthesized, items, replace)
};

struct RenameItem {
  SqlIdentifier from;
  SqlIdentifier to;
  DURURO_PARTS(from, to)
};

// * EXCLUDE (...) / EXCEPT (...) / REPLACE (...) / RENAME (...)
struct WildcardOptions {
  ExprPtr ilike;  // * ILIKE 'pattern' (Snowflake)
  // The words before `ilike` where they are not ILIKE: LIKE, NOT LIKE,
  // SIMILAR TO, GLOB, ... (DuckDB)
  std::string pattern_words;
  std::vector<SqlIdentifier> exclude;
  bool exclude_parenthesized = true;
  std::vector<SqlIdentifier> except;
  std::vector<ReplaceItem> replace;
  std::vector<RenameItem> rename;
  // ClickHouse's column transformers, in the order written.
  std::vector<ColumnTransformer> transformers;
  DURURO_PARTS(ilike, pattern_words, exclude, exclude_parenthesized, except, replace, rename,
               transformers)
};

struct CallArgument;

// The rarer parts of an argument, kept out of line: the keyword forms of the
// standard's JSON and XML functions and VARIADIC. Printed in field order:
//   prefix [name_value] expr [VALUE|: value] suffix [AS alias|AS type] tail
struct ArgumentExtras {
  std::string prefix;                       // VARIADIC, NAME, KEY, DOCUMENT, VERSION NO VALUE, ...
  std::optional<SqlIdentifier> name_value;  // NAME foo (then `expr` is null)
  ExprPtr value;                            // KEY k VALUE v / k : v
  bool colon = false;                       // k : v rather than k VALUE v
  std::string suffix;                       // FORMAT JSON, BY REF, ... after the expression
  std::optional<SqlIdentifier> alias;       // expr AS name
  std::optional<SqlType> type;              // expr AS type (XMLSERIALIZE)
  std::string tail;                         // INDENT, NO INDENT after the type
  // * EXCLUDE (a) / t.* REPLACE (...) as an argument: COLUMNS(* EXCLUDE (a)) (DuckDB)
  std::optional<WildcardOptions> star;
  DURURO_PARTS(prefix, name_value, value, colon, suffix, alias, type, tail, star)
};

struct CallArgument {
  std::optional<SqlIdentifier> name;  // a named argument
  NamedArgOperator named_op = NamedArgOperator::None;
  ArgumentForm form = ArgumentForm::Plain;
  ExprPtr expr;                          // Plain
  std::vector<SqlIdentifier> qualifier;  // QualifiedWildcard
  std::unique_ptr<ArgumentExtras> extras = nullptr;
  DURURO_PARTS(name, named_op, form, expr, qualifier, extras)
};

enum class ArgumentClauseKind : std::uint8_t {
  OrderBy,       // ORDER BY ...
  Limit,         // LIMIT n
  Separator,     // SEPARATOR 'x'
  IgnoreNulls,   // IGNORE NULLS (inside the parentheses)
  RespectNulls,  // RESPECT NULLS
  HavingMax,     // HAVING MAX expr
  HavingMin,     // HAVING MIN expr
  OnOverflow,    // ON OVERFLOW ERROR / TRUNCATE ... (text in `words`)
  PartitionBy,   // PARTITION BY items (Oracle's APPROX_RANK)
  // The standard's JSON and XML functions:
  Passing,    // PASSING [words] items (each item's extras hold BY ... and AS name)
  Returning,  // RETURNING type [words]
  Option,     // words [value [tail]]: NULL ON NULL, DEFAULT 0 ON ERROR, PATH '$.a', ...
  Columns,    // COLUMNS (definitions), or without parentheses where `words` is empty
};

struct FunctionColumn;

struct ArgumentClause {
  ArgumentClauseKind kind = ArgumentClauseKind::OrderBy;
  std::vector<OrderByItem> order_by;
  ExprPtr value;
  std::string words;
  std::string tail;
  std::optional<SqlType> type;
  std::vector<CallArgument> items;
  std::vector<FunctionColumn> columns;
  DURURO_PARTS(kind, order_by, value, words, tail, type, items, columns)
};

// One column of JSON_TABLE / XMLTABLE:
//   name type options | name FOR ORDINALITY | NESTED [PATH] path [AS name] COLUMNS (...)
struct FunctionColumn {
  bool nested = false;
  bool path_keyword = false;  // NESTED PATH
  std::optional<SqlIdentifier> name;
  std::optional<SqlType> type;  // absent for FOR ORDINALITY and NESTED
  bool ordinality = false;
  ExprPtr path;  // NESTED
  std::vector<ArgumentClause> options;
  DURURO_PARTS(nested, path_keyword, name, type, ordinality, path, options)
};

enum class ArgumentsForm : std::uint8_t {
  None,      // written without parentheses (CURRENT_TIMESTAMP)
  List,      // (args)
  Subquery,  // (SELECT ...)
};

struct CallArguments {
  ArgumentsForm form = ArgumentsForm::List;
  SetQuantifier quantifier = SetQuantifier::None;  // DISTINCT / ALL
  std::vector<CallArgument> args;
  std::vector<ArgumentClause> clauses;
  QueryPtr subquery;
  DURURO_PARTS(form, quantifier, args, clauses, subquery)
};

enum class NullTreatment : std::uint8_t { IgnoreNulls, RespectNulls };

enum class FrameUnits : std::uint8_t { Rows, Range, Groups };

enum class FrameBoundKind : std::uint8_t {
  CurrentRow,
  UnboundedPreceding,
  UnboundedFollowing,
  Preceding,
  Following
};

struct FrameBound {
  FrameBoundKind kind = FrameBoundKind::CurrentRow;
  ExprPtr offset;  // Preceding / Following
  DURURO_PARTS(kind, offset)
};

enum class FrameExclusion : std::uint8_t { None, CurrentRow, Group, Ties, NoOthers };

struct WindowFrame {
  FrameUnits units = FrameUnits::Rows;
  FrameBound start;
  std::optional<FrameBound> end;  // BETWEEN start AND end
  FrameExclusion exclusion = FrameExclusion::None;
  DURURO_PARTS(units, start, end, exclusion)
};

struct WindowSpec {
  std::optional<SqlIdentifier> base_window;
  std::vector<ExprPtr> partition_by;
  std::vector<OrderByItem> order_by;
  std::optional<WindowFrame> frame;
  DURURO_PARTS(base_window, partition_by, order_by, frame)
};

// OVER w or OVER (spec).
struct WindowType {
  std::optional<SqlIdentifier> name;
  WindowSpec spec;  // used when `name` is absent
  DURURO_PARTS(name, spec)
};

// Field order is walk order: name, parameters, arguments, FILTER, OVER,
// WITHIN GROUP.
struct CallExpression {
  DottedName name;
  std::optional<CallArguments> parameters;  // ClickHouse f(params)(args)
  CallArguments arguments;
  // Oracle: KEEP (DENSE_RANK FIRST|LAST ORDER BY ...); `keep` is "" when absent.
  std::string keep;
  std::vector<OrderByItem> keep_order;
  ExprPtr filter;  // FILTER (WHERE ...)
  std::optional<NullTreatment> null_treatment;
  std::optional<WindowType> over;
  std::vector<OrderByItem> within_group;
  bool odbc = false;         // {fn ...}
  bool approximate = false;  // APPROXIMATE COUNT(DISTINCT x) (Redshift)
  DURURO_PARTS(name, parameters, arguments, keep, keep_order, filter, null_treatment, over,
               within_group, odbc, approximate)
};

// ---------------------------------------------------------------- conditionals

struct WhenBranch {
  ExprPtr condition;
  ExprPtr result;
  DURURO_PARTS(condition, result)
};

struct CaseExpression {
  ExprPtr operand;
  std::vector<WhenBranch> branches;
  ExprPtr else_result;
  DURURO_PARTS(operand, branches, else_result)
};

enum class IsKind : std::uint8_t {
  Null,
  NotNull,
  True,
  NotTrue,
  False,
  NotFalse,
  Unknown,
  NotUnknown,
  DistinctFrom,
  NotDistinctFrom,
  Json,  // IS JSON [VALUE|ARRAY|OBJECT|SCALAR] [WITH|WITHOUT UNIQUE [KEYS]]
  NotJson,
  Normalized,  // IS [NFC|NFD|NFKC|NFKD] NORMALIZED
  NotNormalized,
  Document,  // IS DOCUMENT (an XML value)
  NotDocument,
};

struct IsTest {
  ExprPtr expr;
  IsKind kind = IsKind::Null;
  ExprPtr other;  // DISTINCT FROM
  RareText words =
      {};  // the words after JSON ("OBJECT WITH UNIQUE KEYS") / the normal form ("NFD")
  DURURO_PARTS(expr, kind, other, words)
};

struct InList {
  ExprPtr expr;
  bool negated = false;
  std::vector<ExprPtr> list;
  bool global = false;  // GLOBAL IN (ClickHouse)
  bool bare = false;    // x IN t, x IN UNNEST(a): one operand without parentheses
  DURURO_PARTS(expr, negated, list, global, bare)
};

struct InSubquery {
  ExprPtr expr;
  bool negated = false;
  QueryPtr query;
  bool global = false;
  DURURO_PARTS(expr, negated, query, global)
};

struct Between {
  ExprPtr expr;
  bool negated = false;
  ExprPtr low;
  ExprPtr high;
  bool symmetric = false;  // BETWEEN SYMMETRIC
  DURURO_PARTS(expr, negated, low, high, symmetric)
};

enum class LikeKind : std::uint8_t {
  Like,
  ILike,
  SimilarTo,
  RLike,
  Regexp,
  Glob,
  Match,
  SoundsLike
};

struct LikeTest {
  ExprPtr expr;
  bool negated = false;
  LikeKind kind = LikeKind::Like;
  bool any = false;  // LIKE ANY (...)
  ExprPtr pattern;
  ExprPtr escape;
  DURURO_PARTS(expr, negated, kind, any, pattern, escape)
};

// expr op ANY/ALL/SOME (subquery or array)
enum class Quantifier : std::uint8_t { Any, All, Some };

struct QuantifiedComparison {
  ExprPtr left;
  InfixOperator op = InfixOperator::Eq;
  Quantifier quantifier = Quantifier::Any;
  ExprPtr right;   // an expression (array) ...
  QueryPtr query;  // ... or a subquery
  DURURO_PARTS(left, op, quantifier, right, query)
};

// ---------------------------------------------------------------- special forms

struct CollateExpression {
  ExprPtr expr;
  DottedName collation;
  DURURO_PARTS(expr, collation)
};

// timestamp AT TIME ZONE zone; AT LOCAL where `zone` is null.
struct AtTimeZone {
  ExprPtr timestamp;
  ExprPtr zone;
  DURURO_PARTS(timestamp, zone)
};

struct ExtractExpression {
  std::string field;          // as written, upper-cased keyword or identifier text
  bool comma_syntax = false;  // EXTRACT(field, expr)
  ExprPtr expr;
  DURURO_PARTS(field, comma_syntax, expr)
};

struct SubstringExpression {
  ExprPtr expr;
  ExprPtr from;
  ExprPtr length;
  bool special_syntax = true;  // FROM / FOR rather than commas
  ExprPtr similar;             // SUBSTRING(expr SIMILAR pattern ESCAPE escape)
  ExprPtr escape;
  DURURO_PARTS(expr, from, length, special_syntax, similar, escape)
};

enum class TrimWhere : std::uint8_t { None, Both, Leading, Trailing };

struct TrimExpression {
  TrimWhere where = TrimWhere::None;
  ExprPtr what;  // TRIM([where] what FROM expr)
  ExprPtr expr;
  std::vector<ExprPtr> characters;  // TRIM(expr, chars) comma form
  DURURO_PARTS(where, what, expr, characters)
};

struct PositionExpression {
  ExprPtr needle;
  ExprPtr haystack;
  DURURO_PARTS(needle, haystack)
};

struct OverlayExpression {
  ExprPtr expr;
  ExprPtr what;
  ExprPtr from;
  ExprPtr length;
  DURURO_PARTS(expr, what, from, length)
};

struct ExistsExpression {
  bool negated = false;
  QueryPtr query;
  DURURO_PARTS(negated, query)
};

struct SubqueryExpression {
  QueryPtr query;
  DURURO_PARTS(query)
};

struct TupleExpression {
  std::vector<ExprPtr> items;
  bool row_keyword = false;  // ROW(a, b)
  DURURO_PARTS(items, row_keyword)
};

struct ArrayExpression {
  std::vector<ExprPtr> items;
  bool array_keyword = false;   // ARRAY[...] rather than [...]
  QueryPtr subquery;            // ARRAY(SELECT ...)
  std::optional<SqlType> type;  // ARRAY<INT64>[...] (the whole array type)
  DURURO_PARTS(items, array_keyword, subquery, type)
};

struct SubscriptExpression {
  ExprPtr expr;
  bool slice = false;  // a[lower:upper:stride]
  ExprPtr index;       // a[index]
  ExprPtr lower;
  ExprPtr upper;
  ExprPtr stride;
  bool dash_upper = false;  // a[lower:-:stride], the upper bound left open (DuckDB)
  DURURO_PARTS(expr, slice, index, lower, upper, stride, dash_upper)
};

// (expr).field, or a field taken from the result of a call or subscript.
struct FieldAccess {
  ExprPtr expr;
  SqlIdentifier field;
  DURURO_PARTS(expr, field)
};

// Snowflake and Databricks semi-structured access: expr:field, as in
// v:a.b[0]. `field` is empty when a subscript follows the colon directly
// (raw:['key']).
struct ColonField {
  ExprPtr expr;
  SqlIdentifier field;
  DURURO_PARTS(expr, field)
};

// Oracle's outer-join mark on a column of the optional side: t.c(+).
struct OuterJoinMark {
  ExprPtr expr;
  DURURO_PARTS(expr)
};

struct StructField {
  std::optional<SqlIdentifier> name;  // STRUCT(1 AS a)
  ExprPtr value;
  DURURO_PARTS(name, value)
};

struct StructLiteral {
  std::optional<SqlType> type;  // STRUCT<a INT>(1)
  std::vector<StructField> fields;
  DURURO_PARTS(type, fields)
};

struct KeyValue {
  ExprPtr key;
  ExprPtr value;
  DURURO_PARTS(key, value)
};

// MAP {k: v} (map_keyword) or DuckDB's {'k': v}.
struct MapLiteral {
  bool map_keyword = false;
  std::vector<KeyValue> entries;
  DURURO_PARTS(map_keyword, entries)
};

// MySQL full-text search: MATCH (col, ...) AGAINST (expr [modifier]).
struct MatchAgainst {
  std::vector<ExprPtr> columns;
  ExprPtr against;
  std::string modifier;  // "IN BOOLEAN MODE", "WITH QUERY EXPANSION", ... ("" when absent)
  DURURO_PARTS(columns, against, modifier)
};

struct LambdaExpression {
  std::vector<SqlIdentifier> params;
  bool parenthesized = false;
  ExprPtr body;
  bool keyword = false;  // lambda x, y: body (DuckDB)
  DURURO_PARTS(params, parenthesized, body, keyword)
};

// [result FOR x[, i] IN source [IF condition]] (DuckDB)
struct ListComprehension {
  ExprPtr result;
  std::vector<SqlIdentifier> variables;
  ExprPtr source;
  ExprPtr condition;  // null without IF
  DURURO_PARTS(result, variables, source, condition)
};

// COLUMNS('re') followed by column transformers (ClickHouse):
// COLUMNS('[jk]') APPLY(toString) EXCEPT (k).
struct TransformedColumns {
  ExprPtr columns;  // the COLUMNS(...) call
  WildcardOptions options;
  DURURO_PARTS(columns, options)
};

// condition ? a : b (ClickHouse)
struct TernaryExpression {
  ExprPtr condition;
  ExprPtr then_value;
  ExprPtr else_value;
  DURURO_PARTS(condition, then_value, else_value)
};

// #1: a column of the input by its position (DuckDB).
struct PositionalColumn {
  std::string text;  // as written: "#1"
  DURURO_PARTS(text)
};

// Teradata's postfix attributes of an expression: an interval qualifier
// after a parenthesised difference, (d2 - d1) DAY(4) TO SECOND, and data
// attributes in parentheses, x (FORMAT 'YYYY-MM-DD'), x (TITLE 'Name'),
// x (DATE), x (CHAR(10), UPPERCASE), x (NAMED n).
struct DataAttribute {
  std::optional<SqlType> type;        // a data type: a conversion
  std::string words;                  // FORMAT, TITLE, NAMED, CASESPECIFIC, NOT CASESPECIFIC, ...
  ExprPtr value;                      // the string of FORMAT / TITLE
  std::optional<SqlIdentifier> name;  // NAMED name
  DURURO_PARTS(type, words, value, name)
};

struct AttributedExpression {
  ExprPtr expr;
  std::string interval;  // "DAY(4) TO SECOND" ("" when absent)
  std::vector<DataAttribute> attributes;
  DURURO_PARTS(expr, interval, attributes)
};

// Every field of a row value: (expr).* or, in an expression, t.* (ORDER BY
// t.*, ROW(t.*, 42)). Exactly one of `expr` and `qualifier` is set.
struct StarReference {
  ExprPtr expr;
  std::vector<SqlIdentifier> qualifier;
  DURURO_PARTS(expr, qualifier)
};

// expr AS name inside an expression: f(x AS y), (a + 1 AS b) * 2; the name
// stands for the value elsewhere in the query (ClickHouse).
struct AliasedExpression {
  ExprPtr expr;
  SqlIdentifier alias;
  DURURO_PARTS(expr, alias)
};

// WHEN condition THEN n [, n ...] of SAMPLE WHEN ... END (Teradata).
struct SampleWhen {
  ExprPtr condition;
  std::vector<ExprPtr> amounts;
  DURURO_PARTS(condition, amounts)
};

// NEXT VALUE FOR sequence [OVER (ORDER BY ...)] (SQL Server). The sequence is
// a name, never a column.
struct NextValueFor {
  std::vector<SqlIdentifier> sequence;
  std::optional<WindowType> over;
  DURURO_PARTS(sequence, over)
};

// ---------------------------------------------------------------- the node

// A large node kept out of line, so that an expression node stays small. It
// always holds a node (only a moved-from box is empty) and shows the node's
// parts as its own, so the generic operations see through it.
template <class T>
class Boxed {
 public:
  Boxed() : node_(std::make_unique<T>()) {}
  explicit Boxed(T&& node) : node_(std::make_unique<T>(std::move(node))) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(Boxed&&) noexcept = default;

  T& operator*() { return *node_; }
  const T& operator*() const { return *node_; }
  T* get() { return node_.get(); }
  const T* get() const { return node_.get(); }
  explicit operator bool() const { return node_ != nullptr; }

  auto parts() { return node_->parts(); }
  auto parts() const { return std::as_const(*node_).parts(); }

 private:
  std::unique_ptr<T> node_;
};

// The alternatives larger than a few words are boxed.
template <class T>
inline constexpr bool kBoxedNode =
    std::is_same_v<T, CallExpression> || std::is_same_v<T, CastExpression> ||
    std::is_same_v<T, TypedLiteral> || std::is_same_v<T, ArrayExpression> ||
    std::is_same_v<T, StructLiteral> || std::is_same_v<T, IntervalLiteral> ||
    std::is_same_v<T, FieldAccess> || std::is_same_v<T, CustomOperation> ||
    std::is_same_v<T, TransformedColumns> || std::is_same_v<T, NextValueFor>;

// How a node type is held in the expression variant.
template <class T>
using NodeSlot = std::conditional_t<kBoxedNode<T>, Boxed<T>, T>;

using ExpressionNode =
    std::variant<PlainColumn, QualifiedColumn, LiteralValue, NodeSlot<TypedLiteral>,
                 NodeSlot<IntervalLiteral>, UnaryOperation, BinaryOperation, ParenExpression,
                 NodeSlot<CastExpression>, NodeSlot<CallExpression>, CaseExpression, IsTest, InList,
                 InSubquery, Between, LikeTest, QuantifiedComparison, CollateExpression, AtTimeZone,
                 ExtractExpression, SubstringExpression, TrimExpression, PositionExpression,
                 OverlayExpression, ExistsExpression, SubqueryExpression, TupleExpression,
                 NodeSlot<ArrayExpression>, SubscriptExpression, NodeSlot<FieldAccess>,
                 NodeSlot<StructLiteral>, MapLiteral, LambdaExpression, NodeSlot<CustomOperation>,
                 ColonField, OuterJoinMark, ListComprehension, MatchAgainst, PositionalColumn,
                 NodeSlot<TransformedColumns>, TernaryExpression, AttributedExpression,
                 StarReference, NodeSlot<NextValueFor>, AliasedExpression>;

struct SqlExpression {
  ExpressionNode node;
  SourceSpan span;  // first to last token as parsed; empty for built nodes

  SqlExpression() = default;
  template <class Node>
  explicit SqlExpression(Node n, SourceSpan s = {})
      : node(std::in_place_type<NodeSlot<Node>>, std::move(n)), span(s) {}
  SqlExpression(SqlExpression&&) noexcept = default;
  SqlExpression& operator=(SqlExpression&&) noexcept = default;
  SqlExpression(const SqlExpression&) = delete;
  SqlExpression& operator=(const SqlExpression&) = delete;
  // Tears children down with a work list, so that arbitrarily deep trees are
  // released without deep recursion.
  ~SqlExpression();

  template <class T>
  bool is() const {
    return std::holds_alternative<NodeSlot<T>>(node);
  }
  template <class T>
  T* as() {
    auto* slot = std::get_if<NodeSlot<T>>(&node);
    if constexpr (kBoxedNode<T>) {
      return slot != nullptr ? slot->get() : nullptr;
    } else {
      return slot;
    }
  }
  template <class T>
  const T* as() const {
    const auto* slot = std::get_if<NodeSlot<T>>(&node);
    if constexpr (kBoxedNode<T>) {
      return slot != nullptr ? slot->get() : nullptr;
    } else {
      return slot;
    }
  }

  DURURO_PARTS(node, span)
};

// The node is moved straight into its place in the new expression.
template <class Node>
ExprPtr make_expr(Node&& n, SourceSpan s = {}) {
  return std::make_unique<SqlExpression>(std::forward<Node>(n), s);
}

// ================================================================ queries

struct ObjectName {
  std::vector<SqlIdentifier> parts_;
  DURURO_PARTS(parts_)
};

// SEARCH DEPTH|BREADTH FIRST BY a, b SET ordercol
struct CteSearch {
  bool breadth = false;
  std::vector<SqlIdentifier> by;
  SqlIdentifier set;
  DURURO_PARTS(breadth, by, set)
};

// CYCLE a, b SET is_cycle [TO v DEFAULT d] USING path
struct CteCycle {
  std::vector<SqlIdentifier> columns;
  SqlIdentifier set;
  ExprPtr to;
  ExprPtr default_value;
  SqlIdentifier using_;
  DURURO_PARTS(columns, set, to, default_value, using_)
};

struct NamedSubquery {
  SqlIdentifier alias;
  std::vector<SqlIdentifier> columns;
  std::optional<bool> materialized;  // MATERIALIZED / NOT MATERIALIZED
  QueryPtr query;
  StmtPtr statement = nullptr;  // a data-changing statement in place of `query`
  std::optional<CteSearch> search = std::nullopt;
  std::optional<CteCycle> cycle = std::nullopt;
  // WITH expr AS name (ClickHouse): a named value in place of the query.
  ExprPtr expr = nullptr;
  std::vector<SqlIdentifier> using_key = {};  // USING KEY (a) (DuckDB)
  DURURO_PARTS(alias, columns, materialized, query, statement, search, cycle, expr, using_key)
};

struct WithClause {
  bool recursive = false;
  std::vector<NamedSubquery> entries;
  DURURO_PARTS(recursive, entries)
};

// ---- select list

struct PlainItem {
  ExprPtr expr;
  DURURO_PARTS(expr)
};

struct AliasedItem {
  ExprPtr expr;
  SqlIdentifier alias;
  bool explicit_as = true;
  bool prefix = false;  // alias: expr (DuckDB)
  // alias = expr (SQL Server): the name written first; for a variable
  // (@v = expr) the item assigns it rather than naming a column.
  bool alias_first = false;
  DURURO_PARTS(expr, alias, explicit_as, prefix, alias_first)
};

struct MultiAliasedItem {
  ExprPtr expr;
  std::vector<SqlIdentifier> aliases;  // expr AS (a, b)
  DURURO_PARTS(expr, aliases)
};

struct StarItem {
  WildcardOptions options;
  DURURO_PARTS(options)
};

struct QualifiedStarItem {
  ObjectName qualifier;
  WildcardOptions options;
  DURURO_PARTS(qualifier, options)
};

using ProjectionItem =
    std::variant<PlainItem, AliasedItem, MultiAliasedItem, StarItem, QualifiedStarItem>;

// ---- FROM

struct ColumnDefinition {
  SqlIdentifier name;
  std::optional<SqlType> type;
  std::vector<std::string> options;  // constraints as canonical text
  DURURO_PARTS(name, type, options)
};

// [AS] name [(columns)]. A function's alias may define its columns instead:
// AS x(a int, b text), or AS (a int) with no name (`name` empty).
struct TableAlias {
  SqlIdentifier name;
  std::vector<SqlIdentifier> columns;
  bool explicit_as = true;
  bool prefix = false;  // alias: source (DuckDB)
  std::vector<ColumnDefinition> definitions;
  DURURO_PARTS(name, columns, explicit_as, prefix, definitions)
};

// TABLESAMPLE | SAMPLE [method] (quantity [PERCENT|ROWS]) [REPEATABLE|SEED (s)],
// TABLESAMPLE (BUCKET x OUT OF y [ON expr]), and ClickHouse's bare SAMPLE k
// [OFFSET m].
struct TableSample {
  std::string method;           // BERNOULLI, SYSTEM, ... ("" when absent)
  bool sample_keyword = false;  // TABLESAMPLE vs SAMPLE
  bool bare = false;            // SAMPLE k without parentheses (ClickHouse)
  ExprPtr quantity;             // or the bucket number
  std::string unit;             // PERCENT / ROWS ("" when absent)
  ExprPtr bucket_total;         // BUCKET x OUT OF total
  ExprPtr bucket_on;            // ... ON expr
  bool seed_keyword = false;    // SEED rather than REPEATABLE
  ExprPtr seed;                 // REPEATABLE (n)
  ExprPtr offset;               // SAMPLE k OFFSET m (ClickHouse)
  bool before_alias = false;    // t TABLESAMPLE (...) alias (Hive, Spark)
  // DuckDB: the size written without parentheses (TABLESAMPLE 10%, USING
  // SAMPLE 10 ROWS), then optionally (method[, seed]); `unit` may be "%".
  bool size_first = false;
  ExprPtr method_seed;  // 10% (system, 377)
  DURURO_PARTS(method, sample_keyword, bare, quantity, unit, bucket_total, bucket_on, seed_keyword,
               seed, offset, before_alias, size_first, method_seed)
};

// FOR SYSTEM_TIME AS OF expr, AT (TIMESTAMP => ...), ... kept as keyword text
// plus one expression; a range has a second bound after `separator`: FOR
// SYSTEM_TIME BETWEEN a AND b / FROM a TO b / CONTAINED IN (a, b) and
// VERSIONS BETWEEN SCN a AND b. FOR SYSTEM_TIME ALL has no value.
struct TimeTravel {
  std::string words;
  ExprPtr value;
  std::string separator;  // "AND", "TO" or "," (CONTAINED IN (a, b)); "" for one value
  ExprPtr end;
  DURURO_PARTS(words, value, separator, end)
};

// One column of OPENJSON's WITH clause: name type ['path'] [AS JSON].
struct OpenJsonColumn {
  SqlIdentifier name;
  SqlType type;
  ExprPtr path;
  bool as_json = false;
  DURURO_PARTS(name, type, path, as_json)
};

// A table, or a table-valued function call `name(args)` (`args` present). The
// call's name is not an expression: it is never offered to walkers.
struct TableName {
  bool lateral = false;             // LATERAL f(x)
  bool only = false;                // ONLY t: the table without its descendants
  bool only_parenthesized = false;  // ONLY (t)
  ObjectName name;
  bool descendants = false;  // t *: the table and its descendants
  std::optional<CallArguments> args;
  bool with_ordinality = false;  // f(x) WITH ORDINALITY
  std::optional<TimeTravel> time_travel;
  std::optional<TableAlias> alias;
  // WITH (NOLOCK) / USE INDEX (i): the hint's tokens, normalised to single
  // spaces between words.
  std::vector<std::string> hints;
  std::optional<TableSample> sample;
  bool final_modifier = false;            // FINAL after the table (ClickHouse)
  std::optional<SqlIdentifier> at_index;  // FROM t.arr AS e AT i (PartiQL, Redshift)
  // OPENJSON(...) WITH (name type 'path', ...) (SQL Server)
  std::optional<std::vector<OpenJsonColumn>> json_schema;
  bool alias_after_hints = false;  // MERGE t WITH (HOLDLOCK) AS x (SQL Server)
  DURURO_PARTS(lateral, only, only_parenthesized, name, descendants, args, with_ordinality,
               json_schema, time_travel, alias, hints, alias_after_hints, sample, final_modifier,
               at_index)
};

struct DerivedTable {
  bool lateral = false;
  QueryPtr query;
  std::optional<TableAlias> alias;
  bool bare_values = false;           // FROM VALUES (...), (...) without parentheses
  std::optional<TableSample> sample;  // (query) SAMPLE (n) (Snowflake)
  DURURO_PARTS(lateral, query, alias, bare_values, sample)
};

// TABLE(expr) (Snowflake, Oracle).
struct TableFunction {
  ExprPtr call;
  std::optional<TableAlias> alias;
  DURURO_PARTS(call, alias)
};

struct UnnestTable {
  std::vector<ExprPtr> exprs;
  std::optional<TableAlias> alias;
  bool with_ordinality = false;
  bool with_offset = false;
  std::optional<SqlIdentifier> offset_alias;
  DURURO_PARTS(exprs, alias, with_ordinality, with_offset, offset_alias)
};

// Teradata's NOS source: FROM (LOCATION = '/s3/...' AUTHORIZATION = '...') AS d.
struct ForeignOption {
  SqlIdentifier name;
  ExprPtr value;
  DURURO_PARTS(name, value)
};

struct ForeignTable {
  std::vector<ForeignOption> options;
  std::optional<TableAlias> alias;
  DURURO_PARTS(options, alias)
};

// ROWS FROM (f(x), g(y) AS (a int)) [WITH ORDINALITY] [alias]: functions
// whose results stand side by side.
struct RowsFromFunction {
  ExprPtr call;
  std::optional<TableAlias> definitions;  // AS (a int, b text)
  DURURO_PARTS(call, definitions)
};

struct RowsFrom {
  bool lateral = false;
  std::vector<RowsFromFunction> functions;
  bool with_ordinality = false;
  std::optional<TableAlias> alias;
  DURURO_PARTS(lateral, functions, with_ordinality, alias)
};

struct FromEntry;
struct NestedJoin {
  std::unique_ptr<FromEntry> inner;
  std::optional<TableAlias> alias;
  DURURO_PARTS(inner, alias)
};

struct PivotTable;
struct UnpivotTable;
struct MatchRecognize;

using TableSource = std::variant<TableName, DerivedTable, TableFunction, UnnestTable, NestedJoin,
                                 std::unique_ptr<PivotTable>, std::unique_ptr<UnpivotTable>,
                                 std::unique_ptr<MatchRecognize>, ForeignTable, RowsFrom>;

enum class JoinKind : std::uint8_t {
  Join,   // JOIN
  Inner,  // INNER JOIN
  Left,
  LeftOuter,
  Right,
  RightOuter,
  Full,
  FullOuter,
  Cross,
  CrossApply,
  OuterApply,
  LeftSemi,
  RightSemi,
  LeftAnti,
  RightAnti,
  Semi,
  Anti,
  AsOf,
  Comma,          // not used in JoinEntry: FROM a, b makes two FromEntries
  AsOfLeft,       // ASOF LEFT JOIN (DuckDB)
  Positional,     // POSITIONAL JOIN (DuckDB)
  ArrayJoin,      // ARRAY JOIN (ClickHouse): items, no table
  LeftArrayJoin,  // LEFT ARRAY JOIN
  Paste,          // PASTE JOIN (ClickHouse)
  StraightJoin,   // STRAIGHT_JOIN (MySQL)
};

enum class JoinConstraintKind : std::uint8_t { None, On, Using, Natural };

// One item of ARRAY JOIN: expr [AS alias].
struct ArrayJoinItem {
  ExprPtr expr;
  std::optional<SqlIdentifier> alias;
  DURURO_PARTS(expr, alias)
};

struct JoinEntry {
  JoinKind kind = JoinKind::Join;
  JoinConstraintKind constraint = JoinConstraintKind::None;
  TableSource source;
  ExprPtr on;               // ON expr (and ASOF MATCH_CONDITION)
  ExprPtr match_condition;  // ASOF ... MATCH_CONDITION (expr)
  std::vector<SqlIdentifier> using_columns;
  std::vector<ArrayJoinItem> array_items;  // ARRAY JOIN, in place of `source`
  // ClickHouse: GLOBAL / LOCAL and ANY / ALL before the join words
  // ("GLOBAL ANY", "ALL", ...; "" when absent).
  std::string strictness;
  std::string hint;  // INNER HASH JOIN: HASH, LOOP, MERGE or REMOTE (SQL Server); "" when absent
  std::optional<SqlIdentifier> using_alias;  // USING (a, b) AS j
  // A partitioned outer join (Oracle): PARTITION BY (...) written before the
  // join words (for the left side) or after the joined table (for it).
  std::vector<ExprPtr> partition_before;
  std::vector<ExprPtr> partition_after;
  DURURO_PARTS(kind, constraint, source, on, match_condition, using_columns, array_items,
               strictness, hint, using_alias, partition_before, partition_after)
};

struct FromEntry {
  TableSource source;
  std::vector<JoinEntry> joins;
  DURURO_PARTS(source, joins)
};

struct PivotValue {
  ExprPtr expr;
  std::optional<SqlIdentifier> alias;
  DURURO_PARTS(expr, alias)
};

// columns IN (values), after the first FOR of a PIVOT (DuckDB).
struct PivotFor {
  std::vector<SqlIdentifier> columns;
  std::vector<PivotValue> in_values;
  DURURO_PARTS(columns, in_values)
};

// source PIVOT [XML] (aggregates FOR columns IN (values | ANY [ORDER BY ...]
// | subquery) [DEFAULT ON NULL (expr)]) [alias]
struct PivotTable {
  TableSource source;
  bool xml = false;  // PIVOT XML (Oracle)
  std::vector<PivotValue> aggregates;
  std::vector<SqlIdentifier> for_columns;
  std::vector<PivotValue> in_values;
  // DuckDB: more `columns IN (values)` after the first, and GROUP BY inside
  // the parentheses.
  std::vector<PivotFor> more_for;
  std::vector<ExprPtr> group_by;
  bool in_any = false;                 // IN (ANY [ORDER BY ...])
  std::vector<OrderByItem> any_order;  // ... ORDER BY items (Snowflake)
  QueryPtr in_query;                   // IN (SELECT ...)
  ExprPtr default_on_null;             // DEFAULT ON NULL (expr) (Snowflake)
  std::optional<TableAlias> alias;
  DURURO_PARTS(source, xml, aggregates, for_columns, in_values, more_for, group_by, in_any,
               any_order, in_query, default_on_null, alias)
};

struct UnpivotTable {
  TableSource source;
  std::optional<bool> include_nulls;
  std::vector<SqlIdentifier> value_columns;
  std::vector<SqlIdentifier> for_columns;
  std::vector<PivotValue> in_columns;
  std::optional<TableAlias> alias;
  DURURO_PARTS(source, include_nulls, value_columns, for_columns, in_columns, alias)
};

// MATCH_RECOGNIZE (...) after a table (Snowflake, Oracle). Fixed phrases
// (ONE ROW PER MATCH, AFTER MATCH SKIP ...) keep their words as written, one
// space apart; the row pattern keeps its tokens the same way.
struct MeasureItem {
  std::string semantics;  // FINAL / RUNNING ("" when absent)
  ExprPtr expr;
  SqlIdentifier alias;
  bool explicit_as = true;
  DURURO_PARTS(semantics, expr, alias, explicit_as)
};

struct PatternDefinition {
  SqlIdentifier symbol;
  ExprPtr condition;
  DURURO_PARTS(symbol, condition)
};

// SUBSET u = (a, b): a union of pattern variables.
struct PatternSubset {
  SqlIdentifier name;
  std::vector<SqlIdentifier> members;
  DURURO_PARTS(name, members)
};

struct MatchRecognize {
  TableSource source;
  std::vector<ExprPtr> partition_by;
  std::vector<OrderByItem> order_by;
  std::vector<MeasureItem> measures;
  std::string rows_per_match;
  std::string after_match;
  std::string pattern;
  std::vector<PatternSubset> subsets;
  std::vector<PatternDefinition> define;
  // OPTIONS (use_longest_match = TRUE) (BigQuery): each option is read as
  // the comparison it looks like.
  std::vector<ExprPtr> options;
  std::optional<TableAlias> alias;
  DURURO_PARTS(source, partition_by, order_by, measures, rows_per_match, after_match, pattern,
               subsets, define, options, alias)
};

// Hive / Spark LATERAL VIEW [OUTER] explode(...) t AS a, b
struct LateralView {
  bool outer = false;
  ExprPtr call;
  ObjectName table_alias;
  std::vector<SqlIdentifier> column_aliases;
  DURURO_PARTS(outer, call, table_alias, column_aliases)
};

// ---- GROUP BY

enum class GroupingKind : std::uint8_t { Expr, Rollup, Cube, GroupingSets, Empty };

struct GroupingElement {
  GroupingKind kind = GroupingKind::Expr;
  ExprPtr expr;                            // Expr
  std::vector<std::vector<ExprPtr>> sets;  // ROLLUP/CUBE items, GROUPING SETS sets
  std::vector<GroupingElement> nested;     // GROUPING SETS (ROLLUP (...), ...)
  DURURO_PARTS(kind, expr, sets, nested)
};

struct GroupBy {
  bool all = false;                                // GROUP BY ALL
  SetQuantifier quantifier = SetQuantifier::None;  // GROUP BY DISTINCT / ALL ROLLUP...
  std::vector<GroupingElement> items;
  std::string modifier;  // WITH ROLLUP / WITH CUBE / WITH TOTALS ("" when absent)
  // GROUP BY a, b GROUPING SETS ((a, b), a): the sets after the list (Hive,
  // Spark); empty when absent.
  std::vector<GroupingElement> sets_after;
  // GROUP BY TIME (...) USING TIMECODE (c) FILL (v) (Teradata); null when absent.
  ExprPtr timecode;
  ExprPtr fill;
  DURURO_PARTS(all, quantifier, items, modifier, sets_after, timecode, fill)
};

struct NamedWindow {
  SqlIdentifier name;
  WindowType window;
  DURURO_PARTS(name, window)
};

struct TopClause {
  ExprPtr quantity;
  bool parenthesized = false;
  bool percent = false;
  bool with_ties = false;
  DURURO_PARTS(quantity, parenthesized, percent, with_ties)
};

// SELECT ... INTO: a new table (INTO [TEMP|TEMPORARY|UNLOGGED] [TABLE] t)
// or variables (INTO @a, @b).
// One option of INTO OUTFILE: CHARACTER SET cs, FIELDS, TERMINATED BY ',',
// OPTIONALLY ENCLOSED BY '"', LINES, STARTING BY 'x', ... (`value` null for
// FIELDS, COLUMNS and LINES).
struct ExportOption {
  std::string words;
  ExprPtr value;
  DURURO_PARTS(words, value)
};

struct SelectInto {
  std::string words;  // "INTO", "INTO TEMP", "INTO TEMPORARY TABLE", ...
  ObjectName table;
  std::vector<ExprPtr> variables;     // or the file name of INTO OUTFILE / DUMPFILE
  std::vector<ExportOption> options;  // INTO OUTFILE 'f' FIELDS TERMINATED BY ',' ... (MySQL)
  DURURO_PARTS(words, table, variables, options)
};

// A hierarchical query (Oracle, Snowflake): START WITH cond CONNECT BY
// [NOCYCLE] cond, the two clauses in either order.
struct ConnectBy {
  bool start_first = true;
  ExprPtr start_with;  // null when absent
  bool nocycle = false;
  ExprPtr condition;
  DURURO_PARTS(start_first, start_with, nocycle, condition)
};

// EXPAND ON expr [AS] alias [BY interval | BY ANCHOR [PERIOD] name [AT time]]
// [FOR period] (Teradata).
struct ExpandOn {
  ExprPtr expr;
  SqlIdentifier alias;
  bool as_keyword = true;
  ExprPtr by;          // BY interval
  std::string anchor;  // "ANCHOR MONTH_BEGIN", "ANCHOR PERIOD MONDAY" ("" when absent)
  ExprPtr anchor_at;   // ... AT time
  ExprPtr for_period;  // FOR period
  DURURO_PARTS(expr, alias, as_keyword, by, anchor, anchor_at, for_period)
};

// SELECT TRANSFORM (a, b) [ROW FORMAT ...] [RECORDWRITER 'w'] USING 'script'
// [AS (x [type], ...) | AS x, y] [ROW FORMAT ...] [RECORDREADER 'r']: rows
// piped through a script (Hive, Spark). Hive writes MAP (...) or REDUCE (...)
// in place of SELECT TRANSFORM (...).
struct ScriptTransform {
  std::string keyword;  // "TRANSFORM", "MAP" or "REDUCE"
  std::vector<ExprPtr> inputs;
  bool inputs_parenthesized = true;  // MAP a, b USING ... (Hive)
  std::string input_format;  // ROW FORMAT ... / RECORDWRITER ... as written ("" when absent)
  std::string script;        // the command's literal as written, quotes included
  bool has_as = false;
  bool columns_parenthesized = false;
  std::vector<ColumnDefinition> columns;
  std::string output_format;  // ROW FORMAT ... / RECORDREADER ... after the columns
  DURURO_PARTS(keyword, inputs, inputs_parenthesized, input_format, script, has_as,
               columns_parenthesized, columns, output_format)
};

struct SelectBlock {
  // FROM written first: FROM t [SELECT ...] ...; the projection is empty
  // when no SELECT follows (every column).
  bool from_first = false;
  SetQuantifier quantifier = SetQuantifier::None;  // SELECT DISTINCT / ALL
  std::vector<ExprPtr> distinct_on;                // DISTINCT ON (...)
  // MySQL's select options, upper case, space-separated: "HIGH_PRIORITY
  // STRAIGHT_JOIN SQL_CALC_FOUND_ROWS" ("" when none).
  std::string modifiers;
  std::optional<TopClause> top;
  std::vector<ProjectionItem> projection;
  std::optional<SelectInto> into;
  std::vector<FromEntry> from;
  std::vector<LateralView> lateral_views;
  ExprPtr prewhere;  // ClickHouse PREWHERE
  ExprPtr where;
  std::optional<ConnectBy> connect_by;
  std::optional<GroupBy> group_by;
  ExprPtr having;
  std::vector<NamedWindow> windows;
  ExprPtr qualify;
  std::vector<ExprPtr> sample;  // SAMPLE n [, n ...] (Teradata)
  // SAMPLE WITH REPLACEMENT RANDOMIZED ALLOCATION: the words before the
  // amounts ("" when absent); SAMPLE WHEN c THEN n ... [ELSE n] END.
  std::string sample_options;
  std::vector<SampleWhen> sample_when;
  std::vector<ExprPtr> sample_else;
  std::string as_kind;  // SELECT AS STRUCT / AS VALUE: "STRUCT" / "VALUE" ("" when absent)
  std::optional<TableSample> using_sample;  // USING SAMPLE ... (DuckDB), after QUALIFY
  // SELECT NORMALIZE [ON MEETS OR OVERLAPS ...] (Teradata): the words ("" when absent)
  std::string normalize;
  std::optional<ExpandOn> expand_on;  // EXPAND ON (Teradata)
  // In place of the projection: the rows piped through a script (Hive, Spark)
  std::unique_ptr<ScriptTransform> transform = nullptr;
  DURURO_PARTS(from_first, quantifier, distinct_on, modifiers, top, projection, into, from,
               lateral_views, prewhere, where, connect_by, group_by, having, windows, qualify,
               sample, sample_options, sample_when, sample_else, as_kind, using_sample, normalize,
               expand_on, transform)
};

enum class SetOperator : std::uint8_t { Union, Intersect, Except, Minus };

enum class SetOpQuantifier : std::uint8_t {
  None,
  All,
  Distinct,
  ByName,
  AllByName,
  DistinctByName
};

struct CombinedQuery {
  BodyPtr left;
  SetOperator op = SetOperator::Union;
  SetOpQuantifier quantifier = SetOpQuantifier::None;
  BodyPtr right;
  // CORRESPONDING [BY (a, b)]: columns matched by name.
  bool corresponding = false;
  std::vector<SqlIdentifier> corresponding_by;
  // Columns matched by name with an outer mode (BigQuery): "INNER", "FULL",
  // "FULL OUTER", "LEFT" or "LEFT OUTER" before the operator ("" when
  // absent), BY NAME ON (a, b), STRICT CORRESPONDING.
  std::string column_mode;
  std::vector<SqlIdentifier> by_name_on;
  bool strict = false;

  CombinedQuery() = default;
  CombinedQuery(CombinedQuery&&) noexcept = default;
  CombinedQuery& operator=(CombinedQuery&&) noexcept = default;
  // A chain of set operations (a UNION b UNION c ...) is as deep as it is
  // long; like SqlExpression, it is torn down with a work list.
  ~CombinedQuery();

  DURURO_PARTS(left, op, quantifier, right, corresponding, corresponding_by, column_mode,
               by_name_on, strict)
};

struct ValuesList {
  bool row_keyword = false;  // VALUES ROW(...), ROW(...)
  std::vector<std::vector<ExprPtr>> rows;
  std::optional<TableAlias> alias;  // VALUES (...) AS t(a, b) as a query (Spark)
  bool bare_rows = false;           // VALUES 1, 2, 3: one value a row, no parentheses
  bool value_keyword = false;       // INSERT ... VALUE (...) (MySQL)
  DURURO_PARTS(row_keyword, rows, alias, bare_rows, value_keyword)
};

// DuckDB's PIVOT and UNPIVOT written as queries:
//   PIVOT source ON expr, ... [USING agg [AS alias], ...] [GROUP BY expr, ...]
//   UNPIVOT source ON expr [AS alias], ... [INTO NAME n VALUE v, ...]
struct PivotQuery {
  bool unpivot = false;
  TableSource source;
  std::vector<PivotValue> on;
  std::vector<PivotValue> using_;
  std::vector<ExprPtr> group_by;
  std::optional<SqlIdentifier> name_column;
  std::vector<SqlIdentifier> value_columns;
  DURURO_PARTS(unpivot, source, on, using_, group_by, name_column, value_columns)
};

// TABLE name as a query body.
struct TableBody {
  ObjectName name;
  DURURO_PARTS(name)
};

struct QueryBody {
  std::variant<SelectBlock, CombinedQuery, QueryPtr /* parenthesised */, ValuesList, TableBody,
               std::unique_ptr<PivotQuery>>
      node;
  DURURO_PARTS(node)
};

enum class LimitForm : std::uint8_t {
  None,
  LimitOffset,  // LIMIT n [OFFSET m]
  OffsetOnly,   // OFFSET m [ROWS] (alone, or before FETCH)
  LimitComma,   // LIMIT m, n
};

struct FetchClause {
  bool first = true;  // FIRST / NEXT
  ExprPtr quantity;   // may be null: FETCH FIRST ROW ONLY
  bool percent = false;
  bool rows = true;        // ROW / ROWS
  bool with_ties = false;  // WITH TIES / ONLY
  DURURO_PARTS(first, quantity, percent, rows, with_ties)
};

struct LockClause {
  std::string words;  // FOR UPDATE / FOR SHARE / ... as canonical upper-case text
  std::vector<ObjectName> of;
  std::string wait;  // NOWAIT / SKIP LOCKED ("" when absent)
  DURURO_PARTS(words, of, wait)
};

struct Assignment {
  std::vector<ObjectName> targets;  // one name, or a parenthesised list
  // One target with subscripts or fields below a column (a[2], a[1:2],
  // c.f[1]); `targets` is then empty.
  ExprPtr target;
  ExprPtr value;
  std::string compound;  // "+" for a += 1 (SQL Server), "" for plain =
  DURURO_PARTS(targets, target, value, compound)
};

// ---- pipe syntax: `query |> operator |> operator ...`

// One item of |> AGGREGATE or of its GROUP BY: expr [[AS] alias] [ASC|DESC
// [NULLS FIRST|LAST]].
struct PipeAggregateItem {
  ExprPtr expr;
  std::optional<SqlIdentifier> alias;
  std::optional<bool> ascending;
  std::optional<bool> nulls_first;
  DURURO_PARTS(expr, alias, ascending, nulls_first)
};

struct PipeWhere {
  ExprPtr condition;
  DURURO_PARTS(condition)
};

// |> SELECT [DISTINCT|ALL] items [WINDOW ...] and |> EXTEND items [WINDOW ...]
struct PipeSelect {
  bool extend = false;
  SetQuantifier quantifier = SetQuantifier::None;
  std::vector<ProjectionItem> items;
  std::vector<NamedWindow> windows;
  DURURO_PARTS(extend, quantifier, items, windows)
};

// |> AGGREGATE items [GROUP [AND ORDER] BY groups]
struct PipeAggregate {
  std::vector<PipeAggregateItem> items;
  bool group_and_order = false;
  std::vector<PipeAggregateItem> groups;
  DURURO_PARTS(items, group_and_order, groups)
};

struct PipeOrderBy {
  std::vector<OrderByItem> items;
  DURURO_PARTS(items)
};

struct PipeLimit {
  ExprPtr count;
  ExprPtr offset;
  DURURO_PARTS(count, offset)
};

struct PipeSet {
  std::vector<Assignment> assignments;
  DURURO_PARTS(assignments)
};

struct PipeDrop {
  std::vector<ObjectName> columns;
  DURURO_PARTS(columns)
};

struct PipeRename {
  std::vector<RenameItem> items;
  DURURO_PARTS(items)
};

struct PipeAs {
  SqlIdentifier alias;
  DURURO_PARTS(alias)
};

struct PipeDistinct {
  SourceSpan span;  // of the DISTINCT keyword
  DURURO_PARTS(span)
};

struct PipeJoin {
  JoinEntry join;
  DURURO_PARTS(join)
};

// |> UNION ALL (query), (query) ...
struct PipeSetOperation {
  SetOperator op = SetOperator::Union;
  SetOpQuantifier quantifier = SetOpQuantifier::None;
  std::vector<BodyPtr> queries;
  DURURO_PARTS(op, quantifier, queries)
};

struct PipeTableSample {
  TableSample sample;
  DURURO_PARTS(sample)
};

// |> CALL tvf(args) [[AS] alias]
struct PipeCall {
  ExprPtr call;
  std::optional<TableAlias> alias;
  DURURO_PARTS(call, alias)
};

using PipeOperator = std::variant<PipeWhere, PipeSelect, PipeAggregate, PipeOrderBy, PipeLimit,
                                  PipeSet, PipeDrop, PipeRename, PipeAs, PipeDistinct, PipeJoin,
                                  PipeSetOperation, PipeTableSample, PipeCall>;

// SQL Server: FOR XML RAW('row'), ELEMENTS XSINIL, ROOT('r') / FOR JSON PATH,
// WITHOUT_ARRAY_WRAPPER. Each option is its words and an optional
// parenthesised string.
// ClickHouse: LIMIT n [OFFSET m | m, n] BY exprs, before the query's LIMIT.
struct LimitBy {
  ExprPtr limit;
  ExprPtr offset;
  bool comma = false;  // LIMIT m, n BY ...
  std::vector<ExprPtr> by;
  DURURO_PARTS(limit, offset, comma, by)
};

struct ForOption {
  std::string words;
  ExprPtr argument;
  DURURO_PARTS(words, argument)
};

struct ForClause {
  std::string mode;  // "XML" / "JSON" / "BROWSE"
  std::vector<ForOption> options;
  DURURO_PARTS(mode, options)
};

// One column of INTERPOLATE: col [AS expr] (ClickHouse).
struct InterpolateItem {
  SqlIdentifier column;
  ExprPtr value;  // null without AS
  DURURO_PARTS(column, value)
};

struct QueryExpression {
  std::optional<WithClause> with;
  BodyPtr body;
  bool order_siblings = false;  // ORDER SIBLINGS BY (Oracle)
  std::vector<OrderByItem> order_by;
  // ORDER BY ... WITH FILL ... INTERPOLATE [(items)] (ClickHouse); an empty
  // list where INTERPOLATE stands alone.
  std::optional<std::vector<InterpolateItem>> interpolate;
  std::optional<LimitBy> limit_by;
  // Hive and Spark: CLUSTER BY, or DISTRIBUTE BY and SORT BY.
  std::vector<ExprPtr> cluster_by;
  std::vector<ExprPtr> distribute_by;
  std::vector<OrderByItem> sort_by;
  LimitForm limit_form = LimitForm::None;
  ExprPtr limit;
  ExprPtr offset;
  bool limit_with_ties = false;  // LIMIT n WITH TIES (ClickHouse)
  std::string limit_unit;        // LIMIT 10% / LIMIT 10 PERCENT (DuckDB): "%" or "PERCENT"
  std::string offset_rows;       // "ROW" / "ROWS" after OFFSET ("" when absent)
  std::optional<FetchClause> fetch;
  std::optional<ForClause> for_clause;  // FOR XML / FOR JSON
  std::vector<Assignment> settings;     // SETTINGS k = v, ... (ClickHouse)
  std::optional<SelectInto> into;       // INTO written after the query (MySQL)
  std::vector<LockClause> locks;
  std::vector<std::string> options;     // OPTION (...) query hints (SQL Server)
  std::optional<SqlIdentifier> format;  // FORMAT name (ClickHouse)
  std::vector<PipeOperator> pipes;      // |> ... applied to everything before
  DURURO_PARTS(with, body, order_siblings, order_by, interpolate, limit_by, cluster_by,
               distribute_by, sort_by, limit_form, limit, offset, limit_with_ties, limit_unit,
               offset_rows, fetch, for_clause, settings, into, locks, options, format, pipes)
};

// ================================================================ statements

struct QueryStatement {
  QueryPtr query;
  DURURO_PARTS(query)
};

enum class ConflictAction : std::uint8_t { None, DoNothing, DoUpdate };

// One element of a conflict target written as an index column is: a
// column, a function call or a parenthesised expression (COLLATE included),
// then an operator class.
struct ConflictTarget {
  ExprPtr expr;
  std::optional<ObjectName> opclass;
  DURURO_PARTS(expr, opclass)
};

// RETURNING WITH (OLD AS o, NEW AS n): a name for the row before ("OLD")
// or after ("NEW") the change.
struct ReturningAlias {
  std::string which;
  SqlIdentifier alias;
  DURURO_PARTS(which, alias)
};

struct OnConflict {
  bool duplicate_key_update = false;  // MySQL ON DUPLICATE KEY UPDATE
  std::vector<SqlIdentifier> target_columns;
  // The target when it is more than plain column names; `target_columns`
  // is then empty.
  std::vector<ConflictTarget> target_items;
  ExprPtr target_where;                  // ON CONFLICT (c) WHERE predicate
  std::optional<ObjectName> constraint;  // ON CONFLICT ON CONSTRAINT c
  ConflictAction action = ConflictAction::None;
  std::vector<Assignment> assignments;
  ExprPtr where;
  DURURO_PARTS(duplicate_key_update, target_columns, target_items, target_where, constraint, action,
               assignments, where)
};

// SQL Server: OUTPUT inserted.a, deleted.*, $action [INTO target [(columns)]].
struct OutputClause {
  std::vector<ProjectionItem> items;
  std::optional<ObjectName> into;
  std::vector<SqlIdentifier> into_columns;
  DURURO_PARTS(items, into, into_columns)
};

// One INTO of a multi-table insert: INTO t [(columns)] [VALUES (values)].
struct InsertTarget {
  ObjectName table;
  std::vector<SqlIdentifier> columns;
  bool values_keyword = false;
  std::vector<ExprPtr> values;
  DURURO_PARTS(table, columns, values_keyword, values)
};

// [WHEN condition THEN | ELSE] INTO ... INTO ...; neither for an
// unconditional INSERT ALL.
struct InsertBranch {
  ExprPtr condition;
  bool else_branch = false;
  std::vector<InsertTarget> targets;
  DURURO_PARTS(condition, else_branch, targets)
};

struct InsertStatement {
  std::optional<WithClause> with;  // WITH ... in front of the statement
  std::string verb;  // canonical leading words: "INSERT INTO", "INSERT OVERWRITE TABLE", "REPLACE
                     // INTO", "INSERT"
  std::optional<TopClause> top;  // INSERT TOP (n) INTO (SQL Server), after the verb's first word
  ObjectName table;
  std::optional<TableAlias> alias;
  std::vector<SqlIdentifier> columns;
  // The column list when it names subscripts or fields (c.f, a[1]);
  // `columns` is then empty.
  std::vector<ExprPtr> column_targets;
  bool empty_columns = false;      // INSERT INTO t () VALUES () (MySQL)
  std::vector<ExprPtr> partition;  // PARTITION (...)
  std::vector<std::string> hints;  // WITH (TABLOCK) after the table (SQL Server)
  std::string by;                  // BY NAME / BY POSITION (DuckDB), "" when absent
  // ClickHouse: INSERT INTO FUNCTION f(args) (the table is the function's
  // name), SETTINGS k = v before the data, FORMAT name followed by the data
  // as written (kept as text).
  std::optional<CallArguments> function_args;
  std::vector<Assignment> settings;
  std::optional<SqlIdentifier> format;
  std::string format_data;
  // INSERT ALL / INSERT FIRST (Oracle, Snowflake): the branches, and no
  // table; `verb` holds "INSERT ALL", "INSERT OVERWRITE FIRST", ...
  std::vector<InsertBranch> branches;
  std::vector<OutputClause> output;  // OUTPUT ... INTO t, then OUTPUT ... to the caller
  std::string overriding;            // OVERRIDING SYSTEM VALUE: "SYSTEM" / "USER" ("" when absent)
  QueryPtr source;                   // VALUES or a query; null for DEFAULT VALUES and SET
  bool default_values = false;
  std::vector<Assignment> set;  // INSERT ... SET a = 1, b = 2 (MySQL)
  std::optional<OnConflict> on_conflict;
  std::vector<ReturningAlias> returning_with;  // RETURNING WITH (OLD AS o, ...)
  std::vector<ProjectionItem> returning;
  std::vector<ExprPtr> returning_into;  // RETURNING ... INTO :a, :b (Oracle)
  // INSERT ... EXEC proc ... (SQL Server): the procedure call, in place of `source`
  StmtPtr execute;
  bool by_name = false;   // INSERT INTO t BY NAME SELECT ... (Spark, Databricks)
  ExprPtr replace_where;  // INSERT INTO t REPLACE WHERE cond SELECT ... (Spark, Databricks)
  DURURO_PARTS(with, verb, top, table, hints, function_args, alias, columns, column_targets,
               empty_columns, partition, by, settings, format, format_data, branches, output,
               overriding, source, default_values, set, on_conflict, returning_with, returning,
               returning_into, execute, by_name, replace_where)
};

struct UpdateStatement {
  std::optional<WithClause> with;
  std::string modifiers;         // LOW_PRIORITY IGNORE (MySQL), "" when none
  std::optional<TopClause> top;  // UPDATE TOP (n) (SQL Server)
  FromEntry table;
  std::vector<FromEntry> more_tables;  // UPDATE a, b SET ... (MySQL multi-table)
  std::vector<Assignment> assignments;
  std::vector<OutputClause> output;  // OUTPUT ... INTO t, then OUTPUT ... to the caller
  std::vector<FromEntry> from;
  bool from_before_set = false;  // UPDATE t FROM u SET ... (Teradata)
  ExprPtr where;
  std::optional<SqlIdentifier> current_of;  // WHERE CURRENT OF cursor
  std::vector<OrderByItem> order_by;
  ExprPtr limit;
  std::vector<ReturningAlias> returning_with;  // RETURNING WITH (OLD AS o, ...)
  std::vector<ProjectionItem> returning;
  std::vector<ExprPtr> returning_into;  // RETURNING ... INTO :a, :b (Oracle)
  std::vector<std::string> options;     // OPTION (...) query hints (SQL Server)
  StmtPtr else_insert;                  // UPDATE ... ELSE INSERT ... (Teradata upsert)
  DURURO_PARTS(with, modifiers, top, table, more_tables, assignments, output, from, from_before_set,
               where, current_of, order_by, limit, returning_with, returning, returning_into,
               options, else_insert)
};

struct DeleteStatement {
  std::optional<WithClause> with;
  std::string modifiers;           // LOW_PRIORITY QUICK IGNORE (MySQL), "" when none
  std::optional<TopClause> top;    // DELETE TOP (n) (SQL Server)
  std::vector<ObjectName> tables;  // DELETE t1, t2 FROM ... (MySQL multi-table)
  bool from_keyword = true;
  std::vector<FromEntry> from;
  std::vector<OutputClause> output;  // OUTPUT ... INTO t, then OUTPUT ... to the caller
  std::vector<FromEntry> using_;     // USING, or SQL Server's second FROM
  bool using_from = false;           // the second list was written FROM
  ExprPtr where;
  std::optional<SqlIdentifier> current_of;  // WHERE CURRENT OF cursor
  std::vector<OrderByItem> order_by;
  ExprPtr limit;
  std::vector<ReturningAlias> returning_with;  // RETURNING WITH (OLD AS o, ...)
  std::vector<ProjectionItem> returning;
  std::vector<ExprPtr> returning_into;  // RETURNING ... INTO :a, :b (Oracle)
  std::vector<std::string> options;     // OPTION (...) query hints (SQL Server)
  bool all_rows = false;                // DELETE FROM t ALL (Teradata)
  DURURO_PARTS(with, modifiers, top, tables, from_keyword, from, output, using_, using_from, where,
               current_of, order_by, limit, returning_with, returning, returning_into, options,
               all_rows)
};

enum class MergeActionKind : std::uint8_t {
  Update,
  Delete,
  Insert,
  InsertRow,
  DoNothing,
  UpdateStar,       // UPDATE SET * (Spark, Databricks)
  InsertStar,       // INSERT *
  UpdateAllByName,  // UPDATE ALL BY NAME (Snowflake)
  InsertAllByName,  // INSERT ALL BY NAME
  InsertDefault,    // INSERT DEFAULT VALUES
};

struct MergeClause {
  std::string match;  // "MATCHED", "NOT MATCHED", "NOT MATCHED BY SOURCE", "NOT MATCHED BY TARGET"
  ExprPtr condition;  // AND ...
  MergeActionKind action = MergeActionKind::Update;
  std::vector<Assignment> assignments;
  std::vector<SqlIdentifier> columns;
  std::vector<ExprPtr> values;
  // DuckDB: UPDATE / INSERT without SET or VALUES, optionally BY NAME or BY
  // POSITION ("" when absent)
  std::string by;
  std::string overriding;  // INSERT ... OVERRIDING SYSTEM VALUE: "SYSTEM" / "USER"
  // Oracle: UPDATE SET ... [WHERE cond] [DELETE WHERE cond], INSERT ... VALUES
  // (...) [WHERE cond]
  ExprPtr where;
  ExprPtr delete_where;
  DURURO_PARTS(match, condition, action, assignments, columns, values, by, overriding, where,
               delete_where)
};

struct MergeStatement {
  std::optional<WithClause> with;
  bool into = true;
  TableSource target;
  TableSource source;
  ExprPtr on;
  std::vector<SqlIdentifier> using_columns;  // USING (a, b) in place of ON (DuckDB)
  std::vector<MergeClause> clauses;
  std::vector<OutputClause> output;            // OUTPUT ... INTO t, then OUTPUT ... to the caller
  std::vector<std::string> options;            // OPTION (...) query hints (SQL Server)
  std::vector<ReturningAlias> returning_with;  // RETURNING WITH (OLD AS o, ...)
  std::vector<ProjectionItem> returning;
  bool remove_duplicates = false;  // MERGE ... ON ... REMOVE DUPLICATES (Redshift)
  DURURO_PARTS(with, into, target, source, on, using_columns, clauses, remove_duplicates, output,
               options, returning_with, returning)
};

struct CreateTableAs {
  bool or_replace = false;
  std::string temporary;  // "TEMP", "TEMPORARY", "TRANSIENT", ... ("" when absent)
  bool if_not_exists = false;
  ObjectName name;
  std::vector<ColumnDefinition> columns;
  QueryPtr query;
  DURURO_PARTS(or_replace, temporary, if_not_exists, name, columns, query)
};

struct CreateView {
  bool or_replace = false;
  bool materialized = false;
  std::string temporary;
  bool if_not_exists = false;
  ObjectName name;
  std::vector<SqlIdentifier> columns;
  QueryPtr query;
  DURURO_PARTS(or_replace, materialized, temporary, if_not_exists, name, columns, query)
};

// EXPLAIN, or a request modifier (Teradata's LOCKING ... FOR ACCESS and
// USING (...)), in front of a statement.
struct ExplainStatement {
  std::string words;  // EXPLAIN [ANALYZE] [VERBOSE] / LOCKING ROW FOR ACCESS ... as canonical text
  StmtPtr statement;
  DURURO_PARTS(words, statement)
};

// A statement kind that is not parsed into a tree: kept as its source text,
// printed back verbatim.
struct OpaqueStatement {
  std::string kind;  // leading keyword(s), upper case: "CREATE INDEX", "SET", "GRANT"
  std::string text;  // the statement's source text
  DURURO_PARTS(kind, text)
};

// Hive: FROM source INSERT ... SELECT ... INSERT ... SELECT ...: several
// inserts reading one source; each insert's query has no FROM of its own.
struct MultiInsertStatement {
  std::optional<WithClause> with;
  std::vector<FromEntry> from;
  std::vector<InsertStatement> inserts;
  DURURO_PARTS(with, from, inserts)
};

using StatementNode = std::variant<QueryStatement, InsertStatement, UpdateStatement,
                                   DeleteStatement, MergeStatement, CreateTableAs, CreateView,
                                   ExplainStatement, OpaqueStatement, MultiInsertStatement>;

struct SqlStatement {
  StatementNode node;
  SourceSpan span;
  DURURO_PARTS(node, span)
};

}  // namespace dururo::sql
