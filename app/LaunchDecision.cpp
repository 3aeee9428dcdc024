/*
 * Starts only when entry 3 equals the non-empty token, and reads entry 5 as an optional flag.
 */
#include "app/LaunchDecision.h"

LaunchDecision decideLaunch(const QStringList& arguments, const QString& launchToken)
{
    LaunchDecision decision;
    if (arguments.size() < 4)
        return decision;
    if (launchToken.isEmpty() || arguments.at(3) != launchToken)
        return decision;
    decision.start = true;
    // Entry 5 exists from six entries on; the text must match exactly, case included.
    decision.isWebsite = arguments.size() >= 6 && arguments.at(5) == QLatin1String("isWebsite=true");
    return decision;
}

QString windowTitle(const QString& userId, bool isSimulation)
{
    return QStringLiteral("Ostrel期货面板") + (isSimulation ? QStringLiteral(" 模拟账号 ") : QStringLiteral(" 账号 ")) +
           userId;
}
