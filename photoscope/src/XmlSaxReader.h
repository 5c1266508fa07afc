// The SAX reader of the delivered XML files: the open elements, the pending
// text and one first-child flag per open level, handed to an element callback
// whenever an element ends.
#pragma once
#include <afx.h>

#include <xml/pfxml.h>

#include <string>
#include <vector>

// ancestors: the open elements above the element, outermost first; flags[k]
// is 1 while no element has ended since the ancestor at depth k started.
typedef void (*XmlElementCallback)(const std::vector<CString>& ancestors, const CString& element,
                                   const CString& text, const std::vector<int>& flags);

class CXmlSaxHandler : public pfxml::SaxContentHandler {
 public:
  // Everything of the previous parse is dropped: a parse that stopped inside
  // elements leaves nothing behind for the next one.
  void Reset();
  void StartElement(const std::string& localName, const std::string& qName,
                    const std::vector<pfxml::SaxAttribute>& attributes) override;
  void EndElement(const std::string& localName, const std::string& qName) override;
  void Characters(const char* text, size_t length) override;

  XmlElementCallback m_callback = nullptr;
  std::vector<CString> m_stack;
  CString m_current;
  CString m_pending;
  std::vector<int> m_flags;
  int m_fresh = 1;
  bool m_error = false;
};

class CXmlSaxReader {
 public:
  void SetPath(LPCTSTR path) { m_strPath = path; }
  void SetCallback(XmlElementCallback cb) { m_handler.m_callback = cb; }
  // 1 when the file parsed without an error, else 0. The current directory is
  // the file's folder while it is parsed and is restored afterwards.
  int Parse();
  CXmlSaxHandler m_handler;
  CString m_strPath;
  pfxml::ParseError m_lastError;
};

CXmlSaxReader& SaxReader();

// The element callbacks of PHOTO.XML, the index XML and AQUOR_K.XML.
void OnPhotoElement(const std::vector<CString>& ancestors, const CString& element, const CString& text,
                    const std::vector<int>& flags);
void OnIndexElement(const std::vector<CString>& ancestors, const CString& element, const CString& text,
                    const std::vector<int>& flags);
void OnAquorElement(const std::vector<CString>& ancestors, const CString& element, const CString& text,
                    const std::vector<int>& flags);

// Keeps the current directory and puts it back when it goes out of scope.
class CCurrentDirGuard {
 public:
  CCurrentDirGuard();
  ~CCurrentDirGuard();
  CCurrentDirGuard(const CCurrentDirGuard&) = delete;
  CCurrentDirGuard& operator=(const CCurrentDirGuard&) = delete;

 private:
  CString m_dir;
};
