// Readers of the class library may raise message boxes; in a harness nothing
// may wait for a person, so the framework's test hook answers every box with
// its default button. Records are dropped after each input.
#pragma once
#include <afxtesthook.h>
#include <afxwin.h>

#include <cstdlib>

namespace fuzz {

inline AfxTestHook& QuietUi() {
  static AfxTestHook* hook = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AfxWinInit();
    return new AfxTestHook;
  }();
  hook->Clear();
  return *hook;
}

}  // namespace fuzz
