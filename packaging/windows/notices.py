#!/usr/bin/python3
"""Writes the third-party notices of kolvex.exe from the linker's map of that very link:
every archive member and object file the linker took is matched to the component it
comes from, and each component present gets its licence texts. A file that no rule knows
fails the run, so a new library cannot slip into the exe without its notice. Within SDL,
an object taken as SDL's own must come from a file that carries SDL's own notice: one SDL
took from elsewhere fails the run too until a rule names it.

    notices.py MAP DEPS_SRC VERSION OUT [--list]

MAP is the -Wl,-Map file of kolvex.exe, DEPS_SRC the checked Debian sources of SDL2,
mpg123 and libsoxr (build-win/deps/src), VERSION the game's, OUT the text file to write (CRLF line
ends, for Notepad). --list prints what is linked, by component, and writes nothing.
"""

import collections
import glob
import os
import re
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
FRAGMENTS = os.path.join(REPO, "packaging", "notices")

GDTOA = ("dmisc dtoa g__fmt g_dfmt g_ffmt g_xfmt gdtoa gethex gmisc hd_init hexnan misc "
         "smisc strtodg strtof strtopx sum ulp").split()

# (path pattern, member pattern or None for any, component), first match wins. The path
# pattern is searched in the archive's or object's path as the map writes it, so that a
# library is only taken for what it is where it is expected: the game's build, the
# deps prefix, the mingw-w64 sysroot or GCC's own folder.
MINGW = r"/x86_64-w64-mingw32/lib/"
GCC = r"/lib/gcc/x86_64-w64-mingw32/[^/]+/"
RULES = [
    (r"(^|/)shell/CMakeFiles/kolvex\.dir/.*\.(obj|res)$", None, "kolvex"),
    (r"(^|/)draw/libkolvex_draw\.a$", r"font_glyphs\.cpp\.obj", "font"),
    (r"(^|/)\w+/libkolvex_\w+\.a$", None, "kolvex"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", r"SDL_qsort\.c\.obj", "sdl2-qsort"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", r"SDL_yuv_sw\.c\.obj", "sdl2-yuv-sw"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", r"yuv_rgb_\w+\.c\.obj", "sdl2-yuv2rgb"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", r"[eks]_\w+\.c\.obj", "sdl2-libm"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", r"SDL_hidapi\.c\.obj", "sdl2-hidapi"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", r"(controller_type|SDL_hidapi_steam)\.c\.obj",
     "sdl2-valve"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", r"SDL_hidapi_steamdeck\.c\.obj", "sdl2-steamdeck"),
    (r"(^|/)deps/prefix/lib/libSDL2\.a$", None, "sdl2"),
    (r"(^|/)deps/prefix/lib/libmpg123\.a$", None, "mpg123"),
    (r"(^|/)deps/prefix/lib/libsoxr\.a$", r"pffft\w*\.c\.obj", "soxr-pffft"),
    (r"(^|/)deps/prefix/lib/libsoxr\.a$", r"(fft4g\w*|dbesi0)\.c\.obj", "soxr-ooura"),
    (r"(^|/)deps/prefix/lib/libsoxr\.a$", None, "soxr"),
    (MINGW + r"(crt2\.o|libmingw32\.a)$", None, "mingw-w64-crt"),
    (MINGW + r"libmingwex\.a$", r"lib64_libmingwex_a-strtodnrp\.o", "mingw-w64-gdtoa-david-gay"),
    (MINGW + r"libmingwex\.a$", r"lib64_libmingwex_a-(%s)\.o" % "|".join(GDTOA),
     "mingw-w64-gdtoa"),
    (MINGW + r"libmingwex\.a$", r"lib64_libmingwex_a-mingw_pformat\.o", "mingw-w64-pformat"),
    (MINGW + r"libmingwex\.a$", r"lib64_libmingwex_a-mingw_v?s?n?f?printf\.o",
     "mingw-w64-printf"),
    (MINGW + r"libmingwex\.a$", r"lib64_libmingwex_a-strtok_r\.o", "mingw-w64-strtok-r"),
    (MINGW + r"libmingwex\.a$", r"lib64_libmingwex_a-(s_erf|sf_erf|e_fmod|e_fmodf|e_pow|"
     r"e_powf|e_remainder|e_remainderf)\.o", "mingw-w64-sun"),
    (MINGW + r"lib(win)?pthread\.a$", None, "winpthreads"),
    (GCC + r"(libgcc|libgcc_eh|libstdc\+\+)\.a$|" + GCC + r"crt(begin|end)\.o$", None, "gcc"),
    # The rest of the CRT, and the import libraries of Windows' own DLLs.
    (MINGW + r"lib\w+\.a$", None, "mingw-w64"),
]

# Component -> (heading, what it is, licence texts). A text is a fragment file name, or
# "deps:<glob>" for a file of the checked Debian sources.
COMPONENTS = collections.OrderedDict([
    ("kolvex", ("Kolvex", "The game itself: its code, sounds and icon.", ["repo:LICENSE"])),
    ("font", ("The misc-fixed 7x13 font", "Public domain.", ["misc-fixed.txt"])),
    ("sdl2", ("SDL 2 (Simple DirectMedia Layer) %(sdl2)s",
              "Window, keyboard, game controllers, audio device, threads and timers; "
              "linked statically. "
              "zlib licence, which asks for nothing in a binary: credited here.",
              ["deps:libsdl2/libsdl2-*/LICENSE.txt"])),
    ("sdl2-qsort", ("SDL 2: its qsort", "Part of SDL 2 (src/stdlib/SDL_qsort.c).",
                    ["sdl2-qsort.txt"])),
    ("sdl2-yuv-sw", ("SDL 2: its software YUV conversion",
                     "Part of SDL 2 (src/render/SDL_yuv_sw.c).", ["sdl2-yuv-sw.txt"])),
    ("sdl2-yuv2rgb", ("SDL 2: yuv2rgb", "Part of SDL 2 (src/video/yuv2rgb), BSD-3-Clause.",
                      ["sdl2-yuv2rgb-bsd-3-clause.txt"])),
    ("sdl2-libm", ("SDL 2: its maths functions", "Part of SDL 2 (src/libm).",
                   ["sun-libm.txt"])),
    ("sdl2-hidapi", ("SDL 2: HIDAPI",
                     "Part of SDL 2 (src/hidapi): game controllers as USB and Bluetooth HID "
                     "devices. HIDAPI may be used under one of three licences; this release "
                     "takes the BSD-style one, whose text follows its note on the three.",
                     ["deps:libsdl2/libsdl2-*/src/hidapi/LICENSE.txt",
                      "deps:libsdl2/libsdl2-*/src/hidapi/LICENSE-bsd.txt"])),
    ("sdl2-valve", ("SDL 2: Valve's controller code",
                    "Part of SDL 2 (src/joystick/controller_type.c, "
                    "src/joystick/hidapi/steam); zlib licence, credited here.",
                    ["sdl2-valve-zlib.txt"])),
    ("sdl2-steamdeck", ("SDL 2: its Steam Deck driver",
                        "Part of SDL 2 (src/joystick/hidapi/SDL_hidapi_steamdeck.c), with "
                        "Valve's controller definitions; zlib licence, credited here.",
                        ["sdl2-steamdeck-zlib.txt", "sdl2-valve-zlib.txt"])),
    ("mpg123", ("libmpg123 (mpg123 %(mpg123)s)",
                "MP3 decoding; linked statically. GNU Lesser General Public "
                "License 2.1: how this release meets its section 6 is told at the top of "
                "this file. The text of mpg123's COPYING file, which holds the licence:",
                ["deps:mpg123/mpg123-*/COPYING"])),
    ("soxr", ("libsoxr (the SoX Resampler library %(soxr)s)",
              "Resampling of the sounds to the audio device's rate; linked statically. "
              "GNU Lesser General Public License 2.1: how this release meets its section 6 "
              "is told at the top of this file. libsoxr's LICENCE file, then the licence "
              "(its COPYING.LGPL):",
              ["deps:libsoxr/libsoxr-*/LICENCE", "deps:libsoxr/libsoxr-*/COPYING.LGPL"])),
    ("soxr-pffft", ("libsoxr: PFFFT", "Part of libsoxr (src/pffft.c), FFTPACK's BSD-like "
                    "licence.", ["soxr-pffft.txt"])),
    ("soxr-ooura", ("libsoxr: Takuya Ooura's FFT and Bessel function",
                    "Part of libsoxr (src/fft4g.c, src/dbesi0.c).", ["soxr-ooura.txt"])),
    ("mingw-w64", ("mingw-w64 runtime",
                   "The C runtime start-up and support code and the import libraries of "
                   "Windows' DLLs, from Debian's mingw-w64 package; Zope Public License "
                   "2.1.", ["mingw-w64-zpl-2.1.txt"])),
    ("mingw-w64-crt", ("mingw-w64 runtime: start-up code", "Public domain.",
                       ["mingw-w64-crt-public-domain.txt"])),
    ("mingw-w64-gdtoa", ("mingw-w64 runtime: gdtoa number conversion", "",
                         ["mingw-w64-gdtoa-lucent.txt"])),
    ("mingw-w64-gdtoa-david-gay", ("mingw-w64 runtime: gdtoa strtodnrp", "",
                                   ["mingw-w64-gdtoa-david-gay.txt"])),
    ("mingw-w64-pformat", ("mingw-w64 runtime: printf formatting (mingw_pformat)", "",
                           ["mingw-w64-gdtoa-lucent.txt",
                            "mingw-w64-printf-keith-marshall.txt"])),
    ("mingw-w64-printf", ("mingw-w64 runtime: printf family", "",
                          ["mingw-w64-printf-keith-marshall.txt"])),
    ("mingw-w64-strtok-r", ("mingw-w64 runtime: strtok_r", "",
                            ["mingw-w64-strtok-r-bsd-3-clause.txt"])),
    ("mingw-w64-sun", ("mingw-w64 runtime: maths functions from Sun", "",
                       ["sun-libm.txt"])),
    ("winpthreads", ("winpthreads (mingw-w64)",
                     "POSIX threads for std::thread and std::mutex; linked statically.",
                     ["winpthreads-expat.txt", "winpthreads-lockless-bsd-3-clause.txt"])),
    ("gcc", ("GCC runtime libraries: libstdc++, libgcc, libgcc_eh",
             "From Debian's gcc-mingw-w64 (GCC 12); linked statically.", ["gcc-runtime.txt"])),
])


def linked(map_text):
    """(file name, member or None) of everything the linker took."""
    taken = set()
    archives = map_text.split("Archive member included to satisfy reference by file")[1]
    archives = archives.split("\nDiscarded input sections")[0]
    for m in re.finditer(r"^(\S+?\.a)\(([^)]+)\)$", archives, re.M):
        taken.add((os.path.normpath(m.group(1)), m.group(2)))
    for m in re.finditer(r"^LOAD (\S+)$", map_text, re.M):
        path = m.group(1)
        if not path.endswith(".a") and path != "dll":  # "dll": the linker's own stub
            taken.add((os.path.normpath(path), None))
    return taken


def component(path, member):
    for path_pattern, member_pattern, comp in RULES:
        if re.search(path_pattern, path) and (
                member_pattern is None or member is not None and
                re.fullmatch(member_pattern, member)):
            return comp
    return None


# The words every file of SDL's own carries in its licence header.
SDL_OWN = "Sam Lantinga"


def foreign_sdl_sources(member, deps):
    """The sources an SDL object may come from that lack SDL's own notice (CMake names an
    object after its source file; a name that several platforms' folders share counts only
    if all of them are SDL's own)."""
    source = member[:-len(".obj")] if member.endswith(".obj") else member
    found = [(tree, path) for tree in glob.glob(os.path.join(deps, "libsdl2", "libsdl2-*"))
             for path in glob.glob(os.path.join(tree, "src", "**", source), recursive=True)]
    if not found:
        return ["no source named %s in %s" % (source, deps)]
    foreign = []
    for tree, path in sorted(found):
        with open(path, encoding="utf-8", errors="replace") as f:
            head = "".join(f.readline() for _ in range(30))
        if SDL_OWN not in head:
            foreign.append(os.path.relpath(path, tree))
    return foreign


def text_of(source, deps):
    if source.startswith("repo:"):
        path = os.path.join(REPO, source[5:])
    elif source.startswith("deps:"):
        found = sorted(glob.glob(os.path.join(deps, source[5:])))
        if len(found) != 1:
            sys.exit("notices: expected one %s in %s, found %d" % (source[5:], deps,
                                                                   len(found)))
        path = found[0]
    else:
        path = os.path.join(FRAGMENTS, source)
    with open(path, encoding="utf-8") as f:
        return f.read().rstrip() + "\n"


def versions(deps):
    found = {}
    for pkg, key in (("libsdl2", "sdl2"), ("mpg123", "mpg123"), ("libsoxr", "soxr")):
        dsc = sorted(glob.glob(os.path.join(deps, pkg, "*.dsc")))
        found[key] = (
            os.path.basename(dsc[0])[len(pkg) + 1:-4] if dsc else "?")
    return found


def main():
    args = [a for a in sys.argv[1:] if a != "--list"]
    if len(args) != 4:
        sys.exit(__doc__)
    map_path, deps, version, out = args
    with open(map_path, encoding="utf-8", errors="replace") as f:
        taken = linked(f.read())
    by_component = collections.defaultdict(set)
    unknown = []
    for name, member in sorted(taken, key=lambda t: (t[0], t[1] or "")):
        comp = component(name, member)
        foreign = foreign_sdl_sources(member, deps) if comp == "sdl2" and member else []
        if comp is None:
            unknown.append(name + ("(%s)" % member if member else ""))
        elif foreign:
            unknown.append("%s(%s), not under SDL's own notice: %s" % (name, member,
                                                                    ", ".join(foreign)))
        else:
            by_component[comp].add(os.path.basename(name))
    if unknown:
        sys.exit("notices: linked into kolvex.exe but known to no rule:\n  " +
                 "\n  ".join(unknown))
    if "--list" in sys.argv:
        for comp in COMPONENTS:
            if comp in by_component:
                print("%s: %s" % (comp, " ".join(sorted(by_component[comp]))))
        return

    names = versions(deps)
    names["version"] = version
    with open(os.path.join(HERE, "notices-head.txt"), encoding="utf-8") as f:
        parts = [f.read().rstrip() % names + "\n"]
    for comp, (heading, what, texts) in COMPONENTS.items():
        if comp not in by_component:
            continue
        title = heading % names
        section = ["=" * 79, title, "=" * 79, ""]
        if what:
            section += textwrap.wrap(what, 79) + [""]
        section += textwrap.wrap("Linked from: " + ", ".join(sorted(by_component[comp])), 79)
        section.append("")
        body = "\n".join(section) + "\n" + "\n".join(text_of(t, deps) for t in texts)
        parts.append(body)
    with open(out, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n\n".join(parts))


if __name__ == "__main__":
    main()
