// Helpers shared by the marker-rewriting tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sql/dialect.h"
#include "sql/parser.h"
#include "vorn/vorn.h"

namespace dururo::vorn::testing_support {

inline const sql::ParserDialect& generic_dialect() {
  static const std::unique_ptr<sql::ParserDialect> dialect = sql::dialect_for_name("generic");
  return *dialect;
}

inline std::vector<sql::SqlStatement> parse_ok(std::string_view text,
                                               std::string_view dialect = "generic") {
  const std::unique_ptr<sql::ParserDialect> parser_dialect = sql::dialect_for_name(dialect);
  auto parsed = sql::parse_statements(text, *parser_dialect);
  if (const auto* error = std::get_if<sql::ParseError>(&parsed)) {
    ADD_FAILURE() << "parse of `" << text << "` failed: " << error->to_text();
    return {};
  }
  return std::get<std::vector<sql::SqlStatement>>(std::move(parsed));
}

// rewrite_sql's text, or the error's text form.
inline std::string rewrite_or_error(std::string_view text,
                                    IdentifierRule rule = IdentifierRule::FoldLower,
                                    std::string_view dialect = "generic") {
  const Vorn engine = Vorn::create(rule);
  const std::unique_ptr<sql::ParserDialect> parser_dialect = sql::dialect_for_name(dialect);
  Result<std::string> result = engine.rewrite_sql(text, *parser_dialect);
  return result ? result.value() : result.error().to_text();
}

// A text of one dialect and what rewrite_sql makes of it.
struct DialectRewrite {
  std::string_view dialect;
  std::string_view sql;
  std::string_view expected;
};

inline void expect_rewrites(std::span<const DialectRewrite> cases) {
  for (const DialectRewrite& c : cases) {
    EXPECT_EQ(rewrite_or_error(c.sql, IdentifierRule::FoldLower, c.dialect), c.expected)
        << c.dialect << ": " << c.sql;
  }
}

}  // namespace dururo::vorn::testing_support
