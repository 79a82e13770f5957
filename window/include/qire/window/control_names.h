// The object names of the window's controls, kept from the design the window
// follows. The window names its controls with these, and the tests, the
// benchmarks and the probes find them by the same names.
#pragma once

namespace qire::control {

inline constexpr char MainWindow[] = "Form1";
inline constexpr char ClientArea[] = "ClientArea";
inline constexpr char ClientScroll[] = "ClientScroll";  // scrolls the client area on a small screen
inline constexpr char PasteBox[] = "Text8";
inline constexpr char StatusLine[] = "Text7";
inline constexpr char PositionBox[] = "Text2";
inline constexpr char Navigator[] = "HScroll1";
inline constexpr char PictureButton[] = "Command1";
inline constexpr char ChartGroup[] = "Frame1";
inline constexpr char Chart[] = "MSChart1";
inline constexpr char TelemetryGroup[] = "Frame2";
inline constexpr char SatelliteGroup[] = "Frame3";
inline constexpr char FetGroup[] = "Frame4";
inline constexpr char FileMenu[] = "MnuFile";
inline constexpr char FileOpen[] = "MenuFileOpen";
inline constexpr char FileExit[] = "MenuFileExit";
inline constexpr char InfoMenu[] = "MnuInfo";
// Long work (a big log, a recording): bar and Cancel over the status line.
inline constexpr char WorkProgress[] = "WorkProgress";
inline constexpr char WorkProgressBar[] = "WorkProgressBar";
inline constexpr char WorkCancel[] = "WorkCancel";

// Control arrays: each control is named "<array>_<index>", the index being
// the channel (0 to 11) or the flag row.
inline constexpr char Selector[] = "Option1";
inline constexpr char ChannelName[] = "Label1";
inline constexpr char ChannelValue[] = "Text1";
inline constexpr char ChannelUnit[] = "Label2";
inline constexpr char SatelliteFlagLabel[] = "Label3";
inline constexpr char SatelliteFlag[] = "Text3";
inline constexpr char FetFlagLabel[] = "Label4";
inline constexpr char FetFlag[] = "Text4";

}  // namespace qire::control
