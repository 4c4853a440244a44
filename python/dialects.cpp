#include "python/dialects.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

#include "python/exceptions.h"
#include "vorn/ascii.h"

namespace dururo::python {

namespace {

bool printable(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    case U_SPACE_SEPARATOR:
      return c == 0x20;
    default:
      return true;
  }
}

// Fills the two placeholders of a dialect message template.
std::string format_refusal(std::string_view text, std::string_view dialect_name) {
  const std::string quoted = quote_dialect_name(dialect_name);
  const std::string accepted = accepted_dialects();
  std::string message;
  std::size_t from = 0;
  for (const std::string* value : {&quoted, &accepted}) {
    const std::size_t at = text.find("{}", from);
    message.append(text.substr(from, at - from));
    message += *value;
    from = at + 2;
  }
  message.append(text.substr(from));
  return message;
}

}  // namespace

std::string accepted_dialects() {
  std::string names;
  for (const SupportedDialect& row : SUPPORTED_DIALECTS) {
    if (!names.empty()) names += ", ";
    names += row.name;
  }
  return names;
}

std::string quote_dialect_name(std::string_view text) {
  std::string quoted = "\"";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    switch (c) {
      case '"':
        quoted += "\\\"";
        continue;
      case '\\':
        quoted += "\\\\";
        continue;
      case '\0':
        quoted += "\\0";
        continue;
      case '\t':
        quoted += "\\t";
        continue;
      case '\n':
        quoted += "\\n";
        continue;
      case '\r':
        quoted += "\\r";
        continue;
      default:
        break;
    }
    if (c < 0) {
      // Not UTF-8; a str argument never gets here.
      for (std::int32_t b = start; b < i; ++b) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(bytes[b]));
        quoted += escaped;
      }
    } else if (!printable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
      quoted += escaped;
    } else {
      quoted.append(
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  quoted += '"';
  return quoted;
}

std::variant<ResolvedDialect, LazyException> resolve_dialect(std::string_view dialect_name) {
  const std::string lowered = vorn::ascii_lower(dialect_name);
  const std::string_view platform_name =
      lowered == "datafusion" ? std::string_view("generic") : std::string_view(lowered);
  const std::optional<sql::ParserDialect> parser_dialect = sql::find_dialect(platform_name);
  if (!parser_dialect) {
    return lazy_value_error(format_refusal(UNKNOWN_DIALECT_TEXT, dialect_name));
  }
  for (const SupportedDialect& row : SUPPORTED_DIALECTS) {
    if (row.name == lowered) {
      return ResolvedDialect{vorn::Vorn::create(row.identifier_rule), *parser_dialect};
    }
  }
  return lazy_value_error(format_refusal(UNRESOLVED_DIALECT_TEXT, dialect_name));
}

}  // namespace dururo::python
