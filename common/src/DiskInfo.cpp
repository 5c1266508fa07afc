// Drive roots and types, volume information, free space, device size,
// shortcut targets and GUID-shaped identifiers.
#include "DiskInfo.h"
#include "PathFunc.h"

#include <windows.h>
#include <afxwin.h>
#include <cstdio>
#include <cstring>
#include <ctime>

// Answers questions about drives, the display and identity, mostly as thin layers over platform
// calls that return 1 or 0. Both volume queries go through the root lookup here, which reduces a
// path to its root and fills the buffer only when the drive has a usable type. The free space
// query instead hands its path on as the root. The identifier at the end mixes the user and
// computer names with the clock by way of a small private generator.
int DrvInit(const char* path, char* root, UINT& driveType) {
  CString r = MakeGetPath(path);
  // An empty root has no drive type of its own.
  driveType = r.IsEmpty() ? DRIVE_NO_ROOT_DIR : GetDriveType(r);
  if (driveType == DRIVE_UNKNOWN || driveType == DRIVE_NO_ROOT_DIR) return 0;
  strcpy(root, r);
  return 1;
}

int GetDiskVol(const char* path, DWORD& serial, UINT& driveType) {
  char root[MAX_PATH];
  if (!DrvInit(path, root, driveType)) return 0;
  char label[512], fs[512];
  DWORD maxLen = 0, flags = 0;
  return GetVolumeInformation(root, label, sizeof label, &serial, &maxLen, &flags, fs, sizeof fs) ? 1 : 0;
}

// Goes through a DWORD because the two types may differ in width; serial stays untouched on
// failure.
int GetDiskVol(const char* path, unsigned long& serial, UINT& driveType) {
  DWORD s = 0;
  int r = GetDiskVol(path, s, driveType);
  if (r) serial = s;
  return r;
}

int GetDiskFreeSpaceSpc(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                        DWORD* totalClusters) {
  // Only the NT family runs here: the platform answers in clusters directly.
  return GetDiskFreeSpace(root, sectorsPerCluster, bytesPerSector, freeClusters, totalClusters) ? 1 : 0;
}

// The path must already be a root, since it is not reduced as in GetDiskVol. The outputs change
// only on success; 8 sectors of 512 bytes give 4096 bytes per cluster.
int GetDiskFree(const char* path, int& totalClusters, int& freeClusters, int& bytesPerCluster) {
  DWORD spc = 0, bps = 0, fc = 0, tc = 0;
  int r = GetDiskFreeSpaceSpc(path, &spc, &bps, &fc, &tc);
  if (r) {
    totalClusters = int(tc);
    freeClusters = int(fc);
    bytesPerCluster = int(spc * bps);
  }
  return r;
}

CSize GetDeviceSize(CDC* pDC) {
  int hres = pDC->GetDeviceCaps(HORZRES), vres = pDC->GetDeviceCaps(VERTRES);
  int lx = pDC->GetDeviceCaps(LOGPIXELSX), ly = pDC->GetDeviceCaps(LOGPIXELSY);
  if (lx <= 0 || ly <= 0) return CSize(0, 0);
  // Pixels become twips, 1440 to the inch: 1920 pixels at 96 per inch give 28800. Multiplying
  // first keeps the fraction that an early division would drop.
  return CSize(hres * 1440 / lx, vres * 1440 / ly);
}

int IsInstalledTeskTool() { return 0; }

namespace {
// The classic C library generator, so that a seed gives the same draws everywhere.
struct Rand {
  unsigned int state = 1;
  void Seed(unsigned int s) { state = s; }
  int Next() {
    // Unsigned arithmetic wraps by definition. From state 1 the new state is 2745024, whose upper
    // half gives 41 as the first draw.
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

// Multiplies the characters as signed bytes, modulo 2 to the 32nd: "AB" gives 65 * 66 = 4290. An
// empty name gives 1.
int NameProduct(const char* name) {
  int v = 1;
  for (const char* p = name; *p; p++) v = int(unsigned(v) * unsigned(int(static_cast<signed char>(*p))));
  return v;
}
}  // namespace

CString GetGuid() {
  char user[257] = "", computer[257] = "";
  DWORD n = sizeof user - 1;
  if (!GetUserName(user, &n)) user[0] = '\0';
  n = sizeof computer - 1;
  if (!GetComputerName(computer, &n)) computer[0] = '\0';
  int uv = NameProduct(user), cv = NameProduct(computer);
  Rand r;
  r.Seed(unsigned(uv) * unsigned(cv));
  // This group depends on the two names alone. The order in which the two draws are evaluated does
  // not matter to their product.
  unsigned first = unsigned(r.Next()) * unsigned(r.Next());
  r.Seed(unsigned(time(nullptr)));
  // The draws after the time seed fill the groups from the last backwards; changing their order
  // changes the identifier.
  unsigned seventh = unsigned(r.Next()) & 0xFFFF;
  unsigned sixth = unsigned(r.Next()) & 0xFFFF;
  unsigned fifth = unsigned(r.Next()) & 0xFFFF;
  unsigned second = unsigned(r.Next()) & 0xFFFF;
  CString s;
  s.Format("%08x-%04x-%04x-%04x-%04x%04x%04x", first, second, unsigned(uv) & 0xFFFF, unsigned(cv) & 0xFFFF, fifth,
           sixth, seventh);
  return s;
}
