// Starting a program from a list of arguments: no command text is joined
// and split again, so an argument (a file name with quotes or blanks, a
// server name typed by the user) reaches the program exactly as given.
#pragma once
#include "win/process.h"
#include <string>
#include <vector>

namespace win {

// args[0] names the program as CreateProcess finds it (a Windows-style
// path; a name without a folder is looked for in the program folder only,
// never in the current folder); the program gets its real Linux path as
// its argv[0]. Flags, environment, working folder, start-up and
// process information as for CreateProcess.
BOOL CreateProcessArgs(const std::vector<std::string>& args, DWORD flags, LPVOID env, LPCSTR cwd,
                       LPSTARTUPINFO si, LPPROCESS_INFORMATION pi);

}  // namespace win
