#pragma once
// Lines of the text files this program keeps (profile files, the registry
// files): a line ends in LF or CR LF; a CR anywhere else is a byte of its
// line, and the last line may lack a line end.
#include <cstddef>
#include <string_view>

namespace platform {

// One line of a text: [begin, end) is its content, `next` where the
// following line starts (after the line end, if any).
struct TextLine {
  size_t begin = 0;
  size_t end = 0;
  size_t next = 0;
};

// Walks the lines of a text one by one.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool Next(TextLine& line) {
    if (pos_ >= text_.size()) return false;
    const size_t lf = text_.find('\n', pos_);
    line.begin = pos_;
    if (lf == std::string_view::npos) {
      line.end = line.next = text_.size();
    } else {
      line.end = (lf > pos_ && text_[lf - 1] == '\r') ? lf - 1 : lf;
      line.next = lf + 1;
    }
    pos_ = line.next;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The line end of the text's first line ("\r\n" or "\n"), so that new lines
// end the way the file's lines already do; `whenNone` when the text has no
// line end yet (each file format has its own habit there).
inline std::string_view FirstLineEnd(std::string_view text, std::string_view whenNone) {
  const size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return whenNone;
  return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace platform
