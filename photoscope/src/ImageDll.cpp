/*
 * Forwards picture reading, size queries, DIB loading and rotation to functions exported by
 * image.dll, through one module handle shared by all CImageDll objects; a missing library or
 * export makes the call return null or 0.
 */
#include "ImageDll.h"

#include <windows.h>

#include <Dib.h>

namespace {
HMODULE g_module = nullptr;

template <class F>
F Bind(const char* name) {
  // The cast is unchecked, so F must match the export's real signature exactly.
  return g_module ? reinterpret_cast<F>(GetProcAddress(g_module, name)) : nullptr;
}
}  // namespace

CImageDll::CImageDll() {
  if (g_module) return;
  g_module = GetModuleHandle("image.dll");
  // Reached when the process has not loaded the library yet. After a failure the handle stays
  // null, and the next object constructed tries again.
  if (!g_module) g_module = LoadLibrary("image.dll");
}

HMODULE CImageDll::Module() { return g_module; }

void* CImageDll::LoadPicture(LPCTSTR path) {
  auto fn = Bind<void* (*)(CString&)>("CFileRead_LoadPicture");
  if (!fn) return nullptr;
  // The export takes a CString reference, so the path needs a local object to bind to.
  CString p = path;
  return fn(p);
}

int CImageDll::GetInfoImage(LPCTSTR path, unsigned long& width, unsigned long& height, unsigned long& bits) {
  auto fn = Bind<int (*)(CString&, unsigned long&, unsigned long&, unsigned long&)>("CFileRead_GetInfoImage");
  if (!fn) return 0;
  CString p = path;
  return fn(p, width, height, bits);
}

int CImageDll::LoadDib(CDib& dib, LPCTSTR path, int size, int flag) {
  auto fn = Bind<int (*)(CDib&, const char*, int, int)>("FileCheck_LoadDib");
  return fn ? fn(dib, path, size, flag) : 0;
}

int CImageDll::RotateDib(CDib& dib, int quarterTurns) {
  auto fn = Bind<int (*)(CDib&, int)>("FileCheck_RotateDib");
  return fn ? fn(dib, quarterTurns) : 0;
}
