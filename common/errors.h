#pragma once
// Error kinds that end a user command and reach the general error report.

#include <stdexcept>
#include <string>

namespace kvo {

// Base of every error this program raises on purpose; what() is the text shown to the user.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file could not be opened, read, written or renamed.
class IoError : public Error {
  public:
    using Error::Error;
};

// A text that should hold a number does not.
class ConversionError : public Error {
  public:
    using Error::Error;
};

// A division by zero or another arithmetic impossibility.
class ArithmeticError : public Error {
  public:
    using Error::Error;
};

}  // namespace kvo
