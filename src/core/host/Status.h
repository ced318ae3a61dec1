#pragma once

// The outcome of an operation that can fail for more than one reason: success, or failure with a
// short reason in plain ASCII ("index file bycity.ndx: made for another key length"). The engine
// returns it instead of keeping the last problem in a member; the caller decides how to show it
// (the program shows the system's message, qbsutil prints the reason).

#include <string>
#include <utility>

namespace qb {

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  static Status success() { return Status(); }
  static Status failure(std::string reason) { return Status(std::move(reason)); }

  bool ok() const { return m_ok; }
  explicit operator bool() const { return m_ok; }
  // Why the operation failed; empty on success.
  const std::string& reason() const { return m_reason; }

 private:
  explicit Status(std::string reason) : m_ok(false), m_reason(std::move(reason)) {}

  bool m_ok = true;
  std::string m_reason;
};

}  // namespace qb
