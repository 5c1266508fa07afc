// The field names of the construction the program works in: read through
// the photo database's construction cursor, and read again, not added to,
// whenever an album is read.
#include <afxtesthook.h>

#include <string>
#include <vector>

#include "AlbumApp.h"
#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "albumdbtest.h"

CAlbumApp theApp;

class FieldNamesTest : public AlbumDbFixture {
 protected:
  void SetUp() override {
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_GT(NewAlbumRow("竣工写真", &path_, "分類A"), 0);
    CQVDoc doc;
    doc.Pages().AppendPage(1, 2);
    ASSERT_TRUE(WriteAlbumFile(&doc, path_.c_str(), 0, 0, -1));
    ASSERT_EQ(OpenCon(5), 1);
    for (int i = 0; i < FieldCountCon(); ++i) {
      char name[256] = {0};
      FieldNameCon(i, name, sizeof name);
      expected_.push_back(name);
    }
    CloseCon();
    ASSERT_FALSE(expected_.empty());
  }
  void TearDown() override {
    theApp.FreeConstructionFieldNames();
    AlbumDbFixture::TearDown();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (int i = 0; i < theApp.m_constructionFields.GetSize(); ++i) v.push_back((LPCSTR)theApp.m_constructionFields[i]);
    return v;
  }
  std::string path_;
  std::vector<std::string> expected_;
};

TEST_P(FieldNamesTest, ReadingAnAlbumReloadsTheConstructionsFieldNames) {
  GetAlbumState().constructionNo = 5;
  theApp.LoadConstructionFieldNames();
  EXPECT_EQ(Names(), expected_);
  theApp.LoadConstructionFieldNames();
  EXPECT_EQ(Names(), expected_);  // loaded again, not appended

  CQVDoc doc;
  AfxTestHook hook;
  ASSERT_TRUE(ReadAlbumFile(&doc, path_.c_str(), TRUE));
  EXPECT_EQ(Names(), expected_);
  ASSERT_TRUE(ReadAlbumFile(&doc, path_.c_str(), FALSE));  // appended
  EXPECT_EQ(Names(), expected_);

  // Without a construction the names of the earlier one are dropped.
  GetAlbumState().constructionNo = -1;
  ASSERT_TRUE(ReadAlbumFile(&doc, path_.c_str(), TRUE));
  EXPECT_TRUE(Names().empty());
  // And an album read in a construction brings them back.
  GetAlbumState().constructionNo = 5;
  ASSERT_TRUE(ReadAlbumFile(&doc, path_.c_str(), TRUE));
  EXPECT_EQ(Names(), expected_);
}

INSTANTIATE_ON_BOTH_ENGINES(FieldNamesTest);
