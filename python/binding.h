// A small binding layer over the CPython C API: owning references, error
// values that are raised only when a call returns to the interpreter, the
// fast-call argument parser, str conversion, one-time class cells and the
// call wrapper that keeps C++ exceptions from reaching the interpreter.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace dururo::python {

// An owned (strong) reference to a Python object, or nothing.
class Ref {
 public:
  Ref() = default;
  static Ref steal(PyObject* object) { return Ref(object); }
  static Ref borrow(PyObject* object) {
    Py_XINCREF(object);
    return Ref(object);
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    Ref gone(std::move(*this));
    object_ = std::exchange(other.object_, nullptr);
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  // Hands the reference to the caller.
  PyObject* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit Ref(PyObject* object) : object_(object) {}
  PyObject* object_ = nullptr;
};

// The interpreter's error indicator is already set.
struct ErrorSet {};

// A fault of the module's own code; raised as the internal-fault exception,
// a class derived directly from BaseException.
struct Fault {
  std::string message;
};

// A class (new reference), or an empty Ref with the error indicator set.
using ClassGetter = Ref (*)();

// A deferred exception: it owns its message, and its class and message str
// are made only when it is raised.
class LazyException {
 public:
  LazyException(ClassGetter get_class, std::string message)
      : get_class_(get_class), message_(std::move(message)) {}

  const std::string& message() const { return message_; }
  // Sets the interpreter's error indicator to class(message); consumes the
  // message.
  void raise() && noexcept;

 private:
  ClassGetter get_class_;
  std::string message_;
};

// Every way a call of the module can fail.
using Error = std::variant<ErrorSet, LazyException, Fault>;

// Sets the interpreter's error indicator for `error`.
void raise(Error&& error) noexcept;

// A value or an Error.
template <class T>
class Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Error error) : v_(std::in_place_index<1>, std::move(error)) {}
  // Built in place: a temporary Error here trips GCC's -Wmaybe-uninitialized
  // under the sanitizers.
  Outcome(ErrorSet e) : v_(std::in_place_index<1>, std::in_place_type<ErrorSet>, e) {}
  Outcome(LazyException e)
      : v_(std::in_place_index<1>, std::in_place_type<LazyException>, std::move(e)) {}
  Outcome(Fault e) : v_(std::in_place_index<1>, std::in_place_type<Fault>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  Error&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

// A Ref to the object, or ErrorSet when it is null (the interpreter's call
// that produced it failed).
Outcome<Ref> checked(PyObject* new_reference);

// ---- strings and lists ----

// A new str from UTF-8 text.
Outcome<Ref> new_str(std::string_view text);
// A new list of str.
Outcome<Ref> new_str_list(std::span<const std::string> items);

// The `__qualname__` of the type of `object`, or "<failed to extract type
// name>" when it cannot be read as a str.
std::string type_qualname(PyObject* object);

// Sets TypeError "'{type}' object is not an instance of '{expected}'" (for
// None: "'None' is not an instance of '{expected}'").
ErrorSet type_mismatch(PyObject* object, std::string_view expected);

// The UTF-8 text of a str (or str subclass) argument, borrowed from the
// object for as long as the caller holds it. Failures carry the note
// "while processing '{parameter}'".
Outcome<std::string_view> str_argument(PyObject* object, const char* parameter);

// ---- fast-call arguments ----

// How a function's arguments are matched to its parameters: every parameter
// is positional-or-keyword, the first `required` ones must be given.
struct ArgumentSpec {
  const char* function_name;
  std::span<const char* const> parameters;
  std::size_t required;
};

// Matches fast-call arguments to the parameters of `spec`; `slots` receives a
// borrowed argument per parameter, null where none was passed. Raises the
// interpreter's customary TypeErrors.
Outcome<std::monostate> parse_arguments(const ArgumentSpec& spec, PyObject* const* args,
                                        Py_ssize_t nargs, PyObject* kwnames,
                                        std::span<PyObject*> slots);

// ---- one-time class cells ----

// A process-wide cell filled at most once with a class that is kept for the
// life of the process. A thread waiting for another one to fill it does not
// hold the interpreter lock.
class ClassCell {
 public:
  using Create = Outcome<Ref> (*)();

  constexpr ClassCell() = default;
  ClassCell(const ClassCell&) = delete;
  ClassCell& operator=(const ClassCell&) = delete;

  // The class (borrowed), creating it with `create` when the cell is empty.
  // A failed creation leaves the cell empty so that a later need tries again.
  Outcome<PyObject*> get(Create create);

 private:
  std::atomic<PyObject*> value_{nullptr};
  std::mutex guard_;
};

// Creates an exception class with PyErr_NewExceptionWithDoc; a failure is the
// Fault "Failed to initialize new exception type." with the interpreter's
// error.
Outcome<Ref> new_exception_class(const char* qualified_name, const char* doc, PyObject* base);

// The internal-fault exception class (borrowed).
Outcome<PyObject*> internal_fault_class();

// ---- the call wrapper ----

// Runs an entry's body: a returned value is handed to the interpreter, a
// returned error is raised, and any C++ exception becomes the internal-fault
// exception.
template <class Body>
PyObject* call_entry(Body&& body) noexcept {
  try {
    Outcome<Ref> outcome = body();
    if (outcome.ok()) return std::move(outcome).value().release();
    raise(std::move(outcome).error());
  } catch (const std::exception& e) {
    raise(Fault{e.what()});
  } catch (...) {
    raise(Fault{"unknown C++ exception"});
  }
  return nullptr;
}

}  // namespace dururo::python
