// The album program's tests against the photo database: construction 5
// ("橋梁工事", root box 50, trash 51) with numbered photos in its root box,
// the album layer initialised, and the program's shared state restored
// after each test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "PhotoLock.h"
#include "apitest.h"
#include "imgdib.h"

class AlbumDbFixture : public ApiTest {
 protected:
  static constexpr long kCon = 5;

  // photos: how many photo rows ("写真1", "写真2", ...) the construction gets.
  explicit AlbumDbFixture(int photos = 0) : photos_(photos) {}

  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    AddConstruction(kCon, "橋梁工事", "国土交通省(一般土木)", 50, 51);
    for (int i = 1; i <= photos_; ++i) AddPicture(i, kCon, 50, ("写真" + std::to_string(i)).c_str());
    DB3Init();
  }
  void TearDown() override {
    GetAlbumState() = saved_;
    ApiTest::TearDown();
  }

  // A closed album row of the construction; its file's path in *path.
  long NewAlbumRow(const char* name, std::string* path = nullptr, const char* group = "",
                   const char* user = "作成者") {
    char buf[512] = {0};
    long row = CreateAlb(buf, sizeof buf, name, kCon, group, user);
    EXPECT_GT(row, 0) << name;
    if (row > 0) CloseAlb(row);
    if (path) *path = buf;
    return row;
  }

  // An 80 x 60 picture written where the database names each photo's file;
  // the paths as the database gives them.
  std::vector<std::string> WritePhotoFiles() {
    std::vector<std::string> files;
    DibCon con;
    EXPECT_TRUE(con.Create(80, 60, 24, 0));
    for (int i = 1; i <= photos_; ++i) {
      EXPECT_TRUE(OpenPicSync(i, kCon)) << i;
      char path[MAX_PATH * 2] = {0};
      EXPECT_EQ(GetValueSavePath(path, sizeof path), 1) << i;
      ClosePicSync();
      files.push_back(path);
      std::filesystem::create_directories(std::filesystem::path(Local(path)).parent_path());
      EXPECT_EQ(DibSaveFile(con.m_pDib, con.m_pBits, path, 90), 1) << path;
    }
    return files;
  }

  // "C:\..." as the file system's path ("C:" is its root).
  static std::string Local(std::string p) {
    if (p.size() > 2 && p[1] == ':') p = p.substr(2);
    for (char& ch : p)
      if (ch == '\\') ch = '/';
    return p;
  }

  AlbumState saved_;

 private:
  int photos_;
};
