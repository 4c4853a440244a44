#include <utility>
#include <vector>

#include "sql/ast.h"

namespace dururo::sql {

QueryBody::~QueryBody() {
  std::vector<BodyPtr> pending;
  auto detach = [&pending](QueryBody& body) {
    if (auto* combined = std::get_if<CombinedQuery>(&body.node)) {
      if (combined->left) pending.push_back(std::move(combined->left));
      if (combined->right) pending.push_back(std::move(combined->right));
    }
  };
  detach(*this);
  while (!pending.empty()) {
    BodyPtr body = std::move(pending.back());
    pending.pop_back();
    detach(*body);
  }
}

}  // namespace dururo::sql
