#include "AboutText.h"

namespace {

CString Line(const char* format, const CString& value) {
  CString s;
  if (!value.IsEmpty()) s.Format(format, (LPCSTR)value);
  return s;
}

}  // namespace

CString FormatAboutVersion(const AboutFacts& f) {
  CString s;
  s.Format("\nバージョン: %s\n%s\n", (LPCSTR)f.version, (LPCSTR)f.copyright);
  return s;
}

CString FormatAboutSystem(const AboutFacts& f) {
  CString drive;
  if (!f.driveSpace.IsEmpty()) drive.Format("%sﾄﾞﾗｲﾌﾞの容量\t\t : %s", (LPCSTR)f.drive, (LPCSTR)f.driveSpace);
  CString s;
  s.Format("%s\n%s\n%s\n%s\n%s\n%s\n%s", (LPCSTR)Line("OS\t\t\t : %s", f.os),
           (LPCSTR)Line("Internet Explorer\t : %s", f.ie), (LPCSTR)Line("ﾒﾓﾘの容量\t\t : %s", f.memory),
           (LPCSTR)Line("Windowsﾃﾞｨﾚｸﾄﾘ\t : %s", f.winDir), (LPCSTR)Line("ﾃﾞｨｽﾌﾟﾚｲ解像度\t : %s", f.screen),
           (LPCSTR)Line("ﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所\t : %s", f.dataFolder), (LPCSTR)drive);
  return s;
}

CString FormatAboutCopy(const AboutFacts& f) {
  CString header, s;
  header.Format("%s (%s)", (LPCSTR)f.product, (LPCSTR)f.version);
  s.Format("%s\r\nOS : %s\r\nInternet Explorer : %s\r\nﾒﾓﾘの容量 : %s\r\nWindowsﾃﾞｨﾚｸﾄﾘ : %s\r\nﾃﾞｨｽﾌﾟﾚｲ解像度 : %s\r\n"
           "ﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所 : %s\r\n%sﾄﾞﾗｲﾌﾞの容量 : %s\r\n",
           (LPCSTR)header, (LPCSTR)f.os, (LPCSTR)f.ie, (LPCSTR)f.memory, (LPCSTR)f.winDir, (LPCSTR)f.screen,
           (LPCSTR)f.dataFolder, (LPCSTR)f.drive, (LPCSTR)f.driveSpace);
  return s;
}
