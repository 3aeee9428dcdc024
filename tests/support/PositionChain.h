#pragma once

class accountCalculator;
class positionGrid;
class positionGridDetail;

// Connects the position chain of tests and benchmarks as the window connects
// it: details to the summary (one detail, a removed detail, a price batch, a
// run of an answer's details) and, when given, the summary's totals to the
// account calculator.
void connectPositionChain(positionGridDetail& detail, positionGrid& summary, accountCalculator* calculator = nullptr);
