// The slide show over the pictures of an album: the list of pictures in
// album order, the position with its steps and repetition, the keys and the
// timer, and the text that names the picture on show. The window that shows
// the pictures full screen drives this state.
#pragma once
#include <afxwin.h>

#include <functional>
#include <vector>

class CPageListObject;

struct SLIDEENTRY {
  int page = 0;
  int card = 0;
  short object = 0;
  CString imagePath;
  CString registeredFile;
  BOOL isDrawing = FALSE;
  CString drawingCaption;
};

class CSlidePageList {
 public:
  // Every picture object with an image path, page by page, card by card,
  // object by object. Returns 0.
  int Build(const CPageListObject& pages);
  std::vector<SLIDEENTRY> m_entries;
};

struct SlideSettings {
  int mode = 1;  // 0 manual, 1 automatic
  BOOL repeat = FALSE;
  int interval = 5;
  // "SlideMode", "SlideRepeat", "SlideInterval" of the section "Env".
  void Load(const std::function<int(const char*, int)>& read);
  void Save(const std::function<void(const char*, int)>& write) const;
  // The interval as the settings dialog takes it: 1..30 seconds.
  static int ClampInterval(int seconds);
};

class CAlbumSlideShow {
 public:
  enum Action { NONE, STEPPED, END };
  // What the window does after a key: NONE when the key is not the show's
  // (normal dialog processing), STEPPED, or END when a step ran past an end.
  Action OnKey(UINT vk);
  // Timer tick in automatic mode: FALSE when the show turned manual on its
  // last picture (the settings are then saved once).
  BOOL OnTimer();
  BOOL ShowNext();
  BOOL ShowPrev();
  Action First();
  Action Last();
  // Starts at a picture: FALSE when it is not in the list.
  BOOL StartAt(int page, int card, int object);
  CString GetWindowText() const;
  const SLIDEENTRY* Current() const;

  std::vector<SLIDEENTRY> m_entries;
  int m_pos = -1;
  int m_mode = 0;
  BOOL m_repeat = TRUE;
  int m_interval = 5;
  BOOL m_fromPicture = FALSE;
  // Loads and shows the picture at the position (set by the window).
  std::function<void(const SLIDEENTRY&)> show;
  // Saves the settings (set by the window).
  std::function<void()> saveSettings;
};
