#include "vorn/rewrite/markers.h"

#include <string_view>

#include "vorn/ascii.h"

namespace dururo::vorn {

std::optional<MarkerKind> marker_kind(const sql::DottedName& name) {
  if (name.parts_.size() != 1) return std::nullopt;
  const std::string& text = name.parts_.front().text;
  if (ascii_lower_equals(text, "grad")) return MarkerKind::Grad;
  if (ascii_lower_equals(text, "jvp")) return MarkerKind::Jvp;
  return std::nullopt;
}

std::optional<MarkerKind> marker_call_kind(const sql::SqlExpression& expression) {
  const auto* call = expression.as<sql::CallExpression>();
  if (call == nullptr) return std::nullopt;
  return marker_kind(call->name);
}

sql::WalkControl<EngineError> MarkerCollector::enter_expression(sql::SqlExpression& expression) {
  if (!marker_call_kind(expression)) return sql::WalkControl<EngineError>::proceed();
  if (depth == 0) sites.push_back(MarkerSite{sql::expression_span(expression), &expression, {}});
  ++depth;
  return sql::WalkControl<EngineError>::proceed();
}

sql::WalkControl<EngineError> MarkerCollector::leave_expression(sql::SqlExpression& expression) {
  if (marker_call_kind(expression) && depth > 0) --depth;
  return sql::WalkControl<EngineError>::proceed();
}

void take_calls(std::vector<MarkerSite>& sites) {
  for (MarkerSite& site : sites) {
    if (site.source == nullptr) continue;
    site.call = std::make_unique<sql::SqlExpression>(std::move(*site.source));
    site.source = nullptr;
  }
}

}  // namespace dururo::vorn
