#pragma once

namespace vobi {

// The class ids by which layouts name their embedded views ("ActiveX" controls).
inline constexpr auto kMoviePlayerClsid = "D27CDB6E-AE6D-11cf-96B8-444553540000";
inline constexpr auto kWebBrowserClsid = "8856F961-340A-11D0-A96B-00C04FD705A2";

// Makes the layouts' embedded views real: the movie player and the web browser controls.
// When a control cannot show what it was asked for (the web engine or the player files are
// missing, or the engine cannot start), its area shows why instead of staying blank.
void RegisterEmbeddedControls();

}  // namespace vobi
