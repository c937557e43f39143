#pragma once
// Error kinds that end a user command and reach the general error report.

#include <stdexcept>
#include <string>

#include "common/message.h"

namespace kvo {

// Base of every error this program raises on purpose; what() is the English text, message()
// the same text in parts for the translation at the windows (ErrorText, translated_text.h).
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& text)
        : std::runtime_error(text), message_(Message::Plain(text)) {}
    explicit Error(const char* text) : Error(std::string(text)) {}
    explicit Error(Message message)
        : std::runtime_error(message.English()), message_(std::move(message)) {}
    const Message& message() const { return message_; }

  private:
    Message message_;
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
