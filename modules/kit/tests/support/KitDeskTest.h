// The document program of a module family run in the test process on the
// test database: the fixture gives it a program folder of links to the
// family's modules and set-up files, starts it on a command line and closes
// every window it opened afterwards. Each test program defines theApp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DocDeskApp.h"
#include "KitWindowTest.h"
#include "apitest.h"

class CNxDocManager;
class CWnd;

extern CDocDeskApp theApp;

namespace kittest {

// Runs the message loops until done() holds or ms have passed.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000);

CNxDocManager* Manager();
// The program's document threads, and the frame of the n-th.
int Threads();
CWnd* FrameOf(int n);

class DeskTest : public ApiTest {
 protected:
  // binDir holds the built modules; names are the files of it the program
  // folder links (those that are there).
  DeskTest(std::string binDir, std::vector<std::string> names);

  void SetUp() override;
  void TearDown() override;

  // Starts the program on the command line.
  BOOL Run(const std::string& cmdLine);

  std::string m_binDir;
  std::vector<std::string> m_names;
  std::string m_oldBin, m_prog, m_cmd;
};

}  // namespace kittest
