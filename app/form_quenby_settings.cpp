// The window's choices kept between starts: View > Keep view, View > Smooth edges and the
// window's geometry.
#include "form_quenby.h"

#include "map_box.h"
#include "settings.h"

#include <QAction>
#include <QMenu>

namespace quenby {

void TFormQuenby::CreateRememberedChoices()
{
    const std::unique_ptr<QSettings> settings = OpenSettings();
    FKeepView = settings->value(QLatin1String(KeepViewSetting), false).toBool();
    KeepView1 = View1->addAction(QStringLiteral("&Keep view"));
    KeepView1->setObjectName(QStringLiteral("KeepView1"));
    KeepView1->setCheckable(true);
    KeepView1->setChecked(FKeepView);
    connect(KeepView1, &QAction::triggered, this, [this] { KeepView1Click(); });

    FSmoothEdges = settings->value(QLatin1String(SmoothEdgesSetting), false).toBool();
    SmoothEdges1 = View1->addAction(QStringLiteral("&Smooth edges"));
    SmoothEdges1->setObjectName(QStringLiteral("SmoothEdges1"));
    SmoothEdges1->setCheckable(true);
    SmoothEdges1->setChecked(FSmoothEdges);
    img->Map().SetSmoothEdges(FSmoothEdges);
    connect(SmoothEdges1, &QAction::triggered, this, [this] { SmoothEdges1Click(); });

    SaveMapPicture1 = new QAction(QStringLiteral("&Save map picture..."), File1);
    SaveMapPicture1->setObjectName(QStringLiteral("SaveMapPicture1"));
    SaveMapPicture1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    File1->insertAction(Properties1 != nullptr ? Properties1 : N1, SaveMapPicture1);
    connect(SaveMapPicture1, &QAction::triggered, this, [this] { SaveMapPicture1Click(); });

    // Before the window shows: the first start keeps the size the window is built with.
    const QByteArray geometry = settings->value(QLatin1String(WindowGeometrySetting)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void TFormQuenby::KeepView1Click()
{
    FKeepView = KeepView1->isChecked();
    OpenSettings()->setValue(QLatin1String(KeepViewSetting), FKeepView);
}

void TFormQuenby::SmoothEdges1Click()
{
    FSmoothEdges = SmoothEdges1->isChecked();
    OpenSettings()->setValue(QLatin1String(SmoothEdgesSetting), FSmoothEdges);
    img->Map().SetSmoothEdges(FSmoothEdges);
}

void TFormQuenby::FitOrKeepView()
{
    if (FKeepView && View().Scale > 0)
        img->Map().SetView(View()); // the same centre and scale in the box's new size
    else
        SetCenter();
}

void TFormQuenby::RememberGeometry()
{
    // The first series ends where the window system placed the window; only what the user
    // changes after that is remembered.
    if (!FShownGeometry) {
        FShownGeometry = geometry();
        return;
    }
    FGeometryChanged = FGeometryChanged || geometry() != *FShownGeometry;
    if (FGeometryChanged)
        OpenSettings()->setValue(QLatin1String(WindowGeometrySetting), saveGeometry());
}

} // namespace quenby
