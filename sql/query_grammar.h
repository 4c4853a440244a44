// Pieces of the query grammar (parser_query.cpp) that the statement grammar
// (parser_statement.cpp) reuses. Not part of the public interface.
#pragma once

#include <optional>
#include <vector>

#include "sql/parser_internal.h"

namespace dururo::sql::grammar {

// A select list or a RETURNING list.
std::vector<ProjectionItem> parse_projection(Parser& p);
// What follows a star: EXCLUDE, EXCEPT, REPLACE, RENAME, ILIKE, or
// column transformers where the dialect has them.
WildcardOptions parse_wildcard_options(Parser& p);
// Whether a column transformer (APPLY, EXCEPT, REPLACE) starts at the cursor.
bool column_transformer_at(const Parser& p);
// Zero or more column transformers, in the order written.
void parse_column_transformers(Parser& p, WildcardOptions& o);
// One FROM entry: a table source and the joins that follow it.
FromEntry parse_from_entry(Parser& p);
// FROM entries separated by commas.
std::vector<FromEntry> parse_from_list(Parser& p);
// A table source with its alias, hints and PIVOT/UNPIVOT suffixes.
TableSource parse_table_source(Parser& p);
// MERGE ... USING's source: a table source, or VALUES (...) AS s(a, b)
// where the dialect has it.
TableSource parse_merge_source(Parser& p);
// [AS] alias [(columns)]; a bare alias must not be a reserved word.
std::optional<TableAlias> parse_table_alias(Parser& p);
// An identifier token (plain, quoted, or, where strings are double-quoted,
// a double-quoted string) as a SqlIdentifier, or nothing.
std::optional<SqlIdentifier> take_identifier(Parser& p, bool allow_string = false);
// (a, b, ...)
std::vector<SqlIdentifier> parse_paren_identifiers(Parser& p);
// (name type, ...); with `types_required` false a name may stand alone.
std::vector<ColumnDefinition> column_definition_list(Parser& p, bool types_required = true);
// Comma-separated expressions.
std::vector<ExprPtr> parse_expr_list(Parser& p);
// a = 1, (b, c) = (2, 3), t.d = 4
std::vector<Assignment> parse_assignments(Parser& p);
// The WITH clause, the WITH keyword already consumed.
WithClause parse_with_clause(Parser& p);
// One join clause at the cursor ([NATURAL] kind JOIN source [ON|USING ...]),
// or nothing when no join starts there.
std::optional<JoinEntry> parse_join(Parser& p);
// The sample after TABLESAMPLE: [method] (quantity [PERCENT|ROWS]) [seed].
TableSample parse_table_sample(Parser& p);
// name AS (spec) | name AS base, after WINDOW.
NamedWindow parse_named_window(Parser& p);
// A query's primary: SELECT block, VALUES, TABLE t, FROM-first block or a
// parenthesised query, without set operations or tail clauses.
BodyPtr parse_query_primary(Parser& p);
// [ALL | DISTINCT] [BY NAME] after a set operator.
SetOpQuantifier parse_set_quantifier(Parser& p);
// TOP n / TOP (n) [PERCENT] [WITH TIES], at TOP.
TopClause parse_top_clause(Parser& p);
// A parenthesised run of hint tokens (OPTION (...)), at "(", as normalised text.
std::string parse_hint_run(Parser& p);
// Whether the token at `n` may be a bare (AS-less) alias.
bool bare_alias_at(const Parser& p, std::size_t n = 0);
// Whether PIVOT / UNPIVOT at `n` starts a query (DuckDB).
bool pivot_query_at(const Parser& p, std::size_t n);
// DuckDB's PIVOT / UNPIVOT query, at the keyword (parser_pivot.cpp).
std::unique_ptr<PivotQuery> parse_pivot_query(Parser& p);
// MATCH_RECOGNIZE (...) after `source`, at the keyword
// (parser_match_recognize.cpp).
std::unique_ptr<MatchRecognize> parse_match_recognize(Parser& p, TableSource source);
// Pipe operators: zero or more `|> operator` (parser_pipe.cpp).
std::vector<PipeOperator> parse_pipe_operators(Parser& p);
// Whether TRANSFORM (...) USING, or Hive's MAP / REDUCE, starts a script
// transform at `n`; and the transform itself, at its keyword
// (parser_script.cpp).
bool script_transform_at(const Parser& p, std::size_t n = 0);
std::unique_ptr<ScriptTransform> parse_script_transform(Parser& p);
// VALUES (...), ... at VALUES, or at VALUE where an INSERT takes it (MySQL).
ValuesList parse_values_list(Parser& p);
// The rest of a query whose WITH clause has already been parsed.
QueryPtr parse_query_after_with(Parser& p, std::optional<WithClause> with);

}  // namespace dururo::sql::grammar
