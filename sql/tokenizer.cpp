#include "sql/dialect.h"
#include "sql/token.h"

namespace dururo::sql {

std::string TokenizeError::to_text() const { return message; }

std::variant<std::vector<LocatedToken>, TokenizeError> tokenize_located(std::string_view,
                                                                        const ParserDialect&) {
  return TokenizeError{"tokenizer not built yet", {}};
}

}  // namespace dururo::sql
