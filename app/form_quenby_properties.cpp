// File > Properties and View > Coordinates: what the open file is, and where the cursor is on it.
#include "form_quenby.h"

#include "coordinate_status_line.h"
#include "map_box.h"
#include "properties_dialog.h"
#include "settings.h"

#include "crs/projection_file.h"

#include <QAction>
#include <QLayout>
#include <QMenu>

namespace quenby {

void TFormQuenby::CreatePropertiesCommands()
{
    Properties1 = new QAction(QStringLiteral("Properties"), this);
    Properties1->setObjectName(QStringLiteral("Properties1"));
    Properties1->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    File1->insertAction(N1, Properties1);
    connect(Properties1, &QAction::triggered, this, [this] { Properties1Click(); });

    Coordinates1 = View1->addAction(QStringLiteral("Coordinates"));
    Coordinates1->setObjectName(QStringLiteral("Coordinates1"));
    Coordinates1->setCheckable(true);
    connect(Coordinates1, &QAction::triggered, this, [this] { Coordinates1Click(); });

    StatusLine1 = new CoordinateStatusLine(img, [this] { return CoordinateLineReading(); }, this);
    StatusLine1->setObjectName(QStringLiteral("StatusLine1"));
    setStatusBar(StatusLine1);
    // Off until the user turns it on: the first start looks as the window always did.
    const bool on = OpenSettings()->value(QLatin1String(CoordinatesSetting), false).toBool();
    Coordinates1->setChecked(on);
    StatusLine1->setVisible(on);
}

void TFormQuenby::Properties1Click()
{
    if (!PropertiesDlg)
        PropertiesDlg = new PropertiesDialog(this);
    PropertiesDlg->SetDataSet(DataSet());
    PropertiesDlg->show();
    PropertiesDlg->raise();
    PropertiesDlg->activateWindow();
}

void TFormQuenby::Coordinates1Click()
{
    const bool on = Coordinates1->isChecked();
    OpenSettings()->setValue(QLatin1String(CoordinatesSetting), on);
    ShowCoordinateLine(on);
}

bool TFormQuenby::ShowsCoordinates() const
{
    return !StatusLine1->isHidden();
}

void TFormQuenby::ShowCoordinateLine(bool on)
{
    if (ShowsCoordinates() == on)
        return;
    // The line takes its height from the client area: the map and attribute areas share what
    // is left as they share the client area after a change of the window's size.
    WMEnterSizeMove();
    StatusLine1->setVisible(on);
    layout()->activate();
    WMExitSizeMove();
    StatusLine1->Refresh();
}

void TFormQuenby::DocumentChangedForProperties()
{
    FCoordinateSystem.reset();
    // A hidden dialog is filled when it is shown again: loads read no more than before.
    if (PropertiesDlg)
        PropertiesDlg->SetDataSet(PropertiesDlg->isVisible() ? DataSet() : nullptr);
    if (StatusLine1)
        StatusLine1->Refresh();
}

std::optional<CoordinateStatusLine::Reading> TFormQuenby::CoordinateLineReading()
{
    if (!FDocument)
        return std::nullopt;
    if (!FCoordinateSystem) {
        const std::optional<ProjectionFileReading> projection = ReadProjectionFileOf(FDocument->DataSet().ShpFileName());
        FCoordinateSystem = projection ? projection->System : std::nullopt;
    }
    return CoordinateStatusLine::Reading{
        View(), CoordinateReading{FDocument->DataSet().CoordinateExponent(), *FCoordinateSystem,
                                  FDocument->WrapsWithoutFitting()}};
}

} // namespace quenby
