// The DXF reader's bounds of the spline outline model, which the
// evaluation and the display points keep to as well.
#pragma once
#include <cstddef>

namespace velbend::dxf {

// The highest spline degree read.
inline constexpr int kMaxDegree = 25;
// Control points and knots of one spline, and splines of one file: the
// counts of the model are 16-bit.
inline constexpr size_t kMaxSplineItems = 32767;

}  // namespace velbend::dxf
