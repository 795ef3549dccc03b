#include "map_description.h"

#include "view/document.h"

namespace quenby {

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
    if (selectedRecord)
        text += QStringLiteral(", row %1 selected").arg(*selectedRecord + 1);
    return text;
}

} // namespace quenby
