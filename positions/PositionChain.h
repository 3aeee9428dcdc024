#pragma once

class accountCalculator;
class accountInfo;
class positionGrid;
class positionGridDetail;

// The position chain, as the window and the tests connect it: each detail,
// removed detail, price batch and run of an answer's details reaches the
// summary; the summary's totals reach the calculator and the calculator's
// account record the account panel, when they are given. Each connection is
// made once, with the automatic type (all four live on one thread).
void connectPositionChain(positionGridDetail& detail, positionGrid& summary, accountCalculator* calculator = nullptr,
                          accountInfo* account = nullptr);
