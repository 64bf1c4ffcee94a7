#pragma once
// Folders a run keeps for itself in a temporary folder are named "<prefix><pid>-<anything>" and go
// when the run ends. A run that is killed cannot remove its own: the next run removes the folders
// of runs that have ended. Plain C++ (no Qt), so the sample backend shares it with the app.
#include <string>

namespace orvel {

// Removes this user's folders "<prefix><pid>-*" directly under `parent` whose process no longer
// runs. Folders of running processes, of other users and names without a process id are kept.
void removeFoldersOfEndedRuns(const std::string& parent, const std::string& prefix);

// "<prefix><this process's id>-": the start of the name of a folder of this run.
std::string runFolderPrefix(const std::string& prefix);

} // namespace orvel
