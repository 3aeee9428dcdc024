/*
 * Gives the bytes of a raw tick member names, so a filled record can be read in place without
 * parsing. Packing and filler arrays put each member at its offset, and the assertions at the end
 * stop the build when an edit moves one.
 */
#pragma once

// The tick record that the market-data library fills: 576 bytes, 4-byte
// packing, little-endian, GBK texts NUL-terminated inside their fields. Only
// the fields the panel reads are named; the rest is opaque filler.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 4)
// Four doubles without padding, so level k of a tick starts at byte 220 + 32 * k.
struct MarketDepthLevel {
    double bidPrice;
    double bidVolume;
    double askPrice;
    double askVolume;
};

struct MarketTick {
    char reserved0[40];
    // Eight characters at most, since the ninth byte is needed for the NUL.
    char exchangeId[9]; // 40
    // Filler sizes carry the layout: 40 + 9 + 31 = 80, where the next member must start.
    char reserved1[31];
    double lastPrice;          // 80
    double preSettlementPrice; // 88
    double preClosePrice;      // 96
    double preOpenInterest;    // 104
    // The tick benchmark writes DBL_MAX into open, high and low for missing prices, so a reader
    // has to tell that from a real price.
    double openPrice;          // 112
    double highestPrice;       // 120
    double lowestPrice;        // 128
    std::int32_t volume;       // 136
    // 140 is not a multiple of 8; without the 4-byte packing the compiler would move this to 144
    // and shift what follows.
    double turnover;           // 140
    double openInterest;       // 148
    char reserved2[16];
    double upperLimitPrice; // 172
    double lowerLimitPrice; // 180
    char reserved3[16];
    char updateTime[9]; // 204
    char reserved4[3];
    std::int32_t updateMillisec; // 216
    MarketDepthLevel levels[5];  // 220, 32 bytes a level
    // The levels end at 220 + 5 * 32 = 380, and 17 more bytes reach 397.
    char reserved5[17];
    char instrumentId[81]; // 397
    char reserved6[98];
};
#pragma pack(pop)

static_assert(sizeof(MarketDepthLevel) == 32, "one depth level is 32 bytes");
static_assert(sizeof(MarketTick) == 576, "tick record must be 576 bytes");
// Filling or copying the record with memset or memcpy is defined only while this holds, so no
// member may gain a constructor or own memory.
static_assert(std::is_trivially_copyable<MarketTick>::value, "tick record is copied byte for byte");
static_assert(offsetof(MarketTick, exchangeId) == 40, "exchangeId");
static_assert(offsetof(MarketTick, lastPrice) == 80, "lastPrice");
static_assert(offsetof(MarketTick, preSettlementPrice) == 88, "preSettlementPrice");
static_assert(offsetof(MarketTick, preClosePrice) == 96, "preClosePrice");
static_assert(offsetof(MarketTick, preOpenInterest) == 104, "preOpenInterest");
static_assert(offsetof(MarketTick, openPrice) == 112, "openPrice");
static_assert(offsetof(MarketTick, highestPrice) == 120, "highestPrice");
static_assert(offsetof(MarketTick, lowestPrice) == 128, "lowestPrice");
static_assert(offsetof(MarketTick, volume) == 136, "volume");
static_assert(offsetof(MarketTick, turnover) == 140, "turnover");
static_assert(offsetof(MarketTick, openInterest) == 148, "openInterest");
static_assert(offsetof(MarketTick, upperLimitPrice) == 172, "upperLimitPrice");
static_assert(offsetof(MarketTick, lowerLimitPrice) == 180, "lowerLimitPrice");
static_assert(offsetof(MarketTick, updateTime) == 204, "updateTime");
static_assert(offsetof(MarketTick, updateMillisec) == 216, "updateMillisec");
static_assert(offsetof(MarketTick, levels) == 220, "levels");
// Level 5 has index 4, and its ask volume lies 24 bytes into the level: 220 + 128 + 24.
static_assert(offsetof(MarketTick, levels) + 4 * 32 + 24 == 372, "ask volume of level 5");
static_assert(offsetof(MarketTick, instrumentId) == 397, "instrumentId");
