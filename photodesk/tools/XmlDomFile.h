// A small editable XML file for the CD label formats: elements are found
// by location paths of element names ("//a/b/c"), their text read, and
// their text replaced in place, so that everything else in the file is
// saved exactly as it was read. The file is parsed by the platform's reader
// first, which refuses external entities and bounds expansions.
#pragma once
#include <afx.h>

#include <xml/pfxml.h>

#include <string>

class CXmlDomFile {
 public:
  CXmlDomFile();
  ~CXmlDomFile();

  // True when the file was read and parsed.
  bool Load(const char* path);
  // The element's text; false (text empty) when no element matches.
  bool GetNodeText(const char* xpath, CString& text) const;
  // Replaces the element's content by the text; nothing is written and
  // false is answered when no element matches.
  bool SetNodeText(const char* xpath, const char* text);
  // Writes the file anew; false when it cannot be written.
  bool Save(const char* path) const;
  void Release();
  bool IsLoaded() const { return m_loaded; }
  const std::string& Bytes() const { return m_bytes; }

 private:
  bool Parse();

  std::string m_bytes;
  bool m_shiftJis = false;
  bool m_loaded = false;
  pfxml::DomDocument m_doc;
};
