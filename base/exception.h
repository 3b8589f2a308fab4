#pragma once
// The base of every failure the program reports: its message is the text shown to the
// user, unchanged but for the full-stop rule of the error box. Messages are UTF-8.
// Each folder defines its own kinds beside the code that throws them.

#include <stdexcept>

namespace vessmark {

class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace vessmark
