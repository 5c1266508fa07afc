/*
 * Decodes thumbnails on a small pool of threads and hands each result to one taker. Start fills
 * m_jobs, keyed by item, and m_queue, which holds the jobs still waiting; Work and Take move a job
 * from waiting through running to done. One mutex guards these containers and the job states, but
 * is released while a picture is decoded. Shared pointers keep a running job alive after it has
 * left the map.
 */
#include "ThumbJobs.h"

#include <imgfile.h>

#include <algorithm>

CThumbJobs::~CThumbJobs() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
    for (auto& entry : m_jobs) DropLocked(entry.second);
    m_jobs.clear();
  }
  // The lock is released by now: a worker needs it to finish its job, so joining while holding it
  // would deadlock.
  m_work.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void CThumbJobs::Decode(Job& job) { job.bits = FileCheck::DecodeThumbnail(job.path.c_str(), job.size, job.halftone, &job.block); }

void CThumbJobs::Free(Job& job) {
  if (job.block) {
    GlobalUnlock(job.block);
    GlobalFree(job.block);
  }
  job.block = nullptr;
  job.bits = nullptr;
}

// A waiting job leaves the queue; a running one is freed by its worker when
// it ends; a finished one is freed now.
void CThumbJobs::DropLocked(const JobPtr& job) {
  if (job->state == kWaiting) {
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), job), m_queue.end());
    job->state = kDone;
  } else if (job->state == kRunning) {
    // A decode cannot be interrupted, so Work sees this flag afterwards and frees the block.
    job->dropped = true;
  } else {
    Free(*job);
  }
}

void CThumbJobs::Start(const std::vector<Request>& list, int size, int halftone) {
  std::unique_lock<std::mutex> lock(m_lock);
  std::map<int, JobPtr> keep;
  for (const Request& r : list) {
    auto it = m_jobs.find(r.item);
    if (it != m_jobs.end() && it->second->photo == r.photo && it->second->size == size &&
        it->second->path == (LPCTSTR)r.path) {
      keep[r.item] = it->second;
      // Moving the matches out leaves in m_jobs just the jobs to be dropped.
      m_jobs.erase(it);
    }
  }
  for (auto& entry : m_jobs) DropLocked(entry.second);
  m_jobs.swap(keep);
  // The queue follows the order of the list: the page painted first.
  m_queue.clear();
  for (const Request& r : list) {
    if (r.path.IsEmpty()) continue;
    JobPtr& job = m_jobs[r.item];
    if (!job) {
      job = std::make_shared<Job>();
      job->item = r.item;
      job->photo = r.photo;
      job->size = size;
      job->halftone = halftone;
      job->path = (LPCTSTR)r.path;
    }
    // Kept jobs that are running or done are not queued again.
    if (job->state == kWaiting) m_queue.push_back(job);
  }
  // hardware_concurrency may return 0, which counts as 1; 16 gives 8. The pool also grows no
  // further than the queue's length, so 3 waiting jobs start at most 3 threads.
  size_t wanted = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
  while (m_threads.size() < wanted && m_threads.size() < m_queue.size()) m_threads.emplace_back([this] { Work(); });
  lock.unlock();
  m_work.notify_all();
}

bool CThumbJobs::Queued(int item) const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_jobs.count(item) != 0;
}

void* CThumbJobs::Take(int item, int photo, int size, HGLOBAL* block) {
  std::unique_lock<std::mutex> lock(m_lock);
  auto it = m_jobs.find(item);
  if (it == m_jobs.end()) return nullptr;
  JobPtr job = it->second;
  m_jobs.erase(it);
  if (job->photo != photo || job->size != size) {
    DropLocked(job);
    return nullptr;
  }
  if (job->state == kWaiting) {
    // No worker has it yet: decoding it here is sooner than waiting.
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), job), m_queue.end());
    job->state = kRunning;
    lock.unlock();
    Decode(*job);
    lock.lock();
    job->state = kDone;
  } else {
    // m_done is signalled for any finished job, so the state of this one is tested again at each
    // wake.
    m_done.wait(lock, [&] { return job->state == kDone; });
  }
  *block = job->block;
  void* bits = job->bits;
  // The block now belongs to the caller.
  job->block = nullptr;
  job->bits = nullptr;
  return bits;
}

void CThumbJobs::Drop(int item) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto it = m_jobs.find(item);
  if (it == m_jobs.end()) return;
  DropLocked(it->second);
  m_jobs.erase(it);
}

void CThumbJobs::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& entry : m_jobs) DropLocked(entry.second);
  m_jobs.clear();
  m_queue.clear();
}

void CThumbJobs::Work() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    m_work.wait(lock, [&] { return m_stop || !m_queue.empty(); });
    if (m_stop) return;
    JobPtr job = m_queue.front();
    m_queue.pop_front();
    // Set under the same lock as the pop, so DropLocked finds the job either queued or running.
    job->state = kRunning;
    lock.unlock();
    Decode(*job);
    lock.lock();
    job->state = kDone;
    if (job->dropped) Free(*job);
    m_done.notify_all();
  }
}
