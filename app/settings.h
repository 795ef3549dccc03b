#pragma once

#include <QSettings>

#include <memory>

namespace quenby {

// The organisation and application names of the settings file; the application takes the
// organisation's as its own.
inline constexpr char SettingsOrganization[] = "quenby";
inline constexpr char SettingsApplication[] = "quenby";

// The one place the user's choices are kept between starts (Qt's settings, the user's
// configuration folder: ~/.config/quenby/quenby.conf), whatever the program's name: the
// window's geometry and its remembered View choices. A first start finds it empty.
std::unique_ptr<QSettings> OpenSettings();

// Keys in it.
inline constexpr char KeepViewSetting[] = "view/keepView";
inline constexpr char WindowGeometrySetting[] = "window/geometry";
inline constexpr char FitCoordinatesSetting[] = "View/FitCoordinates";
inline constexpr char CoordinatesSetting[] = "view/coordinates";
inline constexpr char RecentFilesSetting[] = "file/recentFiles"; // paths as the file system's bytes, latest first
inline constexpr char LastFolderSetting[] = "file/lastFolder";   // of the last file opened
inline constexpr char SmoothEdgesSetting[] = "view/smoothEdges";

} // namespace quenby
