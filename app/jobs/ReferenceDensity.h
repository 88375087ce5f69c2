#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tintor
{

// A field's reference is a density from 0.00 to 2.99, kept in hundredths (0 to 299, 0 = no
// reference), as the colour panels show it and the press record carries it. Every reference
// that enters from outside (strip files, stored jobs, the screens) passes this rule.
inline constexpr int MaxReferenceHundredths = 299;

// The reference in hundredths for a density, rounded; nothing when the density is not a finite
// number or lies outside 0.00 to 2.99 (the reason then says which).
std::optional<int32_t> ReferenceHundredths(double density, QString *reason = nullptr);

// Whether a reference in hundredths lies within 0 to 299 (the reason says when not).
bool ReferenceInRange(std::int64_t hundredths, QString *reason = nullptr);

} // namespace tintor
