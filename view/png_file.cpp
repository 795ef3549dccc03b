/*
 * Encodes the picture wholly in memory, so a failed encoding throws before anything is written to
 * path.
 */
#include "png_file.h"

#include "atomic_file.h"

#include <QBuffer>
#include <QByteArray>

#include <stdexcept>

namespace quenby {

void WritePngAtomically(const QImage& picture, const std::string& path)
{
    QByteArray png;
    // The buffer appends to png without owning it, so png is declared first and outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw std::runtime_error("cannot make the PNG");
    WriteFileAtomically(path, png);
}

} // namespace quenby
