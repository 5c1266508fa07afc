#include "SlideShow.h"

#include <algorithm>

#include "AlbumObjects.h"
#include "PageList.h"

int CSlidePageList::Build(const CPageListObject& pages) {
  m_entries.clear();
  for (int p = 0; p < pages.GetCount(); ++p) {
    CPageObject* page = pages.GetPage(p);
    if (!page) continue;
    for (int c = 0; c < page->GetCount(); ++c) {
      CCardObject* card = page->GetCard(c);
      if (!card) continue;
      for (int o = 0; o < card->GetCount(); ++o) {
        CComDataObject* obj = card->GetObject(o);
        if (!obj || obj->GetType() != OBJ_PHOTO) continue;
        CPictureObject* pic = (CPictureObject*)obj;
        if (pic->m_path.IsEmpty()) continue;
        SLIDEENTRY e;
        e.page = p;
        e.card = c;
        e.object = (short)pic->GetNumber();
        e.imagePath = pic->m_path;
        e.registeredFile = pic->m_sourceFile.IsEmpty() ? pic->m_path : pic->m_sourceFile;
        e.isDrawing = !pic->m_drawingKey.IsEmpty();
        e.drawingCaption = e.isDrawing ? pic->m_drawingTitle : CString();
        m_entries.push_back(e);
      }
    }
  }
  return 0;
}

int SlideSettings::ClampInterval(int seconds) { return std::min(30, std::max(1, seconds)); }

void SlideSettings::Load(const std::function<int(const char*, int)>& read) {
  mode = read("SlideMode", 1) ? 1 : 0;
  repeat = read("SlideRepeat", 0) != 0;
  interval = read("SlideInterval", 5);
}

void SlideSettings::Save(const std::function<void(const char*, int)>& write) const {
  write("SlideMode", mode);
  write("SlideRepeat", repeat ? 1 : 0);
  write("SlideInterval", interval);
}

const SLIDEENTRY* CAlbumSlideShow::Current() const {
  return m_pos >= 0 && m_pos < (int)m_entries.size() ? &m_entries[m_pos] : nullptr;
}

BOOL CAlbumSlideShow::ShowNext() {
  int n = (int)m_entries.size();
  int was = m_pos;
  if (++m_pos >= n) {
    if (!m_repeat || n == 0) {
      m_pos = was;
      return FALSE;
    }
    m_pos = 0;
  }
  if (show) show(m_entries[m_pos]);
  return TRUE;
}

BOOL CAlbumSlideShow::ShowPrev() {
  int n = (int)m_entries.size();
  if (--m_pos < 0) {
    if (!m_repeat || n == 0) {
      m_pos = -1;
      return FALSE;
    }
    m_pos = n - 1;
  }
  if (show) show(m_entries[m_pos]);
  return TRUE;
}

CAlbumSlideShow::Action CAlbumSlideShow::First() {
  m_pos = -1;
  return ShowNext() ? STEPPED : END;
}

CAlbumSlideShow::Action CAlbumSlideShow::Last() {
  m_pos = (int)m_entries.size() - 2;
  return ShowNext() ? STEPPED : END;
}

CAlbumSlideShow::Action CAlbumSlideShow::OnKey(UINT vk) {
  if (m_mode != 0) return NONE;
  switch (vk) {
    case VK_BACK: case VK_PRIOR: case VK_LEFT: case VK_UP:
      return ShowPrev() ? STEPPED : END;
    case VK_RETURN: case VK_SPACE: case VK_NEXT: case VK_RIGHT: case VK_DOWN:
      return ShowNext() ? STEPPED : END;
    case VK_HOME: return First();
    case VK_END: return Last();
    default: return NONE;
  }
}

BOOL CAlbumSlideShow::OnTimer() {
  if (ShowNext()) return TRUE;
  if (!m_fromPicture && saveSettings) saveSettings();
  m_fromPicture = TRUE;
  m_mode = 0;
  return FALSE;
}

BOOL CAlbumSlideShow::StartAt(int page, int card, int object) {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const SLIDEENTRY& e = m_entries[i];
    if (e.page == page && e.card == card && e.object == object) {
      m_pos = (int)i - 1;
      m_fromPicture = TRUE;
      return TRUE;
    }
  }
  return FALSE;
}

CString CAlbumSlideShow::GetWindowText() const {
  const SLIDEENTRY* e = Current();
  CString text;
  if (!e) return text;
  if (e->isDrawing) {
    CString name = e->registeredFile;
    int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (cut >= 0) name = name.Mid(cut + 1);
    text.Format("%d ページ, カード %d, %s, %s, (%d / %d)", e->page + 1, e->card + 1, (LPCSTR)name,
                (LPCSTR)e->drawingCaption, m_pos + 1, (int)m_entries.size());
  } else {
    text.Format("%d ページ, カード %d, %s, (%d / %d)", e->page + 1, e->card + 1, (LPCSTR)e->registeredFile, m_pos + 1,
                (int)m_entries.size());
  }
  return text;
}
