#include "sql/printer.h"

namespace dururo::sql {

std::string render_sql(const SqlExpression&) { return {}; }
std::string render_sql(const SqlIdentifier& identifier) { return identifier.text; }
std::string render_sql(const SqlType& type) { return type.name; }
std::string render_sql(InfixOperator) { return {}; }
std::string render_sql(const CallExpression&) { return {}; }

}  // namespace dururo::sql
