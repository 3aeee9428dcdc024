#pragma once

#include <QString>

#include <functional>

// The panel's one seam for the notification sounds (":/korvelApp/ok.wav",
// ":/korvelApp/stops.wav"). Plays without blocking and stays silent where the
// machine has no audio; tests install a handler that records the resource.
class SoundSeam {
public:
    using Handler = std::function<void(const QString& resource)>;

    static void play(const QString& resource);
    // Empty handler goes back to real playback.
    static void setHandler(Handler handler);

private:
    // The real playback, one form per platform.
    static void playOnSystem(const QString& resource);
};
