// Cells of the photo list grid copied between photos: the block of copied
// cells, its clipboard format "HolloDB Clipboard Cells" and the kind of a
// grid selection.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>

#include <vector>

class CExGridCtrl;
class CConstruction;

extern UINT g_cfClipboardCells;

class CCellClipboard {
public:
    enum { kEmpty = 0, kCell = 1, kBlock = 2 };

    CCellClipboard() { Clear(); }
    void Clear();
    // The grid's one selection range; 0 (nothing changed) with several.
    int SetFromGrid(CExGridCtrl& grid);
    // Puts the block on the open clipboard; 0 for an empty block.
    int SetClipboard();
    // Reads the block from the open clipboard; 0 when there is none of the
    // format or the block does not hold what its counts claim (the block
    // is then left as it was).
    int GetClipboard();
    // Pastes into the grid by the field rules; con gives the narrowing field.
    int Paste(CExGridCtrl& grid, CConstruction* con);

    // The clipboard bytes: kind, column types and texts as a WORD, a
    // CWordArray and a CStringArray are stored by an archive.
    std::vector<BYTE> ToBytes() const;
    // 0 when the bytes are not a well-formed block; nothing is changed then.
    int FromBytes(const BYTE* data, size_t size);

    // Pastes one value into one cell; 1 when the cell took it.
    static int PasteCell(CExGridCtrl& grid, CConstruction* con, int row, int col, int sourceType, const CString& text);
    // Whether a value of type source may go into a field of type target.
    static bool Compatible(int source, int target);

    WORD m_nKind;
    CWordArray m_types;
    CStringArray m_texts;

private:
    int PasteOne(CExGridCtrl& grid, CConstruction* con);
    int PasteBlock(CExGridCtrl& grid, CConstruction* con);
};

// 0 nothing usable, 1 one data cell, 2 one cell block, 3 whole rows only,
// 4 anything else.
int GetGridSelType(CExGridCtrl& grid);
// The same for ranges as the grid lists them (kind 0 cell, 1 rows,
// 2 columns, 3 block).
struct CGridSelRange;
int ClassifySelection(const std::vector<CGridSelRange>& ranges, int fixedRows, int fixedCols);

// The photo pane's tab control: Ctrl+A/C/V/X become the pane's commands.
void OnTabCtrlKeyDown(UINT nChar);

// The tab control of the photo pane; with the focus on it the pane's
// selection, copy, paste and cut keys still work.
class CViewTabCtrl : public CTabCtrl {
protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};
