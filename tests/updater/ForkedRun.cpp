#include "tests/updater/ForkedRun.h"

#include <QByteArray>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

int ForkedRun::run(const std::function<int(const LineWriter& writeLine)>& body, QStringList* log)
{
    int lines[2];
    if (::pipe(lines) != 0)
        return -1000;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(lines[0]);
        const int fd = lines[1];
        ::_exit(body([fd](const std::string& line) {
            const std::string text = line + '\n';
            [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
        }));
    }
    ::close(lines[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(lines[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, int(got));
    }
    ::close(lines[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1000;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty())
            *log << QString::fromUtf8(line);
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}
