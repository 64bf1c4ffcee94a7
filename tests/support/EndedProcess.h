#pragma once
// The id of a process that has ended, as a killed run's is: for tests of what a later run does
// with the folders such a run left behind.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::test {

inline pid_t idOfAnEndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child ? child : -1;
}

} // namespace orvel::test
