// A delivery writer that takes what it delivers from a manifest folder
// instead of the construction's data tree: a module whose documents are
// kept elsewhere states them there, and the kit's output job serves them.
//
// The folder holds one file per folder kind, "<kind>.lst", with lines
//   DTD=<name>               the kind's DTD ("<dtd folder>/<name>.DTD")
//   SUB=<name>               a subfolder of the other documents ("othrs")
//   <source>|<delivery name> a file to deliver (Windows path, CP932 name)
// The kind's XML is the smallest document its DTD accepts: every required
// element once, in the order its content model gives, leaves holding "x".
// The lists are read at each call, so a job sees the manifest as it is.
#pragma once

#include <string>

#include "ModuleKit.h"

namespace modkit {

class ManifestWriter : public OutJobWriter {
 public:
  // Both folders are local (Linux) paths; nUnInpChk is the check flag the
  // writer reports.
  ManifestWriter(std::string strManifest, std::string strDtdFolder, int nUnInpChk)
      : m_manifest(std::move(strManifest)), m_dtdFolder(std::move(strDtdFolder)), m_nUnInpChk(nUnInpChk) {}

  int GetNameAry(CStringArray* pNames, CString strKind) override;
  int GetPathAry(CStringArray* pPaths, CString strKind) override;
  int GetSizeAry(CDWordArray* pSizes, CString strKind) override;
  int CreateXml(CFile* pFile, CString strKind) override;
  int CreateDtd(CFile* pFile, CString strKind) override;
  int GetUnInpChkFlg() override { return m_nUnInpChk; }
  int GetSubFolderName(CStringArray* pNames, CStringArray* pJpNames) override;

  // The check tree of a module without a check configuration: an empty one.
  static CNodeOb* EmptyCheckTree(const CString& strFolder);

 private:
  std::string m_manifest;
  std::string m_dtdFolder;
  int m_nUnInpChk;
};

}  // namespace modkit
