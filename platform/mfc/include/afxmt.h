// Synchronisation objects: mutexes (named ones are shared between
// processes), semaphores, events, critical sections and the lock helpers.
#pragma once

#include <afx.h>

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif

struct _SECURITY_ATTRIBUTES;

class CSyncObject : public CObject {
  DECLARE_DYNAMIC(CSyncObject)
 public:
  explicit CSyncObject(LPCTSTR pstrName);
  ~CSyncObject() override;

  // A handle for the platform's wait functions where the object has one.
  HANDLE m_hObject;
  operator HANDLE() const { return m_hObject; }

  virtual BOOL Lock(DWORD dwTimeout = INFINITE) = 0;
  virtual BOOL Unlock() = 0;
  virtual BOOL Unlock(LONG lCount, LPLONG lpPrevCount = NULL) { return TRUE; }

 protected:
  CString m_strName;
};

class CSemaphore : public CSyncObject {
  DECLARE_DYNAMIC(CSemaphore)
 public:
  CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCTSTR pstrName = NULL, _SECURITY_ATTRIBUTES* lpsaAttributes = NULL);
  ~CSemaphore() override;
  BOOL Lock(DWORD dwTimeout = INFINITE) override;
  BOOL Unlock() override;
  BOOL Unlock(LONG lCount, LPLONG lprevCount = NULL) override;
};

class CMutex : public CSyncObject {
  DECLARE_DYNAMIC(CMutex)
 public:
  // With a name the mutex is shared by every process that opens the same
  // name ("Local\..." or "Global\..." or plain), through the platform's
  // named mutexes; it is released when its owner process ends.
  CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR lpszName = NULL, _SECURITY_ATTRIBUTES* lpsaAttribute = NULL);
  ~CMutex() override;
  BOOL Lock(DWORD dwTimeout = INFINITE) override;
  BOOL Unlock() override;
};

class CEvent : public CSyncObject {
  DECLARE_DYNAMIC(CEvent)
 public:
  CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = NULL, _SECURITY_ATTRIBUTES* lpsaAttribute = NULL);
  ~CEvent() override;
  BOOL SetEvent();
  BOOL PulseEvent();
  BOOL ResetEvent();
  BOOL Unlock() override;
  BOOL Lock(DWORD dwTimeout = INFINITE) override;
};

class CCriticalSection : public CSyncObject {
  DECLARE_DYNAMIC(CCriticalSection)
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  BOOL Unlock() override;
  BOOL Lock() { return Lock(INFINITE); }
  BOOL Lock(DWORD dwTimeout) override;

  operator CRITICAL_SECTION*() { return &m_sect; }
  CRITICAL_SECTION m_sect;
};

class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
  ~CSingleLock() { Unlock(); }
  BOOL Lock(DWORD dwTimeOut = INFINITE);
  BOOL Unlock();
  BOOL Unlock(LONG lCount, LPLONG lPrevCount = NULL);
  BOOL IsLocked() { return m_bAcquired; }

 protected:
  CSyncObject* m_pObject;
  HANDLE m_hObject;
  BOOL m_bAcquired;
};

#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#endif

class CMultiLock {
 public:
  CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock = FALSE);
  ~CMultiLock();
  // Waits for all objects (bWaitForAll) or any one; returns WAIT_OBJECT_0 + i
  // of the object taken (the first when all were taken) or WAIT_TIMEOUT.
  DWORD Lock(DWORD dwTimeOut = INFINITE, BOOL bWaitForAll = TRUE, DWORD dwWakeMask = 0);
  BOOL Unlock();
  BOOL Unlock(LONG lCount, LPLONG lPrevCount = NULL);
  BOOL IsLocked(DWORD dwItem);

 protected:
  CSyncObject** m_ppObjectArray;
  DWORD m_dwCount;
  BOOL* m_bLockedArray;
};
