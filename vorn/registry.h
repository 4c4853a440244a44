// The rule registry: lower-case function name to a shared unary rule that
// gives the outer derivative f'(u) of a one-argument call f(u).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sql/ast.h"
#include "vorn/error.h"

namespace dururo::vorn {

class UnaryRule {
 public:
  virtual ~UnaryRule() = default;
  // f'(u) for the argument u (read only; copied where the result repeats it).
  virtual Result<sql::ExprPtr> apply(const sql::SqlExpression& u) const = 0;
};

using RuleRegistry = std::unordered_map<std::string, std::shared_ptr<const UnaryRule>>;

// A new registry holding the fifteen built-in rules.
RuleRegistry default_registry();

// Every name of the registry, sorted ascending by bytes.
std::vector<std::string> sorted_rule_names(const RuleRegistry& registry);

}  // namespace dururo::vorn
