/*
 * Starts the category at info level, which keeps debug lines off.
 */
#include "app/callbacks/CallbackLog.h"

Q_LOGGING_CATEGORY(callbackData, "korvel.callbacks.data", QtInfoMsg)
