#pragma once
// PidNamespace: re-runs a test as the first process of a PID namespace of its
// own with its own /proc ("unshare --pid --fork --mount-proc --kill-child"), so
// what it ends by name and what it kills can only be what it started.

#include <QString>

namespace PidNamespace {
// Returns only when the namespace cannot be made, with the reason, or inside
// it (this process is its init) with an empty reason.
QString enter(int argc, char** argv);
} // namespace PidNamespace
