/*
 * Decides whether dragged data is a single local shapefile or archive, and answers the drag event
 * accordingly. The check goes by the name alone and does not open the file.
 */
#include "shapefile_drop.h"

#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace quenby {

std::optional<QString> DroppedShapefile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    // "ROADS.SHP" passes as well as "roads.shp".
    if (!path.endsWith(QStringLiteral(".shp"), Qt::CaseInsensitive) &&
        !path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        return std::nullopt;
    return path;
}

std::optional<QString> TakeShapefileDrag(QDropEvent* event)
{
    std::optional<QString> path = DroppedShapefile(event->mimeData());
    if (!path || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return std::nullopt;
    }
    // Set before accept, as the proposed action may be a move, after which the source could delete
    // its file.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return path;
}

} // namespace quenby
