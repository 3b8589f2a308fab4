#pragma once
// Failures are exceptions whose message is the text shown to the user, unchanged
// but for the full-stop rule of the error box. Messages are UTF-8.

#include <stdexcept>
#include <string>

namespace vessmark {

class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The registry could not give the value the program asked for.
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

// Text that should have been a number was not one.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// An object was not of the kind a handler expected.
class EInvalidCast : public Exception {
  public:
    EInvalidCast() : Exception("Invalid class typecast") {}
};

}  // namespace vessmark
