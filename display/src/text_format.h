// Texts built from the language module's formats. Such a format is data: only its first "%d"
// (or "%s") is an argument and "%%" a percent sign; anything else stands as it is.
#pragma once

#include <string>

std::string FormatNumber(const char* format, long number);
std::string FormatText(const char* format, const char* text);
