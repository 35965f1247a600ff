// Decimal numbers as std::from_chars reads them (general format, '.' as the
// mark, a leading '-' only), answering the same value and end, but quicker
// for the numbers survey files hold: up to 19 significant digits and a power
// of ten within 22 take one multiplication or division of two exact doubles,
// which rounds as the full conversion does; every other text is left to
// std::from_chars.
#pragma once

#include <charconv>

namespace ImportNumbers {

std::from_chars_result ReadDecimal(const char* first, const char* last, double& value);

}  // namespace ImportNumbers
