#pragma once

#include <QString>
#include <QStringList>

// What the launch arguments decide, before anything else is built.
struct LaunchDecision {
    bool start = false; // false: end silently with status 0
    bool isWebsite = false;
};

// arguments as the application reports them (entry 0 the program path).
// An empty launch token setting refuses every start: an unset secret must not
// let an empty entry 3 through.
LaunchDecision decideLaunch(const QStringList& arguments, const QString& launchToken);

// "Ostrel期货面板" + " 模拟账号 " or " 账号 " + the user id.
QString windowTitle(const QString& userId, bool isSimulation);
