#pragma once

#include <functional>

class QObject;

// Runs work on context's thread after delayMs, unless that thread has ended.
// What is posted goes with context: nothing is left behind, unfreed, when the
// thread ends first. Returns whether it was posted.
bool postLater(int delayMs, QObject* context, std::function<void()> work);
