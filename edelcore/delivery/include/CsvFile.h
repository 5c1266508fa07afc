// A comma-separated text file read one line at a time into its fields.
// There is no quoting: quotes are ordinary text and every comma separates.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CCsvFile : public CStdioFile {
 public:
  CCsvFile();
  ~CCsvFile() override;

  // Reads the next line into the fields; 0 at the end of the file and for
  // an empty line.
  int ReadCSV();
  // Writes the line and a line end (CR LF in text mode).
  void WriteCSV(const char* pszLine);
  int GetDataStr(CString& strOut, int nIndex);
  // Copies at most nLength bytes and a NUL (out holds nLength + 1 bytes);
  // the bytes copied, 0 for a missing or empty field.
  int GetDataStr(char* pszOut, int nLength, int nIndex);
  int GetDataNum(int nIndex);
  // The number of non-empty fields of the last line.
  int GetSize();

 protected:
  CStringArray m_aryData;
};
