#include "background_picture.h"

#include <wincodec.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace orbent::win32 {

namespace {

constexpr const wchar_t* kResourceName = L"BACKGROUND";

struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease>;

void Check(HRESULT result, const char* step) {
  if (SUCCEEDED(result)) return;
  char text[160];
  std::snprintf(text, sizeof text,
                "Resource BACKGROUND cannot be shown: %s failed (HRESULT 0x%08lX)", step,
                static_cast<unsigned long>(result));
  throw std::runtime_error(text);
}

// Calls `make(&raw)` and takes ownership of what it returns.
template <typename T, typename Maker>
ComPtr<T> Make(Maker make, const char* step) {
  T* raw = nullptr;
  Check(make(&raw), step);
  return ComPtr<T>(raw);
}

}  // namespace

HBITMAP LoadBackgroundPicture(int width, int height) {
  HRSRC resource =
      FindResourceW(nullptr, kResourceName, MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = resource != nullptr ? LoadResource(nullptr, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) throw std::runtime_error("Resource BACKGROUND not found");
  const DWORD size = SizeofResource(nullptr, resource);

  auto factory = Make<IWICImagingFactory>(
      [](IWICImagingFactory** out) {
        return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(out));
      },
      "creating the imaging factory");
  auto stream = Make<IWICStream>(
      [&](IWICStream** out) { return factory->CreateStream(out); }, "creating a stream");
  Check(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size),
        "reading the resource");
  auto decoder = Make<IWICBitmapDecoder>(
      [&](IWICBitmapDecoder** out) {
        return factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, out);
      },
      "decoding");
  auto frame = Make<IWICBitmapFrameDecode>(
      [&](IWICBitmapFrameDecode** out) { return decoder->GetFrame(0, out); }, "decoding");
  auto scaler = Make<IWICBitmapScaler>(
      [&](IWICBitmapScaler** out) { return factory->CreateBitmapScaler(out); },
      "scaling");
  Check(scaler->Initialize(frame.get(), static_cast<UINT>(width),
                           static_cast<UINT>(height), WICBitmapInterpolationModeFant),
        "scaling");
  auto converter = Make<IWICFormatConverter>(
      [&](IWICFormatConverter** out) { return factory->CreateFormatConverter(out); },
      "converting");
  Check(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGR,
                              WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "converting");

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as WIC delivers them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr) throw std::runtime_error("Resource BACKGROUND: Out of memory");
  const UINT stride = static_cast<UINT>(width) * 4;
  const HRESULT copied = converter->CopyPixels(
      nullptr, stride, stride * static_cast<UINT>(height), static_cast<BYTE*>(pixels));
  if (FAILED(copied)) {
    DeleteObject(bitmap);
    Check(copied, "copying the pixels");
  }
  return bitmap;
}

}  // namespace orbent::win32
