// Members of CQvDBMainDoc defined in the command files (doccmd_*.cpp); this
// file is included inside the class.
 public:
  // ---- Delivery and checks --------------------------------------------------------
  int CheckConstructionInfo(CConstruction* pCon, int nPhotoStandard);
  int CheckPhotoInput(int bForDelivery);
  int CheckPhotoDates(int nConditions);
  int m_nDocDeskCon = 0;  // construction last handed to the document program

  // ---- Network users and edit rights -----------------------------------------------
  BOOL IsOtherUserOnCons();

  // ---- Display ---------------------------------------------------------------------
  void ShowToolbarMenu(int nPopup, UINT nCmd);
  CPoint ToolbarMenuPoint(int nPopup, UINT nCmd);
  void SetPhotoSort(LPCTSTR lpszItem, LPCTSTR lpszShown, int nDirection);
  CString m_strSortItem;
  // The int flags carry in-class initialisers because a plain int member is otherwise
  // indeterminate unless a constructor sets it. The CString members around them construct
  // themselves empty.
  int m_bSortDescending = 0;
  int m_bSortChanged = 0;
  CString m_strCdLabelFormat;

  // ---- Image commands ------------------------------------------------------------
  int UpdatePhotoCommand(CCmdUI* pCmdUI, int n, int nCompare);
  // The void* result carries neither a type nor an owner, so a caller has to take its layout, its
  // null case and who frees it from the definition; the compiler checks none of this.
  void* RunEffectDialog(CWnd* pParent, LPCTSTR lpszFile);
  void* RunTrimDialog(CWnd* pParent, LPCTSTR lpszFile);
  void TransformPictures(int nTurns, int bMirror);
  int RunJoinTool(CBCabinet* pCab, long lFirst, long lSecond);
  // A packed DIB is one memory block with the header, the colour table and the pixels in a row.
  // The start of the pixels has to be worked out from the header and the size of the colour table.
  int AddPictureFromBits(void* pPackedDib);
  // Edits a photo in the image editor; 1 when the result became a photo.
  int RunImageEditor(CBCabinet* pCab, long lId);

  // ---- Drawings ------------------------------------------------------------------
  void PreviewDraft(int n);
  int HasDraft(int n);

  // ---- Construction data ---------------------------------------------------------
  int EditBusinessMasterEx();
  BOOL ImportCabFromMaster(CDatabase* pDb);

  // ---- Maintenance ---------------------------------------------------------------
  // The trash box of the construction (the open one when null).
  void EmptyTrash(CConstruction* pCon = nullptr);
  // CExtView::OnUpdateEmptyTrash calls this while a command's state is being updated, so it has to
  // stay quick and must not show anything. That handler passes the construction of the unsorted
  // boxes; with the default null the answer would be about the open construction.
  BOOL HasTrashPictures(CConstruction* pCon = nullptr);
  // Overloads the three-argument CountPicturesByClass of DocDefaults.cpp, which returns one total
  // for a box and the boxes below it. This one returns nothing and hands back two totals through
  // references, so both must be named int variables.
  void CountPicturesByClass(int nCab, int& nConCount, int& nTreeCount, LPCTSTR lpszClass);
  // This file includes nothing itself, so the header that includes it inside the class must have
  // <map> in place before the class begins.
  std::map<long, int> m_mapLastCounts;  // per box, of the last count by class
  // With long& as its argument type, the array's Add takes only a modifiable long variable, not a
  // literal or the result of a cast. CArray<long, long>, as used in CQvDBMainDoc::MovePhotos, is a
  // different type and cannot be passed here.
  void CollectBoxTree(CArray<long, long&>& list, long lCab);
  // Whether files dropped from the shell may be added to the current box
  // (the list read from the drop): not in the file list mode.
  BOOL CanDropFiles(const CStringArray& files);
  // CExtView::GetNextCabID reads direction 0 as forward and any other value as backward; compare
  // the meaning used here with that before handing a direction from one to the other.
  int SelectNextCab(int nDirection, CArray<long, long&>* pIds);
  int HasNextCab(int nDirection);
  int AddPicturesFromDialog();

 protected:
  // MFC calls update handlers again and again, for toolbars when idle and for a menu before it
  // opens, so they must be quick and free of side effects. A frame window also asks them before it
  // routes a menu command, so disabling an item here blocks the command itself.
  afx_msg void OnUpdateOpenIdle(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSearch(CCmdUI* pCmdUI);
  afx_msg void OnUpdateViewList(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpenIdleSorted(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpenIdleFree(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpen(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpenSorted(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNever(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNothing(CCmdUI* pCmdUI);
  afx_msg void OnUpdateViewOkSel(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSelAny(CCmdUI* pCmdUI);

  afx_msg void OnExportPhoto();
  afx_msg void OnExportLib();
  afx_msg void OnInputCheck();
  afx_msg void OnDateCheck();

  afx_msg void OnSecondWindow();
  afx_msg void OnDocDesk();
  afx_msg void OnNxImage();
  afx_msg void OnExplorer();
  afx_msg void OnHomePage();
  // The UINT parameter is the form of a handler mapped for a range of commands: MFC passes the id
  // that was chosen. The manuals use ids 33900 to 33906, and pdprog::ManualPath gives an empty
  // path for any other.
  afx_msg void OnManual(UINT nID);
  afx_msg void OnVirusCheck();
  afx_msg void OnCdrWriter();
  afx_msg void OnCdLabel();
  // The label, virus check and writer dialogs are entries of g_toolDialogs, which may be null. The
  // update handlers are what keeps a command from calling through a null entry, so handler and
  // command must stay paired.
  afx_msg void OnUpdateCdLabel(CCmdUI* pCmdUI);
  afx_msg void OnUpdateVirusCheck(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCdrWriter(CCmdUI* pCmdUI);

  afx_msg void OnNetUsers();
  afx_msg void OnUpdateNetUsers(CCmdUI* pCmdUI);
  afx_msg void OnEditRight();
  afx_msg void OnUpdateEditRight(CCmdUI* pCmdUI);

  afx_msg void OnViewFileList();
  afx_msg void OnViewCard();
  afx_msg void OnUpdateViewCard(CCmdUI* pCmdUI);
  afx_msg void OnSlideShow();
  afx_msg void OnUpdateSlideShow(CCmdUI* pCmdUI);
  afx_msg void OnFullScreen();
  afx_msg void OnUpdateFullScreen(CCmdUI* pCmdUI);
  afx_msg void OnFullScreenDraft();
  afx_msg void OnUpdateFullScreenDraft(CCmdUI* pCmdUI);
  afx_msg void OnDeliveryDrop();
  afx_msg void OnViewModeDrop();
  afx_msg void OnRotateDrop();
  afx_msg void OnFlipDrop();
  afx_msg void OnUpdateRule01(CCmdUI* pCmdUI);
  afx_msg void OnSelectAll();
  afx_msg void OnUpdateSelectAll(CCmdUI* pCmdUI);
  afx_msg void OnMarkJump();
  afx_msg void OnUpdateMarkJump(CCmdUI* pCmdUI);
  afx_msg void OnReloadThumbs();
  afx_msg void OnUpdateReloadThumbs(CCmdUI* pCmdUI);
  afx_msg void OnReloadBox();
  afx_msg void OnUpdateReloadBox(CCmdUI* pCmdUI);
  afx_msg void OnBackImage();
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  afx_msg void OnUpdateFilePrint(CCmdUI* pCmdUI);
  // An ordinary member and not a message handler: a plain command entry has no argument to pass
  // for print, so a handler has to call this with the value.
  void RunPrint(int print);
  afx_msg void OnOptions();
  afx_msg void OnUpdateOptions(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditCopyCut(CCmdUI* pCmdUI);

  afx_msg void OnEffect();
  afx_msg void OnTrim();
  afx_msg void OnImageEdit();
  afx_msg void OnUpdatePhotoEdit1(CCmdUI* pCmdUI);
  afx_msg void OnRotateRight();
  afx_msg void OnRotateLeft();
  afx_msg void OnRotate180();
  afx_msg void OnMirrorLR();
  afx_msg void OnMirrorTB();
  afx_msg void OnUpdateTransform(CCmdUI* pCmdUI);
  afx_msg void OnJpegConv();
  afx_msg void OnResize();
  afx_msg void OnUpdateConvert(CCmdUI* pCmdUI);
  afx_msg void OnJoin();
  afx_msg void OnUpdateJoin(CCmdUI* pCmdUI);
  afx_msg void OnCompare();
  afx_msg void OnUpdateCompare(CCmdUI* pCmdUI);
  afx_msg void OnPasteClipboard();
  afx_msg void OnUpdatePasteClipboard(CCmdUI* pCmdUI);

  afx_msg void OnLinkDraft();
  afx_msg void OnUpdateLinkDraft(CCmdUI* pCmdUI);
  afx_msg void OnRegisterDraft();
  afx_msg void OnUpdateRegisterDraft(CCmdUI* pCmdUI);
  afx_msg void OnPreviewPhoto();
  afx_msg void OnUpdatePreviewPhoto(CCmdUI* pCmdUI);
  afx_msg void OnPreviewDraft(UINT nID);
  afx_msg void OnUpdatePreviewDraft(CCmdUI* pCmdUI);
  afx_msg void OnDraftEffect();
  afx_msg void OnDraftTrim();
  afx_msg void OnUpdateDraftEffect(CCmdUI* pCmdUI);
  afx_msg void OnOutputDrafts();

  afx_msg void OnBackup();
  afx_msg void OnUpdateBackup(CCmdUI* pCmdUI);
  afx_msg void OnRestore();
  afx_msg void OnUpdateRestore(CCmdUI* pCmdUI);
  afx_msg void OnBoxExport();
  afx_msg void OnUpdateBoxExport(CCmdUI* pCmdUI);
  afx_msg void OnBoxImport();
  afx_msg void OnUpdateBoxImport(CCmdUI* pCmdUI);
  afx_msg void OnImportMerge();
  afx_msg void OnImportBackup();
  afx_msg void OnUpdateImportInto(CCmdUI* pCmdUI);
  afx_msg void OnImportXml();
  afx_msg void OnUpdateImportXml(CCmdUI* pCmdUI);
  afx_msg void OnImportXmlNew();
  afx_msg void OnUpdateImportXmlNew(CCmdUI* pCmdUI);
  afx_msg void OnEditMaster();
  afx_msg void OnUpdateEditMaster(CCmdUI* pCmdUI);
  afx_msg void OnMasterCsv();
  afx_msg void OnCsvCab();
  afx_msg void OnCsvCons();
  afx_msg void OnCsvPic();
  afx_msg void OnUpdateCsvCab(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCsvCons(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCsvPic(CCmdUI* pCmdUI);
  afx_msg void OnMoveDataFolder();

  afx_msg void OnEmptyTrash();
  afx_msg void OnUpdateEmptyTrash(CCmdUI* pCmdUI);
  afx_msg void OnAddPicture();
  afx_msg void OnUpdateAddPicture(CCmdUI* pCmdUI);
  afx_msg void OnShowAddDialog();
  afx_msg void OnBatchUpdate();
  afx_msg void OnUpdateBatchUpdate(CCmdUI* pCmdUI);
  afx_msg void OnForceCopy();
  afx_msg void OnOutputSelected();
  afx_msg void OnOutputSearched();
  afx_msg void OnUpdateOutputSearched(CCmdUI* pCmdUI);
  afx_msg void OnMultiCabAdd();
  afx_msg void OnUpdateMultiCabAdd(CCmdUI* pCmdUI);

 private:
  // From here on the members are private, and the access stays so after the include. Whatever
  // follows the include in the class needs its own access label.
  void RunDeliveryExport(int nKind);
  int DocumentsCheck(CConstruction* con);
  void OutputPictures(int nMode);
  int ImportInto(int nWhich);
  // bInputCheck: the program opens on the input check's findings.
  void StartDocDesk(int bInputCheck = 0);
