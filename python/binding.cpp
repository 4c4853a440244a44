#include "python/binding.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace dururo::python {

namespace {

// The pending exception, taken from the indicator and normalised.
Ref take_pending() {
#if PY_VERSION_HEX >= 0x030C0000
  return Ref::steal(PyErr_GetRaisedException());
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return Ref();
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return Ref::steal(value);
#endif
}

// Makes `exception` the pending exception again.
void restore_pending(Ref exception) {
  if (!exception) return;
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception.release());
#else
  PyObject* value = exception.release();
  PyObject* type = Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(value)));
  PyErr_Restore(type, value, PyException_GetTraceback(value));
#endif
}

// Adds `note` to the pending exception through its add_note method; when the
// method is missing or fails, the exception goes on without the note.
void add_note_to_pending(const std::string& note) {
  Ref exception = take_pending();
  if (!exception) return;
  PyObject* result = PyObject_CallMethod(exception.get(), "add_note", "s", note.c_str());
  if (result == nullptr) {
    PyErr_Clear();
  } else {
    Py_DECREF(result);
  }
  restore_pending(std::move(exception));
}

// "Type: message" of the pending exception, which is cleared.
std::string describe_pending() {
  Ref exception = take_pending();
  if (!exception) return "no exception was set";
  std::string text = type_qualname(exception.get());
  Ref message = Ref::steal(PyObject_Str(exception.get()));
  if (message) {
    Py_ssize_t size = 0;
    if (const char* data = PyUnicode_AsUTF8AndSize(message.get(), &size)) {
      if (size > 0) {
        text += ": ";
        text.append(data, static_cast<std::size_t>(size));
      }
    }
  }
  PyErr_Clear();
  return text;
}

Outcome<Ref> create_internal_fault_class() {
  // The interpreter's own error is left pending when even this class cannot
  // be made: there is no class to carry the fault.
  return checked(PyErr_NewExceptionWithDoc(
      "dururo._dururo.InternalFault",
      "An internal fault of the module's own code; valid input never raises it.",
      PyExc_BaseException, nullptr));
}

std::string join_parameter_names(const std::vector<const char*>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (names.size() == 2) {
        text += " and ";
      } else {
        text += i + 1 == names.size() ? ", and " : ", ";
      }
    }
    text += '\'';
    text += names[i];
    text += '\'';
  }
  return text;
}

}  // namespace

void LazyException::raise() && noexcept {
  Ref type = get_class_();
  if (!type) return;
  Ref message = Ref::steal(
      PyUnicode_DecodeUTF8(message_.data(), static_cast<Py_ssize_t>(message_.size()), "replace"));
  std::string().swap(message_);
  if (!message) return;  // only on exhausted memory; that error stays pending
  PyErr_SetObject(type.get(), message.get());
  restore_pending(take_pending());
}

void raise(Error&& error) noexcept {
  if (auto* lazy = std::get_if<LazyException>(&error)) {
    std::move(*lazy).raise();
  } else if (auto* fault = std::get_if<Fault>(&error)) {
    Outcome<PyObject*> type = internal_fault_class();
    if (!type.ok()) return;
    Ref message = Ref::steal(PyUnicode_DecodeUTF8(
        fault->message.data(), static_cast<Py_ssize_t>(fault->message.size()), "replace"));
    if (!message) return;
    PyErr_SetObject(type.value(), message.get());
  } else if (!PyErr_Occurred()) {
    PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
  }
}

Outcome<Ref> checked(PyObject* new_reference) {
  if (new_reference == nullptr) return ErrorSet{};
  return Ref::steal(new_reference);
}

Outcome<Ref> new_str(std::string_view text) {
  return checked(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

Outcome<Ref> new_str_list(std::span<const std::string> items) {
  Outcome<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list.ok()) return list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Outcome<Ref> item = new_str(items[i]);
    if (!item.ok()) return std::move(item).error();
    PyList_SET_ITEM(list.value().get(), static_cast<Py_ssize_t>(i), item.value().release());
  }
  return list;
}

std::string type_qualname(PyObject* object) {
  Ref name = Ref::steal(
      PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object)), "__qualname__"));
  if (name && PyUnicode_Check(name.get())) {
    Py_ssize_t size = 0;
    if (const char* data = PyUnicode_AsUTF8AndSize(name.get(), &size)) {
      return std::string(data, static_cast<std::size_t>(size));
    }
  }
  PyErr_Clear();
  return "<failed to extract type name>";
}

ErrorSet type_mismatch(PyObject* object, std::string_view expected) {
  std::string message;
  if (object == Py_None) {
    message = "'None' is not an instance of '";
  } else {
    message = "'" + type_qualname(object) + "' object is not an instance of '";
  }
  message += expected;
  message += '\'';
  Ref text = Ref::steal(
      PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
  if (text) PyErr_SetObject(PyExc_TypeError, text.get());
  return {};
}

Outcome<std::string_view> str_argument(PyObject* object, const char* parameter) {
  const char* data = nullptr;
  Py_ssize_t size = 0;
  if (!PyUnicode_Check(object)) {
    type_mismatch(object, "str");
  } else {
    data = PyUnicode_AsUTF8AndSize(object, &size);
  }
  if (data == nullptr) {
    add_note_to_pending(std::string("while processing '") + parameter + "'");
    return ErrorSet{};
  }
  return std::string_view(data, static_cast<std::size_t>(size));
}

Outcome<std::monostate> parse_arguments(const ArgumentSpec& spec, PyObject* const* args,
                                        Py_ssize_t nargs, PyObject* kwnames,
                                        std::span<PyObject*> slots) {
  const std::size_t count = spec.parameters.size();
  std::fill(slots.begin(), slots.end(), nullptr);
  if (static_cast<std::size_t>(nargs) > count) {
    const char* verb = nargs == 1 ? "was" : "were";
    if (spec.required == count) {
      PyErr_Format(PyExc_TypeError, "%s() takes %zu positional argument%s but %zd %s given",
                   spec.function_name, count, count == 1 ? "" : "s", nargs, verb);
    } else {
      PyErr_Format(PyExc_TypeError,
                   "%s() takes from %zu to %zu positional arguments but %zd %s given",
                   spec.function_name, spec.required, count, nargs, verb);
    }
    return ErrorSet{};
  }
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[static_cast<std::size_t>(i)] = args[i];

  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, k);
    std::size_t index = count;
    if (PyUnicode_Check(name)) {
      for (std::size_t p = 0; p < count; ++p) {
        // Parameter names are ASCII, so this is an exact comparison.
        if (PyUnicode_CompareWithASCIIString(name, spec.parameters[p]) == 0) {
          index = p;
          break;
        }
      }
    }
    if (index == count) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%S'",
                   spec.function_name, name);
      return ErrorSet{};
    }
    if (slots[index] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'",
                   spec.function_name, spec.parameters[index]);
      return ErrorSet{};
    }
    slots[index] = args[nargs + k];
  }

  std::vector<const char*> missing;
  for (std::size_t p = 0; p < spec.required; ++p) {
    if (slots[p] == nullptr) missing.push_back(spec.parameters[p]);
  }
  if (!missing.empty()) {
    std::string names = join_parameter_names(missing);
    PyErr_Format(PyExc_TypeError, "%s() missing %zu required positional argument%s: %s",
                 spec.function_name, missing.size(), missing.size() == 1 ? "" : "s", names.c_str());
    return ErrorSet{};
  }
  return std::monostate{};
}

Outcome<PyObject*> ClassCell::get(Create create) {
  if (PyObject* type = value_.load(std::memory_order_acquire)) return type;
  std::unique_lock<std::mutex> lock(guard_, std::defer_lock);
  {
    // Wait for the guard detached from the interpreter, so that a thread
    // filling the cell can take the interpreter lock meanwhile.
    PyThreadState* state = PyEval_SaveThread();
    lock.lock();
    PyEval_RestoreThread(state);
  }
  if (PyObject* type = value_.load(std::memory_order_acquire)) return type;
  Outcome<Ref> made = create();
  if (!made.ok()) return std::move(made).error();
  PyObject* type = made.value().release();  // kept for the life of the process
  value_.store(type, std::memory_order_release);
  return type;
}

Outcome<Ref> new_exception_class(const char* qualified_name, const char* doc, PyObject* base) {
  PyObject* type = PyErr_NewExceptionWithDoc(qualified_name, doc, base, nullptr);
  if (type == nullptr) {
    return Fault{"Failed to initialize new exception type. " + describe_pending()};
  }
  return Ref::steal(type);
}

Outcome<PyObject*> internal_fault_class() {
  static ClassCell cell;
  return cell.get(&create_internal_fault_class);
}

}  // namespace dururo::python
