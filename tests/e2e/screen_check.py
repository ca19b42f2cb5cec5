#!/usr/bin/env python3
"""Measures screenshots (X window dumps of a 1024 x 768 screen) taken during the copy.

For each file it prints: name, mean brightness of the progress bar inside the progress strip, mean
brightness of the status line band, mean saturation of the picture's top and bottom bands. With
--pick it prints only the first file that shows the progress strip and a picture that is grey at the
top and in colour at the bottom (the copy under way), or nothing.
"""
import struct
import sys

SCREEN_W, SCREEN_H = 1024, 768
PICTURE_W, PICTURE_H = 640, 480
PICTURE_X, PICTURE_Y = (SCREEN_W - PICTURE_W) // 2, (SCREEN_H - PICTURE_H) // 2
BAR = (SCREEN_W // 4, SCREEN_H - 80, SCREEN_W // 2, 15)          # x, y, width, height
STATUS = (0, SCREEN_H - 20, SCREEN_W, 20)
TOP = (PICTURE_X, PICTURE_Y, PICTURE_W, 40)
BOTTOM = (PICTURE_X, PICTURE_Y + PICTURE_H - 40, PICTURE_W, 40)


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        raise ValueError("%s: %d bits per pixel" % (path, bits_per_pixel))
    offset = header_size + ncolors * 12
    return data, offset, width, height, bytes_per_line, byte_order


def region_stats(image, box):
    data, offset, width, height, stride, byte_order = image
    x0, y0, w, h = box
    bright = sat = 0.0
    n = 0
    for y in range(y0, min(y0 + h, height)):
        row = offset + y * stride
        for x in range(x0, min(x0 + w, width), 2):
            p = row + x * 4
            if byte_order == 0:  # LSBFirst: B G R X
                b, g, r = data[p], data[p + 1], data[p + 2]
            else:
                r, g, b = data[p + 1], data[p + 2], data[p + 3]
            hi, lo = max(r, g, b), min(r, g, b)
            bright += hi / 255.0
            sat += (hi - lo) / hi if hi else 0.0
            n += 1
    return (bright / n, sat / n) if n else (0.0, 0.0)


def measure(path):
    image = read_xwd(path)
    return (region_stats(image, BAR)[0], region_stats(image, STATUS)[0],
            region_stats(image, TOP)[1], region_stats(image, BOTTOM)[1])


def main(argv):
    pick = argv[:1] == ["--pick"]
    for path in argv[1:] if pick else argv:
        bar, status, top, bottom = measure(path)
        if not pick:
            print("%s bar=%.3f status=%.3f top-saturation=%.3f bottom-saturation=%.3f"
                  % (path, bar, status, top, bottom))
        elif bar > 0.2 and status > 0.005 and top < 0.02 and bottom > 0.1:
            print(path)
            return 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
