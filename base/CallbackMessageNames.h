#pragma once

// The message names in field 0 of a trade callback datagram: the trading
// library writes them (our stand-in in sim/) and the panel tells the messages
// apart by them, so both read them from here.
namespace CallbackMessageName {
inline constexpr char PositionDetail[] = "OnRspQryInvestorPositionDetail";
inline constexpr char TradingAccount[] = "OnRspQryTradingAccount";
inline constexpr char MarginRate[] = "OnRspQryInstrumentMarginRate";
inline constexpr char CommissionRate[] = "OnRspQryInstrumentCommissionRate";
inline constexpr char Trade[] = "OnRtnTrade";
inline constexpr char Order[] = "OnRtnOrder";
inline constexpr char OrderInsertError[] = "OnErrRtnOrderInsert";
inline constexpr char OrderActionError[] = "OnErrRtnOrderAction";
inline constexpr char TradingDay[] = "OnRtnTradingDay";
} // namespace CallbackMessageName
