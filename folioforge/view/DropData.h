// Photos dragged from the photo management program: the record of the
// clipboard format "HolloDB DragDrop Picture", and the view's global block
// accessor.
#pragma once
#include <afxwin.h>

#include <vector>

extern const char* const kDropPictureFormat;  // "HolloDB DragDrop Picture"
extern const char* const kDropCabinetFormat;  // "HolloDB DragDrop Cabinet"
// Registers both formats (once per program).
void RegisterDropFormats();
UINT GetDropPictureFormat();
UINT GetDropCabinetFormat();

// The fields of a dropped photo record that the album program reads.
struct DROPPHOTOS {
  long construction = 0;  // -1: the unsorted box
  long box = 0;
  std::vector<long> records;  // photo record numbers in drag order
};

// Reads a dropped record: FALSE unless it holds at least one photo and all
// of its 44-byte entries lie inside the block.
BOOL ReadDropRecord(const void* data, SIZE_T size, DROPPHOTOS& out);
BOOL ReadDropRecord(HGLOBAL hData, DROPPHOTOS& out);

// A global memory block locked for reading; frees it on release when owned.
class CGlobalBlock {
 public:
  CGlobalBlock() {}
  ~CGlobalBlock() { Release(); }
  void Attach(HGLOBAL h, BOOL bOwned = FALSE);
  void Release();
  const void* Data() const { return m_pData; }
  SIZE_T Size() const { return m_hMem ? GlobalSize(m_hMem) : 0; }

  BOOL m_bOwned = FALSE;
  HGLOBAL m_hMem = nullptr;
  void* m_pData = nullptr;

 private:
  CGlobalBlock(const CGlobalBlock&) = delete;
  CGlobalBlock& operator=(const CGlobalBlock&) = delete;
};
