// libFuzzer target: Vorn::differentiate_sql on arbitrary input. The first
// byte picks the dialect; the rest is "expr\nwrt". Must never crash; a
// derivative it returns must parse again under the same dialect.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <variant>

#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "vorn/vorn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"generic",    "postgres", "ansi",     "snowflake",
                                      "oracle",     "duckdb",   "mysql",    "sqlite",
                                      "bigquery",   "redshift", "hive",     "spark",
                                      "databricks", "mssql",    "teradata", "clickhouse"};
  const auto dialect = dururo::sql::dialect_for_name(names[data[0] % 16]);
  if (dialect == nullptr) std::abort();
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto newline = input.find('\n');
  const std::string_view expr = input.substr(0, newline);
  const std::string_view wrt = newline == std::string_view::npos ? "x" : input.substr(newline + 1);

  const auto engine = dururo::vorn::Vorn::create(dururo::vorn::IdentifierRule::FoldLower);
  auto r = engine.differentiate_sql(expr, wrt, *dialect);
  if (!r.ok()) return 0;
  // Pieces of the derivative are printed copies of the input: when the
  // input's own print does not parse again, that is the printer's fault,
  // which the expression fuzzer looks for.
  auto parsed = dururo::sql::parse_one_expression(expr, *dialect);
  auto* tree = std::get_if<dururo::sql::ExprPtr>(&parsed);
  if (tree == nullptr) std::abort();  // differentiate_sql parsed it
  if (std::holds_alternative<dururo::sql::ParseError>(
          dururo::sql::parse_one_expression(dururo::sql::render_sql(**tree), *dialect))) {
    return 0;
  }
  auto again = dururo::sql::parse_one_expression(r.value(), *dialect);
  // The builders add parentheses, so a derivative may nest deeper than the
  // parser's limit where its input did not; any other failure is a fault.
  const auto* error = std::get_if<dururo::sql::ParseError>(&again);
  if (error != nullptr && error->message != "recursion limit exceeded") {
    std::fprintf(stderr, "derivative does not parse: %s\n", r.value().c_str());
    std::abort();
  }
  return 0;
}
