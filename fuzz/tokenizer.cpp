// Tokenizes the input under every dialect. Beyond the sanitizers it checks
// that a successful token list covers the text without gaps, that every span
// measures its token's bytes by the position rule, and that an error has a
// position inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sql/dialect.h"
#include "sql/token.h"

namespace {

using namespace dururo::sql;

void check(bool ok) {
  if (!ok) std::abort();
}

void tokenize_and_check(std::string_view sql, const ParserDialect& dialect) {
  auto result = tokenize_located(sql, dialect);
  if (auto* err = std::get_if<TokenizeError>(&result)) {
    check(!err->message.empty());
    check(location_to_offset(sql, err->position).has_value());
    return;
  }
  std::uint64_t offset = 0;
  SourcePosition at{1, 1};
  for (const LocatedToken& t : std::get<0>(result)) {
    check(t.span.start == at);
    const SourcePosition end = t.span.end;
    check(at < end);
    const SourcePosition relative{end.line - at.line + 1,
                                  end.line == at.line ? end.column - at.column + 1 : end.column};
    const auto length = location_to_offset(sql.substr(offset), relative);
    check(length.has_value() && *length > 0);
    switch (t.token.kind) {
      case TokenKind::String:
      case TokenKind::QuotedIdentifier:
        break;
      default:
        check(t.token.text == sql.substr(offset, *length));
    }
    offset += *length;
    at = end;
  }
  check(offset == sql.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  for (int i = 0; i <= static_cast<int>(DialectId::ClickHouse); ++i) {
    tokenize_and_check(sql, ParserDialect(dialect_traits(static_cast<DialectId>(i))));
  }
  return 0;
}
