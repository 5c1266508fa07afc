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

// The frame's input check command as the user gives it (the menu's
// command): the rows the input check page then lists (binder, record name,
// message, element), and in `told` the texts of the boxes it showed.
std::vector<std::vector<std::string>> InputCheckRows(CWnd* pFrame, std::string* told);
// After a title was added to a new construction: the check names one of
// the title's required items as empty under the title's record name
// (`record`, the text of the standard's name element) in the binder
// `binder`; it shows neither "nothing missing" nor the configuration error.
void ExpectCheckNamesTheTitle(CWnd* pFrame, const std::string& binder, const std::string& record);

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
