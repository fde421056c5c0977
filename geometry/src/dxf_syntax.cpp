// The syntax of a DXF text: (group code, value) pairs.
#include "dxf_syntax.h"

#include <charconv>
#include <cstring>
#include <string>

namespace velbend::dxf {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Group code of a code line: an integer with optional blanks around it.
bool ParseCode(std::string_view line, int& code) {
    line = Trim(line);
    if (line.empty()) return false;
    const char* b = line.data();
    const char* e = b + line.size();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, code);
    return r.ec == std::errc() && r.ptr == e;
}

}  // namespace

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

PairReader::PairReader(std::string_view bytes) : s_(bytes) {
    if (s_.size() >= 3 && std::memcmp(s_.data(), "\xEF\xBB\xBF", 3) == 0) s_.remove_prefix(3);
}

bool PairReader::NextLine(std::string_view& line) {
    if (pos_ > s_.size() || (pos_ == s_.size() && !pendingEmpty_)) return false;
    const char* base = s_.data() + pos_;
    const void* lf = std::memchr(base, '\n', s_.size() - pos_);
    size_t len = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : s_.size() - pos_;
    line = std::string_view(base, len);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lf) {
        pos_ += len + 1;
        pendingEmpty_ = false;  // an LF at the very end invents no line
    } else {
        pos_ = s_.size() + 1;
    }
    ++lineNo_;
    return true;
}

bool PairReader::Next(Pair& pair) {
    std::string_view codeLine;
    if (!NextLine(codeLine)) return false;
    if (!ParseCode(codeLine, pair.code)) {
        const long long ln = lineNo_;
        if (Trim(codeLine).empty()) {
            // Blank lines after the last pair are tolerated; anywhere else
            // they break the pairing.
            std::string_view rest;
            bool onlyBlank = true;
            while (NextLine(rest))
                if (!Trim(rest).empty()) {
                    onlyBlank = false;
                    break;
                }
            if (onlyBlank) return false;
        }
        failed_ = true;
        fault_ = {"DXF文件格式错误（第" + std::to_string(ln) + "行不是组码）。",
                  "The DXF file is malformed (line " + std::to_string(ln) + " is no group code)."};
        return false;
    }
    if (!NextLine(pair.value)) {
        failed_ = true;
        fault_ = {"DXF文件不完整：最后一个组码没有值。", "The DXF file is incomplete: its last group code has no value."};
        return false;
    }
    return true;
}

}  // namespace velbend::dxf
