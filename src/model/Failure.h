#pragma once

#include <stdexcept>
#include <string>

namespace zeltrovan {

// An unexpected failure that ends the current action and goes to the general error report.
// what() is the description shown to the user.
class TFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An index outside 0 <= i < count of a series.
class TIndexError : public TFailure {
  public:
    using TFailure::TFailure;
};

// Division by zero, overflow or an invalid operation detected through the <cfenv> flags.
class TFloatFault : public TFailure {
  public:
    using TFailure::TFailure;
};

// A text that the run-time conversion rejected outside the places that handle it.
class TConversionError : public TFailure {
  public:
    using TFailure::TFailure;
};

// A data or picture file that could not be opened, created, read or written.
class TFileError : public TFailure {
  public:
    using TFailure::TFailure;
};

} // namespace zeltrovan
