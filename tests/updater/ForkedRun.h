#pragma once
// ForkedRun: runs a piece of a test in a forked child, so that a fault can end
// it or limit it, and brings its log lines back through a pipe (a pipe, not a
// file: a file-size limit the child sets must not eat the log).

#include <QStringList>

#include <functional>
#include <string>

class ForkedRun {
public:
    using LineWriter = std::function<void(const std::string& line)>;

    // Runs `body` in a child, which exits with what it returns; adds the lines
    // it wrote to `log`. Returns the child's exit status, or minus the signal
    // that ended it, or -1000 when it could not be run.
    static int run(const std::function<int(const LineWriter& writeLine)>& body, QStringList* log);
};
