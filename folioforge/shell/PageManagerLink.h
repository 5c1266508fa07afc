// What the main frame asks of the page manager bar. The page manager
// registers one link at start-up; without it the frame has no page manager
// bar and its page manager functions do nothing.
#pragma once
#include <afxext.h>
#include <afxwin.h>

class CPageManagerLink {
 public:
  virtual ~CPageManagerLink() {}
  // Creates the bar ("ページ管理", the given id) in the frame; null on failure.
  virtual CControlBar* CreateBar(CFrameWnd* frame, UINT id) = 0;
  // The bar's own sizes under a profile name.
  virtual void LoadSizes(LPCTSTR profile) = 0;
  virtual void SaveSizes(LPCTSTR profile) = 0;
  virtual void SetRedraw(BOOL redraw) = 0;
  virtual int RefreshPageRange(int from, int to) = 0;
  virtual void SyncPageEntries(int page) = 0;
  virtual void Refresh() = 0;
  // Selects a page (numbered from 1), redrawing when asked.
  virtual void SelectPage(int page, BOOL invalidate) = 0;
  // Redraws the page cells (the bar's private message 0x8004).
  virtual void RedrawCells() = 0;
  // Stops the thumbnail loaders, then stores the loading flag.
  virtual void SetLoading(int value) = 0;
  virtual void SetThumbSize(int index) = 0;
  virtual int GetThumbSizeIndex() = 0;
  // A mouse wheel turned over the bar.
  virtual void MouseWheel(UINT flags, short delta, CPoint point) = 0;
};

void SetPageManagerLink(CPageManagerLink* link);
CPageManagerLink* GetPageManagerLink();

class CPageManageCtrlBar;

// The link over the program's page manager bar: the bar works on the
// application's open album and sends the commands it does not answer to
// the main frame.
class CPageManagerBarLink : public CPageManagerLink {
 public:
  CPageManagerBarLink();
  ~CPageManagerBarLink() override;
  CControlBar* CreateBar(CFrameWnd* frame, UINT id) override;
  void LoadSizes(LPCTSTR profile) override;
  void SaveSizes(LPCTSTR profile) override;
  void SetRedraw(BOOL redraw) override;
  int RefreshPageRange(int from, int to) override;
  void SyncPageEntries(int page) override;
  void Refresh() override;
  void SelectPage(int page, BOOL invalidate) override;
  void RedrawCells() override;
  void SetLoading(int value) override;
  void SetThumbSize(int index) override;
  int GetThumbSizeIndex() override;
  void MouseWheel(UINT flags, short delta, CPoint point) override;
  CPageManageCtrlBar* Bar() const { return m_bar; }

 private:
  class CAppPageHost* m_host;
  CPageManageCtrlBar* m_bar = nullptr;
};
