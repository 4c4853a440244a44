#include "sql/parser_internal.h"

namespace dururo::sql {

QueryPtr Parser::parse_query() { fail_expected("a query"); }
bool Parser::peek_query_start() const { return false; }

}  // namespace dururo::sql
