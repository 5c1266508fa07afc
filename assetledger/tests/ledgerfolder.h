// A program folder of a test's own: the settings fixture, the string checker
// and, when a test asks, other libraries of the real program folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DLData.h"
#include <win/pathmap.h>

class LedgerFolder {
 public:
  LedgerFolder() {
    namespace fs = std::filesystem;
    realBin_ = getenv("SUITE_BIN_DIR");
    dir_ = fs::temp_directory_path() / ("ledger-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    fs::copy(fs::path(getenv("SUITE_TEST_DATA")) / "data" / "MastSet", dir_ / "MastSet", fs::copy_options::recursive);
    Link("libEdelVerify.so");
    setenv("SUITE_BIN_DIR", dir_.c_str(), 1);
    FreeChkStringData();
  }
  ~LedgerFolder() {
    FreeChkStringData();
    setenv("SUITE_BIN_DIR", realBin_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // A library of the real program folder (or another folder) in this one.
  void Link(const std::string& name, const std::filesystem::path& from = {}) {
    std::filesystem::create_symlink((from.empty() ? realBin_ : from) / name, dir_ / name);
  }
  std::string Path(const std::string& name) const { return win::ToWindowsPath((dir_ / "work" / name).string()); }
  std::filesystem::path File(const std::string& name) const { return dir_ / "work" / name; }

  // xmllint's verdict on a written ledger against the fixture DTDs.
  static int Xmllint(const std::filesystem::path& file) {
    // xmllint splits --path at blanks: it is handed the DTD folder as "."
    // from inside it, which any checkout's path allows.
    std::string cmd = "cd '" + (std::filesystem::path(getenv("SUITE_TEST_DATA")) / "data" / "DTD").string() +
                      "' && xmllint --valid --noout --path . '" + std::filesystem::absolute(file).string() +
                      "' 2>/dev/null";
    return system(cmd.c_str());
  }

  // The first (or nth) item of that name under a group, depth first.
  static CDLItem* Find(CDLItem* pGroup, const std::string& name, int nth = 0) {
    return FindIn(pGroup, name, nth);
  }

  std::filesystem::path realBin_;
  std::filesystem::path dir_;

 private:
  static CDLItem* FindIn(CDLItem* pGroup, const std::string& name, int& nth) {
    if (!pGroup || !pGroup->GetChildren()) return nullptr;
    CDLItemArray* pChildren = pGroup->GetChildren();
    for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) {
      CDLItem* p = (*pChildren)[i];
      if (std::string(p->m_strName) == name && nth-- == 0) return p;
      if (CDLItem* q = FindIn(p, name, nth)) return q;
    }
    return nullptr;
  }
};
