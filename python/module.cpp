// The extension module dururo._dururo: three functions and six exception
// classes, listed in __all__.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "python/binding.h"
#include "python/dialects.h"
#include "python/exceptions.h"
#include "vorn/rewrite/driver.h"
#include "vorn/vorn.h"

namespace dururo::python {

namespace {

constexpr std::string_view DEFAULT_DIALECT = "datafusion";

constexpr std::array<const char*, 2> REWRITE_SQL_PARAMETERS = {"sql", "dialect"};
constexpr ArgumentSpec REWRITE_SQL_PARAMS{"rewrite_sql", REWRITE_SQL_PARAMETERS, 1};

constexpr std::array<const char*, 3> DIFFERENTIATE_SQL_PARAMETERS = {"expr", "wrt", "dialect"};
constexpr ArgumentSpec DIFFERENTIATE_SQL_PARAMS{"differentiate_sql", DIFFERENTIATE_SQL_PARAMETERS,
                                                2};

// The text of the `dialect` slot: its str, or the default when it is absent.
Outcome<std::string_view> dialect_argument(PyObject* slot) {
  if (slot == nullptr) return DEFAULT_DIALECT;
  return str_argument(slot, "dialect");
}

// The engine and parser dialect that the `dialect` slot names (the default
// when it is absent).
Outcome<ResolvedDialect> resolved_dialect(PyObject* slot) {
  Outcome<std::string_view> dialect = dialect_argument(slot);
  if (!dialect.ok()) return std::move(dialect).error();
  auto resolved = resolve_dialect(dialect.value());
  if (auto* refusal = std::get_if<LazyException>(&resolved)) return std::move(*refusal);
  return std::get<ResolvedDialect>(std::move(resolved));
}

// The engine's outcome as a new str, or the exception of its error.
Outcome<Ref> finish(vorn::Result<std::string> outcome) {
  if (!outcome.ok()) return to_python_error(std::move(outcome).error());
  return new_str(outcome.value());
}

Outcome<Ref> rewrite_sql_impl(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  std::array<PyObject*, 2> slots{};
  if (auto parsed = parse_arguments(REWRITE_SQL_PARAMS, args, nargs, kwnames, slots);
      !parsed.ok()) {
    return std::move(parsed).error();
  }
  Outcome<std::string_view> sql = str_argument(slots[0], "sql");
  if (!sql.ok()) return std::move(sql).error();
  Outcome<ResolvedDialect> resolved = resolved_dialect(slots[1]);
  if (!resolved.ok()) return std::move(resolved).error();
  ResolvedDialect& r = resolved.value();
  vorn::Result<std::optional<std::string>> changed = vorn::rewrite_changed_text(
      sql.value(), r.parser_dialect, r.engine.identifier_rule(), r.engine);
  if (!changed.ok()) return to_python_error(std::move(changed).error());
  if (changed.value()) return new_str(*changed.value());
  // Unchanged: an exact str is handed back itself (it is immutable, so no
  // caller can tell it from a copy but by identity); an instance of a
  // subclass gets a new exact str of the same text.
  if (PyUnicode_CheckExact(slots[0])) return Ref::borrow(slots[0]);
  return new_str(sql.value());
}

Outcome<Ref> differentiate_sql_impl(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  std::array<PyObject*, 3> slots{};
  if (auto parsed = parse_arguments(DIFFERENTIATE_SQL_PARAMS, args, nargs, kwnames, slots);
      !parsed.ok()) {
    return std::move(parsed).error();
  }
  Outcome<std::string_view> expr = str_argument(slots[0], "expr");
  if (!expr.ok()) return std::move(expr).error();
  Outcome<std::string_view> wrt = str_argument(slots[1], "wrt");
  if (!wrt.ok()) return std::move(wrt).error();
  Outcome<ResolvedDialect> resolved = resolved_dialect(slots[2]);
  if (!resolved.ok()) return std::move(resolved).error();
  ResolvedDialect& r = resolved.value();
  return finish(r.engine.differentiate_sql(expr.value(), wrt.value(), r.parser_dialect));
}

Outcome<Ref> supported_functions_impl() {
  const std::vector<std::string> names = vorn::Vorn::create_default().supported_functions();
  return new_str_list(names);
}

PyObject* rewrite_sql(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call_entry([&] { return rewrite_sql_impl(args, nargs, kwnames); });
}

PyObject* differentiate_sql(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call_entry([&] { return differentiate_sql_impl(args, nargs, kwnames); });
}

PyObject* supported_functions(PyObject*, PyObject*) {
  return call_entry([] { return supported_functions_impl(); });
}

constexpr const char* REWRITE_SQL_DOC =
    "rewrite_sql(sql, dialect=\"datafusion\")\n"
    "--\n"
    "\n"
    "Rewrite every `grad`/`jvp` marker in `sql` to derivative SQL.\n"
    "\n"
    "A statement with no marker comes back byte-identical, and is never parsed \u2014\n"
    "so wrapping every query costs essentially nothing.";

constexpr const char* DIFFERENTIATE_SQL_DOC =
    "differentiate_sql(expr, wrt, dialect=\"datafusion\")\n"
    "--\n"
    "\n"
    "Differentiate a bare scalar expression, returning the derivative as SQL text.\n"
    "\n"
    "The \"calculus compiler\" escape hatch, for building an update rule somewhere a\n"
    "marker cannot reach \u2014 inside a recursive term, say. `expr` is an expression,\n"
    "not a statement, and `wrt` must be a bare column name.";

constexpr const char* SUPPORTED_FUNCTIONS_DOC =
    "supported_functions()\n"
    "--\n"
    "\n"
    "The unary function names vorn can differentiate, sorted.\n"
    "\n"
    "Read out of the engine's rule registry rather than restated here, so it\n"
    "cannot fall behind what is implemented. Useful for deciding whether to hand\n"
    "vorn an expression at all, and for a test asking \"is every rule covered?\" to\n"
    "ask the engine instead of a second list someone has to remember to update.";

// The interpreter keeps pointers to these for the life of the function
// objects, and only reads them.
PyMethodDef FUNCTION_DEFS[] = {
    {"rewrite_sql", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&rewrite_sql)),
     METH_FASTCALL | METH_KEYWORDS | METH_STATIC, REWRITE_SQL_DOC},
    {"differentiate_sql",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&differentiate_sql)),
     METH_FASTCALL | METH_KEYWORDS | METH_STATIC, DIFFERENTIATE_SQL_DOC},
    {"supported_functions", &supported_functions, METH_NOARGS | METH_STATIC,
     SUPPORTED_FUNCTIONS_DOC},
};

// Lists `name` in the module's __all__ (made when missing) and sets the
// attribute.
Outcome<std::monostate> add_to_module(PyObject* module, PyObject* name, PyObject* value) {
  Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return ErrorSet{};
    PyErr_Clear();
    Outcome<Ref> list = checked(PyList_New(0));
    if (!list.ok()) return std::move(list).error();
    if (PyObject_SetAttrString(module, "__all__", list.value().get()) < 0) return ErrorSet{};
    all = std::move(list).value();
  }
  if (!PyList_Check(all.get())) return type_mismatch(all.get(), "list");
  if (PyList_Append(all.get(), name) < 0) {
    PyErr_Clear();
    return Fault{"could not append __name__ to __all__"};
  }
  if (PyObject_SetAttr(module, name, value) < 0) return ErrorSet{};
  return std::monostate{};
}

template <class Type>
Outcome<std::monostate> add_class(PyObject* module, const char* short_name) {
  Outcome<PyObject*> type = Type::type_object();
  if (!type.ok()) return std::move(type).error();
  Outcome<Ref> name = new_str(short_name);
  if (!name.ok()) return std::move(name).error();
  return add_to_module(module, name.value().get(), type.value());
}

Outcome<std::monostate> populate_module(PyObject* module) {
  Ref module_name = Ref::steal(PyObject_GetAttrString(module, "__name__"));
  if (!module_name) return ErrorSet{};
  for (PyMethodDef& def : FUNCTION_DEFS) {
    Outcome<Ref> function = checked(PyCMethod_New(&def, module, module_name.get(), nullptr));
    if (!function.ok()) return std::move(function).error();
    Ref name = Ref::steal(PyObject_GetAttrString(function.value().get(), "__name__"));
    if (!name) return ErrorSet{};
    if (!PyUnicode_Check(name.get())) return type_mismatch(name.get(), "str");
    auto added = add_to_module(module, name.get(), function.value().get());
    if (!added.ok()) return added;
  }
  std::array<Outcome<std::monostate> (*)(PyObject*, const char*), 6> adders = {
      &add_class<VornError>,       &add_class<UnsupportedExpression>, &add_class<InvalidMarker>,
      &add_class<AmbiguousColumn>, &add_class<ProjectionBoundary>,    &add_class<SqlParseError>,
  };
  std::array<const char*, 6> names = {
      VornErrorDef::SHORT_NAME,          UnsupportedExpressionDef::SHORT_NAME,
      InvalidMarkerDef::SHORT_NAME,      AmbiguousColumnDef::SHORT_NAME,
      ProjectionBoundaryDef::SHORT_NAME, SqlParseErrorDef::SHORT_NAME,
  };
  for (std::size_t i = 0; i < adders.size(); ++i) {
    auto added = adders[i](module, names[i]);
    if (!added.ok()) return added;
  }
  // The class of internal faults is reachable for `except` clauses but is no
  // part of the public names.
  Outcome<PyObject*> fault = internal_fault_class();
  if (!fault.ok()) return std::move(fault).error();
  if (PyObject_SetAttrString(module, "InternalFault", fault.value()) < 0) return ErrorSet{};
  return std::monostate{};
}

int module_exec(PyObject* module) {
  try {
    Outcome<std::monostate> outcome = std::monostate{};
    if (module == nullptr) {
      outcome = ErrorSet{};  // the pending exception, or SystemError when none
    } else if (!PyModule_Check(module)) {
      outcome = type_mismatch(module, "module");
    } else {
      outcome = populate_module(module);
    }
    if (outcome.ok()) return 0;
    raise(std::move(outcome).error());
  } catch (const std::exception& e) {
    raise(Fault{e.what()});
  } catch (...) {
    raise(Fault{"unknown C++ exception"});
  }
  return -1;
}

PyModuleDef_Slot MODULE_SLOTS[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&module_exec)},
    {0, nullptr},
};

PyModuleDef MODULE_DEF = {
    PyModuleDef_HEAD_INIT,
    "_dururo",     // m_name
    "",            // m_doc
    0,             // m_size
    nullptr,       // m_methods
    MODULE_SLOTS,  // m_slots
    nullptr,       // m_traverse
    nullptr,       // m_clear
    nullptr,       // m_free
};

}  // namespace

}  // namespace dururo::python

PyMODINIT_FUNC PyInit__dururo() {
  return PyModuleDef_Init(&dururo::python::MODULE_DEF);
}
