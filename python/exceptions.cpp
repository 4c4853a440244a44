#include "python/exceptions.h"

#include <utility>

namespace dururo::python {

namespace {

Ref value_error_class() {
  return Ref::borrow(PyExc_ValueError);
}

}  // namespace

LazyException lazy_unsupported_expression(std::string message) {
  return LazyException(&UnsupportedExpression::new_reference, std::move(message));
}
LazyException lazy_invalid_marker(std::string message) {
  return LazyException(&InvalidMarker::new_reference, std::move(message));
}
LazyException lazy_ambiguous_column(std::string message) {
  return LazyException(&AmbiguousColumn::new_reference, std::move(message));
}
LazyException lazy_projection_boundary(std::string message) {
  return LazyException(&ProjectionBoundary::new_reference, std::move(message));
}
LazyException lazy_sql_parse_error(std::string message) {
  return LazyException(&SqlParseError::new_reference, std::move(message));
}
LazyException lazy_vorn_error(std::string message) {
  return LazyException(&VornError::new_reference, std::move(message));
}
LazyException lazy_value_error(std::string message) {
  return LazyException(&value_error_class, std::move(message));
}

LazyException to_python_error(vorn::EngineError error) {
  std::string message = error.to_text();
  switch (error.kind) {
    case vorn::ErrorKind::Unsupported:
      return lazy_unsupported_expression(std::move(message));
    case vorn::ErrorKind::InvalidMarker:
      return lazy_invalid_marker(std::move(message));
    case vorn::ErrorKind::AmbiguousColumn:
      return lazy_ambiguous_column(std::move(message));
    case vorn::ErrorKind::ProjectionBoundary:
      return lazy_projection_boundary(std::move(message));
    case vorn::ErrorKind::Parse:
      return lazy_sql_parse_error(std::move(message));
    case vorn::ErrorKind::Internal:
      break;
  }
  return lazy_vorn_error(std::move(message));
}

}  // namespace dururo::python
