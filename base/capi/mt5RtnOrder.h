#pragma once

// The order record that the trading library fills for an order query: 852 bytes,
// 4-byte packing, little-endian, GBK texts NUL-terminated inside their fields.
// Only the fields the panel reads are named; the bytes between them belong to
// the library and are kept as opaque filler so every offset holds.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 4)
struct mt5RtnOrder {
    char reserved0[55];
    char OrderRef[13]; // 55
    char reserved1[17];
    char Direction;         // 85
    char CombOffsetFlag[5]; // 86
    char reserved2[5];
    double LimitPrice;                // 96
    std::int32_t VolumeTotalOriginal; // 104
    char TimeCondition;               // 108: '1' immediate (FAK, FOK, market), '3' the day
    char reserved3[9];
    char VolumeCondition; // 118: '1' any volume (FAK), '2' a least volume, '3' the whole volume (FOK)
    char reserved3b[66];
    char ExchangeID[9]; // 185
    char reserved4[102];
    char OrderSysID[21]; // 296
    char reserved5[1];
    char OrderStatus; // 318
    char reserved6[1];
    std::int32_t VolumeTraded; // 320
    char reserved7[4];
    char InsertDate[9]; // 328
    char InsertTime[9]; // 337
    char reserved8[27];
    char CancelTime[9]; // 373
    char reserved9[38];
    std::int32_t FrontID;   // 420
    std::int32_t SessionID; // 424
    char reserved10[11];
    char StatusMsg[81]; // 439
    char reserved11[136];
    char InstrumentID[81]; // 656
    char reserved12[115];
};
#pragma pack(pop)

static_assert(sizeof(mt5RtnOrder) == 852, "order record must be 852 bytes");
static_assert(std::is_trivially_copyable<mt5RtnOrder>::value, "order record is copied byte for byte");
static_assert(offsetof(mt5RtnOrder, OrderRef) == 55, "OrderRef");
static_assert(offsetof(mt5RtnOrder, Direction) == 85, "Direction");
static_assert(offsetof(mt5RtnOrder, CombOffsetFlag) == 86, "CombOffsetFlag");
static_assert(offsetof(mt5RtnOrder, LimitPrice) == 96, "LimitPrice");
static_assert(offsetof(mt5RtnOrder, VolumeTotalOriginal) == 104, "VolumeTotalOriginal");
static_assert(offsetof(mt5RtnOrder, TimeCondition) == 108, "TimeCondition");
static_assert(offsetof(mt5RtnOrder, VolumeCondition) == 118, "VolumeCondition");
static_assert(offsetof(mt5RtnOrder, ExchangeID) == 185, "ExchangeID");
static_assert(offsetof(mt5RtnOrder, OrderSysID) == 296, "OrderSysID");
static_assert(offsetof(mt5RtnOrder, OrderStatus) == 318, "OrderStatus");
static_assert(offsetof(mt5RtnOrder, VolumeTraded) == 320, "VolumeTraded");
static_assert(offsetof(mt5RtnOrder, InsertDate) == 328, "InsertDate");
static_assert(offsetof(mt5RtnOrder, InsertTime) == 337, "InsertTime");
static_assert(offsetof(mt5RtnOrder, CancelTime) == 373, "CancelTime");
static_assert(offsetof(mt5RtnOrder, FrontID) == 420, "FrontID");
static_assert(offsetof(mt5RtnOrder, SessionID) == 424, "SessionID");
static_assert(offsetof(mt5RtnOrder, StatusMsg) == 439, "StatusMsg");
static_assert(offsetof(mt5RtnOrder, InstrumentID) == 656, "InstrumentID");
