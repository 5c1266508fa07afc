// Disk, volume and system information.
#pragma once
#include <afxwin.h>

class CDC;
class CWnd;

int DrvInit(const char* path, char* root, UINT& driveType);
int GetDiskVol(const char* path, DWORD& serial, UINT& driveType);
int GetDiskVol(const char* path, unsigned long& serial, UINT& driveType);
int GetDiskFreeSpaceSpc(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                        DWORD* totalClusters);
int GetDiskFree(const char* path, int& totalClusters, int& freeClusters, int& bytesPerCluster);
CSize GetDeviceSize(CDC* pDC);
HRESULT GetLinkInfo(CWnd* owner, const char* linkFile, char* target, char* description);
CString GetGuid();
int IsInstalledTeskTool();
