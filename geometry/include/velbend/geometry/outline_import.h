// NC and PLT outlines, the clean-up of the display-point file, its mirror
// and the PLT export.  Every operation works on the work files of the
// program folder (PointForDisplay.dat with its scratch PointForDisplay0.dat)
// and reports refusals to the operator in the current language (0 Chinese,
// else English); a refused or failed operation leaves the display file as it
// was.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "velbend/geometry/import_notes.h"

namespace velbend {

class Operator;

// The NC program's path in the machining plane gNcZPlane becomes
// PointForDisplay.dat; turns above gSlotThreshold (degrees) are nodes.
// After a file is read, one message tells what it was read otherwise than
// the file draws it (arc moves read as straight ones, NURBS blocks read
// through their control points, inch and incremental programs read as
// millimetres and absolute, parameter words read as 0, PLT drawing commands
// passed over, scaling not applied, PU and PD coordinates that are no
// numbers in pairs, strokes from the origin after the pen parked there,
// numbers after a command's ';', drawing after a quote never closed), that
// it holds no outline, and why when the reason is known
// (an NC program without Z words, a PLT file without HP-GL drawing
// commands or in another plotter language).
bool ImportNcFile(const std::filesystem::path& ncFile, double gNcZPlane, double gSlotThreshold,
                  Operator& op, int16_t language);
// The pen-down strokes of a PLT file (plotter units / 40 = mm).  Commands
// are split by their mnemonics, with or without ';' (two letters inside a
// longer word are none); a line end separates parameters as a blank does,
// and quoted text runs to its closing quote; the scaling of SC is applied
// where IP gives both of its corners.
bool ImportPltFile(const std::filesystem::path& pltFile, double gSlotThreshold, Operator& op,
                   int16_t language);

// Drops points that add nothing to the drawn outline; nodes stay.
bool ThinDisplayPoints(Operator& op, int16_t language);
// Drops every line equal to an earlier line of the file.
bool RemoveDuplicateLines(Operator& op, int16_t language);
// Negates Y of every point.  The caller then reloads the tables with the
// view fitted and rebuilds the drawing.
bool MirrorDisplayY(Operator& op, int16_t language);

// The export of the shown outline as 字形PLT.plt (Chinese) or ShapePLT.plt
// (English).  openFile is the path the main window shows for the open
// outline ("" when none: nothing is written).  Both outcomes are told.
bool ExportShapePlt(std::string_view openFile, Operator& op, int16_t language);
// The export file's name for the language.
std::string ShapePltName(int16_t language);

// The same conversions on bytes (no files, no messages).  On refusal the
// result is empty and *error holds the reason in the given language.
// *notes, when given, is filled.
std::string NcToDisplay(std::string_view nc, double gNcZPlane, double gSlotThreshold, int16_t language,
                        std::string* error, ImportNotes* notes = nullptr);
std::string PltToDisplay(std::string_view plt, double gSlotThreshold, int16_t language, std::string* error,
                         ImportNotes* notes = nullptr);
std::string ThinDisplayText(std::string_view display);
std::string RemoveDuplicateText(std::string_view display);
std::string MirrorDisplayText(std::string_view display);
std::string ShapePltText(std::string_view display);

}  // namespace velbend
