#pragma once

#include <functional>

class QObject;

// Runs work on context's thread after delayMs (a single-shot timer with
// context as its context object), unless that thread has ended: a timer handed
// to a finished thread would never run nor be freed. Returns whether it was posted.
bool postLater(int delayMs, QObject* context, std::function<void()> work);
