// Statements: parse any text under any dialect, print what parsed, and parse
// the print again. A parse of the print that fails or differs from the first
// tree is a fault and aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "sql/dialect.h"
#include "sql/parser.h"
#include "sql/printer.h"
#include "sql/tree.h"

using namespace dururo::sql;

namespace {

std::string print_all(const std::vector<SqlStatement>& statements, const ParserDialect& dialect) {
  std::string out;
  for (const SqlStatement& s : statements) {
    if (!out.empty()) out += "; ";
    out += render_sql(s, dialect);
  }
  return out;
}

[[noreturn]] void fault(const char* what, std::string_view dialect, std::string_view input,
                        const std::string& printed, const std::string& detail) {
  std::fprintf(stderr, "%s (%.*s)\ninput:   %.*s\nprinted: %s\n%s\n", what,
               static_cast<int>(dialect.size()), dialect.data(), static_cast<int>(input.size()),
               input.data(), printed.c_str(), detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ParserDialect dialect(dialect_traits(static_cast<DialectId>(data[0] % 16)));
  std::string_view sql(reinterpret_cast<const char*>(data + 1), size - 1);
  auto first = parse_statements(sql, dialect);
  if (std::holds_alternative<ParseError>(first)) return 0;
  const auto& statements = std::get<0>(first);
  std::string printed = print_all(statements, dialect);
  auto second = parse_statements(printed, dialect);
  if (auto* err = std::get_if<ParseError>(&second))
    fault("reprint does not parse", dialect.name(), sql, printed, err->to_text());
  const auto& again = std::get<0>(second);
  if (again.size() != statements.size())
    fault("statement count differs", dialect.name(), sql, printed, "");
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (!same_tree(statements[i], again[i]))
      fault("tree differs", dialect.name(), sql, printed, print_all(again, dialect));
  }
  return 0;
}
