#pragma once
// The text of a file dropped on a list, in the code page of names. A byte-
// order mark at its start names a Unicode encoding (a text saved as Unicode on
// Windows begins with one); without one the bytes are taken as the game's own
// text files are, and a NUL byte shows a file that is not text. Characters the
// code page cannot hold become '?'.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gamefiles {

enum class TextEncoding { CodePage, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// Decodes a text piece by piece, wherever the pieces are cut.
class TextDecoder {
 public:
  // `start`: the text's first bytes (its first piece), which hold its mark.
  explicit TextDecoder(std::string_view start);

  TextEncoding Encoding() const { return encoding_; }

  // Appends the text of the next piece to `out`. False when the piece is not
  // text: a sequence that the marked encoding does not allow (taken as '?'),
  // or a NUL byte without a mark.
  bool Decode(std::string_view piece, std::string& out);
  // The end of the text: a character that it cuts off is dropped.
  void Finish(std::string& out);

 private:
  // Turns the code units decoded so far into the code page, keeping a high
  // surrogate whose partner may come with the next piece.
  void Emit(std::string& out, bool last);

  TextEncoding encoding_ = TextEncoding::CodePage;
  std::size_t markLeft_ = 0;  // bytes of the mark not yet skipped
  std::string pending_;       // the start of a character cut by a piece's end
  std::u16string units_;
};

// The whole text of `bytes`, or nothing when they are not text.
std::optional<std::string> TextOfBytes(std::string_view bytes);

}  // namespace gamefiles
