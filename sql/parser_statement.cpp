#include "sql/parser_internal.h"

namespace dururo::sql {

SqlStatement Parser::parse_statement() { fail_expected("a statement"); }
std::vector<SqlStatement> Parser::parse_statement_list() { fail_expected("a statement"); }

}  // namespace dururo::sql
