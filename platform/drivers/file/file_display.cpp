#include "platform/drivers/file/file_display.h"

#include <memory>
#include <string>

#include "platform/drivers/file/encode.h"
#include "platform/drivers/file/save.h"
#include "platform/terminal/quote.h"

namespace {

enum class Format { Png, Svg, Pdf };

bool FormatOf(const std::string& name, Format& format) {
  if (name == "png") format = Format::Png;
  else if (name == "svg") format = Format::Svg;
  else if (name == "pdf") format = Format::Pdf;
  else return false;
  return true;
}

class FileScreen final : public DisplayScreen {
 public:
  FileScreen(const ScreenRequest& request, Format format) : request_(request), format_(format) {}

  void Show(const Drawing& picture) override {
    std::string bytes, why;
    switch (format_) {
      case Format::Png:
        if (!EncodePng(*picture.pixels, request_.invert, bytes, why)) {
          result_ = EndResult(WaitEnd::Failed, "cannot write " + Name() + ": " + why);
          return;
        }
        break;
      case Format::Svg: bytes = EncodeSvg(picture, request_.invert); break;
      case Format::Pdf: bytes = EncodePdf(picture, request_.invert); break;
    }
    const std::string failure = SavePicture(request_.outputPath, bytes);
    result_ = failure.empty() ? EndResult(WaitEnd::Done) : EndResult(WaitEnd::Failed, failure);
  }

  WaitResult Wait() override { return result_; }

 private:
  std::string Name() const { return request_.outputPath == "-" ? "standard output" : SafeText(request_.outputPath); }

  ScreenRequest request_;
  Format format_;
  WaitResult result_ = EndResult(WaitEnd::Failed, "nothing was drawn to write");
};

bool Present() { return false; }

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
  Format format;
  if (!FormatOf(request.outputFormat, format)) {
    failure = StartFailure{StartFailure::Failed,
                           "no picture format '" + SafeText(request.outputFormat) + "' (png, svg or pdf)"};
    return nullptr;
  }
  if (request.outputPath.empty()) {
    failure = StartFailure{StartFailure::Failed, "no file named to write the picture to"};
    return nullptr;
  }
  const std::string size = std::to_string(request.width) + " x " + std::to_string(request.height) + " pixels";
  if (!ScreenFits(request.width, request.height)) {
    failure = StartFailure{StartFailure::TooSmall, "a picture of " + size + " is too small for the drawing"};
    return nullptr;
  }
  // The graphics layer refuses such a screen too, but only after the
  // framebuffer has been sized.
  if (request.width > LargestScreenSide || request.height > LargestScreenSide) {
    failure = StartFailure{StartFailure::Failed, "a picture of " + size + " is larger than 16-bit coordinates reach"};
    return nullptr;
  }
  std::string why;
  if (format == Format::Png && !PngAvailable(why)) {
    failure = StartFailure{StartFailure::Failed, why};
    return nullptr;
  }
  fb.Resize(request.width, request.height);
  return std::make_unique<FileScreen>(request, format);
}

}  // namespace

const DisplayDriver FileDisplayDriver = {
    .name = "file", .helpWords = nullptr, .window = false, .Present = Present, .Start = Start};
