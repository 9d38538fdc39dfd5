#include "gamefiles/nametextfile.h"

#include <memory>
#include <optional>
#include <utility>

#include "gamefiles/lineend.h"
#include "gamefiles/logblock.h"
#include "gamefiles/nametext.h"
#include "gamefiles/textdecoder.h"
#include "platform/files.h"

namespace gamefiles {

namespace {

// As a chat log's blocks.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// The blocks in order: each is decoded after the one before it, and its
// whole lines give their names; the line it leaves unended goes on in the
// next.
class NameTextScan : public BlockScan {
 public:
  explicit NameTextScan(const platform::SharedReader& reader) : reader_(reader), buffer_(kBlock) {}

  BlockNames Scan(std::uint64_t index, const std::atomic<bool>& /*cancelled*/) override {
    BlockNames out;
    std::string error;
    const std::size_t got = reader_.ReadAt(index * kBlock, buffer_.data(), kBlock, &error);
    const std::string_view bytes(buffer_.data(), got);
    if (index == 0) decoder_.emplace(bytes);
    // The unended line holds no line end: only what follows it is searched.
    const std::size_t carried = unended_.size();
    std::string text = std::move(unended_);
    if (!decoder_->Decode(bytes, text) && index == 0) {
      out.notText = true;
      out.endsText = true;
      return out;
    }
    const bool atEnd = got < kBlock && error.empty();
    if (atEnd) decoder_->Finish(text);
    out.hasLine = got > 0;

    // Where the block's whole lines end: Ctrl-Z ends the text.
    const std::string_view added = std::string_view(text).substr(carried);
    std::size_t cut = 0;
    if (const std::size_t ctrlZ = added.find(kCtrlZ); ctrlZ != std::string_view::npos) {
      cut = carried + ctrlZ + 1;
      out.endsText = true;
    } else if (atEnd) {
      cut = text.size();
      out.endsText = true;
    } else if (const std::size_t end = added.find_last_of("\r\n");
               end != std::string_view::npos) {
      // A CR LF cut after its CR leaves an empty line, which names nobody.
      cut = carried + end + 1;
    }
    out.names = NamesInText(std::string_view(text).substr(0, cut), inListing_);
    if (out.endsText) return out;
    if (!error.empty()) {
      // The line that the failed read cut off gives no name.
      out.readError = std::move(error);
      out.endsText = true;
      return out;
    }
    unended_ = cut == 0 ? std::move(text) : text.substr(cut);
    return out;
  }

 private:
  const platform::SharedReader& reader_;
  const platform::ReadBuffer buffer_;
  std::optional<TextDecoder> decoder_;  // made from the first block's mark
  std::string unended_;
  bool inListing_ = false;  // the blocks before left a who-listing open
};

}  // namespace

ScanResult ScanNameTextFile(const std::string& path, const ScanCallbacks& callbacks) {
  platform::SharedReader reader;
  if (!reader.Open(path)) return ScanResult::NotOpened;
  return ScanBlocks([&] { return std::make_unique<NameTextScan>(reader); }, 1, callbacks);
}

}  // namespace gamefiles
