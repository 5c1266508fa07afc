// The main frame's window snapping switch.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <win/registry.h>

#include <functional>

#include "MainFrameBase.h"

namespace {
const char kOptions[] = "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS";

void SetOptions(const std::function<void(HKEY)>& fill) {
  ::RegDeleteKey(HKEY_CURRENT_USER, kOptions);
  if (!fill) return;
  HKEY hKey = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyEx(HKEY_CURRENT_USER, kOptions, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &hKey, nullptr));
  fill(hKey);
  ::RegCloseKey(hKey);
}

std::function<void(HKEY)> Dword(DWORD v) {
  return [v](HKEY h) { ::RegSetValueEx(h, "WINDOWSNAP", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v); };
}
}  // namespace

TEST(FrameSnap, OnUnlessThePhotoProgramTurnedItOff) {
  struct Case {
    const char* what;
    std::function<void(HKEY)> fill;
    int flag;
  };
  const Case cases[] = {
      {"no key", nullptr, 1},
      {"no value", [](HKEY) {}, 1},
      {"off", Dword(0), 0},
      {"on", Dword(1), 1},
      {"other", Dword(7), 1},
      {"text", [](HKEY h) { ::RegSetValueEx(h, "WINDOWSNAP", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 2); }, 1},
  };
  for (const Case& c : cases) {
    SetOptions(c.fill);
    EXPECT_EQ(c.flag, CMainFrameBase::GetWindowSnapFlg()) << c.what;
  }
  // The frame reads it when it is created.
  SetOptions(Dword(0));
  auto* pFrame = new CMainFrameBase;
  ASSERT_TRUE(pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200)));
  EXPECT_EQ(0, pFrame->m_nSnapFlg);
  pFrame->DestroyWindow();
  SetOptions(nullptr);
}
