#include "sql/printer.h"

namespace dururo::sql {

std::string render_sql(const SqlStatement&) { return {}; }
std::string render_sql(const QueryExpression&) { return {}; }

}  // namespace dururo::sql
