// The viewer's document: the loaded delivery, the photo classes, the photo
// box tree's per-box photo lists and the print settings.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <map>
#include <memory>
#include <vector>

#include "DeliveryData.h"
#include "ViewerPrint.h"

class CDb3XmlView;
class CScopeTabView;

// Files of the photos shown, opened once per box.
class CPhotoFileCache {
 public:
  struct Entry {
    CString path;
    int photo;
  };
  // The entry of a photo; made when its file opens, else none.
  const Entry* Get(LPCTSTR path, int photo, int key = 0);
  void Clear() { m_entries.clear(); }
  int m_nKey = 0;
  int m_nDecodeSize = 360;

 private:
  std::vector<Entry> m_entries;
};

// Filter of the boxes' photos (the left pane's filter tabs).
struct CBoxFilter {
  int mode = 0;  // 0 none, 1 shooting location, 2 key photos
  CString item;
  CString value;
  BOOL Passes(int photo) const;
};

class CDb3XmlDoc : public CDocument {
  DECLARE_DYNCREATE(CDb3XmlDoc)
 public:
  CDb3XmlDoc();
  ~CDb3XmlDoc() override;

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL IsModified() override { return m_bModifiedFlag; }
  void SetModifiedFlag(BOOL bModified = TRUE) override { m_bModifiedFlag = bModified; }

  CDb3XmlView* GetThumbView();
  CScopeTabView* GetLeftView();
  CTreeCtrl* GetTree();

  // Loads (or, keeping the model, rebuilds the tree of) the delivery.
  BOOL OpenDelivery(LPCTSTR path, int range, BOOL keep);
  // Builds or refreshes the box tree; the number of photos placed.
  int BuildBoxTree(CTreeCtrl& tree, int range, BOOL keep);
  void UpdateBoxCaptions();
  void UpdateBoxCaptions(CTreeCtrl& tree);
  void UpdateBoxIcon(HTREEITEM node);
  void UpdateBoxIcon(CTreeCtrl& tree, HTREEITEM node);
  // A box's photos of a class into list; the number of its own photos.
  int CollectBoxPhotos(HTREEITEM node, std::vector<int>& list, int cls) const;
  int CountSelectedBox();
  void AddBoxPhoto(HTREEITEM node, int photo, int below);
  void ClearBoxMaps();
  CString BareName(HTREEITEM node) const;
  void EmptyAll();
  void BuildClassList(int variant) { Model().BuildClassList(variant); }

  CDeliveryData m_data;
  CString m_strXmlPath;
  HTREEITEM m_hSelBox = nullptr;
  int m_nOwnCount = 0, m_nTotalCount = 0;
  int m_nCurClass = 0;
  int m_nTreeDspMode = 0;
  int m_nSokutenTab = 1;
  CBoxFilter m_filter;
  std::map<HTREEITEM, std::vector<std::vector<int>>> m_own, m_below;
  std::map<HTREEITEM, CString> m_names;
  BOOL m_bModifiedFlag = FALSE;
  // The tree the document builds when it has no left view (tests, tools).
  CTreeCtrl* m_pTreeOverride = nullptr;

  // Print settings while the document is open.
  CPrintPictData m_printPict;
  CPrintImageData m_printImage;
  CPrintInfoData m_printInfo;
  CPrintSettings m_printSettings;
  CDeliveryPhotos m_printSource{this};

  // Commands.
  afx_msg void OnFileOpen();
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  afx_msg void OnUpdateLoaded(CCmdUI* pCmdUI);
  afx_msg void OnDisplayMode(UINT nID);
  afx_msg void OnUpdateDisplayMode(CCmdUI* pCmdUI);
  afx_msg void OnPageUp();
  afx_msg void OnPageDown();
  afx_msg void OnUpdatePageUp(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePageDown(CCmdUI* pCmdUI);
  afx_msg void OnPhotoInfo();
  afx_msg void OnUpdatePhotoInfo(CCmdUI* pCmdUI);
  afx_msg void OnRefDrawing();
  afx_msg void OnUpdateRefDrawing(CCmdUI* pCmdUI);
  afx_msg void OnInfoDisp();
  afx_msg void OnUpdateInfoDisp(CCmdUI* pCmdUI);
  afx_msg void OnFileProperty();
  afx_msg void OnUpdateFileProperty(CCmdUI* pCmdUI);
  afx_msg void OnRotate(UINT nID);
  afx_msg void OnOptions();
  void Rotate(int quarterTurns);
  DECLARE_MESSAGE_MAP()
};

// An extension exactly ".xml" or ".XML".
BOOL IsXmlFileName(LPCTSTR path);

// The names of the boxes that hold a photo, from the top: 工種, 種別, 細別
// and the repetitions of 工種区分予備, at most six; an empty value ends the
// path.
std::vector<CString> PhotoBoxPath(CPhotoRecord* photo);
