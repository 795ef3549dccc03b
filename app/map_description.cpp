/*
 * Puts the state of the map into English phrases: one from the shown list, its count and the
 * selection, the other from how the view differs from the fitted one.
 */
#include "map_description.h"

#include "view/document.h"
#include "view/map_picture.h"

#include <cmath>

namespace quenby {

namespace {

// value with at most decimals decimals, without trailing zeros.
QString Number(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        // 12.50 becomes 12.5 and 3.00 becomes 3. Only texts with a point are cut, since 100 would
        // otherwise shrink to 1.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString MapDescription(const Document* document, std::optional<int> selectedRecord)
{
    if (document == nullptr)
        return QStringLiteral("Empty map");
    const int count = document->ShownCount();
    QString text;
    switch (document->ShownList()) {
    case TESRIDataSet::Shown::Polygons: text = count == 1 ? QStringLiteral("polygon") : QStringLiteral("polygons"); break;
    case TESRIDataSet::Shown::Lines: text = count == 1 ? QStringLiteral("line") : QStringLiteral("lines"); break;
    case TESRIDataSet::Shown::Points: text = count == 1 ? QStringLiteral("point") : QStringLiteral("points"); break;
    case TESRIDataSet::Shown::None: return QStringLiteral("Map without shapes");
    }
    text = QStringLiteral("Map of %1 %2").arg(count).arg(text);
    // Records count from 0 but rows in the text from 1: record 4 reads as row 5.
    if (selectedRecord)
        text += QStringLiteral(", row %1 selected").arg(*selectedRecord + 1);
    return text;
}

QString MapViewDescription(const Document& document, const MapView& view)
{
    // Written as a negation so that a NaN scale ends here too.
    if (!(view.Scale > 0))
        return {};
    const std::optional<MapView> fitted = FitToDocument(document, view.Width, view.Height, view.Scale);
    // The comparison is exact, so even the smallest pan or zoom counts as another view.
    if (!fitted || (fitted->Scale == view.Scale && fitted->CenterX == view.CenterX && fitted->CenterY == view.CenterY))
        return {};
    // With exponent 2, a centre of 1250 map units reads as 12.5, with at most two decimals.
    const double unitsPerMapUnit = std::pow(10.0, -document.DataSet().CoordinateExponent());
    const int decimals = document.DataSet().CoordinateExponent();
    return QStringLiteral(", shown at %1 % of the whole map, centred on %2, %3")
        .arg(QString::number(100.0 * view.Scale / fitted->Scale, 'f', 0),
             Number(view.CenterX * unitsPerMapUnit, decimals), Number(view.CenterY * unitsPerMapUnit, decimals));
}

} // namespace quenby
