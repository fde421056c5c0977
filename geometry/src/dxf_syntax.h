// The syntax of a DXF text: (group code, value) pairs, each on two lines.
// What the groups mean is the reader's (dxf_reader.cpp).
#pragma once
#include <string_view>

#include "display_file.h"

namespace velbend::dxf {

// Without blanks, tabs and CRs around it.
std::string_view Trim(std::string_view s);
// Equal but for the case of ASCII letters.
bool IEquals(std::string_view a, std::string_view b);

struct Pair {
    int code = 0;
    std::string_view value;  // the value line as the file gives it
};

// The pairs of a DXF text one at a time.  Lines end at LF (a CR before it
// is dropped), a UTF-8 BOM is skipped; a code line is an integer with
// optional blanks around it.  Blank lines after the last pair end the
// pairs; anywhere else they, or any other line that is no code, are a
// fault, and so is a last code without its value.
class PairReader {
public:
    explicit PairReader(std::string_view bytes);
    // The next pair; false at the end of the pairs or at a fault.
    bool Next(Pair& pair);
    // The fault that ended the pairs; nullptr when none did.
    const geo::Fault* Failed() const { return failed_ ? &fault_ : nullptr; }

private:
    bool NextLine(std::string_view& line);

    std::string_view s_;
    size_t pos_ = 0;
    bool pendingEmpty_ = true;  // an empty file still has one (empty) line
    long long lineNo_ = 0;
    bool failed_ = false;
    geo::Fault fault_;
};

}  // namespace velbend::dxf
