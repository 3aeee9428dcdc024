#pragma once

// Margin ratios of the long and the short side, by turnover and per lot.
struct MarginRate {
    double longByMoney = 0.0;
    double longByVolume = 0.0;
    double shortByMoney = 0.0;
    double shortByVolume = 0.0;
};

// Fee ratios by turnover and fees per lot for opening, closing and closing today.
struct CommissionRate {
    double openByMoney = 0.0;
    double openByVolume = 0.0;
    double closeByMoney = 0.0;
    double closeByVolume = 0.0;
    double closeTodayByMoney = 0.0;
    double closeTodayByVolume = 0.0;
};
