// The drag blocks of the document tools: their layout as other programs and
// the drop side read it, the checks a block from elsewhere goes through,
// file lists dropped from the desktop, and the drag cursors.
#include <afxwin.h>
#include <afxole.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DragDropPayload.h"
#include "widgets/CoreUtil.h"
#include "win/pathmap.h"

namespace {

class CPayloadTestApp : public CWinApp {
 public:
  CPayloadTestApp() : CWinApp("PayloadTest") {}
};
CPayloadTestApp theApp;

DWORD Word(const BYTE* p, size_t offset) {
  DWORD v;
  memcpy(&v, p + offset, 4);
  return v;
}

TEST(DragBlockTest, GrowsPastItsRoomKeepingEntriesAndWritesTheHeaderWords) {
  CDragDropNode node;
  node.Alloc(64);
  for (long i = 0; i < 65; ++i) EXPECT_EQ(node.Add(1000 + i), i);
  EXPECT_EQ(node.GetSize(), 65);
  EXPECT_EQ(node.GetCapacity(), 128);
  const BYTE* p = node.m_pData;
  EXPECT_EQ(Word(p, 4), 36u + 128u * 44u);                  // size
  EXPECT_EQ(::GlobalSize(node.m_hMem), 36u + 128u * 44u);   // and the block holds it
  EXPECT_EQ(Word(p, 16), 128u);                             // capacity
  EXPECT_EQ(Word(p, 20), 65u);                              // count
  for (int i = 0; i < 65; ++i) {
    EXPECT_EQ(Word(p, 36 + i * 44), DWORD(1000 + i)) << i;
    EXPECT_EQ(p[36 + i * 44 + 4], 0) << i;                  // empty text
  }

  // Handing the block over: the object forgets it, the block stays whole.
  void* h = node.Detach();
  EXPECT_EQ(node.GetSize(), 0);
  CDragDropNode reader;
  ASSERT_TRUE(reader.Attach(h));
  EXPECT_EQ(reader.GetSize(), 65);
  EXPECT_EQ(reader[64].dwData, 1064u);
  reader.Empty();
  EXPECT_NE(::GlobalSize(static_cast<HGLOBAL>(h)), 0u) << "a reader must not free what it does not own";
  ::GlobalFree(static_cast<HGLOBAL>(h));
}

TEST(DragBlockTest, DeletingAnEntryMovesTheLaterOnesDown) {
  CDragDropNode node(64);
  node.Add(1);
  node.Add(2);
  node.Add(3);
  node.DeleleAt(0);
  ASSERT_EQ(node.GetSize(), 2);
  EXPECT_EQ(node[0].dwData, 2u);
  EXPECT_EQ(node[1].dwData, 3u);
  node.DeleleAt(5);  // out of range: nothing
  EXPECT_EQ(node.GetSize(), 2);
}

// Blocks from another window or program: the header is checked against the
// block before an entry is read.
TEST(DragBlockTest, AttachRefusesHeadersThatDoNotMatchTheBlock) {
  struct Case {
    const char* what;
    SIZE_T bytes;
    DWORD size, capacity, count;
    bool ok;
  } cases[] = {
      {"sound block", 36 + 3 * 44, 36 + 3 * 44, 3, 2, true},
      {"count over capacity", 36 + 3 * 44, 36 + 3 * 44, 3, 4, false},
      {"size beyond the block", 36 + 3 * 44, 36 + 30 * 44, 30, 2, false},
      {"capacity beyond the size", 36 + 3 * 44, 36 + 3 * 44, 300, 2, false},
      {"capacity wrapping the size", 36 + 3 * 44, 36 + 3 * 44, 0x80000003u, 2, false},
      {"smaller than a header", 20, 20, 0, 0, false},
  };
  for (const Case& c : cases) {
    HGLOBAL h = ::GlobalAlloc(GHND, c.bytes);
    BYTE* p = static_cast<BYTE*>(::GlobalLock(h));
    if (c.bytes >= 24) {
      memcpy(p + 4, &c.size, 4);
      memcpy(p + 16, &c.capacity, 4);
      memcpy(p + 20, &c.count, 4);
    }
    ::GlobalUnlock(h);
    CDragDropNode node;
    EXPECT_EQ(node.Attach(h) != FALSE, c.ok) << c.what;
    EXPECT_EQ(node.GetSize(), c.ok ? int(c.count) : 0) << c.what;
    node.Empty();
    ::GlobalFree(h);
  }
}

TEST(DragBlockTest, FileEntriesHoldWholePathsAndLongerOnesAreLeftOutAndNamed) {
  CStringArray paths, leftOut;
  paths.Add("C:\\data\\a.pdf");
  paths.Add(CString('x', 255));
  paths.Add(CString('y', 256));
  paths.Add("C:\\data\\b.dwg");
  CDragDropNoRegFile files(64);
  EXPECT_EQ(files.AddPaths(paths, &leftOut), 3);
  ASSERT_EQ(files.GetSize(), 3);
  EXPECT_EQ(files.GetPath(0), "C:\\data\\a.pdf");
  EXPECT_EQ(files.GetPath(1), CString('x', 255));
  EXPECT_EQ(files.GetPath(2), "C:\\data\\b.dwg");
  ASSERT_EQ(leftOut.GetSize(), 1);
  EXPECT_EQ(leftOut[0], CString('y', 256));
  EXPECT_EQ(Word(files.m_pData, 4), 36u + 64u * 260u);
  EXPECT_EQ(Word(files.m_pData, 36 + 260), 0u);  // the entry's first word
  EXPECT_EQ(files.m_pData[36 + 260 + 4 + 255], 0) << "the path is terminated";

  // An entry filled to the brim by someone else is read inside the entry.
  memset(files[2].szPath, 'z', sizeof(files[2].szPath));
  EXPECT_EQ(files.GetPath(2).GetLength(), 256);
}

// A node block names its window by an id of this process and carries the
// process id: another window's or another process's block is not taken.
TEST(DragBlockTest, TheSenderIsKnownOnlyInItsOwnProcessAndWindow) {
  ASSERT_TRUE(AfxWinInit());
  CWnd a, b;
  ASSERT_TRUE(a.CreateEx(0, AfxRegisterWndClass(0), "a", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(b.CreateEx(0, AfxRegisterWndClass(0), "b", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  CDragDropNode node(64);
  node.SetSender(&a);
  EXPECT_NE(node.ViewPtr(), 0u);
  EXPECT_EQ(node.ProcessId(), ::GetCurrentProcessId());
  EXPECT_EQ(Word(node.m_pData, 28), 0u);  // flags
  EXPECT_TRUE(node.IsFromWindow(&a));
  EXPECT_FALSE(node.IsFromWindow(&b));

  node.ProcessId() += 1;
  EXPECT_FALSE(node.IsFromWindow(&a)) << "a block of another process";
  EXPECT_EQ(node.GetSenderWnd(), nullptr);
  node.ProcessId() -= 1;

  DragWindowForget(&a);
  EXPECT_FALSE(node.IsFromWindow(&a)) << "a window that is gone";
  a.DestroyWindow();
  b.DestroyWindow();
}

TEST(DragBlockTest, ItemIdsMapBackOnlyWhatWasHandedOut) {
  int x = 0, y = 0;
  CDragItemIds ids;
  DWORD ix = ids.Add(&x), iy = ids.Add(&y);
  EXPECT_NE(ix, iy);
  EXPECT_EQ(ids.Find(ix), &x);
  EXPECT_EQ(ids.Find(iy), &y);
  EXPECT_EQ(ids.Find(iy + 100), nullptr);
  ids.Reset();
  EXPECT_EQ(ids.Find(ix), nullptr);
}

// Files dropped from the desktop: read whole however long, folders and
// missing names left out.
TEST(DragBlockTest, DroppedFileListsGiveTheirFilesWhole) {
  ASSERT_TRUE(AfxWinInit());
  std::string dir = std::filesystem::temp_directory_path() / ("h35v_drop_" + std::to_string(::GetCurrentProcessId()));
  std::string deep = dir + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  std::filesystem::create_directories(deep);
  std::ofstream(dir + "/a.txt") << "a";
  std::ofstream(deep + "/long.txt") << "l";
  CStringArray in, out;
  in.Add(win::ToWindowsPath(dir).c_str());                 // a folder
  in.Add(win::ToWindowsPath(dir + "/a.txt").c_str());
  in.Add(win::ToWindowsPath(dir + "/gone.txt").c_str());   // missing
  in.Add(win::ToWindowsPath(deep + "/long.txt").c_str());  // over 255 bytes
  ASSERT_GT(in[3].GetLength(), 255);
  for (HGLOBAL h : {CreateDropFilesW(in), CreateDropFilesA(in)}) {
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadDropFilePaths(h, out), 2);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[0], in[1]);
    EXPECT_EQ(out[1], in[3]);
    ::GlobalFree(h);
  }
  std::filesystem::remove_all(dir);
}

TEST(DropSourceTest, CopyAndMoveGetTheToolsCursorsOthersTheDefault) {
  ASSERT_TRUE(AfxWinInit());
  CNxDlvDropSrc src;
  ASSERT_NE(src.m_hCopy, nullptr);
  ASSERT_NE(src.m_hMove, nullptr);
  ASSERT_NE(src.m_hCopy, src.m_hMove);
  struct Case {
    DROPEFFECT effect;
    HCURSOR cursor;  // null: the default cursors
  } cases[] = {
      {DROPEFFECT_COPY, src.m_hCopy},
      {DROPEFFECT_MOVE, src.m_hMove},
      {DROPEFFECT_LINK, src.m_hMove},
      {DROPEFFECT_NONE, nullptr},
      {DROPEFFECT_COPY | DROPEFFECT_SCROLL, nullptr},
      {DROPEFFECT_COPY | DROPEFFECT_LINK, nullptr},
  };
  for (const Case& c : cases) {
    ::SetCursor(nullptr);
    SCODE sc = src.GiveFeedback(c.effect);
    if (c.cursor) {
      EXPECT_EQ(sc, S_OK) << c.effect;
      EXPECT_EQ(::GetCursor(), c.cursor) << c.effect;
    } else {
      EXPECT_EQ(sc, DRAGDROP_S_USEDEFAULTCURSORS) << c.effect;
    }
  }
}

}  // namespace
