#include "tests/updater/PidNamespace.h"

#include <QtGlobal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Set by the re-run inside the namespace, so a failed entry never loops.
constexpr const char* namespaceMark = "KORVEL_UPDATER_PID_NAMESPACE";

} // namespace

QString PidNamespace::enter(int argc, char** argv)
{
    if (::getpid() == 1 && qEnvironmentVariableIsSet(namespaceMark))
        return {};
    if (qEnvironmentVariableIsSet(namespaceMark))
        return QStringLiteral("started in a PID namespace but is not its first process");

    // Probe first: a failed exec of the real run could not be told from a failed test.
    const pid_t probe = ::fork();
    if (probe == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execlp("unshare", "unshare", "--pid", "--fork", "--mount-proc", "true", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (probe < 0 || ::waitpid(probe, &status, 0) != probe || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("needs a PID namespace of its own to end processes by their real names, and "
                              "\"unshare --pid --fork --mount-proc\" failed here (it needs root)");

    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return QStringLiteral("cannot find its own program to re-run in a PID namespace");
    self[length] = '\0';
    std::vector<char*> arguments{const_cast<char*>("unshare"),      const_cast<char*>("--pid"),
                                 const_cast<char*>("--fork"),       const_cast<char*>("--mount-proc"),
                                 const_cast<char*>("--kill-child"), self};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::setenv(namespaceMark, "1", 1);
    ::execvp("unshare", arguments.data());
    ::unsetenv(namespaceMark);
    return QStringLiteral("cannot run unshare");
}
