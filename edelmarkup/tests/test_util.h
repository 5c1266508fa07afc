// Helpers shared by the tests of the XML library.
#pragma once

#include <afx.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NodeOb.h"

namespace testutil {

// A fresh folder under the system's temporary folder (a Linux path, which
// the file layer takes as given).
inline std::string TempDir() {
  char tmpl[] = "/tmp/edelmarkup_XXXXXX";
  return std::string(mkdtemp(tmpl));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Records what would be shown to the user.
struct MessageCapture {
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
  }
  static int Hook(LPCTSTR text, UINT) {
    Shown().push_back(text);
    return 1;
  }
  MessageCapture() {
    Shown().clear();
    previous_ = AfxSetReportErrorHook(&Hook);
  }
  ~MessageCapture() { AfxSetReportErrorHook(previous_); }
  AFX_REPORT_ERROR_HOOK previous_;
};

// The tree as one line: name(children)[attributes]; text nodes as 'text'.
inline std::string Dump(const CNodeOb* node) {
  std::string s;
  if (node->GetNodeType() == CNodeOb::NODE_TEXT) return "'" + std::string(node->EleName()) + "'";
  s = std::string(node->EleName());
  for (int i = 0; i < node->GetAttCnt(); ++i) s += "[" + std::string(node->GetAttOb(i)->EleName()) + "]";
  if (node->GetChildCnt()) {
    s += "(";
    for (int i = 0; i < node->GetChildCnt(); ++i) {
      if (i) s += ",";
      s += Dump(node->GetChild(i));
    }
    s += ")";
  }
  return s;
}

}  // namespace testutil
