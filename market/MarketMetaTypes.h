#pragma once

// Registers "QList<QMap<QString,QString>>" and "QMap<QString,double>" with
// the meta-type system so that records and price maps travel in queued
// signals between threads. Safe to call any number of times, from any thread.
void registerMarketMetaTypes();
