#pragma once

// The colour rule of a price on the quote board and the ticket's ladder, as the
// exchanges' terminals show it: above its reference (pre-settlement, or the previous
// close where that is what is compared) is up, below is down, equal is plain; while
// the market-data connection is down every number is old and shows as stale.
// Kept free of widgets so grids and ladders share one rule; widgets/ToneColour maps
// a tone to its one colour.
enum class PriceTone { Normal, Up, Down, Stale };

// A price or reference that is no real price (0, negative, not finite, or the
// library's "no value" marker) compares as plain.
PriceTone priceTone(double price, double reference, bool stale = false);
// A signed figure (change, profit): up above 0, down below 0, plain at 0.
PriceTone signTone(double value, bool stale = false);
