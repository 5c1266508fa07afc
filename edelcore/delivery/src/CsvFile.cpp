/*
 * Splits a text file into fields one line at a time. ReadCSV fills m_aryData and the getters read
 * from it by a zero-based index, so what they return changes with the next ReadCSV.
 */
#include "CsvFile.h"

#include <cstdlib>
#include <cstring>

CCsvFile::CCsvFile() {}
CCsvFile::~CCsvFile() {}

int CCsvFile::ReadCSV() {
  // Dropping the old fields first means the getters find nothing once a read has returned 0.
  m_aryData.RemoveAll();
  CString strLine;
  if (!ReadString(strLine) || strLine.IsEmpty()) return 0;
  CString strField;
  for (int i = 0; i < strLine.GetLength(); ++i) {
    if (strLine[i] == ',') {
      m_aryData.Add(strField);
      strField.Empty();
    } else {
      strField += strLine[i];
    }
  }
  // The text after the last comma is a field too, even when empty: "a,,b," gives "a", "", "b" and
  // "".
  m_aryData.Add(strField);
  return 1;
}

void CCsvFile::WriteCSV(const char* pszLine) {
  WriteString(pszLine ? pszLine : "");
  WriteString("\n");
}

int CCsvFile::GetDataStr(CString& strOut, int nIndex) {
  if (nIndex < 0 || nIndex >= m_aryData.GetSize()) return 0;
  strOut = m_aryData[nIndex];
  return 1;
}

int CCsvFile::GetDataStr(char* pszOut, int nLength, int nIndex) {
  if (!pszOut || nLength < 0 || nIndex < 0 || nIndex >= m_aryData.GetSize()) return 0;
  const CString& s = m_aryData[nIndex];
  if (s.IsEmpty()) return 0;
  int n = s.GetLength() < nLength ? s.GetLength() : nLength;
  std::memcpy(pszOut, static_cast<LPCTSTR>(s), static_cast<size_t>(n));
  pszOut[n] = 0;
  return n;
}

int CCsvFile::GetDataNum(int nIndex) {
  if (nIndex < 0 || nIndex >= m_aryData.GetSize()) return 0;
  return atoi(m_aryData[nIndex]);
}

int CCsvFile::GetSize() {
  int n = 0;
  for (INT_PTR i = 0; i < m_aryData.GetSize(); ++i)
    if (!m_aryData[i].IsEmpty()) ++n;
  return n;
}
