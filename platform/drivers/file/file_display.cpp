/*
 * Writes a finished drawing as PNG, SVG or PDF to a file or to standard output. Starting checks
 * the request and reports the first problem found, before the framebuffer is sized. Showing
 * encodes and saves at once and keeps the outcome, which waiting then returns without blocking, so
 * the picture must be shown before the wait.
 */
#include "platform/drivers/file/file_display.h"

#include <memory>
#include <string>

#include "platform/drivers/file/encode.h"
#include "platform/drivers/file/save.h"
#include "platform/terminal/quote.h"

namespace {

enum class Format { Png, Svg, Pdf };

// Names match exactly, in lower case. On false `format` is left unset, so the caller must not go
// on to use it.
bool FormatOf(const std::string& name, Format& format) {
  if (name == "png") format = Format::Png;
  else if (name == "svg") format = Format::Svg;
  else if (name == "pdf") format = Format::Pdf;
  else return false;
  return true;
}

constexpr int MostZoom = 8;

class FileScreen final : public DisplayScreen {
 public:
  FileScreen(const ScreenRequest& request, Format format) : request_(request), format_(format) {}

  void Show(const Drawing& picture) override {
    std::string bytes, why;
    switch (format_) {
      case Format::Png:
        // Of the three encoders only this one reports failure; returning here means that nothing
        // is saved from an incomplete encoding.
        if (!EncodePng(*picture.pixels, request_, bytes, why)) {
          result_ = EndResult(WaitEnd::Failed, "cannot write " + Name() + ": " + why);
          return;
        }
        break;
      case Format::Svg: bytes = EncodeSvg(picture, request_); break;
      case Format::Pdf: bytes = EncodePdf(picture, request_); break;
    }
    // An empty string means that the picture was saved.
    const std::string failure = SavePicture(request_.outputPath, bytes);
    result_ = failure.empty() ? EndResult(WaitEnd::Done) : EndResult(WaitEnd::Failed, failure);
  }

  WaitResult Wait() override { return result_; }

 private:
  std::string Name() const { return request_.outputPath == "-" ? "standard output" : SafeText(request_.outputPath); }

  ScreenRequest request_;
  Format format_;
  // Starts as a failure, so that a wait with no drawing before it cannot pass for success.
  WaitResult result_ = EndResult(WaitEnd::Failed, "nothing was drawn to write");
};

// Start does not ask this, so the answer does not keep a requested file from being written.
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
  // The smallest side that passes is 161: (161 - 1) / 2 - 60 is 20, while 160 gives 79 - 60 = 19.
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
  // The zoomed sides are held to the same limit as the plain ones: 8192 pixels zoomed 4 times make
  // exactly 32768 and pass, 5 times make 40960 and are refused.
  if (request.zoom < 1 || request.zoom > MostZoom ||
      static_cast<long long>(request.width) * request.zoom > LargestScreenSide ||
      static_cast<long long>(request.height) * request.zoom > LargestScreenSide) {
    failure = StartFailure{StartFailure::Failed, "a picture of " + size + " cannot be zoomed " +
                                                     std::to_string(request.zoom) + " times"};
    return nullptr;
  }
  if (request.unitsPerMillimetre > 0 && format == Format::Png) {
    failure = StartFailure{StartFailure::Failed, "a PNG has no size on paper"};
    return nullptr;
  }
  std::string why;
  // Asked last, so the library is loaded only for a PNG request that passed the other checks, and
  // its absence is reported before anything is drawn.
  if (format == Format::Png && !PngAvailable(why)) {
    failure = StartFailure{StartFailure::Failed, why};
    return nullptr;
  }
  // A PNG is made from one bit a pixel; SVG and PDF from the record of
  // calls alone, with no pixels at all.
  fb.Resize(request.width, request.height,
            format == Format::Png ? Framebuffer::Form::Bits : Framebuffer::Form::NoPixels);
  // The screen must get the same format that chose the framebuffer's form, because the PNG encoder
  // reads pixels that the other form does not hold.
  return std::make_unique<FileScreen>(request, format);
}

}  // namespace

const DisplayDriver FileDisplayDriver = {
    .name = "file", .helpWords = nullptr, .window = false, .Present = Present, .Start = Start};
