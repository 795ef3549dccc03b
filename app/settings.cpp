/*
 * Opens the settings store under fixed names, independent of what the application object is
 * called.
 */
#include "settings.h"

namespace quenby {

std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(SettingsOrganization),
                                       QLatin1String(SettingsApplication));
}

} // namespace quenby
