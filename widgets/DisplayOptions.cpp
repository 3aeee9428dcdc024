#include "widgets/DisplayOptions.h"

#include <QJsonValue>

#include <cmath>

namespace {
const QString kTheme = QStringLiteral("theme");
const QString kFontSize = QStringLiteral("fontSize");
const QString kLight = QStringLiteral("light");
const QString kDark = QStringLiteral("dark");

void say(QStringList* problems, const QString& text)
{
    if (problems)
        problems->append(text);
}
} // namespace

DisplayOptions DisplayOptions::fromJson(const QJsonObject& json, QStringList* problems)
{
    DisplayOptions options;
    const QJsonValue theme = json.value(kTheme);
    if (theme.isString() && theme.toString() == kLight)
        options.theme = Theme::Light;
    else if (theme.isString() && theme.toString() == kDark)
        options.theme = Theme::Dark;
    else if (!theme.isUndefined())
        say(problems, QStringLiteral("display.theme: 应为 \"light\" 或 \"dark\"，已用浅色"));

    const QJsonValue size = json.value(kFontSize);
    if (size.isDouble() && std::isfinite(size.toDouble()) && size.toDouble() == std::floor(size.toDouble())) {
        const double px = size.toDouble();
        if (px < kFontPxMin || px > kFontPxMax) {
            options.fontPx = px < kFontPxMin ? kFontPxMin : kFontPxMax;
            say(problems, QStringLiteral("display.fontSize: %1 超出 %2-%3 px，已用 %4 px")
                              .arg(px)
                              .arg(kFontPxMin)
                              .arg(kFontPxMax)
                              .arg(options.fontPx));
        } else {
            options.fontPx = int(px);
        }
    } else if (!size.isUndefined()) {
        say(problems, QStringLiteral("display.fontSize: 应为 %1-%2 的整数，已用 %3 px")
                          .arg(kFontPxMin)
                          .arg(kFontPxMax)
                          .arg(kFontPxDefault));
    }
    return options;
}

QJsonObject DisplayOptions::toJson() const
{
    return {{kTheme, theme == Theme::Dark ? kDark : kLight}, {kFontSize, fontPx}};
}
