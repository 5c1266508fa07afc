// Thumbnails decoded on worker threads ahead of painting. Before a page is
// painted the view hands its pictures over (and those of the page after it);
// each is taken as its item is painted, waiting for its worker if need be or
// decoding on the taking thread if no worker has started it. Only the file's
// decoding and reduction run on the workers: the window objects are made on
// the window thread. At most the jobs last handed over are held, so the memory
// stays bounded however many photos the box has.
#pragma once
#include <afx.h>
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CThumbJobs {
 public:
  struct Request {
    int item;
    int photo;
    CString path;
  };
  CThumbJobs() = default;
  CThumbJobs(const CThumbJobs&) = delete;
  CThumbJobs& operator=(const CThumbJobs&) = delete;
  ~CThumbJobs();

  // Hands these pictures over at this size, in this order. Jobs of other
  // items (or of another photo or size) are dropped; those of listed items
  // already handed over are kept.
  void Start(const std::vector<Request>& list, int size, int halftone);
  bool Queued(int item) const;
  // The decoded thumbnail of an item: a locked moveable global block for
  // CDib::AttachMemory, or null when the item was not handed over for this
  // photo and size or its file did not decode (the caller then loads it itself).
  void* Take(int item, int photo, int size, HGLOBAL* block);
  void Drop(int item);
  void Clear();

 private:
  enum State { kWaiting, kRunning, kDone };
  struct Job {
    int item = 0, photo = 0, size = 0, halftone = 1;
    std::string path;
    State state = kWaiting;
    bool dropped = false;
    HGLOBAL block = nullptr;
    void* bits = nullptr;
  };
  using JobPtr = std::shared_ptr<Job>;
  static void Decode(Job& job);
  static void Free(Job& job);
  void DropLocked(const JobPtr& job);
  void Work();

  mutable std::mutex m_lock;
  std::condition_variable m_work, m_done;
  std::map<int, JobPtr> m_jobs;
  std::deque<JobPtr> m_queue;
  std::vector<std::thread> m_threads;
  bool m_stop = false;
};
