// Synchronisation objects and their lock helpers.
#include <afxmt.h>
#include <gtest/gtest.h>

#include <thread>

TEST(Sync, EventsSemaphoresAndLocks) {
  CEvent ev(FALSE, TRUE);  // manual reset, not signalled
  EXPECT_FALSE(ev.Lock(0));
  std::thread t([&] { ev.SetEvent(); });
  EXPECT_TRUE(ev.Lock(5000));
  t.join();
  EXPECT_TRUE(ev.Lock(0));  // stays signalled until reset
  ev.ResetEvent();
  EXPECT_FALSE(ev.Lock(0));

  CSemaphore sem(2, 2);
  // a and b take both counts while being constructed; c is built unlocked, so its later Lock(0)
  // can fail without waiting.
  CSingleLock a(&sem, TRUE), b(&sem, TRUE), c(&sem);
  EXPECT_TRUE(a.IsLocked());
  EXPECT_TRUE(b.IsLocked());
  EXPECT_FALSE(c.Lock(0));
  EXPECT_TRUE(a.Unlock());
  EXPECT_TRUE(c.Lock(0));

  CCriticalSection cs;
  {
    CSingleLock lock(&cs, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    bool bOtherGot = true;
    // A critical section lets its owning thread enter again, so only another thread can show that
    // it is held.
    std::thread other([&] { bOtherGot = cs.Lock(10); if (bOtherGot) cs.Unlock(); });
    other.join();
    EXPECT_FALSE(bOtherGot);
  }
  EXPECT_TRUE(cs.Lock(0));
  cs.Unlock();

  CEvent e1, e2;
  CSyncObject* objects[] = {&e1, &e2};
  CMultiLock multi(objects, 2);
  // FALSE means that one signalled object is enough; the result then gives its index in the array.
  EXPECT_EQ((DWORD)WAIT_TIMEOUT, multi.Lock(0, FALSE));
  e2.SetEvent();
  EXPECT_EQ((DWORD)(WAIT_OBJECT_0 + 1), multi.Lock(1000, FALSE));
  EXPECT_TRUE(multi.IsLocked(1));
  EXPECT_FALSE(multi.IsLocked(0));
}
