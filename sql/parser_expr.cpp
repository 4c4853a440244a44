#include "sql/parser_internal.h"

namespace dururo::sql {

ExprPtr Parser::parse_expr() { fail_expected("an expression"); }
SqlIdentifier Parser::parse_identifier() { fail_expected("an identifier"); }
ObjectName Parser::parse_object_name() { fail_expected("a name"); }
SqlType Parser::parse_data_type() { fail_expected("a data type"); }
std::vector<OrderByItem> Parser::parse_order_by_list() { fail_expected("an ordering"); }
WindowSpec Parser::parse_window_spec() { fail_expected("a window"); }
bool Parser::is_reserved_for_alias(const LocatedToken&) const { return true; }

}  // namespace dururo::sql
