#pragma once
// Level texts of the meters, scales and fields: one decimal, a leading plus on request, and never a
// signed zero ("-0.0" and "+0.0" both print "0.0").
#include <string>

// "+%.1lf" for a value above zero, "%.1lf" otherwise.
std::string SignedValueText(double v);
// "%.1lf".
std::string ValueText(double v);

class IParam;
// The parameter's display text for its current value, with " " + unit label appended on request.
std::string ParamDisplayText(const IParam& p, bool withUnit = false);

// Keeps the head and tail of a long name with " ... " between them, counting characters (UTF-8 code
// points, never cutting one): texts of maxLength characters or more become maxLength characters.
std::string ShortenMiddle(const std::string& text, int maxLength);
