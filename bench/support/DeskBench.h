// The document program run inside a benchmark's own process, offscreen, on
// the benchmark's photo database: its named objects and data sources kept
// in the benchmark's folder, its start from a command line, the message
// loops served until a condition holds, and the end of its windows.
#pragma once

#include <functional>
#include <string>

class CDatabase;
class CDocDeskApp;
class CMainFrameBase;
class CDataListViewBase;

namespace bench {

// The named objects of this process and the driver manager's data sources
// in the folder, so that programs of other sessions neither see the
// benchmark's program nor stop it.
void UsePrivateSession(const std::string& folder);

// Adds the SQLite file as a data source of the driver manager.
bool AddSqliteDataSource(const std::string& dsn, const std::string& file);

// Adds an enterprise (1) and under it the construction of the standard,
// with its root and trash boxes.
void AddConstruction(CDatabase& db, long no, const char* name, const char* standard);

// The construction's daily-work folder, as its first opening leaves it (that
// opening asks for the options).
bool MakeDailyFolder(const std::string& dataFolder, long no);

// Serves the window messages and Qt's events until done() holds; the
// seconds it took, -1 when limit seconds passed first.
double PumpUntil(const std::function<bool()>& done, double limit = 600);

// Whether the list shows its binder's rows and every row of its first page
// has been filled.
bool FirstPageFilled(CDataListViewBase* pList);

// The document program of the application object (the program's own or one
// made for the benchmark) started on a command line.
class Desk {
 public:
  explicit Desk(CDocDeskApp& app) : m_app(app) {}
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // Starts it as the program does ("-c:<n> -k:<code>"); false when it
  // opened no window.
  bool Start(const std::string& cmdLine);
  int Threads();
  // The frame of the n-th construction window, or null.
  CMainFrameBase* Frame(int n = 0);
  // Closes every construction window and waits until they are gone; false
  // when one stays.
  bool CloseAll(double limit = 600);
  // Ends the program as its last window does.
  void End();

 private:
  CDocDeskApp& m_app;
  std::string m_cmd;
  bool m_started = false;
};

}  // namespace bench
