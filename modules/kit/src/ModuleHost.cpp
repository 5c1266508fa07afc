// The values a module's document takes over from the document program.
#include "ModuleHost.h"

#include <cstring>
#include <typeinfo>

#include "DocDeskApp.h"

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

}  // namespace modkit
