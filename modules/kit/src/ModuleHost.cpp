// The hosting program's values, read through its application object.
#include "ModuleHost.h"

#include <cstring>
#include <typeinfo>

#include "ApiFuncs.h"
#include "DocDeskApp.h"
#include "KeyPath.h"

namespace modkit {

namespace {
const HostValues* g_testHost = nullptr;
}  // namespace

void SetHostValuesForTest(const HostValues* pValues) { g_testHost = pValues; }

bool ReadHostValues(HostValues& v) {
  if (g_testHost) {
    v = *g_testHost;
    return true;
  }
  // The document program's application object, told by its type's name so
  // that a module never needs the program's own symbols.
  CWinApp* pApp = AfxGetApp();
  if (!pApp || std::strcmp(typeid(*pApp).name(), "11CDocDeskApp") != 0) return false;
  CDocDeskApp* pHost = static_cast<CDocDeskApp*>(pApp);
  v.dataPath = pHost->GetDataPath();
  v.settingPath = pHost->GetSettingPath();
  v.dlvFilePath = pHost->GetDlvFilePath();
  v.enterName = pHost->GetEnterName();
  v.conNumber = pHost->GetConNumber();
  v.sysImages = pHost->GetSysImageList();
  v.lockedByOther = pHost->IsLockedByOther();
  return true;
}

CString DataFolder() {
  char buf[MAX_PATH * 2] = {0};
  if (!GetDBPath(buf, sizeof buf)) return CString();
  CString s(buf);
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

}  // namespace modkit

namespace modkit {

namespace {
UINT RunWork(LPVOID p) {
  (*static_cast<const std::function<void()>*>(p))();
  return 0;
}
}  // namespace

void RunWhilePumping(const std::function<void()>& work) {
  CWinThread* pThread =
      AfxBeginThread(RunWork, const_cast<std::function<void()>*>(&work), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) {
    work();
    return;
  }
  pThread->m_bAutoDelete = FALSE;
  pThread->ResumeThread();
  while (::WaitForSingleObject(pThread->m_hThread, 20) == WAIT_TIMEOUT) AfxPumpPendingMessages();
  delete pThread;
}

}  // namespace modkit
