/*
 * Hands a sound's resource path to the installed process-wide handler, or to the platform playback
 * when there is none.
 */
#include "widgets/SoundSeam.h"

#include <utility>

namespace {
SoundSeam::Handler& handlerSlot()
{
    static SoundSeam::Handler handler;
    return handler;
}
} // namespace

void SoundSeam::play(const QString& resource)
{
    if (handlerSlot()) {
        handlerSlot()(resource);
        return;
    }
    playOnSystem(resource);
}

void SoundSeam::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}
