// The operator's message after an Open: one sentence for each thing read
// otherwise than the file draws it, in the order of the table, for the DXF,
// NC and PLT readers alike.
#include "velbend/geometry/import_notes.h"

#include <string>
#include <string_view>
#include <vector>

namespace velbend {

namespace {

// A thing a sentence counts ("G20", 1), with what is said of it after its
// count where each thing of a sentence has its own reason; a sentence that
// counts nothing has one without a name.
struct Counted {
    // Skipped by AppendSentence when empty, which is how When makes a sentence that lists nothing
    // between its head and tail.
    std::string name;     // as both languages show it, or the Chinese where en is given
    // Added into the sum when the note has a total; One and Reason make items only for counts
    // above 0, but PassedOver copies every count as it stands.
    long long count;
    std::string en = {};  // the English name where it differs
    // Appended right after the count with nothing between, so each reason brings its own opening
    // punctuation: the English ones begin with ", ".
    const char* zhWhy = "";
    const char* enWhy = "";
};
using Items = std::vector<Counted>;
using Values = std::vector<std::string>;

// One sentence: said when items gives anything, with the counted items
// between its head and its tail ("G20 1个、G91 2个" / "G20 (1), G91 (2)").
// In head and tail, {a|b} reads a when the outline is shown and b when
// not, and {1}, {2}, ... the sentence's values.
struct Note {
    // Decides whether the sentence is said at all: an empty vector leaves it out, so each entry
    // puts its condition into what it returns.
    Items (*items)(const ImportNotes& notes, bool outlineShown);
    // Only the Chinese form uses it; the English form puts the count in parentheses instead.
    const char* zhUnit;  // the measure word after a count
    // Head and tail in both languages go through Fill, so they may hold {a|b} choices and {1},
    // {2}, ... values.
    const char* zhHead;
    const char* zhTail;
    const char* enHead;
    const char* enTail;
    // When given, the items' sum under this name comes first ("SPLINE 3个："),
    // then the items, each with its reason, apart by "；" / "; ".
    const char* total = nullptr;
    // Said after the other sentences when nothing is shown (these say first
    // why).
    bool afterReasons = false;
    // Called once for each sentence that is said, with the language, so the values it gives can be
    // in either language.
    Values (*values)(const ImportNotes& notes, bool zh) = nullptr;
};

// One unnamed item of count 1: the sentence is said, but AppendSentence lists no count.
Items When(bool said) { return said ? Items{{"", 1}} : Items{}; }
// A count of zero or below gives no items, and the sentence is not said.
Items One(const char* name, long long n) { return n > 0 ? Items{{name, n}} : Items{}; }
// Every passed-over command becomes an item in the order of n.PassedOver, with no test of its
// count.
Items PassedOver(const ImportNotes& n) {
    Items items;
    for (const ImportNotes::Command& k : n.PassedOver) items.push_back({k.Name, k.Count});
    return items;
}
// PR is found among the passed-over commands, so one PR makes both the passed-over sentence and
// the relative-coordinates sentence.
bool Relative(const ImportNotes& n) {
    for (const ImportNotes::Command& k : n.PassedOver)
        if (k.Name == "PR") return true;
    return false;
}

// DXF entity types named one by one; the rest are counted together.
constexpr size_t kNamedEntityTypes = 16;
// With 20 types, the first 16 are listed under their own names, and the counts of the last 4 are
// summed into one item whose English name differs from the Chinese one.
Items UnreadEntities(const ImportNotes& n) {
    Items items;
    long long other = 0;
    for (size_t i = 0; i < n.UnreadEntities.size(); ++i) {
        if (i < kNamedEntityTypes) items.push_back({n.UnreadEntities[i].Type, n.UnreadEntities[i].Count});
        else other += n.UnreadEntities[i].Count;
    }
    if (other > 0) items.push_back({"其他类型", other, "other types"});
    return items;
}
// A thing counted by its reason, named in each language.
void Reason(Items& items, long long count, const char* zh, const char* en, const char* zhWhy = "",
            const char* enWhy = "") {
    // A zero count adds nothing, so a note whose reasons are all zero has no items and is not
    // said.
    if (count > 0) items.push_back({zh, count, en, zhWhy, enWhy});
}
// Its note has the total "SPLINE": with 2 periodic and 1 fit-point spline the English reads
// "SPLINE (3): periodic splines (2), read only ...; splines of fit points only (1), since ...".
Items UnusableSplines(const ImportNotes& n) {
    Items items;
    Reason(items, n.PeriodicSplines, "周期样条曲线", "periodic splines",
           "（只读取在末尾重复起始控制点的形式，请将其保存为非周期样条曲线）",
           ", read only in the form that repeats the first control points at the end (save them as non-periodic "
           "splines)");
    Reason(items, n.FitPointSplines, "只有拟合点的样条曲线", "splines of fit points only",
           "（只读取控制点，请让CAD程序输出控制点）",
           ", since only control points are read (let the CAD program write control points)");
    Reason(items, n.CurvelessSplines, "节点、控制点和阶数构不成曲线的样条曲线",
           "splines whose knots, control points and degree make no curve");
    return items;
}
// Its note has the total "INSERT", so the sum of the five reasons comes first, then each reason
// that has a count, apart by semicolons.
Items InsertsNotDrawn(const ImportNotes& n) {
    const DxfInsertsNotDrawn& k = n.InsertsNotDrawn;
    Items items;
    Reason(items, k.Array, "多行多列的阵列插入", "arrays of columns and rows", "（只绘制单个插入，请将阵列分解）",
           ", since only single insertions are drawn (explode the arrays)");
    Reason(items, k.Extrusion, "拉伸方向不是+Z或-Z的插入", "insertions with an extrusion direction other than +Z or -Z",
           "（不在绘图平面内）", ", which do not lie in the drawing plane");
    Reason(items, k.SelfReference, "将图块插入其自身的插入", "insertions of a block into itself");
    Reason(items, k.TooDeep, "嵌套超过16层图块的插入", "insertions nested in more than 16 blocks");
    Reason(items, k.Undefined, "所插入图块在文件中没有定义的插入", "insertions of a block the file does not define");
    return items;
}

// A DXF drawing unit of $INSUNITS: its names and how the outline, read in
// millimetres, then shows: at 1/size of its size, or (larger) at size
// times its size.
struct DrawingUnit {
    int code;
    const char* zh;
    const char* en;
    // Kept as text and never parsed, so it appears in the sentence exactly as written here.
    const char* size;
    // Set for units smaller than a millimetre, whose drawings show size times too large; the
    // others show at 1/size.
    bool larger;
};
// Codes 0 and 4 are not in the table: OtherUnit excludes them first, and any other code not found
// here leads to the unknown-unit sentence.
constexpr DrawingUnit kUnits[] = {
    {1, "英寸", "inches", "25.4", false},
    {2, "英尺", "feet", "304.8", false},
    {3, "英里", "miles", "1609344", false},
    {5, "厘米", "centimetres", "10", false},
    {6, "米", "metres", "1000", false},
    {7, "千米", "kilometres", "1000000", false},
    {8, "微英寸", "microinches", "39370.0787", true},
    {9, "密耳", "mils", "39.3700787", true},
    {10, "码", "yards", "914.4", false},
    {11, "埃", "angstroms", "10000000", true},
    {12, "纳米", "nanometres", "1000000", true},
    {13, "微米", "micrometres", "1000", true},
    {14, "分米", "decimetres", "100", false},
    {15, "十米", "decametres", "10000", false},
    {16, "百米", "hectometres", "100000", false},
    {17, "吉米", "gigametres", "1000000000000", false},
    {18, "天文单位", "astronomical units", "149597870700000", false},
    {19, "光年", "light years", "9460730472580800000", false},
    {20, "秒差距", "parsecs", "30856775814913700000", false},
    {21, "美制测量英尺", "US survey feet", "304.8006096", false},
    {22, "美制测量英寸", "US survey inches", "25.4000508", false},
    {23, "美制测量码", "US survey yards", "914.4018288", false},
    {24, "美制测量英里", "US survey miles", "1609347.2187", false},
};
// A unit other than millimetres or none.
bool OtherUnit(const ImportNotes& n) { return n.InsUnits != 0 && n.InsUnits != 4; }
// A linear search; nullptr chooses the unknown-unit sentence over the known-unit one.
const DrawingUnit* KnownUnit(const ImportNotes& n) {
    for (const DrawingUnit& u : kUnits)
        if (u.code == n.InsUnits) return &u;
    return nullptr;
}

// Entries follow Note's field order: items, zhUnit, zhHead, zhTail, enHead, enTail, then total,
// afterReasons and values where given. The first two are said only when no outline is shown, and
// NoUsableSpline picks which of the two.
const Note kNotes[] = {
    {[](const ImportNotes& n, bool shown) { return When(!shown && !n.NoUsableSpline); }, "", "文件中没有可显示的轮廓。",
     "", "The file holds no outline to show.", ""},
    {[](const ImportNotes& n, bool shown) { return When(!shown && n.NoUsableSpline); }, "",
     "DXF文件中没有可用的样条曲线（SPLINE）。", "", "The DXF file holds no usable SPLINE.", ""},
    {[](const ImportNotes& n, bool) { return When(n.NoZWord); }, "",
     "NC程序中没有Z字，而轮廓按其所在平面的Z坐标选取：只显示加工平面内的移动，因此没有Z字的程序（如激光或绘图仪程序）"
     "不显示轮廓；请让CAM程序输出加工平面的Z坐标。",
     "",
     "The NC program holds no Z word, but its contours are chosen by the Z of their plane: only the moves in the "
     "machining plane are shown, so a program without Z words (such as one for a laser or a plotter) shows no "
     "outline; let the CAM program write the Z of the machining plane.",
     ""},
    {[](const ImportNotes& n, bool) { return One("G20", n.InchWords); }, "个", "NC程序中有按毫米读取的英寸单位设定：",
     "。轮廓因此只显示为原尺寸的1/25.4；请让CAM程序以毫米（G21）输出。",
     "The NC program holds inch settings that are read as millimetres: ",
     ". The outline therefore shows at 1/25.4 of its size; let the CAM program write millimetres (G21)."},
    {[](const ImportNotes& n, bool) { return One("G91", n.IncrementalWords); }, "个",
     "NC程序中有坐标按绝对值读取的增量设定：", "。其后的移动因此显示在别处或变形；请让CAM程序以绝对坐标（G90）输出。",
     "The NC program holds incremental settings whose coordinates are read as absolute ones: ",
     ". The moves after them therefore show out of place or out of shape; let the CAM program write absolute "
     "coordinates (G90)."},
    {[](const ImportNotes& n, bool) { return One("#", n.ParameterWords); }, "个", "NC程序中有未读取其值的参数字：",
     "。以参数为值的字（如Z#<depth>）按0读取，输入的加工平面因此只找到按Z0读取的移动，"
     "而不是程序所指平面内的移动；请让CAM程序以数值输出坐标。",
     "The NC program holds parameter words whose values are not read: ",
     ". A word whose value is a parameter (such as Z#<depth>) is read as 0, so the machining plane typed at the "
     "prompt finds the moves read at Z 0, not those in the plane the program means; let the CAM program write "
     "coordinates as numbers."},
    {[](const ImportNotes& n, bool) { return One("G02/G03", n.ArcMoves); }, "段",
     "NC程序中加工平面内有按直线移动到终点读取的圆弧插补：",
     "。圆弧因此显示为直线，整圆显示为多边形或一个点；请让CAM程序将圆弧输出为直线段。",
     "The NC program holds arc moves in the machining plane that are read as straight moves to their end points: ",
     ". Arcs therefore show as straight lines, and circles as polygons or single points; let the CAM program write "
     "arcs as straight moves."},
    {[](const ImportNotes& n, bool) {
         // G18 comes before G19; either may be missing, and the sentence is left out only when
         // both counts are zero.
         Items items = One("G18", n.ArcMovesZX);
         for (Counted& c : One("G19", n.ArcMovesYZ)) items.push_back(c);
         return items;
     },
     "段", "NC程序中有ZX平面（G18）或YZ平面（G19）内、终点在加工平面内的圆弧插补：",
     "。每段按直线移动到终点读取：刀具沿圆弧离开加工平面之处，轮廓显示为直线；请让CAM程序在XY平面（G17）内输出轮廓的圆弧。",
     "The NC program holds arc moves in the ZX plane (G18) or the YZ plane (G19) that end in the machining plane: ",
     ". Each is read as a straight move to its end point: the outline shows a straight line where the tool leaves "
     "the machining plane along an arc; let the CAM program write the outline's arcs in the XY plane (G17)."},
    {[](const ImportNotes& n, bool) { return One("G5.2", n.NurbsBlocks); }, "段",
     "NC程序中加工平面内有控制点按直线移动读取的NURBS曲线插补：",
     "。曲线因此显示为经过其控制点的直线；请让CAM程序将曲线输出为直线段。",
     "The NC program holds NURBS curves in the machining plane whose control points are read as straight moves: ",
     ". The curves therefore show as straight lines through their control points; let the CAM program write "
     "curves as straight moves."},
    {[](const ImportNotes& n, bool) { return PassedOver(n); }, "个", "{PLT文件中有|文件中有}未读取的绘图命令：",
     "。只读取PU和PD{，图形的这些部分不在轮廓中|}；请用PU和PD命令输出轮廓。",
     "{The PLT file holds|It holds} plotter commands that are not read: ",
     ". Only PU and PD are read{, so these parts of the drawing are missing from the outline|}; write the outline "
     "with PU and PD commands."},
    {[](const ImportNotes& n, bool) { return When(Relative(n)); }, "",
     "PR之后（直到下一个PA）PU和PD的坐标是相对坐标，却按绝对坐标读取，其笔画因此显示在别处；请用绝对坐标输出轮廓。", "",
     "After PR the coordinates of PU and PD (up to the next PA) are relative ones, but they are read as absolute "
     "ones, so their strokes show out of place; write the outline in absolute coordinates.",
     ""},
    {[](const ImportNotes& n, bool) { return When(n.NoDrawingCommands && !n.OtherPlotterLanguage); }, "",
     "PLT文件中没有HP-GL绘图命令，而只读取PU和PD命令；请用PU和PD命令输出轮廓。", "",
     "The PLT file holds no HP-GL drawing commands, and only its PU and PD commands are read; write the outline "
     "with PU and PD commands.",
     ""},
    {[](const ImportNotes& n, bool) { return When(n.OtherPlotterLanguage); }, "",
     "PLT文件中没有HP-GL绘图命令：它是用HP-GL以外的语言（如切割机厂家自己的绘图仪语言）写成的，其命令不被读取。"
     "只读取HP-GL的PU和PD；请以HP-GL的PU和PD命令输出轮廓。",
     "",
     "The PLT file holds no HP-GL drawing commands: it is written in another language than HP-GL (such as a "
     "cutter maker's own plotter language), whose commands are not read. Only HP-GL's PU and PD are read; write "
     "the outline in HP-GL with PU and PD commands.",
     ""},
    {[](const ImportNotes& n, bool) { return One("SC", n.ScalesNotApplied); }, "个", "PLT文件中有未应用的缩放设定：",
     "。其后的坐标按绘图仪单位（0.025 mm）而不是用户单位读取，轮廓因此显示为另一尺寸并显示在别处；"
     "只有IP给出两个角点（四个数）且SC不是等比例缩放时才应用缩放；请以绘图仪单位输出轮廓，或使用这样的IP和SC。",
     "The PLT file holds scaling that is not applied: ",
     ". The coordinates after it are read as plotter units (0.025 mm) instead of user units, so the outline shows "
     "at another size and out of place; scaling is applied only where IP gives both corners (four numbers) and SC "
     "is not isotropic; write the outline in plotter units, or with such IP and SC."},
    {[](const ImportNotes& n, bool) { return One("PU/PD", n.UnreadCoordinates); }, "个",
     "PLT文件中有坐标不能全部读取的PU和PD命令：",
     "。不是数字的坐标按其开头的数字读取（开头没有数字时按0读取），缺少Y的最后一个X被略去，"
     "这些命令的点因此显示在别处或缺失；请以成对的数字输出坐标。",
     "The PLT file holds PU and PD commands whose coordinates cannot all be read: ",
     ". A coordinate that is no number is read as the number it starts with, or as 0 when it starts with none, "
     "and a last X without its Y is left out, so points of these commands show out of place or are missing; write "
     "the coordinates as pairs of numbers."},
    {[](const ImportNotes& n, bool) { return One("PD", n.StrokesFromOrigin); }, "个",
     "PLT文件中有在PU0,0之后从原点画起的笔画：",
     "。PU0,0按笔停放读取，这些笔画因此从其第一个PD点开始，原点不在轮廓中；请将图形移离原点。",
     "The PLT file holds strokes drawn from the origin after PU0,0: ",
     ". PU0,0 is read as the pen parked, so these strokes start at their first PD point instead and the origin is "
     "missing from the outline; move the drawing away from the origin."},
    {[](const ImportNotes& n, bool) { return When(n.NumbersOutsideCommands); }, "",
     "PLT文件中有在命令结束（;）之后、不属于任何命令的数字：这些数字不被读取，轮廓因此可能缺少点；"
     "请将每个命令的坐标都写在其“;”之前。",
     "",
     "The PLT file holds numbers after the end of a command (its ';') that belong to no command: they are not "
     "read, so points of the outline may be missing; write each command's coordinates before its ';'.",
     ""},
    {[](const ImportNotes& n, bool) { return When(n.DrawnAfterUnclosedQuote); }, "",
     "PLT文件中有一个没有结束引号的引号：其后绘图的命令仍被读取，而绘图仪把引号之后直到文件末尾的内容都当作引号中的文字，"
     "一笔也不画；请检查文件中的引号。",
     "",
     "The PLT file holds a quote that is never closed: the commands after it that draw are read all the same, where "
     "a plotter takes all that follows the quote to the end of the file for quoted text and draws none of it; check "
     "the quotes in the file.",
     ""},
    {[](const ImportNotes& n, bool) { return UnreadEntities(n); }, "个", "{DXF文件中有|文件中有}未读取的图元：",
     "。只读取样条曲线（SPLINE）{，图形的这些部分不在轮廓中|}；请将每个轮廓导出为一条样条曲线。",
     "{The DXF file holds|It holds} drawing entities that are not read: ",
     ". Only SPLINE entities are read{, so these parts of the drawing are missing from the outline|}; export each "
     "contour as one spline.",
     nullptr, true},
    {[](const ImportNotes& n, bool) { return UnusableSplines(n); }, "个", "{DXF文件中有|文件中有}不能使用的样条曲线：",
     "。{这些轮廓不在图形中。|}", "{The DXF file holds|It holds} splines that cannot be used: ",
     ".{ These contours are missing from the outline.|}", "SPLINE"},
    {[](const ImportNotes& n, bool) { return InsertsNotDrawn(n); }, "个", "{DXF文件中有|文件中有}不能绘制的图块插入：",
     "。{图形的这些部分不在轮廓中。|}", "{The DXF file holds|It holds} block insertions that cannot be drawn: ",
     ".{ These parts of the drawing are missing from the outline.|}", "INSERT"},
    {[](const ImportNotes& n, bool shown) { return When(shown && OtherUnit(n) && KnownUnit(n)); }, "",
     "DXF文件的图形单位是{1}（$INSUNITS {2}），其坐标却按毫米读取：若图形确以{1}绘制，轮廓显示为{3}；"
     "请核对显示的尺寸，并以毫米保存图形。",
     "",
     "The DXF file's drawing unit is {1} ($INSUNITS {2}), but its coordinates are read as millimetres: if the "
     "drawing is in {1}, the outline shows at {3}; check the size shown, and save the drawing in millimetres.",
     "", nullptr, false,
     [](const ImportNotes& n, bool zh) {
         // Dereferenced without a test: this note's items function gives nothing unless KnownUnit
         // finds the unit, so values is never called then.
         const DrawingUnit& u = *KnownUnit(n);
         // Inches (1, not larger) give "1/25.4 of its size"; micrometres (13, larger) give "1000
         // times its size".
         const std::string size = u.larger ? (zh ? std::string("原尺寸的") + u.size + "倍" : std::string(u.size) + " times its size")
                                           : (zh ? std::string("原尺寸的1/") + u.size : std::string("1/") + u.size + " of its size");
         // {1} is the unit's name in the chosen language, {2} the raw $INSUNITS code, {3} the size
         // phrase.
         return Values{zh ? u.zh : u.en, std::to_string(n.InsUnits), size};
     }},
    {[](const ImportNotes& n, bool shown) { return When(shown && OtherUnit(n) && !KnownUnit(n)); }, "",
     "DXF文件的图形单位未知（$INSUNITS {1}），其坐标按毫米读取，轮廓因此可能显示为另一尺寸；请核对显示的尺寸，并以毫米保存图形。",
     "",
     "The DXF file's drawing unit is unknown ($INSUNITS {1}), and its coordinates are read as millimetres, so the "
     "outline may show at another size; check the size shown, and save the drawing in millimetres.",
     "", nullptr, false, [](const ImportNotes& n, bool) { return Values{std::to_string(n.InsUnits)}; }},
};

// A text of the table with its choices and values filled in.
void Fill(std::string& out, std::string_view text, bool shown, const Values& values) {
    // Text outside braces is copied as it stands. Braces holding a bar give one side, by shown.
    // Braces holding one digit 1-9 give that value, and any other brace content is dropped.
    // Example: "{PLT文件中有|文件中有}" with shown false gives "文件中有".
    for (size_t i = 0; i < text.size();) {
        const size_t open = text.find('{', i);
        // A '{' with no '}' after it makes close npos as well, so the rest, brace included, is
        // copied as it stands.
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, open - i));
        const std::string_view inner = text.substr(open + 1, close - open - 1);
        const size_t bar = inner.find('|');
        if (bar != std::string_view::npos) {
            // Only the first bar splits the choice; a later bar stays inside the chosen side.
            out.append(shown ? inner.substr(0, bar) : inner.substr(bar + 1));
        } else if (inner.size() == 1 && inner[0] >= '1' && inner[0] <= '9') {
            const size_t k = static_cast<size_t>(inner[0] - '0');
            // A digit past the number of values, such as {3} with two values, adds nothing.
            if (k <= values.size()) out.append(values[k - 1]);
        }
        i = close + 1;
    }
}

void AppendSentence(std::string& s, const Note& note, const Items& items, const ImportNotes& notes, bool shown,
                    bool zh) {
    // Computed once, so head and tail fill in the same values.
    const Values values = note.values ? note.values(notes, zh) : Values{};
    // Sentences follow each other, in English after a blank.
    if (!zh && !s.empty()) s += ' ';
    Fill(s, zh ? note.zhHead : note.enHead, shown, values);
    // Chinese "G20 1个", with the note's measure word; English "G20 (1)".
    auto counted = [&](const std::string& name, long long count) {
        const std::string n = std::to_string(count);
        s += zh ? name + " " + n + note.zhUnit : name + " (" + n + ")";
    };
    // The sum comes before the items, under the total's name, followed by a colon.
    if (note.total) {
        long long sum = 0;
        for (const Counted& c : items) sum += c.count;
        counted(note.total, sum);
        s += zh ? "：" : ": ";
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const Counted& c = items[i];
        // Items without a name are not listed, so a sentence from When is only its head followed
        // by its tail.
        if (c.name.empty()) continue;
        // The separator is set by index, before each item after the first: semicolons when there
        // is a total, because the reasons follow the counts, and enumeration commas otherwise.
        if (i > 0) s += note.total ? (zh ? "；" : "; ") : (zh ? "、" : ", ");
        // English uses en where it is given and the shared name otherwise.
        counted(zh || c.en.empty() ? c.name : c.en, c.count);
        s += zh ? c.zhWhy : c.enWhy;
    }
    Fill(s, zh ? note.zhTail : note.enTail, shown, values);
}

}  // namespace

// Builds the Chinese text with the outline shown, so the two sentences said only when nothing is
// shown do not make Any true.
bool ImportNotes::Any() const { return !ImportNotesText(*this, true, 0).empty(); }

// Language 0 gives Chinese; any other value gives English.
std::string ImportNotesText(const ImportNotes& notes, bool outlineShown, int16_t language) {
    const bool zh = language == 0;
    std::string s;
    // In the order of the table; when nothing is shown, the reasons why first.
    for (int pass = 0; pass < (outlineShown ? 1 : 2); ++pass) {
        for (const Note& note : kNotes) {
            // With the outline shown, every note is taken in one pass. Otherwise pass 0 takes the
            // notes without afterReasons and pass 1 those with it, so the unread-entities sentence
            // comes after those that say why nothing shows.
            if (!outlineShown && note.afterReasons != (pass == 1)) continue;
            // Items are built anew in each pass; only a note taken in that pass is asked.
            const Items items = note.items(notes, outlineShown);
            if (!items.empty()) AppendSentence(s, note, items, notes, outlineShown, zh);
        }
    }
    return s;
}

}  // namespace velbend
