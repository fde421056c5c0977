// The writing of the display file for the NC and PLT readers.
#include "outline_writer.h"

#include <cmath>

namespace velbend::geo {

namespace {

// Used to turn degrees into radians and for the wrap-around bound in Corner.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

}  // namespace

// Chinese text first, then English, as every Fault in this file is built.
Fault TooLarge() {
    return {"轮廓太大：显示点超过" + std::to_string(kMaxDisplayLines) + "行。",
            "The outline is too large: more than " + std::to_string(kMaxDisplayLines) + " display lines."};
}

Fault BadCoordinate(const char* kind, long long lineNo) {
    // The bound is cut to a whole number for the message.
    const std::string bound = std::to_string(static_cast<long long>(kMaxCoordinate));
    return {std::string(kind) + "文件第" + std::to_string(lineNo) + "行的坐标超出范围（±" + bound + " mm），不能读取。",
            std::string("The ") + kind + " file has a coordinate out of range (+-" + bound + " mm) in line " +
                std::to_string(lineNo) + " and cannot be read."};
}

// The angle of (dx, dy) in radians, in [-pi, pi]: acos of the x share, negated when y points down.
// The clamps keep rounding from pushing ux outside acos's domain. Example: (0, -2) with len 2
// gives -pi/2.
double SegmentDirection(double dx, double dy, double len) {
    double ux = dx / len, uy = dy / len;
    if (ux > 1) ux = 1;
    if (ux < -1) ux = -1;
    double a = std::acos(ux);
    return uy < 0 ? -a : a;
}

// ---------------------------------------------------------------- polylines

PolylineWriter::PolylineWriter(double thresholdDegrees) : threshold(thresholdDegrees / 180 * kPi) {}

// Each written line is counted, and Subdivide checks this count against kMaxDisplayLines.
void PolylineWriter::Line(std::string_view s) {
    AppendLine(out, s);
    ++lines;
}

std::string PolylineWriter::PointText(double x, double y, bool node) {
    std::string s;
    AppendFixed(s, x, 6);
    s.push_back(' ');
    AppendFixed(s, y, 6);
    if (node) s.append(" Node");
    return s;
}

// Each contour gets the next block number, and its header counts as one line.
void PolylineWriter::Header() {
    ++block;
    AppendHeader(out, block);
    ++lines;
}

// first marks a contour with no segment yet, so its first segment has no direction to compare in
// Corner.
void PolylineWriter::Start(double x, double y) {
    Header();
    Line(PointText(x, y, true));
    prevX = x;
    prevY = y;
    first = true;
}

// The difference is tested both ways round the circle. With a threshold of 30°, a turn from 170°
// to -170° differs by 340°, which is not below 330°, so it is no corner.
bool PolylineWriter::Corner(double dir) const {
    double dA = std::fabs(dir - prevDir);
    return dA > threshold && dA < kTwoPi - threshold;
}

// Writes n = floor((d - 5) / 5) evenly spaced points between the previous point and (x, y): d 10
// gives one point at the middle, d 23 gives three at the quarters, and any d below 10 gives none.
void PolylineWriter::Subdivide(double x, double y, double d) {
    double q = (d - 5) / 5;
    // Also fails for NaN, so no point is written then.
    if (!(q >= 1)) return;
    long long n = static_cast<long long>(q);
    // Writes no point when the points would go past the limit, and only sets tooLarge.
    if (lines + n > kMaxDisplayLines) {
        tooLarge = true;
        return;
    }
    for (long long k = 1; k <= n; ++k) {
        double f = static_cast<double>(k) / static_cast<double>(n + 1);
        AppendFixed(out, prevX + (x - prevX) * f, 6);
        out.push_back(' ');
        AppendFixed(out, prevY + (y - prevY) * f, 6);
        out.append("\r\n");
        ++lines;
    }
}

void PolylineWriter::FlushPending() {
    if (!pending.empty()) {
        Line(pending);
        pending.clear();
    }
}

std::string PolylineWriter::Finish() {
    Line("SPLINE END");
    return std::move(out);
}

// ---------------------------------------------------------------- NC path in the plane

bool PlanePath::Move(double x, double y, double z, bool zKnown) {
    // Outside the plane only the position is followed; the pending point is written first, and the
    // contour ends with it.
    if (!InPlane(z, zKnown)) {
        w_.FlushPending();
        w_.prevX = x;
        w_.prevY = y;
        if (zKnown) {
            prevZ_ = z;
            prevZKnown_ = true;
        }
        return true;
    }
    // The first point in the plane, or a move to a new Z that is still in the plane, starts a new
    // contour at that point.
    if (!prevZKnown_ || prevZ_ != z) {
        // The path enters the plane: a new contour.
        w_.Start(x, y);
        prevZ_ = z;
        prevZKnown_ = true;
        return true;
    }
    double dx = x - w_.prevX, dy = y - w_.prevY;
    double d = std::sqrt(dx * dx + dy * dy);
    // Steps of 0.1 or less, and NaN, are dropped, and the previous point stays the reference for
    // the next step.
    if (!(d > 0.1)) return true;
    double dir = SegmentDirection(dx, dy, d);
    // The first segment of a contour has no direction before it, so it is no corner; its end point
    // is only held pending.
    if (w_.first) {
        w_.first = false;
        w_.pending = PolylineWriter::PointText(x, y, false);
    } else {
        bool corner = w_.Corner(dir);
        if (corner) w_.pending.append(" Node");
        w_.FlushPending();
        w_.Subdivide(x, y, d);
        w_.pending = PolylineWriter::PointText(x, y, false);
    }
    // A false return makes NcToDisplay fail with TooLarge.
    if (w_.Full()) return false;
    w_.prevX = x;
    w_.prevY = y;
    prevZ_ = z;
    w_.prevDir = dir;
    return true;
}

std::string PlanePath::Finish() {
    w_.FlushPending();
    return w_.Finish();
}

// ---------------------------------------------------------------- PLT pen strokes

void PenStrokes::Up(double x, double y) {
    // The pending last point of the stroke before is dropped, not written.
    w_.pending.clear();
    w_.Start(x, y);
    lastNodeX_ = x;
    lastNodeY_ = y;
    open_ = true;
}

void PenStrokes::Lift() {
    w_.pending.clear();
    // With open_ false, the next Down starts a new stroke through Up.
    w_.first = false;
    open_ = false;
}

void PenStrokes::Down(double x, double y) {
    if (!open_) {  // drawing before any pen-up move: the stroke starts here
        Up(x, y);
        return;
    }
    double dx = x - w_.prevX, dy = y - w_.prevY;
    double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.1)) return;
    double dir = SegmentDirection(dx, dy, d);
    // Unlike PlanePath, the first segment writes its subdivision points at once, and its end point
    // waits pending.
    if (w_.first) {
        w_.first = false;
        w_.Subdivide(x, y, d);
    } else {
        bool node = false;
        if (w_.Corner(dir)) {
            double nx = w_.prevX - lastNodeX_, ny = w_.prevY - lastNodeY_;
            // A corner becomes a Node only when it lies more than 1 mm from the last node, so a
            // tight zig-zag gives few nodes.
            if (std::sqrt(nx * nx + ny * ny) > 1.0) {
                node = true;
                lastNodeX_ = w_.prevX;
                lastNodeY_ = w_.prevY;
            }
        }
        if (node) w_.pending.append(" Node");
        w_.FlushPending();
        w_.Subdivide(x, y, d);
    }
    w_.pending = PolylineWriter::PointText(x, y, false);
    w_.prevX = x;
    w_.prevY = y;
    w_.prevDir = dir;
}

// The pending line of a stroke's last point is not written.
std::string PenStrokes::Finish() { return w_.Finish(); }

}  // namespace velbend::geo
