/*
 * Finds a program file's version resource and writes its fixed file version as dotted decimal
 * text. The path is settled first, the resource is copied into a local buffer, and a failed lookup
 * returns 0 with the caller's text untouched.
 */
#include "EdelVerUtils.h"

#include <rc/resources.h>
#include <win/module.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace verutils {

namespace {
// The file whose version is read: the running program, or the named file
// beside it.
CString VersionFile(const char* file) {
  char szModule[MAX_PATH] = {0};
  ::GetModuleFileName(nullptr, szModule, MAX_PATH);
  if (!file) return szModule;
  char szDrive[_MAX_DRIVE], szDir[_MAX_DIR], szName[_MAX_FNAME], szExt[_MAX_EXT];
  _splitpath(szModule, szDrive, szDir, szName, szExt);
  CString strDir = CString(szDrive) + szDir;
  if (strDir.IsEmpty() || strDir.Right(1) != "\\") strDir += "\\";
  return strDir + file;
}
}  // namespace

// The caller's buffer must hold 24 bytes with longForm (65535.65535.65535.65535 and its
// terminator), 12 without.
int GetResourceVersionNumber(const char* file, char* out, int longForm) {
  if (!out) return 0;
  CString strPath = VersionFile(file);
  DWORD dwHandle = 0;
  DWORD dwSize = ::GetFileVersionInfoSize(strPath, &dwHandle);
  if (!dwSize) return 0;
  std::vector<char> block(dwSize, 0);
  // Will point into block, so it is valid only while block lives.
  VS_FIXEDFILEINFO* pInfo = nullptr;
  UINT nLen = 0;
  if (!::GetFileVersionInfo(strPath, dwHandle, dwSize, block.data()) ||
      !::VerQueryValue(block.data(), "\\", reinterpret_cast<LPVOID*>(&pInfo), &nLen) || !pInfo ||
      nLen < sizeof(VS_FIXEDFILEINFO))
    return 0;
  // Each DWORD packs two 16-bit parts, high word first: dwFileVersionMS 0x00020005 gives 2.5.
  if (longForm)
    sprintf(out, "%d.%d.%d.%d", HIWORD(pInfo->dwFileVersionMS), LOWORD(pInfo->dwFileVersionMS),
            HIWORD(pInfo->dwFileVersionLS), LOWORD(pInfo->dwFileVersionLS));
  else
    sprintf(out, "%d.%d", HIWORD(pInfo->dwFileVersionMS), LOWORD(pInfo->dwFileVersionMS));
  return 1;
}

}  // namespace verutils
