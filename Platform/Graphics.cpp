#include "Graphics.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace {

BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

} // namespace

UniqueIcon FittedIcon(HINSTANCE module, const wchar_t* name, int size) noexcept
{
    // The image at its own size, with its alpha channel.
    const UniqueIcon source(static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR)));
    ICONINFO parts{};
    if (!source || size <= 0 || !GetIconInfo(source.get(), &parts))
        return {};
    const UniqueBitmap color(parts.hbmColor), sourceMask(parts.hbmMask);
    BITMAP image{};
    if (!GetObjectW(color.get(), sizeof image, &image))
        return {};
    const int width = image.bmWidth, height = image.bmHeight;
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = TopDown32(width, height);
    const std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow)
                                                      std::uint32_t[static_cast<size_t>(width) * height]);
    const bool read =
        pixels && GetDIBits(screen, color.get(), 0, static_cast<UINT>(height), pixels.get(), &info, DIB_RGB_COLORS);
    info = TopDown32(size, size);
    void* bits = nullptr;
    const UniqueBitmap colours(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!read || !colours)
        return {};

    // The image as tall as the slot and as wide as its shape makes it, centred (the rest stays
    // transparent). Each pixel is the average of 4 by 4 points of the image spread over it, the
    // colours weighted by their alpha: at the sizes of the system's icons, every pixel of the
    // image counted alike.
    const int fitted = std::clamp(MulDiv(size, width, height), 1, size), left = (size - fitted) / 2;
    auto* square = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < fitted; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < 16; ++i) {
                const int sy = (y * 4 + i / 4) * height / (size * 4), sx = (x * 4 + i % 4) * width / (fitted * 4);
                const std::uint32_t p = pixels[sy * width + sx], alpha = p >> 24;
                for (int c = 0; c < 3; ++c)
                    sum[c] += (p >> (8 * c) & 0xFF) * alpha;
                sum[3] += alpha;
            }
            if (sum[3] >= 16) {
                std::uint32_t out = sum[3] / 16 << 24;
                for (int c = 0; c < 3; ++c)
                    out |= sum[c] / sum[3] << (8 * c);
                square[y * size + left + x] = out;
            }
        }

    // With alpha in every pixel, the mask takes no part in drawing; an empty one will do.
    const UniqueBitmap mask(CreateBitmap(size, size, 1, 1, nullptr));
    ICONINFO made{TRUE, 0, 0, mask.get(), colours.get()};
    return UniqueIcon(mask ? CreateIconIndirect(&made) : nullptr);
}
