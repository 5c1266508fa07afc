// Archives in the class library's format: the first byte picks what the
// archive is read into (any object, the collections, strings), the rest is
// the archive. Objects read are freed afterwards; collections do not own them.
#include "harness.h"

#include <afx.h>
#include <afxcoll.h>

#include <functional>
#include <set>

namespace {
std::set<CObject*> g_read;

void Keep(CObject* o) {
  if (o) g_read.insert(o);
}

// Keeps a collection's objects for freeing when the read ends, also when the
// archive ends halfway through it.
struct KeepAll {
  std::function<void()> keep;
  ~KeepAll() { keep(); }
};

void FreeRead() {
  for (CObject* o : g_read) delete o;
  g_read.clear();
}

void ReadFrom(CArchive& ar, int what) {
  switch (what) {
    case 0: {
      CObject* o = nullptr;
      ar >> o;
      Keep(o);
      break;
    }
    case 1: {
      CObList list;
      KeepAll keep{[&] {
        for (POSITION p = list.GetHeadPosition(); p;) Keep(list.GetNext(p));
      }};
      list.Serialize(ar);
      break;
    }
    case 2: {
      CObArray array;
      KeepAll keep{[&] {
        for (INT_PTR i = 0; i < array.GetSize(); ++i) Keep(array[i]);
      }};
      array.Serialize(ar);
      break;
    }
    case 3: { CStringArray a; a.Serialize(ar); break; }
    case 4: { CStringList a; a.Serialize(ar); break; }
    case 5: { CByteArray a; a.Serialize(ar); break; }
    case 6: { CWordArray a; a.Serialize(ar); break; }
    case 7: { CDWordArray a; a.Serialize(ar); break; }
    case 8: { CMapStringToString m; m.Serialize(ar); break; }
    case 9: {
      CMapStringToOb m;
      m.Serialize(ar);
      CString key;
      CObject* o = nullptr;
      for (POSITION p = m.GetStartPosition(); p;) {
        m.GetNextAssoc(p, key, o);
        Keep(o);
      }
      break;
    }
    case 10: {
      CString s;
      while (true) {
        ar >> s;
        DWORD n = ar.ReadCount();
        (void)n;
      }
    }
    default: {
      // A typed read: the class the caller expects must be what is read.
      CObject* o = ar.ReadObject(RUNTIME_CLASS(CStringArray));
      Keep(o);
      break;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CMemFile file(const_cast<BYTE*>(data + 1), (UINT)(size - 1));
  try {
    CArchive ar(&file, CArchive::load);
    ReadFrom(ar, data[0] % 12);
  } catch (CException* e) {
    e->Delete();
  }
  FreeRead();
  return 0;
}
