#pragma once

// The process's font configuration, read before Qt lists the fonts.
//
// Chinese text falls back to Noto Sans CJK SC where the Chinese face lacks a character. The
// Noto CJK collections hold five regional variants each of a sans, a serif and a monospaced
// family, in a regular and a bold file as large as each other. The configuration made here is
// the system's with all their faces left out but the regular face of Noto Sans CJK SC: every
// face holds all the CJK glyphs, bold is drawn by emboldening the regular face (as Chinese
// system fonts without a bold face are drawn), no bold file is opened and mapped, and each
// font match has thirty faces fewer to weigh. Latin faces keep their bold.

using FcConfig = struct _FcConfig;

namespace vobi {

// The system's font configuration, as FcInitLoadConfig reads it (the same rules, folders and
// settings) without the list of available rule files, which nothing here reads. Fonts are not
// listed yet (FcConfigBuildFonts). The caller owns the result; null on failure.
FcConfig* LoadSystemFontRules();

// Builds the system's configuration with the Noto CJK faces left out but the regular face of
// Noto Sans CJK SC. When that face is not installed the others stay. The caller owns the
// result (FcConfigDestroy); null when fontconfig cannot read its configuration.
FcConfig* CreateFontConfiguration();

// Makes CreateFontConfiguration's configuration the process's own. Call it before Qt reads the
// font list (before the first font is used); a failure leaves fontconfig's default in place.
// Takes a few milliseconds: the application object can be made meanwhile on another thread.
void LoadFontConfiguration();

}  // namespace vobi
