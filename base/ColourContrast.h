#pragma once

// Readability of a text colour on its background as the accessibility
// guidelines measure it: the relative luminance of each colour and the ratio
// (lighter + 0.05) / (darker + 0.05), from 1 (same) to 21 (black on white).
// Colours are 0xRRGGBB in sRGB.
double relativeLuminance(unsigned int rgb);
double contrastRatio(unsigned int foreground, unsigned int background);
// The least ratio for normal text.
constexpr double kReadableContrast = 4.5;
