#include "sql/dialect.h"

namespace dururo::sql {

namespace {
constexpr DialectTraits kGeneric{.id = DialectId::Generic, .name = "generic"};
}

const DialectTraits& dialect_traits(DialectId) { return kGeneric; }

std::unique_ptr<ParserDialect> dialect_for_name(std::string_view name) {
  if (name == "generic") return std::make_unique<ParserDialect>(kGeneric);
  return nullptr;
}

}  // namespace dururo::sql
