#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kolvex {

// What went wrong, in words fit for the fatal line.
struct Failure {
  std::string message;
};

// What a step below main gives back: its value, or the failure that main turns into the
// fatal line. The one way errors travel in the shell.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
  Result(Failure failure) : failure_(std::move(failure.message)) {}  // NOLINT: so does this

  bool Ok() const { return value_.has_value(); }
  // Only when Ok().
  T& Value() { return *value_; }
  const T& Value() const { return *value_; }
  // Only when not Ok().
  const std::string& Error() const { return failure_; }

 private:
  std::optional<T> value_;
  std::string failure_;
};

// A step that gives nothing back but may fail.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : ok_(false), failure_(std::move(failure.message)) {}  // NOLINT

  bool Ok() const { return ok_; }
  const std::string& Error() const { return failure_; }

 private:
  bool ok_ = true;
  std::string failure_;
};

}  // namespace kolvex
