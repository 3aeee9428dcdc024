// The notification sounds on Linux: Qt Multimedia.
#include "widgets/SoundSeam.h"

#include <QCoreApplication>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

void SoundSeam::playOnSystem(const QString& resource)
{
    // One effect per sound, kept for the life of the process: loading a WAV
    // on every order would stall the user-interface thread.
    static QHash<QString, QSoundEffect*> effects;
    QSoundEffect*& effect = effects[resource];
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl(QStringLiteral("qrc") + resource));
        effect->setVolume(0.8);
    }
    effect->play();
}
