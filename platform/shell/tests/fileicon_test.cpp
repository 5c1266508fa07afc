// File type names by file name: every name is answered as the MIME database
// answers its whole name, also where names that share an extension have
// different types (whole names, name prefixes, case, double extensions).
#include <gtest/gtest.h>
#include <shellapi.h>
#include <win/codepage.h>

#include <QLocale>
#include <QMimeDatabase>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string TypeName(const char* path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  SHFILEINFOA info = {};
  if (!SHGetFileInfo(path, attributes, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES)) return "(failed)";
  return info.szTypeName;
}

// The database's description in Japanese, whatever the session's language.
std::string DatabaseTypeName(const char* name) {
  QMimeDatabase db;
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  std::string text = win::FromUtf8(db.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension)
                                       .comment()
                                       .toStdString()
                                       .c_str());
  QLocale::setDefault(saved);
  return text;
}

// Each pair: a plain name first, then one with the same extension that the
// database may type differently.
const std::pair<const char*, const char*> kPairs[] = {
    {"notes.xyzq", "README.xyzq"},    // a prefix pattern
    {"plan.am", "Makefile.am"},       // a whole-name pattern with an extension
    {"data.gz", "data.tar.gz"},       // a double extension
    {"page.pdf", "PAGE.PDF"},         // another case
    {"clip.vdr", "001.vdr"},          // a pattern on the name's digits
    {"a.txt", "CMakeLists.txt"},      // a whole name
};

TEST(FileTypeNames, FollowTheWholeNameNotOnlyTheExtension) {
  bool anyDiffers = false;
  for (const auto& p : kPairs) {
    SCOPED_TRACE(std::string(p.first) + " / " + p.second);
    for (const char* name : {p.first, p.second, p.first}) {
      std::string path = std::string("C:\\work\\") + name;
      EXPECT_EQ(TypeName(path.c_str()), DatabaseTypeName(name)) << name;
    }
    anyDiffers |= DatabaseTypeName(p.first) != DatabaseTypeName(p.second);
  }
  if (!anyDiffers) GTEST_SKIP() << "the MIME database types every pair alike: nothing here tells names apart";
}

// The descriptions are Japanese under any session language: a drawing's
// creating software goes into the delivered files in Japanese.
TEST(FileTypeNames, AreJapaneseUnderAnyLanguage) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  std::string dxf = TypeName("C:\\work\\plan01.dxf");
  QLocale::setDefault(saved);
  EXPECT_EQ(win::ToUtf8(dxf), u8"DXF ベクター画像");
}

TEST(FileTypeNames, FoldersAndNamesWithoutExtensionKeepTheirTypes) {
  EXPECT_EQ(TypeName("C:\\work\\drawings.pdf", FILE_ATTRIBUTE_DIRECTORY), DatabaseTypeName("x/"))
      << "a folder is a folder whatever its name";
  for (const char* name : {"Makefile", "core", ".profile", "plain"}) EXPECT_EQ(TypeName(name), DatabaseTypeName(name)) << name;
}

}  // namespace
