/*
 * Defines the probes' logging category; QtInfoMsg leaves debug lines off.
 */
#include "app/status/ProbeLog.h"

Q_LOGGING_CATEGORY(probeDiagnostics, "korvel.status.probe", QtInfoMsg)
