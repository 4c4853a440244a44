// The module's exception classes, created once per process, and the mapping
// of engine errors onto them.
#pragma once

#include <string>

#include "python/binding.h"
#include "vorn/error.h"

namespace dururo::python {

// One exception class of the module; `Def` names it, documents it and gives
// its base. The class lives in a process-wide cell: every import of the
// module sees the same object.
template <class Def>
class ExceptionType {
 public:
  // The class (borrowed), created at the first need.
  static Outcome<PyObject*> type_object() { return cell_.get(&init_type); }
  // The class as a new reference, or an empty Ref with the error set.
  static Ref new_reference() {
    Outcome<PyObject*> type = type_object();
    if (!type.ok()) {
      raise(std::move(type).error());
      return Ref();
    }
    return Ref::borrow(type.value());
  }

 private:
  static Outcome<Ref> init_type() {
    Outcome<PyObject*> base = Def::base();
    if (!base.ok()) return std::move(base).error();
    return new_exception_class(Def::QUALIFIED_NAME, Def::DOC, base.value());
  }
  static inline ClassCell cell_;
};

struct VornErrorDef {
  static constexpr const char* SHORT_NAME = "VornError";
  static constexpr const char* QUALIFIED_NAME = "dururo._dururo.VornError";
  static constexpr const char* DOC = "Base class for every error vorn raises.";
  static Outcome<PyObject*> base() { return PyExc_Exception; }
};
using VornError = ExceptionType<VornErrorDef>;

// The five subclasses of VornError.
struct VornErrorSubclass {
  static Outcome<PyObject*> base() { return VornError::type_object(); }
};
struct UnsupportedExpressionDef : VornErrorSubclass {
  static constexpr const char* SHORT_NAME = "UnsupportedExpression";
  static constexpr const char* QUALIFIED_NAME = "dururo._dururo.UnsupportedExpression";
  static constexpr const char* DOC =
      "The expression contains something vorn has no differentiation rule for.";
};
struct InvalidMarkerDef : VornErrorSubclass {
  static constexpr const char* SHORT_NAME = "InvalidMarker";
  static constexpr const char* QUALIFIED_NAME = "dururo._dururo.InvalidMarker";
  static constexpr const char* DOC =
      "A `grad`/`jvp` call is malformed \u2014 wrong argument count, or a `wrt` that is not a "
      "bare column.";
};
struct AmbiguousColumnDef : VornErrorSubclass {
  static constexpr const char* SHORT_NAME = "AmbiguousColumn";
  static constexpr const char* QUALIFIED_NAME = "dururo._dururo.AmbiguousColumn";
  static constexpr const char* DOC =
      "An occurrence of the differentiation variable could not be pinned to one column; "
      "qualify it.";
};
struct ProjectionBoundaryDef : VornErrorSubclass {
  static constexpr const char* SHORT_NAME = "ProjectionBoundary";
  static constexpr const char* QUALIFIED_NAME = "dururo._dururo.ProjectionBoundary";
  static constexpr const char* DOC =
      "A marker references a column computed upstream (in a CTE or subquery), where "
      "differentiation would silently drop terms.";
};
struct SqlParseErrorDef : VornErrorSubclass {
  static constexpr const char* SHORT_NAME = "SqlParseError";
  static constexpr const char* QUALIFIED_NAME = "dururo._dururo.SqlParseError";
  static constexpr const char* DOC = "The statement did not parse under the chosen dialect.";
};
using UnsupportedExpression = ExceptionType<UnsupportedExpressionDef>;
using InvalidMarker = ExceptionType<InvalidMarkerDef>;
using AmbiguousColumn = ExceptionType<AmbiguousColumnDef>;
using ProjectionBoundary = ExceptionType<ProjectionBoundaryDef>;
using SqlParseError = ExceptionType<SqlParseErrorDef>;

// Deferred exceptions of each class, owning their message.
LazyException lazy_unsupported_expression(std::string message);
LazyException lazy_invalid_marker(std::string message);
LazyException lazy_ambiguous_column(std::string message);
LazyException lazy_projection_boundary(std::string message);
LazyException lazy_sql_parse_error(std::string message);
LazyException lazy_vorn_error(std::string message);
LazyException lazy_value_error(std::string message);

// The exception of the error's kind, carrying the error's text form.
LazyException to_python_error(vorn::EngineError error);

}  // namespace dururo::python
