// Single-instance check over named mutexes and the system tests.
#include "LanchChk.h"
#include "PathFunc.h"
#include "XRegKey.h"
#include "common_res.h"

#include <windows.h>
#include <afxwin.h>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <win/codepage.h>
#include <win/objectinfo.h>
#include <unistd.h>

CLanchChk::CLanchChk()
    : m_bXP(IsWindosXP()), m_bLocal(0), m_hLocal(nullptr), m_hGlobal(nullptr), m_nHolderPlace(kHeldHere) {}

CLanchChk::~CLanchChk() { LetAnotherInstanceRun(); }

namespace {

// The display of this process ("" when it has none).
CString OwnDisplay() {
  const char* d = getenv("DISPLAY");
  if (!d || !*d) d = getenv("WAYLAND_DISPLAY");
  return d ? CString(d) : CString();
}

CString AccountName(unsigned uid) {
  if (const struct passwd* pw = getpwuid(uid)) return CString(win::FromUtf8(pw->pw_name).c_str());
  CString text;
  text.Format("uid %u", uid);
  return text;
}

}  // namespace

// Learns who holds a name this check found taken: its account and display,
// and from them where it runs.
void CLanchChk::FindHolder(const CString& name, bool global) {
  m_strHolderAccount.Empty();
  m_strHolderDisplay.Empty();
  win::NamedObjectMaker maker;
  if (!win::FindNamedObjectMaker("mutex", name, maker)) {
    // A name held in this login's own folder is this login's, as before.
    m_nHolderPlace = global ? kHeldUnknown : kHeldHere;
    if (!global) m_strHolderAccount = AccountName(geteuid());
    return;
  }
  m_strHolderAccount = AccountName(maker.uid);
  m_strHolderDisplay = maker.display.c_str();
  if (maker.uid != geteuid())
    m_nHolderPlace = kHeldOtherAccount;
  else if (global)
    m_nHolderPlace = kHeldOtherLogin;
  else
    m_nHolderPlace = m_strHolderDisplay == OwnDisplay() ? kHeldHere : kHeldOtherDisplay;
}

CString CLanchChk::RunningElsewhereText(LPCTSTR product) const {
  CString text;
  CString display = m_strHolderDisplay.IsEmpty() ? CString("画面なし") : "画面 " + m_strHolderDisplay;
  switch (m_nHolderPlace) {
    case kHeldHere:
      break;
    case kHeldOtherDisplay:
    case kHeldOtherLogin:
      text.Format("同じアカウント（%s）の別のログイン（%s）で%sが稼動中のため、起動できません。\n"
                  "そちらの%sを終了してから起動してください。",
                  (LPCTSTR)m_strHolderAccount, (LPCTSTR)display, product, product);
      break;
    case kHeldOtherAccount:
      text.Format("他のアカウント（%s、%s）で%sが稼動中のため、起動できません。", (LPCTSTR)m_strHolderAccount,
                  (LPCTSTR)display, product);
      break;
    case kHeldUnknown:
      text.Format("別のログインで%sが稼動中のため、起動できません。", product);
      break;
    case kCheckRefused:
      text.Format("%sの起動の確認に使うフォルダが安全でないため、起動できません。\n%s", product,
                  (LPCTSTR)m_strRefusal);
      break;
  }
  return text;
}

int CLanchChk::IsAppAlreadyRunning(int bGlobal) {
  bool global = bGlobal && m_bXP;
  m_nHolderPlace = kHeldHere;
  m_strRefusal.Empty();
  CString local = global ? CString("Local\\") + m_strAppName : m_strAppName;
  if (local.GetLength() > 259) local = local.Left(259);
  HANDLE h = CreateMutex(nullptr, FALSE, local);
  if (!h) {
    m_nHolderPlace = kCheckRefused;
    m_strRefusal = win::FromUtf8(win::ObjectFolderRefusal().c_str()).c_str();
    return 1;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    m_bLocal = 1;
    FindHolder(local, false);
    return 1;
  }
  m_hLocal = h;
  if (global) {
    CString name = CString("Global\\") + m_strAppName + " is global";
    if (name.GetLength() > 259) name = name.Left(259);
    HANDLE g = CreateMutex(nullptr, FALSE, name);
    if (!g) {
      m_nHolderPlace = kCheckRefused;
      m_strRefusal = win::FromUtf8(win::ObjectFolderRefusal().c_str()).c_str();
    } else if (GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(g);
      g = nullptr;
      FindHolder(name, true);
    }
    m_hGlobal = g;
    if (!g) return 1;
  }
  return 0;
}

void CLanchChk::LetAnotherInstanceRun() {
  if (m_hLocal) {
    CloseHandle(m_hLocal);
    m_hLocal = nullptr;
  }
  if (m_hGlobal) {
    CloseHandle(m_hGlobal);
    m_hGlobal = nullptr;
  }
}

int CLanchChk::ValidateProductSuite(LPCTSTR suiteName) {
  CXRegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions") != ERROR_SUCCESS) return 0;
  CStringArray suites;
  if (key.GetKeyValue("ProductSuite", suites) != ERROR_SUCCESS) return 0;
  for (INT_PTR i = 0; i < suites.GetSize(); i++)
    if (suites[i] == suiteName) return 1;
  return 0;
}

int CLanchChk::bIsWindowsVersionOK(WORD major9x, WORD minor9x, WORD majorNT, WORD minorNT, WORD spMajorNT) {
  OSVERSIONINFO vi;
  memset(&vi, 0, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  if (!GetVersionEx(&vi)) return 0;
  if (vi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
    return vi.dwMajorVersion > major9x || (vi.dwMajorVersion == major9x && vi.dwMinorVersion >= minor9x);
  if (vi.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  if (vi.dwMajorVersion != majorNT) return vi.dwMajorVersion > majorNT;
  if (vi.dwMinorVersion != minorNT) return vi.dwMinorVersion > minorNT;
  int sp = 0;
  if (sscanf(vi.szCSDVersion, "Service Pack %d", &sp) != 1) sp = 0;
  return sp >= spMajorNT;
}

int CLanchChk::IsWindosXP() {
  OSVERSIONINFO vi;
  memset(&vi, 0, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  if (!GetVersionEx(&vi)) return 0;
  if (vi.dwPlatformId != VER_PLATFORM_WIN32_NT || vi.dwMajorVersion < 5) return 0;
  // The version-condition functions exist on every system this runs on.
  return bIsWindowsVersionOK(0, 0, 5, 1, 0);
}

int CLanchChk::IsTerminalServicesEnabled() {
  OSVERSIONINFO vi;
  memset(&vi, 0, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  if (!GetVersionEx(&vi) || vi.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  if (vi.dwMajorVersion < 5) return ValidateProductSuite("Terminal Server");
  // Several users can be logged on at once, as with the terminal-services
  // suite of current desktop systems.
  return 1;
}

int IsWinNT() {
  OSVERSIONINFO vi;
  memset(&vi, 0, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  if (!GetVersionEx(&vi)) return 1;
  return vi.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
}

int CheckExplore(int major, int minor) {
  // Without the browser's key the answer is that of a current desktop
  // system, whose "Version" value reads 9.11. A key without the value
  // answers 0.
  CString value = "9.11.19041.0";
  CXRegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer") == ERROR_SUCCESS) {
    bool found = false;
    for (DWORD i = 0; !found; i++) {
      CString name;
      DWORD type = 0;
      LONG r = key.EnumKeyValue(i, name, type);
      if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) break;
      if (name.CompareNoCase("Version") != 0) continue;
      if (key.GetKeyValue(name, value) != ERROR_SUCCESS) return 0;
      found = true;
    }
    if (!found) return 0;
  }
  int v[4] = {0, 0, 0, 0};
  sscanf(value, "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]);
  return (major < v[0] || (major == v[0] && v[1] >= minor)) ? 1 : 0;
}

// The current user counts as an administrator of this machine when the
// process runs as root or the user belongs to an administrators' group.
static bool IsAdministrator() {
  if (geteuid() == 0) return true;
  int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  gid_t* groups = new gid_t[size_t(n)];
  n = getgroups(n, groups);
  bool admin = false;
  for (int i = 0; i < n && !admin; i++) {
    struct group* g = getgrgid(groups[i]);
    if (g && (!strcmp(g->gr_name, "sudo") || !strcmp(g->gr_name, "wheel") || !strcmp(g->gr_name, "admin")))
      admin = true;
  }
  delete[] groups;
  return admin;
}

// The DXF drawing server is built into the image library, which offers it
// through its DXF conversion export; where that library is in the program
// folder the server is there and needs no registration.
static bool ImageLibraryServesDxf() {
  HMODULE lib = LoadLibrary("image.dll");
  if (!lib) return false;
  bool serves = GetProcAddress(lib, "CFileRead_ConvDxf2Jpeg") != nullptr;
  FreeLibrary(lib);
  return serves;
}

int CheckOcx(int enabled) {
  if (IsWinNT() && !IsAdministrator()) return 1;
  if (!enabled) return 1;
  static const char kFile[] = "dxfbitmap.Dll";
  {
    CXRegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, "CLSID\\{52179c82-1c0f-4d99-9dd4-9c369e0d4e86}\\InprocServer32") == ERROR_SUCCESS) {
      CString name, server;
      if (key.GetEnumValue(0, name, server) == ERROR_SUCCESS && GetFileAttributes(server) != INVALID_FILE_ATTRIBUTES)
        return 1;
    }
  }
  if (ImageLibraryServesDxf()) return 1;
  // A separate server library in the program folder is usable too; its
  // registration entry point is called when it has one.
  HMODULE lib = LoadLibraryEx(kFile, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (lib) {
    typedef HRESULT (*RegisterFn)();
    RegisterFn reg = reinterpret_cast<RegisterFn>(GetProcAddress(lib, "DllRegisterServer"));
    HRESULT hr = reg ? reg() : S_OK;
    FreeLibrary(lib);
    if (hr >= 0) return 1;
  }
  CString fmt;
  fmt.LoadString(IDS_OCX_REGISTER_FAILED);
  CString msg;
  msg.Format(fmt, kFile);
  AfxMessageBox(msg, MB_OK);
  return 0;
}
