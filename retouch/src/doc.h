// The editor's document: one image, the drawing objects over it and the
// path it is saved to.
#pragma once
#include <afxwin.h>
#include <afxdocview_.h>

#include "drawobj.h"

class CQVVIEWView;

// The view and the drawing objects reach the document through the CDrawObjDoc side, the framework
// through CDocument.
class CQVVIEWDoc : public CDocument, public CDrawObjDoc {
  DECLARE_DYNCREATE(CQVVIEWDoc)
 public:
  CQVVIEWDoc();
  ~CQVVIEWDoc() override;

  void Serialize(CArchive& ar) override;
  BOOL IsModified() override { return m_bModified; }
  void SetModifiedFlag(BOOL modified = TRUE) override { m_bModified = modified; }
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR path) override;
  BOOL CanCloseFrame(CFrameWnd* frame) override;
  BOOL SaveModified() override;
  // The framework calls this when it opens or closes a document. It is empty because LoadImageFile
  // and the destructor release the image and objects themselves.
  void DeleteContents() override {}

  // CDrawObjDoc
  void InvalidateObject(CDrawObj* obj) override;
  CDrawObjView* GetActiveDrawView() override;
  void AddObject(CDrawObj* obj) override;

  BOOL LoadFromPath(LPCTSTR path);
  void* LoadImageFile(CWnd* owner, LPCTSTR path, BOOL applyOptions);
  int Save();
  int SaveImage(CString& path, void* image);
  void RemoveObject(CDrawObj* obj);
  CDrawObj* ObjectAt(const CPoint& point);
  void PlaceObjects(CDC* dc, CQVVIEWView* view, double zoom, int dx, int dy);
  void DrawObjects(CDC* dc, CQVVIEWView* view);
  CQVVIEWView* FirstView() const;
  void EnablePhotoWindow();
  static void CloseWaitingDialog(HWND wnd);

  // Owned objects in the order they were added.
  CObList m_objects;
  CString m_strImagePath;
  // Owned packed 24-bit DIB without the objects, or null.
  void* m_pImage;
  // Bits per pixel before the conversion to 24; a save sets it to 24.
  int m_nReadDepth;
  // While FALSE, OnOpenDocument checks the file but loads nothing.
  BOOL m_bReady;
  BOOL m_bSaveWithoutAsking;

 protected:
  afx_msg void OnFileOpen();
  afx_msg void OnSaveAndExit();
  afx_msg void OnUpdateSaveAndExit(CCmdUI* pCmdUI);
  afx_msg void OnFileSave();
  DECLARE_MESSAGE_MAP()
};
