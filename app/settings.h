#pragma once

#include <QSettings>

#include <memory>

namespace quenby {

// The one place the user's choices are kept between starts (Qt's settings, the user's
// configuration folder), whatever the program's name: the window's geometry and its remembered
// View choices. A first start finds it empty.
std::unique_ptr<QSettings> OpenSettings();

// Keys in it.
inline constexpr char KeepViewSetting[] = "view/keepView";
inline constexpr char WindowGeometrySetting[] = "window/geometry";

} // namespace quenby
