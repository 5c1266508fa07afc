// Item tables of delivered XML: the element names of an information section
// and their values, by row and repeat number. A row is one element name
// (names table) or its values (values table); a row may be missing. Shared
// by the delivery import and the photo viewer.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <cstring>

// One row: a text per repeat number, with the byte length of the longest.
class CXmlItem : public CStringArray {
public:
    CXmlItem();
    ~CXmlItem() override;
    // Stores the text at index, growing the row to index + 1 texts.
    int Set(int index, const char* text);
    int Set(int index, CString&& text);
    int Add(const char* text);
    // The text at a repeat number; empty at or beyond the end.
    CString TextAt(int index) const { return index >= 0 && index < GetSize() ? GetAt(index) : CString(); }
    // Whether the text at repeat 0 is the text (no copy made).
    bool NameIs(const char* text) const { return GetSize() > 0 && strcmp(GetAt(0), text) == 0; }
    int MaxLength() const { return m_nMaxLength; }

private:
    int m_nMaxLength;
};

class CXmlItemTable {
public:
    CXmlItemTable();
    virtual ~CXmlItemTable();
    CXmlItemTable(const CXmlItemTable&) = delete;
    CXmlItemTable& operator=(const CXmlItemTable&) = delete;

    int GetSize() const { return (int)m_rows.GetSize(); }
    // The row object, null when the row is missing or out of range.
    CXmlItem* GetAt(int row) const;
    // The first row whose text at repeat 0 equals the text (byte for byte);
    // -1 when none.
    int Find(const char* text) const;
    // The first row at or after start whose first text contains the text.
    int FindContaining(int start, const char* text) const;
    // Find of a string resource.
    int FindByResource(UINT id) const;
    int FindOrAdd(const char* text);
    int Add(const char* text);
    // The text at repeat 0; empty for a missing row.
    CString TextAt(int row) const;
    // The text at a repeat number; FALSE when the row has no such repeat
    // (a missing row reads as empty).
    BOOL Get(int row, int repeat, CString& text) const;
    CString Get(int row, int repeat) const;
    CString TextAt(int row, int repeat) const { return Get(row, repeat); }
    // Creates the row (rows between stay missing) and stores the text.
    int Set(int row, int repeat, const char* text);
    int Set(int row, int repeat, CString&& text);
    // Texts of a row; 1 for a missing row.
    int Count(int row) const;
    // Sum of the rows' counts.
    int Total() const;
    // Copies every row of the other table to the same position.
    void Copy(const CXmlItemTable& other);
    void RemoveAll();
    int MaxLength() const { return m_nMaxLength; }

private:
    CXmlItem* Row(int row);
    int AddRow(const char* text);
    bool FirstTextsUnique() const;

    CPtrArray m_rows;
    int m_nMaxLength;
    // While no two rows share their first text, Find may try the row after
    // its last hit first: readers look names up in the order they were added.
    // 1 unique, 0 not, -1 not known since a first text was written.
    mutable int m_nUnique = 1;
    mutable int m_nLastFound = -1;
};

// An item of a DTD content model: blanks around it and any trailing "*",
// "+" and "?" removed.
CString StripDtdName(const char* text);
// The text between the first double quote and the next one; empty when
// there are fewer than two.
CString QuotedText(const char* text);
// Comma field splitter over a text that it changes in place. A text starts
// a new scan, null goes on with the last one (state keeps the position).
// Leading blanks are skipped; a field in double quotes ends at its closing
// quote (two quotes inside stand for one) and the rest up to the next comma
// is dropped; another field ends at the next comma. Null at the end.
char* NextField(char*& state, char* text);
