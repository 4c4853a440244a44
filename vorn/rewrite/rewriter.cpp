#include "vorn/rewrite/rewriter.h"

#include <string>
#include <utility>
#include <vector>

#include "sql/tree.h"
#include "vorn/colref.h"
#include "vorn/derivative.h"
#include "vorn/rewrite/boundary.h"
#include "vorn/rewrite/markers.h"

namespace dururo::vorn {

sql::WalkControl<EngineError> MarkerRewriter::leave_expression(sql::SqlExpression& expression) {
  using Control = sql::WalkControl<EngineError>;
  auto* call = expression.as<sql::CallExpression>();
  if (call == nullptr || !marker_kind(call->name)) return Control::proceed();

  if (std::optional<EngineError> error = check_projection_boundary(*call, aliases_))
    return Control::stop(std::move(*error));

  const std::optional<MarkerKind> kind = marker_kind(call->name);
  if (!kind) return Control::stop(EngineError{ErrorKind::Internal, "not a marker"});

  const auto args = positional_args(*call);
  if (!args) {
    return Control::stop(
        EngineError{ErrorKind::InvalidMarker, "marker call has non-positional arguments"});
  }
  const bool is_jvp = *kind == MarkerKind::Jvp;
  const std::size_t expected = is_jvp ? 3 : 2;
  if (args->size() != expected) {
    std::string message = is_jvp ? "jvp(expr, column, tangent) expects 3 arguments, got "
                                 : "grad(expr, column) expects 2 arguments, got ";
    message += std::to_string(args->size());
    return Control::stop(EngineError{ErrorKind::InvalidMarker, std::move(message)});
  }

  Result<ColRef> variable = wrt_column(is_jvp ? "jvp" : "grad", *(*args)[1]);
  if (!variable) return Control::stop(std::move(variable).error());

  Result<sql::ExprPtr> derivative = [&]() -> Result<sql::ExprPtr> {
    if (is_jvp) {
      std::vector<Seed> seeds;
      seeds.push_back(Seed{std::move(variable).value(), sql::clone(*(*args)[2])});
      const SeededLeaf leaf(seeds, identifier_rule_);
      return differentiate_expr(*(*args)[0], leaf, engine_.registry());
    }
    const VariableLeaf leaf(variable.value(), identifier_rule_);
    return differentiate_expr(*(*args)[0], leaf, engine_.registry());
  }();
  if (!derivative) return Control::stop(std::move(derivative).error());

  // The derivative shares nothing with the call, which is released here.
  expression = sql::SqlExpression(sql::ParenExpression{std::move(derivative).value()});
  return Control::proceed();
}

}  // namespace dururo::vorn
