// The animation control: opening clips by relative file name, playing with
// its start and stop notifications, and refusing what it cannot read.
#include <afxcmn.h>

#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "avi_builder.h"

namespace {

// Parent window that logs the control's notifications in arrival order. WM_COMMAND carries the
// control id in the low word of wParam and the notification code in the high word.
class AnimHost : public CWnd {
 public:
  std::vector<UINT> codes;
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    // 556 is the id the test gives the control, so commands with another id stay out of the log.
    if (LOWORD(wParam) == 556) codes.push_back(HIWORD(wParam));
    return TRUE;
  }
};

// Writes a clip of 4 by 2 pixels, which the size check below relies on. The second value of a
// frame cycles 0, 1, 2, so neighbouring frames differ.
std::string WriteClip(const std::string& dir, const char* name, int frames) {
  avitest::Spec s;
  s.compression = 1;
  for (int i = 0; i < frames; ++i) s.frames.push_back({4, (uint8_t)(i % 3), 4, 1, 0, 1});
  avitest::Bytes b = avitest::MakeAvi(s);
  std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
  return path;
}

}  // namespace

TEST(AnimateCtrl, PlaysAClipByRelativeNameAndReportsStartAndStop) {
  ASSERT_TRUE(AfxWinInit());
  char tmpl[] = "/tmp/animXXXXXX";
  std::string dir = mkdtemp(tmpl);
  WriteClip(dir, "Filecopy.avi", 3);
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  // The working directory belongs to the whole process, so the old one is kept and restored at the
  // end.
  ASSERT_EQ(0, chdir(dir.c_str()));

  AnimHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CAnimateCtrl anim;
  ASSERT_TRUE(anim.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, 556));
  EXPECT_FALSE(anim.Open("missing.avi"));
  ASSERT_TRUE(anim.Open("Filecopy.avi"));
  EXPECT_EQ(3, anim.GetFrameCount());
  CRect r;
  anim.GetWindowRect(&r);
  EXPECT_EQ(CSize(4, 2), r.Size());  // without ACS_CENTER the control takes the clip's size
  // As the end frame, -1 means the last one; as the repeat count, it means play until stopped.
  ASSERT_TRUE(anim.Play(0, (UINT)-1, (UINT)-1));
  EXPECT_TRUE(anim.IsPlaying());
  QElapsedTimer clock;
  clock.start();
  int seen = 0;
  // Three frames allow two changes, 0 to 1 and 1 to 2. A fourth change therefore needs a wrap to
  // 0. The clock bounds the wait if playback stalls.
  while (clock.elapsed() < 3000 && seen < 4) {
    int before = anim.GetCurrentFrame();
    AfxPumpPendingMessages();
    if (anim.GetCurrentFrame() != before) ++seen;
  }
  EXPECT_GE(seen, 4) << "the frames advance and wrap around";
  anim.Stop();
  EXPECT_FALSE(anim.IsPlaying());
  // Wrapping around adds no further notifications: one start and one stop cover the whole run.
  EXPECT_EQ((std::vector<UINT>{ACN_START, ACN_STOP}), host.codes);
  // A clip played once stops by itself at its last frame.
  host.codes.clear();
  ASSERT_TRUE(anim.Play(1, 2, 1));
  clock.restart();
  while (anim.IsPlaying() && clock.elapsed() < 3000) AfxPumpPendingMessages();
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_EQ(2, anim.GetCurrentFrame());
  EXPECT_EQ((std::vector<UINT>{ACN_START, ACN_STOP}), host.codes);
  EXPECT_FALSE(anim.Play(5, 7, 1));  // beyond the clip

  ASSERT_EQ(0, chdir(old));
  host.DestroyWindow();
  remove((dir + "/Filecopy.avi").c_str());
  rmdir(dir.c_str());
}
