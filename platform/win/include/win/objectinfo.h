// The folder of named objects and who made an object: for messages of the
// programs that find a name taken (which account, which display) or the
// folder refused.
#pragma once
#include <string>

namespace win {

// Why the folder of named objects was last refused in this thread, for a
// message ("" when it was not): a per-user folder that is another account's,
// a link, or open to others; a shared folder that is a link or not sticky.
// Named objects fail with ERROR_ACCESS_DENIED then.
std::string ObjectFolderRefusal();

// The process that made a named mutex, semaphore or event still held by
// someone ("Local\", "Global\" or plain name): its process id, its account
// (taken from the running process where it can be seen) and the display it
// was started on ("" when it had none). False when nobody holds the name or
// its maker left no record.
struct NamedObjectMaker {
  unsigned pid = 0;
  unsigned uid = 0;
  std::string display;
  bool running = false;  // the maker process still runs
};
bool FindNamedObjectMaker(const char* kind /* "mutex", "sem", "event" */, const char* name, NamedObjectMaker& out);

}  // namespace win
