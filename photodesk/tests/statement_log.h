// The statements the process sends to its database, seen at the ODBC calls
// of the suite's libraries: a test counts what a step of the program reads.
// Link statement_log.cpp into the test program.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace desk_testing {

// The texts (UTF-8) of the statements run since the log was made or cleared;
// a prepared statement counts each time it runs.
class StatementLog {
 public:
  StatementLog();
  ~StatementLog();
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;
  void Clear();
  std::vector<std::string> Texts() const;
  // The statements whose text holds every one of the parts.
  int Count(std::initializer_list<std::string> parts) const;
  // All of them, one a line, for a failure's message.
  std::string All() const;
};

}  // namespace desk_testing
