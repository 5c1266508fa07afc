// The ODBC calls that run statements, wrapped: the test program's own
// definitions come first for the suite's shared libraries too, and hand each
// call on to the driver manager's.
#include "statement_log.h"

#include <dlfcn.h>
#include <sql.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
bool g_on = false;
std::vector<std::string> g_texts;
std::map<SQLHSTMT, std::string> g_prepared;

template <typename Fn>
Fn NextDefinition(const char* name) {
  void* sym = dlsym(RTLD_NEXT, name);
  Fn fn;
  memcpy(&fn, &sym, sizeof fn);
  return fn;
}

std::string Text(SQLCHAR* text, SQLINTEGER length) {
  if (!text) return std::string();
  const char* s = (const char*)text;
  return length == SQL_NTS ? std::string(s) : std::string(s, (size_t)length);
}

void Ran(const std::string& text) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_on) g_texts.push_back(text);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) SQLRETURN SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text,
                                                                          SQLINTEGER length) {
  using Fn = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
  static Fn real = NextDefinition<Fn>("SQLExecDirect");
  Ran(Text(text, length));
  return real(stmt, text, length);
}

extern "C" __attribute__((visibility("default"))) SQLRETURN SQLPrepare(SQLHSTMT stmt, SQLCHAR* text,
                                                                       SQLINTEGER length) {
  using Fn = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
  static Fn real = NextDefinition<Fn>("SQLPrepare");
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_prepared[stmt] = Text(text, length);
  }
  return real(stmt, text, length);
}

extern "C" __attribute__((visibility("default"))) SQLRETURN SQLExecute(SQLHSTMT stmt) {
  using Fn = SQLRETURN (*)(SQLHSTMT);
  static Fn real = NextDefinition<Fn>("SQLExecute");
  std::string text;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_prepared.find(stmt);
    if (it != g_prepared.end()) text = it->second;
  }
  Ran(text);
  return real(stmt);
}

namespace desk_testing {

StatementLog::StatementLog() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_texts.clear();
  g_on = true;
}

StatementLog::~StatementLog() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_on = false;
  g_texts.clear();
}

void StatementLog::Clear() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_texts.clear();
}

std::vector<std::string> StatementLog::Texts() const {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_texts;
}

int StatementLog::Count(std::initializer_list<std::string> parts) const {
  int n = 0;
  for (const std::string& t : Texts()) {
    bool all = true;
    for (const std::string& part : parts) all = all && t.find(part) != std::string::npos;
    if (all) ++n;
  }
  return n;
}

std::string StatementLog::All() const {
  std::string all;
  for (const std::string& t : Texts()) all += t + "\n";
  return all;
}

}  // namespace desk_testing
