#pragma once

// Registers "QList<QMap<QString,QString>>", "QMap<QString,double>" and
// "MarketQuoteBatch" with the meta-type system so that records, price maps and
// quote batches travel in queued signals between threads. Safe to call any number of times, from any thread.
void registerMarketMetaTypes();
