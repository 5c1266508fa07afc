// One table of a data set: a CSV text file named as the table, described
// by the section of the same name in the folder's "schema.ini". The class
// reads such a file row by row or writes it row by row, and copies rows
// between it and a recordset.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <string>
#include <unordered_map>

#include "FieldInfo.h"

class CRecset;

// Type codes of the columns, from their type words.
enum {
    CSV_TYPE_NONE = 0,       // no word or one the class does not convert
    CSV_TYPE_LONGCHAR = -1,  // "LongChar"
    CSV_TYPE_INTEGER = 3,    // "Integer"
    CSV_TYPE_CHAR = 12       // "Char", "longbinary"
};

class PHOTOBASE_API CCsvTableFile : public CStdioFile {
public:
    CCsvTableFile();
    ~CCsvTableFile() override;

    // Opens the table file with m_nOpenFlags (text mode) and reads the
    // table's section of schema.ini, the header row and the first row.
    // 1, or 0 when the file, schema.ini (with a message), the section or the
    // header row is missing.
    int Open(const char* path);
    using CStdioFile::Open;
    // Writes a pending row and closes the file.
    void Close() override;

    int IsEOF() const { return m_bEOF; }
    int IsOpen() const { return m_bOpen; }
    // Writes a pending row and reads the next one: 1, or -1 when closed or
    // at the end.
    int MoveNext();
    // Rows after the header (a row spread over several lines counts once);
    // -1 when closed.
    int GetRecordCount();
    int GetFieldCount() const { return m_bOpen ? (int)m_aryNames.GetSize() : 0; }
    CString GetFieldName(short index) const;
    // Exact, case-sensitive; -1 when there is no such column.
    int GetFieldIndex(const char* name) const;
    short GetFieldType(short index) const;
    short GetFieldType(const char* name) const;
    const CString& GetTableName() const { return m_strTable; }

    // Values of the current row. Text reads and writes work for text and
    // integer columns, int reads and writes for integer columns only; 0 and
    // nothing changed otherwise.
    int GetField(const char* name, int& value);
    int GetField(const char* name, CString& value);
    int GetField(short index, int& value);
    int GetField(short index, CString& value);
    int SetField(const char* name, int& value);
    int SetField(const char* name, CString& value);
    int SetField(short index, int& value);
    int SetField(short index, CString& value);

    // Writes a pending row and starts a new one with every value empty.
    void AddNew();
    // The new row as a line of the file, taken off so that nothing writes
    // it; WriteLine writes such a line later (after a pending row).
    CString TakeRow();
    void WriteLine(const CString& line);
    // The named columns of the recordset's current row into the new row.
    int CopyFromRecset(CRecset* rs, const char** names);
    // The named columns of the current row into the recordset's current
    // row (older column names go to their current fields).
    int CopyToRecset(CRecset* rs, const char** names);

    // Reads one row, joining the lines of values that hold line breaks.
    BOOL ReadString(CString& text) override;
    using CStdioFile::ReadString;

    // The type code of a type word.
    static short TypeOfWord(const char* word);
    // Whether the values of a type word are written in quotes.
    static BOOL IsQuotedWord(const char* word);

    UINT m_nOpenFlags;

protected:
    void SplitRow(const CString& row);
    int WriteRow();
    CString FormatRow() const;
    int ReadSchema(const CString& schemaPath);

    CString m_strLine;
    CStringArray m_aryNames;
    std::unordered_map<std::string, int> m_index;   // column name -> its first index
    CStringArray m_aryTypes;
    CStringArray m_aryValues;
    int m_bEOF;
    int m_bOpen;
    CString m_strTable;
    CString m_strPath;
    int m_bChanged;
    int m_bNewRow;
};
