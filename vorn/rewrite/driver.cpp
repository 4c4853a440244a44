#include "vorn/rewrite/driver.h"

#include <optional>
#include <utility>
#include <variant>

#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/token.h"
#include "sql/tree.h"
#include "vorn/rewrite/markers.h"
#include "vorn/rewrite/positions.h"
#include "vorn/rewrite/prescan.h"
#include "vorn/rewrite/rewriter.h"
#include "vorn/rewrite/scope_aliases.h"

namespace dururo::vorn {
namespace {

ScopeAliases collect_text_aliases(const std::vector<sql::SqlStatement>& statements) {
  ScopeAliases aliases;
  for (const sql::SqlStatement& statement : statements)
    collect_statement_aliases(statement, aliases);
  return aliases;
}

Result<RewriteOutcome> reprint_all(std::vector<sql::SqlStatement>& statements,
                                   const ScopeAliases& aliases, const sql::ParserDialect& dialect,
                                   IdentifierRule identifier_rule, const Vorn& engine) {
  for (sql::SqlStatement& statement : statements) {
    MarkerRewriter rewriter(engine, aliases, identifier_rule);
    if (std::optional<EngineError> error = sql::rewrite_tree(statement, rewriter))
      return std::move(*error);
  }
  RewriteOutcome outcome;
  outcome.kind = RewriteOutcome::Case::Rewritten;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (i > 0) outcome.text += "; ";
    outcome.text += sql::render_sql(statements[i], dialect);
  }
  return outcome;
}

Result<RewriteOutcome> splice_path(std::string_view sql, std::vector<MarkerSite> sites,
                                   const ScopeAliases& aliases, const sql::ParserDialect& dialect,
                                   IdentifierRule identifier_rule, const Vorn& engine) {
  auto tokenized = sql::tokenize(sql, dialect);
  if (auto* error = std::get_if<sql::TokenizeError>(&tokenized))
    return EngineError{ErrorKind::Parse, "failed to tokenize SQL: " + error->to_text()};
  const auto& tokens = std::get<sql::TokenList>(tokenized);

  // Every site's offsets are found up front, in one pass over the text for
  // the starts and a search of the tokens for the closing parentheses; a
  // failure among them is reported only when its site's turn comes, after
  // its rewrite.
  std::vector<sql::SourcePosition> starts;
  starts.reserve(sites.size());
  for (const MarkerSite& site : sites) starts.push_back(site.span.start);
  const auto start_offsets = locations_to_offsets(sql, starts);

  std::vector<const sql::Token*> closes;
  closes.reserve(sites.size());
  for (const auto& start : start_offsets)
    closes.push_back(start ? find_closing_paren(tokens, *start) : nullptr);

  RewriteOutcome outcome;
  outcome.kind = RewriteOutcome::Case::Edits;
  outcome.edits.reserve(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    // The site's call is already a private copy: it is rewritten in place,
    // its kind read first.
    MarkerSite& site = sites[i];
    const std::optional<MarkerKind> kind = marker_call_kind(*site.call);
    const auto* written = site.call->as<sql::CallExpression>();
    const bool odbc = written != nullptr && written->odbc;
    MarkerRewriter rewriter(engine, aliases, identifier_rule);
    if (std::optional<EngineError> error = sql::rewrite_tree(*site.call, rewriter))
      return std::move(*error);
    // Printed for the dialect the text is written in, so that string
    // literals copied into the derivative read back as the same values.
    std::string replacement = sql::render_sql(*site.call, dialect);
    site.call.reset();
    if (!kind) return marker_kind_lost_error();
    if (!start_offsets[i]) return span_start_error();
    if (closes[i] == nullptr) return closing_paren_error();
    std::optional<std::uint64_t> end = end_offset(sql, closes[i]->offset);
    if (!end || *end < *start_offsets[i]) return span_end_error();
    std::uint64_t start = *start_offsets[i];
    // An ODBC escape holds a function call, not the parenthesised
    // derivative: the escape goes with the call, as it does when the tree is
    // printed.
    if (odbc) {
      const auto range = odbc_escape_range(sql, tokens, start, closes[i]);
      if (!range) return closing_paren_error();
      start = range->first;
      end = range->second;
    }
    outcome.edits.push_back(RewriteEdit{std::string(sql.substr(start, *end - start)),
                                        std::move(replacement), start, *end, *kind});
  }
  return outcome;
}

}  // namespace

Result<RewriteOutcome> rewrite_statements(std::string_view sql,
                                          std::vector<sql::SqlStatement>& statements,
                                          const sql::ParserDialect& dialect,
                                          IdentifierRule identifier_rule, const Vorn& engine) {
  const ScopeAliases aliases = collect_text_aliases(statements);

  MarkerCollector collector;
  for (sql::SqlStatement& statement : statements) (void)sql::rewrite_tree(statement, collector);
  if (collector.sites.empty()) return RewriteOutcome{};

  for (const MarkerSite& site : collector.sites) {
    if (!site.span.complete())
      return reprint_all(statements, aliases, dialect, identifier_rule, engine);
  }
  // The statements are not printed on this path: the calls are moved out of
  // them rather than copied.
  take_calls(collector.sites);
  return splice_path(sql, std::move(collector.sites), aliases, dialect, identifier_rule, engine);
}

Result<RewriteOutcome> rewrite_markers(std::string_view sql, const sql::ParserDialect& dialect,
                                       IdentifierRule identifier_rule, const Vorn& engine) {
  if (!has_marker_call(sql)) return RewriteOutcome{};
  auto parsed = sql::parse_statements(sql, dialect);
  if (auto* error = std::get_if<sql::ParseError>(&parsed))
    return EngineError{ErrorKind::Parse, "failed to parse SQL: " + error->to_text()};
  return rewrite_statements(sql, std::get<std::vector<sql::SqlStatement>>(parsed), dialect,
                            identifier_rule, engine);
}

Result<std::optional<std::string>> rewrite_changed_text(std::string_view sql,
                                                        const sql::ParserDialect& dialect,
                                                        IdentifierRule identifier_rule,
                                                        const Vorn& engine) {
  Result<RewriteOutcome> outcome = rewrite_markers(sql, dialect, identifier_rule, engine);
  if (!outcome) return std::move(outcome).error();
  RewriteOutcome& done = outcome.value();
  switch (done.kind) {
    case RewriteOutcome::Case::Rewritten:
      return std::optional<std::string>(std::move(done.text));
    case RewriteOutcome::Case::Edits:
      return std::optional<std::string>(splice_edits(sql, std::move(done.edits)));
    case RewriteOutcome::Case::Unchanged:
      break;
  }
  return std::optional<std::string>();
}

Result<std::string> rewrite_text(std::string_view sql, const sql::ParserDialect& dialect,
                                 IdentifierRule identifier_rule, const Vorn& engine) {
  Result<std::optional<std::string>> changed =
      rewrite_changed_text(sql, dialect, identifier_rule, engine);
  if (!changed) return std::move(changed).error();
  if (!changed.value()) return std::string(sql);
  return std::move(*changed.value());
}

Result<std::string> Vorn::rewrite_sql(std::string_view sql,
                                      const sql::ParserDialect& dialect) const {
  return rewrite_text(sql, dialect, identifier_rule(), *this);
}

}  // namespace dururo::vorn
