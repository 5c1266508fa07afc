// Synchronisation objects over the platform's mutexes, semaphores, events
// and critical sections.
#include <afxmt.h>

#include <vector>

// Puts kernel mutexes, semaphores and events, plus process-local critical sections, behind one
// Lock/Unlock interface, with holders that lock one object or several. The kernel-backed
// constructors store a handle in m_hObject, which the base destructor closes; a critical section
// leaves it NULL and works on m_sect. CSingleLock forwards to the object's own Lock, whereas
// CMultiLock gives the raw handles to one joint wait and records per object what it holds. Neither
// holder owns the objects it points to, so they must outlive it.
IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CSyncObject::CSyncObject(LPCTSTR pstrName) : m_hObject(NULL), m_strName(pstrName) {}

CSyncObject::~CSyncObject() {
  // NULL for a critical section, and also when a derived constructor throws because creation
  // failed: this destructor still runs then.
  if (m_hObject != NULL) {
    ::CloseHandle(m_hObject);
    m_hObject = NULL;
  }
}

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCTSTR pstrName, _SECURITY_ATTRIBUTES* lpsaAttributes)
    : CSyncObject(pstrName) {
  m_hObject = ::CreateSemaphore(lpsaAttributes, lInitialCount, lMaxCount, pstrName);
  if (m_hObject == NULL) AfxThrowResourceException();
}

CSemaphore::~CSemaphore() = default;

BOOL CSemaphore::Lock(DWORD dwTimeout) {
  DWORD dwRet = ::WaitForSingleObject(m_hObject, dwTimeout);
  return dwRet == WAIT_OBJECT_0 || dwRet == WAIT_ABANDONED;
}

BOOL CSemaphore::Unlock() { return Unlock(1, NULL); }

// If adding lCount would pass the maximum set at creation, the call fails and the count stays as
// it was.
BOOL CSemaphore::Unlock(LONG lCount, LPLONG lpPrevCount) { return ::ReleaseSemaphore(m_hObject, lCount, lpPrevCount); }

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR pstrName, _SECURITY_ATTRIBUTES* lpsaAttribute) : CSyncObject(pstrName) {
  m_hObject = ::CreateMutex(lpsaAttribute, bInitiallyOwn, pstrName);
  if (m_hObject == NULL) AfxThrowResourceException();
}

CMutex::~CMutex() = default;

BOOL CMutex::Lock(DWORD dwTimeout) {
  DWORD dwRet = ::WaitForSingleObject(m_hObject, dwTimeout);
  // A mutex whose owning thread ended without releasing it still passes to this caller, so it
  // counts as locked, though the data it guards may be half updated.
  return dwRet == WAIT_OBJECT_0 || dwRet == WAIT_ABANDONED;
}

BOOL CMutex::Unlock() { return ::ReleaseMutex(m_hObject); }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR pstrName, _SECURITY_ATTRIBUTES* lpsaAttribute)
    : CSyncObject(pstrName) {
  // bInitiallyOwn serves as the initial signalled state: TRUE lets a first wait through at once.
  m_hObject = ::CreateEvent(lpsaAttribute, bManualReset, bInitiallyOwn, pstrName);
  if (m_hObject == NULL) AfxThrowResourceException();
}

CEvent::~CEvent() = default;

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }
// Succeeds without signalling, so a holder can clear its flag; waking waiters takes SetEvent.
BOOL CEvent::Unlock() { return TRUE; }

BOOL CEvent::Lock(DWORD dwTimeout) {
  DWORD dwRet = ::WaitForSingleObject(m_hObject, dwTimeout);
  return dwRet == WAIT_OBJECT_0 || dwRet == WAIT_ABANDONED;
}

CCriticalSection::CCriticalSection() : CSyncObject(NULL) { ::InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock(DWORD dwTimeout) {
  if (dwTimeout == INFINITE) {
    ::EnterCriticalSection(&m_sect);
    return TRUE;
  }
  DWORD dwStart = ::GetTickCount();
  for (;;) {
    if (::TryEnterCriticalSection(&m_sect)) return TRUE;
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    // A timeout of 0 tries once and gives up.
    if (::GetTickCount() - dwStart >= dwTimeout) return FALSE;
    ::Sleep(1);
  }
}

BOOL CCriticalSection::Unlock() {
  ::LeaveCriticalSection(&m_sect);
  return TRUE;
}

// ---------------------------------------------------------------------------

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : NULL), m_bAcquired(FALSE) {
  if (bInitialLock) Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut) {
  // A repeated Lock does not nest, so a single Unlock balances it.
  if (m_pObject == NULL || m_bAcquired) return m_bAcquired;
  m_bAcquired = m_pObject->Lock(dwTimeOut);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
  // A failed release leaves the flag set, so Unlock can be tried again.
  if (m_bAcquired && m_pObject != NULL) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lpPrevCount) {
  if (m_bAcquired && m_pObject != NULL) m_bAcquired = !m_pObject->Unlock(lCount, lpPrevCount);
  return !m_bAcquired;
}

CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(new CSyncObject*[dwCount ? dwCount : 1]), m_dwCount(dwCount), m_bLockedArray(new BOOL[dwCount ? dwCount : 1]) {
  for (DWORD i = 0; i < dwCount; i++) {
    m_ppObjectArray[i] = ppObjects[i];
    m_bLockedArray[i] = FALSE;
  }
  if (bInitialLock) Lock();
}

CMultiLock::~CMultiLock() {
  // Must come before the deletes, since it reads both arrays.
  Unlock();
  delete[] m_ppObjectArray;
  delete[] m_bLockedArray;
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD) {
  std::vector<HANDLE> handles(m_dwCount);
  for (DWORD i = 0; i < m_dwCount; i++) {
    handles[i] = m_ppObjectArray[i]->m_hObject;
    if (handles[i] == NULL) return WAIT_FAILED;  // critical sections cannot be waited on together
  }
  DWORD dwResult = ::WaitForMultipleObjects(m_dwCount, handles.data(), bWaitForAll, dwTimeOut);
  // Stays -1 on timeout or failure, so nothing is marked as held. With three objects,
  // WAIT_ABANDONED_0 + 2 gives index 2, which is held too.
  DWORD dwIndex = (DWORD)-1;
  if (dwResult < WAIT_OBJECT_0 + m_dwCount)
    dwIndex = dwResult - WAIT_OBJECT_0;
  else if (dwResult >= WAIT_ABANDONED_0 && dwResult < WAIT_ABANDONED_0 + m_dwCount)
    dwIndex = dwResult - WAIT_ABANDONED_0;
  if (dwIndex != (DWORD)-1) {
    if (bWaitForAll) {
      // A successful wait for all acquires the whole set, whichever index came back.
      for (DWORD i = 0; i < m_dwCount; i++) m_bLockedArray[i] = TRUE;
    } else {
      m_bLockedArray[dwIndex] = TRUE;
    }
  }
  return dwResult;
}

BOOL CMultiLock::Unlock() {
  for (DWORD i = 0; i < m_dwCount; i++)
    if (m_bLockedArray[i]) m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
  return TRUE;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lpPrevCount) {
  BOOL bGotOne = FALSE;
  for (DWORD i = 0; i < m_dwCount; i++) {
    // Only semaphores take a release count; other held objects stay locked.
    if (m_bLockedArray[i] && m_ppObjectArray[i]->IsKindOf(RUNTIME_CLASS(CSemaphore))) {
      m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock(lCount, lpPrevCount);
      bGotOne = TRUE;
    }
  }
  return bGotOne;
}

BOOL CMultiLock::IsLocked(DWORD dwObject) { return dwObject < m_dwCount && m_bLockedArray[dwObject]; }
