// Failure classes: every way a command can end other than by completing.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velmora {

// Base of every failure; carries the message text the error box shows.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The class name as a user or a script sees it ("EConvertError", ...).
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define VELMORA_FAILURE_CLASS(Name, Base)                             \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  };

VELMORA_FAILURE_CLASS(EExternal, Exception)
VELMORA_FAILURE_CLASS(EMathError, EExternal)
VELMORA_FAILURE_CLASS(EInvalidOp, EMathError)
VELMORA_FAILURE_CLASS(EZeroDivide, EMathError)
VELMORA_FAILURE_CLASS(EOverflow, EMathError)
VELMORA_FAILURE_CLASS(EUnderflow, EMathError)
VELMORA_FAILURE_CLASS(EConvertError, Exception)

#undef VELMORA_FAILURE_CLASS

// The silent stop: ends a command after it has told the user why; never shown.
class EAbort : public Exception {
 public:
  EAbort() : Exception("") {}
  const char* ClassName() const noexcept override { return "EAbort"; }
};

// The text the error box shows for a failure message: a final "." is added
// when the message is not empty and its last byte sorts after ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace velmora
