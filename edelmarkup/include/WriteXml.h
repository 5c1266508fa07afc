// Writes a node tree as an XML file: declaration, optional DOCTYPE line and
// one line per element, indented by depth, every line ending in CR LF.
// Shift_JIS by default; UTF-16 little-endian with a byte-order mark on request.
#pragma once

#include <afx.h>

#include <string>

class CNodeList;
class CNodeOb;

class CWriteXml {
 public:
  CWriteXml();
  CWriteXml(CNodeOb* pTree, CString strDtdFileName);
  CWriteXml(const CWriteXml&) = default;
  CWriteXml& operator=(const CWriteXml&) = default;
  virtual ~CWriteXml();

  void SetObTree(CNodeOb* pTree) { m_pObTree = pTree; }
  void SetDtdFileName(CString strName) { m_strDtdFileName = strName; }
  void SetTabIndent(int bTab) { m_nTabIndent = bTab; }

  // Writes the tree to the path, creating missing folders.  The file is
  // written under a temporary name and renamed over the target, so an
  // existing file is never left truncated.  1 on success; 0 when there is no
  // tree or the file could not be written (the cause is shown to the user).
  int WriteFile(const char* pszPath, int bUnicode);
  // Writes BOM (UTF-16), declaration, DOCTYPE and tree at the file's current
  // position with tab indentation; the file is neither opened nor closed.
  static int WriteFile(CFile* pFile, CNodeOb* pTree, CString strDtdFileName, int bUnicode);

  // A tree written as it would be after a few changes, without making them
  // on a copy: the writer asks the view what to write of each element. The
  // defaults show the tree as it is.
  class View {
   public:
    virtual ~View();
    // False leaves the child out, with everything below it.
    virtual bool Keep(const CNodeOb* pChild) const;
    // The name written for an element.
    virtual const CString& Name(const CNodeOb* pElement) const;
    // The attributes written in an element's tag; null for none.
    virtual const CNodeList* Atts(const CNodeOb* pElement) const;
    // Nodes written after an element's own children; null for none.
    virtual const CNodeList* Extra(const CNodeOb* pElement) const;
  };
  // The same as the form above, for the tree as the view shows it.
  static int WriteFile(CFile* pFile, CNodeOb* pTree, const View& view, CString strDtdFileName, int bUnicode);

  static void WriteXmlVersion(CFile* pFile, int bUnicode);
  static void WriteDtdFileName(CFile* pFile, CNodeOb* pRoot, CString strDtdFileName, int bUnicode);
  static void WriteTree(CFile* pFile, CNodeOb* pNode, int bUnicode, int bTab, int nDepth);
  static void WriteTab(CFile* pFile, int nCount, int bUnicode, int bTab);
  static void WriteStartElement(CFile* pFile, CNodeOb* pNode, int bUnicode);
  static void WriteEmptyElement(CFile* pFile, CNodeOb* pNode, int bUnicode);
  static void WriteElementText(CFile* pFile, CNodeOb* pElement, CNodeOb* pText, int bUnicode);
  static void WriteEndElement(CFile* pFile, CString strName, int bUnicode);

  // Text with & < > ' " replaced by their entities.
  static CString EscapeText(const CString& strText);
  // The attribute part of a tag: the attribute texts separated by blanks,
  // each value escaped.
  static CString AttributePart(const CNodeOb* pNode);

  // Writes a whole file image safely (temporary file, then rename).  Returns
  // CFileException::none or the cause of the failure.
  static int WriteFileImage(const char* pszPath, const void* pData, size_t nSize);
  // The message for a file error cause, as shown to the user.
  static CString FileErrorMessage(int nCause);

  CString m_strDtdFileName;
  CNodeOb* m_pObTree;
  int m_nTabIndent;
};

// The simpler writer behind CXmlDom::SaveFile: LF line ends, one tab per
// depth, tags carrying the name with its attributes.  0 when the folder of
// the path does not exist; otherwise 1, also after a file error (shown).
int WritePlainXml(const char* pszPath, CNodeOb* pTree);
