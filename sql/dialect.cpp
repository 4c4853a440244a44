#include "sql/dialect.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace dururo::sql {

namespace {

bool ascii_equal_fold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Each record starts from the defaults of DialectTraits and sets what its
// dialect's users write.

// Reserved words of each dialect, from its documented list of reserved
// keywords (upper case). See DialectTraits::reserved_words.
constexpr std::string_view kGenericReserved[] = {"WITH"};
constexpr std::string_view kPostgresReserved[] = {"ANALYSE",   "ANALYZE",      "AND",
                                                  "ANY",       "ARRAY",        "AS",
                                                  "ASC",       "ASYMMETRIC",   "AUTHORIZATION",
                                                  "BINARY",    "BOTH",         "CAST",
                                                  "CHECK",     "COLLATE",      "COLLATION",
                                                  "COLUMN",    "CONCURRENTLY", "CONSTRAINT",
                                                  "CREATE",    "CROSS",        "DEFERRABLE",
                                                  "DESC",      "DISTINCT",     "DO",
                                                  "ELSE",      "END",          "EXCEPT",
                                                  "FETCH",     "FOR",          "FOREIGN",
                                                  "FREEZE",    "FROM",         "FULL",
                                                  "GRANT",     "GROUP",        "HAVING",
                                                  "ILIKE",     "IN",           "INITIALLY",
                                                  "INNER",     "INTERSECT",    "INTO",
                                                  "IS",        "ISNULL",       "JOIN",
                                                  "LATERAL",   "LEADING",      "LEFT",
                                                  "LIKE",      "LIMIT",        "NATURAL",
                                                  "NOT",       "NOTNULL",      "OFFSET",
                                                  "ON",        "ONLY",         "OR",
                                                  "ORDER",     "OUTER",        "OVERLAPS",
                                                  "PLACING",   "PRIMARY",      "REFERENCES",
                                                  "RETURNING", "RIGHT",        "SELECT",
                                                  "SIMILAR",   "SOME",         "SYMMETRIC",
                                                  "TABLE",     "TABLESAMPLE",  "THEN",
                                                  "TO",        "TRAILING",     "UNION",
                                                  "UNIQUE",    "USING",        "VARIADIC",
                                                  "VERBOSE",   "WHEN",         "WHERE",
                                                  "WINDOW",    "WITH"};
constexpr std::string_view kAnsiReserved[] = {
    "ALTER",  "AND",    "ANY",      "ARRAY",    "AS",      "ASYMMETRIC", "BETWEEN",
    "BOTH",   "BY",     "CAST",     "CHECK",    "COLLATE", "COLUMN",     "CONSTRAINT",
    "CREATE", "CROSS",  "DELETE",   "DISTINCT", "DROP",    "ELSE",       "END",
    "EXCEPT", "FETCH",  "FOR",      "FOREIGN",  "FROM",    "FULL",       "GRANT",
    "GROUP",  "HAVING", "IN",       "INNER",    "INSERT",  "INTERSECT",  "INTO",
    "IS",     "JOIN",   "LATERAL",  "LEADING",  "LEFT",    "LIKE",       "NATURAL",
    "NOT",    "ON",     "OR",       "ORDER",    "OUTER",   "PRIMARY",    "REFERENCES",
    "REVOKE", "RIGHT",  "SELECT",   "SET",      "SOME",    "SYMMETRIC",  "TABLE",
    "THEN",   "TO",     "TRAILING", "UNION",    "UNIQUE",  "UPDATE",     "USING",
    "VALUES", "WHEN",   "WHERE",    "WINDOW",   "WITH"};
constexpr std::string_view kSnowflakeReserved[] = {
    "ALTER",       "AND",       "ANY",     "AS",         "BETWEEN", "BY",        "CAST",
    "CHECK",       "COLUMN",    "CONNECT", "CONSTRAINT", "CREATE",  "CROSS",     "DELETE",
    "DISTINCT",    "DROP",      "ELSE",    "FOLLOWING",  "FOR",     "FROM",      "FULL",
    "GRANT",       "GROUP",     "HAVING",  "ILIKE",      "IN",      "INCREMENT", "INNER",
    "INSERT",      "INTERSECT", "INTO",    "IS",         "JOIN",    "LATERAL",   "LEFT",
    "LIKE",        "MINUS",     "NATURAL", "NOT",        "OF",      "ON",        "OR",
    "ORDER",       "QUALIFY",   "REGEXP",  "REVOKE",     "RIGHT",   "RLIKE",     "ROW",
    "ROWS",        "SAMPLE",    "SELECT",  "SET",        "SOME",    "START",     "TABLE",
    "TABLESAMPLE", "THEN",      "TO",      "TRIGGER",    "UNION",   "UNIQUE",    "UPDATE",
    "USING",       "VALUES",    "WHEN",    "WHENEVER",   "WHERE",   "WITH"};
constexpr std::string_view kOracleReserved[] = {
    "ACCESS",   "ADD",        "ALTER",     "AND",      "ANY",        "AS",         "ASC",
    "AUDIT",    "BETWEEN",    "BY",        "CHECK",    "CLUSTER",    "COLUMN",     "COMMENT",
    "COMPRESS", "CONNECT",    "CREATE",    "DELETE",   "DESC",       "DISTINCT",   "DROP",
    "ELSE",     "EXCLUSIVE",  "FILE",      "FOR",      "FROM",       "GRANT",      "GROUP",
    "HAVING",   "IDENTIFIED", "IMMEDIATE", "IN",       "INCREMENT",  "INDEX",      "INITIAL",
    "INSERT",   "INTERSECT",  "INTO",      "IS",       "LIKE",       "LOCK",       "MAXEXTENTS",
    "MINUS",    "MODE",       "MODIFY",    "NOAUDIT",  "NOCOMPRESS", "NOT",        "NOWAIT",
    "OF",       "OFFLINE",    "ON",        "ONLINE",   "OPTION",     "OR",         "ORDER",
    "PCTFREE",  "PRIOR",      "PUBLIC",    "RENAME",   "RESOURCE",   "REVOKE",     "SELECT",
    "SESSION",  "SET",        "SHARE",     "SIZE",     "START",      "SUCCESSFUL", "SYNONYM",
    "TABLE",    "THEN",       "TO",        "TRIGGER",  "UNION",      "UNIQUE",     "UPDATE",
    "VALIDATE", "VALUES",     "VIEW",      "WHENEVER", "WHERE",      "WITH"};
constexpr std::string_view kDuckDbReserved[] = {
    "ANALYSE",    "ANALYZE",   "AND",        "ANY",        "ARRAY",     "AS",       "ASC",
    "ASYMMETRIC", "BOTH",      "CAST",       "CHECK",      "COLLATE",   "COLUMN",   "CONSTRAINT",
    "CREATE",     "CROSS",     "DEFERRABLE", "DESC",       "DESCRIBE",  "DISTINCT", "DO",
    "ELSE",       "END",       "EXCEPT",     "FETCH",      "FOR",       "FOREIGN",  "FROM",
    "FULL",       "GRANT",     "GROUP",      "HAVING",     "ILIKE",     "IN",       "INITIALLY",
    "INNER",      "INTERSECT", "INTO",       "IS",         "ISNULL",    "JOIN",     "LATERAL",
    "LEADING",    "LEFT",      "LIKE",       "LIMIT",      "NATURAL",   "NOT",      "NOTNULL",
    "OFFSET",     "ON",        "ONLY",       "OR",         "ORDER",     "OUTER",    "PIVOT",
    "PLACING",    "PRIMARY",   "QUALIFY",    "REFERENCES", "RETURNING", "RIGHT",    "SELECT",
    "SHOW",       "SIMILAR",   "SOME",       "SUMMARIZE",  "SYMMETRIC", "TABLE",    "THEN",
    "TO",         "TRAILING",  "UNION",      "UNIQUE",     "UNPIVOT",   "USING",    "VARIADIC",
    "WHEN",       "WHERE",     "WINDOW",     "WITH"};
constexpr std::string_view kMySqlReserved[] = {
    "ALTER",     "AND",     "AS",         "ASC",      "BETWEEN", "BOTH",    "BY",      "CHECK",
    "COLLATE",   "COLUMN",  "CONSTRAINT", "CREATE",   "CROSS",   "DELETE",  "DESC",    "DISTINCT",
    "DIV",       "DROP",    "ELSE",       "EXCEPT",   "FETCH",   "FOR",     "FOREIGN", "FROM",
    "FULLTEXT",  "GRANT",   "GROUP",      "HAVING",   "IN",      "INDEX",   "INNER",   "INSERT",
    "INTERSECT", "INTO",    "IS",         "JOIN",     "KEY",     "LATERAL", "LEADING", "LEFT",
    "LIKE",      "LIMIT",   "MOD",        "NATURAL",  "NOT",     "ON",      "OR",      "ORDER",
    "OUTER",     "PRIMARY", "REFERENCES", "REGEXP",   "RIGHT",   "RLIKE",   "SELECT",  "SET",
    "TABLE",     "THEN",    "TO",         "TRAILING", "UNION",   "UNIQUE",  "UPDATE",  "USING",
    "VALUES",    "WHEN",    "WHERE",      "WINDOW",   "WITH",    "XOR"};
constexpr std::string_view kSqliteReserved[] = {
    "ADD",     "ALTER",   "AND",         "AS",        "AUTOINCREMENT", "BETWEEN", "CHECK",
    "COLLATE", "COMMIT",  "CONSTRAINT",  "CREATE",    "DEFERRABLE",    "DELETE",  "DISTINCT",
    "DROP",    "ELSE",    "ESCAPE",      "EXCEPT",    "FOREIGN",       "FROM",    "GROUP",
    "HAVING",  "IN",      "INDEX",       "INSERT",    "INTERSECT",     "INTO",    "IS",
    "ISNULL",  "JOIN",    "LIMIT",       "NOT",       "NOTNULL",       "ON",      "OR",
    "ORDER",   "PRIMARY", "REFERENCES",  "RETURNING", "SELECT",        "SET",     "TABLE",
    "THEN",    "TO",      "TRANSACTION", "UNION",     "UNIQUE",        "UPDATE",  "USING",
    "VALUES",  "WHEN",    "WHERE"};
constexpr std::string_view kBigQueryReserved[] = {
    "AND",       "ANY",       "ARRAY",       "AS",        "ASC",      "ASSERT_ROWS_MODIFIED",
    "AT",        "BETWEEN",   "BY",          "CAST",      "COLLATE",  "CONTAINS",
    "CREATE",    "CROSS",     "CUBE",        "DEFINE",    "DESC",     "DISTINCT",
    "ELSE",      "END",       "ENUM",        "ESCAPE",    "EXCEPT",   "EXCLUDE",
    "EXTRACT",   "FETCH",     "FOLLOWING",   "FOR",       "FROM",     "FULL",
    "GROUP",     "GROUPING",  "GROUPS",      "HASH",      "HAVING",   "IF",
    "IGNORE",    "IN",        "INNER",       "INTERSECT", "INTERVAL", "INTO",
    "IS",        "JOIN",      "LATERAL",     "LEFT",      "LIKE",     "LIMIT",
    "LOOKUP",    "MERGE",     "NATURAL",     "NEW",       "NO",       "NOT",
    "NULLS",     "OF",        "ON",          "OR",        "ORDER",    "OUTER",
    "OVER",      "PARTITION", "PRECEDING",   "PROTO",     "QUALIFY",  "RECURSIVE",
    "RESPECT",   "RIGHT",     "ROLLUP",      "ROWS",      "SELECT",   "SET",
    "SOME",      "STRUCT",    "TABLESAMPLE", "THEN",      "TO",       "TREAT",
    "UNBOUNDED", "UNION",     "UNNEST",      "USING",     "WHEN",     "WHERE",
    "WINDOW",    "WITH",      "WITHIN"};
constexpr std::string_view kRedshiftReserved[] = {
    "ANALYSE",   "ANALYZE", "AND",        "ANY",      "AS",       "ASC",       "AUTHORIZATION",
    "BINARY",    "BOTH",    "CAST",       "CHECK",    "COLLATE",  "COLUMN",    "CONSTRAINT",
    "CREATE",    "CROSS",   "DEFERRABLE", "DESC",     "DISTINCT", "DO",        "ELSE",
    "END",       "EXCEPT",  "FOR",        "FOREIGN",  "FREEZE",   "FROM",      "FULL",
    "GRANT",     "GROUP",   "HAVING",     "ILIKE",    "IN",       "INITIALLY", "INNER",
    "INTERSECT", "INTO",    "IS",         "ISNULL",   "JOIN",     "LEADING",   "LEFT",
    "LIKE",      "LIMIT",   "MINUS",      "NATURAL",  "NOT",      "NOTNULL",   "OFFSET",
    "ON",        "ONLY",    "OR",         "ORDER",    "OUTER",    "OVERLAPS",  "PIVOT",
    "PLACING",   "PRIMARY", "REFERENCES", "RIGHT",    "SELECT",   "SIMILAR",   "SOME",
    "TABLE",     "THEN",    "TO",         "TRAILING", "UNION",    "UNIQUE",    "UNPIVOT",
    "USING",     "VERBOSE", "WHEN",       "WHERE",    "WITH",     "WITHOUT"};
constexpr std::string_view kHiveReserved[] = {
    "ALTER",    "AND",         "ARRAY",     "AS",       "AUTHORIZATION", "BETWEEN",
    "BOTH",     "BY",          "CACHE",     "CAST",     "COLUMN",        "COMMIT",
    "CONF",     "CONSTRAINT",  "CREATE",    "CROSS",    "CUBE",          "CURSOR",
    "DATABASE", "DELETE",      "DESCRIBE",  "DISTINCT", "DROP",          "ELSE",
    "END",      "EXCHANGE",    "EXTENDED",  "EXTERNAL", "FETCH",         "FOLLOWING",
    "FOR",      "FOREIGN",     "FROM",      "FULL",     "FUNCTION",      "GRANT",
    "GROUP",    "GROUPING",    "HAVING",    "IF",       "IMPORT",        "IN",
    "INNER",    "INSERT",      "INTERSECT", "INTERVAL", "INTO",          "IS",
    "JOIN",     "LATERAL",     "LEFT",      "LESS",     "LIKE",          "LOCAL",
    "MACRO",    "MAP",         "MORE",      "NONE",     "NOT",           "OF",
    "ON",       "ONLY",        "OR",        "ORDER",    "OUT",           "OUTER",
    "OVER",     "PARTIALSCAN", "PARTITION", "PERCENT",  "PRECEDING",     "PRESERVE",
    "PRIMARY",  "PROCEDURE",   "READS",     "REDUCE",   "REFERENCES",    "REGEXP",
    "REVOKE",   "RIGHT",       "RLIKE",     "ROLLBACK", "ROLLUP",        "ROW",
    "ROWS",     "SELECT",      "SET",       "START",    "TABLE",         "TABLESAMPLE",
    "THEN",     "TO",          "TRANSFORM", "TRIGGER",  "TRUNCATE",      "UNBOUNDED",
    "UNION",    "UNIQUEJOIN",  "UPDATE",    "USING",    "VALUES",        "WHEN",
    "WHERE",    "WINDOW",      "WITH"};
constexpr std::string_view kMsSqlReserved[] = {"ADD",
                                               "ALTER",
                                               "AND",
                                               "ANY",
                                               "AS",
                                               "ASC",
                                               "AUTHORIZATION",
                                               "BACKUP",
                                               "BEGIN",
                                               "BETWEEN",
                                               "BREAK",
                                               "BROWSE",
                                               "BULK",
                                               "BY",
                                               "CASCADE",
                                               "CHECK",
                                               "CHECKPOINT",
                                               "CLOSE",
                                               "CLUSTERED",
                                               "COLLATE",
                                               "COLUMN",
                                               "COMMIT",
                                               "COMPUTE",
                                               "CONSTRAINT",
                                               "CONTAINS",
                                               "CONTAINSTABLE",
                                               "CONTINUE",
                                               "CREATE",
                                               "CROSS",
                                               "CURSOR",
                                               "DATABASE",
                                               "DBCC",
                                               "DEALLOCATE",
                                               "DECLARE",
                                               "DELETE",
                                               "DENY",
                                               "DESC",
                                               "DISK",
                                               "DISTINCT",
                                               "DISTRIBUTED",
                                               "DOUBLE",
                                               "DROP",
                                               "DUMP",
                                               "ELSE",
                                               "END",
                                               "ERRLVL",
                                               "ESCAPE",
                                               "EXCEPT",
                                               "EXEC",
                                               "EXECUTE",
                                               "EXIT",
                                               "EXTERNAL",
                                               "FETCH",
                                               "FILE",
                                               "FILLFACTOR",
                                               "FOR",
                                               "FOREIGN",
                                               "FREETEXT",
                                               "FREETEXTTABLE",
                                               "FROM",
                                               "FULL",
                                               "FUNCTION",
                                               "GOTO",
                                               "GRANT",
                                               "GROUP",
                                               "HAVING",
                                               "HOLDLOCK",
                                               "IDENTITY",
                                               "IDENTITYCOL",
                                               "IDENTITY_INSERT",
                                               "IF",
                                               "IN",
                                               "INDEX",
                                               "INNER",
                                               "INSERT",
                                               "INTERSECT",
                                               "INTO",
                                               "IS",
                                               "JOIN",
                                               "KEY",
                                               "KILL",
                                               "LEFT",
                                               "LIKE",
                                               "LINENO",
                                               "LOAD",
                                               "MERGE",
                                               "NATIONAL",
                                               "NOCHECK",
                                               "NONCLUSTERED",
                                               "NOT",
                                               "OF",
                                               "OFF",
                                               "OFFSETS",
                                               "ON",
                                               "OPEN",
                                               "OPENDATASOURCE",
                                               "OPENQUERY",
                                               "OPENROWSET",
                                               "OPENXML",
                                               "OPTION",
                                               "OR",
                                               "ORDER",
                                               "OUTER",
                                               "OVER",
                                               "PERCENT",
                                               "PIVOT",
                                               "PLAN",
                                               "PRECISION",
                                               "PRIMARY",
                                               "PRINT",
                                               "PROC",
                                               "PROCEDURE",
                                               "PUBLIC",
                                               "RAISERROR",
                                               "READ",
                                               "READTEXT",
                                               "RECONFIGURE",
                                               "REFERENCES",
                                               "REPLICATION",
                                               "RESTORE",
                                               "RESTRICT",
                                               "RETURN",
                                               "REVERT",
                                               "REVOKE",
                                               "RIGHT",
                                               "ROLLBACK",
                                               "ROWCOUNT",
                                               "ROWGUIDCOL",
                                               "RULE",
                                               "SAVE",
                                               "SCHEMA",
                                               "SECURITYAUDIT",
                                               "SELECT",
                                               "SET",
                                               "SETUSER",
                                               "SHUTDOWN",
                                               "SOME",
                                               "STATISTICS",
                                               "TABLE",
                                               "TABLESAMPLE",
                                               "TEXTSIZE",
                                               "THEN",
                                               "TO",
                                               "TOP",
                                               "TRAN",
                                               "TRANSACTION",
                                               "TRIGGER",
                                               "TRUNCATE",
                                               "TSEQUAL",
                                               "UNION",
                                               "UNIQUE",
                                               "UNPIVOT",
                                               "UPDATE",
                                               "UPDATETEXT",
                                               "USE",
                                               "USING",
                                               "VALUES",
                                               "VARYING",
                                               "VIEW",
                                               "WAITFOR",
                                               "WHEN",
                                               "WHERE",
                                               "WHILE",
                                               "WITH",
                                               "WRITETEXT"};
constexpr std::string_view kTeradataReserved[] = {
    "ABORT",      "ALTER",     "AND",    "ANY",        "AS",     "ASC",    "BETWEEN",  "BY",
    "CAST",       "CHECK",     "COLUMN", "CONSTRAINT", "CREATE", "CROSS",  "DATABASE", "DELETE",
    "DESC",       "DISTINCT",  "DROP",   "ELSE",       "END",    "EXCEPT", "EXPAND",   "FOR",
    "FOREIGN",    "FROM",      "FULL",   "GRANT",      "GROUP",  "HAVING", "IN",       "INNER",
    "INSERT",     "INTERSECT", "INTO",   "IS",         "JOIN",   "LEFT",   "LIKE",     "MINUS",
    "NATURAL",    "NOT",       "ON",     "OR",         "ORDER",  "OUTER",  "PRIMARY",  "QUALIFY",
    "REFERENCES", "REVOKE",    "RIGHT",  "SAMPLE",     "SEL",    "SELECT", "SET",      "SOME",
    "TABLE",      "THEN",      "TO",     "TOP",        "UNION",  "UNIQUE", "UPDATE",   "USING",
    "VALUES",     "WHEN",      "WHERE",  "WITH"};

constexpr DialectTraits generic() {
  DialectTraits t{.id = DialectId::Generic, .name = "generic"};
  t.backquote_identifiers = true;
  t.escaped_strings = true;
  t.dollar_quoted_strings = true;
  t.unicode_strings = true;
  t.nested_block_comments = true;
  t.dollar_placeholders = true;
  t.double_colon_cast = true;
  t.json_operators = true;
  t.pg_operators = true;
  t.spaceship_operator = true;
  t.dollar_in_identifiers = true;
  t.named_args_colon_equals = true;
  t.lambda_arrow = true;
  t.limit_comma = true;
  t.qualify = true;
  t.minus_set_operator = false;
  t.reserved_words = kGenericReserved;
  t.pipe_syntax = true;
  t.from_first = true;
  t.statements = StatementFamily::Generic;
  t.from_values = true;
  t.select_into_table = true;
  t.corresponding = true;
  t.bare_values = true;
  t.match_recognize = true;
  return t;
}

constexpr DialectTraits postgres() {
  DialectTraits t{.id = DialectId::PostgreSql, .name = "postgres"};
  t.escaped_strings = true;
  t.dollar_quoted_strings = true;
  t.unicode_strings = true;
  t.nested_block_comments = true;
  t.digit_separators = true;
  t.binary_octal_numbers = true;
  t.dollar_placeholders = true;
  t.double_colon_cast = true;
  t.json_operators = true;
  t.pg_operators = true;
  t.dollar_in_identifiers = true;
  t.named_args_colon_equals = true;
  t.try_cast = false;
  t.array_brackets = false;
  t.reserved_words = kPostgresReserved;
  t.operator_runs = true;
  t.custom_operators = true;
  t.typed_literal_any_type = true;
  t.string_continuation = true;
  t.at_local = true;
  t.json_xml_functions = true;
  t.variadic_arguments = true;
  t.data_changing_ctes = true;
  t.between_symmetric = true;
  t.is_normalized = true;
  t.substring_similar = true;
  t.star_references = true;
  t.indirect_targets = true;
  t.function_table_forms = true;
  t.table_inheritance = true;
  t.merge_returning = true;
  t.returning_old_new = true;
  t.isnull_notnull = true;
  t.values_subqueries = true;
  t.conflict_opclasses = true;
  t.join_using_alias = true;
  t.order_by_using = true;
  t.cte_search_cycle = true;
  t.statements = StatementFamily::Postgres;
  t.select_into_table = true;
  t.where_current_of = true;
  return t;
}

constexpr DialectTraits ansi() {
  DialectTraits t{.id = DialectId::Ansi, .name = "ansi"};
  t.unicode_strings = true;
  t.nested_block_comments = true;
  t.hex_numbers = false;
  t.try_cast = false;
  t.array_brackets = false;
  t.odbc_fn_calls = false;
  t.reserved_words = kAnsiReserved;
  t.string_continuation = true;
  t.statements = StatementFamily::Ansi;
  t.corresponding = true;
  t.where_current_of = true;
  t.values_subqueries = true;
  // The standard's own forms: SQL/JSON and SQL/XML functions, row pattern
  // recognition, SEARCH / CYCLE on recursive queries, IS NORMALIZED and
  // BETWEEN SYMMETRIC.
  t.json_xml_functions = true;
  t.match_recognize = true;
  t.cte_search_cycle = true;
  t.is_normalized = true;
  t.between_symmetric = true;
  t.substring_similar = true;
  t.star_references = true;
  return t;
}

constexpr DialectTraits snowflake() {
  DialectTraits t{.id = DialectId::Snowflake, .name = "snowflake"};
  t.slash_comments = true;
  t.dollar_quoted_strings = true;
  t.hex_numbers = false;
  t.dollar_placeholders = true;
  t.double_colon_cast = true;
  t.dollar_in_identifiers = true;
  t.lambda_arrow = true;
  t.select_top = true;
  t.qualify = true;
  t.minus_set_operator = true;
  t.pivot = true;
  t.reserved_words = kSnowflakeReserved;
  t.statements = StatementFamily::Snowflake;
  t.from_values = true;
  t.colon_paths = true;
  t.star_ilike = true;
  t.merge_by_name = true;
  t.connect_by = true;
  t.multi_insert = true;
  t.match_recognize = true;
  t.sample_tables = true;
  t.stage_references = true;
  t.dict_literals = true;
  t.trailing_commas = true;
  return t;
}

constexpr DialectTraits oracle() {
  DialectTraits t{.id = DialectId::Oracle, .name = "oracle"};
  t.hex_numbers = false;
  t.colon_placeholders = true;
  t.dollar_in_identifiers = true;
  t.hash_in_identifiers = false;
  t.try_cast = false;
  t.array_brackets = false;
  t.subscripts = false;
  t.minus_set_operator = true;
  t.pivot = true;
  t.connect_by = true;
  t.outer_join_mark = true;
  t.flashback = true;
  t.keep_clause = true;
  t.sample_tables = true;
  t.multi_insert = true;
  t.match_recognize = true;
  t.q_quoted_strings = true;
  t.partitioned_joins = true;
  t.returning_into = true;
  t.json_xml_functions = true;
  t.cte_search_cycle = true;
  t.versions_between = true;
  t.at_in_identifiers = true;  // t@dblink
  t.merge_where = true;
  t.cycle_without_using = true;
  t.treat_as = true;
  t.partition_by_arguments = true;
  t.reserved_words = kOracleReserved;
  t.statements = StatementFamily::Oracle;
  return t;
}

constexpr DialectTraits duckdb() {
  DialectTraits t{.id = DialectId::DuckDb, .name = "duckdb"};
  t.escaped_strings = true;
  t.dollar_quoted_strings = true;
  t.nested_block_comments = true;
  t.digit_separators = true;
  t.dollar_placeholders = true;
  t.double_colon_cast = true;
  t.json_operators = true;
  t.pg_operators = true;
  t.integer_divide_slashslash = true;
  t.double_star_power = true;
  t.named_args_colon_equals = true;
  t.lambda_arrow = true;
  t.qualify = true;
  t.map_literals = true;
  t.dict_literals = true;
  t.pivot = true;
  t.odbc_fn_calls = false;
  t.reserved_words = kDuckDbReserved;
  t.from_first = true;
  t.statements = StatementFamily::DuckDb;
  t.from_values = true;
  t.pivot_queries = true;
  t.trailing_commas = true;
  t.filter_without_where = true;
  t.list_comprehensions = true;
  t.duck_samples = true;
  t.prefix_aliases = true;
  t.star_like = true;
  t.insert_by_position = true;
  t.file_tables = true;
  t.positional_columns = true;
  t.columns_expressions = true;
  t.merge_shorthands = true;
  t.merge_returning = true;
  t.string_names = true;
  t.cte_using_key = true;
  t.slice_dash = true;
  t.limit_percent = true;
  t.lambda_keyword = true;
  t.function_ordinality = true;
  return t;
}

constexpr DialectTraits mysql() {
  DialectTraits t{.id = DialectId::MySql, .name = "mysql"};
  t.backquote_identifiers = true;
  t.double_quoted_strings = true;
  t.backslash_escapes = true;
  t.hash_comments = true;
  t.at_placeholders = true;
  t.spaceship_operator = true;
  t.dollar_in_identifiers = true;
  t.identifiers_start_with_digit = true;
  t.named_args_arrow = false;
  t.div_keyword = true;
  t.mod_keyword = true;
  t.try_cast = false;
  t.limit_comma = true;
  t.array_brackets = false;
  t.subscripts = false;
  t.reserved_words = kMySqlReserved;
  t.statements = StatementFamily::MySql;
  t.select_into_variables = true;
  t.charset_forms = true;
  t.match_against = true;
  t.variable_assignment = true;
  t.string_aliases = true;
  t.multi_table_update = true;
  t.update_order_limit = true;
  t.insert_set = true;
  t.select_modifiers = true;
  t.interval_expressions = true;
  t.and_symbol = true;
  t.sounds_like = true;
  t.member_of = true;
  t.json_table = true;
  return t;
}

constexpr DialectTraits sqlite() {
  DialectTraits t{.id = DialectId::Sqlite, .name = "sqlite"};
  t.backquote_identifiers = true;
  t.bracket_identifiers = true;
  t.dollar_placeholders = true;
  t.colon_placeholders = true;
  t.at_placeholders = true;
  t.named_args_arrow = false;
  t.try_cast = false;
  t.limit_comma = true;
  t.array_brackets = false;
  t.subscripts = false;
  t.odbc_fn_calls = false;
  t.reserved_words = kSqliteReserved;
  t.statements = StatementFamily::Sqlite;
  t.match_operator = true;
  t.string_aliases = true;
  t.update_order_limit = true;
  t.indexed_by = true;
  t.update_or_conflict = true;
  t.is_comparison = true;
  t.postfix_null_tests = true;
  t.in_table_names = true;
  return t;
}

constexpr DialectTraits bigquery() {
  DialectTraits t{.id = DialectId::BigQuery, .name = "bigquery"};
  t.backquote_identifiers = true;
  t.double_quoted_strings = true;
  t.backslash_escapes = true;
  t.hex_unicode_escapes = true;
  t.triple_quoted_strings = true;
  t.raw_strings = true;
  t.byte_strings = true;
  t.hash_comments = true;
  t.at_placeholders = true;
  t.try_cast = false;
  t.safe_cast = true;
  t.qualify = true;
  t.struct_literals = true;
  t.pivot = true;
  t.odbc_fn_calls = false;
  t.reserved_words = kBigQueryReserved;
  t.pipe_syntax = true;
  t.from_first = true;
  t.statements = StatementFamily::BigQuery;
  t.select_as_struct = true;
  t.corresponding = true;
  t.set_column_modes = true;
  t.match_recognize = true;
  t.match_recognize_options = true;
  t.in_unnest = true;
  t.extract_week_start = true;
  t.dashed_table_names = true;
  t.table_arguments = true;
  return t;
}

constexpr DialectTraits redshift() {
  DialectTraits t{.id = DialectId::Redshift, .name = "redshift"};
  t.dollar_quoted_strings = true;
  t.hex_numbers = false;
  t.dollar_placeholders = true;
  t.double_colon_cast = true;
  t.pg_operators = true;
  t.dollar_in_identifiers = true;
  t.named_args_arrow = false;
  t.try_cast = false;
  t.qualify = true;
  t.array_brackets = false;
  t.minus_set_operator = true;
  t.pivot = true;
  t.reserved_words = kRedshiftReserved;
  t.statements = StatementFamily::Postgres;
  t.select_into_table = true;
  t.select_top = true;
  t.approximate_count = true;
  t.partiql_at = true;
  t.merge_remove_duplicates = true;
  return t;
}

// Hive, Spark and Databricks share the Hive lexical tradition.
constexpr DialectTraits hive_family(DialectTraits t) {
  t.from_first = true;
  t.backquote_identifiers = true;
  t.double_quoted_strings = true;
  t.backslash_escapes = true;
  t.hex_numbers = false;
  t.spaceship_operator = true;
  t.identifiers_start_with_digit = true;
  t.numeric_suffixes = true;
  t.div_keyword = true;
  t.array_brackets = false;
  t.lateral_view = true;
  t.odbc_fn_calls = false;
  t.statements = StatementFamily::Hive;
  t.grouping_sets_after = true;
  t.struct_field_colons = true;
  t.script_transforms = true;
  return t;
}

constexpr DialectTraits hive() {
  DialectTraits t = hive_family(DialectTraits{.id = DialectId::Hive, .name = "hive"});
  t.named_args_arrow = false;
  t.try_cast = false;
  t.limit_comma = true;
  t.reserved_words = kHiveReserved;
  t.from_multi_insert = true;
  t.map_reduce_scripts = true;
  t.interval_expressions = true;
  return t;
}

constexpr DialectTraits spark() {
  DialectTraits t = hive_family(DialectTraits{.id = DialectId::Spark, .name = "spark"});
  t.hex_unicode_escapes = true;
  t.raw_strings = true;
  t.nested_block_comments = true;
  t.double_colon_cast = true;
  t.lambda_arrow = true;
  t.struct_literals = true;
  t.minus_set_operator = true;
  t.pivot = true;
  t.pipe_syntax = true;
  t.from_values = true;
  t.values_alias = true;
  t.merge_star = true;
  t.bare_values = true;
  t.insert_by_name = true;
  return t;
}

constexpr DialectTraits databricks() {
  DialectTraits t = spark();
  t.id = DialectId::Databricks;
  t.name = "databricks";
  t.qualify = true;
  t.colon_paths = true;
  return t;
}

constexpr DialectTraits mssql() {
  DialectTraits t{.id = DialectId::MsSql, .name = "mssql"};
  t.bracket_identifiers = true;
  t.nested_block_comments = true;
  t.at_placeholders = true;
  t.dollar_in_identifiers = true;
  t.at_in_identifiers = true;
  t.hash_in_identifiers = true;
  t.named_args_arrow = false;
  t.select_top = true;
  t.array_brackets = false;
  t.subscripts = false;
  t.pivot = true;
  t.reserved_words = kMsSqlReserved;
  t.statements = StatementFamily::MsSql;
  t.select_into_table = true;
  t.for_xml_json = true;
  t.option_hints = true;
  t.dollar_words = true;
  t.string_aliases = true;
  t.dml_output = true;
  t.table_variables = true;
  t.compound_assignments = true;
  t.where_current_of = true;
  t.join_hints = true;
  t.batches = true;
  t.equals_aliases = true;
  t.double_equals = false;
  t.insert_exec = true;
  t.json_xml_functions = true;
  t.next_value_for = true;
  t.openjson_with = true;
  t.system_time_ranges = true;
  t.omitted_name_parts = true;
  t.parse_culture = true;
  return t;
}

constexpr DialectTraits teradata() {
  DialectTraits t{.id = DialectId::Teradata, .name = "teradata"};
  t.nested_block_comments = true;
  t.hex_numbers = false;
  t.dollar_in_identifiers = true;
  t.hash_in_identifiers = false;
  t.named_args_arrow = false;
  t.mod_keyword = true;
  t.try_cast = false;
  t.select_top = true;
  t.qualify = true;
  t.array_brackets = false;
  t.subscripts = false;
  t.minus_set_operator = true;
  t.keyword_abbreviations = true;
  t.sample_clause = true;
  t.qualify_after_order_by = true;
  t.insert_row_without_values = true;
  t.colon_placeholders = true;
  t.double_star_power = true;
  t.caret_not_equal = true;
  t.data_attributes = true;
  t.request_modifiers = true;
  t.period_clauses = true;
  t.upsert_else_insert = true;
  t.merge_values = true;
  t.teradata_dml = true;
  t.time_series_grouping = true;
  t.nos_sources = true;
  t.dollar_words = true;
  t.reserved_words = kTeradataReserved;
  t.statements = StatementFamily::Teradata;
  return t;
}

// Join words that would otherwise read as a table's bare alias.
constexpr std::string_view kClickHouseReserved[] = {
    "ANTI", "ANY", "ARRAY", "ASOF", "GLOBAL", "PASTE", "SEMI",
};

constexpr DialectTraits clickhouse() {
  DialectTraits t{.id = DialectId::ClickHouse, .name = "clickhouse"};
  t.backquote_identifiers = true;
  t.backslash_escapes = true;
  t.hex_unicode_escapes = true;
  t.dollar_quoted_strings = true;
  t.hash_comments = true;
  t.slash_comments = true;
  t.nested_block_comments = true;
  t.digit_separators = true;
  t.double_colon_cast = true;
  t.named_args_arrow = false;
  t.div_keyword = true;
  t.mod_keyword = true;
  t.lambda_arrow = true;
  t.try_cast = false;
  t.limit_comma = true;
  t.qualify = true;
  t.odbc_fn_calls = false;
  t.pipe_syntax = true;
  t.from_first = true;
  t.final_modifier = true;
  t.statements = StatementFamily::ClickHouse;
  t.select_top = true;
  t.clickhouse_clauses = true;
  t.parametric_calls = true;
  t.global_in = true;
  t.trailing_commas = true;
  t.with_expressions = true;
  t.order_with_fill = true;
  t.limit_with_ties = true;
  t.exact_type_names = true;
  t.brace_parameters = true;
  t.join_strictness = true;
  t.reserved_words = kClickHouseReserved;
  t.column_transformers = true;
  t.ternary_operator = true;
  t.tuple_index = true;
  t.cast_call = true;
  t.in_without_parentheses = true;
  t.clickhouse_inserts = true;
  t.expression_aliases = true;
  t.keyword_columns = true;
  return t;
}

// ---------------------------------------------------------------- statements

// Statement kinds kept as text, by their leading word or two words. Queries,
// INSERT, UPDATE, DELETE, MERGE, CREATE TABLE/VIEW ... AS and EXPLAIN are
// parsed and are not listed. A one-word entry matches whatever follows.
struct StatementWords {
  std::string_view first;
  std::string_view second;  // "" when one word is enough
};

// The standard's and nearly every engine's.
constexpr StatementWords kCommonStatements[] = {
    {"CREATE", ""},    {"ALTER", ""},      {"DROP", ""},      {"GRANT", ""},
    {"REVOKE", ""},    {"SET", ""},        {"COMMIT", ""},    {"ROLLBACK", ""},
    {"SAVEPOINT", ""}, {"RELEASE", ""},    {"BEGIN", ""},     {"START", "TRANSACTION"},
    {"TRUNCATE", ""},  {"CALL", ""},       {"DECLARE", ""},   {"PREPARE", ""},
    {"EXECUTE", ""},   {"DEALLOCATE", ""}, {"COMMENT", "ON"}, {"LOCK", ""},
    {"OPEN", ""},      {"CLOSE", ""},      {"FETCH", ""},     {"DESCRIBE", ""},
    {"SHOW", ""},      {"USE", ""},
};

constexpr StatementWords kPostgresStatements[] = {
    {"ANALYZE", ""},    {"ANALYSE", ""},  {"VACUUM", ""},  {"COPY", ""},          {"LISTEN", ""},
    {"NOTIFY", ""},     {"UNLISTEN", ""}, {"DISCARD", ""}, {"REINDEX", ""},       {"CLUSTER", ""},
    {"CHECKPOINT", ""}, {"REFRESH", ""},  {"RESET", ""},   {"SECURITY", "LABEL"}, {"IMPORT", ""},
    {"DO", ""},         {"LOAD", ""},     {"ABORT", ""},   {"END", ""},           {"MOVE", ""},
    {"REASSIGN", ""},   {"UNLOAD", ""},
};

constexpr StatementWords kDuckDbStatements[] = {
    {"ATTACH", ""},    {"DETACH", ""}, {"INSTALL", ""}, {"LOAD", ""},
    {"PRAGMA", ""},    {"EXPORT", ""}, {"IMPORT", ""},  {"CHECKPOINT", ""},
    {"SUMMARIZE", ""}, {"RESET", ""},  {"VACUUM", ""},  {"ANALYZE", ""},
    {"COPY", ""},      {"PIVOT", ""},  {"UNPIVOT", ""}, {"FORCE", "CHECKPOINT"},
    {"ABORT", ""},     {"END", ""},
};

constexpr StatementWords kMySqlStatements[] = {
    {"DESC", ""},       {"FLUSH", ""},    {"KILL", ""},      {"OPTIMIZE", ""}, {"REPAIR", ""},
    {"CHECK", ""},      {"CHECKSUM", ""}, {"RENAME", ""},    {"HANDLER", ""},  {"DO", ""},
    {"LOAD", ""},       {"INSTALL", ""},  {"UNINSTALL", ""}, {"RESET", ""},    {"PURGE", ""},
    {"CHANGE", ""},     {"XA", ""},       {"HELP", ""},      {"UNLOCK", ""},   {"ANALYZE", ""},
    {"CACHE", "INDEX"}, {"SHUTDOWN", ""}, {"RESTART", ""},
};

constexpr StatementWords kSqliteStatements[] = {
    {"PRAGMA", ""},  {"ATTACH", ""},  {"DETACH", ""}, {"VACUUM", ""},
    {"ANALYZE", ""}, {"REINDEX", ""}, {"END", ""},
};

constexpr StatementWords kMsSqlStatements[] = {
    {"EXEC", ""},        {"PRINT", ""},    {"RAISERROR", ""},  {"THROW", ""},      {"BACKUP", ""},
    {"RESTORE", ""},     {"DBCC", ""},     {"BULK", "INSERT"}, {"DENY", ""},       {"WAITFOR", ""},
    {"RECONFIGURE", ""}, {"SHUTDOWN", ""}, {"CHECKPOINT", ""}, {"KILL", ""},       {"IF", ""},
    {"WHILE", ""},       {"RETURN", ""},   {"GOTO", ""},       {"BREAK", ""},      {"CONTINUE", ""},
    {"SETUSER", ""},     {"READTEXT", ""}, {"WRITETEXT", ""},  {"UPDATETEXT", ""}, {"REVERT", ""},
};

constexpr StatementWords kSnowflakeStatements[] = {
    {"DESC", ""},   {"LIST", ""}, {"LS", ""},     {"GET", ""},  {"PUT", ""},
    {"REMOVE", ""}, {"RM", ""},   {"UNDROP", ""}, {"COPY", ""}, {"UNSET", ""},
};

constexpr StatementWords kOracleStatements[] = {
    {"EXEC", ""},    {"FLASHBACK", ""}, {"PURGE", ""},        {"RENAME", ""},  {"AUDIT", ""},
    {"NOAUDIT", ""}, {"ASSOCIATE", ""}, {"DISASSOCIATE", ""}, {"ANALYZE", ""},
};

constexpr StatementWords kBigQueryStatements[] = {
    {"ASSERT", ""}, {"EXPORT", ""},   {"LOAD", "DATA"}, {"RAISE", ""},  {"IF", ""},
    {"LOOP", ""},   {"WHILE", ""},    {"REPEAT", ""},   {"FOR", ""},    {"BREAK", ""},
    {"LEAVE", ""},  {"CONTINUE", ""}, {"ITERATE", ""},  {"RETURN", ""}, {"UNDROP", ""},
};

constexpr StatementWords kHiveStatements[] = {
    {"DESC", ""},    {"LOAD", ""},       {"MSCK", ""},      {"REFRESH", ""}, {"CACHE", ""},
    {"UNCACHE", ""}, {"CLEAR", "CACHE"}, {"ADD", ""},       {"LIST", ""},    {"RESET", ""},
    {"ANALYZE", ""}, {"EXPORT", ""},     {"IMPORT", ""},    {"RELOAD", ""},  {"OPTIMIZE", ""},
    {"VACUUM", ""},  {"COPY", "INTO"},   {"CONVERT", "TO"}, {"FSCK", ""},    {"RESTORE", ""},
    {"ABORT", ""},   {"FROM", ""},  // FROM src INSERT ... INSERT ...: several inserts from one
                                    // source
};

constexpr StatementWords kTeradataStatements[] = {
    {"COLLECT", ""}, {"HELP", ""},   {"DATABASE", ""}, {"RENAME", ""}, {"GIVE", ""},
    {"BT", ""},      {"ET", ""},     {"ABORT", ""},    {"EXEC", ""},   {"DIAGNOSTIC", ""},
    {"LOCKING", ""}, {"MODIFY", ""}, {"DEL", ""},
};

constexpr StatementWords kClickHouseStatements[] = {
    {"DESC", ""},     {"OPTIMIZE", ""}, {"SYSTEM", ""}, {"KILL", ""},    {"RENAME", ""},
    {"EXCHANGE", ""}, {"ATTACH", ""},   {"DETACH", ""}, {"CHECK", ""},   {"WATCH", ""},
    {"EXISTS", ""},   {"UNDROP", ""},   {"BACKUP", ""}, {"RESTORE", ""},
};

template <std::size_t N>
bool words_in(const StatementWords (&table)[N], std::string_view first, std::string_view second) {
  for (const StatementWords& w : table) {
    if (!ascii_equal_fold(w.first, first)) continue;
    if (w.second.empty() || ascii_equal_fold(w.second, second)) return true;
  }
  return false;
}

bool family_words(StatementFamily family, std::string_view first, std::string_view second) {
  switch (family) {
    case StatementFamily::Generic:
    case StatementFamily::Ansi:
      return false;
    case StatementFamily::Postgres:
      return words_in(kPostgresStatements, first, second);
    case StatementFamily::DuckDb:
      return words_in(kDuckDbStatements, first, second);
    case StatementFamily::MySql:
      return words_in(kMySqlStatements, first, second);
    case StatementFamily::Sqlite:
      return words_in(kSqliteStatements, first, second);
    case StatementFamily::MsSql:
      return words_in(kMsSqlStatements, first, second);
    case StatementFamily::Snowflake:
      return words_in(kSnowflakeStatements, first, second);
    case StatementFamily::Oracle:
      return words_in(kOracleStatements, first, second);
    case StatementFamily::BigQuery:
      return words_in(kBigQueryStatements, first, second);
    case StatementFamily::Hive:
      return words_in(kHiveStatements, first, second);
    case StatementFamily::Teradata:
      return words_in(kTeradataStatements, first, second);
    case StatementFamily::ClickHouse:
      return words_in(kClickHouseStatements, first, second);
  }
  return false;
}

constexpr StatementFamily kFamilies[] = {
    StatementFamily::Postgres, StatementFamily::DuckDb,     StatementFamily::MySql,
    StatementFamily::Sqlite,   StatementFamily::MsSql,      StatementFamily::Snowflake,
    StatementFamily::Oracle,   StatementFamily::BigQuery,   StatementFamily::Hive,
    StatementFamily::Teradata, StatementFamily::ClickHouse,
};

constexpr std::array<DialectTraits, 16> kTraits = {
    generic(),  postgres(), ansi(), snowflake(), oracle(),     duckdb(), mysql(),    sqlite(),
    bigquery(), redshift(), hive(), spark(),     databricks(), mssql(),  teradata(), clickhouse(),
};

constexpr bool records_in_id_order() {
  for (std::size_t i = 0; i < kTraits.size(); ++i)
    if (static_cast<std::size_t>(kTraits[i].id) != i) return false;
  return true;
}
static_assert(records_in_id_order());

struct NamedDialect {
  std::string_view name;
  DialectId id;
};

constexpr std::array<NamedDialect, 18> kNames = {{
    {"generic", DialectId::Generic},
    {"postgres", DialectId::PostgreSql},
    {"postgresql", DialectId::PostgreSql},
    {"ansi", DialectId::Ansi},
    {"snowflake", DialectId::Snowflake},
    {"oracle", DialectId::Oracle},
    {"duckdb", DialectId::DuckDb},
    {"mysql", DialectId::MySql},
    {"sqlite", DialectId::Sqlite},
    {"bigquery", DialectId::BigQuery},
    {"redshift", DialectId::Redshift},
    {"hive", DialectId::Hive},
    {"spark", DialectId::Spark},
    {"sparksql", DialectId::Spark},
    {"databricks", DialectId::Databricks},
    {"mssql", DialectId::MsSql},
    {"teradata", DialectId::Teradata},
    {"clickhouse", DialectId::ClickHouse},
}};

// The full Unicode lower-case mapping of UTF-8 text (root locale), or nothing
// when the text is not valid UTF-8.
std::optional<std::string> unicode_lower(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  if (text.size() > 1024) return std::nullopt;  // no dialect name is that long
  const auto length = static_cast<int32_t>(text.size());

  UErrorCode status = U_ZERO_ERROR;
  int32_t wide_length = 0;
  std::vector<UChar> wide(text.size() + 1);
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wide_length, text.data(), length,
                &status);
  if (U_FAILURE(status)) return std::nullopt;

  // Lower-casing may lengthen the text (one character can map to several).
  std::vector<UChar> lower(static_cast<std::size_t>(wide_length) * 3 + 1);
  status = U_ZERO_ERROR;
  const int32_t lower_length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()),
                                            wide.data(), wide_length, "", &status);
  if (U_FAILURE(status)) return std::nullopt;

  std::string out(static_cast<std::size_t>(lower_length) * 3 + 1, '\0');
  int32_t out_length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, lower.data(), lower_length,
              &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(out_length));
  return out;
}

}  // namespace

bool is_reserved_word(const DialectTraits& traits, std::string_view word) {
  for (std::string_view reserved : traits.reserved_words) {
    if (reserved.size() != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < word.size(); ++i) {
      const char c = word[i];
      same = (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) == reserved[i];
    }
    if (same) return true;
  }
  return false;
}

bool starts_text_statement(const DialectTraits& traits, std::string_view first,
                           std::string_view second) {
  if (words_in(kCommonStatements, first, second)) return true;
  if (traits.statements != StatementFamily::Generic)
    return family_words(traits.statements, first, second);
  for (StatementFamily family : kFamilies)
    if (family_words(family, first, second)) return true;
  return false;
}

const DialectTraits& dialect_traits(DialectId id) {
  return kTraits[static_cast<std::size_t>(id)];
}

std::optional<ParserDialect> find_dialect(std::string_view name) {
  const std::optional<std::string> lower = unicode_lower(name);
  if (!lower) return std::nullopt;
  for (const NamedDialect& entry : kNames) {
    if (*lower == entry.name) return ParserDialect(dialect_traits(entry.id));
  }
  return std::nullopt;
}

std::unique_ptr<ParserDialect> dialect_for_name(std::string_view name) {
  const std::optional<ParserDialect> found = find_dialect(name);
  return found ? std::make_unique<ParserDialect>(*found) : nullptr;
}

}  // namespace dururo::sql
