// The condition texts of the detail search grid and their editor.
//
// A condition text is an SQL comparison without its column ("= 'abc'",
// "BETWEEN '1' AND '9'", "LIKE '%abc%'"; in a LIKE pattern a character in
// brackets, "[%]", stands for itself); the photo database library writes
// the column in front of it when the search runs. The editor reads a cell's
// text back into an operator and up to two keys and writes a new text.
#pragma once
#include <afxwin.h>

// Radio buttons of the condition dialog, one per operator.
enum {
    IDC_QC_EQUAL = 1097,
    IDC_QC_ITEM = 1098,
    IDC_QC_CONTAINS = 1099,
    IDC_QC_NOTEQUAL = 1100,
    IDC_QC_ATLEAST = 1101,
    IDC_QC_ATMOST = 1102,
    IDC_QC_NOTCONTAINS = 1103,
    IDC_QC_LESS = 1104,
    IDC_QC_GREATER = 1105,
    IDC_QC_RANGE = 1106,
    IDC_QC_KEY1 = 1107,
    IDC_QC_KEY2 = 1108,
    IDC_QC_PREFIX = 1109,
    IDC_QC_NOTPREFIX = 1110,
    IDC_QC_SUFFIX = 1111,
    IDC_QC_NOTSUFFIX = 1112,
    IDC_QC_LIKE = 1113
};

// One operator of the search vocabulary: its radio button, its caption,
// the printf format of its condition text (no leading blank), how many keys
// it takes and whether it is a pattern operator (not offered for number and
// date fields).
struct QueryOperator {
    UINT id;
    const char* caption;
    const char* format;
    int keys;
    int pattern;
};

// A key of the contains, prefix and suffix operators in a LIKE pattern: its
// "%", "_" and "[" each in brackets ("[%]"), so that they match only
// themselves (double-byte characters, whose trail byte may be "_" or "[",
// stay as they are). UnescapeLikeKey undoes it.
CString EscapeLikeKey(const CString& key);
CString UnescapeLikeKey(const CString& pattern);

// The fourteen operators in the order the radio buttons are scanned.
extern const QueryOperator g_queryOperators[14];
const QueryOperator* FindQueryOperator(UINT id);

class CDlgQueryCond : public CDialog {
public:
    enum { IDD = 191 };
    explicit CDlgQueryCond(CWnd* parent = nullptr);

    // Edits one cell: item is the view name of the cell's column, text the
    // cell's condition. 1 on OK (text replaced), 0 on cancel.
    int EditCond(const char* item, CString& text);
    // The condition text of the current operator and keys.
    CString MakeCondText();
    // Reads a condition text into operator and keys; 1 when it parsed,
    // otherwise 0 with operator "等しい" and empty keys.
    int ParseCondText(const char* text);
    // One word of a condition text from pos on: 0 keyword, 1 quoted value,
    // -1 neither.
    static int GetToken(const char* text, CString& word, int& pos);
    // Bit 1: starts with "%", bit 2: ends with "%", bit 4: "%" inside.
    static int GetWildcardKind(const CString& value);
    // Sets the field from a view name (field index, no-pattern flag).
    void SetItem(const char* item);

    CEdit m_edKey2;
    CString m_strKey1;
    CString m_strKey2;
    CString m_strItem;
    int m_nField;
    int m_bNoPattern;
    UINT m_nOperator;

protected:
    void ConvertKey(CString& key, int toStored) const;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnOperator(UINT id);
    DECLARE_MESSAGE_MAP()
};
