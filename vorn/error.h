// Engine errors travel as values: every fallible operation returns its result
// or an EngineError, passed up unchanged; the first error ends the call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace dururo::vorn {

enum class ErrorKind : std::uint8_t {
  Unsupported = 0,
  InvalidMarker = 1,
  AmbiguousColumn = 2,
  ProjectionBoundary = 3,
  Parse = 4,
  Internal = 5,
};

inline constexpr std::array<std::string_view, 6> KIND_PREFIXES = {
    "not implemented",     "invalid marker call", "ambiguous column",
    "projection boundary", "parse error",         "internal error",
};

struct EngineError {
  ErrorKind kind;
  std::string message;

  // The kind's prefix, ": ", then the message.
  std::string to_text() const {
    std::string text(KIND_PREFIXES[static_cast<std::size_t>(kind)]);
    text += ": ";
    text += message;
    return text;
  }
};

// A value or an EngineError.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(EngineError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  EngineError& error() & { return std::get<1>(v_); }
  const EngineError& error() const& { return std::get<1>(v_); }
  EngineError&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, EngineError> v_;
};

// Success without a value.
struct Unit {};

}  // namespace dururo::vorn
