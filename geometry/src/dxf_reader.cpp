// The DXF reader: the entities of the drawing from the file's group-code
// pairs (dxf_syntax.cpp), their placement (dxf_blocks.cpp), the splines
// checked, and the notes on what is read otherwise (import_notes.cpp).
#include "dxf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "display_file.h"
#include "dxf_blocks.h"
#include "dxf_syntax.h"
#include "velbend/common/operator.h"
#include "velbend/common/textfile.h"
#include "velbend/geometry/core_algorithm.h"
#include "velbend/geometry/import_notes.h"

namespace velbend {

namespace {

using dxf::IEquals;
using dxf::kMaxDegree;
using dxf::kMaxSplineItems;
using dxf::Trim;

constexpr double kMaxDxfCoordinate = 1e9;
constexpr size_t kMaxEntityTypeName = 32;

double ValueNumber(std::string_view v) { return geo::NumPrefix(v); }

// An entity type as the message shows it: upper case, printable ASCII.
std::string EntityTypeName(std::string_view v) {
    v = Trim(v);
    if (v.size() > kMaxEntityTypeName) v = v.substr(0, kMaxEntityTypeName);
    std::string name;
    for (char c : v) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        name.push_back(c > ' ' && c < 127 ? c : '?');
    }
    return name.empty() ? "?" : name;
}

// A block name as INSERTs refer to it: case does not matter.
std::string BlockName(std::string_view v) {
    std::string name(Trim(v));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return name;
}

// Entities that are parts of the entity before them, not drawing entities
// of their own.
bool IsSubEntity(std::string_view v) { return IEquals(v, "VERTEX") || IEquals(v, "SEQEND") || IEquals(v, "ATTRIB"); }

geo::Fault TooManySplines() {
    const std::string n = std::to_string(kMaxSplineItems);
    return {"DXF文件中的样条曲线超过" + n + "条，不能读取。", "The DXF file holds more than " + n + " splines and cannot be read."};
}

// Checks a spline read from the file and brings its knots to [0, 1].
void FinishSpline(SplineModel& s) {
    s.Usable = false;
    const size_t n = s.CtrlX.size();
    const int p = s.Degree;
    if (p < 1 || p > kMaxDegree) return;
    if (s.CtrlY.size() != n || n < static_cast<size_t>(p) + 1) return;
    if (n > kMaxSplineItems || s.Knots.size() > kMaxSplineItems) return;
    if (s.Knots.size() != n + static_cast<size_t>(p) + 1) return;
    for (size_t j = 0; j < n; ++j) {
        if (!(std::fabs(s.CtrlX[j]) <= kMaxDxfCoordinate) || !(std::fabs(s.CtrlY[j]) <= kMaxDxfCoordinate))
            return;
    }
    for (size_t j = 0; j < s.Knots.size(); ++j) {
        if (!std::isfinite(s.Knots[j])) return;
        if (j > 0 && s.Knots[j] < s.Knots[j - 1]) return;
    }
    if (!s.Weights.empty()) {
        if (s.Weights.size() != n) return;
        bool allOne = true;
        for (double w : s.Weights) {
            if (!(w > 0) || !std::isfinite(w)) return;
            if (w != 1.0) allOne = false;
        }
        if (allOne) s.Weights.clear();
    }
    // The curve runs over [knot p, knot n]; that domain becomes [0, 1].
    const double a = s.Knots[static_cast<size_t>(p)];
    const double b = s.Knots[n];
    if (!(b > a)) return;
    const double len = b - a;
    if (!std::isfinite(len)) return;
    for (double& k : s.Knots) {
        if (k == a) k = 0.0;
        else if (k == b) k = 1.0;
        else k = (k - a) / len;
    }
    s.Usable = true;
}

// A group of a SPLINE, taken into its model.
void SplineGroup(SplineModel& sp, int code, std::string_view value) {
    switch (code) {
        case 70:
            sp.Flag = 1;
            sp.Periodic = (static_cast<long long>(std::clamp(ValueNumber(value), 0.0, 65535.0)) & 2) != 0;
            break;
        case 11: ++sp.FitPoints; break;
        case 71: {
            double d = ValueNumber(value);
            sp.Degree = (d >= 1 && d <= kMaxDegree) ? static_cast<int16_t>(std::lround(d)) : 0;
            break;
        }
        case 40: if (sp.Knots.size() <= kMaxSplineItems) sp.Knots.push_back(ValueNumber(value)); break;
        case 41: if (sp.Weights.size() <= kMaxSplineItems) sp.Weights.push_back(ValueNumber(value)); break;
        case 10: if (sp.CtrlX.size() <= kMaxSplineItems) sp.CtrlX.push_back(ValueNumber(value)); break;
        case 20: if (sp.CtrlY.size() <= kMaxSplineItems) sp.CtrlY.push_back(ValueNumber(value)); break;
        default: break;
    }
}

// A group of an INSERT.
void InsertGroup(dxf::Insert& in, int code, std::string_view value) {
    switch (code) {
        case 2: in.block = BlockName(value); break;
        case 10: in.x = ValueNumber(value); break;
        case 20: in.y = ValueNumber(value); break;
        case 41: in.scaleX = ValueNumber(value); break;
        case 42: in.scaleY = ValueNumber(value); break;
        case 50: in.rotation = ValueNumber(value); break;
        case 70: in.columns = ValueNumber(value); break;
        case 71: in.rows = ValueNumber(value); break;
        case 210: in.normalX = ValueNumber(value); break;
        case 220: in.normalY = ValueNumber(value); break;
        case 230: in.normalZ = ValueNumber(value); break;
        default: break;
    }
}

// The entities: the drawing as the file defines it, read from its pairs.
// SPLINE and INSERT entities with their groups, the block definitions of
// the BLOCKS section with their base points, the types of the other
// entities (of ENTITIES and of the blocks), and the header's $INSUNITS
// into insUnits.  False with the fault when the file is refused.
bool ReadDrawing(std::string_view bytes, dxf::Drawing& drawing, int32_t& insUnits, geo::Fault& fault) {
    dxf::PairReader pairs(bytes);
    dxf::Pair pair;
    bool sawSection = false;   // the header gives nothing: a file may start with any section
    bool sectionName = false;  // the pair after (0, SECTION)
    bool inEntities = false;   // inside the ENTITIES section
    bool inBlocks = false;     // inside the BLOCKS section
    uint32_t blockNo = 0;      // the block being defined, 0 outside BLOCK ... ENDBLK
    bool blockNamed = false;
    // The entity whose pairs are being read.
    enum class Reading { Nothing, Spline, Insert, BlockStart } reading = Reading::Nothing;
    std::unordered_map<std::string, uint32_t> typeIndex;  // type -> entry of drawing.types
    bool atInsUnits = false;  // the pair after (9, $INSUNITS)
    auto add = [&](dxf::Item::Kind kind, size_t index) {
        drawing.blocks[blockNo].items.push_back({kind, static_cast<uint32_t>(index)});
    };

    while (pairs.Next(pair)) {
        const int code = pair.code;
        const std::string_view value = pair.value;
        if (code == 0) {
            std::string_view v = Trim(value);
            sectionName = false;
            reading = Reading::Nothing;
            if (IEquals(v, "SPLINE")) {
                if (drawing.splines.size() >= kMaxSplineItems) {
                    fault = TooManySplines();
                    return false;
                }
                add(dxf::Item::Kind::Spline, drawing.splines.size());
                drawing.splines.emplace_back();
                reading = Reading::Spline;
            } else if (IEquals(v, "INSERT")) {
                add(dxf::Item::Kind::Insert, drawing.inserts.size());
                drawing.inserts.emplace_back();
                reading = Reading::Insert;
            } else if (IEquals(v, "SECTION")) {
                sawSection = true;
                sectionName = true;
                inEntities = inBlocks = false;
                blockNo = 0;
            } else if (IEquals(v, "ENDSEC")) {
                inEntities = inBlocks = false;
                blockNo = 0;
            } else if (IEquals(v, "EOF")) {
                break;
            } else if (inBlocks && IEquals(v, "BLOCK")) {
                blockNo = static_cast<uint32_t>(drawing.blocks.size());
                drawing.blocks.emplace_back();
                blockNamed = false;
                reading = Reading::BlockStart;
            } else if (inBlocks && IEquals(v, "ENDBLK")) {
                blockNo = 0;
            } else if ((blockNo != 0 || inEntities) && !IsSubEntity(v) && !(blockNo != 0 && IEquals(v, "ATTDEF"))) {
                auto [it, added] = typeIndex.try_emplace(EntityTypeName(v), static_cast<uint32_t>(drawing.types.size()));
                if (added) drawing.types.push_back(it->first);
                add(dxf::Item::Kind::Other, it->second);
            }
            continue;
        }
        if (sectionName) {
            if (code == 2 && IEquals(Trim(value), "ENTITIES")) inEntities = true;
            if (code == 2 && IEquals(Trim(value), "BLOCKS")) inBlocks = true;
            sectionName = false;
        }
        if (reading != Reading::Spline) {
            if (atInsUnits && code == 70) insUnits = static_cast<int32_t>(std::clamp(ValueNumber(value), -1e6, 1e6));
            atInsUnits = code == 9 && IEquals(Trim(value), "$INSUNITS");
        }
        if (reading == Reading::BlockStart) {
            dxf::Block& b = drawing.blocks[blockNo];
            if (code == 10) b.baseX = ValueNumber(value);
            if (code == 20) b.baseY = ValueNumber(value);
            if (code == 2 && !blockNamed) {
                blockNamed = true;
                if (std::string name = BlockName(value); !name.empty()) drawing.blockIndex.try_emplace(name, blockNo);
            }
            continue;
        }
        if (reading == Reading::Insert) InsertGroup(drawing.inserts.back(), code, value);
        if (reading == Reading::Spline) SplineGroup(drawing.splines.back(), code, value);
    }
    if (const geo::Fault* f = pairs.Failed()) {
        fault = *f;
        return false;
    }
    if (!sawSection) {
        fault = {"DXF文件没有HEADER段，不能读取。", "The DXF file has no HEADER section and cannot be read."};
        return false;
    }
    return true;
}

// The outline model emptied: no spline, nothing left of the last file.
void ClearModel(CoreAlgorithm& c) {
    c.SplineCount = 0;
    c.Splines.clear();
    c.ParamTable.clear();
    c.MaxParamCount = 0;
    c.UnreadEntities.clear();
    c.InsertsNotDrawn = {};
    c.InsUnits = 0;
}

// What the last file holds that is not drawn as it says.
ImportNotes NotesOf(const CoreAlgorithm& c) {
    ImportNotes n;
    n.UnreadEntities = c.UnreadEntities;
    for (const SplineModel& sp : c.Splines) {
        if (sp.Usable) continue;
        if (sp.CtrlX.empty() && sp.FitPoints > 0) ++n.FitPointSplines;
        else if (sp.Periodic) ++n.PeriodicSplines;
        else ++n.CurvelessSplines;
    }
    n.InsertsNotDrawn = c.InsertsNotDrawn;
    n.InsUnits = c.InsUnits;
    return n;
}

}  // namespace

std::string CoreAlgorithm::UnreadEntitiesText(const std::vector<DxfEntityCount>& unread, int16_t language) {
    ImportNotes n;
    n.UnreadEntities = unread;
    return ImportNotesText(n, true, language);
}

std::string CoreAlgorithm::ReadNotesText(bool outlineShown, int16_t language) const {
    ImportNotes n = NotesOf(*this);
    n.NoUsableSpline = !outlineShown;
    return ImportNotesText(n, outlineShown, language);
}

std::string CoreAlgorithm::ReadDXFBytes(std::string_view bytes, int16_t language) {
    ClearModel(*this);
    auto refuse = [&](const geo::Fault& f) {
        ClearModel(*this);
        return f.Text(language);
    };

    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return refuse({"DXF文件是空的。", "The DXF file is empty."});
    // A binary DXF opens with this sentinel; its group codes are no text lines.
    if (bytes.starts_with("AutoCAD Binary DXF"))
        return refuse({"DXF文件是二进制DXF，不能读取：只读取以文本（ASCII）格式保存的DXF文件；请将图形另存为ASCII格式的DXF。",
                       "The DXF file is a binary DXF and cannot be read: only DXF files saved as text (ASCII) are "
                       "read; save the drawing as an ASCII DXF."});
    dxf::Drawing drawing;
    geo::Fault fault;
    if (!ReadDrawing(bytes, drawing, InsUnits, fault)) return refuse(fault);
    // The splines where the drawing places them.
    dxf::Placed placed;
    switch (dxf::Place(drawing, kMaxSplineItems, placed)) {
        case dxf::PlaceResult::Done: break;
        case dxf::PlaceResult::TooManySplines: return refuse(TooManySplines());
        case dxf::PlaceResult::TooLarge: {
            const std::string n = std::to_string(dxf::kMaxPlacedItems);
            return refuse({"DXF文件不能读取：其图块插入使图形超过" + n + "个图元、控制点和节点。",
                           "The DXF file cannot be read: its block insertions make the drawing larger than " + n +
                               " entities, control points and knots."});
        }
    }
    Splines = std::move(placed.splines);
    UnreadEntities = std::move(placed.unread);
    InsertsNotDrawn = placed.notDrawn;
    bool any = false;
    for (SplineModel& s : Splines) {
        FinishSpline(s);
        any = any || s.Usable;
    }
    if (!any) {
        // Why nothing is shown; the entities and insertions stay listed.
        const std::string why = ReadNotesText(false, language);
        Splines.clear();
        return why;
    }
    SplineCount = static_cast<int16_t>(Splines.size());
    return {};
}

bool CoreAlgorithm::ReadDXF(const std::string& dxfFile, Operator& op, int16_t language) {
    auto bytes = ReadFileBytes(dxfFile);
    if (!bytes) {
        ClearModel(*this);
        geo::ShowFault(op, language, {"无法读取文件：" + dxfFile, "Cannot read the file " + dxfFile});
        return false;
    }
    // A refused file leaves Temp.dat as it was.
    std::string why = ReadDXFBytes(*bytes, language);
    if (!why.empty()) {
        geo::ShowFault(op, language, {why + "\n" + dxfFile, why + "\n" + dxfFile});
        return false;
    }
    // Temp.dat: the text split at every LF, each piece a line ending in CR LF
    // (a CR before the LF stays in its piece).
    {
        const std::string& b = *bytes;
        const size_t lfs = static_cast<size_t>(std::count(b.begin(), b.end(), '\n'));
        std::string temp;
        temp.resize(b.size() + lfs + 2);
        char* o = temp.data();
        size_t start = 0;
        for (;;) {
            const void* hit = std::memchr(b.data() + start, '\n', b.size() - start);
            size_t lf = hit ? static_cast<size_t>(static_cast<const char*>(hit) - b.data()) : b.size();
            std::memcpy(o, b.data() + start, lf - start);
            o += lf - start;
            *o++ = '\r';
            *o++ = '\n';
            if (!hit) break;
            start = lf + 1;
        }
        if (!geo::WriteWorkFile("Temp.dat", temp, op, language)) {
            ClearModel(*this);
            return false;
        }
    }
    // The splines are read; what was passed over or is read otherwise is
    // told in one message.
    const std::string text = ReadNotesText(true, language);
    if (!text.empty())
        op.MsgBox(text, MsgButtons::Ok, MsgIcon::Warning, Tr(language, "操作提示", "Operation Tips"));
    return true;
}

}  // namespace velbend
