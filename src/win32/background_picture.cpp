/*
 * Builds the window's background bitmap from an embedded picture resource. The resource bytes pass
 * through a chain of WIC objects (stream, decoder, frame, scaler, format converter), each reading
 * from the one before, and the converter finally writes into a DIB section the caller owns. A
 * failed WIC call becomes an exception through Check, and the smart pointers release whatever was
 * already created.
 */
#include "background_picture.h"

#include <wincodec.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "background_pictures.h"
#include "orbent/errors.h"
#include "wide_text.h"
#include "window_errors.h"
#include "window_faults.h"
#include "window_layout.h"
#include "window_texts.h"

namespace orbent::win32 {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so Release needs no check of its own.
struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease>;

// Which step failed matters to a developer with a debugger; the user gets
// the HRESULT to report.
void Check(HRESULT result) {
  if (SUCCEEDED(result)) return;
  throw std::runtime_error(
      WithHexErrorCode(ui::kBackgroundFailedText, static_cast<unsigned long>(result)));
}

// Calls `make(&raw)` and takes ownership of what it returns.
template <typename T, typename Maker>
ComPtr<T> Make(Maker make) {
  T* raw = nullptr;
  // Checked before the pointer is wrapped: a failed call throws here, and no ComPtr is made from
  // its result.
  Check(make(&raw));
  return ComPtr<T>(raw);
}

}  // namespace

UniqueBitmap LoadBackgroundPicture(int width, int height) {
  // The width as a percentage of the design width picks the picture: one and a half times
  // ui::kClientWidth gives 150.
  const std::string_view name =
      ui::BackgroundPictureFor(MulDiv(width, 100, ui::kClientWidth)).resource;
  HRSRC resource = FindResourceW(nullptr, Wide(name).c_str(),
                                 MAKEINTRESOURCEW(10));  // RT_RCDATA
  // A failure at either step carries a null down to the single check below.
  HGLOBAL loaded = resource != nullptr ? LoadResource(nullptr, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) throw ResourceError(std::string(name));
  const DWORD size = SizeofResource(nullptr, resource);

  auto factory = Make<IWICImagingFactory>([](IWICImagingFactory** out) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory, reinterpret_cast<void**>(out));
  });
  auto stream =
      Make<IWICStream>([&](IWICStream** out) { return factory->CreateStream(out); });
  // The stream reads the resource's memory in place, without a copy; that memory stays mapped as
  // long as the module is loaded.
  Check(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size));
  auto decoder = Make<IWICBitmapDecoder>([&](IWICBitmapDecoder** out) {
    return factory->CreateDecoderFromStream(stream.get(), nullptr,
                                            WICDecodeMetadataCacheOnDemand, out);
  });
  auto frame = Make<IWICBitmapFrameDecode>(
      [&](IWICBitmapFrameDecode** out) { return decoder->GetFrame(0, out); });
  auto scaler = Make<IWICBitmapScaler>(
      [&](IWICBitmapScaler** out) { return factory->CreateBitmapScaler(out); });
  // This only sets up the scaling; the pixels are pulled through the chain by CopyPixels at the
  // end.
  Check(scaler->Initialize(frame.get(), static_cast<UINT>(width),
                           static_cast<UINT>(height), WICBitmapInterpolationModeFant));
  auto converter = Make<IWICFormatConverter>(
      [&](IWICFormatConverter** out) { return factory->CreateFormatConverter(out); });
  // Four bytes a pixel in blue, green, red order, the layout of the 32-bit BI_RGB bitmap below.
  Check(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGR,
                              WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom));

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as WIC delivers them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  // When WindowStepFails returns true, no bitmap is created and the out-of-memory path below runs.
  UniqueBitmap bitmap(
      WindowStepFails("background")
          ? nullptr
          : CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  // About a megabyte at 96 DPI, four at 192: the one way this fails is memory.
  if (bitmap == nullptr) {
    throw std::runtime_error(std::string(ui::kBackgroundFailedText) + ": " +
                             OutOfMemoryText());
  }
  // Rows of 32-bit pixels need no padding: a width of 10 gives 40 bytes, already the multiple of
  // four a DIB requires.
  const UINT stride = static_cast<UINT>(width) * 4;
  Check(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height),
                              static_cast<BYTE*>(pixels)));
  return bitmap;
}

}  // namespace orbent::win32
