// What an Open read otherwise than the file draws it, for the three outline
// readers (DXF, NC, PLT), and the operator's message that says so: one
// sentence for each thing, from one table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velbend {

// A type of drawing entity that the DXF reader passed over, and how many
// entities of that type the file's ENTITIES section held.
struct DxfEntityCount {
    std::string Type;    // as the file names it, in upper case; bytes that are no
                         // printable ASCII read '?', at most 32 characters
    long long Count = 0;
};

// Block insertions (INSERT) of the drawing that are not drawn, by reason,
// counted once for each place the drawing puts them.
struct DxfInsertsNotDrawn {
    long long Array = 0;          // more than one column or row (groups 70, 71)
    long long Extrusion = 0;      // an extrusion direction (210, 220, 230) other than +Z or -Z
    long long SelfReference = 0;  // a block inserted into itself, directly or through other blocks
    long long TooDeep = 0;        // within more than 16 nested blocks
    long long Undefined = 0;      // a block the file does not define
};

// What an import read otherwise than the file draws it.
struct ImportNotes {
    // NC: arc moves (G02/G03) of the XY plane (G17, the default) ending in
    // the machining plane, each read as a straight move to its end point (a
    // full circle as no move).
    long long ArcMoves = 0;
    // NC: arc moves of the ZX plane (G18) and the YZ plane (G19) ending in
    // the machining plane, read the same way: along them the tool leaves
    // the plane, and a straight line to the end point shows.
    long long ArcMovesZX = 0;
    long long ArcMovesYZ = 0;
    // NC: NURBS blocks (G5.2 up to G5.3, another motion word or the end of
    // the program) with a control point in the machining plane: their
    // control points are read as straight moves, the curve is not drawn.
    long long NurbsBlocks = 0;
    // NC: G20 words (inch), whose program is read in millimetres all the same.
    long long InchWords = 0;
    // NC: G91 words (incremental), whose coordinates are read as absolute.
    long long IncrementalWords = 0;
    // NC: moves without a single Z word, so no path is in any plane.
    bool NoZWord = false;
    // NC: parameters (#2, #<depth>), whose values are not read: a word
    // whose value is one reads as 0.
    long long ParameterWords = 0;
    // PLT: commands that draw otherwise than PU and PD with coordinates (PA,
    // PR, PE, AA, CI, LB, ...), passed over whatever their parameters, but
    // for a PA without any (which changes nothing) and an empty label; in
    // the order they first appear.  PR also makes the PU and PD coordinates after it relative,
    // which are read as absolute all the same.
    struct Command {
        std::string Name;  // upper case
        long long Count = 0;
    };
    std::vector<Command> PassedOver;
    // PLT: PU and PD commands with a parameter that is no number, read as
    // the number it starts with (0 when none), or with a last number
    // without its partner, left out.
    long long UnreadCoordinates = 0;
    // PLT: strokes whose first PD point is not the origin, drawn right after
    // PU0,0.  That is read as the pen parked, not as a move, so each starts
    // at its first PD point and the line from the origin is not read.
    long long StrokesFromOrigin = 0;
    // PLT: SC commands whose scaling is not applied (P1 and P2 not both
    // given by an IP, or an isotropic or malformed SC), so that the PU and
    // PD coordinates after them are read as plotter units.
    long long ScalesNotApplied = 0;
    // PLT: no PU or PD stands in the file, nor any other drawing command.
    bool NoDrawingCommands = false;
    // PLT: and no HP-GL command at all, but text of another language (a
    // cutter's own plotter language).
    bool OtherPlotterLanguage = false;
    // PLT: numbers after a command's ';' that no command reads (a line end
    // before them would have left them to the command).
    bool NumbersOutsideCommands = false;
    // PLT: a quote that no quote follows opened no quoted text, and
    // commands that draw are read after it, where a plotter takes the rest
    // of the file for quoted text.
    bool DrawnAfterUnclosedQuote = false;
    // DXF: drawing entities that are not read (CoreAlgorithm::UnreadEntities).
    std::vector<DxfEntityCount> UnreadEntities;
    // DXF: splines that cannot be used, by kind: periodic ones, those of fit
    // points only, and those whose knots, control points and degree make no
    // curve.
    long long PeriodicSplines = 0;
    long long FitPointSplines = 0;
    long long CurvelessSplines = 0;
    // DXF: insertions that are not drawn, by reason.
    DxfInsertsNotDrawn InsertsNotDrawn;
    // DXF: the header's drawing unit ($INSUNITS; 0 none, 4 millimetres).
    int32_t InsUnits = 0;
    // DXF: no spline of the file can be used, so the file is refused.
    bool NoUsableSpline = false;
    // Something of the file is read otherwise than it draws it, or not read.
    bool Any() const;
};
// The operator's message after an import: "" when the outline is shown and
// read as the file draws it; else the lack of an outline and what was read
// otherwise, in one text.  When nothing is shown, the reasons come first.
std::string ImportNotesText(const ImportNotes& notes, bool outlineShown, int16_t language);

}  // namespace velbend
