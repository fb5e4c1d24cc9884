// The outcome of a call that can fail across a module border: success, or a
// failure with the message for the user (Windows-1251, Russian, the system's
// own words) and, where there is one, its cause (the system's or a library's
// reason, e.g. why a file could not be created). Cheap to copy.
#ifndef LUMEK_SUPPORT_STATUS_H_
#define LUMEK_SUPPORT_STATUS_H_

#include <string>
#include <utility>

namespace lumek {

class Status {
 public:
  Status() = default;  // success

  static Status Ok() { return Status(); }
  // `message` must not be empty: it is what the user is shown.
  static Status Error(std::string message, std::string cause = {}) {
    Status s;
    s.failed_ = true;
    s.message_ = std::move(message);
    s.cause_ = std::move(cause);
    return s;
  }

  bool ok() const { return !failed_; }
  // ok(), so that a caller that only tests for success reads `if (!s)`.
  explicit operator bool() const { return ok(); }
  // Empty on success.
  const std::string& message() const { return message_; }
  // Empty when the message says all.
  const std::string& cause() const { return cause_; }
  // The message, then " (cause)" when there is a cause.
  std::string ToString() const { return cause_.empty() ? message_ : message_ + " (" + cause_ + ")"; }

 private:
  bool failed_ = false;
  std::string message_;
  std::string cause_;
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_STATUS_H_
