#!/usr/bin/env python3
"""tunnelad-fb against regular files standing in for framebuffers.

   fbdev_test.py TUNNELAD_FB TUNNELAD_CAPTURE

Each file is filled with a pattern first; after the host has run a fixed number of passes
(TUNNELAD_FB_PASSES), every pixel of the file must be the capture's pixel of that pass, scaled
into the largest centred 4:3 box (each pixel x of a line of size pixels shows source pixel
x * source // size), and every pixel outside the box black. The letters hold still for the first
6 s of a run, so on the real clock a run of a few seconds shows exactly the capture's frame.
Then the command lines and the paths the host cannot draw on, each with its status and line.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sdl2_x11"))
from window_images import SCREEN_H, SCREEN_W, fit_picture  # noqa: E402 (the window's 4:3 box)

PASSES = 40


def dac8(v):
    return (v << 2) | (v >> 4)


def pack(rgb, bits):
    r, g, b = rgb
    if bits == 16:
        return ((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)).to_bytes(2, "little")
    value = (r << 16 | g << 8 | b).to_bytes(4, "little")
    return value[:bits // 8]


def expected_rows(raw, width, height, bits):
    """The rows the file must hold, by row: each a bytes object of width pixels."""
    pixels, palette = raw[:SCREEN_W * SCREEN_H], raw[SCREEN_W * SCREEN_H:]
    colours = [pack(tuple(dac8(palette[3 * i + c]) for c in range(3)), bits) for i in range(256)]
    black = pack((0, 0, 0), bits)
    fx, fy, fw, fh = fit_picture(width, height)
    columns = [x * SCREEN_W // fw for x in range(fw)]
    bar_row = black * width
    cache = {}
    for y in range(height):
        if y < fy or y >= fy + fh:
            yield bar_row
            continue
        sy = (y - fy) * SCREEN_H // fh
        if sy not in cache:
            row = pixels[sy * SCREEN_W:(sy + 1) * SCREEN_W]
            cache[sy] = (black * fx + b"".join(colours[row[c]] for c in columns) +
                         black * (width - fx - fw))
        yield cache[sy]


def run_host(host, env_extra, args=()):
    env = dict(os.environ, **env_extra)
    return subprocess.run([host, *args], env=env, capture_output=True, text=True, timeout=30)


def check_picture(host, raw, work, width, height, bits, use_options):
    label = f"{width}x{height}x{bits}" + (" (options)" if use_options else " (variables)")
    path = os.path.join(work, f"fb-{width}x{height}x{bits}")
    size = width * height * bits // 8
    with open(path, "wb") as f:
        f.write(bytes([0x55]) * size)
    env = {"TUNNELAD_FB_PASSES": str(PASSES)}
    args = ()
    if use_options:
        args = ("--framebuffer", path, "--geometry", f"{width}x{height}x{bits}")
    else:
        env.update(TUNNELAD_FRAMEBUFFER=path, TUNNELAD_FB_GEOMETRY=f"{width}x{height}x{bits}")
    result = run_host(host, env, args)
    if result.returncode != 0:
        return [f"{label}: status {result.returncode}: {result.stderr.strip()}"]
    with open(path, "rb") as f:
        shown = f.read()
    if len(shown) != size:
        return [f"{label}: the file is {len(shown)} bytes, not {size}"]
    pitch = width * bits // 8
    for y, want in enumerate(expected_rows(raw, width, height, bits)):
        got = shown[y * pitch:(y + 1) * pitch]
        if got != want:
            x = next(i for i in range(len(want)) if got[i] != want[i]) // (bits // 8)
            return [f"{label}: pixel ({x}, {y}) differs from tunnelad-capture --passes {PASSES}"]
    print(f"PASS: {label} shows tunnelad-capture --passes {PASSES}, bars black")
    return []


def main():
    host, capture = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        raw_path = os.path.join(work, "capture.raw")
        subprocess.run([capture, "--passes", str(PASSES), "--raw", raw_path], check=True,
                       capture_output=True)
        with open(raw_path, "rb") as f:
            raw = f.read()
        # (width, height, bits, geometry from options rather than variables)
        pictures = [
            (1024, 768, 32, True),   # 4:3: the picture fills the file
            (1280, 1024, 32, False),  # bars above and below
            (800, 480, 16, True),    # RGB 565, bars at the sides
            (700, 600, 24, True),    # three bytes a pixel; 3.6 / 4.2: uneven runs both ways
        ]
        for width, height, bits, use_options in pictures:
            failures += check_picture(host, raw, work, width, height, bits, use_options)

        plain = os.path.join(work, "plain")
        open(plain, "wb").close()
        missing = os.path.join(work, "missing")
        # (arguments, variables, status, a part of the one line on standard error)
        refusals = [
            (["--framebuffer", plain], {}, 1, "a regular file needs --geometry"),
            (["--framebuffer", missing], {}, 1, "No such file or directory"),
            (["--framebuffer", "/dev/null"], {}, 1, "not a framebuffer device"),
            ([], {"TUNNELAD_FRAMEBUFFER": "/dev/null"}, 1, "/dev/null: not a framebuffer"),
            (["--framebuffer", plain, "--geometry", "1024x768x8"], {}, 2, "not WxHxBITS"),
            (["--framebuffer", plain, "--geometry", "0x768x32"], {}, 2, "not WxHxBITS"),
            (["--framebuffer", plain, "--geometry", "1024x768x32x"], {}, 2, "not WxHxBITS"),
            (["--framebuffer", plain], {"TUNNELAD_FB_GEOMETRY": "big"}, 2, "big: not WxHxBITS"),
            (["--framebuffer"], {}, 2, "--framebuffer: needs a value"),
            (["--window", "640x480"], {}, 2, "--window: unknown option"),
        ]
        for args, env, status, message in refusals:
            result = run_host(host, dict(env, TUNNELAD_FB_PASSES="1"), args)
            what = " ".join(args) or str(env)
            if result.returncode != status or message not in result.stderr:
                failures.append(f"{what}: status {result.returncode}, wanted {status} and "
                                f"'{message}': {result.stderr.strip()}")
            else:
                print(f"PASS: {what}: status {status}")
        for args in (["--help"], ["-h"], ["--version"]):
            result = run_host(host, {}, args)
            if result.returncode != 0 or "tunnelad-fb" not in result.stdout:
                failures.append(f"{args[0]}: status {result.returncode}: {result.stdout!r}")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
