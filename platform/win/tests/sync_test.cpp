/*
 * Exercises the Win32 mutexes, semaphores, events, threads and timers, both inside one process and
 * across process boundaries. The cross-process tests create an object under a name holding the
 * process id, run the helper program against that name and read its exit code as the outcome
 * there. The remaining checks use threads of this process, which get their input through the
 * thread parameter or statics and report through exit codes or shared counters. Closing handles is
 * part of some checks, since later steps expect the object to be gone.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <thread>
#include "testutil.h"

namespace {

// Polls up to 500 times with 10 ms between tries, so it gives up after about five seconds. Only
// the file's existence counts, not its content.
bool WaitForFile(const std::string& p) {
  for (int i = 0; i < 500; ++i) {
    if (access(p.c_str(), F_OK) == 0) return true;
    usleep(10000);
  }
  return false;
}

// The process id keeps two test programs running at once from sharing an object. The prefix has to
// come first, as Windows reads the namespace from the start of the name.
std::string UniqueName(const char* prefix, const char* base) {
  return std::string(prefix) + base + std::to_string(getpid());
}

// The expected helper exit codes for mutex-wait are 4 when the name does not exist, 2 when another
// owner blocks it and 0 when it is acquired; for mutex-create they are 1 when the name exists and
// 0 when it is new.
TEST(WinNamedMutex, SeenFromAnotherProcessAndAbandonedWhenItsOwnerDies) {
  for (const char* prefix : {"Local\\", "Global\\"}) {
    SCOPED_TRACE(prefix);
    std::string name = UniqueName(prefix, "NxTestMutex");
    std::string ready = testutil::NewDir("mutex") + "/ready";
    EXPECT_EQ(testutil::RunHelper({"mutex-wait", name, "0"}), 4);  // no such mutex yet

    int pid = testutil::StartHelper({"mutex-hold", name, ready});
    // Without this wait CreateMutex below could run before the helper's and make the mutex itself,
    // and ERROR_ALREADY_EXISTS would not appear.
    ASSERT_TRUE(WaitForFile(ready));
    HANDLE h = CreateMutex(nullptr, FALSE, name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(h, 30), (DWORD)WAIT_TIMEOUT);
    EXPECT_EQ(testutil::RunHelper({"mutex-create", name}), 1);
    EXPECT_EQ(testutil::RunHelper({"mutex-wait", name, "0"}), 2);

    kill(pid, SIGKILL);
    // kill only sends the signal; reaping the child makes sure the owner is dead before the mutex
    // is waited for.
    waitpid(pid, nullptr, 0);
    // WAIT_ABANDONED still hands over ownership, which is why exactly one ReleaseMutex succeeds
    // below and the second fails.
    EXPECT_EQ(WaitForSingleObject(h, 2000), (DWORD)WAIT_ABANDONED);
    // Now we own it: another process must wait.
    EXPECT_EQ(testutil::RunHelper({"mutex-wait", name, "0"}), 2);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(testutil::RunHelper({"mutex-wait", name, "0"}), 0);
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);
    CloseHandle(h);
    // With every handle closed the mutex is gone.
    EXPECT_EQ(testutil::RunHelper({"mutex-create", name}), 0);
  }
}

TEST(WinNamedMutex, RecursiveOwnershipWithinAThread) {
  std::string name = UniqueName("", "NxRecursive");
  HANDLE a = CreateMutex(nullptr, TRUE, name.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  // Ownership belongs to the thread and not to the handle. Creation with TRUE counts one, the wait
  // through b makes it two, so two releases through either handle succeed and the third fails.
  HANDLE b = OpenMutex(SYNCHRONIZE, FALSE, name.c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(WaitForSingleObject(b, 0), (DWORD)WAIT_OBJECT_0);  // same owner thread
  DWORD r = 0;
  // The handle travels as the thread parameter and the wait result comes back as the exit code, so
  // the lambda needs no capture and converts to a plain function pointer.
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject((HANDLE)p, 0); }, b, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  GetExitCodeThread(t, &r);
  EXPECT_EQ(r, (DWORD)WAIT_TIMEOUT);  // another thread does not own it
  CloseHandle(t);
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_TRUE(ReleaseMutex(b));
  EXPECT_FALSE(ReleaseMutex(a));
  CloseHandle(a);
  CloseHandle(b);
  // The name disappears only with the last handle, so this check has to follow both closes.
  EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(WinSemaphore, CountsAcrossProcesses) {
  std::string name = UniqueName("Local\\", "NxSem");
  HANDLE s = CreateSemaphore(nullptr, 0, 3, name.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_TIMEOUT);
  // The count goes from 0 to 2, so the next two waits succeed and the third times out.
  EXPECT_EQ(testutil::RunHelper({"sem-release", name, "2"}), 0);
  EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_TIMEOUT);
  // Four posts would pass the maximum of 3, so none is added. ERROR_TOO_MANY_POSTS is 298, and an
  // exit status keeps only the low eight bits: 298 - 256 = 42.
  EXPECT_EQ(testutil::RunHelper({"sem-release", name, "4"}), ERROR_TOO_MANY_POSTS & 0xFF);  // exit status byte
  LONG prev = -1;
  // A previous count of 0 proves that the refused release left nothing behind; adding 3 then fills
  // the semaphore, and one more post fails.
  EXPECT_TRUE(ReleaseSemaphore(s, 3, &prev));
  EXPECT_EQ(prev, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
  CloseHandle(s);
  // An initial count above the maximum is refused.
  EXPECT_EQ(CreateSemaphore(nullptr, 2, 1, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(WinEvents, ManualAutoAndNamed) {
  HANDLE manual = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE autoReset = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), (DWORD)WAIT_TIMEOUT);  // reset by the wait
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), (DWORD)WAIT_OBJECT_0);
  ResetEvent(manual);
  HANDLE both[2] = {manual, autoReset};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), (DWORD)WAIT_TIMEOUT);
  SetEvent(autoReset);
  // The result names the array index of the signalled handle, here 1, and the wait resets that
  // event again.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_OBJECT_0 + 1);
  SetEvent(autoReset);
  // A wait for all that times out must not consume autoReset. The next one succeeds after setting
  // only manual, which works only if autoReset is still set.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), (DWORD)WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), (DWORD)WAIT_TIMEOUT);  // taken by the wait for all

  // A pulse releases a thread that is waiting and leaves the event reset.
  ResetEvent(manual);
  std::atomic<int> released{0};
  std::pair<HANDLE, std::atomic<int>*> pulseArgs(manual, &released);
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto* args = static_cast<std::pair<HANDLE, std::atomic<int>*>*>(p);
    if (WaitForSingleObject(args->first, 5000) == WAIT_OBJECT_0) ++*args->second;
    return 0;
  }, &pulseArgs, 0, nullptr);
  // Pulse until the thread has been released (it may not be waiting yet).
  for (int i = 0; i < 500 && released.load() == 0; ++i) {
    PulseEvent(manual);
    Sleep(10);
  }
  // Lets the thread finish before its count is read and before pulseArgs, which lives on this
  // stack frame, goes away.
  WaitForSingleObject(t, 5000);
  EXPECT_EQ(released.load(), 1);
  EXPECT_EQ(WaitForSingleObject(manual, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(t);

  std::string name = UniqueName("Local\\", "NxEvent");
  HANDLE named = CreateEvent(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(testutil::RunHelper({"event-set", name}), 0);
  EXPECT_EQ(WaitForSingleObject(named, 1000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(named);
  CloseHandle(manual);
  CloseHandle(autoReset);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(WinThreads, ExitCodesAndSuspendedStart) {
  // The number 21 is carried in the pointer itself and comes back doubled as 42. Until
  // ResumeThread the thread does not run, so the wait times out and the exit code reads
  // STILL_ACTIVE.
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD { return (DWORD)(uintptr_t)p * 2; }, (LPVOID)21,
                          CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  DWORD code = 0;
  EXPECT_EQ(WaitForSingleObject(t, 30), (DWORD)WAIT_TIMEOUT);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  ResumeThread(t);
  EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 42u);
  CloseHandle(t);

  t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    // ExitThread does not return, so the exit code is 7 and not the 0 below.
    ExitThread(7);
    return 0;
  }, nullptr, 0, nullptr);
  WaitForSingleObject(t, 5000);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(t);
}

// A thread's handle is signalled once the thread has ended, its
// thread-local clean-up included: whoever waited may then free what that
// clean-up uses, or end the program.
TEST(WinThreads, HandleIsSignalledAfterTheThreadsOwnCleanUp) {
  // Static, because neither a local struct nor a lambda without captures can reach an automatic
  // variable; it is set to zero below so that a repeated run starts afresh.
  static std::atomic<int> cleaned;
  struct SlowCleanUp {
    ~SlowCleanUp() {
      // The delay widens the gap between the thread function's return and the end of its clean-up,
      // so a handle signalled too early would be seen while cleaned is still 0.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      ++cleaned;
    }
  };
  cleaned = 0;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    thread_local SlowCleanUp c;
    (void)&c;
    return 5;
  }, nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 10000), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(cleaned, 1) << "the handle was signalled before the thread had ended";
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 5u);
  CloseHandle(t);
}

TEST(WinThreads, CriticalSectionAndInterlocked) {
  static CRITICAL_SECTION cs;
  static LONG counter, plain;
  counter = plain = 0;
  InitializeCriticalSection(&cs);
  auto work = [](LPVOID) -> DWORD {
    for (int i = 0; i < 10000; ++i) {
      InterlockedIncrement(&counter);
      EnterCriticalSection(&cs);
      EnterCriticalSection(&cs);  // recursive
      // This increment is not atomic and relies on the lock alone, while counter is raised outside
      // it. Four threads of 10000 rounds must bring both to 40000.
      ++plain;
      LeaveCriticalSection(&cs);
      LeaveCriticalSection(&cs);
    }
    return 0;
  };
  HANDLE th[4];
  for (auto& h : th) h = CreateThread(nullptr, 0, work, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, th, TRUE, 10000), (DWORD)WAIT_OBJECT_0);
  for (auto& h : th) CloseHandle(h);
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(plain, 40000);
  DeleteCriticalSection(&cs);
  LONG v = 5;
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 5), 5);
  EXPECT_EQ(v, 9);
  // The value is 9 and not 5, so nothing is stored; the old value is returned either way.
  // InterlockedDecrement below returns the new value instead, 3 becoming 2.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 5), 9);
  EXPECT_EQ(InterlockedExchange(&v, 3), 9);
  EXPECT_EQ(InterlockedDecrement(&v), 2);
}

TEST(WinTiming, TickCountAndPerformanceCounter) {
  DWORD t0 = GetTickCount();
  LARGE_INTEGER c0, c1, f;
  QueryPerformanceCounter(&c0);
  Sleep(20);
  QueryPerformanceCounter(&c1);
  QueryPerformanceFrequency(&f);
  DWORD elapsed = GetTickCount() - t0;  // unsigned arithmetic survives the 32-bit wrap
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 2000u);
  // Multiplying by 1000 before dividing keeps the milliseconds; dividing first would round a 20 ms
  // span down to 0. The bound of 19 leaves room for rounding.
  EXPECT_GE((c1.QuadPart - c0.QuadPart) * 1000 / f.QuadPart, 19);
}

}  // namespace
