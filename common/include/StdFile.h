// Text files read record by record (ANSI or UTF-16 with byte-order mark),
// memory files with text lines, and one-line XML tag helpers.
#pragma once
#include <afx.h>

#include <string>

class CStdFile : public CStdioFile {
public:
  CStdFile();
  ~CStdFile() override;

  // The next record: ends at a carriage return (a following line feed is
  // consumed with it) or after an XML closing tag. 0 at the end of the file.
  // A UTF-16 character that code page 932 lacks stops the reading there
  // (ReadString gives 0, as at the end): no stand-in such as "?" is read.
  BOOL ReadString(CString& rString) override;
  using CStdioFile::ReadString;
  void SeekToBegin();
  // Whether the reading stopped at such a character, and where, for the
  // user: the file, the line and the character; empty when it did not.
  BOOL Failed() const { return !m_failure.IsEmpty(); }
  const CString& FailureText() const { return m_failure; }

protected:
  BOOL Gather(CString& record);
  BOOL FillBlock();
  // The state of a reading from the file's start.
  void StartOver();
  // Converts UTF-16 bytes to code page 932 into m_text; FALSE (and
  // m_failure set) at a character the code page lacks.
  BOOL Utf16ToAnsi(const char* bytes, int count);

  CString m_record;          // the last record read
  const char* m_pending;     // rest of the record still to hand out
  const char* m_cursor;      // position in the record copy
  int m_encoding;            // 0 unknown, 1 ANSI, 2 UTF-16 little-endian
  char m_block[1024 + 4];    // the last block read
  char* m_readPos;           // null when the block is used up
  char* m_blockEnd;
  int m_endFlag;
  std::string m_text;        // the last UTF-16 block, converted
  char16_t m_carry = 0;      // a high surrogate whose pair is in the next block
  int m_line = 1;            // the line the conversion has reached
  CString m_failure;
};

class CStdMemFile : public CMemFile {
public:
  explicit CStdMemFile(UINT nGrowBytes = 1024);
  // Writes the text with every line feed turned into CR LF.
  void WriteString(LPCTSTR text);
  // The next line ended by CR LF; 0 at the end when nothing was read.
  BOOL ReadString(CString& line);
};

int SerchStr(CStdioFile& file, LPCTSTR tag);
CString GetData(LPCTSTR line);
CString Rmrkagi(LPCTSTR line);
CString kagisub(LPCTSTR name);
CString skagisub(LPCTSTR name);
CString mktab(int level);
CString strrep(int ch, int count);
CString kagi(int level, LPCTSTR name);
CString rkagi(int level, LPCTSTR name);
CString skagi(int level, LPCTSTR name);
void delcrlf(char* text);

// XML reserved characters and their entities.
class XmlYoyaku {
public:
  XmlYoyaku(const char* ch, const char* entity, const char* entitySemi)
      : m_ch(ch), m_entity(entity), m_entitySemi(entitySemi) {}
  static CString XmlYoyaku2Str(LPCTSTR text);
  static CString XmlStr2Yoyaku(LPCTSTR text);

  const char* m_ch;
  const char* m_entity;
  const char* m_entitySemi;
};
