#pragma once

// The process's font configuration, read before Qt lists the fonts.
//
// Chinese text is drawn with Noto Sans CJK SC. Its bold faces live in a file of their own
// that is as large as the regular one: loading it costs a window's first paint about as much
// again as the regular face, and its pages stay mapped for the life of the process. The
// configuration made here is the system's with those bold faces left out, so Qt draws bold
// Chinese by emboldening the regular face, as Chinese system fonts without a bold face are
// drawn; Latin text keeps its own bold faces.

using FcConfig = struct _FcConfig;

namespace vobi {

// Builds the system's configuration with the bold faces of Noto Sans CJK SC left out. When the
// regular face is not installed the bold one stays (it is then the only Chinese face). The
// caller owns the result (FcConfigDestroy); null when fontconfig cannot read its configuration.
FcConfig* CreateFontConfiguration();

// Makes CreateFontConfiguration's configuration the process's own. Call it before Qt reads the
// font list (before the first font is used); a failure leaves fontconfig's default in place.
// Takes a few milliseconds: the application object can be made meanwhile on another thread.
void LoadFontConfiguration();

}  // namespace vobi
