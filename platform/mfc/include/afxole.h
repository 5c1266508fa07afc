// Drag and drop between windows: data sources, the data object a drop
// target reads, drop sources and drop targets, as the class library offers
// them. Data travels in global memory blocks by clipboard format; across
// processes a registered format "name" travels as "application/x-nx-name"
// and CF_HDROP as a list of file URIs. Under the test hook a drag is
// answered by the script (AfxTestHook::AnswerDragDrop) instead of the mouse.
#pragma once
#include <afxwin.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMimeData;

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#ifndef CLIPFORMAT_DEFINED
#define CLIPFORMAT_DEFINED
typedef WORD CLIPFORMAT;
#endif
typedef LONG SCODE;
#define DRAGDROP_S_DROP 0x00040100L
#define DRAGDROP_S_CANCEL 0x00040101L
#define DRAGDROP_S_USEDEFAULTCURSORS 0x00040102L

class COleDropSource;

// What a drop target reads: the data of the drag, by format.
class COleDataObject {
 public:
  // Where the data of a drag come from (the framework's side).
  struct Source {
    virtual ~Source() {}
    virtual bool Has(UINT cf) const = 0;
    virtual bool Get(UINT cf, std::string& bytes) const = 0;
  };
  COleDataObject() : m_pSource(nullptr) {}
  explicit COleDataObject(const Source* source) : m_pSource(source) {}
  BOOL IsDataAvailable(CLIPFORMAT cfFormat, void* lpFormatEtc = nullptr);
  // A new block holding the data; the caller frees it. Null when the format
  // is not offered.
  HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, void* lpFormatEtc = nullptr);
  // Reads the data of a drag as the desktop delivers it, from this or
  // another process (a registered format by its name, files by their URLs);
  // the caller keeps the data alive while the object reads them.
  void AttachMimeData(const QMimeData* pData);
  void Release();

 private:
  const Source* m_pSource;
  std::shared_ptr<Source> m_pOwned;
};

class COleDataSource : public CCmdTarget {
 public:
  COleDataSource() {}
  ~COleDataSource() override {}
  // The data source takes the block (and frees it).
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, void* lpFormatEtc = nullptr);
  void Empty() { m_data.clear(); }
  // Runs the drag until the drop or its cancellation; the effect the target
  // reported, DROPEFFECT_NONE when nothing was dropped.
  DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);
  const std::vector<std::pair<UINT, std::string>>& Data() const { return m_data; }
  // The data as a drag hands them to the desktop, which carries them to
  // any process: a registered format "name" as "application/x-nx-name" with
  // the block's bytes, CF_HDROP as the files' URLs, CF_TEXT as text. The
  // caller owns the result.
  QMimeData* CreateMimeData() const;
  // The local files (UTF-8 paths) a CF_HDROP block names, in order; names
  // are read only inside the block, whatever its header claims.
  static std::vector<std::string> FilesOfDropBlock(HGLOBAL hGlobal);

 private:
  std::vector<std::pair<UINT, std::string>> m_data;
};

class COleDropSource : public CCmdTarget {
 public:
  COleDropSource() {}
  ~COleDropSource() override {}
  virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
  // The cursor of an effect: DRAGDROP_S_USEDEFAULTCURSORS, or S_OK after
  // the source set a cursor of its own.
  virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
  virtual BOOL OnBeginDrag(CWnd* pWnd);
};

class COleDropTarget : public CCmdTarget {
 public:
  COleDropTarget();
  ~COleDropTarget() override;
  BOOL Register(CWnd* pWnd);
  void Revoke();
  CWnd* GetWindow() const { return m_pWnd; }
  virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
  // -1: not handled here, OnDrop runs.
  virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);
  virtual void OnDragLeave(CWnd* pWnd);
  // The target registered on a window, or null.
  static COleDropTarget* FromWindow(HWND hWnd);

 private:
  CWnd* m_pWnd;
  HWND m_hWnd;
  void* m_pFilter;
};

// What the last drag of this program offered: its files as local paths, and
// the URI list as other programs receive it.
struct AfxDragRecord {
  std::vector<std::string> files;
  std::string uriList;
  int drags = 0;
};
const AfxDragRecord& AfxGetLastDrag();
