// Reading XML files into node trees, through the SAX reader (the one the
// suite uses) or the DOM reader.
#pragma once

#include <afx.h>

#include <memory>
#include <string>
#include <vector>

#include "xml/pfxml.h"

class CNodeOb;
struct stat;

// The SAX content handler: builds the tree element by element.  One text
// accumulator serves all elements: the text gathered until an element ends
// becomes that element's text node, appended after its child elements.
class CSaxTreeHandler : public pfxml::SaxContentHandler {
 public:
  CSaxTreeHandler();
  ~CSaxTreeHandler() override;
  CSaxTreeHandler(const CSaxTreeHandler&) = delete;
  CSaxTreeHandler& operator=(const CSaxTreeHandler&) = delete;

  void StartElement(const std::string& localName, const std::string& qName,
                    const std::vector<pfxml::SaxAttribute>& attributes) override;
  void Characters(const char* text, size_t length) override;
  void EndElement(const std::string& localName, const std::string& qName) override;

  CNodeOb* GetRoot() const { return m_pRoot; }
  // Hands the tree to the caller; the handler no longer owns it.
  CNodeOb* DetachRoot();

 private:
  CNodeOb* m_pRoot;
  CNodeOb* m_pCurrent;
  CString m_strText;
  std::vector<CString> m_atts;  // the attribute texts of the element being started
  // The children read so far of each open element, by depth (the lists are
  // kept from one element to the next), and how many elements are open.
  std::vector<std::vector<CNodeOb*>> m_pending;
  size_t m_nOpen = 0;
};

class CSaxParseDriver {
 public:
  CSaxParseDriver();
  virtual ~CSaxParseDriver();
  CSaxParseDriver(const CSaxParseDriver&) = delete;
  CSaxParseDriver& operator=(const CSaxParseDriver&) = delete;

  // 1 when the parse succeeded.
  int Parse(const char* pszPath);
  // The same for a path already mapped to the local file (localPath,
  // UTF-8); pszPath is the name the messages give.
  int Parse(const char* pszPath, const std::string& localPath);
  // The same over the file's bytes, already read from localPath.
  int ParseBytes(const char* pszPath, const std::string& localPath, const std::string& bytes);
  CSaxTreeHandler* GetHandler() const { return m_pHandler; }
  // Line and column of the last parse error (0 when unknown or none), its
  // text, and the file it concerns when that is not the document itself (a
  // DTD that was not found).
  int m_nErrorLine;
  int m_nErrorColumn;
  CString m_strErrorText;
  CString m_strErrorFile;

 private:
  int Run(const char* pszPath, const std::string& localPath, const std::string* pBytes);
  CString m_strPath;
  CSaxTreeHandler* m_pHandler;
};

class CXmlSax {
 public:
  CXmlSax();
  virtual ~CXmlSax();
  CXmlSax(const CXmlSax&) = delete;
  CXmlSax& operator=(const CXmlSax&) = delete;

  // A file that is missing or not well formed is told to the user in a
  // message box unless the caller reports it itself (bReport false).
  int LoadFile(const char* pszPath, bool bReport = true);
  // The same for a path already mapped to the local file (UTF-8).
  int LoadFile(const char* pszPath, const std::string& localPath, bool bReport);
  // The same over the file's bytes, already read from localPath (UTF-8).
  int LoadBytes(const char* pszPath, const std::string& localPath, const std::string& bytes, bool bReport);
  CNodeOb* GetEleOb() const;
  CNodeOb* DetachEleOb();
  int SaveFile(const char*) { return 0; }
  const CSaxParseDriver& Driver() const { return m_driver; }

 private:
  // 1 when parsed; after a failure, the message unless bReport is false.
  int Loaded(const char* pszPath, bool bParsed, bool bReport);
  CSaxParseDriver m_driver;
};

class CBaseXmlDom {
 public:
  CBaseXmlDom();
  virtual ~CBaseXmlDom();
  CBaseXmlDom(const CBaseXmlDom&) = delete;
  CBaseXmlDom& operator=(const CBaseXmlDom&) = delete;

  int InitDom();
  int LoadXmlFile(const char* pszPath);
  void EndDom();

 protected:
  struct Document;
  std::unique_ptr<Document> m_pDoc;  // null when not initialised

 public:
  // Where and why the last load failed, as for the SAX driver.
  int m_nErrorLine;
  int m_nErrorColumn;
  CString m_strErrorText;
  CString m_strErrorFile;
};

class CXmlDom : public CBaseXmlDom {
 public:
  CXmlDom();
  ~CXmlDom() override;

  int LoadFile(const char* pszPath);
  CNodeOb* GetEleOb() const { return m_pTree; }
  CNodeOb* DetachEleOb();
  int SaveFile(const char* pszPath);
  CNodeOb* CreateVirtualTreeOb();
  void DomToTree(const pfxml::DomNode& domNode, CNodeOb* pNode);
  void DeleteEleOb();
  int TreeToDom() { return 1; }
  void TreeToDom(const pfxml::DomNode&, CNodeOb*) {}

 private:
  CNodeOb* m_pTree;
};

class CReadXml {
 public:
  explicit CReadXml(int nFreeTree = 1);
  virtual ~CReadXml();
  // A copy shares the tree without owning it: only the reader that read the
  // tree (when constructed with 1) deletes it, so the tree is never deleted
  // twice.  The copy is valid while the original keeps the tree.
  CReadXml(const CReadXml& other);
  CReadXml& operator=(const CReadXml& other);

  CNodeOb* GetObTree() const { return m_pObTree; }
  // 1 when the file was read; the previous tree is then replaced.
  // bReport as for CXmlSax::LoadFile.
  int ReadFileSax(const char* pszPath, bool bReport = true);
  // Whether the file reads as ReadFileSax(pszPath, false) would read it,
  // without building its tree (a check of files that are read for real
  // later): 1 when it does; after 0, the reason as after a failed
  // ReadFileSax (FailureText tells it). The tree held is left as it was.
  int CheckFileSax(const char* pszPath);
  // As ReadFileSax, over the bytes a caller has just read from the file
  // pszPath leads to (local, UTF-8): the tree is made of exactly those
  // bytes, and the file is not looked up, opened or read again. The DTD is
  // looked for as for the file.
  int ReadBytesSax(const char* pszPath, const std::string& local, const std::string& bytes, bool bReport = true);
  // As ReadFileSax, for a file that is read again and again and seldom
  // changes (settings): while the file stays the same (device, inode, size
  // and modification time to the nanosecond, looked at on every call) the
  // tree this thread parsed last time is lent again; a file that changed is
  // read again. The tree is shared and must not be changed. A file changed
  // in the last few seconds is not kept, as a change in the same clock tick
  // would leave its time as it was. The look-up is made where the path led
  // last time.
  int ReadFileSaxShared(const char* pszPath, bool bReport = true);
  // The tree ReadFileSaxShared lent, null when the tree is not a lent one.
  // The same pointer as last time means the same unchanged file: a caller
  // may keep what it made of the tree beside it.
  std::shared_ptr<const CNodeOb> GetSharedTree() const { return m_pShared; }
  int ReadFileDom(const char* pszPath);
  // Where the last failed read stopped (0 when unknown), why, and the file
  // that was missing or refused when it was not the document itself (the
  // DTD its DOCTYPE names); all empty after a read that found no file.
  int GetErrorLine() const { return m_nErrorLine; }
  int GetErrorColumn() const { return m_nErrorColumn; }
  const CString& GetErrorText() const { return m_strErrorText; }
  const CString& GetErrorFile() const { return m_strErrorFile; }
  // Where a file holds a code that Shift_JIS leaves unassigned (the readers
  // refuse such a file rather than read a stand-in that would be written
  // back as "?"), for the user: the file, the line, the record, the element
  // and the code; empty when the file holds none. The record is named by
  // the value of its element pszNameItem ("写真ファイル名") with pszNameKind
  // before it ("写真『P0000001.JPG』") where the record has one, else by
  // the element that holds the item.
  static CString UnassignedCodeIn(const char* pszPath, const char* pszNameItem = nullptr,
                                  const char* pszNameKind = nullptr);
  // Why the last read of the file at pszPath failed, in words for the user,
  // naming the file as pszShown (its name when null): the unassigned code
  // where it stands (UnassignedCodeIn), else the DTD that was refused, else
  // the line where the file stops being well-formed, where known.
  CString FailureText(const char* pszPath, const char* pszShown = nullptr) const;

  int m_nFreeTree;
  CNodeOb* m_pObTree;
  int m_nErrorLine = 0;
  int m_nErrorColumn = 0;
  CString m_strErrorText;
  CString m_strErrorFile;

 private:
  template <typename Reader>
  void TakeError(const Reader& reader);
  void ClearError();
  // Drops the tree: deletes it when this reader owns it.
  void ReleaseTree();
  // Reads the file into a new tree (0 when it is missing or fails); its
  // stat and local path in *pStat and *pLocal when given and the file was
  // found by one look-up.
  CNodeOb* ParseSax(const char* pszPath, bool bReport, struct stat* pStat, std::string* pLocal);
  // The tree the reader parsed, or null after its failure (taken).
  CNodeOb* TakeTree(CXmlSax& sax, int nLoaded);
  // The file pszPath leads to, for ParseSax and CheckFileSax: false when
  // there is none to read; local is left empty when the file was found
  // another way than by one look-up.
  bool FindFile(const char* pszPath, struct stat& st, std::string& local);

  std::shared_ptr<CNodeOb> m_pShared;  // a lent tree (ReadFileSaxShared)
};
