// Parser dialects are data: one read-only traits record per dialect, which
// the tokenizer, parser and printer consult. No code branches on a dialect's
// identity; it asks the record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace dururo::sql {

enum class DialectId : std::uint8_t {
  Generic,
  PostgreSql,
  Ansi,
  Snowflake,
  Oracle,
  DuckDb,
  MySql,
  Sqlite,
  BigQuery,
  Redshift,
  Hive,
  Spark,
  Databricks,
  MsSql,
  Teradata,
  ClickHouse,
};

// Dialects that share one list of statement kinds kept as text (see
// `starts_text_statement`). Generic accepts the statements of every family.
enum class StatementFamily : std::uint8_t {
  Generic,
  Ansi,
  Postgres,
  DuckDb,
  MySql,
  Sqlite,
  MsSql,
  Snowflake,
  Oracle,
  BigQuery,
  Hive,
  Teradata,
  ClickHouse,
};

// Everything the tokenizer and parser need to know about a dialect. Fields are
// grouped by the layer that reads them. Add fields here rather than testing
// DialectId anywhere.
struct DialectTraits {
  DialectId id;
  std::string_view name;  // canonical lower-case name

  // ---- tokenizer ----
  bool backquote_identifiers = false;         // `x`
  bool bracket_identifiers = false;           // [x]
  bool double_quoted_strings = false;         // "x" is a string literal, not an identifier
  bool backslash_escapes = false;             // '\n' escapes inside ordinary '...' strings
  bool escaped_strings = false;               // E'...'
  bool dollar_quoted_strings = false;         // $tag$...$tag$
  bool unicode_strings = false;               // U&'...'
  bool triple_quoted_strings = false;         // '''...''' and """..."""
  bool raw_strings = false;                   // r'...' R"..."
  bool byte_strings = false;                  // b'...'
  bool hash_comments = false;                 // # to end of line
  bool slash_comments = false;                // // to end of line
  bool nested_block_comments = false;         // /* /* */ */
  bool digit_separators = false;              // 1_000
  bool hex_numbers = true;                    // 0x1F
  bool binary_octal_numbers = false;          // 0b101 0o17
  bool dollar_placeholders = false;           // $1
  bool colon_placeholders = false;            // :name
  bool at_placeholders = false;               // @name (variables)
  bool question_placeholders = true;          // ? and ?1
  bool double_colon_cast = false;             // ::
  bool json_operators = false;                // -> ->> #> #>> @> <@ ? ?| ?& #- @? @@
  bool pg_operators = false;                  // ~ ~* !~ !~* ~~ |/ ||/ !! @ # (as xor) << >> ...
  bool integer_divide_slashslash = false;     // //
  bool spaceship_operator = false;            // <=>
  bool dollar_in_identifiers = false;         // abc$def
  bool at_in_identifiers = false;             // @abc / abc@def (MsSql)
  bool hash_in_identifiers = false;           // #temp (MsSql)
  bool stage_references = false;              // @stage/path, @~, @%table (Snowflake)
  bool q_quoted_strings = false;              // q'[...]' (Oracle)
  bool keyword_abbreviations = false;         // SEL, INS, UPD, DEL (Teradata)
  bool identifiers_start_with_digit = false;  // 1abc (MySQL, Hive)
  bool numeric_suffixes = false;              // 1L 1S 1Y 1D 1F 1BD, part of the number
  bool hex_unicode_escapes = false;           // \xHH \uXXXX \UXXXXXXXX \ooo in backslash strings
  bool double_star_power = false;             // **
  bool caret_not_equal = false;               // ^= for <> (Teradata)
  // == for =; not in SQL Server, where it would print as name = expr, an alias
  bool double_equals = true;
  // Any run of + - * / < > = ~ ! @ # % ^ & | ` ? is one operator, as
  // PostgreSQL lexes it: never across the start of a comment, and a run of
  // two or more may end in + or - only when it holds one of ~ ! @ # % ^ & | ` ?.
  bool operator_runs = false;
  // $action / $node_id are words and $5.00 is a money number (SQL Server).
  bool dollar_words = false;

  // ---- parser ----
  bool named_args_arrow = true;          // f(a => 1)
  bool named_args_colon_equals = false;  // f(a := 1)
  bool named_args_colon = false;         // f(a: 1)
  bool div_keyword = false;              // a DIV b
  bool mod_keyword = false;              // a MOD b
  bool lambda_arrow = false;             // x -> x + 1
  bool try_cast = true;
  bool safe_cast = false;
  bool select_top = false;   // SELECT TOP n
  bool limit_comma = false;  // LIMIT offset, count
  bool qualify = false;
  bool struct_literals = false;     // STRUCT(1 AS a)
  bool map_literals = false;        // MAP {k: v}
  bool dict_literals = false;       // {'k': v}
  bool array_brackets = true;       // [1, 2]
  bool subscripts = true;           // a[1]
  bool lateral_view = false;        // LATERAL VIEW explode(...)
  bool minus_set_operator = false;  // MINUS as EXCEPT
  bool pivot = false;
  bool final_modifier = false;  // FROM t FINAL (ClickHouse)
  // Which statements besides queries and data changes the dialect knows.
  StatementFamily statements = StatementFamily::Ansi;
  bool odbc_fn_calls = true;  // {fn f(x)}
  // Operators known by their text alone (a <-> b, @-@ a) at the precedence of
  // "any other operator", and OPERATOR(schema.op).
  bool custom_operators = false;
  bool typed_literal_any_type = false;  // point '(1,2)', pg_catalog.int4 '1', mytype 'x'
  // 'a' followed by 'b' on a later line (only white space between) is one
  // string 'ab'.
  bool string_continuation = false;
  bool at_local = false;  // ts AT LOCAL
  // The standard's JSON and XML functions with their keyword forms:
  // JSON_OBJECT(k VALUE v ABSENT ON NULL), JSON_VALUE(j, p PASSING x AS y
  // RETURNING int DEFAULT 0 ON ERROR), JSON_TABLE(... COLUMNS (...)),
  // XMLELEMENT(NAME a, ...), XMLPARSE(DOCUMENT x), XMLTABLE(... COLUMNS ...).
  bool json_xml_functions = false;
  bool variadic_arguments = false;  // f(VARIADIC arr)
  // WITH d AS (DELETE ... RETURNING *) and SEARCH / CYCLE after a WITH query.
  bool data_changing_ctes = false;
  bool between_symmetric = false;  // a BETWEEN SYMMETRIC b AND c
  bool is_normalized = false;      // s IS [NOT] [NFC|NFD|NFKC|NFKD] NORMALIZED
  bool substring_similar = false;  // SUBSTRING(s SIMILAR pattern ESCAPE '#')
  bool star_references = false;    // (f(x)).*, and t.* as an expression: ORDER BY t.*, ROW(t.*)
  // Subscripts and fields below a column as targets: SET a[2] = 1, SET
  // c.f[1] = 2, INSERT INTO t (c.f, a[1:2]).
  bool indirect_targets = false;
  // f(x) WITH ORDINALITY, ROWS FROM (f(x), g(y)), and column definitions in a
  // function's alias: AS x(a int, b text), AS (a int).
  bool function_table_forms = false;
  bool table_inheritance = false;  // ONLY t, ONLY (t), t *
  bool merge_returning = false;    // MERGE ... RETURNING items
  // RETURNING WITH (OLD AS o, NEW AS n) ahead of the items.
  bool returning_old_new = false;
  // An operator class after a conflict target's element: ON CONFLICT
  // (a COLLATE "C" text_pattern_ops).
  bool conflict_opclasses = false;
  bool join_using_alias = false;  // JOIN u USING (a) AS j
  bool order_by_using = false;    // ORDER BY a USING <
  bool cte_search_cycle = false;
  bool pipe_syntax = false;            // query |> WHERE ... |> SELECT ...
  bool from_first = false;             // FROM t [SELECT ...] as a query
  bool pivot_queries = false;          // PIVOT t ON c USING sum(x) as a query (DuckDB)
  bool from_values = false;            // FROM VALUES (1, 2), (3, 4) AS t(a, b)
  bool values_alias = false;           // VALUES (1), (2) t(a) as a query
  bool select_into_table = false;      // SELECT ... INTO [TEMP] t FROM ...
  bool select_into_variables = false;  // SELECT ... INTO @a, @b
  bool for_xml_json = false;           // ... FOR XML PATH / FOR JSON AUTO
  bool option_hints = false;           // ... OPTION (HASH JOIN, MAXDOP 2)
  // PREWHERE, SAMPLE n, LIMIT n BY, SETTINGS, FORMAT, INTO OUTFILE (ClickHouse)
  bool clickhouse_clauses = false;
  bool parametric_calls = false;      // quantile(0.9)(x): parameters, then arguments
  bool global_in = false;             // x GLOBAL [NOT] IN (...)
  bool trailing_commas = false;       // SELECT a, b, FROM t
  bool filter_without_where = false;  // count() FILTER (x > 1)
  bool with_expressions = false;      // WITH expr AS name, (subquery) AS name
  bool order_with_fill = false;       // ORDER BY d WITH FILL [FROM a] [TO b] [STEP c]
  bool limit_with_ties = false;       // LIMIT n WITH TIES
  bool exact_type_names = false;      // type names are case-sensitive: printed as written
  bool select_as_struct = false;      // SELECT AS STRUCT / SELECT AS VALUE
  bool brace_parameters = false;      // {name:Type} query parameters
  bool list_comprehensions = false;   // [x * 2 FOR x IN l IF x > 1]
  // GLOBAL / LOCAL and ANY / ALL before or after the join type: GLOBAL ANY
  // LEFT JOIN, LEFT ANY JOIN (ClickHouse)
  bool join_strictness = false;
  bool colon_paths = false;
  bool keep_clause = false;      // MIN(x) KEEP (DENSE_RANK FIRST ORDER BY y) (Oracle)
  bool flashback = false;        // FROM t AS OF TIMESTAMP / SCN expr (Oracle)
  bool outer_join_mark = false;  // t.c(+) (Oracle)
  bool multi_insert = false;     // INSERT ALL / FIRST [WHEN ...] INTO ... (Oracle, Snowflake)
  bool match_recognize = false;  // t MATCH_RECOGNIZE (...) (Oracle, Snowflake)
  bool match_recognize_options = false;  // MATCH_RECOGNIZE (... OPTIONS (k = v)) (BigQuery)
  bool sample_clause = false;            // SELECT ... SAMPLE n [, n] (Teradata)
  bool connect_by = false;               // START WITH / CONNECT BY / PRIOR (Oracle, Snowflake)
  bool star_ilike = false;               // SELECT * ILIKE 'pattern' (Snowflake)
  bool merge_by_name = false;  // MERGE ... THEN UPDATE ALL BY NAME / INSERT ALL BY NAME (Snowflake)
  bool qualify_after_order_by = false;     // ORDER BY ... QUALIFY ... (Teradata)
  bool insert_row_without_values = false;  // INSERT INTO t (1, 'a') (Teradata)
  bool merge_star = false;           // MERGE ... THEN UPDATE SET * / INSERT * (Spark, Databricks)
  bool struct_field_colons = false;  // STRUCT<a: INT, b: STRING> (Hive, Spark, Databricks)
  // SELECT TRANSFORM (a, b) USING 'script' AS (x, y) (Hive, Spark, Databricks)
  bool script_transforms = false;
  bool map_reduce_scripts = false;  // MAP a, b USING 'm' / REDUCE ... in place of SELECT (Hive)
  bool sample_tables = false;  // FROM t SAMPLE [method] (n) as TABLESAMPLE (Snowflake)  // v:a.b[0]
                               // semi-structured access (Snowflake, Databricks)
  // MySQL's character sets: CONVERT(x USING cs), CONVERT(x, type), CHAR
  // CHARACTER SET cs in types, _utf8mb4'x' introducers.
  bool charset_forms = false;
  bool match_against = false;        // MATCH (a, b) AGAINST ('x' IN BOOLEAN MODE)
  bool variable_assignment = false;  // @v := expr
  bool match_operator = false;       // a MATCH 'pattern' (SQLite)
  bool string_aliases = false;       // SELECT a AS 'x', SELECT a 'x'
  bool equals_aliases = false;       // SELECT x = a * 2, @v = a, 'x' = a (SQL Server)
  // Teradata: x (FORMAT 'f'), x (TITLE 't'), x (DATE), x (NAMED n), and the
  // interval qualifier of a difference, (d2 - d1) DAY(4).
  bool data_attributes = false;
  // Teradata request modifiers in front of a statement: LOCKING ... FOR
  // ACCESS, USING (name type, ...).
  bool request_modifiers = false;
  bool period_clauses = false;      // SELECT NORMALIZE ..., EXPAND ON ... (Teradata)
  bool upsert_else_insert = false;  // UPDATE ... ELSE INSERT ... (Teradata)
  bool merge_values = false;        // MERGE ... USING VALUES (...) AS s(a, b) (Teradata)
  // UPDATE t FROM u SET ... and DELETE FROM t ALL (Teradata)
  bool teradata_dml = false;
  bool nos_sources = false;        // FROM (LOCATION = '/s3/...') AS d (Teradata)
  bool partitioned_joins = false;  // t PARTITION BY (c) RIGHT OUTER JOIN u (Oracle)
  bool returning_into = false;     // RETURNING a INTO :x (Oracle)
  bool insert_exec = false;        // INSERT INTO t EXEC proc (SQL Server)
  bool sounds_like = false;        // a SOUNDS LIKE b (MySQL)
  // SQL Server data changes: TOP (n) after the verb, OUTPUT ... [INTO ...].
  bool dml_output = false;
  bool table_variables = false;       // @t where a table name stands
  bool compound_assignments = false;  // SET a += 1
  bool where_current_of = false;      // UPDATE / DELETE ... WHERE CURRENT OF cursor
  bool multi_table_update = false;    // UPDATE a, b SET ...
  bool update_order_limit = false;    // UPDATE ... ORDER BY ... LIMIT n
  bool insert_set = false;            // INSERT INTO t SET a = 1, b = 2
  bool corresponding = false;         // UNION CORRESPONDING [BY (a, b)]
  // FULL [OUTER] / LEFT [OUTER] / INNER UNION ALL BY NAME [ON (a, b)], STRICT
  // CORRESPONDING (BigQuery)
  bool set_column_modes = false;
  bool bare_values = false;           // VALUES 1, 2, 3
  bool insert_by_name = false;        // INSERT INTO t BY NAME ..., INSERT INTO t REPLACE WHERE ...
  bool grouping_sets_after = false;   // GROUP BY a, b GROUPING SETS ((a, b), a) (Hive, Spark)
  bool approximate_count = false;     // APPROXIMATE COUNT(DISTINCT x) (Redshift)
  bool partiql_at = false;            // FROM t.array AS e AT i (Redshift)
  bool from_multi_insert = false;     // FROM t INSERT ... SELECT ... INSERT ... (Hive)
  bool join_hints = false;            // INNER HASH JOIN, LEFT LOOP JOIN (SQL Server)
  bool select_modifiers = false;      // SELECT HIGH_PRIORITY ..., a STRAIGHT_JOIN b (MySQL)
  bool interval_expressions = false;  // INTERVAL a + 1 DAY: any value before the unit
  bool indexed_by = false;            // FROM t INDEXED BY i / NOT INDEXED (SQLite)
  bool update_or_conflict = false;    // UPDATE OR IGNORE t ... (SQLite)
  bool is_comparison = false;         // a IS b, a IS NOT b with any operand (SQLite)
  bool postfix_null_tests = false;    // a ISNULL, a NOTNULL, a NOT NULL (SQLite)
  bool isnull_notnull = false;        // a ISNULL, a NOTNULL alone
  // (VALUES (1), (2)) and (TABLE t) as subqueries inside expressions.
  bool values_subqueries = false;
  bool and_symbol = false;  // a && b for a AND b (MySQL)
  // Statements follow one another without semicolons, and GO on a line of
  // its own separates batches (SQL Server).
  bool batches = false;
  // DuckDB samples: USING SAMPLE 10% (bernoulli) after the FROM list and its
  // clauses, TABLESAMPLE 10 ROWS, reservoir(50 ROWS) REPEATABLE (1).
  bool duck_samples = false;
  bool prefix_aliases = false;       // SELECT a: expr, FROM t: tbl (DuckDB)
  bool star_like = false;            // SELECT * [NOT] LIKE | ILIKE | GLOB | SIMILAR TO 'p'
  bool insert_by_position = false;   // INSERT INTO t BY NAME / BY POSITION [(cols)] (DuckDB)
  bool file_tables = false;          // FROM 'file.csv': a string names a table (DuckDB)
  bool positional_columns = false;   // #1, the first column (DuckDB)
  bool columns_expressions = false;  // COLUMNS(*), COLUMNS('re'), *COLUMNS(...) (DuckDB)
  // * APPLY(f) EXCEPT (c) REPLACE (e AS c), in any order and repeated, after
  // a star or COLUMNS('re') (ClickHouse)
  bool column_transformers = false;
  bool ternary_operator = false;  // a ? b : c (ClickHouse)
  bool tuple_index = false;       // t.1, f(x).2: a tuple element by position (ClickHouse)
  // MERGE ... USING (a), THEN UPDATE / INSERT [BY NAME | BY POSITION] without
  // SET or VALUES, RETURNING (DuckDB)
  bool merge_shorthands = false;
  // 'x' names a column after AS and in EXCLUDE ('x') (DuckDB)
  bool string_names = false;
  bool cte_using_key = false;           // WITH RECURSIVE t(a) USING KEY (a) AS (...) (DuckDB)
  bool slice_dash = false;              // l[a:-:step]: "-" for an open upper bound (DuckDB)
  bool cast_call = false;               // CAST(x, 'Type'): CAST called as a function (ClickHouse)
  bool in_without_parentheses = false;  // x IN t, x IN tuple(1, 2) (ClickHouse)
  bool in_unnest = false;               // x IN UNNEST(array) (BigQuery)
  bool extract_week_start = false;      // EXTRACT(WEEK(MONDAY) FROM d) (BigQuery)
  bool dashed_table_names = false;      // FROM my-project.dataset.t, unquoted (BigQuery)
  bool table_arguments = false;         // ML.PREDICT(MODEL m, TABLE t) (BigQuery)
  bool limit_percent = false;           // LIMIT 10%, LIMIT 10 PERCENT (DuckDB)
  bool lambda_keyword = false;          // lambda x, y: x + y (DuckDB)
  // INSERT INTO FUNCTION f(...), INSERT ... SETTINGS k = v, INSERT ... FORMAT
  // name data (ClickHouse)
  bool clickhouse_inserts = false;
  bool expression_aliases = false;  // f(x AS y), (a + 1 AS b) * 2 (ClickHouse)
  // FROM, TO, ... name a column where no clause can start: SELECT from, to
  // FROM t ORDER BY from (ClickHouse)
  bool keyword_columns = false;
  bool function_ordinality = false;  // FROM f(x) WITH ORDINALITY alone (DuckDB)
  bool in_table_names = false;       // x IN t, x IN s.t, x IN f(1): a table's rows (SQLite)
  // GROUP BY TIME (...) USING TIMECODE (c) FILL (v) (Teradata)
  bool time_series_grouping = false;
  bool member_of = false;       // x MEMBER OF (json_array) (MySQL)
  bool next_value_for = false;  // NEXT VALUE FOR seq [OVER (ORDER BY ...)] (SQL Server)
  // OPENJSON(...) WITH (name type 'path' [AS JSON], ...) and OPENROWSET(BULK
  // 'file', ...) (SQL Server)
  bool openjson_with = false;
  // FOR SYSTEM_TIME BETWEEN a AND b / FROM a TO b / CONTAINED IN (a, b) / ALL
  // (SQL Server)
  bool system_time_ranges = false;
  // VERSIONS BETWEEN SCN | TIMESTAMP a AND b (Oracle flashback version queries)
  bool versions_between = false;
  // MERGE ... UPDATE SET ... WHERE c DELETE WHERE d, INSERT ... VALUES (...)
  // WHERE c (Oracle)
  bool merge_where = false;
  bool merge_remove_duplicates = false;  // MERGE ... ON ... REMOVE DUPLICATES (Redshift)
  bool omitted_name_parts = false;       // db..t, srv.db..t: a part left out (SQL Server)
  // CYCLE c SET mark TO 'Y' DEFAULT 'N' without USING path (Oracle)
  bool cycle_without_using = false;
  bool treat_as = false;                // TREAT(expr AS type) (Oracle)
  bool partition_by_arguments = false;  // APPROX_RANK(PARTITION BY a ORDER BY b) (Oracle)
  // JSON_TABLE(doc, path COLUMNS (...)) and JSON_VALUE(doc, path RETURNING
  // type ... ON EMPTY) without the standard's other JSON forms (MySQL)
  bool json_table = false;
  bool parse_culture = false;  // PARSE / TRY_PARSE(expr AS type [USING culture]) (SQL Server)

  // ---- reserved words ----
  // Words the dialect's grammar reserves (upper case): never a bare column,
  // a qualifier or an AS-less alias; quoted they are ordinary names. Followed
  // by "(" such a word still names a function, as LEFT(s, 2) does. Words
  // that the parser reads as expressions of their own (NULL, TRUE, CASE,
  // CURRENT_DATE, USER, ...) are not listed: they never name a column.
  std::span<const std::string_view> reserved_words = {};
};

// Whether `word` (any letter case) is one of the dialect's reserved words.
bool is_reserved_word(const DialectTraits& traits, std::string_view word);

// A parser dialect chosen by name; cheap to copy, refers to static data.
class ParserDialect {
 public:
  explicit ParserDialect(const DialectTraits& traits) : traits_(&traits) {}
  const DialectTraits& traits() const { return *traits_; }
  DialectId id() const { return traits_->id; }
  std::string_view name() const { return traits_->name; }

 private:
  const DialectTraits* traits_;
};

// Lower-cases `name` by the full Unicode lower-case mapping and accepts
// exactly: generic, postgres, postgresql, ansi, snowflake, oracle, duckdb,
// mysql, sqlite, bigquery, redshift, hive, spark, sparksql, databricks,
// mssql, teradata, clickhouse. Nothing for any other text.
std::unique_ptr<ParserDialect> dialect_for_name(std::string_view name);
// The same dialect as a value (nothing allocated), or none.
std::optional<ParserDialect> find_dialect(std::string_view name);

// Whether a statement whose first words are `first` and `second` (the
// second may be empty) is one of the statement kinds of `traits`' family
// that the parser keeps as text: CREATE ..., DROP, GRANT, SET, SHOW, PRAGMA,
// ... Words compare ASCII case-insensitively.
bool starts_text_statement(const DialectTraits& traits, std::string_view first,
                           std::string_view second);

// The traits record of a dialect (for tests and tools).
const DialectTraits& dialect_traits(DialectId id);

}  // namespace dururo::sql
