// The geometry engine: the spline outline model, the spline evaluation, the
// display points of a DXF outline and the direction helpers.  The DXF
// reader that fills the model is dxf_reader.cpp.
#include "velbend/geometry/core_algorithm.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display_file.h"
#include "dxf_reader.h"
#include "velbend/common/numtext.h"
#include "velbend/common/operator.h"
#include "velbend/common/progdir.h"
#include "velbend/common/textfile.h"

namespace velbend {

using dxf::kMaxDegree;
using dxf::kMaxSplineItems;

// ---------------------------------------------------------------- parameters

void CoreAlgorithm::TranParas(double TempConDet, double TempLineDis, double TempPJAngle, int16_t TempComp,
                              double TempCutterAngle, double TempMaxAngle) {
    // Stores the six values as given, with no range check. Comp is the number of samples per
    // parameter interval used by DisplayPointText and AddNote, and both refuse while it is below
    // 1.
    ConDet = TempConDet;
    LineDis = TempLineDis;
    PJAngle = TempPJAngle;
    Comp = TempComp;
    CutterAngle = TempCutterAngle;
    MaxAngle = TempMaxAngle;
}

// ---------------------------------------------------------------- model access

int16_t CoreAlgorithm::SplineCounts(int i, int which) const {
    // Splines are counted from 1, and an index beyond SplineCount or the model vector gives 0.
    // which 1 counts knots, 2 counts control points and any other value gives 0; the count is
    // clamped to kMaxSplineItems before the cast.
    if (i < 1 || i > SplineCount || i > static_cast<int>(Splines.size())) return 0;
    const SplineModel& s = Splines[static_cast<size_t>(i - 1)];
    size_t v = which == 1 ? s.Knots.size() : which == 2 ? s.CtrlX.size() : 0;
    return static_cast<int16_t>(std::min(v, kMaxSplineItems));
}

int16_t CoreAlgorithm::SplineFlags(int i) const {
    if (i < 1 || i > SplineCount || i > static_cast<int>(Splines.size())) return 0;
    return Splines[static_cast<size_t>(i - 1)].Flag;
}

// ---------------------------------------------------------------- evaluation

bool CoreAlgorithm::LoadCurrentSpline(int i) {
    // Everything is reset before the range check. A failed load therefore leaves an empty,
    // unusable current spline, and EvalBSpline then returns a default point.
    CurCtrlX.clear();
    CurCtrlY.clear();
    CurWeights.clear();
    CurKnots.clear();
    CurFlag = 0;
    CurDegree = 3;
    CurUsable = false;
    if (i < 1 || i > SplineCount || i > static_cast<int>(Splines.size())) return false;
    const SplineModel& s = Splines[static_cast<size_t>(i - 1)];
    CurCtrlX = s.CtrlX;
    CurCtrlY = s.CtrlY;
    CurWeights = s.Weights;
    CurKnots = s.Knots;
    CurFlag = s.Flag;
    CurDegree = s.Degree;
    CurUsable = s.Usable;
    return true;
}

// Evaluates the current spline, the copy made by LoadCurrentSpline, at t by de Boor's algorithm.
// An unusable spline gives a default point.
SplinePoint CoreAlgorithm::EvalBSpline(double t) const {
    SplinePoint out;
    if (!CurUsable) return out;
    const int p = CurDegree;
    const int n = static_cast<int>(CurCtrlX.size());
    const double* U = CurKnots.data();
    if (!(t >= 0.0)) t = 0.0;  // NaN too
    if (t > 1.0) t = 1.0;
    // Span L with U[L] <= t < U[L+1], L in [p, n-1]; at the end of the
    // domain the last non-empty span.
    int L;
    // Example: five control points of degree 3 with knots 0,0,0,0,0.5,1,1,1,1, so U[n] = U[5] = 1.
    // t = 1 takes this branch and gives L = 4; t = 0.7 finds U[5] above it and gives L = 4; t =
    // 0.2 finds U[4] = 0.5 and gives L = 3.
    if (t >= U[n]) {
        L = n - 1;
        while (L > p && !(U[L] < U[n])) --L;
    } else {
        // The search starts at U[p] and L is clamped to [p, n-1]. The p+1 control points L-p..L
        // read below therefore exist.
        const double* it = std::upper_bound(U + p, U + n + 1, t);
        L = static_cast<int>(it - U) - 1;
        if (L < p) L = p;
        if (L > n - 1) L = n - 1;
    }
    std::array<double, kMaxDegree + 1> dx, dy, dw;  // filled below up to p
    const bool rational = !CurWeights.empty();
    // Each control point is multiplied by its weight (homogeneous coordinates), so one blend
    // serves rational and plain splines. Without weights every weight is 1.
    for (int j = 0; j <= p; ++j) {
        int c = L - p + j;
        double w = rational ? CurWeights[static_cast<size_t>(c)] : 1.0;
        dx[static_cast<size_t>(j)] = CurCtrlX[static_cast<size_t>(c)] * w;
        dy[static_cast<size_t>(j)] = CurCtrlY[static_cast<size_t>(c)] * w;
        dw[static_cast<size_t>(j)] = w;
    }
    // Round r blends each pair D(j), D(j+1) by a = (t - U[k+r]) / (U[k+p+1] - U[k+r]). After p
    // rounds D(0) holds the point.
    for (int r = 1; r <= p; ++r) {
        for (int j = 0; j <= p - r; ++j) {
            int k = L - p + j;  // index of D(j) in control-point numbering
            double lo = U[k + r];
            double hi = U[k + p + 1];
            double a = 0.0;
            // a stays 0 when the knot span is empty, or when t sits at a span shorter than 1e-10.
            // No division by a zero width takes place.
            if (!(std::fabs(t - lo) < 1e-10 && std::fabs(hi - lo) < 1e-10) && hi != lo) a = (t - lo) / (hi - lo);
            size_t J = static_cast<size_t>(j);
            dx[J] = (1 - a) * dx[J] + a * dx[J + 1];
            dy[J] = (1 - a) * dy[J] + a * dy[J + 1];
            dw[J] = (1 - a) * dw[J] + a * dw[J + 1];
        }
    }
    if (rational) {
        out.X = dx[0] / dw[0];
        out.Y = dy[0] / dw[0];
    } else {
        out.X = dx[0];
        out.Y = dy[0];
    }
    return out;
}

// ---------------------------------------------------------------- display points

namespace {

// Display point text: rounded to three decimals, written with six.
inline void AppendDisplayPoint(std::string& out, const SplinePoint& p, bool node) {
    geo::AppendRounded3(out, p.X);
    out.push_back(' ');
    geo::AppendRounded3(out, p.Y);
    out.append(node ? " Node\r\n" : "\r\n");
}

// The display points of the current spline at its parameters CurParams,
// walked from the end: Comp samples of each interval from its upper end
// down, the first of each a node.
void AppendSampledSpline(std::string& out, const CoreAlgorithm& c) {
    // Intervals are walked from the last down. Interval j writes its upper end hi, then the
    // samples above lo, so lo appears as the upper end of interval j-1. Example: Comp 4, lo 0, hi
    // 0.5 gives 0.5 (node), 0.375, 0.25 and 0.125; the count limit keeps rounding drift from
    // adding a fifth. A row of fewer than two parameters writes nothing.
    for (int j = c.CurParamCount - 2; j >= 0; --j) {
        const double lo = c.CurParams[static_cast<size_t>(j)];
        const double hi = c.CurParams[static_cast<size_t>(j) + 1];
        const double step = (hi - lo) / c.Comp;
        double t = hi;
        for (int count = 1; count <= c.Comp && t > lo; ++count) {
            AppendDisplayPoint(out, c.EvalBSpline(t), count == 1);
            t -= step;
        }
    }
}

}  // namespace

// The error text is already in the chosen language, so it is passed for both languages. Nothing is
// written when DisplayPointText refuses.
bool CoreAlgorithm::DisplayPointGen(Operator& op, int16_t language) {
    std::string error;
    std::string out = DisplayPointText(language, &error);
    if (!error.empty()) {
        geo::ShowFault(op, language, {error, error});
        return false;
    }
    return geo::WriteWorkFile("PointForDisplay.dat", out, op, language);
}

std::string CoreAlgorithm::DisplayPointText(int16_t language, std::string* error) {
    if (error) error->clear();
    if (Comp < 1) {
        if (error)
            *error = language == 0 ? "系统参数“两节点间密化点数”必须大于0，无法生成显示点。"
                                   : "The system parameter \"sample points between two nodes\" must be above 0; "
                                     "no display points were made.";
        return {};
    }
    // ParamTable is rebuilt here for every spline. AddNote later inserts into these rows.
    ParamTable.assign(static_cast<size_t>(SplineCount), {});
    MaxParamCount = 0;
    CurParams.clear();
    CurParamCount = 0;

    // First the parameters of every spline, so the size is known before
    // anything is written.
    long long lines = 1;
    for (int i = 1; i <= SplineCount; ++i) {
        LoadCurrentSpline(i);
        std::vector<double>& row = ParamTable[static_cast<size_t>(i - 1)];
        // An unusable spline keeps an empty row and later writes only its header.
        if (!CurUsable) continue;
        // Distinct knots of the domain.
        std::vector<double> u;
        // Knots outside [0, 1] are skipped, and runs of equal knots collapse to one; this relies
        // on the knots being sorted.
        for (double k : CurKnots) {
            if (k < 0.0 || k > 1.0) continue;
            if (u.empty() || k != u.back()) u.push_back(k);
        }
        // The candidates are each distinct knot, the midpoint to the next one, and finally 1.
        // Example: knots 0,0,0,0,0.5,1,1,1,1 give candidates 0, 0.25, 0.5, 0.75 and 1. With no
        // knot in range only 1 remains, so cand[0] always exists.
        std::vector<double> cand;
        cand.reserve(u.size() * 2);
        for (size_t j = 0; j + 1 < u.size(); ++j) {
            cand.push_back(u[j]);
            cand.push_back((u[j] + u[j + 1]) * 0.5);
        }
        cand.push_back(1.0);
        // Coincidence filter against the candidate just before (kept or not).
        SplinePoint prev = EvalBSpline(cand[0]);
        row.push_back(cand[0]);
        for (size_t j = 1; j < cand.size(); ++j) {
            SplinePoint q = EvalBSpline(cand[j]);
            // A candidate is dropped only when its point lies within 0.001 of the previous
            // candidate's point in both X and Y.
            if (std::fabs(q.X - prev.X) > 0.001 || std::fabs(q.Y - prev.Y) > 0.001) row.push_back(cand[j]);
            prev = q;
        }
        if (row.size() > kMaxSplineItems) row.resize(kMaxSplineItems);
        MaxParamCount = std::max<int16_t>(MaxParamCount, static_cast<int16_t>(row.size()));
        // Counts (row size - 1) * Comp samples plus one line; the headers are added after the
        // loop. Example: five parameters with Comp 10 count 41.
        lines += 1 + static_cast<long long>(row.size() - 1) * Comp;
    }
    lines += SplineCount;
    // The check comes before any text is made, so an outline that is too large yields no partial
    // file.
    if (lines > geo::kMaxDisplayLines) {
        if (error)
            *error = language == 0 ? "轮廓太大：显示点超过" + std::to_string(geo::kMaxDisplayLines) +
                                         "行，请减小“两节点间密化点数”。"
                                   : "The outline is too large: more than " + std::to_string(geo::kMaxDisplayLines) +
                                         " display lines; lower the sample points between two nodes.";
        return {};
    }

    std::string out;
    out.reserve(static_cast<size_t>(lines) * 26);
    for (int i = 1; i <= SplineCount; ++i) {
        LoadCurrentSpline(i);
        // AppendSampledSpline reads CurParams and evaluates the current spline.
        // LoadCurrentSpline(i) and this copy must both come first.
        CurParams = ParamTable[static_cast<size_t>(i - 1)];
        CurParamCount = static_cast<int16_t>(CurParams.size());
        geo::AppendHeader(out, i);
        AppendSampledSpline(out, *this);
    }
    out.append("SPLINE END\r\n");
    return out;
}

// Inserts one parameter into spline s between its parameters g and g+1 (counted from 1), at the
// p-th sample below the upper one. It then rewrites the whole display file, in which the new
// parameter becomes a node.
bool CoreAlgorithm::AddNote(int16_t s, int16_t g, int16_t p, Operator& op, int16_t language) {
    if (Comp < 1) {
        geo::ShowFault(op, language,
                       {"系统参数“两节点间密化点数”必须大于0。",
                        "The system parameter \"sample points between two nodes\" must be above 0."});
        return false;
    }
    // Padded when DisplayPointText has not filled ParamTable; an empty row writes only a header.
    if (ParamTable.size() < static_cast<size_t>(SplineCount)) ParamTable.resize(static_cast<size_t>(SplineCount));
    std::string out;
    for (int i = 1; i <= SplineCount; ++i) {
        LoadCurrentSpline(i);
        std::vector<double>& row = ParamTable[static_cast<size_t>(i - 1)];
        geo::AppendHeader(out, i);
        // A request out of range, or a row already at kMaxSplineItems, leaves the row as it is,
        // but the file is still rewritten. Example: row {0, 0.5, 1}, Comp 4, g 2, p 1 gives step
        // 0.125 and t 0.875, so the row becomes {0, 0.5, 0.875, 1}.
        if (i == s && g >= 1 && g + 1 <= static_cast<int>(row.size()) && p >= 1 && p <= Comp &&
            row.size() < kMaxSplineItems) {
            const double lo = row[static_cast<size_t>(g - 1)];
            const double hi = row[static_cast<size_t>(g)];
            const double step = (hi - lo) / Comp;
            double t = hi;
            for (int count = 1; count <= p; ++count) t -= step;
            // A parameter equal to a neighbour would give an empty sub-interval.
            if (t > lo && t < hi) {
                row.insert(row.begin() + g, t);
                MaxParamCount = std::max<int16_t>(MaxParamCount, static_cast<int16_t>(row.size()));
            }
        }
        CurParams = row;
        CurParamCount = static_cast<int16_t>(CurParams.size());
        AppendSampledSpline(out, *this);
    }
    out.append("SPLINE END\r\n");
    return geo::WriteWorkFile("PointForDisplay.dat", out, op, language);
}

// Both writes run before the results are combined, so the second file is emptied even when the
// first write fails.
bool CoreAlgorithm::ControlPointCls() {
    bool a = WriteFileAtomic(ProgramFile("PointForControl.dat"), "");
    bool b = WriteFileAtomic(ProgramFile("CtrP.dat"), "");
    return a && b;
}

// ---------------------------------------------------------------- directions

double CoreAlgorithm::VectorAngle(double dx, double dy) {
    // Returns the heading in [0, 2π) by quadrant. Example: (-1, 1) gives atan(-1) + π = 3π/4, and
    // (1, -1) gives atan(-1) + 2π = 7π/4.
    if (dx > 0 && dy > 0) return std::atan(dy / dx);
    if (dx < 0 && dy != 0) return std::atan(dy / dx) + 3.14159265358979;
    if (dx > 0 && dy < 0) return std::atan(dy / dx) + 6.28318530717958;
    if (dx == 0 && dy > 0) return 3.14159265358979 / 2;
    if (dx == 0 && dy < 0) return 9.42477796076937 / 2;
    if (dx > 0 && dy == 0) return 0;
    if (dx < 0 && dy == 0) return 3.14159265358979;
    return 0;  // the zero vector (and NaN)
}

// a is the heading from p2 back to p1, and b the heading from p3 back to p2. The result is -1 when
// b lies less than π counter-clockwise of a, else 1; equal headings give 1. Example: (0,0), (1,0),
// (1,1) give a = π and b = 3π/2, a left turn, so -1.
int16_t CoreAlgorithm::ArcDirection(const SplinePoint& p1, const SplinePoint& p2, const SplinePoint& p3) {
    double a = VectorAngle(p1.X - p2.X, p1.Y - p2.Y);
    double b = VectorAngle(p2.X - p3.X, p2.Y - p3.Y);
    if (b > a) return (b - a < 3.14159265358979) ? -1 : 1;
    if (b < a) return (a - b < 3.14159265358979) ? 1 : -1;
    return 1;
}

int16_t CoreAlgorithm::Cal_arcdir(double xs, double ys, double xm, double ym, double xe, double ye) const {
    SplinePoint s{xs, ys, 0, 0}, m{xm, ym, 0, 0}, e{xe, ye, 0, 0};
    return ArcDirection(s, m, e);
}

}  // namespace velbend
