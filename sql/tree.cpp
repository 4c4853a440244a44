#include "sql/tree.h"

namespace dururo::sql {

SqlExpression::~SqlExpression() = default;

}  // namespace dururo::sql
