// The notification sounds on Windows: the system's own player, fed from the
// resource bytes (Qt Multimedia is not part of the Windows build).
#include "widgets/SoundSeam.h"

#include <QFile>
#include <QHash>

#include <windows.h>

#include <mmsystem.h>

void SoundSeam::playOnSystem(const QString& resource)
{
    // Read once and kept for the life of the process: an asynchronous play
    // from memory reads the bytes while it plays.
    static QHash<QString, QByteArray> sounds;
    auto found = sounds.find(resource);
    if (found == sounds.end()) {
        QFile file(resource);
        found = sounds.insert(resource, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    if (found->isEmpty())
        return;
    // SND_NODEFAULT: no system beep in place of a sound that cannot play;
    // without a sound device the call simply fails.
    ::PlaySoundW(reinterpret_cast<LPCWSTR>(found->constData()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}
